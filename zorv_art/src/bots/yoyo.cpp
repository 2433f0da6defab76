// Yo-yo robot: an egg-shaped robot on two wheels, dangling a crimson yo-yo on a string from
// its raised near fist.

#include "bots/kit.hpp"

namespace zorv_art::bots::bolt {

using namespace kit;

Rig yoyo_rig() {
    Rig rig{.scale = 1.0f};
    rig.wheel({-1, -8.5f, 6}, 6, 2.6f);
    rig.push(box({-1, 0, 9}, {4.6f, 6.4f, 2}, 1), STEEL);
    rig.push(CappedCone{{-1, -8, 6}, {-1, 8, 6}, 1.6f, 1.6f}, STEEL);
    rig.push(Ellipsoid{{-1, 0, 19}, {7.4f, 7.4f, 8}}, HULL);
    rig.push(Torus{{-1, 0, 18}, kAxisZ, 7.4f, 0.9f}, TRIM);
    rig.grille({5.6f, 2.4f, 20}, 2.6f, 2.4f, about_z(0.4f));
    rig.head({0, 0, 30.5f}, {4.4f, 5.4f, 3.8f});
    rig.push(RoundCone{{-2, 0, 34}, {-3.5f, 0, 40}, 0.7f, 0.7f}, STEEL);
    rig.push(ball({-3.6f, 0, 41}, 1.4f), LAMP);
    rig.limb({-1, -7, 22}, {3, -9, 16}, 2.3f);
    rig.push(cube({4, -9, 15}, 2.2f, 1), HULL);
    rig.wheel({-1, 8.5f, 6}, 6, 2.6f);
    rig.limb({0, 7, 23}, {9.5f, 10, 27}, 2.4f);
    rig.push(box({11, 10, 27}, {2.2f, 2.4f, 2.2f}, 0.9f), HULL);
    rig.push(RoundCone{{12, 10.5f, 25.5f}, {15, 10.5f, 13.5f}, 0.45f, 0.45f}, ROPE);
    // The yo-yo turns about y through x = 15, z = 10.
    const auto disc = [](float y0, float y1, float r) { return CappedCone{{15, y0, 10}, {15, y1, 10}, r, r}; };
    rig.push(disc(8.45f, 10.15f, 4.4f), CRIMSON);
    rig.push(disc(10.85f, 12.55f, 4.4f), CRIMSON);
    rig.push(disc(9.9f, 11.1f, 1.5f), TRIM);
    rig.push(disc(8.05f, 8.55f, 1.4f), TRIM);
    rig.push(disc(12.45f, 12.95f, 1.4f), TRIM);
    return rig;
}

Image yoyo() { return yoyo_rig().model(); }

}  // namespace zorv_art::bots::bolt
