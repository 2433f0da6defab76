// Ice bomb robot: a sled on two skis carrying a mortar and two ice bombs.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Builds the sled from one ski to the other, with the round body, head, mortar and bombs between
// them. Each ski's struts lean inwards to y = 4, z = 9, which is inside the body, since its
// underside there is at about z = 6.75.
void ski(Rig& rig, float s) {
    rig.push(box({0, 8 * s, 1.2f}, {15, 2.4f, 1.2f}, 0.6f), STEEL);
    rig.attach(RoundCone{{14, 8 * s, 1.6f}, {18.5f, 8 * s, 5}, 1.6f, 1.3f}, STEEL);
    for (const float x : {-8.0f, 6.0f}) rig.limb({x, 8 * s, 2.6f}, {x, 4 * s, 9}, 1.6f);
}

}  // namespace

Rig ice_bomb_rig() {
    Rig rig{.scale = 1.0f};
    ski(rig, -1);
    rig.push(CappedCone{{-13, 0, 12}, {4, 0, 12}, 6.6f, 6.6f}, HULL);
    rig.attach(Ellipsoid{{-13, 0, 12}, {2.4f, 6.6f, 6.6f}}, HULL);
    for (const float x : {-9.0f, -3.0f}) rig.push(Torus{{x, 0, 12}, kAxisX, 6.6f, 1.1f}, ICE);
    rig.head({8, 0, 13.5f}, {5.4f, 6.4f, 5});
    rig.push(box({-4, 0, 18.5f}, {3.6f, 3.6f, 1.2f}, 0.5f), STEEL);
    rig.push(CappedCone{{-5, 0, 18}, {0, 0, 29}, 3.8f, 4.4f}, STEEL);
    // The collar follows the mortar's tilt of 5 forward for 11 up: at z = 27.6 the tube's axis is
    // at x of about -0.64.
    rig.push(CappedCone{{-0.6f, 0, 27.6f}, {0.2f, 0, 29.2f}, 5, 5}, ICE);
    rig.push(CappedCone{{0, 0, 28.6f}, {0.4f, 0, 29.4f}, 3.2f, 3.2f}, VISOR);
    // Centres 3.6 either side of the middle with radius 3.6 make the bombs just touch.
    for (const float y : {-3.6f, 3.6f}) rig.push(ball({-10, y, 20.5f}, 3.6f), ICE);
    ski(rig, 1);
    return rig;
}

Image ice_bomb() { return ice_bomb_rig().model(); }

}  // namespace zorv_art::bots
