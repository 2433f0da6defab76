#pragma once
// Small single-precision helpers shared by the effect generators. Distances come in two forms
// that differ in the last bit and so flip threshold pixels: `hyp` is hypotf, `len` is
// sqrtf(x * x + y * y). Each rule keeps to the form its effect is drawn with.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include <engine/saturate.hpp>

#include "zorv_art/lib.hpp"

namespace zorv_art::fx {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

using Pixel = std::optional<Rgba>;

inline float hyp(float x, float y) { return std::hypot(x, y); }
inline float len(float x, float y) { return std::sqrt(x * x + y * y); }

// An alpha scaled by n / 255, the remainder dropped.
constexpr std::uint8_t scaled(std::uint8_t a, std::uint32_t n) { return static_cast<std::uint8_t>(a * n / 255u); }

constexpr Rgba with_alpha(Rgb c, std::uint8_t a) { return {c[0], c[1], c[2], a}; }

// An alpha from a float: clamped to [0, 255], truncated.
inline std::uint8_t alpha_of(float v) { return engine::saturating_cast<std::uint8_t>(std::fmin(std::fmax(v, 0.0f), 255.0f)); }

// Rounds halves away from zero, then saturates to 32 bits.
inline std::int32_t rounded(float v) { return engine::saturating_cast<std::int32_t>(std::round(v)); }
inline std::int32_t truncated(float v) { return engine::saturating_cast<std::int32_t>(v); }

}  // namespace zorv_art::fx
