// Barricade robot: a tracked robot pushing a tall striped wall shield, stone slabs on its back.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

Rig barricade_rig() {
    Rig rig{.scale = 1.0f};
    rig.track(-1, -10, 6, 5);
    const float slabs[][2] = {{15, 0.08f}, {20, -0.1f}, {25, 0.05f}};
    for (const auto& [z, t] : slabs) rig.push(box({-12, 0, z}, {4, 7, 2.4f}, 1.2f, about_z(t)), STONE);
    rig.push(box({-1, 0, 11}, {9, 8, 3}, 1), STEEL);
    rig.push(box({-1, 0, 19}, {7.5f, 8, 6}, 2.6f), HULL);
    rig.head({-2, 0, 29.5f}, {4.6f, 5.6f, 4});
    for (const float s : {-1.0f, 1.0f}) rig.limb({4, 8 * s, 16}, {13, 8 * s, 13}, 2.2f);

    // The shield's top leans back towards the robot; stripes and skid share its turn.
    const Quat lean = about_y(-0.18f);
    const Vec3 centre{16, 0, 14};
    rig.push(box(centre, {1.6f, 13, 9}, 1, lean), HULL);
    for (const float dz : {-5.0f, 0.0f, 5.0f}) {
        rig.push(box(add(centre, turn(lean, {1.6f, 0, dz})), {0.5f, 12, 0.8f}, 0.3f, lean), TRIM);
    }
    rig.push(box({17.3774f, 0, 5.4506f}, {0.9f, 13, 0.8f}, 0.4f, lean), STEEL);
    rig.track(1, -10, 6, 5);
    return rig;
}

Image barricade() { return barricade_rig().model(); }

}  // namespace zorv_art::bots
