// Frost cannon robot: a two-wheeled field gun with a coolant tank and a long freezing barrel.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

// Sets the body and tank between two wheels joined by an axle, with the barrel on top. The barrel
// is defined by its ends a and b, and its rings and muzzle are computed from them, so they follow
// when either end moves. The ends must differ, because toward divides by their distance.
Rig frost_cannon_rig() {
    Rig rig{.scale = 1.0f};
    rig.wheel({-2, -10, 8}, 8, 3.2f);
    rig.push(CappedCone{{-12, 0, 12}, {-12, 0, 30}, 4.2f, 4.2f}, HULL);
    rig.push(CappedCone{{-12, 0, 30}, {-12, 0, 34}, 4.2f, 2}, ICE);
    rig.push(Torus{{-12, 0, 21}, kAxisZ, 4.3f, 0.9f}, TRIM);
    rig.push(CappedCone{{-2, -10, 8}, {-2, 10, 8}, 1.8f, 1.8f}, STEEL);
    rig.push(box({-2, 0, 15}, {8.5f, 7.5f, 6}, 2.6f), HULL);
    rig.face({6.6f, 2, 15}, 4.2f, 1.6f);
    rig.grille({-3, 7.6f, 15}, 4, 2.6f, about_z(1.57f));

    rig.push(CappedCone{{-2, 0, 21}, {-2, 0, 24}, 4, 4}, STEEL);
    const Vec3 a{-8, 0, 26}, b{28, 0, 29};
    rig.push(CappedCone{a, b, 4, 3.2f}, STEEL);
    rig.push(ball(a, 4.6f), TRIM);
    // At t = 0.35 the ring's centre is x = -5.2 + 9.8 = 4.6 and z = 16.9 + 10.15 = 27.05.
    for (const float t : {0.35f, 0.55f, 0.75f}) rig.push(Torus{along(a, b, t), kAxisX, 3.6f, 1.1f}, ICE);
    const Vec3 u = toward(a, b);
    rig.push(CappedCone{sub(b, mul(u, 3)), b, 3.6f, 4.6f}, ICE);
    // Running 0.2 past b keeps the disc in front of the muzzle's end face.
    rig.push(CappedCone{sub(b, mul(u, 0.6f)), add(b, mul(u, 0.2f)), 2.4f, 2.4f}, VISOR);
    rig.wheel({-2, 10, 8}, 8, 3.2f);
    return rig;
}

Image frost_cannon() { return frost_cannon_rig().model(); }

}  // namespace zorv_art::bots
