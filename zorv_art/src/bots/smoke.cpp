// Smoke robot: a three-wheeled drum with two exhaust stacks, a smoke mortar on top and a
// canister launcher on its flank.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

// Sets a drum on a three-wheeled chassis and adds two stacks, a mortar and a side launcher, which
// smoke() renders. The dark mouths are thin discs that end slightly beyond the tubes they cap.
Rig smoke_rig() {
    Rig rig{.scale = 1.0f};
    rig.wheel({-6, -10, 4.5f}, 4.5f, 3);
    for (const float y : {-4.0f, 4.0f}) {
        rig.push(CappedCone{{-9, y, 18}, {-10, y, 42}, 2.8f, 3.2f}, STEEL);
        rig.push(CappedCone{{-9.9f, y, 40}, {-10, y, 42.4f}, 3.8f, 3.8f}, STEEL);
        // This disc ends at 42.5, just above the lip's 42.4; any lower and the lip would hide it.
        rig.push(CappedCone{{-10, y, 41.4f}, {-10, y, 42.5f}, 2.4f, 2.4f}, VISOR);
        rig.push(CappedCone{{-9.4f, y, 30}, {-9.5f, y, 32}, 3.6f, 3.6f}, TRIM);
    }
    rig.push(box({1, 0, 6.5f}, {11, 8.5f, 2.2f}, 1), STEEL);
    rig.push(CappedCone{{10, -1.5f, 3.5f}, {10, 1.5f, 3.5f}, 3.5f, 3.5f}, TREAD);
    rig.push(CappedCone{{10, -1.8f, 3.5f}, {10, 1.8f, 3.5f}, 1.6f, 1.6f}, TRIM);

    rig.push(CappedCone{{-1, 0, 8}, {-1, 0, 25}, 10, 10}, HULL);
    // The dome is attached to the drum pushed just before it, so nothing may come between them; it
    // shares the drum's radius of 10 at z = 25.
    rig.attach(Ellipsoid{{-1, 0, 25}, {10, 10, 6}}, HULL);
    for (const float z : {12.0f, 21.0f}) rig.push(Torus{{-1, 0, z}, kAxisZ, 10, 1.1f}, TRIM);
    rig.face({8.2f, 3.6f, 17}, 4.2f, 1.6f);

    rig.push(box({0, 0, 30.5f}, {4, 4, 1.4f}, 0.6f), STEEL);
    rig.push(CappedCone{{0, 0, 30}, {5, 0, 38}, 3.8f, 4.2f}, STEEL);
    // The band follows the mortar's axis, which climbs 8 over 5 in x: x = 3.4 gives z = 30 + 5.44,
    // about 35.4.
    rig.push(CappedCone{{3.4f, 0, 35.4f}, {4.2f, 0, 36.7f}, 4.6f, 4.6f}, TRIM);
    rig.push(CappedCone{{4.6f, 0, 37.4f}, {5.2f, 0, 38.4f}, 3, 3}, VISOR);

    rig.push(CappedCone{{-1, 9.8f, 15}, {-1, 13.2f, 15}, 6, 6}, STEEL);
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * kPi / 3.0f;
        // Neighbouring tubes at 60 degrees are 3.8 apart, leaving 0.8 between their 1.5 radii, and
        // reach 5.3 from the centre, within the housing's 6.
        const float x = -1.0f + 3.8f * engine::maths::cos(a), z = 15.0f + 3.8f * engine::maths::sin(a);
        rig.push(CappedCone{{x, 12.8f, z}, {x, 14, z}, 1.5f, 1.5f}, TRIM);
    }
    rig.wheel({-6, 10, 4.5f}, 4.5f, 3);
    return rig;
}

Image smoke() { return smoke_rig().model(); }

}  // namespace zorv_art::bots
