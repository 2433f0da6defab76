// Berserker robot: a horned two-legged brute leaning forward, with spiked shoulder guards
// and a raised axe.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Builds the figure solid by solid, with x forward, y sideways and z up, and model() turns the
// finished rig into the image. leg and horn take s as -1 or 1 and multiply only y by it, so one
// set of numbers serves both sides. The arms differ and are placed by hand: the lowered one at
// negative y, the raised one with the axe at positive y.
void leg(Rig& rig, float s) {
    const Vec3 knee{3, 8.5f * s, 11};
    rig.limb({-3, 7 * s, 19}, knee, 4);
    rig.push(box({3.5f, 8.5f * s, 9}, {3, 3.6f, 4.5f}, 1.4f, about_y(0.3f)), HULL);
    rig.limb(knee, {-1, 8.5f * s, 4}, 3.4f);
    rig.push(box({1.5f, 8.5f * s, 2}, {5.5f, 4, 2}, 1), STEEL);
}

void horn(Rig& rig, float s) {
    const Vec3 bend{8, 11 * s, 41};
    rig.push(RoundCone{{9, 5 * s, 36}, bend, 2.2f, 1.6f}, HULL);
    rig.attach(RoundCone{bend, {12, 12 * s, 48}, 1.6f, 0.2f}, HULL);
}

}  // namespace

Rig berserker_rig() {
    Rig rig{.scale = 0.94f};
    leg(rig, -1);
    leg(rig, 1);
    rig.push(box({-2, 0, 20}, {5.5f, 8.5f, 3.2f}, 1.2f), STEEL);
    rig.push(box({-1, 0, 29}, {9, 12, 9}, 3, about_y(0.35f)), HULL);
    // The grille shares the torso's turn to lie flush with it: the middle of the front face, 9
    // ahead of the torso's centre, turns to about x = 7.45, z = 25.9.
    rig.grille({7.6f, 0, 26}, 5, 3, about_y(0.35f));
    for (const float y : {-6.0f, 0.0f, 6.0f}) {
        const float z = y == 0 ? 38.5f : 37.0f;
        rig.push(RoundCone{{-8, y, z}, {-13, y, z + 5}, 2, 0.2f}, TRIM);
    }

    rig.limb({1, -15, 33}, {7, -16, 24}, 3.4f);
    rig.push(box({10, -15.5f, 22.5f}, {4, 3.4f, 3}, 1.2f, about_y(-0.3f)), HULL);
    rig.push(box({15, -15, 21}, {3, 3.6f, 3.4f}, 1.4f), STEEL);
    rig.push(RoundCone{{17.5f, -15, 23}, {20, -15, 25}, 1, 0.1f}, TRIM);
    rig.push(box({-2, -14.5f, 36}, {7.5f, 6, 5}, 2.4f, about_x(0.3f)), HULL);
    rig.push(RoundCone{{-2, -16, 40}, {-3, -19, 48}, 2.2f, 0.2f}, TRIM);

    rig.head({10, 0, 33}, {4.6f, 5.4f, 4.4f});
    horn(rig, -1);
    horn(rig, 1);

    rig.push(box({-2, 14.5f, 36}, {7.5f, 6, 5}, 2.4f, about_x(-0.3f)), HULL);
    rig.push(RoundCone{{-2, 16, 40}, {-3, 19, 48}, 2.2f, 0.2f}, TRIM);
    rig.push(RoundCone{{-8, 14, 39}, {-12, 16, 46}, 2.2f, 0.2f}, TRIM);
    rig.limb({-1, 16, 34}, {0, 20, 41}, 3.4f);
    rig.limb({0, 20, 41}, {4, 21, 46}, 3.2f);

    rig.push(RoundCone{{3, 21, 40}, {7, 21.5f, 58}, 1.4f, 1.4f}, TRIM);
    // The fist sits on the haft: at z = 46.5 the haft has climbed 6.5 of its 18 units, so its x is
    // 3 + 4 * 0.36, about 4.4.
    rig.push(box({4.5f, 21, 46.5f}, {3.4f, 3.6f, 3.4f}, 1.4f), STEEL);
    rig.push(box({12, 21.5f, 55}, {7, 0.9f, 9}, 0.5f, about_y(0.35f)), BLADE);
    // A half width of 1.1 against the blade's 0.9 makes this bar stand out 0.2 on both faces.
    rig.push(box({10, 21.5f, 55.8f}, {5.6f, 1.1f, 1}, 0.4f, about_y(0.35f)), STEEL);
    return rig;
}

Image berserker() { return berserker_rig().model(); }

}  // namespace zorv_art::bots
