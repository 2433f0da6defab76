/*
 * Tests two picture builders on small inputs whose result can be worked out by hand. The capture
 * tile is drawn with a palette of four distinct reds, so a pixel's red channel tells which entry
 * was used, and its alpha tells border, band, fade and interior apart. The part picture is built
 * from a function that names the part at each point, and is compared with a map of letters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "zorv_art/lib.hpp"

namespace {

using namespace zorv_art;

constexpr Rgb kPalette[4] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};

Image capture_tile(CaptureEdges edges, float s) {
    // The factor is 42 x 22 / hypot(42, 22), about 19.49. It turns the diamond's relative
    // distance, where 1 is the full half axis, into pixels measured at right angles to a side.
    const float k = 924.0f / std::hypot(42.0f, 22.0f);
    return cell_pixels([&](float dx, float dy, std::uint32_t c, std::uint32_t r) {
        return capture_area_pixel(edges, k, kPalette, s, dx, dy, c, r);
    });
}

TEST(CaptureTile, WithoutFlaggedEdgesOnlyTheDottedInteriorShows) {
    const Image tile = capture_tile({}, 0.0f);
    for (std::uint32_t r = 0; r < 44; ++r)
        for (std::uint32_t c = 0; c < 88; ++c) {
            const Rgba p = tile.at(c, r);
            if (p[3] == 0) continue;
            const bool dot = (c % 8 == 0 && r % 4 == 0) || (c % 8 == 4 && r % 4 == 2);
            EXPECT_EQ(p, dot ? (Rgba{40, 0, 0, 140}) : (Rgba{30, 0, 0, 72})) << c << "," << r;
        }
    // The corner fits the dot pattern but lies outside the diamond, so it stays clear. The middle
    // pixel is a dot because 44 % 8 = 4 and 22 % 4 = 2.
    EXPECT_EQ(tile.at(0, 0)[3], 0);
    EXPECT_EQ(tile.at(44, 22), (Rgba{40, 0, 0, 140}));
}

TEST(CaptureTile, FlaggedSidesCarryTheBorderLine) {
    struct Case { std::uint32_t c, r; CaptureEdges only; };
    // Each pixel lies just inside its side. For (23, 11) the offsets are -20.5 and -10.5, which
    // sum to about 0.965 of the way out, or roughly 0.67 pixels from the edge.
    const Case sides[] = {
        {23, 11, {.upper_left = true}},
        {64, 11, {.upper_right = true}},
        {64, 32, {.lower_right = true}},
        {23, 32, {.lower_left = true}},
    };
    const Image all = capture_tile({true, true, true, true}, 0.0f);
    for (const auto& side : sides) {
        EXPECT_EQ(all.at(side.c, side.r), (Rgba{10, 0, 0, 255})) << side.c << "," << side.r;
        EXPECT_EQ(capture_tile(side.only, 0.0f).at(side.c, side.r), (Rgba{10, 0, 0, 255}));
        // The opposite corner of the cell lies far from a single flagged side.
        EXPECT_NE(capture_tile(side.only, 0.0f).at(87 - side.c, 43 - side.r)[3], 255);
    }
}

TEST(CaptureTile, TheBandFlashesWithThePulseAndTheFadeFollowsIt) {
    const CaptureEdges left{.upper_left = true};
    // Walk inward from the upper-left side to find the band and the stippled fade.
    const float k = 924.0f / std::hypot(42.0f, 22.0f);
    int band = 0, fade = 0;
    for (std::uint32_t c = 20; c < 44; ++c) {
        const float dx = (static_cast<float>(c) + 0.5f) - 44.0f, dy = (11.0f + 0.5f) - 22.0f;
        // The distance in pixels from the upper-left side, growing by about 0.46 per column. On
        // this row the band covers columns 25 to 30, and the checked fade pixels are columns 31,
        // 33 and 35.
        const float m = ((dx / 42.0f + dy / 22.0f) + 1.0f) * k;
        // Pixels beyond this limit have no colour to read, so they must be skipped before the
        // results are dereferenced.
        if (std::fabs(dx) / 42.0f + std::fabs(dy) / 22.0f > 0.985f) continue;
        const Rgba dim = *capture_area_pixel(left, k, kPalette, 0.25f, dx, dy, c, 11);
        const Rgba lit = *capture_area_pixel(left, k, kPalette, 0.75f, dx, dy, c, 11);
        if (m >= 1.4f && m < 4.0f) {
            ++band;
            EXPECT_EQ(dim, (Rgba{30, 0, 0, 255}));
            EXPECT_EQ(lit, (Rgba{40, 0, 0, 255}));
        } else if (m >= 4.0f && m < 7.0f && (c + 11) % 2 == 0) {
            ++fade;
            EXPECT_EQ(dim[3], 82);   // 0.25 * 90 + 60 = 82.5, truncated
            EXPECT_EQ(lit[3], 127);  // 0.75 * 90 + 60 = 127.5, truncated
        }
    }
    EXPECT_GT(band, 0);
    EXPECT_GT(fade, 0);
}

// The coordinates are pixel centres, and points beyond the picture are empty too, so its border
// counts as an edge.
TEST(PartPicture, OutlinesAgainstEmptinessAndHigherPartsOnly) {
    // Part 1 fills columns 0..4 of a 6 by 3 picture; part 2 sits on its middle pixel.
    const auto part_at = [](float x, float y) -> std::optional<int> {
        if (x < 0 || y < 0 || x >= 5 || y >= 3) return std::nullopt;
        if (x >= 2 && x < 3 && y >= 1 && y < 2) return 2;
        return 1;
    };
    const auto fill = [](int part, std::uint32_t, std::uint32_t, float, float) {
        return Rgba{static_cast<std::uint8_t>(part * 100), 0, 0, 255};
    };
    const Image img = part_picture(6, 3, part_at, fill, [](float x, float) { return x > 5; });
    // Here o is outline, s is shadow and 2 is part 2's own colour. Part 1 is outlined throughout:
    // its top, bottom, left and right pixels touch emptiness, and the two beside the middle touch
    // the higher part 2. Part 2 has only the lower part around it and keeps its fill.
    const char* expected[] = {"ooooos", "oo2oos", "ooooos"};
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 6; ++c) {
            const char e = expected[r][c];
            const Rgba want = e == 'o' ? kOutline : e == 's' ? kGroundShadow : Rgba{200, 0, 0, 255};
            EXPECT_EQ(img.at(c, r), want) << c << "," << r;
        }
    // Without a shadow the empty column stays transparent.
    EXPECT_EQ(part_picture(6, 3, part_at, fill).at(5, 1)[3], 0);
}

}  // namespace
