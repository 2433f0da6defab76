/*
 * Paints a cliff-edged block of a by b isometric cells in the style of one biome. plateau_art sets
 * up the outline, fills one table per column and one per row, then describes each pixel as a
 * CliffPoint and lets the biome's rule colour it. For a raised block raised_pixel steps in
 * between: it rewrites the point for the side spurs, the back wall and the rim behind, and calls
 * the same rule, so all parts share one look.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <engine/check.hpp>

#include "terrain/cliff.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art {

using paint::hash;
using paint::shaded;

namespace {

using CliffRule = Rgba (*)(const CliffPoint&);

CliffRule cliff_rule(std::uint8_t biome) {
    switch (biome) {
        case 1: return volcanic::cliff_color;
        case 2: return tundra::cliff_color;
        case 3: return void_stage::cliff_color;
        default: return forest_cliff_color;
    }
}

// The block's outline in picture pixels; the back vertex of the top sits at y = 75.4.
struct Block {
    float a, b;
    float cx0;         // x of the top's back vertex; cell (0, 0) is centred at (cx0, 97.4)
    float xl, xr, xf;  // left, right and front corners
    float xc, hw, yc, hh;
    float ext;         // how far the raised ground reaches past the side corners

    Block(std::int8_t ai, std::int8_t bi, bool raised) : a(ai), b(bi) {
        // The corners below build on cx0, so it comes first. For a = 2, b = 1: cx0 = 86, xl = 44,
        // xr = 170, xf = 128 and yf = 141.4. xl comes out as 44 for every b, which is the left
        // margin.
        cx0 = b * 42.0f + 44.0f;
        xl = (1.0f - b) * 42.0f + cx0 - 42.0f;
        xr = (a - 1.0f) * 42.0f + cx0 + 42.0f;
        xf = (a - b) * 42.0f + cx0;
        const float yf = ((a + b - 2.0f) * 22.0f + 97.4f) + 22.0f;
        xc = (xl + xr) * 0.5f;
        hw = (xr - xl) * 0.5f;
        yc = (yf + 75.4f) * 0.5f;
        hh = (yf - 75.4f) * 0.5f;
        ext = raised ? 12.6f : 0.0f;
    }
};

// What depends only on the column: the face height, the scree's reach and the rim's limit.
// Every division of the pixel measures depends on the column or on the row alone.
struct Column {
    float height, scree_reach, rim;
    float u, across, shadow;
};
struct Row {
    float v, shadow, rim_v;
};

// Tries the spur, then the back wall, then the rim, and falls back to the plain rule. The regions
// are told apart by u, the distance from the back vertex in cells, negative to the left. Needs a
// and b of at least 1: the clamp below has an upper bound of lim - 0.5, which must not drop under
// 0.
Rgba raised_pixel(const Block& k, const CliffPoint& base, float u, float rim_limit, float rim_v, CliffRule rule) {
    const float fy = static_cast<float>(base.y) + 0.5f;
    const std::int64_t x = base.x, y = base.y;
    const float m = std::fabs(u) - 0.5f;
    const bool right = u > 0.0f;
    const float lim = right ? k.a - 0.5f : k.b - 0.5f;
    const float side = right ? k.xr : k.xl;
    if (m > lim) {
        // Beyond the side corner: the spur of raised ground that carries the front edge on.
        const float e = ((2.0f * lim - m - 0.5f) * 22.0f + 97.4f) - fy;
        // e is the height above the front edge's line, carried on past the corner. The spur runs
        // 0.3 of a cell outwards, the same 12.6 pixels as Block::ext.
        if (m <= lim + 0.3f && -base.height <= e && e <= 46.0f) {
            if (base.top) return rule(base);
            CliffPoint spur = base;
            // Depth counts from the raised top, so the spur is one unbroken face: with a base
            // height of 58 it runs from 0 at e = 46 to 104 at e = -58.
            spur.depth = 46.0f - e;
            spur.height = base.height + 46.0f;
            spur.corner = base.fx - side;
            spur.top = false;
            spur.span = true;
            spur.left = u <= 0.0f;
            spur.scree = false;
            spur.raised = true;
            return rule(spur);
        }
    } else {
        // The back wall rising above the top's back edges, with a niche at every cell boundary.
        const float e2 = ((m - 0.5f) * 22.0f + 97.4f) - fy;
        if (0.0f <= e2 && e2 <= 46.0f) {
            if (base.top) return rule(base);
            // Picks the nearest cell boundary along this edge. At u = 2.3 with a = 3, kk is 1 and
            // the niche is centred 84 pixels from cx0; the pixel is 96.6 away, outside its 9 pixel
            // half width.
            const float kk = std::clamp(std::round(m - 0.5f), 0.0f, lim - 0.5f);
            const float d = right ? 1.0f : -1.0f;
            const bool post = std::fabs(e2 - 22.0f) <= 7.0f && std::fabs(base.fx - (k.cx0 + d * (kk + 1.0f) * 42.0f)) <= 9.0f;
            CliffPoint wall = base;
            wall.depth = 46.0f - e2;
            // Depth ends at 46 here, so a height of 60 keeps the wall from reaching the part below
            // the cliff.
            wall.height = 60.0f;
            wall.corner = base.fx - side;
            wall.top = false;
            wall.span = true;
            // The wall to the right of the back vertex runs parallel to the left front face, so it
            // takes that side.
            wall.left = right;
            wall.scree = false;
            wall.raised = true;
            Rgba c = shaded(rule(wall), right ? 0.9f : 0.96f);
            if (e2 < 2.0f) c = shaded(c, 0.5f);
            else if (post) c = shaded(c, std::fabs(15.0f - e2) < 1.0f ? 1.0f : 0.55f);
            return c;
        }
    }
    // The rim of the higher ground, seen 46 pixels up behind the back edges.
    const float v2 = rim_v;
    // Cell coordinates of the spot 46 pixels lower, which places the higher ground's rim behind
    // the wall.
    const float i2 = (v2 + u) * 0.5f, j2 = (v2 - u) * 0.5f;
    const float r = rim_limit;
    const bool rim = !base.top && ((i2 < -0.5f && r <= i2 && r <= j2 && j2 <= k.b - 0.5f) ||
                                   (j2 < -0.5f && r <= j2 && r <= i2 && i2 <= k.a - 0.5f));
    if (rim) {
        CliffPoint ground = base;
        ground.top = true;
        ground.raised = true;
        const Rgba c = rule(ground);
        // q runs from 0 at the block's edge to 1 at the ragged limit. With r = -0.8 and a smaller
        // coordinate of -0.77 it is 0.9, in the dark outer line.
        const float q = (-0.5f - std::min(i2, j2)) / (-0.5f - r);
        if (q > 0.85f) return shaded(c, 0.55f);
        if (hash(31, x, y) < 0.12f) return shaded(c, 0.86f);
        return c;
    }
    return rule(base);
}

}  // namespace

Image plateau_art(std::int8_t a, std::int8_t b, std::uint8_t biome, bool raised) {
    engine::ensure(a >= 1 && b >= 1, "a plateau block is at least one cell each way");
    const Block k(a, b, raised);
    const CliffRule rule = cliff_rule(biome);
    const float cells = static_cast<float>(a) + static_cast<float>(b);
    // Leaves 44 pixels at either side, and under the front corner 58 for the face and 34 for what
    // lies below. One cell gives 172 by 211.
    const auto width = engine::saturating_cast<std::uint32_t>(cells * 42.0f + 88.0f);
    const auto height = engine::saturating_cast<std::uint32_t>(((cells * 22.0f + 75.4f) + 58.0f) + 34.0f);
    Image image = Image::blank(width, height);
    std::vector<Column> columns(width);
    for (std::uint32_t px = 0; px < width; ++px) {
        const std::int64_t x = px;
        Column& c = columns[px];
        c.height = 58.0f - 2.0f * hash(21, x / 5, 0);
        c.scree_reach = (c.height + 2.0f) + 3.0f * hash(22, x / 2, 0);
        // For a hash between 0 and 1 the limit lies between -0.71 and -0.89, so it stays clear of
        // -0.5 and the division for q is sound. x / 3 makes the edge step every three pixels.
        c.rim = (0.7f + 0.6f * hash(30, x / 3, 1)) * -0.3f - 0.5f;
        const float fx = static_cast<float>(px) + 0.5f;
        c.u = (fx - k.cx0) / 42.0f;
        c.across = (fx - k.xc) / k.hw;
        c.shadow = std::fabs(((fx - k.xc) - 10.0f) / (k.hw + 8.0f));
    }
    std::vector<Row> rows(height);
    for (std::uint32_t py = 0; py < height; ++py) {
        const float fy = static_cast<float>(py) + 0.5f;
        // The two shadow terms are added per pixel, so a sum of at most 1 is a diamond, shifted 10
        // right and 70 down from the block's centre.
        rows[py] = {(fy - 97.4f) / 22.0f, std::fabs((((fy - k.yc) - 58.0f) - 12.0f) / k.hh), ((fy + 46.0f) - 97.4f) / 22.0f};
    }
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t py = 0; py < height; ++py) {
        const Row& row = rows[py];
        for (std::uint32_t px = 0; px < width; ++px, out += 4) {
            const Column& column = columns[px];
            const float fx = static_cast<float>(px) + 0.5f, fy = static_cast<float>(py) + 0.5f;
            const std::int64_t x = px, y = py;
            const float u = column.u, v = row.v;
            // Undoes the isometric projection, u = i - j and v = i + j: u = 1, v = 1 is the centre
            // of cell (1, 0).
            const float i = (v + u) * 0.5f, j = (v - u) * 0.5f;
            CliffPoint p;
            p.x = static_cast<std::int32_t>(px);
            p.y = static_cast<std::int32_t>(py);
            p.fx = fx;
            // The front outline is the higher of its two edges. For a = b = 1 at u = 0, vf is 1
            // and the edge lies at y = 119.4; depth is positive below it.
            const float vf = std::min((2.0f * k.b - 1.0f) + u, (2.0f * k.a - 1.0f) - u);
            p.depth = fy - (vf * 22.0f + 97.4f);
            p.height = column.height;
            p.corner = fx - k.xf;
            p.across = column.across;
            p.shadow = column.shadow + row.shadow;
            p.top = -0.5f <= i && i <= k.a - 0.5f && -0.5f <= j && j <= k.b - 0.5f;
            p.span = k.xl - k.ext <= fx && fx <= k.xr + k.ext;
            p.left = fx < k.xf;
            p.scree = p.height < p.depth && p.depth < column.scree_reach && hash(22, x / 2, y / 2) < 0.55f;
            const Rgba c = raised ? raised_pixel(k, p, u, column.rim, row.rim_v, rule) : rule(p);
            std::copy(c.begin(), c.end(), out);
        }
    }
    return image;
}

Image plateau_image(std::int8_t a, std::int8_t b, std::uint8_t biome) { return plateau_art(a, b, biome, biome != 3); }

}  // namespace zorv_art
