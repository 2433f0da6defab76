// Torch robot: a squat two-legged tank walker with twin fuel tanks, a hose and a torch lance.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Builds a heavy walker with two tanks behind the hull and a hose running from one of them to the
// lance, and torch() renders it. Here the leg helper takes signed hip and foot positions rather
// than a side, so both arguments must carry the same sign.
void leg(Rig& rig, float hip_y, float foot_y) {
    rig.limb({-1, hip_y, 11}, {1, foot_y, 4}, 4);
    rig.push(box({2.5f, foot_y, 2.2f}, {6.5f, 4.8f, 2.2f}, 1.2f), STEEL);
}

}  // namespace

Rig torch_rig() {
    Rig rig{.scale = 1.0f};
    leg(rig, -8, -9);
    for (const float y : {-5.0f, 5.0f}) {
        rig.push(CappedCone{{-11, y, 13}, {-11, y, 33}, 4.6f, 4.6f}, HULL);
        // Attaches to the tank pushed just before, so the strap has to come after it.
        rig.attach(Ellipsoid{{-11, y, 33}, {4.6f, 4.6f, 2.6f}}, HULL);
        rig.push(CappedCone{{-11, y, 20}, {-11, y, 22}, 5, 5}, TRIM);
        rig.push(RoundCone{{-11, y, 35}, {-11, y, 37.5f}, 1.4f, 1.4f}, TRIM);
    }
    rig.push(box({0, 0, 18}, {9, 12.5f, 8.5f}, 3.4f), HULL);
    rig.push(box({0, 0, 11.5f}, {8, 11.5f, 2}, 1), STEEL);
    rig.grille({9.2f, -4, 17}, 3.6f, 3.4f, kNoTurn);
    rig.limb({0, -13, 22}, {7, -15, 15}, 3.2f);
    rig.push(box({8.5f, -15, 14}, {3.2f, 3.2f, 3}, 1.4f), HULL);
    rig.head({4, 0, 30}, {5.6f, 6.6f, 4.6f});
    leg(rig, 8, 9);

    // The path starts inside the cap of the tank at y = 5 and ends against the lance's rear.
    const Vec3 hose[] = {{-11, 5, 37}, {-7, 9, 40}, {-1, 14, 36}, {4, 17, 28}, {10, 17, 20}};
    // Five points give four segments; neighbours share an end point and a radius, so the bends
    // stay closed.
    for (std::size_t k = 0; k + 1 < std::size(hose); ++k) rig.push(RoundCone{hose[k], hose[k + 1], 1.6f, 1.6f}, TREAD);

    rig.limb({1, 13, 22}, {10, 15.5f, 17}, 3.4f);
    rig.push(CappedCone{{10, 15.5f, 17}, {20, 15.5f, 17.5f}, 2.8f, 3.4f}, TRIM);
    rig.push(CappedCone{{13, 15.5f, 17.1f}, {15, 15.5f, 17.2f}, 3.4f, 3.4f}, STEEL);
    rig.push(CappedCone{{19.5f, 15.5f, 17.5f}, {20.2f, 15.5f, 17.5f}, 2.2f, 2.2f}, VISOR);
    rig.push(ball({19, 15.5f, 13.8f}, 1.3f), PLASMA);
    return rig;
}

Image torch() { return torch_rig().model(); }

}  // namespace zorv_art::bots
