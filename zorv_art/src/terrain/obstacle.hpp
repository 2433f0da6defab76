#pragma once
// What the four 64 by 56 obstacle pictures share: every pixel centre is hit-tested once, and
// a pixel's four neighbours read the same grid (beyond the border they miss every shape).

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "terrain/paint.hpp"
#include "zorv_art/lib.hpp"

namespace zorv_art::obstacle {

inline constexpr std::uint32_t kWidth = 64;
inline constexpr std::uint32_t kHeight = 56;

struct Segment {
    Point a, b;
};

template <class Hit>
struct HitGrid {
    std::array<std::optional<Hit>, kWidth * kHeight> cells{};

    // hit(X, Y) -> std::optional<Hit> at every pixel centre.
    template <class HitAt>
    static HitGrid make(HitAt&& hit) {
        HitGrid grid;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                grid.cells[y * kWidth + x] = hit(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        return grid;
    }

    std::optional<Hit> at(std::int64_t x, std::int64_t y) const {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return std::nullopt;
        return cells[static_cast<std::size_t>(y * kWidth + x)];
    }
};

// The four neighbours of pixel (x, y): left, right, up, down.
template <class Hit>
std::array<std::optional<Hit>, 4> neighbours(const HitGrid<Hit>& grid, std::int64_t x, std::int64_t y) {
    return {grid.at(x - 1, y), grid.at(x + 1, y), grid.at(x, y - 1), grid.at(x, y + 1)};
}

template <class Hit>
bool any_miss(const std::array<std::optional<Hit>, 4>& around) {
    for (const auto& n : around)
        if (!n) return true;
    return false;
}

// The nearest crack segment's distance; +infinity without cracks.
inline float crack_distance(Point p, std::span<const Segment> cracks) {
    float best = std::numeric_limits<float>::infinity();
    for (const Segment& s : cracks) {
        const float d = paint::segment_distance(p, s.a, s.b);
        best = d < best ? d : best;
    }
    return best;
}

// Inside the flat ground-shadow ellipse centred at (cx, cy).
inline bool in_ellipse(float px, float py, float cx, float cy, float rx, float ry) {
    const float u = (px - cx) / rx, v = (py - cy) / ry;
    return u * u + v * v <= 1.0f;
}

}  // namespace zorv_art::obstacle
