// Swap robot: a slim biped carrying a violet portal ring on its back, with coiled shoulders
// and a ring-shaped emitter on its near arm.

#include "bots/kit.hpp"

namespace zorv_art::bots::displacers {

using namespace kit;

namespace {

// Builds a biped around a portal ring set behind the torso, and swap() renders it. The ring goes
// in first, then the leg and arm at negative y, the body and head, and last the leg and emitter
// arm at positive y. The leg helper mirrors hip, knee and foot through s.
void leg(Rig& rig, float s) {
    const Vec3 knee{1, 6 * s, 8};
    rig.limb({-1, 4.5f * s, 15}, knee, 2.2f);
    rig.limb(knee, {-0.5f, 6.5f * s, 2}, 1.9f);
    rig.push(box({1, 6.5f * s, 1.2f}, {3.4f, 2.2f, 1.2f}, 0.6f), STEEL);
}

}  // namespace

Rig swap_rig() {
    Rig rig{.scale = 0.96f};
    rig.push(Torus{{-9.6f, 0, 30}, kAxisX, 10.8f, 1.1f}, STEEL);
    rig.push(Torus{{-8, 0, 30}, kAxisX, 9.6f, 1.6f}, VIOLET);
    // The clamps sit 11 above and below the ring's centre at z = 30, close to the steel ring's
    // radius of 10.8, and the strut below starts from the lower one.
    for (const float z : {19.0f, 41.0f}) rig.push(box({-9, 0, z}, {1.2f, 2, 1.2f}, 0.5f), TRIM);
    rig.push(RoundCone{{-9, 0, 19}, {-3, 0, 22}, 1.4f, 1.4f}, STEEL);
    leg(rig, -1);
    rig.limb({-1, -7, 27}, {-2, -9.5f, 20}, 1.8f);
    rig.push(ball({-2, -9.8f, 19}, 2.2f), HULL);
    rig.push(CappedCone{{0, 0, 14}, {0, 0, 22}, 3.6f, 5.6f}, STEEL);
    rig.push(box({0, 0, 26}, {5, 6.4f, 4.4f}, 2.2f), HULL);
    for (const float s : {-1.0f, 1.0f}) {
        const float y = 6.8f * s;
        rig.push(CappedCone{{-3.8f, y, 30.5f}, {1.8f, y, 30.5f}, 2.6f, 2.6f}, STEEL);
        for (const float x : {-2.4f, -1.0f, 0.4f}) rig.push(Torus{{x, y, 30.5f}, kAxisX, 2.7f, 0.55f}, VIOLET);
    }
    rig.grille({4.8f, 2.4f, 25}, 2.6f, 2.4f, about_z(0.4f));
    rig.head({0.5f, 0, 35.5f}, {4.2f, 4.8f, 3.6f});
    rig.push(RoundCone{{-1, 2.4f, 39}, {-2, 3, 45}, 0.7f, 0.7f}, STEEL);
    rig.push(ball({-2, 3, 45.6f}, 1.4f), VIOLET);
    leg(rig, 1);
    rig.limb({1, 7, 27}, {9, 9, 24}, 2);
    rig.push(CappedCone{{9, 9, 24}, {12, 9, 24}, 2.4f, 2.4f}, TRIM);
    rig.push(Torus{{14.6f, 9, 24}, kAxisX, 4, 1}, STEEL);
    rig.push(Torus{{15, 9, 24}, kAxisX, 3.2f, 0.7f}, VIOLET);
    // This disc's radius of 2.4 nearly fills the violet ring's opening of 3.2 - 0.7 = 2.5. Both
    // rings and the disc share y = 9 and z = 24 and must move together.
    rig.push(Ellipsoid{{14.4f, 9, 24}, {0.6f, 2.4f, 2.4f}}, VISOR);
    return rig;
}

Image swap() { return swap_rig().model(); }

}  // namespace zorv_art::bots::displacers
