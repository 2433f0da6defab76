/*
 * Draws a boulder as a fan of eleven flat facets, whole or damaged. boulder_facet_levels gives
 * each facet a brightness, and facet_at tells which facet covers a point. boulder_image stores
 * those hits in a grid, then settles each pixel in turn as shadow or debris, outline, crack, moss
 * or shaded stone, where the first match wins.
 */
#include <cmath>

#include "terrain/obstacle.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art {

using obstacle::Segment;
using paint::hash;
using paint::hex;

namespace {

constexpr Point kEdge[11] = {{6, 48},  {4, 36},  {12, 23}, {21, 18}, {27, 8},  {40, 11},
                                {47, 19}, {57, 24}, {60, 40}, {52, 49}, {24, 51}};
constexpr Point kFan = {31, 25};
constexpr Point kChip[3] = {{44, 15}, {61, 20}, {57, 31}};
constexpr Segment kCracks[] = {{{28, 12}, {30, 19}}, {{30, 19}, {26, 26}}, {{26, 26}, {31, 34}}, {{31, 34}, {28, 43}},
                               {{30, 19}, {39, 22}}, {{39, 22}, {44, 31}}, {{31, 34}, {40, 38}}, {{40, 38}, {49, 36}}};
constexpr Rgba kStone[5] = {hex(0x48443e), hex(0x5e5a52), hex(0x746e64), hex(0x8c8578), hex(0xa69e8e)};

// The chip is tested first, so on a damaged boulder it cuts through whichever facets lie under it.
// A point on an edge shared by two facets goes to the lower index.
std::optional<std::uint32_t> facet_at(float px, float py, bool damaged) {
    if (damaged && inside_convex(px, py, kChip)) return std::nullopt;
    for (std::uint32_t k = 0; k < 11; ++k) {
        const Point triangle[3] = {kEdge[k], kEdge[(k + 1) % 11], kFan};
        if (inside_convex(px, py, triangle)) return k;
    }
    return std::nullopt;
}

}  // namespace

std::array<std::uint32_t, 11> boulder_facet_levels() {
    // Each facet is lit by how its outer edge faces the light from the upper left.
    constexpr float lx = -0.6f, ly = -0.8f;
    std::array<std::uint32_t, 11> levels{};
    for (std::uint32_t k = 0; k < 11; ++k) {
        const Point a = kEdge[k], b = kEdge[(k + 1) % 11];
        // The direction from the centre (32, 34) to the middle of the edge stands in for the
        // facet's normal.
        const float mx = (a.x + b.x) * 0.5f - 32.0f, my = (a.y + b.y) * 0.5f - 34.0f;
        const float length = std::sqrt(mx * mx + my * my);
        const float nx = mx / length, ny = my / length;
        // Maps the dot product from -1..1 to levels 0..4; 4.99 rather than 5 keeps a fully lit
        // facet inside kStone. Facet 3 has a dot product of about 0.96, which gives 4.89 and so
        // level 4.
        levels[k] = engine::saturating_cast<std::uint32_t>((nx * lx + ny * ly + 1.0f) * 0.5f * 4.99f);
    }
    return levels;
}

Image boulder_image(bool damaged) {
    const std::array<std::uint32_t, 11> levels = boulder_facet_levels();
    const auto grid = obstacle::HitGrid<std::uint32_t>::make([&](float px, float py) { return facet_at(px, py, damaged); });
    const std::uint32_t d = damaged ? 1 : 0;
    Image image = Image::blank(obstacle::kWidth, obstacle::kHeight);
    for (std::uint32_t y = 0; y < obstacle::kHeight; ++y) {
        for (std::uint32_t x = 0; x < obstacle::kWidth; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const std::optional<std::uint32_t> facet = grid.at(x, y);
            if (!facet) {
                if (obstacle::in_ellipse(px, py, 33.0f, 49.0f, 28.0f, 5.5f)) image.set(x, y, hex(0x12241a, 110));
                else if (damaged && py > 44.0f && hash(93, x, y) < 0.05f) image.set(x, y, hex(0x605a52));
                continue;
            }
            const auto around = obstacle::neighbours(grid, x, y);
            // The outline comes before the cracks, so no crack breaks it, and it also follows the
            // edge of the chip.
            if (obstacle::any_miss(around)) {
                image.set(x, y, hex(0x2c2a26));
                continue;
            }
            if (damaged && obstacle::crack_distance({px, py}, kCracks) < 0.9f) {
                image.set(x, y, hex(0x24211e));
                continue;
            }
            const std::uint32_t k = *facet;
            // Damage darkens every facet by a level. The levels are unsigned, so each step down is
            // guarded against wrapping below 0: a damaged facet of level 1 is at 0 and stays there
            // through crease and grain.
            std::uint32_t c = levels[k] > d ? levels[k] - d : 0;
            // Creases between facets are a level darker (the left neighbour is not compared).
            if ((*around[1] != k || *around[2] != k || *around[3] != k) && c > 0) --c;
            const float g = hash(92, x, y);
            if (g < 0.07f) c = c > 0 ? c - 1 : 0;
            else if (g > 0.95f) c = c < 4 ? c + 1 : 4;
            // Moss goes by the facet's own level, not by c, so creases and grain leave no gaps in
            // it.
            if (!damaged && py < 26.0f && levels[k] >= 3 && value_noise(px / 3.0f, py / 3.0f, 91) > 0.6f) {
                image.set(x, y, hex(0x688c4e));
                continue;
            }
            image.set(x, y, kStone[c]);
        }
    }
    return image;
}

}  // namespace zorv_art
