#pragma once
// The builders of the five robots the program carries as pictures (kinds 0 to 4). They are
// not part of the library: robot_sprites renders them once into data/robots/, and a test
// renders them again to show that the stored files are current. They use the same materials,
// assemblies, camera and light as the library's builders.

#include <string_view>

#include "bots/kit.hpp"

namespace stored_robots {

using namespace zorv_art::bots::kit;
// Declared here, so the colour tables of the same names stay out of reach when the including
// file reads all of zorv_art.
using zorv_art::bots::kit::BLADE, zorv_art::bots::kit::HULL, zorv_art::bots::kit::STEEL, zorv_art::bots::kit::TRIM,
    zorv_art::bots::kit::VISOR;

// A grey head: the assembly's head box in steel, its ear studs and its face.
inline void steel_head(Rig& rig, const Vec3& c, const Vec3& half) {
    rig.push(box(c, half, 0.45f * std::min({half.x, half.y, half.z}), kFaceTurn), STEEL);
    for (const float s : {-1.0f, 1.0f}) {
        rig.push(CappedCone{add(c, turn(kFaceTurn, {0, s * half.y, 0})), add(c, turn(kFaceTurn, {0, s * (half.y + 0.9f), 0})),
                            0.42f * half.z, 0.42f * half.z},
                 TRIM);
    }
    rig.face(add(c, turn(kFaceTurn, {half.x, 0, 0.1f * half.z})), 0.72f * half.y, 0.4f * half.z);
}

// Punch robot: crawler tracks, a khaki body and two oversized fists on orange joints.
inline void punch_arm(Rig& rig, float s) {
    rig.push(ball({0, 10.5f * s, 21}, 3.4f), TRIM);
    rig.limb({1, 11 * s, 20}, {7, 12.5f * s, 15}, 2);
    rig.push(RoundCone{{7, 12.5f * s, 15}, {12, 12.5f * s, 13}, 2.2f, 2.6f}, STEEL);
    rig.push(CappedCone{{11.5f, 12.5f * s, 13}, {13, 12.5f * s, 13}, 3.2f, 3.2f}, TRIM);
    rig.push(box({17, 12.5f * s, 13}, {4.4f, 4.2f, 4.6f}, 2.2f), HULL);
    rig.push(box({21.2f, 12.5f * s, 14.5f}, {0.8f, 3.6f, 1.6f}, 0.6f), TRIM);
}

inline Rig punch_rig() {
    Rig rig{.scale = 0.96f};
    rig.track(-1, -10, 7, 4.6f);
    punch_arm(rig, -1);
    rig.push(box({-2, 0, 10}, {10, 7.5f, 2.6f}, 1), STEEL);
    rig.push(box({-2, 0, 18.5f}, {8, 8.5f, 6.5f}, 2.8f), HULL);
    rig.grille({-3, 8.6f, 18}, 4.4f, 2.8f, about_z(1.57f));
    rig.head({-2, 0, 29.5f}, {4.6f, 5.4f, 4});
    punch_arm(rig, 1);
    rig.track(1, -10, 7, 4.6f);
    return rig;
}

// Cannon robot: a tank hull on crawler tracks, a turret with a long cannon.
inline Rig cannon_rig() {
    Rig rig{.scale = 0.92f};
    rig.track(-1, -12, 9, 4.8f);
    rig.push(box({-1.5f, 0, 11}, {12.5f, 8, 3.2f}, 1.4f), STEEL);
    rig.push(box({-2.5f, 0, 16}, {11, 8.6f, 3}, 1.6f, about_y(0.06f)), HULL);
    rig.push(CappedCone{{-3, 0, 18.5f}, {-3, 0, 20}, 8, 8}, TRIM);
    rig.push(CappedCone{{-3, 0, 20}, {-3, 0, 26}, 8, 6.6f}, HULL);
    rig.push(box({4.5f, 0, 23}, {2.2f, 4, 3}, 1.2f), HULL);
    rig.push(CappedCone{{5, 0, 23}, {29, 0, 23}, 2.2f, 2.2f}, STEEL);
    for (const float x : {13.0f, 21.0f}) rig.push(Torus{{x, 0, 23}, kAxisX, 2.3f, 0.7f}, TRIM);
    rig.push(CappedCone{{27, 0, 23}, {30.5f, 0, 23}, 3, 3}, STEEL);
    rig.push(CappedCone{{30.2f, 0, 23}, {30.7f, 0, 23}, 1.5f, 1.5f}, VISOR);
    rig.head({-5, 0, 30}, {3.8f, 4.6f, 3.4f});
    rig.push(box({-9, 8.6f, 16}, {2, 0.8f, 1.6f}, 0.4f), TRIM);
    rig.track(1, -12, 9, 4.8f);
    return rig;
}

// Air robot: crawler tracks and a large square fan housing on its front.
inline Rig air_rig() {
    Rig rig{.scale = 0.94f};
    rig.track(-1, -10, 6, 4.6f);
    rig.push(box({-3, 0, 10}, {9, 7.5f, 2.6f}, 1), STEEL);
    rig.push(box({-5, 0, 18}, {7, 7.5f, 6}, 2.4f), HULL);
    rig.head({-6, 0, 28}, {4.4f, 5.2f, 3.8f});
    const Vec3 hub{9, 0, 21};
    rig.push(box(hub, {2.6f, 10.5f, 10.5f}, 2.2f), HULL);
    const float front = hub.x + 2.8f;
    rig.push(box({front, 0, hub.z + 9.6f}, {0.8f, 10, 1}, 0.4f), TRIM);
    rig.push(box({front, 0, hub.z - 9.6f}, {0.8f, 10, 1}, 0.4f), TRIM);
    for (const float s : {-1.0f, 1.0f}) rig.push(box({front, 9.6f * s, hub.z}, {0.8f, 1, 10}, 0.4f), TRIM);
    rig.push(CappedCone{{front - 0.6f, 0, hub.z}, {front, 0, hub.z}, 8.2f, 8.2f}, VISOR);
    for (int k = 0; k < 4; ++k) {
        const float a = 0.4f + static_cast<float>(k) * kPi / 2.0f;
        const Vec3 out{0, -std::sin(a), std::cos(a)};
        rig.push(box(add({front + 0.2f, 0, hub.z}, mul(out, 4.2f)), {0.3f, 1.8f, 3.6f}, 0.3f, about_x(a)), STEEL);
    }
    rig.push(CappedCone{{front, 0, hub.z}, {front + 1.4f, 0, hub.z}, 2, 1.5f}, TRIM);
    rig.track(1, -10, 6, 4.6f);
    return rig;
}

// Sword robot: grey and orange, on crawler tracks, raising a broad sword on its near side.
inline Rig sword_rig() {
    Rig rig{.scale = 0.9f};
    rig.track(-1, -9, 7, 4.6f);
    rig.push(ball({0, -10, 21}, 3.2f), TRIM);
    rig.limb({0, -10.5f, 20}, {6, -11, 14}, 2);
    rig.push(ball({7, -11, 13.5f}, 2.6f), TRIM);
    rig.push(box({-1, 0, 10}, {9, 7.5f, 2.6f}, 1), STEEL);
    rig.push(box({-1, 0, 18.5f}, {7.5f, 7.5f, 6}, 2.6f), STEEL);
    rig.push(box({6.2f, 0, 18.5f}, {0.8f, 5.5f, 4}, 0.6f), TRIM);
    rig.push(Torus{{-1, 0, 12.8f}, kAxisZ, 7.6f, 1.1f}, TRIM);
    steel_head(rig, {-1, 0, 29}, {4.4f, 5.2f, 3.8f});

    // The near arm holds the sword high, its blade leaning forward and facing the viewer.
    rig.push(ball({0, 10, 22}, 3.4f), TRIM);
    rig.limb({0, 10.5f, 22}, {5, 12, 28}, 2);
    rig.push(RoundCone{{5, 12, 28}, {8, 12, 33}, 2, 1.8f}, STEEL);
    rig.push(ball({8.4f, 12.4f, 33.6f}, 2.6f), TRIM);
    const Quat lean = product(about_z(-0.8f), about_y(0.36f));
    const Vec3 up = turn(lean, {0, 0, 1});
    const Vec3 hilt{8.4f, 12.4f, 33.6f};
    rig.push(CappedCone{sub(hilt, mul(up, 3)), add(hilt, mul(up, 3)), 1, 1}, STEEL);
    rig.push(box(add(hilt, mul(up, 3.4f)), {1, 4.4f, 0.9f}, 0.5f, lean), TRIM);
    rig.push(box(add(hilt, mul(up, 14.6f)), {3.4f, 0.5f, 10.6f}, 0.4f, lean), BLADE);
    rig.push(box(add(hilt, mul(up, 25.2f)), {2.4f, 0.45f, 2.4f}, 0.4f, product(lean, about_y(0.785f))), BLADE);
    rig.track(1, -9, 7, 4.6f);
    return rig;
}

// Push robot: grey and orange, a domed body on crawler tracks, four push plates on arms at
// its corners.
inline void push_arm(Rig& rig, float sx, float sy) {
    const float a = std::atan2(sy, sx);
    const Vec3 out{std::cos(a), std::sin(a), 0};
    rig.limb(mul(out, 8.5f), add(mul(out, 15), {0, 0, 14}), 1.6f);
    rig.push(box(add(mul(out, 16), {0, 0, 14}), {0.9f, 5.6f, 5.2f}, 0.7f, about_z(a)), STEEL);
    rig.push(box(add(mul(out, 16.9f), {0, 0, 14}), {0.4f, 4.4f, 4}, 0.4f, about_z(a)), TRIM);
}

inline Rig push_rig() {
    Rig rig{.scale = 0.88f};
    rig.track(-1, -9, 9, 4.6f);
    for (const float sx : {-1.0f, 1.0f}) push_arm(rig, sx, -1);
    rig.push(box({0, 0, 10}, {11, 7.5f, 2.6f}, 1), STEEL);
    rig.push(Torus{{0, 0, 13.6f}, kAxisZ, 9, 1.4f}, TRIM);
    rig.push(Ellipsoid{{0, 0, 14}, {9.5f, 9.5f, 10}}, STEEL);
    rig.push(CappedCone{{0, 0, 23.5f}, {0, 0, 25.5f}, 2.2f, 1.6f}, TRIM);
    rig.face({6.8f, 3.2f, 19.5f}, 3.4f, 1.4f);
    for (const float sx : {-1.0f, 1.0f}) push_arm(rig, sx, 1);
    rig.track(1, -9, 9, 4.6f);
    return rig;
}

struct Stored {
    std::string_view file;  // in data/robots/
    Rig (*rig)();
    bool ancillary;  // the file carries chunks the decoder must skip
};

// In kind order 0 to 4.
inline constexpr Stored kStored[] = {
    {"punch.png", punch_rig, false}, {"cannon.png", cannon_rig, false}, {"air.png", air_rig, false},
    {"sword.png", sword_rig, true},  {"push.png", push_rig, true},
};

}  // namespace stored_robots
