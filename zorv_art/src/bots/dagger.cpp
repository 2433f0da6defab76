// Dagger robot: a forward-leaning biped with a dagger in each hand, the right one held point
// down, the left one raised.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// s = -1 for the far leg, +1 for the near one (the far one mirrored).
void leg(Rig& rig, float s) {
    const Vec3 knee{5, 6.5f * s, 14};
    const Vec3 ankle{-4, 6.5f * s, 6};
    rig.limb({-3, 6 * s, 21}, knee, 3.2f);
    rig.push(box({1, 6.25f * s, 17.5f}, {4.6f, 2.8f, 2.6f}, 1.2f, about_y(0.72f)), HULL);
    rig.limb(knee, ankle, 2.6f);
    rig.limb(ankle, {4, 6.5f * s, 1.4f}, 2);
    rig.push(box({4.5f, 6.5f * s, 1.2f}, {2.6f, 2.2f, 1.2f}, 0.6f), STEEL);
}

}  // namespace

Rig dagger_rig() {
    Rig rig{.scale = 1.08f};
    leg(rig, -1);
    rig.limb({0, -8.5f, 31}, {5, -11, 24}, 2.4f);
    rig.limb({5, -11, 24}, {11, -10, 22}, 2.2f);
    rig.push(cube({11.5f, -10, 22}, 2.4f, 1), HULL);
    rig.push(box({11.5f, -10, 25}, {0.9f, 2.8f, 0.8f}, 0.3f), TRIM);
    rig.push(box({13, -10, 15}, {0.9f, 0.7f, 5.5f}, 0.3f, about_y(-0.3f)), BLADE);

    rig.push(box({0, 0, 28}, {6.5f, 7.5f, 6}, 2.4f, about_y(0.4f)), HULL);
    rig.push(Torus{{0, 0, 22.5f}, kAxisZ, 5.6f, 1.2f}, TRIM);
    rig.grille({5.4f, 0, 30}, 3.4f, 2.4f, about_y(0.4f));
    rig.push(box({-1, 0, 41}, {6, 0.9f, 2.4f}, 0.6f, about_y(-0.5f)), TRIM);
    rig.head({6, 0, 37}, {5, 4.6f, 3.6f});
    leg(rig, 1);

    rig.limb({0, 8.5f, 31}, {5, 11.5f, 25}, 2.4f);
    rig.limb({5, 11.5f, 25}, {10, 12, 31}, 2.2f);
    rig.push(cube({10.5f, 12, 31.5f}, 2.4f, 1), HULL);
    rig.push(box({11.6f, 12, 34.4f}, {2.8f, 0.9f, 0.8f}, 0.3f), TRIM);
    rig.push(box({15, 12, 40}, {0.9f, 0.7f, 6}, 0.3f, about_y(0.55f)), BLADE);
    return rig;
}

Image dagger() { return dagger_rig().model(); }

}  // namespace zorv_art::bots
