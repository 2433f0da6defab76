// Lava bomb robot: a three-legged cauldron of lava with a catapult on its back.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// A leg splayed at angle a about z: hip 6 from the axis, knee 11, toe tip 14.5.
void leg(Rig& rig, float a) {
    const float c = engine::maths::cos(a), s = engine::maths::sin(a);
    const Vec3 knee{11 * c, 11 * s, 2};
    rig.limb({6 * c, 6 * s, 8}, knee, 3);
    rig.push(RoundCone{knee, {14.5f * c, 14.5f * s, 0.6f}, 2.4f, 0.5f}, STEEL);
}

}  // namespace

Rig lava_bomb_rig() {
    Rig rig{.scale = 1.0f};
    leg(rig, 2.6f);
    leg(rig, -1.6f);
    rig.push(box({-9.5f, 0, 19}, {2.4f, 4.4f, 3.4f}, 1), STEEL);
    rig.push(CappedCone{{-9.5f, -5, 21}, {-9.5f, 5, 21}, 2.6f, 2.6f}, TRIM);
    rig.push(RoundCone{{-9.5f, 0, 21}, {-3, 0, 40}, 2.4f, 1.8f}, STEEL);
    rig.push(CappedCone{{-3.6f, 0, 39}, {-2.4f, 0, 41.5f}, 3, 5}, STEEL);
    rig.push(ball({-2, 0, 44.4f}, 4.2f), FLAME);
    rig.push(CappedCone{{0, 0, 6}, {0, 0, 19}, 8.5f, 11}, HULL);
    rig.attach(Ellipsoid{{0, 0, 7}, {8.5f, 8.5f, 3}}, HULL);
    rig.push(Torus{{0, 0, 19.8f}, kAxisZ, 10.8f, 1.6f}, TRIM);
    rig.push(CappedCone{{0, 0, 18}, {0, 0, 19.8f}, 10, 10}, LAVA);
    rig.face({8.6f, 4, 13}, 4, 1.6f);
    leg(rig, 0.6f);
    return rig;
}

Image lava_bomb() { return lava_bomb_rig().model(); }

}  // namespace zorv_art::bots
