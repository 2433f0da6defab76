// Nail robot: a tripod walker with a long nail gun.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Builds the walker on three legs that meet at one hip point, which a ball of radius 4.4 covers.
// Each knee is passed in and lies on the straight ground line from hip to foot, about 0.58 of the
// way out: for the foot at (-17, -4), -2 - 15 * 0.579 gives -10.68. Moving a foot therefore means
// moving its knee too. along_x makes the level cylinders of the gun and the scope.
void leg(Rig& rig, float knee_x, float knee_y, float foot_x, float foot_y) {
    const Vec3 knee{knee_x, knee_y, 18.75f};
    rig.limb({-2, 0, 25}, knee, 2.8f);
    rig.push(ball(knee, 3), TRIM);
    rig.push(CappedCone{knee, {foot_x, foot_y, 2.5f}, 3, 2.4f}, HULL);
    rig.push(box({foot_x, foot_y, 1.2f}, {3.4f, 3.4f, 1.2f}, 0.8f), STEEL);
}

CappedCone along_x(float x0, float x1, float y, float z, float r) { return {{x0, y, z}, {x1, y, z}, r, r}; }

}  // namespace

Rig nail_rig() {
    Rig rig{.scale = 1.0f};
    leg(rig, -10.68247f, -2.3153253f, -17, -4);
    leg(rig, 2.6481948f, -7.5533166f, 6, -13);
    rig.push(ball({-2, 0, 25}, 4.4f), TRIM);
    rig.push(box({-12, 0, 31}, {4, 3, 3}, 1.2f), STEEL);
    rig.push(box({-1, 0, 32}, {8, 6.5f, 5.5f}, 2.4f), HULL);
    rig.face({7.2f, 1.4f, 33.5f}, 4, 1.6f);
    rig.grille({-2, 6.7f, 31.5f}, 4, 2.8f, about_z(1.57f));

    rig.push(along_x(6, 33, 0, 29, 2.2f), STEEL);
    rig.push(along_x(6, 17, 0, 29, 3.2f), HULL);
    rig.push(along_x(30, 35, 0, 29, 3.2f), STEEL);
    rig.push(along_x(34.6f, 35.2f, 0, 29, 1.6f), VISOR);
    rig.push(box({12, 0, 24.8f}, {5, 1.6f, 2}, 0.5f), TRIM);
    // The nails reach y = 1.8 against the magazine's 1.6, so they show on its positive y side
    // only.
    for (const float x : {9.0f, 11.0f, 13.0f, 15.0f}) rig.push(box({x, 1.4f, 24.5f}, {0.4f, 0.4f, 1.4f}, 0.1f), VISOR);

    rig.push(along_x(-4, 7, 3.5f, 39.5f, 2), STEEL);
    rig.push(along_x(6, 8.4f, 3.5f, 39.5f, 2.6f), TRIM);
    rig.push(along_x(8, 8.8f, 3.5f, 39.5f, 1.6f), LAMP);
    // The mount spans z = 36.5 to 38.5, sinking into both the body's top and the scope's
    // underside, each at 37.5.
    rig.push(box({1, 3.5f, 37.5f}, {1.4f, 1, 1}, 0.4f), STEEL);
    leg(rig, 2.6481948f, 7.5533166f, 6, 13);
    return rig;
}

Image nail() { return nail_rig().model(); }

}  // namespace zorv_art::bots
