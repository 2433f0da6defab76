// Scythe robot: a hooded biped holding a tall pole that ends in a curved blade.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

Rig scythe_rig() {
    Rig rig{.scale = 1.0f};
    for (const float s : {-1.0f, 1.0f}) {
        const Vec3 knee{3, 6 * s, 9};
        rig.limb({-1, 5 * s, 17}, knee, 2.8f);
        rig.limb(knee, {-1, 6 * s, 2}, 2.6f);
        rig.push(box({1, 6 * s, 1.4f}, {4.4f, 2.6f, 1.4f}, 0.7f), STEEL);
    }
    rig.push(CappedCone{{-1, 0, 16}, {-1, 0, 30}, 5, 7.5f}, HULL);
    rig.push(Torus{{-1, 0, 22}, kAxisZ, 6.2f, 1}, TRIM);
    rig.grille({5.6f, 2.6f, 23}, 2.6f, 2.6f, about_z(0.4f));
    rig.head({0, 0, 35}, {4.6f, 5.4f, 4});
    rig.push(box({-2, 0, 39.5f}, {6, 6.6f, 1.6f}, 1.2f, about_y(0.25f)), STEEL);
    rig.limb({-1, -7.5f, 27}, {3, -9, 19}, 2.4f);
    rig.push(cube({4, -9, 18}, 2.4f, 1), HULL);
    rig.limb({-1, 7.5f, 27}, {4, 10.5f, 22}, 2.6f);
    rig.push(RoundCone{{-4, 11, 6}, {8, 11, 50}, 1.2f, 1.2f}, TRIM);
    rig.push(box({4.5f, 11, 22}, {2.4f, 2.6f, 2.4f}, 0.9f), STEEL);

    // Collar and blade are one part; each segment bends from the joint where the last ended.
    rig.push(CappedCone{{7.6f, 11, 48}, {8.2f, 11, 50.8f}, 2, 2}, STEEL);
    Vec3 joint{8, 11, 50};
    const float bends[] = {0.3f, 0.05f, -0.3f, -0.65f, -1.0f};
    for (int k = 0; k < 5; ++k) {
        const float h = 3.4f - 0.35f * static_cast<float>(k);
        const Quat q = about_y(bends[k]);
        const Vec3 centre = add(joint, turn(q, {h, 0, 0}));
        rig.attach(box(centre, {h, 0.6f, 2.6f - 0.45f * static_cast<float>(k)}, 0.4f, q), BLADE);
        joint = add(centre, turn(q, {0.9f * h, 0, 0}));
    }
    return rig;
}

Image scythe() { return scythe_rig().model(); }

}  // namespace zorv_art::bots
