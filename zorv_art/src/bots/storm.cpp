// Storm robot: a hovering sphere with a lightning rod that carries a storm cloud.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

// Piles a ring, a sphere and a mast along the z axis, with a cloud joined to the mast's top, and
// storm() renders the whole. The lowest parts, the lamps under the ring, reach down to z = 2.2,
// which leaves the machine clear of z = 0.
Rig storm_rig() {
    Rig rig{.scale = 0.84f};
    rig.push(Torus{{0, 0, 6}, kAxisZ, 8, 2.6f}, STEEL);
    for (int k = 0; k < 4; ++k) {
        const float a = 0.4f + static_cast<float>(k) * kPi / 2.0f;
        rig.push(ball({8 * engine::maths::cos(a), 8 * engine::maths::sin(a), 4.6f}, 2.4f), LAMP);
    }
    rig.push(CappedCone{{0, 0, 6}, {0, 0, 10}, 3, 3}, STEEL);
    rig.push(ball({0, 0, 19}, 11), HULL);
    // At 4 below its centre the sphere's radius is sqrt(121 - 16), about 10.2, which is why the
    // band has that size.
    rig.push(Torus{{0, 0, 15}, kAxisZ, 10.2f, 1.2f}, TRIM);
    rig.face({9.2f, 4, 22}, 4.6f, 1.8f);

    rig.push(CappedCone{{-3, 0, 27}, {-3, 0, 29.5f}, 3.4f, 3.4f}, STEEL);
    rig.push(RoundCone{{-3, 0, 28}, {-3, 0, 46}, 1.5f, 1.5f}, STEEL);
    for (const float z : {31.599998f, 35.2f, 38.8f, 42.399998f}) rig.push(Torus{{-3, 0, z}, kAxisZ, 2.2f, 0.7f}, TRIM);

    rig.push(RoundCone{{-3, 0, 36}, {1, 0, 38}, 1, 1}, STEEL);
    rig.push(CappedCone{{1, 0, 37}, {3.2f, 0, 40}, 1, 6.4f}, HULL);
    rig.push(RoundCone{{2.5f, 0, 39}, {6, 0, 42}, 0.7f, 0.7f}, STEEL);
    rig.push(ball({6.2f, 0, 42.2f}, 1.2f), LAMP);

    // The cloud hangs on the mast ball as one surface.
    rig.push(ball({-3, 0, 46}, 2.2f), TRIM);
    // Every puff is 0.8 times as tall as it is wide. All four must directly follow the mast ball,
    // because they attach to it.
    rig.attach(Ellipsoid{{-6, 2, 52}, {5, 5, 4}}, SLATE);
    rig.attach(Ellipsoid{{-1, -1, 54}, {6, 6, 4.8f}}, SLATE);
    rig.attach(Ellipsoid{{4, -4, 52}, {4.4f, 4.4f, 3.52f}}, SLATE);
    rig.attach(Ellipsoid{{-2, 5, 51}, {4.2f, 4.2f, 3.36f}}, SLATE);
    return rig;
}

Image storm() { return storm_rig().model(); }

}  // namespace zorv_art::bots
