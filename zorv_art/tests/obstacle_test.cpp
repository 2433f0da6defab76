/*
 * Checks the boulder, volcanic rock, ice block and void crystal pictures by looking for exact
 * colours at particular pixels. The helpers at the top repeat parts of the geometry, so that a
 * test can tell which facet, chip or shadow a pixel centre falls in and then judge the colour
 * found there. Coordinates are pixel centres, x + 0.5 and y + 0.5, on pictures 64 wide and 56
 * high. Checks that a colour is absent are often paired with a count that must exceed some
 * minimum, so that a loop that matched nothing cannot pass unnoticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

#include "colours.hpp"

namespace {

using namespace zorv_art;


// Colours are compared whole, alpha included. A null where counts the entire picture; otherwise it
// is asked only about pixels whose colour already matched.
int count(const Image& image, Rgba colour, const std::function<bool(std::uint32_t, std::uint32_t)>& where = nullptr) {
    int n = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            n += image.at(x, y) == colour && (!where || where(x, y));
    return n;
}

// The boulder's fan of facets, for telling which facet a pixel is on.
constexpr Point kBoulder[11] = {{6, 48}, {4, 36}, {12, 23}, {21, 18}, {27, 8}, {40, 11},
                                {47, 19}, {57, 24}, {60, 40}, {52, 49}, {24, 51}};
// The corner (61, 20) lies to the right of the boulder's outline, so this triangle covers some
// background as well as rock.
constexpr Point kBoulderChip[3] = {{44, 15}, {61, 20}, {57, 31}};
// Facet k is the triangle from outline point k to point k + 1 and the hub (31, 25); the modulo
// joins point 10 back to point 0. For example (13.7, 36.3) is on facet 0. A point on a shared edge
// goes to the lower number, and -1 means off the boulder.
int boulder_facet(float x, float y) {
    for (int k = 0; k < 11; ++k) {
        const Point t[3] = {kBoulder[k], kBoulder[(k + 1) % 11], {31, 25}};
        if (inside_convex(x, y, t)) return k;
    }
    return -1;
}

// The shadow is an ellipse centred at x = 33 with a half width of 28. With cy = 49 and ry = 5.5 it
// spans x from 5 to 61 and y from 43.5 to 54.5.
bool in_shadow(float x, float y, float cy, float ry) {
    const float u = (x - 33) / 28, v = (y - cy) / ry;
    return u * u + v * v <= 1;
}

TEST(Boulder, FacetLevels) {
    // Entry k is the light level of facet k in boulder_facet's numbering. The facets along the
    // left and over the top have 3 or 4, and facets 8 and 9 at the lower right and bottom have 0.
    EXPECT_EQ(boulder_facet_levels(), (std::array<std::uint32_t, 11>{3, 4, 4, 4, 4, 3, 2, 1, 0, 0, 2}));
}

TEST(Boulder, MossOnlyOnTheLitUpperFacetsOfTheIntactBoulder) {
    const auto levels = boulder_facet_levels();
    const Image intact = boulder_image(false);
    const Rgba moss = hex(0x688c4e);
    EXPECT_GT(count(intact, moss), 10);
    EXPECT_EQ(count(boulder_image(true), moss), 0);
    // Counts moss in the places where it must not be: from row 26 down, off the boulder, or on a
    // facet below level 3. The test for k < 0 has to come before the lookup, since -1 cast to
    // size_t would index far outside the array.
    EXPECT_EQ(count(intact, moss, [&](std::uint32_t x, std::uint32_t y) {
                  const int k = boulder_facet(x + 0.5f, y + 0.5f);
                  return y >= 26 || k < 0 || levels[static_cast<std::size_t>(k)] < 3;
              }),
              0);
}

TEST(Boulder, TheChipIsBrokenOffAndOutlined) {
    const Image damaged = boulder_image(true);
    const auto in_chip = [](std::int64_t x, std::int64_t y) { return inside_convex(x + 0.5f, y + 0.5f, kBoulderChip); };
    int edge = 0;
    for (std::uint32_t y = 0; y < 56; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const Rgba c = damaged.at(x, y);
            if (in_chip(x, y)) {
                // Where the chip was, only the shadow, a pebble or nothing at all may show.
                EXPECT_TRUE(c == hex(0x12241a, 110) || c == hex(0x605a52) || c == (Rgba{0, 0, 0, 0})) << x << "," << y;
                continue;
            }
            const bool on = boulder_facet(x + 0.5f, y + 0.5f) >= 0;
            // A boulder pixel that touches the chip on one of its four sides must have the outline
            // colour. Diagonal contact does not count.
            if (on && (in_chip(x - 1, y) || in_chip(x + 1, y) || in_chip(x, y - 1) || in_chip(x, y + 1))) {
                EXPECT_EQ(c, hex(0x2c2a26)) << x << "," << y;
                ++edge;
            }
        }
    EXPECT_GT(edge, 10);
}

TEST(Obstacles, PebblesOnlyOffTheDamagedObstacleBelowItsFoot) {
    using volcanic::Column;
    // Each column is given by the x and y of its foot, its radius and its height.
    constexpr Column kColumns[3] = {{33, 43, 11, 30}, {18, 46, 9.5f, 17}, {46.5f, 47, 9.5f, 11}};
    const auto on_rock = [&](float x, float y) {
        for (const Column& c : kColumns)
            if (c.face(x, y)) return true;
        return false;
    };
    // One obstacle to test: make draws it for a damaged flag, on tells whether a point is covered
    // by its body, and a pebble's centre must lie lower in the picture than below.
    struct Case {
        const char* name;
        std::function<Image(bool)> make;
        std::function<bool(float, float)> on;
        Rgba pebble;
        float below;
    };
    const Case cases[] = {
        {"boulder", boulder_image, [](float x, float y) { return boulder_facet(x, y) >= 0; }, hex(0x605a52), 44},
        {"rock", volcanic::volcanic_rock_image, on_rock, hex(0x524e54), 45},
    };
    for (const Case& c : cases) {
        for (bool damaged : {false, true}) {
            const Image image = c.make(damaged);
            int pebbles = 0;
            for (std::uint32_t y = 0; y < 56; ++y)
                for (std::uint32_t x = 0; x < 64; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    // Body, shadow and clear pixels are skipped, so whatever is left can only be a
                    // pebble. On the intact obstacle nothing may be left, which the check on
                    // damaged enforces.
                    if (c.on(px, py) || in_shadow(px, py, 49, 5.5f) || image.at(x, y)[3] == 0) continue;
                    // The chip belongs to the boulder alone, picked out here by the first letter
                    // of its name.
                    if (inside_convex(px, py, kBoulderChip) && c.name[0] == 'b') continue;
                    EXPECT_TRUE(damaged) << c.name << " " << x << "," << y;
                    EXPECT_EQ(image.at(x, y), c.pebble) << c.name << " " << x << "," << y;
                    EXPECT_GT(py, c.below) << c.name;
                    ++pebbles;
                }
            if (damaged) { EXPECT_GT(pebbles, 0) << c.name; }
        }
    }
}

TEST(VolcanicRock, ColumnsHideTheOnesBehind) {
    using volcanic::Column;
    // The top face is centred at the foot's y minus the height, so for the back column at 43 - 30
    // = 13.
    const Column back{33, 43, 11, 30}, left{18, 46, 9.5f, 17};
    // The top face comes first, at depth 0; a side face's depth grows from its top edge.
    EXPECT_EQ(back.face(33, 13), (Column::Hit{0, 0.0f}));
    // Below the top's centre the front side begins at 13 + 0.5 x 11 x 0.866, about 17.76, so the
    // point at y = 30 is about 12.24 deep.
    const auto front = back.face(33, 30);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->face, 2u);
    EXPECT_NEAR(front->depth, 30 - (13 + 0.5f * 11 * 0.8660254f), 1e-4f);
    EXPECT_EQ(back.face(20, 60), std::nullopt);
    const Image rock = volcanic::volcanic_rock_image(false);
    int beside = 0;
    for (std::uint32_t y = 0; y < 56; ++y)
        for (std::uint32_t x = 1; x < 63; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Keeps the pixels of the back column whose left neighbour belongs to the left column.
            // The next two conditions drop those that also border on emptiness, where an outline
            // would be right, and those at a step of the boundary.
            if (!back.face(px, py) || left.face(px, py) || !left.face(px - 1, py)) continue;
            // Column 0 beside column 1: an edge, so never the outline colour.
            if (!back.face(px + 1, py) || !back.face(px, py - 1) || !back.face(px, py + 1)) continue;
            if (left.face(px, py - 1) || left.face(px, py + 1)) continue;
            EXPECT_NE(rock.at(x, y), hex(0x141218)) << x << "," << y;
            ++beside;
        }
    EXPECT_GT(beside, 5);
    // In the overlap the front column wins: its pixels there are never column 0's top speckle.
    for (std::uint32_t y = 0; y < 56; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            if (left.face(x + 0.5f, y + 0.5f) && left.face(x + 0.5f, y + 0.5f)->face != 0 && back.face(x + 0.5f, y + 0.5f)) {
                // The condition leaves out the left column's own top, face 0, so only its sides
                // are judged here.
                EXPECT_NE(rock.at(x, y), hex(0xaaa298));
            }
}

TEST(VolcanicRock, DamagedTopsOnlyPalette) {
    const Image intact = volcanic::volcanic_rock_image(false), damaged = volcanic::volcanic_rock_image(true);
    // Both of these colours occur on the intact rock and must vanish entirely once it is damaged;
    // the colour checked after the loop behaves the other way round.
    for (Rgba c : {hex(0xa09a94), hex(0xaaa298)}) {
        EXPECT_GT(count(intact, c), 0);
        EXPECT_EQ(count(damaged, c), 0);
    }
    EXPECT_GT(count(damaged, hex(0x783624)), 0);
    EXPECT_EQ(count(intact, hex(0x783624)), 0);
    // Outline beats the crack where a crack reaches the silhouette: the top of the back column.
    EXPECT_EQ(damaged.at(30, 8), hex(0x141218));
}

TEST(IceBlock, FrostOnTheIntactTopAndCrackRimsOnTheDamaged) {
    const Image intact = tundra::ice_block_image(false), damaged = tundra::ice_block_image(true);
    EXPECT_GT(count(intact, hex(0xe8eef8)), 0);
    EXPECT_EQ(count(damaged, hex(0xe8eef8)), 0);
    // This highlight colour is common to both states, unlike the frost before it and the crack
    // rims after it.
    EXPECT_GT(count(intact, hex(0xecf6fc)), 0);
    EXPECT_GT(count(damaged, hex(0xecf6fc)), 0);
    EXPECT_EQ(count(intact, hex(0xe2f0fa)), 0);
    EXPECT_GT(count(damaged, hex(0xe2f0fa)), 0);
    // The intact top is frost, highlight or dithered ice: never the sparkle's own test.
    const Point top[5] = {{10, 20}, {31, 6}, {54, 18}, {39.04f, 26.84f}, {24.96f, 27.48f}};
    // Repeats the sparkle's own condition and counts the pixels that really got its colour, on the
    // top or off it as on_top asks. The hash is taken per block of 2 by 2 pixels and the sum rule
    // thins the block out: in the block at (10, 20) only that pixel passes, as 30 is divisible by
    // 3 and 31 and 32 are not.
    const auto side_sparkles = [&](const Image& image, bool on_top) {
        int n = 0;
        for (std::uint32_t y = 0; y < 56; ++y)
            for (std::uint32_t x = 0; x < 64; ++x) {
                const bool glint = lattice_hash(251, x / 2, y / 2) < 0.04f && (x + y) % 3 == 0;
                if (!glint || inside_convex(x + 0.5f, y + 0.5f, top) != on_top) continue;
                n += image.at(x, y) == hex(0xbedef0);
            }
        return n;
    };
    EXPECT_GT(side_sparkles(intact, false), 0);
    EXPECT_GT(side_sparkles(damaged, false), 0);
}

TEST(VoidCrystal, ThePulseLoopsOverEightFrames) {
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.5f};
    // Only the even frames are sampled: 0, 2, 4 and 6 give 0, 0.5, 1 and 0.5.
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(void_stage::crystal_pulse(2 * k), expected[k]);
    for (std::uint32_t i : {0u, 3u, 7u}) {
        // Frame numbers may run on past 7: adding one loop of 8, or 100 loops, must give the same
        // picture.
        EXPECT_EQ(void_stage::void_crystal_frame(false, i + 8), void_stage::void_crystal_frame(false, i));
        EXPECT_EQ(void_stage::void_crystal_frame(true, i + 800), void_stage::void_crystal_frame(true, i));
    }
    const auto frames = void_stage::void_crystal_frames(false);
    ASSERT_EQ(frames.size(), 8u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(frames[i], void_stage::void_crystal_frame(false, i));
        EXPECT_EQ(frames[i].width, 64u);
        EXPECT_EQ(frames[i].height, 56u);
    }
}

TEST(VoidCrystal, GlowTwinklesAndColoursFollowThePulseAndTheRow) {
    const Rgba shadow_glow = hex(0x8c2e80, 120), ridge = hex(0x6c6486);
    // Twinkles light the tips, away from the pulsing halo.
    constexpr Point kTips[5] = {{31, 3}, {7, 15}, {56, 12}, {15, 30}, {47, 29}};
    const auto near_tip = [&](std::uint32_t x, std::uint32_t y) {
        for (const Point& t : kTips)
            if (std::hypot(x + 0.5f - t.x, y + 0.5f - t.y) < 6.0f) return true;
        return false;
    };
    // The intact crystal may show the ridge colour near its tips even when dim, so frame 0 serves
    // as the baseline and the bright frames must exceed it.
    const int steady = count(void_stage::void_crystal_frame(false, 0), ridge, near_tip);
    for (std::uint32_t i = 0; i < 8; ++i) {
        for (bool damaged : {false, true}) {
            const Image f = void_stage::void_crystal_frame(damaged, i);
            // The pulse is exactly 0.5 in frames 2 and 6, and those count as dim.
            const bool bright = i >= 3 && i <= 5;
            EXPECT_EQ(count(f, shadow_glow) > 0, bright) << i;
            if (!damaged) {
                EXPECT_EQ(count(f, ridge, near_tip) > steady, bright) << i;
            } else {
                EXPECT_EQ(count(f, ridge) > 0, bright) << "the damaged ridge is one index darker";
            }
            // Row 30 divides the colours: these three may appear only above it, and the three in
            // the next loop only from it downwards.
            for (std::uint32_t c : {0xffc8f0u, 0xec60d0u, 0x8c2e80u})
                EXPECT_EQ(count(f, hex(c), [](std::uint32_t, std::uint32_t y) { return y >= 30; }), 0) << i;
            for (std::uint32_t c : {0xc4fff6u, 0x50dcd0u, 0x287884u})
                EXPECT_EQ(count(f, hex(c), [](std::uint32_t, std::uint32_t y) { return y < 30; }), 0) << i;
        }
    }
    EXPECT_GT(count(void_stage::void_crystal_frame(true, 0), hex(0x4c4562)), 0);
}

}  // namespace
