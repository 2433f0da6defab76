// Flamethrower robot: a biped with twin fuel tanks and a flame gun.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

// Places legs, tanks, body and the free arm before the gun, which lies along y = 12.5 and points
// forward. The two tanks come from one loop, and a hose leads from inside the tank at positive y
// towards the rear of the gun.
Rig flamethrower_rig() {
    Rig rig{.scale = 1.0f};
    for (const float s : {-1.0f, 1.0f}) {
        rig.limb({-2, 6.5f * s, 14}, {0, 8 * s, 6}, 3.6f);
        rig.push(box({1, 8 * s, 2.4f}, {5, 3.6f, 2.4f}, 1), HULL);
    }
    for (const float y : {-5.0f, 5.0f}) {
        rig.push(CappedCone{{-11, y, 16}, {-11, y, 38}, 4.6f, 4.6f}, HULL);
        // The cap has the tank's own radius of 4.6, so the wall runs into it smoothly; it tops out
        // at z = 40.8, which buries the foot of the valve that starts at 40.
        rig.attach(Ellipsoid{{-11, y, 38}, {4.6f, 4.6f, 2.8f}}, HULL);
        rig.push(Torus{{-11, y, 22}, kAxisZ, 4.7f, 1}, FLAME);
        rig.push(Torus{{-11, y, 31}, kAxisZ, 4.7f, 1}, TRIM);
        rig.push(CappedCone{{-11, y, 40}, {-11, y, 42.5f}, 1.4f, 1.4f}, TRIM);
    }
    rig.push(box({-1, 0, 22}, {8, 8.5f, 8}, 3), HULL);
    rig.grille({6.8f, -3, 20}, 3, 3, kNoTurn);
    rig.head({1, 0, 34}, {4.8f, 5.8f, 4.2f});
    rig.limb({0, -9.5f, 26}, {5, -11.5f, 19}, 2.8f);
    rig.push(cube({6, -11.5f, 18}, 2.8f, 1), HULL);
    rig.push(RoundCone{{-8, 8, 18}, {6, 13, 18}, 1, 1}, STEEL);

    rig.limb({0, 9.5f, 27}, {7, 12.5f, 21}, 2.8f);
    rig.push(CappedCone{{8, 12.5f, 21}, {15, 12.5f, 21.4f}, 3.6f, 3.6f}, HULL);
    rig.push(CappedCone{{8, 12.5f, 21}, {30, 12.5f, 23}, 2.2f, 2.2f}, STEEL);
    // Both rings are centred on the sloping barrel, which rises 2 over 22 units of x: x = 17.9 is
    // 0.45 of the way, giving z = 21.9, and x = 22.3 is 0.65 of the way, giving 22.3.
    rig.push(Torus{{17.9f, 12.5f, 21.9f}, kAxisX, 2.3f, 1}, TRIM);
    rig.push(Torus{{22.3f, 12.5f, 22.3f}, kAxisX, 2.3f, 1}, TRIM);
    rig.push(CappedCone{{27, 12.5f, 23}, {30, 12.5f, 23}, 2.2f, 3.6f}, TRIM);
    rig.push(CappedCone{{29.6f, 12.5f, 23}, {30.2f, 12.5f, 23}, 2.4f, 2.4f}, VISOR);
    rig.push(RoundCone{{30.6f, 12.5f, 21.4f}, {34.4f, 12.5f, 22.2f}, 1.8f, 0.4f}, FLAME);
    return rig;
}

Image flamethrower() { return flamethrower_rig().model(); }

}  // namespace zorv_art::bots
