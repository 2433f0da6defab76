#pragma once
// Small helpers the terrain rules share: colours written as 0xRRGGBB, the lattice hash and
// value noise at pixel coordinates, and byte scaling that clamps and truncates.

#include <cmath>
#include <cstdint>

#include <engine/saturate.hpp>

#include "zorv_art/lib.hpp"

namespace zorv_art::paint {

inline constexpr Rgba kClear = {0, 0, 0, 0};

constexpr Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            alpha};
}

constexpr Rgb hex3(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

// The lattice hash at pixel or grid coordinates; they wrap as 32-bit words.
inline float hash(std::uint32_t seed, std::int64_t i, std::int64_t j) {
    return lattice_hash(seed, static_cast<std::int32_t>(static_cast<std::uint32_t>(i)),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(j)));
}

// A colour byte from a float: clamped to 0..255 and truncated.
inline std::uint8_t byte(float v) { return engine::saturating_cast<std::uint8_t>(v); }

// One colour byte times k, clamped to 0..255 and truncated.
inline std::uint8_t scale_byte(std::uint8_t c, float k) {
    return engine::saturating_cast<std::uint8_t>(static_cast<float>(c) * k);
}

// Red, green and blue times k; alpha kept.
inline Rgba shaded(Rgba c, float k) { return {scale_byte(c[0], k), scale_byte(c[1], k), scale_byte(c[2], k), c[3]}; }

// Cold light: red and green times s, blue times the square root of s.
inline Rgba cold(Rgba c, float s) {
    const float b = std::sqrt(s);
    return {scale_byte(c[0], s), scale_byte(c[1], s), scale_byte(c[2], b), c[3]};
}

// Distance from p to the segment a-b: the projection clamped to the segment's ends.
inline float segment_distance(Point p, Point a, Point b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    float t = ((p.x - a.x) * bx + (p.y - a.y) * by) / (bx * bx + by * by);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = (a.x + t * bx) - p.x, ey = (a.y + t * by) - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace zorv_art::paint
