/*
 * Checks the rules that the lowland pictures, overlays, canvas and previews must keep, whatever
 * their exact pixels are. Each biome's ground is a pure function of x and y, so a test can
 * recompute it and tell props apart from the ground beneath. Noise fields are likewise recomputed
 * to show that lava and lake-side marks stay where they belong. The canvas tests cover rounding,
 * clipping and blending, which the preview tests at the end build on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "zorv_art/preview.hpp"
#include "zorv_art/stream.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

#include "colours.hpp"

namespace {

using namespace zorv_art;


using GroundRule = Rgba (*)(std::uint32_t, std::uint32_t);
// Indexed by biome number, so the order matters: forest, volcanic, tundra, void.
const GroundRule kGround[4] = {forest_lowland_color, volcanic::lowland_color, tundra::lowland_color,
                               void_stage::lowland_color};

TEST(Lowland, GroundRulesRepeatAcrossBothEdges) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        const GroundRule rule = kGround[biome];
        // The ground repeats every 384 pixels across and 192 down. Comparing the rows next to the
        // top and bottom edges with those one period further on shows that the picture tiles
        // without a seam, and the next loop does the same for the columns.
        for (std::uint32_t x = 0; x < 384; ++x)
            for (std::uint32_t y : {0u, 1u, 190u, 191u}) EXPECT_EQ(rule(x, y), rule(x, y + 192)) << int(biome) << " " << x << "," << y;
        for (std::uint32_t y = 0; y < 192; ++y)
            for (std::uint32_t x : {0u, 1u, 382u, 383u}) EXPECT_EQ(rule(x, y), rule(x + 384, y)) << int(biome) << " " << x << "," << y;
    }
}

TEST(Lowland, PictureIsTheGroundUnderItsProps) {
    for (std::uint8_t biome : {0, 4, 255, 1, 2, 3}) {
        const Image image = lowland_image(biome);
        ASSERT_EQ(image.width, 384u);
        ASSERT_EQ(image.height, 192u);
        EXPECT_FALSE(image.wrap);
        // Biome numbers of 4 and above fall back to biome 0, which is why 4 and 255 are in the
        // list.
        const GroundRule rule = kGround[biome < 4 ? biome : 0];
        int props = 0, left = 0, right = 0, top = 0, bottom = 0;
        for (std::uint32_t y = 0; y < 192; ++y)
            for (std::uint32_t x = 0; x < 384; ++x) {
                // A prop pixel is one that differs from the bare ground. Prop pixels that happen
                // to match the ground are missed, so the count is a lower bound.
                const bool prop = image.at(x, y) != rule(x, y);
                props += prop;
                left += prop && x == 0;
                right += prop && x == 383;
                top += prop && y == 0;
                bottom += prop && y == 191;
            }
        EXPECT_GT(props, 300) << int(biome);
        // Props wrap round the picture: some reach an edge.
        EXPECT_GT(left + right + top + bottom, 0) << int(biome);
    }
    EXPECT_EQ(lowland_image(7), lowland_image(0));
}

TEST(Lowland, VolcanicLavaOnlyWhereBothFieldsPass) {
    const std::set<std::uint32_t> lava = {0xec9648, 0xbc4e24, 0x48221c};
    int seen = 0;
    for (std::uint32_t y = 0; y < 192; ++y)
        for (std::uint32_t x = 0; x < 384; ++x) {
            // This checks one direction only: lava implies that both fields pass. Ground where
            // both pass need not be lava.
            if (!lava.contains(rgb(volcanic::lowland_color(x, y)))) continue;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Four noise cells of 96 by 48 pixels span 384 by 192, exactly one picture, which is
            // what lets the field tile.
            EXPECT_GT(periodic_noise(fx / 96.0f, fy / 48.0f, 4, 167), 0.64f) << x << "," << y;
            EXPECT_GT(periodic_noise(fx / 96.0f, fy / 48.0f, 4, 164), 0.4f) << x << "," << y;
            ++seen;
        }
    // Without this count the test would pass on a picture that had no lava at all.
    EXPECT_GT(seen, 50);
}

TEST(Lowland, TundraRocksAndBrushStayOffTheLakes) {
    int marks = 0;
    for (std::uint32_t y = 0; y < 192; ++y)
        for (std::uint32_t x = 0; x < 384; ++x) {
            const std::uint32_t c = rgb(tundra::lowland_color(x, y));
            if (c != 0x1e2846 && c != 0x404250 && c != 0xb2bcd0) continue;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // The field mixes a coarse noise with a finer one, weighted 0.6 and 0.4. The fine one
            // has 16 cells of 24 by 12 pixels, so it repeats at the same picture size as the
            // coarse one.
            const float q = 0.6f * periodic_noise(fx / 96.0f, fy / 48.0f, 4, 202) + 0.4f * periodic_noise(fx / 24.0f, fy / 12.0f, 16, 202);
            EXPECT_LT(q, 0.6f) << x << "," << y;
            ++marks;
        }
    EXPECT_GT(marks, 20);
}

TEST(Lowland, VoidRockGlintsAreTwoPixelsTall) {
    const Image image = lowland_image(3);
    int glints = 0, paired = 0;
    for (std::uint32_t y = 0; y < 192; ++y)
        for (std::uint32_t x = 0; x < 384; ++x) {
            const std::uint32_t c = rgb(image.at(x, y));
            if (c != 0x50dcd0 && c != 0xa870f4) continue;
            const auto same = [&](std::uint32_t yy) { return rgb(image.at(x, yy % 192)) == c; };
            // Row y + 191, taken modulo 192, is the row above. Written this way, y = 0 reaches row
            // 191 without unsigned underflow, and glints that wrap round the picture still pair
            // up.
            paired += same(y + 1) || same(y + 191);
            ++glints;
        }
    // A rock drawn later may cover one pixel of an earlier glint.
    EXPECT_GT(glints, 4);
    // At least three quarters must be paired, written without division: 8 glints need 6 paired
    // pixels.
    EXPECT_GE(paired * 4, glints * 3);
}

TEST(Overlays, OneColourThatRepeats) {
    // A non-zero corner marks a vignette, whose corners must have exactly that alpha. Zero marks a
    // shadow or haze, which skips the corner check. cap is the highest alpha allowed anywhere in
    // the image.
    struct Case { const char* name; Image image; std::uint32_t w, h; Rgb colour; std::uint8_t corner, cap; };
    const Case cases[] = {
        {"vignette", vignette_image(), 160, 100, {0x0c, 0x22, 0x1c}, 190, 190},
        {"void vignette", void_stage::void_vignette_image(), 160, 100, {0x06, 0x04, 0x0c}, 232, 232},
        {"cloud shadow", cloud_shadow_image(), 140, 75, {0x08, 0x1a, 0x14}, 0, 95},
        {"void haze", void_stage::void_haze_image(), 160, 90, {0x78, 0x4c, 0xc4}, 0, 70},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.image.wrap) << c.name;
        ASSERT_EQ(c.image.width, c.w);
        ASSERT_EQ(c.image.height, c.h);
        int max_alpha = 0;
        for (std::uint32_t y = 0; y < c.h; ++y)
            for (std::uint32_t x = 0; x < c.w; ++x) {
                const Rgba p = c.image.at(x, y);
                // Fully transparent pixels must carry the colour too.
                EXPECT_EQ((Rgb{p[0], p[1], p[2]}), c.colour) << c.name;
                max_alpha = std::max<int>(max_alpha, p[3]);
                // Pixel centres are mapped to the range -1 to 1 on both axes, so the distance test
                // below describes an ellipse that fits the image's shape.
                const float u = ((x + 0.5f) / c.w) * 2 - 1, v = ((y + 0.5f) / c.h) * 2 - 1;
                // The first letter singles out the cloud shadow, the one case that must be fully
                // clear beyond radius 1.05.
                if (c.name[0] == 'c' && std::sqrt(u * u + v * v) >= 1.05f) { EXPECT_EQ(p[3], 0) << x << "," << y; }
            }
        EXPECT_LE(max_alpha, c.cap) << c.name;
        EXPECT_GT(max_alpha, 0) << c.name;
        // The vignettes must be clear at the centre. For the other two the expected value is the
        // pixel itself, so nothing is demanded of it.
        EXPECT_EQ(c.image.at(c.w / 2, c.h / 2)[3], c.corner == 0 ? c.image.at(c.w / 2, c.h / 2)[3] : 0) << c.name;
        if (c.corner != 0) {
            for (const auto& [x, y] : {std::pair{0u, 0u}, {c.w - 1, 0u}, {0u, c.h - 1}, {c.w - 1, c.h - 1}})
                EXPECT_EQ(c.image.at(x, y)[3], c.corner) << c.name;
        }
    }
}

TEST(Canvas, DrawRoundsClipsAndBlends) {
    // The canvas holds three floats per pixel and no alpha, row by row, here 4 by 3 pixels filled
    // with 100.
    preview::Canvas canvas{std::vector<float>(4 * 3 * 3, 100.0f), 4, 3};
    Image dot = Image::blank(2, 1);
    dot.set(0, 0, {200, 50, 0, 255});
    dot.set(1, 0, {0, 0, 0, 0});
    const auto at = [&](std::uint32_t x, std::uint32_t y, std::size_t k) { return canvas.pixels[(y * 4 + x) * 3 + k]; };
    canvas.draw(dot, 1.4f, 0.5f);  // lands on (1, 1)
    EXPECT_EQ(at(1, 1, 0), 200.0f);
    EXPECT_EQ(at(1, 1, 1), 50.0f);
    EXPECT_EQ(at(2, 1, 0), 100.0f);  // alpha 0 leaves it
    // Halves round away from zero, so -0.5 becomes column -1 and 3.5 below becomes column 4, one
    // past the last.
    canvas.draw(dot, -0.5f, -3.0f);  // wholly off the canvas: clipped
    canvas.draw(dot, 3.5f, 2.0f);    // (4, 2): off the right edge
    canvas.draw(dot, -1.0f, 2.0f);   // the transparent pixel lands on (0, 2)
    // Dividing the float index by 3 gives the pixel. Pixel 5, at (1, 1), is the one place the
    // draws so far may have changed.
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i)
        if (i / 3 != 1 * 4 + 1) { EXPECT_EQ(canvas.pixels[i], 100.0f) << i; }
    Image half = Image::blank(1, 1);
    half.set(0, 0, {0, 255, 100, 51});
    canvas.draw(half, 3.0f, 0.0f);
    // Alpha 51 is 51 / 255 = 0.2, so 100 keeps 80. Adding a fifth of the source's 0, 255 and 100
    // gives 80, 131 and 100.
    EXPECT_FLOAT_EQ(at(3, 0, 0), 80.0f);
    EXPECT_FLOAT_EQ(at(3, 0, 1), 131.0f);
    EXPECT_FLOAT_EQ(at(3, 0, 2), 100.0f);
}

TEST(Canvas, PlacesOnTheBlockRoundOnlyWhenDrawn) {
    // Positions computed as the preview does, rounded by draw alone.
    struct Case { float x, y; std::int64_t ex, ey; };
    std::vector<Case> cases;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // For c = 1, r = 0 the centre is (212, 119.4). The first case then asks for (168,
            // 97.4), which must land on pixel (168, 97). The fraction 0.4 survives until draw
            // rounds it.
            const float cx = 170.0f + static_cast<float>(c - r) * 42.0f, cy = 97.4f + static_cast<float>(c + r) * 22.0f;
            cases.push_back({cx - 44.0f, cy - 22.0f, (c - r) * 42 + 126, (c + r) * 22 + 75});
            cases.push_back({cx - 32.0f, cy - 44.0f, (c - r) * 42 + 138, (c + r) * 22 + 53});
            if (r == 2) cases.push_back({cx - 43.0f, cy, (c - 2) * 42 + 127, (c + 2) * 22 + 97});
        }
    Image dot = Image::blank(1, 1);
    dot.set(0, 0, {255, 255, 255, 255});
    for (const Case& k : cases) {
        // Each case gets a new canvas, so a dot from an earlier case cannot satisfy a later one.
        preview::Canvas canvas = preview::Canvas::over_valley(4, 3, 0, Image{});
        ASSERT_EQ(canvas.width, 382u);
        ASSERT_EQ(canvas.height, 321u);
        canvas.draw(dot, k.x, k.y);
        EXPECT_EQ(canvas.pixels[(static_cast<std::size_t>(k.ey) * 382 + static_cast<std::size_t>(k.ex)) * 3], 255.0f) << k.x << "," << k.y;
    }
}

TEST(Preview, SizesAndTheValleyGivenOrMade) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        const Image valley = lowland_image(biome);
        const Image preview_image = preview::map_preview_image(biome);
        const Image badge = preview::avatar_backdrop_image(biome);
        EXPECT_EQ(preview_image.width, 107u);
        EXPECT_EQ(preview_image.height, 95u);
        EXPECT_EQ(badge.width, 112u);
        EXPECT_EQ(badge.height, 112u);
        EXPECT_FALSE(preview_image.wrap || badge.wrap);
        // Passing in the biome's own lowland must give the same picture as letting the function
        // make it.
        EXPECT_EQ(preview::map_preview_image(biome, valley), preview_image) << int(biome);
        EXPECT_EQ(preview::avatar_backdrop_image(biome, valley), badge) << int(biome);
        // The badge is clear in its corner, has the dark rim colour at the top middle and is
        // opaque at its centre.
        EXPECT_EQ(badge.at(0, 0)[3], 0);
        EXPECT_EQ(badge.at(56, 1), (Rgba{0x0c, 0x22, 0x1c, 255}));
        EXPECT_EQ(badge.at(56, 56)[3], 255);
        EXPECT_EQ(preview_image.at(50, 50)[3], 255);
    }
    const preview::Canvas small = preview::Canvas::over_valley(1, 1, 2);
    // The size grows with columns plus rows, by 42 across and 22 down for each. From 1 by 1 to 4
    // by 3 is five steps: 172 + 210 = 382 and 211 + 110 = 321, the size seen above.
    EXPECT_EQ(small.width, 172u);
    EXPECT_EQ(small.height, 211u);
}

TEST(Preview, StreamGridsOfEachMap) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        const auto kinds = preview::stream_kinds(biome);
        const auto tiles = stream::stream_tiles(biome, 4, 3, kinds);
        // The stream fills columns 1 and 2 through three rows, which makes 6 tiles. The void map
        // has 4, because its middle row is empty.
        EXPECT_EQ(tiles.size(), biome == 3 ? 4u : 6u);
        int front = 0;
        for (const auto& t : tiles) {
            EXPECT_TRUE(t.along_rows);
            EXPECT_TRUE(t.column == 1 || t.column == 2);
            front += t.row == 2;
        }
        EXPECT_EQ(front, 2);
    }
    const auto void_kinds = preview::stream_kinds(3);
    // In a grid four cells wide, cells 5 and 6 are columns 1 and 2 of row 1, the gap that leaves
    // the void map two tiles short.
    EXPECT_EQ(void_kinds[5], 0);
    EXPECT_EQ(void_kinds[6], 0);
    EXPECT_EQ(void_kinds[1], 4);
    // The tundra's melted cell is water, linked to the ice round it.
    for (const auto& t : stream::stream_tiles(2, 4, 3, preview::stream_kinds(2))) {
        if (t.kind != 1) continue;
        EXPECT_EQ(t.column, 2);
        EXPECT_EQ(t.row, 1);
        EXPECT_TRUE(t.links[3] && t.links[1] && t.links[6]);
        EXPECT_TRUE(t.ice_sides[3] && t.ice_sides[1] && t.ice_sides[6]);
    }
}

TEST(Preview, TheVoidStageFloatsWithAbyssFalls) {
    // Without raised ground the void plateau leaves the valley showing above the block.
    const Image flat = preview::map_preview_image(3);
    const preview::Canvas valley = preview::Canvas::over_valley(4, 3, 3);
    // Output (26, 2) averages canvas pixels 108..110 by 30..32, above the block's back edge.
    float sum = 0;
    for (std::uint32_t j = 0; j < 3; ++j)
        for (std::uint32_t i = 0; i < 3; ++i) sum += valley.pixels[((30 + j) * 382 + 108 + i) * 3];
    // Channel 0 is red, so this compares the rounded mean of nine red values with the output
    // pixel.
    EXPECT_EQ(flat.at(26, 2)[0], static_cast<std::uint8_t>(std::round(sum / 9.0f)));
    // The volcanic map must differ at the same pixel, which shows that the match above is not
    // simply true of each map.
    EXPECT_NE(preview::map_preview_image(1).at(26, 2), flat.at(26, 2));
}

}  // namespace
