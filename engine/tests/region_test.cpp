/*
 * Checks Region, a set of pixels listed as rectangles, through set operations, measuring and
 * moving, snapping to tiles and collapsing to a few boxes. Most tests walk a table of cases, turn
 * plain Box arrays into rectangles or regions, and compare the listed result box by box, so the
 * order of the rectangles counts as well as their cover. Rectangles are half-open: x1 and y1 lie
 * just outside. The final test feeds pseudo-random damage both to Region and to the hand-written
 * hand_tiles and hand_gather, and demands identical lists.
 */
#include "gfx/render/region.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::render::PixelRect;
using engine::render::Region;

using Box = std::array<int, 4>;  // x0, y0, x1, y1

std::vector<PixelRect> rects_of(const std::vector<Box>& boxes) {
    std::vector<PixelRect> out;
    for (const Box& b : boxes) out.push_back({b[0], b[1], b[2], b[3]});
    return out;
}

Box box_of(const PixelRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

std::vector<Box> boxes_of(const std::vector<PixelRect>& rects) {
    std::vector<Box> out;
    for (const PixelRect& r : rects) out.push_back(box_of(r));
    return out;
}

Region region_of(const std::vector<Box>& boxes) { return Region(rects_of(boxes)); }

// The listed rectangles are the region, each pixel once.
void expect_tiles_the_region(const Region& region, const std::string& name) {
    const std::vector<PixelRect> listed = region.rectangles();
    std::int64_t sum = 0;
    // Widened before the multiplication, so that a large rectangle cannot overflow int.
    for (const PixelRect& r : listed) sum += std::int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
    // An overlap in the list would make the sum exceed the area; the rebuild below then shows that
    // the list covers the same pixels.
    EXPECT_EQ(sum, region.area()) << name;
    EXPECT_TRUE(Region(listed) == region) << name;
}

struct SetCase {
    const char* name;
    std::vector<Box> a, b;
    char op;
    std::vector<Box> expected;
};

// The expected lists run from top to bottom, then left to right. A run with the same x0 and x1 as
// the one directly above extends it, which is why the column stays whole beside the square; a
// different width starts a new rectangle, so the two overlapping squares come out as three bands.
const SetCase kSetCases[] = {
    {"overlapping squares", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, '|', {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
    {"side by side, joined", {{0, 0, 5, 5}}, {{5, 0, 10, 5}}, '|', {{0, 0, 10, 5}}},
    {"given in any order", {{20, 0, 30, 10}, {0, 0, 10, 10}, {5, 0, 25, 10}}, {}, '|', {{0, 0, 30, 10}}},
    {"a column beside a square stays whole", {{0, 0, 4, 12}}, {{8, 4, 12, 8}}, '|', {{0, 0, 4, 12}, {8, 4, 12, 8}}},
    {"a wide row under a narrow one", {{0, 0, 4, 4}}, {{0, 4, 8, 8}}, '|', {{0, 0, 4, 4}, {0, 4, 8, 8}}},
    {"empty and inverted rectangles add nothing", {{3, 3, 3, 8}, {5, 5, 2, 9}}, {{1, 1, 2, 2}}, '|', {{1, 1, 2, 2}}},
    {"overlapping squares meet", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, '&', {{5, 5, 10, 10}}},
    {"touching squares do not meet", {{0, 0, 5, 5}}, {{5, 0, 10, 5}}, '&', {}},
    {"a hole", {{0, 0, 30, 30}}, {{10, 10, 20, 20}}, '-',
     {{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 30, 30}}},
    {"a cut across the edge", {{0, 0, 30, 30}}, {{20, -5, 40, 35}}, '-', {{0, 0, 20, 30}}},
    {"everything cut away", {{0, 0, 5, 5}}, {{-1, -1, 6, 6}}, '-', {}},
};

TEST(Region, SetOperations) {
    for (const SetCase& c : kSetCases) {
        const Region a = region_of(c.a), b = region_of(c.b);
        const Region got = c.op == '|' ? a | b : c.op == '&' ? a & b : a - b;
        EXPECT_EQ(boxes_of(got.rectangles()), c.expected) << c.name;
        EXPECT_EQ(got.empty(), c.expected.empty()) << c.name;
        expect_tiles_the_region(got, c.name);
    }
}

TEST(Region, BoundsAreaTranslationAndValues) {
    Region r = region_of({{0, 0, 10, 10}, {5, 5, 15, 15}});
    // Two squares of 100 pixels share 25, which are counted once.
    EXPECT_EQ(r.area(), 175);
    // Rows 0 to 5 hold x from 5 to 10 inside the window, and rows 5 to 8 hold x from 5 to 15.
    EXPECT_EQ(r.area_within({5, 0, 20, 8}), 5 * 5 + 10 * 3);
    EXPECT_EQ(box_of(r.bounds()), (Box{0, 0, 15, 15}));
    EXPECT_EQ(box_of(Region().bounds()), (Box{0, 0, 0, 0}));

    r.translate(5, -3);
    EXPECT_EQ(box_of(r.bounds()), (Box{5, -3, 20, 12}));

    // A copy is its own; a moved-from region is empty and usable.
    Region copy = r;
    copy -= Region(PixelRect{0, 0, 100, 100});
    // After the shift the region starts at y = -3, so only the three rows above 0 survive the cut,
    // 10 pixels wide.
    EXPECT_EQ(copy.area(), 10 * 3);
    EXPECT_EQ(r.area(), 175);
    Region moved = std::move(r);
    EXPECT_EQ(moved.area(), 175);
    EXPECT_TRUE(r.empty());
    r = moved;
    r |= Region(PixelRect{100, 100, 101, 101});
    EXPECT_EQ(r.area(), 176);
    // Move assignment onto a region that already holds 175 pixels: the old content must be
    // replaced, not added to.
    moved = std::move(r);
    EXPECT_EQ(moved.area(), 176);
    Region& same = moved;
    // Self-assignment through an alias must leave the content whole.
    moved = same;
    EXPECT_EQ(moved.area(), 176);
}

// An opaque picture's hole cut from every rectangle of a target shown under it: no limit on the
// pieces, however many there are.
TEST(Region, CutsAsManyHolesAsThereAre) {
    std::vector<PixelRect> holes;
    for (int y = 0; y < 400; y += 4)
        for (int x = 0; x < 400; x += 4) holes.push_back({x, y, x + 2, y + 2});
    const Region left = Region(PixelRect{0, 0, 400, 400}) - Region(holes);
    // The grid has 100 by 100 holes of 2 by 2 pixels, so 160,000 less 40,000 remain.
    EXPECT_EQ(left.area(), 400 * 400 - 10'000 * 4);
    expect_tiles_the_region(left, "a grid of holes");
}

struct SnapCase {
    const char* name;
    std::vector<Box> parts;
    int tile;
    Box within;
    std::vector<Box> expected;
};

// Tiles are counted from the origin even when `within` starts elsewhere, and are cut to it
// afterwards. With `within` from 10 to 50, pixels 12 and 40 mark the tiles 0 to 32 and 32 to 64,
// which join into one run and are cut to 10 to 50.
const SnapCase kSnapCases[] = {
    {"a pixel marks its tile", {{33, 1, 34, 2}}, 32, {0, 0, 100, 100}, {{32, 0, 64, 32}}},
    {"an end on a tile's edge marks no further", {{0, 0, 32, 64}}, 32, {0, 0, 100, 100}, {{0, 0, 32, 64}}},
    {"tiles cut at the edge", {{90, 90, 100, 100}}, 32, {0, 0, 100, 100}, {{64, 64, 100, 100}}},
    {"parts outside left out", {{-10, -10, 5, 5}, {130, 0, 140, 10}}, 32, {0, 0, 100, 100}, {{0, 0, 32, 32}}},
    {"a run joins only the same run above",
     {{1, 1, 2, 2}, {65, 1, 66, 2}, {1, 33, 2, 34}, {97, 33, 98, 34}},
     32,
     {0, 0, 128, 128},
     {{0, 0, 32, 64}, {64, 0, 96, 32}, {96, 32, 128, 64}}},
    {"fine tiles", {{3, 3, 4, 4}, {9, 3, 10, 4}}, 8, {0, 0, 100, 100}, {{0, 0, 16, 8}}},
    {"the grid stays at the origin", {{12, 12, 13, 13}, {40, 12, 41, 13}}, 32, {10, 10, 50, 50}, {{10, 10, 50, 32}}},
    {"nothing", {}, 32, {0, 0, 100, 100}, {}},
};

TEST(Region, SnapsToTiles) {
    for (const SnapCase& c : kSnapCases) {
        const PixelRect within{c.within[0], c.within[1], c.within[2], c.within[3]};
        EXPECT_EQ(boxes_of(Region::snapped(rects_of(c.parts), c.tile, within).rectangles()), c.expected) << c.name;
    }
}

struct CollapseCase {
    const char* name;
    std::vector<Box> parts;
    // Upper limit on the rectangles returned, though a region that is not empty yields at least
    // one even for 0.
    std::size_t most;
    std::vector<Box> expected;
};

// `count` tiles of 32 px in a row, `pitch` apart, from `x`.
std::vector<Box> row_of_tiles(int x, int count, int pitch) {
    std::vector<Box> out;
    for (int k = 0; k < count; ++k) out.push_back({x + k * pitch, 0, x + k * pitch + 32, 32});
    return out;
}

std::vector<Box> joined(std::vector<Box> a, const std::vector<Box>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Joined parts become their bounding box, so the result may cover pixels outside the region. In
// the third case, 14 tiles exceed 12; gaps of 68 px close once the reach is 128, giving two boxes,
// while the 600 px between the rows stays open. With a pitch of 600 the gaps are 568, beyond the
// 512 step, so only the last step helps and leaves the bounds.
const CollapseCase kCollapseCases[] = {
    {"touching parts join, however few", {{0, 0, 32, 32}, {0, 32, 64, 64}}, 12, {{0, 0, 64, 64}}},
    {"parts apart stay apart while few", {{0, 0, 32, 32}, {64, 0, 96, 32}}, 12, {{0, 0, 32, 32}, {64, 0, 96, 32}}},
    {"too many: the near ones join first",
     joined(row_of_tiles(0, 7, 100), row_of_tiles(1232, 7, 100)),
     12,
     {{0, 0, 632, 32}, {1232, 0, 1864, 32}}},
    {"too many after the longest step: the bounds", row_of_tiles(0, 13, 600), 12, {{0, 0, 7232, 32}}},
    {"at most one", {{0, 0, 32, 32}, {64, 0, 96, 32}}, 1, {{0, 0, 96, 32}}},
    {"none asked for still covers", {{0, 0, 32, 32}, {1000, 0, 1032, 32}}, 0, {{0, 0, 1032, 32}}},
    {"nothing", {}, 12, {}},
};

TEST(Region, CollapsesToAFewRectangles) {
    for (const CollapseCase& c : kCollapseCases)
        EXPECT_EQ(boxes_of(region_of(c.parts).collapsed(c.most)), c.expected) << c.name;
}

// The renderer's tiling and collapse as they were written by hand, the reference the region's
// must equal rectangle for rectangle, in the same order.
std::vector<PixelRect> hand_tiles(const std::vector<PixelRect>& changed, int w, int h, int tile_px) {
    // Rounded up, so a partial tile at the right or bottom edge gets its own column or row: a
    // height of 980 with tiles of 32 gives 31 rows.
    const int cols = (w + tile_px - 1) / tile_px, rows = (h + tile_px - 1) / tile_px;
    std::vector<char> marked(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    for (const PixelRect& r : changed) {
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        // The end is exclusive, hence the -1: a part ending at 32 marks tile 0 only. Parts must
        // lie within w by h, as the index into `marked` is not clamped.
        for (int ty = r.y0 / tile_px; ty <= (r.y1 - 1) / tile_px; ++ty)
            for (int tx = r.x0 / tile_px; tx <= (r.x1 - 1) / tile_px; ++tx)
                marked[static_cast<std::size_t>(ty * cols + tx)] = 1;
    }
    std::vector<PixelRect> rects;
    // Indices into `rects`: `open` for the runs of the row above, `now` for those of the current
    // row. Both are in ascending x0, so `above` can move forward only and a row is matched in one
    // pass.
    std::vector<std::size_t> open, now;
    for (int ty = 0; ty < rows; ++ty) {
        now.clear();
        std::size_t above = 0;
        for (int tx = 0; tx < cols;) {
            if (!marked[static_cast<std::size_t>(ty * cols + tx)]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < cols && marked[static_cast<std::size_t>(ty * cols + end)]) ++end;
            // Cut at the target's edge; the last row of 32 px tiles at height 980 spans 960 to
            // 980.
            const PixelRect run{tx * tile_px, ty * tile_px, std::min(w, end * tile_px), std::min(h, (ty + 1) * tile_px)};
            while (above < open.size() && rects[open[above]].x0 < run.x0) ++above;
            std::size_t at = rects.size();
            // Both ends must match, or growing the upper rectangle would cover pixels that were
            // not marked.
            if (above < open.size() && rects[open[above]].x0 == run.x0 && rects[open[above]].x1 == run.x1)
                at = open[above];
            if (at == rects.size())
                rects.push_back(run);
            else
                rects[at].y1 = run.y1;
            now.push_back(at);
            tx = end;
        }
        // A row without runs leaves `open` empty, so nothing is joined across the gap.
        std::swap(open, now);
    }
    return rects;
}

// Joins boxes in place at growing distances until at most 12 are left. Step 0 is applied before
// the count is looked at, so touching boxes merge however few there are.
void hand_gather(std::vector<PixelRect>& rects) {
    const auto near = [](const PixelRect& a, const PixelRect& b, int step) {
        // With >=, boxes that share only an edge or a corner are near at step 0.
        return a.x1 + step >= b.x0 && b.x1 + step >= a.x0 && a.y1 + step >= b.y0 && b.y1 + step >= a.y0;
    };
    for (const int step : {0, 32, 128, 512, 1 << 20}) {
        // A grown box can come near one it was already compared with, so the passes repeat until
        // one joins nothing.
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size();) {
                    if (!near(rects[i], rects[j], step)) {
                        ++j;
                        continue;
                    }
                    const PixelRect &a = rects[i], &b = rects[j];
                    // The new box is built in full before it is stored, so reading a and b, which
                    // refer into the vector, is sound here.
                    rects[i] = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                    // The last box fills the gap and j stays put, so that box is tested next. This
                    // also sets the order of the result, which the comparison checks.
                    rects[j] = rects.back();
                    rects.pop_back();
                    joined = true;
                }
        }
        if (rects.size() <= 12) return;
    }
}

// Damage as a frame at 1540 by 980 leaves it: `count` rectangles up to `most_w` by `most_h`,
// placed by a fixed sequence within `spread` of one of the `centres` (anywhere without them).
std::vector<PixelRect> scattered(int count, int most_w, int most_h, std::uint32_t seed,
                                 const std::vector<std::array<int, 2>>& centres = {}, int spread = 0) {
    // The same seed gives the same parts on each run; unsigned arithmetic wraps by definition.
    std::uint32_t s = seed;
    const auto next = [&s](int below) {
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat after short periods in a generator of this kind.
        // `below` must be positive.
        return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(below));
    };
    std::vector<PixelRect> out;
    for (int k = 0; k < count; ++k) {
        const int w = 1 + next(most_w), h = 1 + next(most_h);
        // Drawn below 1540 - w and 980 - h, so the part ends inside the target.
        int x = next(1540 - w), y = next(980 - h);
        if (!centres.empty()) {
            // Centres are taken in turn. These positions are not clamped, so a centre must lie far
            // enough from the edges for its spread and part size, and spread must be above 0.
            const auto& c = centres[static_cast<std::size_t>(k) % centres.size()];
            x = c[0] + next(2 * spread) - spread;
            y = c[1] + next(2 * spread) - spread;
        }
        out.push_back({x, y, x + w, y + h});
    }
    return out;
}

TEST(Region, TilesAndCollapsesAsTheRendererDid) {
    constexpr int kW = 1540, kH = 980;
    const struct {
        const char* name;
        std::vector<PixelRect> parts;
    } inputs[] = {
        {"rain", scattered(300, 2, 14, 1)},
        {"a few movers", scattered(6, 120, 90, 2)},
        {"sparks", scattered(40, 6, 6, 3)},
        {"four groups of sparks", scattered(40, 12, 12, 6, {{150, 150}, {1300, 150}, {150, 800}, {1300, 800}}, 120)},
        {"movers a tile or two apart",
         scattered(30, 20, 20, 7, {{100, 100}, {400, 300}, {800, 200}, {1200, 600}, {300, 800}, {900, 850}}, 60)},
        {"many parts", scattered(2000, 24, 24, 4)},
        {"large panels", scattered(12, 600, 400, 5)},
        {"the whole target", {{0, 0, kW, kH}}},
    };
    for (const auto& in : inputs) {
        for (const int tile : {8, 16, 32, 64})
            EXPECT_EQ(boxes_of(Region::snapped(in.parts, tile, {0, 0, kW, kH}).rectangles()),
                      boxes_of(hand_tiles(in.parts, kW, kH, tile)))
                << in.name << ", tiles of " << tile;
        // Tiles of 32 and a limit of 12 match the count built into hand_gather, so the two
        // collapses can be compared directly.
        std::vector<PixelRect> gathered = hand_tiles(in.parts, kW, kH, 32);
        hand_gather(gathered);
        EXPECT_EQ(boxes_of(Region::snapped(in.parts, 32, {0, 0, kW, kH}).collapsed(12)), boxes_of(gathered)) << in.name;
    }
}

}  // namespace
