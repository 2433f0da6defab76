// Gusts, hooks, displacements and the capture-area art.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "colours.hpp"
#include "frame_checks.hpp"
#include "zorv_art/capture.hpp"
#include "zorv_art/displacements.hpp"
#include "zorv_art/gusts.hpp"
#include "zorv_art/hooks.hpp"

using namespace zorv_art;

namespace {

TEST(Movers, FrameCountsAndSizes) {
    // The lambdas below copy this palette into the shape list, so each entry carries its own.
    const capture::CapturePalette grey = capture::kGreyPalette;
    std::vector<FrameShape> shapes = {
        {"gust front", gusts::gust_front_frames, 4, 56, 56},
        {"twin shell", gusts::twin_shell_frames, 2, 18, 18},
        {"wind streak", gusts::wind_streak_frames, 4, 48, 48},
        {"hook", hooks::hook_frames, 2, 40, 40},
        {"rope", hooks::rope_frames, 1, 16, 16},
        {"stab", hooks::stab_frames, 4, 48, 48},
        {"hook bite", hooks::hook_bite_frames, 4, 40, 40},
        {"swap gate", displacements::swap_gate_frames, 8, 64, 64},
        {"toss slam", displacements::toss_slam_frames, 6, 80, 80},
        {"plus one", capture::plus_one_frames, 8, 40, 40},
    };
    // The low four bits of m set the four edge flags in order, so 0 to 15 cover every combination.
    // For example m = 5 (binary 0101) flags the first and third edges.
    for (unsigned m = 0; m < 16; ++m) {
        const CaptureEdges edges{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
        // The capture is by value because expect_shapes calls the function after the loop has
        // ended, when edges no longer exists. A reference would dangle.
        shapes.push_back({"area tile", [=] { return capture::area_tile_frames(edges, grey); }, 8, 88, 44});
    }
    for (const auto tag : {capture::PennantTag::Whole, capture::PennantTag::EmptyCloth, capture::PennantTag::ClothInside}) {
        shapes.push_back({"pennant", [=] { return capture::area_pennant_frames({tag, grey}); }, 4, 22, 40});
    }
    expect_shapes(shapes);
}

TEST(Movers, RopeHookAndStab) {
    const Image rope = hooks::rope_frames()[0];
    // This check looks at drawn pixels alone and would pass on an empty picture, which is why the
    // blank check follows it.
    each_drawn(rope, [](auto, auto, float dx, float, Rgba) { EXPECT_LE(std::fabs(dx), 5.0f); });
    EXPECT_FALSE(rope.is_blank());
    const std::vector<Image> hook = hooks::hook_frames();
    const Rgba glint = {255, 255, 250, 255};
    int differ = 0;
    // The two hook frames may differ only where frame 0 shows the glint colour. The count
    // afterwards makes sure that they do differ somewhere.
    for (std::uint32_t y = 0; y < 40; ++y) {
        for (std::uint32_t x = 0; x < 40; ++x) {
            if (hook[0].at(x, y) == hook[1].at(x, y)) continue;
            ++differ;
            EXPECT_EQ(hook[0].at(x, y), glint);
        }
    }
    EXPECT_GT(differ, 0);
    EXPECT_TRUE(hooks::hook_at(-1, -0.5f));   // the point
    EXPECT_TRUE(hooks::hook_at(-18.5f, 2));   // the eye
    EXPECT_FALSE(hooks::hook_at(-18.5f, 0));  // inside the eye
    EXPECT_FALSE(hooks::hook_at(5, 0));
    // Horizontal offset of the stab's tip in each frame. The glint may show in frames 1 and 2
    // only, so in a passing run just the entries 15 and 17 are compared, and each glint pixel must
    // lie within 5.1 pixels of its tip.
    const float tips[] = {2, 15, 17, 17};
    const std::vector<Image> stab = hooks::stab_frames();
    for (std::size_t i = 0; i < 4; ++i) {
        bool any = false;
        each_drawn(stab[i], [&](auto, auto, float dx, float dy, Rgba c) {
            if (c != glint) return;
            any = true;
            EXPECT_LT(std::hypot(dx - tips[i], dy), 5.1f);
        });
        // The flag is compared in both directions: frames 1 and 2 must have a glint, and frames 0
        // and 3 must not.
        EXPECT_EQ(any, i == 1 || i == 2) << i;
    }
}

TEST(Movers, WindStreaksLoopOverFortyEightPixels) {
    // Each frame moves the outer lanes 12 pixels right; the fourth step closes the loop.
    const std::vector<Image> frames = gusts::wind_streak_frames();
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Image& now = frames[i];
        const Image& next = frames[(i + 1) % 4];
        // These four rows belong to the outer lanes. The shift wraps at the picture's width, so
        // the pixel at x = 40 is looked for at (40 + 12) % 48 = 4 in the next frame, and frame 3
        // is compared with frame 0.
        for (const std::uint32_t y : {11u, 12u, 35u, 36u}) {
            for (std::uint32_t x = 0; x < 48; ++x) EXPECT_EQ(next.at((x + 12) % 48, y), now.at(x, y)) << i << " " << x << "," << y;
        }
    }
    EXPECT_TRUE(has(frames[0], Rgba{250, 254, 255, 250}));
}

TEST(Movers, SwapGateDashesAndBeam) {
    const std::vector<Image> gate = displacements::swap_gate_frames();
    // Frame 0: no ring and no beam, only dashes just outside radius 4.
    each_drawn(gate[0], [](auto, auto, float dx, float dy, Rgba c) {
        EXPECT_EQ(c, (Rgba{248, 240, 255, 255}));
        // The ring is an ellipse centred 8 pixels below the middle and half as high as it is wide,
        // so vertical distance counts double. Straight below that centre, dy = 10 gives g = 4, the
        // inner limit, and dy = 11.5 gives 7, which is already outside.
        const float e = 2.0f * (dy - 8.0f);
        const float g = std::sqrt(e * e + dx * dx);
        EXPECT_GE(g, 4.0f);
        EXPECT_LT(g, 7.0f);
    });
    EXPECT_FALSE(gate[0].is_blank());
    for (const Image& f : gate) {
        each_drawn(f, [](auto, auto, float, float, Rgba c) { EXPECT_GE(c[3], 13); });
    }
    EXPECT_TRUE(has(gate[4], Rgba{248, 240, 255, 255}));
}

TEST(Movers, CaptureTiles) {
    // The cell is a diamond with half axes 42 and 22 around (44, 22), cut slightly short at 0.985.
    // Pixel (44, 22) gives about 0.03 and is inside; pixel (0, 0) gives more than 1 and must be
    // clear.
    const auto inside = [](std::uint32_t x, std::uint32_t y) {
        const float g = x + 0.5f - 44.0f, h = y + 0.5f - 22.0f;
        return std::fabs(g) / 42.0f + std::fabs(h) / 22.0f <= 0.985f;
    };
    const capture::CapturePalette& grey = capture::kGreyPalette;
    const std::vector<Image> plain = capture::area_tile_frames({}, grey);
    const std::vector<Image> full = capture::area_tile_frames({true, true, true, true}, grey);
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::uint32_t y = 0; y < 44; ++y) {
            for (std::uint32_t x = 0; x < 88; ++x) {
                const Rgba p = plain[i].at(x, y);
                if (!inside(x, y)) {
                    EXPECT_EQ(p, kClear);
                    EXPECT_EQ(full[i].at(x, y), kClear);
                    continue;
                }
                // Two dot grids, each 8 by 4 pixels, are offset by half a step, so the dots are
                // staggered: (8, 4) and (12, 6) are dots, while (12, 4) is not.
                const bool dot = (x % 8 == 0 && y % 4 == 0) || (x % 8 == 4 && y % 4 == 2);
                EXPECT_EQ(p, (dot ? Rgba{255, 255, 255, 140} : Rgba{219, 219, 219, 72}));
            }
        }
    }
    // All four borders: the line runs along every side.
    const Rgba line = {64, 64, 64, 255};
    bool sides[2][2] = {};  // [lower][right]
    // The signs of the offsets sort each border pixel into one of four quadrants, and every
    // quadrant must receive at least one. A side that was left out would leave its entry false.
    each_drawn(full[0], [&](auto, auto, float g, float h, Rgba c) {
        if (c == line) sides[h > 0][g > 0] = true;
    });
    EXPECT_TRUE(sides[0][0] && sides[0][1] && sides[1][0] && sides[1][1]);
    EXPECT_FALSE(has(plain[0], line));
    // The band brightens past p = 0.5: frames 3, 4 and 5.
    for (std::size_t i = 0; i < 8; ++i) {
        // Frames 2 and 6 have a glow of 105 = 0.5 x 90 + 60, so they sit at the threshold and stay
        // dim. The check is an equality, so a bright pixel in the wrong frame fails as surely as a
        // missing one.
        EXPECT_EQ(has(full[i], Rgba{255, 255, 255, 255}), i >= 3 && i <= 5) << i;
        EXPECT_EQ(has(full[i], Rgba{219, 219, 219, 255}), !(i >= 3 && i <= 5)) << i;
    }
    const int glows[] = {60, 73, 105, 136, 150, 136, 105, 73};  // p x 90 + 60
    for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(has(full[i], Rgba{219, 219, 219, std::uint8_t(glows[i])})) << i;
}

