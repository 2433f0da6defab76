// Chain lightning robot: a stocky biped with a tesla coil on its back and a coiled lightning
// wand in its near fist.

#include "bots/kit.hpp"

namespace zorv_art::bots::bolt {

using namespace kit;

// Stacks the coil behind the body first, then adds the body, head and arms, and ends with the wand
// at positive y. The coil and the wand follow one pattern: a straight core, copper rings around it
// and a SPARK ball at the end.
Rig chain_lightning_rig() {
    Rig rig{.scale = 1.0f};
    for (const float s : {-1.0f, 1.0f}) {
        rig.limb({-1, 5.5f * s, 13}, {1.5f, 6.5f * s, 5.5f}, 3);
        rig.push(box({2.5f, 6.5f * s, 2}, {4.8f, 3, 2}, 1), STEEL);
    }
    rig.push(CappedCone{{-9, 0, 16}, {-9, 0, 21}, 4.2f, 4.2f}, STEEL);
    rig.push(CappedCone{{-9, 0, 21}, {-9, 0, 41}, 2.2f, 2.2f}, COPPER);
    // Rings climb 2.7 at a time and shrink by 0.12, from radius 3.4 at z = 22.5 to 2.68 at z =
    // 38.7. Each tube is 1.7 thick, which leaves a gap of 1 between neighbours, so they read as
    // separate turns.
    for (int k = 0; k < 7; ++k) {
        const float kf = static_cast<float>(k);
        rig.push(Torus{{-9, 0, 22.5f + 2.7f * kf}, kAxisZ, 3.4f - 0.12f * kf, 0.85f}, COPPER);
    }
    rig.push(Torus{{-9, 0, 42.5f}, kAxisZ, 4.6f, 1.3f}, TRIM);
    rig.push(ball({-9, 0, 45.5f}, 2.9f), SPARK);
    rig.push(box({-0.5f, 0, 19.5f}, {7, 7.5f, 7}, 3), HULL);
    rig.push(Torus{{-0.5f, 0, 15}, kAxisZ, 8.2f, 0.9f}, TRIM);
    rig.grille({6.4f, 2.4f, 20.5f}, 2.8f, 2.6f, about_z(0.4f));
    rig.head({1, 0, 31}, {4.6f, 5.6f, 4});
    rig.limb({0, -7.5f, 22}, {4, -10, 16}, 2.4f);
    rig.push(cube({5, -10, 15}, 2.4f, 1), HULL);
    rig.limb({1, 7.5f, 22}, {10.5f, 9.5f, 21}, 2.6f);
    rig.push(box({12, 9.5f, 21}, {2.4f, 2.8f, 2.4f}, 0.8f), HULL);
    rig.push(RoundCone{{13.5f, 9.5f, 21}, {20, 9.5f, 22}, 0.9f, 0.9f}, STEEL);
    for (const float x : {15.5f, 17.5f}) rig.push(Torus{{x, 9.5f, 21.4f}, kAxisX, 1.5f, 0.55f}, COPPER);
    // The ball continues the rod's line, which rises 1 over 6.5 units of x: at x = 20.6 that gives
    // z of about 22.1.
    rig.push(ball({20.6f, 9.5f, 22.1f}, 1.7f), SPARK);
    return rig;
}

Image chain_lightning() { return chain_lightning_rig().model(); }

}  // namespace zorv_art::bots::bolt
