// Shockwave robot: a two-legged drum with a ring of six glowing emitters round its middle and
// two coiled antennas on top.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

// Stacks a drum on two legs, rings it with emitters and tops it with a forked mast, which
// shockwave() then renders. The emitters are placed by angle around the z axis, while the legs and
// antennas are mirrored by a sign on y.
Rig shockwave_rig() {
    Rig rig{.scale = 1.0f};
    for (const float s : {-1.0f, 1.0f}) {
        rig.limb({0, 6 * s, 10}, {1, 8 * s, 4}, 3.6f);
        rig.push(CappedCone{{1, 8 * s, 0}, {1, 8 * s, 3.6f}, 5, 4.2f}, STEEL);
    }
    rig.push(CappedCone{{0, 0, 8}, {0, 0, 26}, 9, 9}, HULL);
    rig.push(Torus{{0, 0, 16}, kAxisZ, 12, 1.4f}, TRIM);
    for (int k = 0; k < 6; ++k) {
        const float a = 0.3f + static_cast<float>(k) * kPi / 3.0f;
        const float c = engine::maths::cos(a), s = engine::maths::sin(a);
        // The spoke starts at radius 8.6, inside the drum's 9, and ends at 11, inside the ring's
        // tube, which spans 10.6 to 13.4, so no gap shows at either end.
        rig.push(RoundCone{{8.6f * c, 8.6f * s, 16}, {11 * c, 11 * s, 16}, 1, 1}, STEEL);
        rig.push(ball({12 * c, 12 * s, 16}, 1.9f), PLASMA);
    }
    rig.face({8.8f, 3.6f, 21.5f}, 4.4f, 1.5f);
    rig.push(CappedCone{{0, 0, 26}, {0, 0, 28}, 6, 6}, STEEL);
    rig.push(RoundCone{{0, 0, 28}, {0, 0, 33}, 1.6f, 1.6f}, STEEL);
    for (const float s : {-1.0f, 1.0f}) {
        const float y = 4 * s;
        rig.push(RoundCone{{0, 0, 33}, {0, y, 35}, 1.3f, 1.3f}, STEEL);
        rig.push(RoundCone{{0, y, 35}, {0, y, 45}, 1.2f, 1.2f}, TRIM);
        // The coil's inner radius, 1.8 - 0.6, equals the antenna's 1.2, so it hugs the rod.
        for (const float z : {38.0f, 41.0f}) rig.push(Torus{{0, y, z}, kAxisZ, 1.8f, 0.6f}, STEEL);
        rig.push(ball({0, y, 45}, 1.8f), PLASMA);
    }
    return rig;
}

Image shockwave() { return shockwave_rig().model(); }

}  // namespace zorv_art::bots
