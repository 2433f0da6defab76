#pragma once
// What every robot builder uses: the vector helpers, the named materials and turns about
// the model axes (a turn by t about unit axis u is (u sin(t/2), cos(t/2))).

#include <algorithm>
#include <cmath>

#include "chassis/math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/bots.hpp"
#include "zorv_art/chassis.hpp"

namespace zorv_art::bots::kit {

using chassis::CappedCone, chassis::Ellipsoid, chassis::Quat, chassis::Rig, chassis::RoundCone, chassis::RoundedBox,
    chassis::Torus, chassis::Vec3, chassis::kFaceTurn, chassis::kNoTurn, chassis::turn;
using namespace chassis::math;
// Declared one by one so that they hide the palettes of the same names.
using chassis::materials::TRIM;
using chassis::materials::STEEL;
using chassis::materials::HULL;
using chassis::materials::VISOR;
using chassis::materials::LAMP;
using chassis::materials::TREAD;
using chassis::materials::BLADE;
using chassis::materials::ROPE;
using chassis::materials::ICE;
using chassis::materials::PLASMA;
using chassis::materials::SLATE;
using chassis::materials::STONE;
using chassis::materials::FLAME;
using chassis::materials::LENS;
using chassis::materials::COPPER;
using chassis::materials::SPARK;
using chassis::materials::VIOLET;
using chassis::materials::WOOD;
using chassis::materials::CAMO;
using chassis::materials::TEAL;
using chassis::materials::RED;
using chassis::materials::BONE;
using chassis::materials::CRIMSON;
using chassis::materials::JADE;
using chassis::materials::LAVA;

inline Quat about_x(float t) { return {engine::maths::sin(0.5f * t), 0, 0, engine::maths::cos(0.5f * t)}; }
inline Quat about_y(float t) { return {0, engine::maths::sin(0.5f * t), 0, engine::maths::cos(0.5f * t)}; }
inline Quat about_z(float t) { return {0, 0, engine::maths::sin(0.5f * t), engine::maths::cos(0.5f * t)}; }

// The turn b followed by the turn a, as one quaternion (the Hamilton product a·b).
inline Quat product(const Quat& a, const Quat& b) {
    return {((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y - a.x * b.z) + a.y * b.w) + a.z * b.x,
            ((a.w * b.z + a.x * b.y) - a.y * b.x) + a.z * b.w, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z};
}

inline Ellipsoid ball(const Vec3& c, float r) { return {c, {r, r, r}}; }
inline RoundedBox box(const Vec3& c, const Vec3& half, float rounding, const Quat& q = kNoTurn) {
    return {c, half, rounding, q};
}
inline RoundedBox cube(const Vec3& c, float half, float rounding) { return {c, {half, half, half}, rounding, kNoTurn}; }

// The point t of the way from a to b, weighted as a(1 - t) + bt.
inline Vec3 along(const Vec3& a, const Vec3& b, float t) { return add(mul(a, 1.0f - t), mul(b, t)); }
// The unit vector from a towards b.
inline Vec3 toward(const Vec3& a, const Vec3& b) {
    const Vec3 d = sub(b, a);
    return div(d, length(d));
}
inline Vec3 mirrored(const Vec3& v) { return {v.x, -v.y, v.z}; }

// Axis directions of tori.
inline constexpr Vec3 kAxisX{1, 0, 0};
inline constexpr Vec3 kAxisY{0, 1, 0};
inline constexpr Vec3 kAxisZ{0, 0, 1};

inline constexpr float kPi = 3.14159265f;

}  // namespace zorv_art::bots::kit
