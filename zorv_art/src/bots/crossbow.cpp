// Crossbow robot: a biped archer with a quiver of three arrows on its back, holding a
// crossbow on its near side; its wood parts take the squad's colour.

#include "bots/kit.hpp"

namespace zorv_art::bots::marksmen {

using namespace kit;

namespace {

// Builds the archer from the far side to the near one: far leg, quiver, body and arms, then the
// weapon, with the near leg last. leg mirrors through s, which scales only y. The crossbow is laid
// out around the line y = 9.5, so moving it sideways means changing the stock, bow, string, bolt
// and the near hand together.
void leg(Rig& rig, float s) {
    const Vec3 knee{3.5f, 6.5f * s, 8.5f};
    rig.limb({-1, 5.5f * s, 15}, knee, 2.6f);
    rig.limb(knee, {-1, 6.5f * s, 1.6f}, 2.4f);
    rig.push(box({0.4f, 6.5f * s, 1.4f}, {3.8f, 2.4f, 1.4f}, 0.7f), STEEL);
}

}  // namespace

Rig crossbow_rig() {
    Rig rig{.scale = 1.0f};
    leg(rig, -1);
    rig.push(CappedCone{{-8, -2, 17}, {-10.5f, -3, 33}, 2.8f, 2.8f}, WOOD);
    rig.push(Torus{{-10.1f, -3, 31.8f}, kAxisZ, 2.9f, 0.6f}, TRIM);
    // Each row is y first, then the x of the arrow's upper end; the lower ends share x = -10.5
    // inside the quiver, so the arrows fan out.
    const float arrows[][2] = {{-4.2f, -11.9f}, {-2.8f, -10.9f}, {-1.6f, -9.9f}};
    for (const auto& [y, x] : arrows) {
        rig.push(RoundCone{{-10.5f, y, 32}, {x, y, 38}, 0.4f, 0.4f}, WOOD);
        rig.push(box({x, y, 37}, {0.5f, 1, 1.6f}, 0.2f), RED);
    }
    rig.push(box({0, 0, 21.5f}, {6.5f, 7, 6}, 2.6f, about_y(0.12f)), HULL);
    rig.grille({6.4f, -2.4f, 20}, 2.6f, 2.4f, kNoTurn);
    rig.head({3, 0, 31.5f}, {4, 4.6f, 3.6f});
    rig.limb({1, -7, 25}, {7, 2, 21.5f}, 2.2f);
    rig.limb({1, 7.5f, 25}, {6.5f, 9.5f, 22.5f}, 2.6f);
    rig.push(ball({6.5f, 9.5f, 22.5f}, 2.2f), TRIM);

    rig.push(box({11.5f, 9.5f, 23}, {9.5f, 2, 1.7f}, 0.6f), WOOD);
    rig.push(box({12, 9.5f, 24.7f}, {7, 0.9f, 0.5f}, 0.2f), STEEL);
    rig.push(box({5, 9.5f, 21}, {1.6f, 1.2f, 2.6f}, 0.4f), WOOD);
    // The tips lie 12.5 to each side of the stock's y of 9.5, giving -3 and 22. Both string halves
    // meet at x = 9, behind the bow, so the string looks drawn.
    for (const float y : {-3.0f, 22.0f}) {
        const Vec3 tip{16.5f, y, 24.6f};
        rig.push(RoundCone{{21, 9.5f, 24}, tip, 2, 1}, WOOD);
        rig.push(ball(tip, 1.3f), TRIM);
        rig.push(RoundCone{tip, {9, 9.5f, 24.6f}, 0.3f, 0.3f}, BONE);
    }
    rig.push(CappedCone{{20.2f, 9.5f, 24}, {21.6f, 9.5f, 24}, 1.8f, 1.8f}, TRIM);
    // The bolt starts where the string halves meet and at z = 25.2, the top of the steel rail
    // (24.7 + 0.5).
    rig.push(RoundCone{{9, 9.5f, 25.2f}, {23, 9.5f, 25.4f}, 0.45f, 0.45f}, WOOD);
    rig.push(RoundCone{{23, 9.5f, 25.4f}, {25.8f, 9.5f, 25.4f}, 1, 0.1f}, BLADE);
    for (const float y : {8.7f, 10.3f}) rig.push(box({10.6f, y, 25.2f}, {1.4f, 0.4f, 0.8f}, 0.1f), RED);
    leg(rig, 1);
    return rig;
}

Image crossbow() { return crossbow_rig().model(); }

}  // namespace zorv_art::bots::marksmen