TEST(Movers, PennantsAndPlusOne) {
    // Each entry has unequal channels, so a red pixel cannot be mistaken for one of the greys
    // expected in the inner cloth.
    const capture::CapturePalette red = {{{90, 20, 20}, {150, 40, 40}, {210, 70, 60}, {250, 130, 110}}};
    const std::vector<Image> whole = capture::area_pennant_frames({capture::PennantTag::Whole, red});
    EXPECT_NE(whole[0], whole[2]);
    // Half a turn apart: frame 2's wave is frame 0's upside down along the cloth.
    const std::vector<Image> empty = capture::area_pennant_frames({capture::PennantTag::EmptyCloth, red});
    const std::vector<Image> inner = capture::area_pennant_frames({capture::PennantTag::ClothInside, red});
    // Palette entries 1 to 3 make up the cloth's fill. Entry 0 is left out, so where the whole
    // pennant shows it, the empty one must show it too.
    const std::set<Rgba> cloth = {{150, 40, 40, 255}, {210, 70, 60, 255}, {250, 130, 110, 255}};
    // The inner cloth comes out in grey even though it is asked for with the red palette.
    const std::set<Rgba> grey_cloth = {{184, 184, 184, 255}, {219, 219, 219, 255}, {255, 255, 255, 255}};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::uint32_t y = 0; y < 40; ++y) {
            for (std::uint32_t x = 0; x < 22; ++x) {
                const Rgba w = whole[i].at(x, y), e = empty[i].at(x, y), n = inner[i].at(x, y);
                // The empty cloth is the whole pennant without the cloth's fill.
                EXPECT_EQ(e, cloth.contains(w) ? kClear : w) << x << "," << y;
                if (n[3] != 0) {
                    EXPECT_TRUE(grey_cloth.contains(n));
                    EXPECT_TRUE(cloth.contains(w));  // an inner cloth pixel is a filled cloth pixel of the whole
                }
            }
        }
        EXPECT_FALSE(inner[i].is_blank());
    }
    // The "+1" keeps its shape while it rises and fades.
    const std::vector<Image> plus = capture::plus_one_frames();
    // Collects the pixels whose red channel is 255 and measures their rows from the topmost one,
    // so a picture that has only moved up gives the same list. Alpha is not compared, which lets
    // the fade pass. The start value 99 lies below the last row, 39, so the first pixel found
    // replaces it.
    const auto shape = [](const Image& f) {
        std::vector<std::pair<int, int>> cells;
        int top = 99;
        each_drawn(f, [&](std::uint32_t x, std::uint32_t y, float, float, Rgba c) {
            if (c[0] == 255) cells.emplace_back(int(x), int(y)), top = std::min(top, int(y));
        });
        for (auto& c : cells) c.second -= top;
        return cells;
    };
    // Frame 4 is the reference for the three frames after it.
    for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(shape(plus[i]), shape(plus[4])) << i;
    // With the shape held equal, the last two frames must still differ, so the motion or the fade
    // goes on to the end.
    EXPECT_NE(plus[6], plus[7]);
}

}  // namespace
