#pragma once
// The rectangle arithmetic of the damage: where quads reach, the tiles that cover changes, and
// the few rectangles drawn anew.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "gfx/render/stream.hpp"

namespace engine::render {

// Where a quad may draw, in whole pixels with one to spare.
Rect reach(const std::array<float, 4>& b, int w, int h);
bool meet(const Rect& a, const Rect& b);
// The box around both.
Rect around(const Rect& a, const Rect& b);

// The rectangles of the tiles (32 px unless said) that `changed` reach: each row's runs of
// marked tiles, joined with the same run of the row above. False when they are more than
// `most`.
bool tile(const std::vector<Rect>& changed, int w, int h, std::vector<Rect>& rects, int tile_px = 32,
          std::size_t most = 256);
// Joins rectangles into their bounding boxes until at most a dozen are left (see rects.cpp).
void gather(std::vector<Rect>& rects);
// Into `rects`, the tiles `places` reach and their pixels: fine tiles, many of them, where
// `fine` (thin movers such as rain leave far fewer pixels), else coarse ones gathered into
// a few. Nothing when they are too many.
std::optional<double> cover(const std::vector<Rect>& places, int w, int h, bool fine, std::vector<Rect>& rects);
// Into `rects`, the tiles of `changed` (see tile), unless redrawing them blends more than three
// quarters of what drawing quads `floor` to `top` would (`areas`, `reached`: of each quad).
bool plan(const std::vector<Rect>& changed, int w, int h, std::size_t floor, std::size_t top,
          std::span<const float> areas, std::span<const Rect> reached, std::vector<Rect>& rects);
// Into `out`, the parts of `rects` (of a target shown whole under `stream`) that no opaque
// colour of the stream hides; `boxes`: where each of its quads may draw.
void uncovered(const Stream& stream, std::span<const std::array<float, 4>> boxes, const std::vector<Rect>& rects,
               int w, int h, std::vector<Rect>& out);

// Calls `found(first, end)` for each run of set marks along row `row` of a grid `cols` wide.
template <class Mark, class Found>
void each_run(const std::vector<Mark>& marks, int cols, int row, Found found) {
    for (int x = 0; x < cols;) {
        if (!marks[static_cast<std::size_t>(row * cols + x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < cols && marks[static_cast<std::size_t>(row * cols + end)]) ++end;
        found(x, end);
        x = end;
    }
}

}  // namespace engine::render
