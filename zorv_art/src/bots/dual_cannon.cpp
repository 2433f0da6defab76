// Dual cannon robot: a tracked turret whose one long cannon points both forward and back,
// ammunition drums at its sides.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

Rig dual_cannon_rig() {
    Rig rig{.scale = 0.96f};
    rig.track(-1, -9, 9, 4.6f);
    rig.push(box({0, 0, 11}, {11, 8, 3.4f}, 1.6f), STEEL);
    rig.push(CappedCone{{0, 0, 14}, {0, 0, 16}, 9, 9}, TRIM);
    rig.push(CappedCone{{0, 0, 16}, {0, 0, 25}, 8.5f, 7}, HULL);
    rig.push(CappedCone{{-3, -9, 19}, {3, -9, 19}, 3.2f, 3.2f}, STEEL);
    // The two halves of the barrel read as one piece.
    rig.push(CappedCone{{-25, 0, 22}, {0, 0, 22}, 2.8f, 3.6f}, STEEL);
    rig.attach(CappedCone{{0, 0, 22}, {25, 0, 22}, 3.6f, 2.8f}, STEEL);
    rig.push(ball({0, 0, 22}, 4.6f), TRIM);
    for (const float x : {-9.0f, -16.0f, 9.0f, 16.0f}) rig.push(Torus{{x, 0, 22}, kAxisX, 3.2f, 0.9f}, TRIM);
    for (const float e : {-1.0f, 1.0f}) {
        rig.push(CappedCone{{22.4f * e, 0, 22}, {25 * e, 0, 22}, 3, 4}, STEEL);
        rig.push(CappedCone{{24.4f * e, 0, 22}, {25.2f * e, 0, 22}, 2, 2}, VISOR);
    }
    rig.head({-1, 0, 31}, {4.4f, 5.4f, 3.8f});
    rig.push(box({0, 8.4f, 17}, {2, 1, 2}, 0.4f), TRIM);
    rig.push(CappedCone{{-3.5f, 10, 19}, {3.5f, 10, 19}, 3.4f, 3.4f}, STEEL);
    rig.push(Torus{{0, 10, 19}, kAxisX, 3.5f, 0.7f}, TRIM);
    rig.track(1, -9, 9, 4.6f);
    return rig;
}

Image dual_cannon() { return dual_cannon_rig().model(); }

}  // namespace zorv_art::bots
