#pragma once
// Single-precision vector helpers of the chassis renderer, each written in one fixed order.

#include <cmath>

#include "zorv_art/chassis.hpp"

namespace zorv_art::chassis::math {

inline Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 mul(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 div(const Vec3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline float dot(const Vec3& a, const Vec3& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline Vec3 cross(const Vec3& u, const Vec3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// Maximum and minimum that pass over a NaN operand.
inline float fmax(float a, float b) {
    if (a != a) return b;
    if (b != b) return a;
    return a < b ? b : a;
}
inline float fmin(float a, float b) {
    if (a != a) return b;
    if (b != b) return a;
    return b < a ? b : a;
}
// Clamp that keeps a NaN.
inline float clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
// +1 for x >= 0 (including +0), -1 for negatives (including -0), NaN for NaN.
inline float signum(float x) {
    if (x != x) return x;
    return std::copysign(1.0f, x);
}

}  // namespace zorv_art::chassis::math
