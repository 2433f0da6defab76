#pragma once
// Small single-precision helpers shared by the effect generators. Distances come in two forms
// that differ in the last bit and so flip threshold pixels: `hyp` is hypotf, `len` is
// sqrtf(x * x + y * y). Each rule keeps to the form its effect is drawn with.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>

#include <engine/saturate.hpp>

#include "engine/maths.hpp"
#include "zorv_art/lib.hpp"

namespace zorv_art::fx {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

using Pixel = std::optional<Rgba>;

inline float hyp(float x, float y) { return engine::maths::hypot(x, y); }
inline float len(float x, float y) { return std::sqrt(x * x + y * y); }

// An alpha scaled by n / 255, the remainder dropped.
constexpr std::uint8_t scaled(std::uint8_t a, std::uint32_t n) { return static_cast<std::uint8_t>(a * n / 255u); }

constexpr Rgba with_alpha(Rgb c, std::uint8_t a) { return {c[0], c[1], c[2], a}; }

// An alpha from a float: clamped to [0, 255], truncated.
inline std::uint8_t alpha_of(float v) { return engine::saturating_cast<std::uint8_t>(std::fmin(std::fmax(v, 0.0f), 255.0f)); }

// Rounds halves away from zero, then saturates to 32 bits.
inline std::int32_t rounded(float v) { return engine::saturating_cast<std::int32_t>(std::round(v)); }
inline std::int32_t truncated(float v) { return engine::saturating_cast<std::int32_t>(v); }

// A small square particle: max(|dx - cx|, |dy - cy|) < h.
inline bool in_square(float dx, float dy, float cx, float cy, float h) {
    return std::max(std::fabs(dx - cx), std::fabs(dy - cy)) < h;
}

// The distance from p to the segment a-b, the projection clamped to the ends; a segment of
// no length is its point.
inline float segment_distance(Point p, Point a, Point b) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float ee = ex * ex + ey * ey;
    const float c = ee == 0.0f ? 0.0f : std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / ee, 0.0f, 1.0f);
    return len(a.x + c * ex - p.x, a.y + c * ey - p.y);
}

// The least distance from p to a segment of the polyline; none for fewer than two points.
inline std::optional<float> polyline_distance(Point p, std::span<const Point> polyline) {
    if (polyline.size() < 2) return std::nullopt;
    float best = segment_distance(p, polyline[0], polyline[1]);
    for (std::size_t i = 1; i + 1 < polyline.size(); ++i) best = std::min(best, segment_distance(p, polyline[i], polyline[i + 1]));
    return best;
}

}  // namespace zorv_art::fx
