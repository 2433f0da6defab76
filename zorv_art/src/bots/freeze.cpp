// Freeze robot: balanced on a rolling ice ball, with an ice tank on its back, icicles on its
// head and a freeze cannon.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

// Stacks the robot on one vertical axis: the ball, whose centre height equals its radius so that
// it touches z = 0, then a collar, the cylindrical body and the head. The tank, arms and cannon
// hang off that column.
Rig freeze_rig() {
    Rig rig{.scale = 1.0f};
    rig.push(CappedCone{{-10, 0, 20}, {-10, 0, 33}, 4, 4}, ICE);
    rig.push(Torus{{-10, 0, 26.5f}, kAxisZ, 4, 0.9f}, TRIM);
    rig.push(ball({0, 0, 9}, 9), ICE);
    rig.push(Torus{{0, 0, 17}, kAxisZ, 7, 2}, STEEL);
    rig.push(CappedCone{{0, 0, 18}, {0, 0, 32}, 8.5f, 8.5f}, HULL);
    rig.push(Torus{{0, 0, 25}, kAxisZ, 8.5f, 1.1f}, TRIM);
    // The turn follows the round body: (8, 3) lies about 8.54 from the axis, just outside the
    // radius of 8.5, at an angle of about 0.36.
    rig.grille({8, 3, 25}, 3, 3, about_z(0.35f));
    rig.head({0, 0, 36}, {5.4f, 6.4f, 4.4f});
    // The icicles start at z = 39, inside the head, whose top is at 40.4, so their round bases
    // stay hidden.
    rig.push(RoundCone{{-4, 0, 39}, {-8, 0, 49}, 2.6f, 0.2f}, ICE);
    rig.push(RoundCone{{0, 0, 39}, {-1, 0, 51}, 2.6f, 0.2f}, ICE);
    rig.push(RoundCone{{4, 0, 39}, {5, 0, 47}, 2.6f, 0.2f}, ICE);
    rig.limb({0, -9, 29}, {5, -11.5f, 22}, 2.6f);
    rig.push(cube({6, -11.5f, 21}, 2.8f, 1.2f), HULL);
    rig.limb({1, 9.5f, 29}, {6, 12, 24}, 2.8f);
    rig.push(CappedCone{{6, 12, 24}, {16, 12, 25}, 4.4f, 5}, HULL);
    rig.push(CappedCone{{15, 12, 24.9f}, {17, 12, 25.1f}, 5.4f, 5.4f}, TRIM);
    rig.push(CappedCone{{17, 12, 25.1f}, {19.5f, 12, 25.3f}, 3.8f, 2.8f}, ICE);
    rig.push(CappedCone{{19, 12, 25.3f}, {19.8f, 12, 25.3f}, 1.8f, 1.8f}, VISOR);
    return rig;
}

Image freeze() { return freeze_rig().model(); }

}  // namespace zorv_art::bots
