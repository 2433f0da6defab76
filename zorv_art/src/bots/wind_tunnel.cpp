// Wind tunnel robot: a squat four-legged drum carrying a wide fan housing with a five-bladed
// fan in its mouth, crowned by a three-cup wind gauge.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Rear then front leg on side s.
void legs(Rig& rig, float s) {
    for (const float x : {-4.5f, 4.5f}) {
        // Doubling x splays the feet: hips at -4.5 and 4.5 stand on feet at -9 and 9.
        const float foot = 2 * x;
        rig.limb({x, 6 * s, 10}, {foot, 11 * s, 1.6f}, 2.2f);
        rig.push(CappedCone{{foot, 11 * s, 2.2f}, {foot, 11 * s, 0}, 2.4f, 3.6f}, STEEL);
    }
}

}  // namespace

Rig wind_tunnel_rig() {
    Rig rig{.scale = 0.98f};
    legs(rig, -1);
    rig.push(CappedCone{{-1, 0, 6}, {-1, 0, 22}, 8, 9}, HULL);
    rig.push(Torus{{-1, 0, 14}, kAxisZ, 8.8f, 1}, TRIM);
    // The half turn makes the grille face backwards, on the drum's rear.
    rig.grille({-9.8f, 0, 14}, 4, 3.4f, about_z(kPi));
    rig.face({7, 2.2f, 15}, 4, 1.4f);
    rig.push(CappedCone{{-3, 0, 30}, {7, 0, 30}, 9, 10.6f}, STEEL);
    // The disc ends 0.4 beyond the housing's mouth at x = 7, so it covers the opening, and the
    // blades sit just ahead of it.
    rig.push(CappedCone{{6.6f, 0, 30}, {7.4f, 0, 30}, 8.6f, 8.6f}, LENS);
    for (int k = 0; k < 5; ++k) {
        const float t = 0.4f + static_cast<float>(k) * 2.0f * kPi / 5.0f;
        const Vec3 centre{7.6f, 4.6f * engine::maths::cos(t), 30 + 4.6f * engine::maths::sin(t)};
        // The blade's long side lies along y, so the pitch of 0.35 must twist it about its own
        // length before the turn by t points it outwards. Centred at 4.6 with half length 3.8, it
        // spans radii 0.8 to 8.4: the root hides in the hub and the tip stays within the disc's
        // 8.6.
        rig.push(box(centre, {0.4f, 3.8f, 1.5f}, 0.3f, product(about_x(t), about_y(0.35f))), HULL);
    }
    rig.push(ball({8.2f, 0, 30}, 2.4f), TRIM);
    rig.push(Torus{{7.4f, 0, 30}, kAxisX, 10.4f, 1.3f}, TRIM);
    rig.push(RoundCone{{0, 0, 40}, {0, 0, 47}, 0.9f, 0.9f}, STEEL);
    rig.push(ball({0, 0, 47}, 1.3f), TRIM);
    for (int j = 0; j < 3; ++j) {
        const float u = 0.5f + static_cast<float>(j) * 2.0f * kPi / 3.0f;
        const float c = engine::maths::cos(u), s = engine::maths::sin(u);
        rig.push(RoundCone{{0, 0, 47}, {5 * c, 5 * s, 47}, 0.6f, 0.6f}, STEEL);
        // The cup's centre is 0.4 beyond the arm's end at 5, so its radius of 1.7 swallows the
        // tip.
        rig.push(ball({5.4f * c, 5.4f * s, 47}, 1.7f), LENS);
    }
    legs(rig, 1);
    return rig;
}

Image wind_tunnel() { return wind_tunnel_rig().model(); }

}  // namespace zorv_art::bots
