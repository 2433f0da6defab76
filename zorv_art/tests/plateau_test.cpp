/*
 * Tests the cliff colour rules of the four biomes and the plateau pictures built with them. The
 * rule tests fill in a CliffPoint by hand and look at a single colour, while the picture tests
 * recompute the plateau's geometry and check where top, wall, niche and roots may appear. Both
 * read the expected colours from one table, kCliffs. In the pictures a cell is a diamond with half
 * axes 42 and 22, and the back corner of the top lies at x = b * 42 + 44, from which the edges
 * fall 22 pixels for every 42 across.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

#include "colours.hpp"

namespace {

using namespace zorv_art;


using CliffRule = Rgba (*)(const CliffPoint&);
// What one biome is expected to show. The glow starts at the foot of the cliff, reaches glow_reach
// pixels further down, and has at most strength as its alpha.
struct CliffLook {
    const char* name;
    std::uint8_t biome;
    CliffRule rule;
    Rgba top, lip;
    float glow_reach;
    Rgba glow;
    float strength;
    Rgba shadow;  // alpha 0: none
};
const CliffLook kCliffs[] = {
    {"forest", 0, forest_cliff_color, hex(0x7aaa52), hex(0x46743c), 22, hex(0xcee2d6), 80, hex(0x10281e, 90)},
    {"volcanic", 1, volcanic::cliff_color, hex(0x544e4c), hex(0x383436), 22, hex(0xec7a3e), 58, hex(0x0c0608, 100)},
    {"tundra", 2, tundra::cliff_color, hex(0xbec8de), hex(0xaab6d0), 22, hex(0xd6e4f4), 90, hex(0x0e1634, 100)},
    {"void", 3, void_stage::cliff_color, hex(0x2c283a), hex(0x262136), 26, hex(0x804ed2), 44, hex(0, 0)},
};

// A point on the cliff's face that the tests then alter: within the span, 57 high, and with a
// shadow value of 3, which is outside the shadow, since that ends at 1. It does not set raised, so
// that keeps its default.
CliffPoint point(float x, float depth) {
    CliffPoint p;
    p.x = static_cast<std::int32_t>(x);
    p.y = 100;
    p.fx = x + 0.5f;
    p.depth = depth;
    p.height = 57;
    p.corner = 20;
    p.across = 0.2f;
    p.shadow = 3;
    p.span = true;
    return p;
}

TEST(CliffRules, TopWinsWhateverElseThePointSays) {
    for (const auto& c : kCliffs) {
        // These depths run from far above the edge to below the foot at 57, and the top colour
        // must win at each of them.
        for (float depth : {-30.0f, 0.5f, 20.0f, 58.0f, 70.0f}) {
            for (bool flags : {false, true}) {
                CliffPoint p = point(33, depth);
                p.top = true;
                p.span = p.left = p.scree = p.raised = flags;
                p.shadow = flags ? 0.0f : 5.0f;
                EXPECT_EQ(c.rule(p), c.top) << c.name << " " << depth;
            }
        }
    }
}

TEST(CliffRules, OffTheSpanOnlyGlowShadowOrNothing) {
    // The values sit on and around the limits: 1.04 is still within the glow and 1.2 is not, a
    // shadow of 1.0 still counts and 1.01 does not, and depth 10 lies above the foot, where there
    // is no glow.
    struct Case { float depth, across, shadow; };
    const Case cases[] = {{57.5f, 0.0f, 5.0f}, {60.0f, 1.04f, 5.0f}, {70.0f, -0.5f, 0.5f}, {60.0f, 1.2f, 0.5f},
                          {60.0f, 1.2f, 1.0f}, {60.0f, 1.2f, 1.01f}, {90.0f, 0.0f, 0.9f}, {10.0f, 0.0f, 5.0f},
                          {10.0f, 0.0f, 0.2f}};
    for (const auto& c : kCliffs) {
        for (const Case& k : cases) {
            CliffPoint p = point(40, k.depth);
            p.span = false;
            p.scree = true;
            p.across = k.across;
            p.shadow = k.shadow;
            const Rgba got = c.rule(p);
            // Glow comes before shadow: the case at depth 70 with shadow 0.5 meets both conditions
            // and must show the glow.
            const bool glow = p.height < k.depth && k.depth < p.height + c.glow_reach && std::fabs(k.across) <= 1.04f;
            if (glow) {
                // The glow fades with the square of the distance. For the forest at depth 57.5, q
                // is 1 - 0.5 / 22, about 0.977, and the alpha is 0.955 x 80 = 76.4, cut to 76.
                const float q = 1.0f - (k.depth - p.height) / c.glow_reach;
                const auto alpha = static_cast<std::uint8_t>(q * q * c.strength);
                EXPECT_EQ(got, (Rgba{c.glow[0], c.glow[1], c.glow[2], alpha})) << c.name << " " << k.depth;
            } else if (k.shadow <= 1.0f) {
                EXPECT_EQ(got, c.shadow) << c.name << " " << k.depth << " " << k.shadow;
            } else {
                EXPECT_EQ(got, (Rgba{0, 0, 0, 0})) << c.name;
            }
        }
    }
}

TEST(CliffRules, TheFaceStartsWithTheDarkestLip) {
    for (const auto& c : kCliffs) {
        for (std::int32_t x = 0; x < 60; x += 7) {
            for (bool left : {false, true}) {
                CliffPoint p = point(static_cast<float>(x), 0.5f);
                p.left = left;
                EXPECT_EQ(c.rule(p), c.lip) << c.name << " " << x;
            }
        }
    }
}

TEST(CliffRules, VoidCrystalsKeepTheirLightOnLeftFaces) {
    int crystals = 0;
    // Crystals stand in slots 9 pixels wide, and a slot has one only when its first hash is at
    // most 0.28. Slot 1 has its centre at x = 13.5.
    for (std::int32_t k = 1; k < 40; ++k) {
        if (lattice_hash(737, k, 0) > 0.28f) continue;
        const float cx = 9.0f * static_cast<float>(k) + 4.5f;
        const float centre = 58.0f * (0.3f + 0.45f * lattice_hash(737, k, 1));
        for (float dx : {-1.0f, 0.0f, 1.0f}) {
            for (float dd : {-3.0f, 0.0f, 3.0f}) {
                // The helper adds 0.5 to x, so 0.5 is taken off first to land on the crystal's
                // centre line.
                CliffPoint p = point(cx + dx - 0.5f, centre + dd);
                p.fx = cx + dx;
                p.corner = 40;
                const Rgba right = void_stage::cliff_color(p);
                p.left = true;
                const Rgba left = void_stage::cliff_color(p);
                // At the exact centre the colour is known: the slot's third hash chooses between
                // the two dark shades, and the left face must show it unchanged.
                if (dx == 0.0f && dd == 0.0f) {
                    const Rgba dark = lattice_hash(737, k, 2) < 0.5f ? hex(0x287884) : hex(0x603c9e);
                    EXPECT_EQ(right, dark) << k;
                    EXPECT_EQ(left, dark) << k;
                    ++crystals;
                }
                const std::set<std::uint32_t> crystal = {0x08060e, 0xc4fff6, 0x50dcd0, 0x287884, 0xe2c4ff, 0xa870f4, 0x603c9e};
                // Packs red, green and blue into one number in the form of the table above,
                // leaving alpha out.
                const std::uint32_t l = (left[0] << 16) | (left[1] << 8) | left[2];
                if (crystal.contains(l)) {
                    // The lean mirrors on left faces, so the same pixel may fall on another part.
                    EXPECT_TRUE(crystal.contains((right[0] << 16) | (right[1] << 8) | right[2])) << k;
                }
            }
        }
    }
    EXPECT_GT(crystals, 2);
}

TEST(Plateau, SizesFollowTheBlock) {
    struct Case { std::int8_t a, b; std::uint32_t w, h; };
    // The sizes follow (a + b) * 42 + 88 wide and (a + b) * 22 + 167 high. For 2 by 3 that is 210
    // + 88 = 298 and 110 + 167 = 277.
    for (const Case c : {Case{1, 1, 172, 211}, Case{2, 3, 298, 277}, Case{4, 3, 382, 321}, Case{18, 18, 1600, 959}}) {
        const Image image = plateau_art(c.a, c.b, 3, false);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_FALSE(image.wrap);
    }
}

TEST(Plateau, TheVoidFloatsWithoutRaisedGround) {
    for (const auto& [a, b] : {std::pair<std::int8_t, std::int8_t>{1, 1}, {4, 3}, {2, 5}}) {
        const Image image = plateau_image(a, b, 3);
        // For the void, biome 3, plateau_image must give the same picture as plateau_art without
        // raised ground, while for biome 1 the two must differ.
        EXPECT_EQ(image, plateau_art(a, b, 3, false));
        EXPECT_NE(plateau_image(a, b, 1), plateau_art(a, b, 1, false));
        const float cx0 = static_cast<float>(b) * 42.0f + 44.0f;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                // Above the two back edges of the top (and above its back vertex).
                const float u = (fx - cx0) / 42.0f;
                const float edge = u > 0 ? 75.4f + u * 22.0f : 75.4f - u * 22.0f;
                // Everything more than a pixel above the back edges has to be empty; the one-pixel
                // margin keeps rounding along the slanted edge out of the test.
                if (fy < edge - 1.0f || fy < 74.0f) {
                    EXPECT_EQ(image.at(x, y)[3], 0) << x << "," << y;
                }
            }
    }
}

TEST(Plateau, OneByOneTopIsTheCellDiamond) {
    for (const auto& c : kCliffs) {
        const Image image = plateau_art(1, 1, c.biome, false);
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) {
                // The single cell is centred at (86, 97.4), and 86 is 1 * 42 + 44. Values from
                // 0.97 to 1.03 are not judged, because there the border could fall either way.
                const float d = std::fabs(static_cast<float>(x) + 0.5f - 86.0f) / 42.0f +
                                std::fabs(static_cast<float>(y) + 0.5f - 97.4f) / 22.0f;
                if (d < 0.97f) { EXPECT_EQ(image.at(x, y), c.top) << c.name << " " << x << "," << y; }
                // Below the front edges the tundra's drift shares the top colour.
                if (d > 1.03f && y < 97) { EXPECT_NE(image.at(x, y), c.top) << c.name << " " << x << "," << y; }
            }
    }
}

int brightness(Rgba c) { return c[0] + c[1] + c[2]; }

TEST(Plateau, RaisedGroundWallsTheBackEdges) {
    const std::int8_t a = 4, b = 3;
    const float cx0 = 3 * 42.0f + 44.0f;
    for (const auto& c : kCliffs) {
        const Image raised = plateau_art(a, b, c.biome, true);
        const Image flat = plateau_art(a, b, c.biome, false);
        int wall = 0;
        for (std::uint32_t y = 0; y < raised.height; ++y)
            for (std::uint32_t x = 0; x < raised.width; ++x) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                const float u = (fx - cx0) / 42.0f;
                const float m = std::fabs(u) - 0.5f;
                // The right wall is a cells long and the left one b cells, so the limit depends on
                // the side.
                const float lim = u > 0 ? a - 0.5f : b - 0.5f;
                // Height above the back edge. As m - 0.5 equals |u| - 1, the edge is at y = 97.4
                // one cell away from the back corner and 22 lower for each further cell.
                const float e2 = ((m - 0.5f) * 22.0f + 97.4f) - fy;
                // Leaves out a thin margin at the walls' ends, the first cell beside the back
                // corner, and the rows beyond the 45 that are surely wall.
                if (m > lim - 0.05f || m < 0.55f || e2 < 0.5f || e2 > 45.5f) continue;
                EXPECT_EQ(raised.at(x, y)[3], 255) << c.name << " " << x << "," << y;
                EXPECT_EQ(flat.at(x, y)[3], 0) << c.name << " " << x << "," << y;
                ++wall;
            }
        // About 200 columns by 45 rows remain, some 9000 pixels, so 5000 leaves room and still
        // shows that the loop met the wall.
        EXPECT_GT(wall, 5000) << c.name;
    }
}

TEST(Plateau, NichesDarkenTheWallButForTheirLine) {
    const float cx0 = 3 * 42.0f + 44.0f;
    for (const auto& c : kCliffs) {
        const Image raised = plateau_art(4, 3, c.biome, true);
        for (float side : {1.0f, -1.0f}) {
            for (int boundary : {1, 2}) {
                // A niche is centred on each cell boundary along the wall. With cx0 = 170 these
                // lie at 212 and 254 on the right, and at 128 and 86 on the left.
                const float nx = cx0 + side * static_cast<float>(boundary) * 42.0f;
                long niche = 0, around = 0, line = 0;
                int niche_n = 0, around_n = 0, line_n = 0;
                for (std::uint32_t y = 0; y < raised.height; ++y)
                    for (std::uint32_t x = 0; x < raised.width; ++x) {
                        const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                        const float off = fx - nx;
                        const float u = (fx - cx0) / 42.0f;
                        // Skips the other side's wall, whose height is measured along a different
                        // edge.
                        if (u * side <= 0.0f) continue;
                        const float e2 = ((std::fabs(u) - 1.0f) * 22.0f + 97.4f) - fy;
                        // Keeps heights from 15.1 to 28.9, a strip through the middle of the
                        // niche. Of the line around height 15, only the part up to 16 is left.
                        if (std::fabs(e2 - 22.0f) > 6.9f) continue;
                        const bool on_line = std::fabs(15.0f - e2) < 1.0f;
                        const int v = brightness(raised.at(x, y));
                        // Up to 8 pixels from the centre counts as niche and from 11 to 19 as
                        // plain wall; the gap between them keeps the niche's border out of both
                        // averages.
                        if (std::fabs(off) <= 8.0f) {
                            if (on_line) line += v, ++line_n;
                            else niche += v, ++niche_n;
                            // Shaded twice: at most 255 * 0.96 * 0.55 in every channel.
                            if (!on_line) for (int k = 0; k < 3; ++k) { EXPECT_LE(raised.at(x, y)[k], 135) << c.name << " " << x << "," << y << " e2 " << e2; }
                        } else if (std::fabs(off) >= 11.0f && std::fabs(off) <= 19.0f) {
                            if (!on_line) around += v, ++around_n;
                        }
                    }
                // The counts are divisors below, so they must not be zero. The averages are
                // compared in whole numbers scaled by 10 against 7, which asks the niche to be
                // darker than 0.7 of the wall: with a wall average of 200 it must stay below 140,
                // and a shade of 0.55 gives 110.
                ASSERT_GT(niche_n, 0);
                ASSERT_GT(line_n, 0);
                // The niche is shaded by 0.55, its line not at all.
                EXPECT_LT(niche * 10 / niche_n, around * 7 / around_n) << c.name << " " << side << " " << boundary;
                EXPECT_GT(line * 10 / line_n, niche * 10 / niche_n) << c.name << " " << side << " " << boundary;
            }
        }
    }
}

TEST(Plateau, GrasslandRootsOnlyOnRaisedGround) {
    // Only the grassland's raised wall shows these two browns, so finding either one in a picture
    // stands for a root.
    const std::set<std::uint32_t> roots = {0x684c34, 0x483224};
    const auto count = [&](const Image& image) {
        int n = 0;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) {
                const Rgba p = image.at(x, y);
                n += roots.contains((p[0] << 16) | (p[1] << 8) | p[2]);
            }
        return n;
    };
    EXPECT_EQ(count(plateau_art(4, 3, 0, false)), 0);
    EXPECT_GT(count(plateau_art(4, 3, 0, true)), 0);
    // The rule for the forest's cliff must not give a root colour either, at 300 columns and the
    // first 29 pixels of depth.
    for (std::int32_t x = 0; x < 300; ++x) {
        for (float depth = 1.0f; depth < 30.0f; depth += 1.0f) {
            CliffPoint p = point(static_cast<float>(x), depth);
            const Rgba c = forest_cliff_color(p);
            EXPECT_FALSE(roots.contains((c[0] << 16) | (c[1] << 8) | c[2])) << x << " " << depth;
        }
    }
}

// Both sides must be at least 1; zero and negative sizes end the program with a message containing
// this text. Each call runs in a child process, so the test program itself goes on.
TEST(PlateauDeath, BlocksSmallerThanACellStop) {
    EXPECT_DEATH(plateau_art(0, 3, 1, true), "at least one cell");
    EXPECT_DEATH(plateau_art(3, 0, 3, false), "at least one cell");
    EXPECT_DEATH(plateau_image(-2, 1, 0), "at least one cell");
}

}  // namespace
