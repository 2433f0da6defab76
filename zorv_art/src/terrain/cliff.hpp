#pragma once
// What the four cliff rules share: the face test, byte darkening, and the step below the
// cliff (a glow fading under the face, then the drop shadow).

#include <cmath>
#include <optional>

#include "terrain/paint.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::cliff {

inline bool on_face(const CliffPoint& p) { return p.span && p.depth > 0.0f && p.depth <= p.height; }

// Each channel lowered by the given amounts, stopping at 0.
inline Rgba darker(Rgba c, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto sub = [](std::uint8_t v, std::uint8_t d) { return static_cast<std::uint8_t>(v > d ? v - d : 0); };
    return {sub(c[0], r), sub(c[1], g), sub(c[2], b), c[3]};
}

struct Below {
    float reach;                // G: how far below the face the glow fades out
    Rgba glow;                  // its colour (alpha from the fade)
    float strength;             // K
    std::optional<Rgba> shadow; // none on the floating void stage
};

inline Rgba below(const CliffPoint& p, const Below& b) {
    if (p.height < p.depth && p.depth < p.height + b.reach && std::fabs(p.across) <= 1.04f) {
        const float q = 1.0f - (p.depth - p.height) / b.reach;
        const float alpha = std::fmin(std::fmax(q * q * b.strength, 0.0f), 255.0f);
        return {b.glow[0], b.glow[1], b.glow[2], engine::saturating_cast<std::uint8_t>(alpha)};
    }
    if (b.shadow && p.shadow <= 1.0f) return *b.shadow;
    return paint::kClear;
}

// Integer pixel coordinates for the dither and hash helpers (never negative in a picture).
inline std::uint32_t ux(const CliffPoint& p) { return static_cast<std::uint32_t>(p.x); }
inline std::uint32_t uy(const CliffPoint& p) { return static_cast<std::uint32_t>(p.y); }

// A float truncated to a lattice coordinate.
inline std::int32_t cell(float v) { return engine::saturating_cast<std::int32_t>(v); }
inline std::int32_t floor_cell(float v) { return engine::saturating_cast<std::int32_t>(std::floor(v)); }

}  // namespace zorv_art::cliff
