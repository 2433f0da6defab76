#pragma once
// Small pieces the creature sprites and their animations share: the colour answers of a
// pixel rule, scaled alphas, the scatter angle and the distance to a segment.

#include <cmath>
#include <cstdint>
#include <optional>

#include <engine/saturate.hpp>

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

namespace zorv_art::kit {

inline constexpr float kTau = 6.2831855f;
inline constexpr float kDegree = 0.017453292f;

using Pixel = std::optional<LayerSample>;

constexpr LayerSample body(Rgb c, std::uint8_t alpha = 255) { return {LayerSample::Body, c[0], c[1], c[2], alpha}; }
constexpr LayerSample body(Rgba c, std::uint8_t alpha) { return {LayerSample::Body, c[0], c[1], c[2], alpha}; }
constexpr LayerSample accent(std::uint8_t grey, std::uint8_t alpha = 255) {
    return {LayerSample::Accent, grey, grey, grey, alpha};
}
constexpr LayerSample ink(std::uint8_t alpha = 255) { return body(sculpt::kInk, alpha); }
constexpr LayerSample hot_white(std::uint8_t alpha = 255) { return body(sculpt::kGlint, alpha); }

// An alpha A scaled by k: trunc(clamp(k A, 0, 255)).
inline std::uint8_t scaled(float k, std::uint8_t alpha) {
    return engine::saturating_cast<std::uint8_t>(k * static_cast<float>(alpha));
}

// Piece k of a scatter of n with seed s: its hash plus its share of the full turn.
inline float scatter_angle(std::uint32_t seed, std::uint32_t k, std::uint32_t n) {
    return lattice_hash(seed, static_cast<std::int32_t>(k), 0) +
           (static_cast<float>(k) / static_cast<float>(n)) * kTau;
}

// A sparkle at offsets dX, dY (both >= 0) from its centre: a plus of half-length w + 0.5 and
// half-width 0.6, with diagonal arms when w >= 2.
inline bool sparkle(float dX, float dY, float w) {
    return (dX < 0.6f && dY < w + 0.5f) || (dX < w + 0.5f && dY < 0.6f) ||
           (w >= 2.0f && std::fabs(dX - dY) < 0.6f && dX < 0.7f * w);
}

inline float length(float x, float y) { return std::sqrt(x * x + y * y); }

// A segment from a along d (ending at a + d).
struct Segment {
    Point a, d;
};

// Distance from p to the segment, through the clamped projection onto it.
inline float distance(const Segment& s, float px, float py) {
    float t = ((px - s.a.x) * s.d.x + (py - s.a.y) * s.d.y) / (s.d.x * s.d.x + s.d.y * s.d.y);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return length((s.a.x + t * s.d.x) - px, (s.a.y + t * s.d.y) - py);
}

// A palette index from a float: truncated toward zero and clamped into the palette.
inline std::uint32_t palette_index(float v, std::uint32_t size) {
    const std::uint32_t i = engine::saturating_cast<std::uint32_t>(v);
    return i < size ? i : size - 1;
}

}  // namespace zorv_art::kit
