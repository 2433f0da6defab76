// Fireball robot: a four-legged walker carrying a furnace cannon, a chimney on its back.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Rear then front leg on side s.
void legs(Rig& rig, float s) {
    // Each foot is set 2.5 ahead of its hip. Its centre height equals its half height of 2, so the
    // sole rests on z = 0.
    for (const float x : {-9.0f, 5.0f}) {
        rig.limb({x, 6.5f * s, 12}, {x + 1.5f, 8 * s, 4}, 3.4f);
        rig.push(box({x + 2.5f, 8 * s, 2}, {4, 3.4f, 2}, 1), STEEL);
    }
}

}  // namespace

// The legs at negative y go in first and those at positive y last, with the furnace body between
// them.
Rig fireball_rig() {
    Rig rig{.scale = 1.0f};
    legs(rig, -1);
    rig.push(CappedCone{{-7, 0, 22}, {-8, 0, 37}, 3, 4.2f}, STEEL);
    rig.push(CappedCone{{-7.6f, 0, 31}, {-7.7f, 0, 33}, 3.8f, 3.8f}, TRIM);
    rig.push(CappedCone{{-7.9f, 0, 36}, {-8, 0, 37.2f}, 3.2f, 3.2f}, VISOR);
    rig.push(CappedCone{{-11, 0, 16}, {5, 0, 16}, 8, 8}, HULL);
    // The cap's radii across x match the body's 8, so it rounds off the flat rear end without a
    // step.
    rig.attach(Ellipsoid{{-11, 0, 16}, {4, 8, 8}}, HULL);
    rig.push(RoundCone{{-12, 0, 23}, {-14, 0, 27.5f}, 2, 0.2f}, TRIM);
    rig.push(RoundCone{{-2, 0, 24.5f}, {-4, 0, 29}, 2, 0.2f}, TRIM);
    rig.push(RoundCone{{2, 0, 24}, {0, 0, 28.5f}, 2, 0.2f}, TRIM);
    for (const float x : {-5.0f, 1.0f}) rig.push(Torus{{x, 0, 16}, kAxisX, 8, 1}, TRIM);
    // The hatch starts below the body's surface, which at z = 14, 2 below the axis, lies at y =
    // sqrt(64 - 4), about 7.75. The FLAME disc then reaches 0.2 further out than the steel and is
    // narrower, leaving a rim.
    rig.push(CappedCone{{-4, 7.1000004f, 14}, {-4, 8.5f, 14}, 3.6f, 3.6f}, STEEL);
    rig.push(CappedCone{{-4, 8.099999f, 14}, {-4, 8.7f, 14}, 2.4f, 2.4f}, FLAME);
    rig.push(CappedCone{{4, 0, 17}, {12, 0, 18}, 6, 4.8f}, STEEL);
    rig.push(CappedCone{{12, 0, 18}, {19, 0, 19}, 4.8f, 7.8f}, STEEL);
    rig.push(CappedCone{{18.4f, 0, 19}, {19.2f, 0, 19}, 8, 8}, TRIM);
    // The disc ends 0.2 beyond the TRIM ring, so their faces do not coincide, and its radius of 6
    // leaves 2 of the ring showing.
    rig.push(CappedCone{{18.6f, 0, 19}, {19.4f, 0, 19}, 6, 6}, VISOR);
    rig.head({7, 0, 25.5f}, {4.4f, 5.4f, 3});
    legs(rig, 1);
    return rig;
}

Image fireball() { return fireball_rig().model(); }

}  // namespace zorv_art::bots
