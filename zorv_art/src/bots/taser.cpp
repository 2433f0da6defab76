// Taser robot: two wheels, a battery pack, twin antennas and a two-pronged stun prod.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

// Mounts a cylindrical body on an axle between two wheels, with a battery pack behind, antennas
// above and a prod on the arm at positive y; taser() renders it.
Rig taser_rig() {
    Rig rig{.scale = 1.0f};
    rig.wheel({0, -9.5f, 7.5f}, 7.5f, 3);
    rig.push(box({-8, 0, 22}, {3, 5.2f, 6.5f}, 1.2f), STEEL);
    // The pack's rear face is at x = -11, so half of this panel's thickness stands out from it.
    rig.push(box({-11, 0, 22}, {0.5f, 3.6f, 4.6f}, 0.3f), LAMP);
    for (const float y : {2.6f, -2.6f}) rig.push(RoundCone{{-8, y, 28.5f}, {-8, y, 30.5f}, 1.2f, 1.2f}, TRIM);
    rig.push(CappedCone{{0, -9, 7.5f}, {0, 9, 7.5f}, 1.8f, 1.8f}, STEEL);
    rig.push(box({0, 0, 11}, {5, 6, 2}, 1), STEEL);
    rig.push(CappedCone{{0, 0, 12}, {0, 0, 29}, 7.2f, 7.2f}, HULL);
    rig.push(Torus{{0, 0, 18}, kAxisZ, 7.2f, 1.1f}, TRIM);
    rig.grille({6.6f, 2.6f, 23}, 3, 2.8f, about_z(0.4f));
    rig.head({0, 0, 33}, {5.4f, 6.2f, 4.2f});
    for (const float s : {-1.0f, 1.0f}) {
        const Vec3 tip{-1, 3.8f * s, 47};
        rig.push(RoundCone{{-1, 3.4f * s, 36}, tip, 0.9f, 0.9f}, STEEL);
        // The rod leans from y = 3.4 to 3.8, so its mean of 3.6 keeps both coils within 0.06 of
        // its axis.
        for (const float z : {40.0f, 42.6f}) rig.push(Torus{{-1, 3.6f * s, z}, kAxisZ, 1.5f, 0.6f}, TRIM);
        rig.push(ball(tip, 1.7f), LAMP);
    }
    rig.limb({0, -7.5f, 24}, {4, -10, 18}, 2.4f);
    rig.push(cube({5, -10, 17}, 2.6f, 1), HULL);
    rig.wheel({0, 9.5f, 7.5f}, 7.5f, 3);
    rig.limb({1, 7.5f, 24}, {11, 10, 22}, 2.6f);
    rig.push(box({12.5f, 10, 22}, {2.4f, 3, 2.4f}, 0.8f), HULL);
    // The prongs lie 1.8 either side of the fist's centre at y = 10 and start at x = 14, inside
    // its front face at 14.9.
    for (const float y : {8.2f, 11.8f}) {
        rig.push(RoundCone{{14, y, 22}, {19, y, 22.5f}, 0.9f, 0.9f}, STEEL);
        rig.push(ball({19.4f, y, 22.5f}, 1.3f), TRIM);
    }
    return rig;
}

Image taser() { return taser_rig().model(); }

}  // namespace zorv_art::bots
