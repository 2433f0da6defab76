/*
 * Checks the water, lava and ice animations pixel by pixel against rules worked out again in the
 * tests. The small helpers count pixels by place and colour, and depth gives a fall pixel's
 * distance below the sloping edge. Most tests build a list of frames, then ask in which frames a
 * colour appears or where it may lie. Formulas for edges, fades and bubble paths are repeated
 * here, so a change to the painted geometry needs the same change in these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "zorv_art/stream.hpp"

#include "colours.hpp"

namespace zorv_art::stream {
namespace {

// Visits every pixel and adds the predicate's true or false as 1 or 0. Tests use a count of 0 to
// say that nothing breaks a rule.
int count(const Image& image, const std::function<bool(std::uint32_t, std::uint32_t, Rgba)>& where) {
    int n = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) n += where(x, y, image.at(x, y));
    return n;
}
// Compares the colour without its alpha, so faded pixels count too. Pixels with alpha 0 are left
// out, whatever colour they hold.
int count_colour(const Image& image, std::uint32_t c) {
    return count(image, [&](std::uint32_t, std::uint32_t, Rgba p) { return p[3] != 0 && rgb(p) == c; });
}

// The depth of a fall pixel below its sloping top edge.
float depth(std::uint32_t px, std::uint32_t py, std::uint8_t side) {
    // f runs from 0 to 1 over columns 1 to 42, and the top edge drops 22 pixels along it, to the
    // right for side 1 and to the left for side 0. Pixel (20, 11) on side 1 has f = 19.5 / 42 =
    // 0.464, so its depth is 11.5 - 10.21 = 1.29.
    const float f = ((px + 0.5f) - 1.0f) / 42.0f;
    return (py + 0.5f) - 22.0f * (side != 0 ? f : 1.0f - f);
}

TEST(StreamAnimations, CountsAndSizes) {
    struct Case { const char* name; std::vector<Image> frames; std::size_t count; std::uint32_t w, h; };
    const Case cases[] = {
        {"falls", fall_frames(0, 1, 0), 12, 44, 90},
        {"sources", source_frames(1, 2, 1), 12, 44, 68},
        {"splash", splash_frames(), 8, 64, 64},
        {"wade", {wade_image(2)}, 1, 60, 24},
        {"bubbles", bubble_frames(), 8, 48, 48},
        {"lava burst", lava_burst_frames(), 9, 64, 64},
        {"melt", melt_frames(), 7, 88, 72},
        {"glaze", glaze_frames(), 7, 88, 72},
    };
    for (const Case& c : cases) {
        // ASSERT stops here on a wrong count, before the sizes are checked.
        ASSERT_EQ(c.frames.size(), c.count) << c.name;
        for (const Image& f : c.frames) {
            EXPECT_EQ(f.width, c.w) << c.name;
            EXPECT_EQ(f.height, c.h) << c.name;
            EXPECT_FALSE(f.wrap);
        }
    }
}

TEST(Falls, OneFrameIsTheSameAsTheList) {
    const auto frames = fall_frames(2, 3, 1);
    // A single frame made alone must equal the one in the list, so painting cannot depend on the
    // frames made before it.
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(fall_frame(2, 3, 1, i), frames[i]) << i;
    EXPECT_EQ(fall_frame(3, 4, 0, 5), fall_frames(3, 4, 0)[5]);
}

TEST(Falls, TopEdgesMirrorAcrossTheSides) {
    const auto first_rows = [](const Image& f) {
        // -1 marks a column with nothing drawn. It also drives the inner loop, which stops as soon
        // as the column has its first drawn row.
        std::vector<int> rows(44, -1);
        for (std::uint32_t x = 0; x < 44; ++x)
            for (std::uint32_t y = 0; y < 90 && rows[x] < 0; ++y)
                if (f.at(x, y)[3] != 0) rows[x] = static_cast<int>(y);
        return rows;
    };
    const auto side0 = first_rows(fall_frames(0, 1, 0)[0]), side1 = first_rows(fall_frames(0, 1, 1)[0]);
    EXPECT_EQ(side1[0], -1);
    EXPECT_EQ(side1[43], -1);
    EXPECT_EQ(side1[1], 0);
    // At column 42 the edge lies at 22 * 41.5 / 42 = 21.74. The centre of row 21, at 21.5, is
    // still above it, so row 22 is the first one drawn.
    EXPECT_EQ(side1[42], 22);
    // The mirror takes in the empty outer columns as well: column 0 pairs with 43.
    for (int x = 0; x < 44; ++x) EXPECT_EQ(side0[x], side1[43 - x]) << x;
}

TEST(Falls, LipsDepthAndShading) {
    struct Case { std::uint8_t biome, kind; Rgba lip; };
    // Biome 2 is listed with two kinds, and kind 1 with two biomes: the lip of kind 1 changes with
    // the biome.
    const Case cases[] = {
        {1, 2, hex(0xfcd87a)}, {0, 1, hex(0xceeade)}, {2, 1, hex(0xe8f4fc)}, {2, 3, hex(0xe8eef8)}, {3, 4, hex(0xa870f4)}};
    for (const Case& c : cases) {
        for (std::uint8_t side : {0, 1}) {
            const auto frames = fall_frames(c.biome, c.kind, side);
            // Two frames far apart, so a lip that moved with the flow would be caught.
            for (std::uint32_t i : {0u, 7u}) {
                const Image& f = frames[i];
                for (std::uint32_t y = 0; y < 90; ++y)
                    for (std::uint32_t x = 0; x < 44; ++x) {
                        const float g = depth(x, y, side);
                        const Rgba p = f.at(x, y);
                        // The fall is 64 deep. With the 22 pixel slope it ends at 86 at most,
                        // inside the 90 rows. Columns 0 and 43 stay empty as a border.
                        if (x == 0 || x == 43 || g < 0.0f || g > 64.0f) {
                            EXPECT_EQ(p[3], 0) << int(c.kind) << " " << x << "," << y;
                            continue;
                        }
                        const float lip = c.kind == 4 ? 1.5f : 2.0f;
                        // Side 1 is the shaded one: each channel is multiplied by 0.84 and cut to
                        // a whole number, while the alpha stays at 255.
                        const Rgba expected = side == 1 ? Rgba{static_cast<std::uint8_t>(c.lip[0] * 0.84f),
                                                               static_cast<std::uint8_t>(c.lip[1] * 0.84f),
                                                               static_cast<std::uint8_t>(c.lip[2] * 0.84f), 255}
                                                        : c.lip;
                        if (g < lip) { EXPECT_EQ(p, expected) << int(c.kind) << " side " << int(side) << " " << x << "," << y; }
                        // Kind 4 has a thinner lip with a dark band under it, down to depth 3.
                        // Shading turns its 26, 22, 38 into 21, 18, 31.
                        if (c.kind == 4 && g >= 1.5f && g < 3.0f) {
                            EXPECT_EQ(p, side == 1 ? (Rgba{21, 18, 31, 255}) : hex(0x1a1626));
                        }
                    }
            }
        }
    }
    // Written as plain numbers, so the shading is also checked without the formula above. The
    // pixel's depth is 1.29, inside the lip of 2, and 252, 216, 122 times 0.84 gives 211, 181, 102
    // after the cut.
    EXPECT_EQ(fall_frames(1, 2, 1)[0].at(20, 11), (Rgba{211, 181, 102, 255}));
}

TEST(Falls, TheAbyssFadesIntoCheckerboardHoles) {
    const Image f = fall_frames(3, 4, 0)[3];
    int holes = 0;
    for (std::uint32_t y = 0; y < 90; ++y)
        for (std::uint32_t x = 1; x < 43; ++x) {
            const float g = depth(x, y, 0);
            if (g < 0.0f || g > 64.0f) continue;
            const Rgba p = f.at(x, y);
            if (g <= 42.0f) { EXPECT_EQ(p[3], 255) << x << "," << y; }
            // Full alpha down to depth 42, then a straight fade to 0 at depth 64. Half way, at 53,
            // it gives 127.
            const auto alpha = static_cast<std::uint8_t>(255.0f * std::fmin(std::fmax((g - 42.0f) / -22.0f + 1.0f, 0.0f), 1.0f));
            if (g > 3.0f) {
                // Once the alpha is 59 or less, from a depth of about 58.8, pixels with an even x
                // + y are dropped and the rest keep their faded alpha.
                const bool hole = alpha <= 59 && (x + y) % 2 == 0;
                EXPECT_EQ(p[3], hole ? 0 : alpha) << x << "," << y;
                holes += hole;
            }
        }
    EXPECT_GT(holes, 20);
}

TEST(Falls, IcefallDripsOnlyInTheMiddleColumnOfEachThree) {
    for (std::uint32_t x = 0; x < 44; ++x) {
        // The whole number divisions group the columns: three neighbours share one end of the ice,
        // and two share one foot.
        const float end = 50.0f - 12.0f * lattice_hash(700, static_cast<std::int32_t>(x / 3), 0);
        const float foot = 53.0f + 3.0f * lattice_hash(700, static_cast<std::int32_t>(x / 2), 1);
        for (float g = end + 0.25f; g <= foot; g += 0.25f) {
            const auto c = icefall_color(x, 20, g, 0.25f);
            // Below the end of the ice only the middle column of three goes on, for 5 more pixels.
            // The other two must give no colour right from the first step of 0.25.
            if (x % 3 == 1 && (g - end) / 5.0f < 1.0f) {
                EXPECT_EQ(c, hex(0x86b2d4)) << x << " " << g;
            } else {
                EXPECT_EQ(c, std::nullopt) << x << " " << g;
            }
        }
    }
}

TEST(Sources, CaveAndOutflowStayInTheMouth) {
    for (std::uint8_t side : {0, 1}) {
        const Image f = source_frames(2, 1, side)[4];
        EXPECT_GT(count_colour(f, 0x1a2442), 20);  // the tundra's cave rim
        EXPECT_GT(count_colour(f, 0xe8f4fc), 5);   // its bright water
        for (std::uint32_t y = 0; y < 68; ++y)
            for (std::uint32_t x = 0; x < 44; ++x) {
                const float fx = ((x + 0.5f) - 1.0f) / 42.0f;
                // Height above the sloping lower edge, so it grows upwards. On side 1 the edge is
                // near row 68 at the left and 22 higher at the right. Pixels below the edge or
                // more than 18.5 above it must be empty.
                const float g = (68.0f - 22.0f * (side != 0 ? fx : 1.0f - fx)) - (y + 0.5f);
                if (g < 0.0f || g > 18.5f) { EXPECT_EQ(f.at(x, y)[3], 0) << x << "," << y; }
            }
    }
}

TEST(Splash, ColumnAndDropletsEnd) {
    const auto frames = splash_frames();
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(count_colour(frames[i], 0xf0fcf6) > 0, i < 6) << i;
    int droplets = 0;
    // The droplets are added up over the frames, so one frame without them does not fail. Only the
    // last frame must have none.
    for (std::uint32_t i = 0; i < 7; ++i) droplets += count_colour(frames[i], 0x9cd8de);
    EXPECT_GT(droplets, 0);
    EXPECT_EQ(count_colour(frames[7], 0x9cd8de), 0);
}

TEST(Wade, RingColoursByBiome) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        const Image w = wade_image(biome);
        const std::uint32_t bright = biome == 2 ? 0xe8f4fc : 0xceeade, pale = biome == 2 ? 0xa0c0d4 : 0x9cd8de;
        EXPECT_GT(count_colour(w, bright), 0);
        EXPECT_GT(count_colour(w, pale), 0);
        for (std::uint32_t y = 0; y < 24; ++y)
            for (std::uint32_t x = 0; x < 60; ++x) {
                // Scales the 60 by 24 image to a unit circle, so m = 1 is the ellipse that touches
                // its sides. The ring lies between 0.82 and 1.
                const float h = ((y + 0.5f) - 12.0f) / 12.0f, a = ((x + 0.5f) - 30.0f) / 30.0f;
                const float m = std::sqrt(a * a + h * h);
                const Rgba p = w.at(x, y);
                // Inside the ring the upper part stays open: h < -0.2 means rows 0 to 9. The lower
                // inside is not checked here.
                if (m > 1.0f || (m <= 0.82f && h < -0.2f)) { EXPECT_EQ(p[3], 0); }
                else if (m > 0.82f) { EXPECT_TRUE(rgb(p) == bright || rgb(p) == pale) << x << "," << y; }
            }
    }
}

TEST(Bubbles, RiseFromBelowAndVanishInTurn) {
    const auto frames = bubble_frames();
    EXPECT_EQ(count(frames[0], [](std::uint32_t, std::uint32_t y, Rgba p) { return p[3] != 0 && y < 24; }), 0);
    EXPECT_GT(count(frames[0], [](std::uint32_t, std::uint32_t, Rgba p) { return p[3] != 0; }), 40);
    // Frame 7: only bubbles 0 to 2, whose centres and radii are known.
    const float t = 1.0f;
    struct B { float x, y, r; };
    // Centres are relative to the middle of the canvas at (24, 24), with y negative upwards. At t
    // = 1 the first bubble is at y = 14 - 0.5 * 38 = -5 and the third at 14 - 0.74 * 38 = -14.12.
    const B kept[3] = {{2 * std::sin(9 * t) - 9, 14 - 0.5f * (30 * t + 8), 1.6f},
                       {2 * std::sin(9 * t + 1) - 4.5f, 17 - 0.62f * (30 * t + 8), 2.4f},
                       {2 * std::sin(9 * t + 2), 14 - 0.74f * (30 * t + 8), 3.2f}};
    EXPECT_EQ(count(frames[7],
                    [&](std::uint32_t x, std::uint32_t y, Rgba p) {
                        // Counts drawn pixels that belong to none of the three bubbles, with 0.8
                        // of slack around each radius. A fourth bubble still present would show up
                        // here.
                        if (p[3] == 0) return false;
                        for (const B& b : kept)
                            if (std::hypot(x + 0.5f - 24 - b.x, y + 0.5f - 24 - b.y) < b.r + 0.8f) return false;
                        return true;
                    }),
              0);
}

TEST(LavaBurst, TheLastFrameIsSmokeAndSparks) {
    const Image last = lava_burst_frames()[8];
    // These counts ignore alpha, so lava that had merely faded would still fail.
    for (std::uint32_t c : {0xfcd87au, 0xe67c34u, 0xc05024u}) EXPECT_EQ(count_colour(last, c), 0);
    EXPECT_GT(count(last, [](std::uint32_t, std::uint32_t, Rgba p) { return p == hex(0x3a2e2e, 40); }), 0);
    EXPECT_EQ(count(last, [](std::uint32_t, std::uint32_t, Rgba p) {
                  return p[3] != 0 && p != hex(0x3a2e2e, 40) && p != hex(0xfff4c4);
              }),
              0);
    const Image first = lava_burst_frames()[0];
    EXPECT_EQ(count_colour(first, 0x3a2e2e), 0);
    EXPECT_GT(count_colour(first, 0xe67c34), 0);
}

TEST(Melt, EmbersAndSmokeByFrame) {
    const auto frames = melt_frames();
    for (std::uint32_t a = 0; a < 7; ++a) {
        // The a != 3 sets the count to 0 for frame 3, so this colour may appear there without
        // counting as embers.
        const int embers = count(frames[a], [&](std::uint32_t, std::uint32_t, Rgba p) { return p == hex(0xfff4c4) && a != 3; });
        const int smoke = count_colour(frames[a], 0x3a2e2e);
        EXPECT_EQ(embers > 0, a == 2 || a == 4 || a == 5) << a;
        EXPECT_EQ(smoke > 0, a >= 4) << a;
    }
    // Frame 2's embers sit 2 pixels above the tile centre (row 50).
    EXPECT_EQ(count(frames[2], [](std::uint32_t, std::uint32_t y, Rgba p) { return p == hex(0xfff4c4) && (y < 47 || y > 48); }), 0);
    // The tile's centre holds smoke in the last frame, at the faint alpha of 40.
    EXPECT_EQ(frames[6].at(44, 50)[3], 40);
}

TEST(Glaze, SparklesAndSheetByFrame) {
    const auto frames = glaze_frames();
    for (std::uint32_t a = 0; a < 7; ++a) {
        const int sparkles = count_colour(frames[a], 0xfafdff);
        // The sheet has two colours, so both are added before asking whether it shows.
        const int sheet = count_colour(frames[a], 0xbedef0) + count_colour(frames[a], 0xd6e8f4);
        EXPECT_EQ(sparkles > 0, a >= 3 && a <= 5) << a;
        EXPECT_EQ(sheet > 0, a >= 3) << a;
    }
    // The last frame has one alpha throughout: a pixel is either empty or at 50.
    EXPECT_EQ(count(frames[6], [](std::uint32_t, std::uint32_t, Rgba p) { return p[3] != 0 && p[3] != 50; }), 0);
    EXPECT_GT(count_colour(frames[0], 0xe8f4fc), 0);
}

TEST(Reshape, AboveTheTileOnlyWhatRises) {
    std::vector<Image> all = melt_frames();
    for (Image& g : glaze_frames()) all.push_back(g);
    for (const Image& f : all)
        EXPECT_EQ(count(f,
                        [](std::uint32_t, std::uint32_t y, Rgba p) {
                            // The canvas is 72 high and the tile 44, which leaves 28 rows above
                            // it. Rows 0 to 28 may hold only the sparkle, ember and smoke colours.
                            if (y > 28 || p[3] == 0) return false;
                            const std::uint32_t c = rgb(p);
                            return c != 0xfafdff && c != 0xfff4c4 && c != 0x3a2e2e;
                        }),
                  0);
}

TEST(ReshapeDeath, FramesStopAtSix) {
    // There are seven frames, 0 to 6. Both ways of calling must refuse 7, with and without the
    // progress value.
    EXPECT_DEATH(reshape_frame(7, 7.0f / 6.0f), "0 to 6");
    EXPECT_DEATH(reshape_frame(std::uint64_t{7}), "0 to 6");
}

}  // namespace
}  // namespace zorv_art::stream
