#pragma once
// The damage's rectangles: where quads reach, and the regions of what changed (region.hpp) as the
// tiles drawn anew.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "gfx/render/stream.hpp"

namespace engine::render {

// Inline: they run for every quad of every frame, from every part of the renderer.
// Where a quad may draw, in whole pixels with one to spare.
inline Rect reach(const std::array<float, 4>& b, int w, int h) {
    return Rect{std::max(0, static_cast<int>(std::floor(b[0])) - 1), std::max(0, static_cast<int>(std::floor(b[1])) - 1),
                std::min(w, static_cast<int>(std::ceil(b[2])) + 1), std::min(h, static_cast<int>(std::ceil(b[3])) + 1)};
}
inline bool meet(const Rect& a, const Rect& b) { return a.x1 > b.x0 && a.x0 < b.x1 && a.y1 > b.y0 && a.y0 < b.y1; }
// The box around both.
inline Rect around(const Rect& a, const Rect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Into `rects`, the tiles `places` reach and their pixels: fine tiles, many of them, where
// `fine` (thin movers such as rain leave far fewer pixels), else coarse ones gathered into
// a few. Nothing when they are too many.
std::optional<double> cover(const std::vector<Rect>& places, int w, int h, bool fine, std::vector<Rect>& rects);
// Into `rects`, the 32-pixel tiles of `changed`, unless redrawing them blends more than three
// quarters of what drawing quads `floor` to `top` would (`areas`, `reached`: of each quad).
bool plan(const std::vector<Rect>& changed, int w, int h, std::size_t floor, std::size_t top,
          std::span<const float> areas, std::span<const Rect> reached, std::vector<Rect>& rects);
// Into `out`, the parts of `rects` (of a target shown whole under `stream`) that no opaque
// colour of the stream hides; `boxes`: where each of its quads may draw.
void uncovered(const Stream& stream, std::span<const std::array<float, 4>> boxes, const std::vector<Rect>& rects,
               int w, int h, std::vector<Rect>& out);

}  // namespace engine::render
