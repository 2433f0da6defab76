// Grapple robot: a four-wheeled rover with a winch and a boom that fires a three-pronged claw.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

// Builds the rover between its two pairs of wheels: chassis and cab, then the winch behind, then
// the boom and claw in front. The rope leaves the drum at its top, z = 15 + 5, and runs forward to
// the boom.
Rig grapple_rig() {
    Rig rig{.scale = 1.12f};
    rig.wheel({-9, -10, 4.8f}, 4.8f, 3);
    rig.wheel({9, -10, 4.8f}, 4.8f, 3);
    rig.push(box({0, 0, 8}, {13.5f, 8.5f, 2.6f}, 1.2f), STEEL);
    rig.push(box({5, 0, 14.5f}, {7, 7.5f, 5}, 2.4f), HULL);
    rig.face({11.2f, 2, 15}, 4.4f, 1.8f);
    rig.grille({2, 7.6f, 13.5f}, 3.4f, 2.4f, about_z(1.57f));

    // Winch pieces share the axis x = -8, z = 15 and differ only in span and radius. The flanges
    // overlap the rope drum by 0.2 at each end, so no gap shows.
    const auto along_y = [](float y0, float y1, float r) { return CappedCone{{-8, y0, 15}, {-8, y1, 15}, r, r}; };
    rig.push(along_y(-4.5f, 4.5f, 5), ROPE);
    rig.push(along_y(-5.7f, -4.3f, 6.4f), TRIM);
    rig.push(along_y(4.3f, 5.7f, 6.4f), TRIM);
    rig.push(along_y(5.3f, 6.7f, 2), STEEL);
    rig.push(RoundCone{{-8, 0, 20}, {2, 0, 23}, 0.8f, 0.8f}, ROPE);

    rig.push(box({3, 0, 20.5f}, {3.4f, 2.8f, 1.4f}, 0.6f), STEEL);
    rig.push(CappedCone{{0, 0, 22.5f}, {15, 0, 25}, 3.2f, 3}, STEEL);
    rig.push(CappedCone{{4, 0, 23.1f}, {6, 0, 23.4f}, 3.6f, 3.6f}, TRIM);
    rig.push(CappedCone{{13, 0, 24.6f}, {15.2f, 0, 25}, 3.6f, 3.6f}, TRIM);

    const Vec3 root{18, 0, 25.6f};
    rig.push(RoundCone{{15, 0, 25}, root, 1.1f, 1.1f}, STEEL);
    // Steps of 2.1 are close to a third of a full turn. Each prong spreads 3 from the axis at the
    // knuckle and closes to 1.8 at the tip: for a = 0, y goes from 0 to 3 to 1.8 while z stays
    // 25.6.
    for (const float a : {0.0f, 2.1f, 4.2f}) {
        const Vec3 spread{0, engine::maths::cos(a), engine::maths::sin(a)};
        const Vec3 knuckle = add(Vec3{19.8f, 0, 25.6f}, mul(spread, 3));
        rig.push(RoundCone{root, knuckle, 1.1f, 0.9f}, STEEL);
        rig.attach(RoundCone{knuckle, add(Vec3{22, 0, 25.6f}, mul(spread, 1.8f)), 0.9f, 0.2f}, STEEL);
    }
    rig.wheel({-9, 10, 4.8f}, 4.8f, 3);
    rig.wheel({9, 10, 4.8f}, 4.8f, 3);
    return rig;
}

Image grapple() { return grapple_rig().model(); }

}  // namespace zorv_art::bots
