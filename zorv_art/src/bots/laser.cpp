// Laser robot: a six-legged walker with a beam emitter on its back.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Builds the walker from one row of three legs to the other, with the power cells, hull and
// emitter added between the two calls. Knees and ankles scale the hip's x by 1.3 and 1.5, so the
// legs fan out: a hip at -8 gives a knee at -10.4 and an ankle at -12. The last cone of each leg
// runs down to z = 0.
void legs(Rig& rig, float s) {
    for (const float x : {-8.0f, -1.0f, 6.0f}) {
        const Vec3 knee{1.3f * x, 14 * s, 16};
        const Vec3 ankle{1.5f * x, 18 * s, 1.4f};
        rig.limb({x, 7 * s, 11}, knee, 2.4f);
        rig.push(Ellipsoid{knee, {2.8f, 2.8f, 2.8f}}, TRIM);
        rig.push(CappedCone{knee, ankle, 2.6f, 1.8f}, HULL);
        rig.push(CappedCone{ankle, {ankle.x, ankle.y, 0}, 2.6f, 2.8f}, STEEL);
    }
}

}  // namespace

Rig laser_rig() {
    Rig rig{.scale = 0.9f};
    legs(rig, -1);
    for (const float y : {-4.0f, 4.0f}) {
        rig.push(CappedCone{{-10, y, 14}, {-10, y, 26}, 2.8f, 2.8f}, STEEL);
        // Only 0.2 wider than the steel cell, the lamp sleeve shows as a band from z = 17 to 23.
        rig.push(CappedCone{{-10, y, 17}, {-10, y, 23}, 3, 3}, LAMP);
    }
    rig.push(RoundedBox{{-1, 0, 12}, {12, 9, 4.2f}, 2.4f, kNoTurn}, HULL);
    rig.push(RoundedBox{{0, 0, 18.5f}, {7, 6.5f, 3.4f}, 1.6f, kNoTurn}, STEEL);
    rig.face({6.6f, 1.2f, 18.5f}, 4.2f, 1.4f);
    rig.push(CappedCone{{-6, 0, 25}, {18, 0, 25}, 4, 4}, HULL);
    for (const float x : {-3.0f, 0.0f, 3.0f, 6.0f}) {
        rig.push(RoundedBox{{x, 0, 29.5f}, {0.7f, 3, 1.8f}, 0.3f, kNoTurn}, STEEL);
    }
    for (const float x : {10.0f, 13.5f}) rig.push(Torus{{x, 0, 25}, kAxisX, 4.2f, 1.2f}, TRIM);
    rig.push(CappedCone{{17, 0, 25}, {22, 0, 25}, 4, 5.2f}, STEEL);
    // The lamp ends 0.4 beyond the flared muzzle and is 1 narrower, so a steel rim surrounds it.
    rig.push(CappedCone{{21, 0, 25}, {22.4f, 0, 25}, 4.2f, 4.2f}, LAMP);
    legs(rig, 1);
    return rig;
}

Image laser() { return laser_rig().model(); }

}  // namespace zorv_art::bots
