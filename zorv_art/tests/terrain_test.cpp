/*
 * Checks the terrain art and the board picking against rules stated in the tests, pixel by pixel,
 * so a failure names the broken rule and often the pixel. Most tile tests hang on tile_point(x,
 * y).d, which is 1 on the diamond's edge and smaller inside, and whose bands select rim, lit edge
 * or ground. Cracks and runes are polylines, tested by the distance from a pixel's centre. The
 * last test maps board points back to cells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "zorv_art/board.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

#include "colours.hpp"

namespace {

using namespace zorv_art;


// Expected edge colours for one biome byte: rim is the outermost band all round, lit the band just
// inside it on the upper half.
struct BiomeLook {
    std::uint8_t biome;
    Rgba rim, lit;
};
constexpr BiomeLook kBiomes[] = {
    {0, hex(0x568242), hex(0xacd576)},
    {1, hex(0x3a3536), hex(0x90877e)},
    {2, hex(0x7682a0), hex(0xe8eef8)},
    {3, hex(0x282437), hex(0x867ea6)},
};

// Gathers the distinct RGBA values of an image, transparent ones included, so a test can ask
// whether a colour occurs at all without knowing where.
std::set<std::array<std::uint8_t, 4>> colours(const Image& image) {
    std::set<std::array<std::uint8_t, 4>> out;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) out.insert(image.at(x, y));
    return out;
}

// Variants may differ in colour but not in outline, so neighbouring tiles can be swapped without
// gaps or overlaps.
TEST(TerrainTile, EveryTileFillsTheSameDiamond) {
    for (const auto& b : kBiomes) {
        for (std::uint8_t v = 0; v < 8; ++v) {
            const Image tile = terrain_image(b.biome, v);
            ASSERT_EQ(tile.width, 88u);
            ASSERT_EQ(tile.height, 44u);
            EXPECT_FALSE(tile.wrap);
            // The count is fixed on its own because the pixel check below compares the tile with
            // tile_point. If both shifted together that check would still pass, but the total
            // would probably not.
            int painted = 0;
            for (std::uint32_t y = 0; y < 44; ++y)
                for (std::uint32_t x = 0; x < 88; ++x) {
                    // The edge is inclusive: a pixel with d exactly 1 is painted, and alpha is
                    // either 255 or counted as not painted.
                    const bool opaque = tile.at(x, y)[3] == 255;
                    painted += opaque;
                    EXPECT_EQ(opaque, tile_point(x, y).d <= 1.0f) << int(b.biome) << "/" << int(v) << " " << x << "," << y;
                    // Three columns at each side, 0 to 2 and 85 to 87, stay unpainted whatever
                    // tile_point says.
                    if (x < 3 || x > 84) { EXPECT_FALSE(opaque); }
                }
            EXPECT_EQ(painted, 1852) << int(b.biome) << "/" << int(v);
            // Both pixels with d exactly 1 are on the rim.
            ASSERT_EQ(tile_point(54, 38).d, 1.0f);
            ASSERT_EQ(tile_point(75, 27).d, 1.0f);
            // The two d values are asserted first, so a change in the rounding of tile_point stops
            // the test there instead of looking like a colour error.
            EXPECT_EQ(tile.at(54, 38), b.rim);
            EXPECT_EQ(tile.at(75, 27), b.rim);
        }
    }
}

TEST(TerrainTile, RimAllRoundAndLitBandOnTheUpperHalfOnly) {
    for (const auto& b : kBiomes) {
        for (std::uint8_t v = 0; v < 8; ++v) {
            const Image tile = terrain_image(b.biome, v);
            // Counts for the band 0.89 < d <= 0.965 below the middle. Fewer than a quarter of its
            // pixels may be lit: of 100, 24 pass and 25 fail. An empty band fails as well, since 0
            // < 0 is false.
            int lower_band = 0, lower_lit = 0;
            for (std::uint32_t y = 0; y < 44; ++y)
                for (std::uint32_t x = 0; x < 88; ++x) {
                    const TilePoint p = tile_point(x, y);
                    const Rgba c = tile.at(x, y);
                    // The order of the branches supplies the upper limits: each one relies on the
                    // larger d values having been taken already, so d = 0.97 is rim and never
                    // reaches the lit check.
                    if (p.d > 1.0f) { EXPECT_EQ(c, (Rgba{0, 0, 0, 0})); }
                    else if (p.d > 0.965f) { EXPECT_EQ(c, b.rim) << x << "," << y; }
                    else if (p.d > 0.89f && y <= 21) { EXPECT_EQ(c, b.lit) << x << "," << y; }
                    else if (p.d > 0.89f) ++lower_band, lower_lit += c == b.lit;
                    // Covers the whole lower half, the ground inside the band included, and not
                    // just the edge. Biome 2 is left out because its ground uses the lit colour
                    // too.
                    if (y >= 22 && b.biome != 2) { EXPECT_NE(c, b.lit) << int(b.biome) << " " << x << "," << y; }
                }
            // The tundra's drift crest shares the lit colour, so only a few band pixels may match.
            EXPECT_LT(lower_lit * 4, lower_band) << int(b.biome) << "/" << int(v);
        }
    }
}

// Biome bytes outside 0 to 3 fall back to biome 0 instead of failing; 4 and 255 stand for the two
// ends of that range.
TEST(TerrainTile, OtherBiomeBytesPaintTheGrassland) {
    for (std::uint8_t v = 0; v < 8; ++v) {
        const Image forest = terrain_image(0, v);
        EXPECT_EQ(terrain_image(4, v), forest);
        EXPECT_EQ(terrain_image(255, v), forest);
        // A second render has to be identical, so a tile may depend on nothing but its biome and
        // variant.
        EXPECT_EQ(terrain_image(0, v), forest);
        // Without this check the equalities above would also hold if the variant were ignored.
        if (v > 0) { EXPECT_NE(terrain_image(0, v - 1), forest); }
    }
}

// Compares three routes to the same colour: the finished tile, the public rule called per pixel,
// and a CellGround prepared once per tile. Every third row is sampled, 15 of the 44, across the
// full width.
TEST(TerrainTile, PublicRulesMatchTheTilePixels) {
    // The tiles build their lines once; the public rules build their own, with the same result.
    using Rule = Rgba (*)(const TilePoint&, std::uint8_t);
    const std::pair<std::uint8_t, Rule> rules[] = {
        {0, forest_cell_color}, {1, volcanic::cell_color}, {2, tundra::cell_color}, {3, void_stage::cell_color}};
    for (const auto& [biome, rule] : rules) {
        for (std::uint8_t v = 0; v < 8; ++v) {
            const Image tile = terrain_image(biome, v);
            const CellGround ground = cell_ground(biome, v);
            for (std::uint32_t y = 0; y < 44; y += 3)
                for (std::uint32_t x = 0; x < 88; ++x) {
                    EXPECT_EQ(rule(tile_point(x, y), v), tile.at(x, y)) << int(biome) << "/" << int(v);
                    EXPECT_EQ(ground.color(tile_point(x, y)), tile.at(x, y));
                }
        }
    }
}

// First fixes how many cracks four volcanic variants have and how many points each line has, then
// recomputes from the crack distances which pixels must be crack, lip or neither.
TEST(TerrainTile, CracksCountAndColour) {
    struct Case { std::uint8_t variant; int cracks; };
    for (const Case c : {Case{0, 4}, Case{1, 2}, Case{2, 3}, Case{3, 4}}) {
        const Cracks cracks = volcanic::cell_cracks(c.variant);
        EXPECT_EQ(cracks.count, c.cracks) << int(c.variant);
        for (std::size_t i = 0; i < cracks.count; ++i) {
            EXPECT_GE(cracks.lines[i].count, 4);
            EXPECT_LE(cracks.lines[i].count, 7);
        }
    }
    for (std::uint8_t biome : {1, 3}) {
        const Rgba crack = biome == 1 ? hex(0x383334) : hex(0x221e2f);
        const Rgba lip = biome == 1 ? hex(0x807870) : hex(0x787096);
        int stacked = 0;
        for (std::uint8_t v = 0; v < 8; ++v) {
            const CellGround ground = cell_ground(biome, v);
            const Image tile = terrain_image(biome, v);
            for (std::uint32_t y = 0; y < 44; ++y)
                for (std::uint32_t x = 0; x < 88; ++x) {
                    // Rim and edge band are painted whatever the cracks do, so the crack rules
                    // hold only for d up to 0.89.
                    if (tile_point(x, y).d > 0.89f) continue;
                    // Distances are measured from the pixel's centre: pixel (10, 7) is tested at
                    // (10.5, 7.5).
                    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    const bool on = ground.cracks.distance({px, py}) < 0.55f;
                    // Asks whether the pixel one row up is a crack. If so, this one carries the
                    // lighter lip, unless it is a crack itself, which is why on is checked first.
                    const bool above = ground.cracks.distance({px, py - 1.0f}) < 0.55f;
                    // Pixels near a rune may have its colours, so they are skipped. A polyline
                    // without a segment is infinitely far away, so a tile without a rune loses no
                    // pixels here.
                    if (ground.rune.distance({px, py}) < 1.5f) continue;
                    if (on) { EXPECT_EQ(tile.at(x, y), crack) << int(biome) << "/" << int(v) << " " << x << "," << y; }
                    else if (above) { EXPECT_EQ(tile.at(x, y), lip); }
                    else { EXPECT_NE(tile.at(x, y), crack); }
                    stacked += on && above;
                }
        }
        EXPECT_GT(stacked, 0) << "a crack pixel below another crack pixel is checked";
    }
}

// Infinity makes every "closer than" test false, so callers need no special case for empty lines
// or single points. Only the first count points take part, which is why each step sets a point
// before raising count.
TEST(TerrainTile, PolylinesWithoutASegmentAreSkipped) {
    Polyline line;
    EXPECT_EQ(line.distance({1, 1}), std::numeric_limits<float>::infinity());
    line.points[0] = {1, 1};
    line.count = 1;
    EXPECT_EQ(line.distance({1, 1}), std::numeric_limits<float>::infinity());
    line.points[1] = {5, 1};
    line.count = 2;
    // The nearest point is (3, 1), inside the segment, 3 away. For (8, 5) it is the end (5, 1),
    // with offsets 3 and 4 and so a distance of 5.
    EXPECT_EQ(line.distance({3, 4}), 3.0f);
    EXPECT_EQ(line.distance({8, 5}), 5.0f);  // past the end: the distance to the end point
}

// Variants 1, 2, 4, 5 and 7 must be free of both rock colours. Presence is asserted for variant 0
// alone, and there for the second colour.
TEST(TerrainTile, TundraRocksOnlyOnEveryThirdVariant) {
    const Rgba rock[] = {hex(0x968464), hex(0x606270)};
    for (std::uint8_t v = 0; v < 8; ++v) {
        const auto seen = colours(terrain_image(2, v));
        const bool any = seen.contains(rock[0]) || seen.contains(rock[1]);
        if (v % 3 != 0) { EXPECT_FALSE(any) << int(v); }
    }
    EXPECT_TRUE(colours(terrain_image(2, 0)).contains(rock[1]));
}

TEST(TerrainTile, VoidRunesOnVariantsTwoAndFiveOnly) {
    const Rgba cyan[] = {hex(0x50dcd0), hex(0x287884)};
    const Rgba purple[] = {hex(0xa870f4), hex(0x603c9e)};
    for (std::uint8_t v = 0; v < 8; ++v) {
        const auto seen = colours(terrain_image(3, v));
        // Checks both directions: each colour must occur in its own variant and be absent from the
        // other seven.
        for (const Rgba& c : cyan) EXPECT_EQ(seen.contains(c), v == 2) << int(v);
        for (const Rgba& c : purple) EXPECT_EQ(seen.contains(c), v == 5) << int(v);
        // Six points make five strokes; the other variants get an empty line.
        EXPECT_EQ(void_stage::rune_line(v).count, v == 2 || v == 5 ? 6 : 0);
    }
}

TEST(TerrainTile, RuneNeverRepeatsOrTurnsBack) {
    constexpr Point kSteps[4] = {{6, 3}, {0, 4}, {-6, 3}, {6, -3}};
    for (std::uint8_t v : {2, 5}) {
        const Polyline rune = void_stage::rune_line(v);
        int previous = -1;
        for (std::size_t k = 1; k < rune.count; ++k) {
            // Recovers the step between two neighbouring points and looks it up in the table at
            // 0.8 scale. Entry 0, for example, is (4.8, 2.4). The tolerance absorbs float
            // rounding, and e stays -1 if nothing fits.
            const float sx = rune.points[k].x - rune.points[k - 1].x, sy = rune.points[k].y - rune.points[k - 1].y;
            int e = -1;
            for (int i = 0; i < 4; ++i)
                if (std::fabs(sx - 0.8f * kSteps[i].x) < 1e-3f && std::fabs(sy - 0.8f * kSteps[i].y) < 1e-3f) e = i;
            ASSERT_GE(e, 0) << "step " << k << " follows the table";
            if (previous >= 0) {
                EXPECT_NE(e, previous);
                EXPECT_NE(e ^ previous, 2);
            }
            previous = e;
        }
    }
}

TEST(TerrainMask, FilledAndRing) {
    const Image fill = terrain_mask(false), ring = terrain_mask(true);
    int filled = 0, ringed = 0;
    for (std::uint32_t y = 0; y < 44; ++y)
        for (std::uint32_t x = 0; x < 88; ++x) {
            const float d = tile_point(x, y).d;
            const Rgba f = fill.at(x, y), r = ring.at(x, y);
            // Masks have hard edges: a pixel is opaque white or fully clear, with no partial
            // alpha.
            for (const Rgba& c : {f, r}) EXPECT_TRUE(c == (Rgba{255, 255, 255, 255}) || c == (Rgba{0, 0, 0, 0}));
            filled += f[3] == 255;
            ringed += r[3] == 255;
            // Within this band ring and fill agree, and further in the ring is empty. The totals
            // below pin the outer edge, where the fill has 80 pixels fewer than the 1852 of a
            // painted tile.
            if (d >= 0.85f && d <= 0.98f) { EXPECT_EQ(f, r) << x << "," << y; }
            if (d < 0.85f) { EXPECT_EQ(r[3], 0); }
        }
    EXPECT_EQ(filled, 1772);
    EXPECT_EQ(ringed, 440);
    EXPECT_FALSE(fill.wrap);
}

TEST(BoardField, TileAtPicksTheCellUnderThePoint) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    using board::Cell;
    // An empty cell means that the point lies on no cell of the board.
    struct Case { float x, y; std::optional<Cell> cell; };
    // The cases fit cell centres at x = 42 * (column - row) and y = 22 * (column + row). Going
    // back from (126, 66) gives 3 and 3, so column 3 and row 0. NaN and infinity must be turned
    // away before any conversion to an integer, which C++ leaves undefined for them.
    const Case cases[] = {
        {0, 0, Cell{0, 0}},
        {42, 22, Cell{1, 0}},
        {-42, 22, Cell{0, 1}},
        {0, 44, Cell{1, 1}},
        {41.9f, 0, Cell{0, 0}},       // just inside the right corner of cell (0, 0)
        {0, -21.9f, Cell{0, 0}},      // just below the top corner
        {21, 11, Cell{1, 0}},         // on the edge between (0, 0) and (1, 0): the rounding decides
        {0, -22.1f, std::nullopt},    // just above it
        {-43, 0, std::nullopt},       // left of cell (0, 0): column -1
        {84, 0, std::nullopt},        // cell (1, -1)
        {126, 66, std::nullopt},      // cell (3, 0) on a 2 by 2 board
        {100000, 0, std::nullopt},
        {-100000, 5, std::nullopt},
        {nan, 0, std::nullopt},
        {0, nan, std::nullopt},
        {inf, 0, std::nullopt},
        {-inf, 0, std::nullopt},
        {0, inf, std::nullopt},
        {inf, -inf, std::nullopt},
    };
    const board::Field field{2, 2};
    for (const Case& c : cases) EXPECT_EQ(field.tile_at(c.x, c.y), c.cell) << c.x << "," << c.y;
}

}  // namespace
