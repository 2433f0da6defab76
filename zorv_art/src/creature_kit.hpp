#pragma once
// Small pieces the creature sprites and their animations share: the colour answers of a
// pixel rule, scaled alphas, the scatter angle and the distance to a segment.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include <engine/saturate.hpp>

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

namespace zorv_art::kit {

inline constexpr float kTau = 6.2831855f;
inline constexpr float kPi = 3.14159274f;
inline constexpr float kDegree = 0.017453292f;

// The accent greys every creature's tinted parts and glows use, darkest first.
inline constexpr std::uint8_t kTintGreys[4] = {150, 196, 230, 255};
inline constexpr sculpt::Tint kTintRamp{{kTintGreys[0], kTintGreys[1], kTintGreys[2], kTintGreys[3]}};

using Pixel = std::optional<LayerSample>;

inline float fx(std::uint32_t v) { return static_cast<float>(v); }

// The lattice hash of piece k of a seed's scatter, and at a pixel.
inline float hash(std::uint32_t seed, std::uint32_t k, std::int32_t j) {
    return lattice_hash(seed, static_cast<std::int32_t>(k), j);
}
inline float hash_at(std::uint32_t seed, std::uint32_t x, std::uint32_t y) {
    return lattice_hash(seed, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

constexpr Rgba rgba(Rgb c, std::uint8_t alpha) { return {c[0], c[1], c[2], alpha}; }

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

// Appends one capsule per pair of joints, tapering from one radius to the other.
inline void append_limb(std::vector<sculpt::Part>& parts, std::initializer_list<Point> joints, float from, float to,
                        const sculpt::Paint& paint, std::uint8_t group) {
    const std::vector<Point> j(joints);
    for (sculpt::Part& p : sculpt::limb_chain(j, from, to, paint, group)) parts.push_back(std::move(p));
}

}  // namespace zorv_art::kit
