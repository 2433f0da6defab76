// Toss robot: a tracked robot with a counterweight at the back and two big lifting arms
// raised over its head, each ending in a two-fingered claw.

#include "bots/kit.hpp"

namespace zorv_art::bots::displacers {

using namespace kit;

namespace {

// One lifting arm on side s: shoulder, piston, elbow, wrist and claw, ten solids.
void arm(Rig& rig, float s) {
    const Vec3 shoulder{-2, 8.5f * s, 22}, elbow{-4, 9 * s, 36}, wrist{6, 8 * s, 41};
    rig.limb(shoulder, elbow, 2.6f);
    // The piston ends 0.65 of the way up the upper arm, moved 1.6 forward.
    const Vec3 forward{1.6f, 0, 0};
    rig.push(RoundCone{add(shoulder, {1.6f, 0, 1}), along(add(shoulder, forward), add(elbow, forward), 0.65f), 1.3f, 1.3f},
             TRIM);
    rig.limb(elbow, wrist, 2.3f);
    rig.push(ball(wrist, 2.8f), HULL);
    for (const auto& [root, tip] : {std::pair<Vec3, Vec3>{{9, 8 * s, 43.4f}, {14, 8 * s, 45}},
                                    std::pair<Vec3, Vec3>{{9, 8 * s, 38.6f}, {13, 8 * s, 37}}}) {
        rig.push(RoundCone{root, tip, 1.4f, 0.9f}, STEEL);
        rig.push(ball(tip, 1.2f), TRIM);
    }
}

}  // namespace

Rig toss_rig() {
    Rig rig{.scale = 1.02f};
    rig.track(-1, -9, 9, 4.4f);
    rig.push(box({-12.5f, 0, 13}, {3.6f, 7, 5}, 1.6f), STEEL);
    rig.push(box({-15.8f, 0, 13}, {0.6f, 5.6f, 3.6f}, 0.4f), TRIM);
    arm(rig, -1);
    rig.push(box({-1, 0, 11}, {10, 8, 2.8f}, 1), STEEL);
    rig.push(box({-1, 0, 19}, {8.5f, 8, 6.2f}, 2.8f), HULL);
    rig.push(box({7.4f, 0, 15.5f}, {0.8f, 6, 1}, 0.3f), TRIM);
    rig.grille({-2, 8.2f, 19}, 4.4f, 3, about_z(1.57f));
    rig.head({2.5f, 0, 28.5f}, {4.4f, 5.2f, 3.6f});
    rig.push(CappedCone{{-6, 0, 25}, {-6, 0, 27}, 1.6f, 1.6f}, STEEL);
    rig.push(Ellipsoid{{-6, 0, 28}, {1.5f, 1.5f, 1.8f}}, LAMP);
    rig.track(1, -9, 9, 4.4f);
    arm(rig, 1);
    return rig;
}

Image toss() { return toss_rig().model(); }

}  // namespace zorv_art::bots::displacers
