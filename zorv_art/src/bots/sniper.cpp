// Sniper robot: a crouching biped on bird-like legs, in a camouflage cloak and hood, with a
// monocle over its eye, aiming a long rifle with a folded bipod.

#include "bots/kit.hpp"

namespace zorv_art::bots::marksmen {

using namespace kit;

namespace {

// The knee sits behind the hip.
void leg(Rig& rig, float s) {
    // Hip, knee and foot all scale y by s, so calls with -1 and 1 give mirrored legs. The knee is
    // shared by the thigh, the ball and the shin, which keeps the joint closed.
    const Vec3 knee{-6.5f, 5.6f * s, 11};
    rig.limb({-2, 4.6f * s, 20}, knee, 2);
    rig.push(ball(knee, 2.3f), TRIM);
    rig.push(CappedCone{knee, {0, 6.2f * s, 2.8f}, 2, 1.4f}, HULL);
    rig.push(box({1.2f, 6.2f * s, 1.4f}, {3.4f, 2, 1.3f}, 0.6f), STEEL);
}

// Fixes y at 6.4 so that barrel, muzzle and scope stay in one vertical plane; callers choose only
// the x range, the height and the end radii.
CappedCone along_x(float x0, float x1, float z, float r0, float r1) {
    return {{x0, 6.4f, z}, {x1, 6.4f, z}, r0, r1};
}

}  // namespace

Rig sniper_rig() {
    Rig rig{.scale = 0.96f};
    leg(rig, -1);
    rig.push(box({-1, 0, 26}, {5, 5, 5.4f}, 2.2f, about_y(0.2f)), HULL);
    rig.push(box({-3.5f, 0, 30}, {5.6f, 6, 2.6f}, 1.6f, about_y(0.35f)), CAMO);
    // Each of the three tails falls 6 and trails back 1.5 while thinning from 1.4 to 0.4.
    rig.push(RoundCone{{-6.5f, -5, 29}, {-8, -5.5f, 23}, 1.4f, 0.4f}, CAMO);
    rig.push(RoundCone{{-6.5f, 5.4f, 28}, {-8, 5.94f, 22}, 1.4f, 0.4f}, CAMO);
    rig.push(RoundCone{{-6.5f, 0, 27}, {-8, 0, 21}, 1.4f, 0.4f}, CAMO);
    rig.head({2, 0, 36}, {3.6f, 4.2f, 3.4f});
    rig.push(box({0.6f, 0, 39.6f}, {4.6f, 5, 1.4f}, 1, about_y(0.3f)), CAMO);
    rig.push(CappedCone{{3, 3.6f, 36.6f}, {7.6f, 3.6f, 36.6f}, 2, 2}, STEEL);
    // The lens reaches x = 8, past the tube's end at 7.6, so it stays visible.
    rig.push(CappedCone{{7.2f, 3.6f, 36.6f}, {8, 3.6f, 36.6f}, 1.5f, 1.5f}, TEAL);
    rig.limb({0, -5.6f, 30}, {9, 3.4f, 27}, 1.8f);
    rig.limb({-1, 5.8f, 30}, {1.5f, 7, 26.5f}, 2);

    rig.push(box({-6, 6.4f, 26.5f}, {4, 1.4f, 2.2f}, 0.8f), STEEL);
    rig.push(box({2, 6.4f, 27.5f}, {4.6f, 1.6f, 1.8f}, 0.6f), HULL);
    rig.push(along_x(6, 33, 28, 0.9f, 0.9f), STEEL);
    rig.push(along_x(32, 35.6f, 28, 1.5f, 1.5f), STEEL);
    rig.push(along_x(35.2f, 35.8f, 28, 0.7f, 0.7f), VISOR);
    // The half width of 1.7 exceeds the muzzle's radius of 1.5, so the slots break through on both
    // sides.
    for (const float x : {32.8f, 34.4f}) rig.push(box({x, 6.4f, 28}, {0.3f, 1.7f, 0.4f}, 0.1f), VISOR);
    rig.push(along_x(-1.5f, 7.5f, 31, 1.3f, 1.3f), STEEL);
    rig.push(along_x(6.8f, 8.4f, 31, 1.8f, 1.8f), TRIM);
    rig.push(along_x(8, 8.6f, 31, 1.3f, 1.3f), TEAL);
    // Spans z = 28.8 to 30.4, overlapping the barrel's top at 28.9 and the scope's underside at
    // 29.7, so the two are joined.
    rig.push(box({2.5f, 6.4f, 29.6f}, {0.8f, 0.6f, 0.8f}, 0.2f), STEEL);
    const Vec3 hinge{22, 6.4f, 27};
    // Both bipod legs start at the hinge and run back 7 while dropping only 0.4, which keeps them
    // folded along the barrel. Their ends lie 1.6 either side of y = 6.4.
    rig.push(RoundCone{hinge, {15, 4.8f, 26.6f}, 0.45f, 0.45f}, STEEL);
    rig.push(RoundCone{hinge, {15, 8, 26.6f}, 0.45f, 0.45f}, STEEL);
    rig.push(ball(hinge, 0.9f), TRIM);
    leg(rig, 1);
    return rig;
}

Image sniper() { return sniper_rig().model(); }

}  // namespace zorv_art::bots::marksmen
