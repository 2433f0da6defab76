/*
 * Checks how a grid of kinds becomes stream tiles and how those tiles are painted. stream_tiles
 * gives each non-zero cell its place, variant and links to its eight neighbours, and the painting
 * uses the links to choose between open stream, bank and notch. The first tests look at the tile
 * data alone, the later ones at single pixels and sets of colours. Most painting tests use a lone
 * tile or set the links by hand, so one cause can be seen at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "zorv_art/stream.hpp"
#include "zorv_art/terrain.hpp"

#include "colours.hpp"

namespace zorv_art::stream {
namespace {

// Gathers the colours of drawn pixels without their alpha, so a test can ask whether a colour
// appears at all.
std::set<std::uint32_t> colours(const Image& image) {
    std::set<std::uint32_t> out;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] != 0) out.insert(rgb(image.at(x, y)));
    return out;
}

// The cell needs the ring of empty cells around it: neighbours off the board count as linked, so a
// 1 by 1 grid would give an open stream and not a lone pool.
StreamTile lone_tile(std::uint8_t biome, std::uint8_t kind) {
    const std::uint8_t grid[9] = {0, 0, 0, 0, kind, 0, 0, 0, 0};
    return stream_tiles(biome, 3, 3, grid).at(0);
}

// Neighbour indices of the links.
constexpr std::size_t kEast = 4, kSouth = 6;

TEST(StreamTiles, OneTilePerStreamCellInRowOrder) {
    const std::uint8_t grid[] = {1, 0, 1, 0, 1, 0};
    const auto tiles = stream_tiles(0, 3, 2, grid);
    ASSERT_EQ(tiles.size(), 3u);
    // Index 4 of a grid 3 wide is column 1, row 1. The empty cells leave no gap in the list.
    const std::pair<int, int> cells[] = {{0, 0}, {2, 0}, {1, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tiles[i].column, cells[i].first);
        EXPECT_EQ(tiles[i].row, cells[i].second);
        EXPECT_EQ(tiles[i].kind, 1);
    }
}

TEST(StreamTiles, Variants) {
    // With every cell filled, a tile's place in the list is row * 3 + column, which the lookup
    // below relies on.
    const std::vector<std::uint8_t> grid(3 * 4, 2);
    const auto tiles = stream_tiles(1, 3, 4, grid);
    struct Case { int column, row, variant; };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 3}, Case{0, 1, 7}, Case{2, 3, 3}})
        EXPECT_EQ(tiles.at(static_cast<std::size_t>(c.row * 3 + c.column)).variant, c.variant) << c.column << "," << c.row;
}

TEST(StreamTiles, AlongRowsWhenTheFirstRowHoldsTwoStreamCells) {
    // The first rows hold 0, 1, 2 and 3 stream cells, and the second row is always full. Only the
    // third grid sets the flag, so the count must be exactly two, of whatever kinds, and the
    // second row has no say.
    const std::uint8_t grids[4][8] = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 0, 0, 1, 1, 1, 1},
                                      {0, 1, 3, 0, 1, 1, 1, 1}, {2, 1, 3, 0, 1, 1, 1, 1}};
    for (int n = 0; n < 4; ++n) {
        for (const StreamTile& t : stream_tiles(0, 4, 2, grids[n])) EXPECT_EQ(t.along_rows, n == 2) << n;
    }
}

TEST(StreamTiles, LinksFollowTheKindsAndTheBoardEdge) {
    // 3 by 2: water (0, 0), ice (1, 0), lava (2, 0); row 1 empty.
    const std::uint8_t grid[] = {1, 3, 2, 0, 0, 0};
    const auto tiles = stream_tiles(2, 3, 2, grid);
    ASSERT_EQ(tiles.size(), 3u);
    const StreamTile &water = tiles[0], &ice = tiles[1], &lava = tiles[2];
    // Off-board neighbours are linked: the top row and the left column for the water cell.
    for (std::size_t n : {0u, 1u, 2u, 3u, 5u}) EXPECT_TRUE(water.links[n]) << n;
    EXPECT_TRUE(water.links[kEast]);  // ice
    // Water and ice are linked from both sides, but only the water tile records where the ice is.
    // The ice tile's own ice_sides stay empty.
    EXPECT_TRUE(water.ice_sides[kEast]);
    EXPECT_FALSE(water.links[kSouth]);
    EXPECT_EQ(std::count(water.ice_sides.begin(), water.ice_sides.end(), true), 1);
    // Neighbours are numbered row by row without the middle cell, so 3 is west, 4 east, 6 south
    // and 7 the south-east corner.
    EXPECT_TRUE(ice.links[3]);  // water, to the west
    EXPECT_FALSE(ice.links[kEast]);  // lava
    EXPECT_EQ(std::count(ice.ice_sides.begin(), ice.ice_sides.end(), true), 0);
    EXPECT_FALSE(lava.links[3]);
    // The board's edge links lava as it does water, so a stream runs on out of the picture instead
    // of ending in a bank.
    EXPECT_TRUE(lava.links[kEast]);  // off the board
    const StreamTile alone = lone_tile(0, 4);
    EXPECT_EQ(std::count(alone.links.begin(), alone.links.end(), true), 0);
    // Lava beside water stays apart.
    const std::uint8_t pair[] = {0, 0, 0, 0, 2, 1, 0, 0, 0};
    EXPECT_FALSE(stream_tiles(0, 3, 3, pair).at(0).links[kEast]);
}

TEST(StreamTiles, BadGridsReadNothingOutside) {
    const std::uint8_t one[] = {1};
    // The grid claims four cells but only one is given. East and south are on the board and read
    // as empty, so they are not linked, while neighbour 0 is off the board and is.
    const auto tiles = stream_tiles(0, 2, 2, one);  // the rest of the grid reads 0
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_FALSE(tiles[0].links[kEast]);
    EXPECT_FALSE(tiles[0].links[kSouth]);
    EXPECT_TRUE(tiles[0].links[0]);
    // A zero or negative size gives an empty list, whatever the grid holds.
    EXPECT_TRUE(stream_tiles(0, 0, 2, one).empty());
    EXPECT_TRUE(stream_tiles(0, -1, 2, one).empty());
    EXPECT_TRUE(stream_tiles(0, 2, -128, one).empty());
    EXPECT_TRUE(stream_tiles(0, 3, 3, std::span<const std::uint8_t>{}).empty());
    const std::uint8_t odd[] = {0, 0, 0, 0, 9, 0, 0, 0, 0};  // an unknown kind paints water
    EXPECT_EQ(stream_tiles(0, 3, 3, odd).at(0).frame(0), lone_tile(0, 1).frame(0));
}

TEST(StreamTiles, WholeTilesCompareAndHash) {
    const StreamTile base = lone_tile(1, 2);
    EXPECT_EQ(std::hash<StreamTile>{}(base), std::hash<StreamTile>{}(lone_tile(1, 2)));
    // Nine copies, each with one field changed to a value the base does not have. The links are
    // changed at two places, 3 and 0, so a hash that reads only part of the array would be
    // noticed.
    std::vector<StreamTile> changed(9, base);
    changed[0].along_rows = true;
    changed[1].links[3] = true;
    changed[2].ice_sides[7] = true;
    changed[3].biome = 2;
    changed[4].kind = 1;
    changed[5].column = 2;
    changed[6].row = -1;
    changed[7].variant = 5;
    changed[8].links[0] = true;
    std::set<std::size_t> hashes = {std::hash<StreamTile>{}(base)};
    for (const StreamTile& t : changed) {
        EXPECT_NE(t, base);
        hashes.insert(std::hash<StreamTile>{}(t));
    }
    // The base and its nine changes. The set drops equal values, so ten means that no two of the
    // hashes agree.
    EXPECT_EQ(hashes.size(), 10u);
}

TEST(StreamFrames, OneFrameIsTheSameAsTheList) {
    // A mix of biomes and kinds, with kind 1 in two biomes. A frame made alone must match the
    // list, so no frame may lean on the one before.
    for (const StreamTile& t : {lone_tile(0, 1), lone_tile(2, 1), lone_tile(1, 2), lone_tile(3, 4), lone_tile(2, 3)}) {
        const auto frames = t.frames();
        ASSERT_EQ(frames.size(), 12u);
        for (std::uint32_t i = 0; i < 12; ++i) {
            EXPECT_EQ(t.frame(i), frames[i]) << int(t.kind) << " " << i;
            EXPECT_EQ(frames[i].width, 88u);
            EXPECT_EQ(frames[i].height, 44u);
        }
    }
}

TEST(StreamFrames, TheBlendLoops) {
    // The two weights trade places over the loop: the first is 0 at the start and the second is 0
    // half way through.
    EXPECT_EQ(Flow::at(0.0f).w0, 0.0f);
    EXPECT_EQ(Flow::at(6.0f / 12.0f).w1, 0.0f);
    for (std::uint32_t f = 0; f < 12; ++f) {
        const Flow flow = Flow::at(static_cast<float>(f) / 12.0f);
        // The weights must add up to 1 in every frame. Otherwise two equal values would not blend
        // to themselves, and the stream would grow lighter and darker as it loops.
        EXPECT_NEAR(flow.w0 + flow.w1, 1.0f, 1e-6f) << f;
        EXPECT_FLOAT_EQ(flow.blend(0.3f, 0.3f), 0.3f);
    }
}

// Pixel (44, 41) lies near the diamond's bottom corner, where u = v = 0.443: inside the side
// banks, but past the rounded corner of a pool and within a notch's radius.
TEST(StreamFrames, PoolCornersAndInnerNotches) {
    const TilePoint p = tile_point(44, 41);
    // The bare ground at the same point, used as the expected colour wherever the lava does not
    // reach.
    const Rgba ground = forest_cell_color(p, 0);
    std::array<bool, 8> all{};
    all.fill(true);
    std::array<bool, 8> notch{};
    // East and south are linked but the corner between them, neighbour 7, is not. That is the case
    // that cuts a notch of ground into the stream.
    notch[kEast] = notch[kSouth] = true;
    const auto lava = [&](const std::array<bool, 8>& links) {
        return stream_frame(0, 2, 0, 0, false, links, {}, 0, 0).at(44, 41);
    };
    // A lone pool's rounded corner: ground scorched within 0.035 of the lava.
    const auto scorch = [](std::uint8_t c, std::uint8_t m) { return static_cast<std::uint8_t>(((c & 0xFE) + m) >> 1); };
    // Each channel is the average of the ground and a red brown, with the ground's lowest bit
    // dropped first: a ground value of 101 gives (100 + 150) / 2 = 125 for red.
    EXPECT_EQ(lava({}), (Rgba{scorch(ground[0], 150), scorch(ground[1], 54), scorch(ground[2], 34), 255}));
    EXPECT_EQ(lava(notch), ground);     // the notch
    // With all eight neighbours linked there is neither a rounded corner nor a notch, so the
    // stream covers this pixel.
    EXPECT_NE(lava(all), ground);
    // The middle of each edge of a lone pool is the crust of its bank; its centre is lava.
    const Image pool = stream_frame(0, 2, 0, 0, false, {}, {}, 0, 0);
    // The four points lie a little inside the middle of each edge of the 88 by 44 diamond,
    // mirrored about its centre at (44, 22).
    for (const auto& [x, y] : {std::pair{63u, 12u}, {24u, 12u}, {63u, 31u}, {24u, 31u}}) {
        const std::uint32_t c = rgb(pool.at(x, y));
        EXPECT_TRUE(c == 0x22191b || c == 0x382420) << x << "," << y;
    }
    const std::set<std::uint32_t> lava_colours = {0x682016, 0x962a18, 0xc05024, 0xe67c34, 0xf8ae52,
                                                  0x22191b, 0x382420, 0xfcd87a, 0xfff4c4};
    EXPECT_TRUE(lava_colours.contains(rgb(pool.at(44, 22))));
}

TEST(StreamFrames, EachKindKeepsItsColours) {
    // The water colours serve as a list of what lava must not show, in all four biomes and in
    // every frame.
    const std::set<std::uint32_t> water = {0x224874, 0x2c5c8c, 0x3a78a2, 0x529ab8, 0x78c0ce, 0x1e3c56, 0x284e6a,
                                           0x34607c, 0x487892, 0x605238, 0x7a6a48, 0x9e8e64, 0xceeade, 0x9cd8de};
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        for (const Image& f : lone_tile(biome, 2).frames())
            for (std::uint32_t c : colours(f)) EXPECT_FALSE(water.contains(c)) << std::hex << c;
    }
    // The tundra's ice shelf only shows toward ice.
    for (const Image& f : lone_tile(2, 1).frames()) EXPECT_FALSE(colours(f).contains(0xe8f4fc));
    // The same biome and kind as the lone tile, now with ice to the east, so the ice beside it is
    // what brings the shelf in.
    const std::uint8_t beside_ice[] = {0, 0, 0, 0, 1, 3, 0, 0, 0};
    EXPECT_TRUE(colours(stream_tiles(2, 3, 3, beside_ice).at(0).frame(0)).contains(0xe8f4fc));
    // An ice stream on the forest map still has a snowy bank.
    const auto forest_ice = colours(lone_tile(0, 3).frame(0));
    EXPECT_TRUE(forest_ice.contains(0xaab6d0));
    // One of the three snow shades is enough, as which of them appear may depend on the tile.
    EXPECT_TRUE(forest_ice.contains(0xbec8de) || forest_ice.contains(0xd2daea) || forest_ice.contains(0xe8eef8));
}

TEST(StreamFrames, OnlyTheStreamDarkensAtTheRim) {
    // Every neighbour is linked, so the lava runs to the rim with no bank between.
    std::array<bool, 8> all{};
    all.fill(true);
    const std::set<std::uint32_t> lava = {0x682016, 0x962a18, 0xc05024, 0xe67c34, 0xf8ae52,
                                          0x22191b, 0x382420, 0xfcd87a, 0xfff4c4};
    for (std::uint32_t f : {0u, 5u}) {
        const Image open = stream_frame(1, 2, 2, 1, false, all, {}, 3, f);
        for (std::uint32_t y = 0; y < 44; ++y)
            for (std::uint32_t x = 0; x < 88; ++x) {
                const float d = tile_point(x, y).d;
                if (d > 1.0f) continue;
                // Holds in both directions: up to 0.965 each pixel has an exact lava colour, and
                // from there to the rim at 1 none has, because darkening moves it off the list.
                EXPECT_EQ(lava.contains(rgb(open.at(x, y))), d <= 0.965f) << x << "," << y;
            }
    }
    // A lone pool's rim is bank, so not darkened: the ground's own rim colour.
    const Image pool = stream_frame(0, 2, 0, 0, false, {}, {}, 0, 0);
    EXPECT_EQ(pool.at(3, 21), forest_cell_color(tile_point(3, 21), 0));
}

}  // namespace
}  // namespace zorv_art::stream
