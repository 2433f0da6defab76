// Shield mortar robot: a squat four-legged mortar carrier with a rack of shells and a shield
// on its near flank.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Rear then front leg on side s.
void legs(Rig& rig, float s) {
    for (const float x : {-8.0f, 6.0f}) {
        rig.limb({x, 6 * s, 7}, {x + 1, 9 * s, 3}, 2.8f);
        rig.push(box({x + 2, 9 * s, 1.6f}, {3.4f, 3, 1.6f}, 0.8f), STEEL);
    }
}

}  // namespace

Rig shield_mortar_rig() {
    Rig rig{.scale = 1.0f};
    legs(rig, -1);
    for (const float y : {-4.0f, 0.0f, 4.0f}) {
        rig.push(CappedCone{{-13.5f, y, 8}, {-13.5f, y, 19}, 1.9f, 1.9f}, STEEL);
        rig.push(Ellipsoid{{-13.5f, y, 20}, {1.9f, 1.9f, 2.4f}}, LAMP);
    }
    rig.push(box({-1, 0, 11}, {10, 9, 5.5f}, 2.6f), HULL);
    rig.face({8.7f, -3, 11}, 3.8f, 1.5f);  // towards the far side, clear of the shield
    rig.push(CappedCone{{-1, 0, 15}, {-1, 0, 18}, 6, 6}, STEEL);
    const Vec3 a{-1, 0, 16}, b{6, 0, 33};
    rig.push(CappedCone{a, b, 6.2f, 7}, STEEL);
    const Vec3 u = toward(a, b);
    rig.push(CappedCone{sub(b, mul(u, 2)), b, 7.6f, 7.6f}, TRIM);
    rig.push(CappedCone{sub(b, mul(u, 1.4f)), add(b, mul(u, 0.2f)), 5.4f, 5.4f}, VISOR);
    rig.push(box({0, 9.8f, 11.5f}, {7, 0.9f, 6.4f}, 2.4f), TRIM);
    rig.push(box({0, 10.6f, 11.5f}, {5.8f, 0.6f, 5.2f}, 2), HULL);
    rig.push(box({0, 11.1f, 11.5f}, {1, 0.4f, 4.2f}, 0.3f), TRIM);
    rig.push(box({0, 11.1f, 12.5f}, {4.4f, 0.4f, 1}, 0.3f), TRIM);
    legs(rig, 1);
    return rig;
}

Image shield_mortar() { return shield_mortar_rig().model(); }

}  // namespace zorv_art::bots
