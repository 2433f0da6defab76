// Smack robot: a unicycle with a round body and a boxing glove on a coiled spring.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

Rig smack_rig() {
    Rig rig{.scale = 0.92f};
    rig.limb({0, 9.5f, 30}, {5, 12.5f, 24}, 2.8f);
    rig.push(cube({6, 13, 23}, 2.8f, 1.2f), HULL);
    rig.push(box({0, -4.4f, 14}, {2, 1.2f, 8}, 0.8f), STEEL);
    rig.wheel({0, 0.01f, 10}, 10, 5);  // just off centre, so rim and hub face the viewer
    rig.push(box({0, 4.4f, 14}, {2, 1.2f, 8}, 0.8f), STEEL);
    rig.push(Ellipsoid{{-1, 0, 29}, {9.5f, 10.5f, 10.5f}}, HULL);
    rig.push(Torus{{-1, 0, 23}, kAxisZ, 9, 1.4f}, TRIM);
    rig.grille({7.6f, 3, 31}, 3, 2.6f, about_z(0.3f));
    rig.head({0, 0, 42}, {5, 6, 4.4f});
    rig.push(RoundCone{{-3, 0, 46}, {-4, 0, 51}, 0.8f, 0.8f}, STEEL);
    rig.push(ball({-4, 0, 52}, 1.6f), TRIM);

    // The spring punch reaches forward and up on the far side.
    const Vec3 shoulder{2, -8, 31};
    rig.push(ball(shoulder, 3.8f), TRIM);
    const Vec3 axis{2.0f / 3.0f, -1.0f / 3.0f, 2.0f / 3.0f};
    for (int k = 0; k < 7; ++k) {
        const float t = (static_cast<float>(k) + 0.5f) / 7.0f;
        rig.push(Torus{add(shoulder, mul(Vec3{10, -5, 10}, t)), axis, 2.8f, 1}, STEEL);
    }
    rig.push(CappedCone{{12, -13, 41}, {13.6f, -13.8f, 42.6f}, 3.2f, 4}, TRIM);
    rig.push(Ellipsoid{{17.5f, -15, 45}, {5, 6.5f, 6.5f}}, HULL);
    rig.attach(RoundCone{{18, -16, 50}, {19, -17, 53}, 2, 2}, HULL);
    rig.attach(RoundCone{{18, -19, 47}, {19, -21.5f, 49}, 2, 2}, HULL);
    rig.push(RoundCone{{17, -10, 44}, {17, -8, 49}, 2.2f, 1.8f}, HULL);
    rig.push(Ellipsoid{{21.5f, -15, 45}, {1, 4.4f, 4.6f}}, TRIM);
    return rig;
}

Image smack() { return smack_rig().model(); }

}  // namespace zorv_art::bots
