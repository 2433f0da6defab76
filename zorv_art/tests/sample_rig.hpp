#pragma once
// A 37-solid robot that touches every shape, detail and assembly: a tracked tank with a
// plated hull, a head, a turret and barrel, a grille, two wheels and two arms. Tests,
// the benchmark and the picture tool share it.

#include "zorv_art/chassis.hpp"

inline zorv_art::chassis::Rig sample_rig() {
    using namespace zorv_art::chassis;
    using zorv_art::TRIM;
    Rig rig;
    rig.scale = 0.9f;
    rig.track(-1, -8, 8, 3.2f);
    rig.wheel({-4, -6.5f, 3}, 3, 2.4f);
    rig.push(RoundedBox{{0, 0, 8.5f}, {10, 8, 3.6f}, 1.4f, kNoTurn}, HULL, Detail::Plating);
    rig.push(RoundedBox{{-7, 0, 14}, {3, 5.5f, 3}, 1, kNoTurn}, STEEL, Detail::Plating);
    rig.push(Ellipsoid{{1, 0, 13.5f}, {6, 5.5f, 3.2f}}, STEEL, Detail::Plating);
    rig.push(Torus{{1, 0, 12.6f}, {0, 0, 1}, 5.6f, 0.9f}, TRIM, Detail::Groove);
    rig.push(CappedCone{{5, 0, 15}, {17, 0, 16.5f}, 1.6f, 1.3f}, STEEL, Detail::Plain);
    rig.push(CappedCone{{16.5f, 0, 16.4f}, {19, 0, 16.8f}, 2, 2.2f}, TRIM, Detail::Plain);
    rig.head({0, 0, 20}, {3.4f, 3.2f, 2.8f});
    rig.push(RoundCone{{-2, -2, 22.5f}, {-3.5f, -3, 28}, 0.5f, 0.25f}, STEEL, Detail::Plain);
    rig.push(Ellipsoid{{-3.5f, -3, 28.4f}, {0.8f, 0.8f, 0.8f}}, LAMP, Detail::Plain);
    rig.grille({10.4f, 0, 8.5f}, 3.5f, 2.2f, kNoTurn);
    for (const float side : {-1.0f, 1.0f}) {
        rig.push(Ellipsoid{{0, side * 8.6f, 12}, {2.2f, 2.2f, 2.2f}}, TRIM, Detail::Plain);
        rig.push(RoundCone{{0, side * 8.6f, 12}, {4, side * 10.5f, 7}, 1.5f, 1.1f}, STEEL, Detail::Plain);
    }
    rig.wheel({-4, 6.5f, 3}, 3, 2.4f);
    rig.track(1, -8, 8, 3.2f);
    return rig;
}
