/*
 * Pins down the small numeric, drawing and grid helpers behind the art, and the engine's
 * saturating float-to-integer cast. Most tests walk a table of cases, comparing exactly where the
 * arithmetic is exact and with a tolerance where float rounding comes in. The noise tests build on
 * each other: lattice_hash is fixed by known values, then serves as the reference for value_noise
 * and periodic_noise. Colour tests look up the expected entry in the TINT palette, and the corner
 * test gets its input from grid_with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <engine/saturate.hpp>

#include "zorv_art/lib.hpp"

using namespace zorv_art;

namespace {

// Ordered comparisons with NaN are false, so feeding it in shows which way each helper falls when
// none of its range checks can hold.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(LatticeHash, KnownValuesIncludingNegativeCoordinates) {
    struct Case { std::uint32_t seed; std::int32_t ix, iy; std::uint32_t bits; };
    // Worked out by hand from the wrapping 32-bit recipe.
    constexpr Case kCases[] = {
        {0, 0, 0, 0},         {1, 0, 0, 53219},      {0, 1, 0, 44491},
        {0, 0, 1, 51381},     {7, -1, 0, 44383},     {7, 0, -1, 19635},
        {733, -5, 12, 33346}, {75, 2147483647, -2147483647 - 1, 17939},
    };
    for (const auto& c : kCases) {
        // The hash is a 16-bit number over 65536, which keeps it from 0 up to but not including 1:
        // 53219 gives about 0.812. Dividing by a power of two is exact here, so equality is safe
        // to ask for.
        EXPECT_EQ(lattice_hash(c.seed, c.ix, c.iy), static_cast<float>(c.bits) / 65536.0f)
            << c.seed << " " << c.ix << " " << c.iy;
    }
}

TEST(ValueNoise, LatticePointsGiveTheHashAndLinesAreContinuous) {
    for (std::int32_t ix = -3; ix <= 3; ++ix) {
        for (std::int32_t iy = -3; iy <= 3; ++iy) {
            // On a lattice point the fractional parts are zero, so the blend must return that
            // corner's hash with no rounding error.
            EXPECT_EQ(value_noise(static_cast<float>(ix), static_cast<float>(iy), 41), lattice_hash(41, ix, iy));
        }
    }
    for (float line : {-2.0f, 0.0f, 5.0f}) {
        // nextafter gives the closest float below the line, which belongs to the previous cell. A
        // jump between the two cells would exceed the tolerance.
        const float below = value_noise(std::nextafter(line, -10.0f), 0.37f, 9);
        const float above = value_noise(line, 0.37f, 9);
        EXPECT_NEAR(below, above, 1e-5f) << line;
    }
    // Huge coordinates saturate instead of overflowing.
    const float far = value_noise(1e20f, -1e20f, 3);
    EXPECT_GE(far, 0.0f);
    EXPECT_LT(far, 1.0f);
}

TEST(PeriodicNoise, RepeatsAtItsPeriodAndWrapsNegativeCells) {
    for (std::int32_t p : {1, 3, 16}) {
        // These coordinates are multiples of a quarter, so adding the period loses no bits along
        // that axis. The fraction stays identical and the results can be compared exactly.
        for (float x : {-7.25f, -0.5f, 0.0f, 2.75f, 11.5f}) {
            const float pf = static_cast<float>(p);
            EXPECT_EQ(periodic_noise(x + pf, 0.3f, p, 5), periodic_noise(x, 0.3f, p, 5)) << p << " " << x;
            EXPECT_EQ(periodic_noise(0.3f, x + pf, p, 5), periodic_noise(0.3f, x, p, 5)) << p << " " << x;
        }
    }
    // Cell -1 is cell p - 1.
    EXPECT_EQ(periodic_noise(-1.0f, -1.0f, 8, 2), lattice_hash(2, 7, 7));
    // On lattice points both kinds of noise reduce to the plain hash, so wrapped cell 7 can be
    // checked against value_noise.
    EXPECT_EQ(periodic_noise(-1.0f, 0.0f, 8, 2), value_noise(7.0f, 0.0f, 2));
    // A negative period reduces cells into 0 .. |period| - 1 all the same.
    EXPECT_EQ(periodic_noise(-1.25f, 9.5f, -8, 2), periodic_noise(-1.25f, 9.5f, 8, 2));
}

TEST(PeriodicNoise, ZeroPeriodStops) {
    // EXPECT_DEATH runs the call in a child process and matches its error output against the
    // pattern, so the expected abort does not end the test run.
    EXPECT_DEATH(periodic_noise(1.5f, 1.5f, 0, 1), "divisor of zero");
    // The remainder of the lowest cell by -1 overflows.
    EXPECT_DEATH(periodic_noise(-2147483648.0f, 0.5f, -1, 1), "overflow");
}

TEST(Dithered, EndsAreFlatAndTheMiddleIsACheckerboard) {
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(dithered(TINT, 0.0f, x, y), (Rgba{124, 124, 124, 255}));
            EXPECT_EQ(dithered(TINT, 1.0f, x, y), (Rgba{248, 248, 248, 255}));
            // Over four entries, 0.5 scales to 1.5, midway between entries 1 and 2. The parity of
            // x + y then decides, with even sums taking the lower entry.
            const Rgb& want = TINT[(x + y) % 2 == 0 ? 1 : 2];
            EXPECT_EQ(dithered(TINT, 0.5f, x, y), (Rgba{want[0], want[1], want[2], 255})) << x << "," << y;
        }
    }
    // Out of range and NaN clamp into the palette.
    EXPECT_EQ(dithered(TINT, 7.0f, 0, 0), (Rgba{248, 248, 248, 255}));
    EXPECT_EQ(dithered(TINT, -3.0f, 1, 1), (Rgba{124, 124, 124, 255}));
    // NaN ends at the first entry, as values below zero do.
    EXPECT_EQ(dithered(TINT, kNaN, 1, 0), (Rgba{124, 124, 124, 255}));
}

TEST(InsideConvex, EdgesWindingsAndEmptyPolygons) {
    const std::vector<Point> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The same corners in the opposite order flip the sign of each edge test. The answer must
    // therefore rest on the signs agreeing, not on one fixed winding.
    const std::vector<Point> reversed = {{0, 4}, {4, 4}, {4, 0}, {0, 0}};
    struct Case { float x, y; bool inside; };
    constexpr Case kCases[] = {
        {2, 2, true}, {0, 2, true}, {4, 4, true}, {2, 0, true},
        {5, 2, false}, {-0.001f, 2, false}, {2, 4.5f, false},
    };
    // Points on an edge or a corner, such as (0, 2) and (4, 4), count as inside, while -0.001 is
    // already out.
    for (const auto& c : kCases) {
        EXPECT_EQ(inside_convex(c.x, c.y, square), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(inside_convex(c.x, c.y, reversed), c.inside) << c.x << "," << c.y;
    }
    // With no edges nothing can reject the point, and a single corner gives only an edge of zero
    // length. Both therefore accept any of the points tried here.
    EXPECT_TRUE(inside_convex(100, -100, {}));
    const std::vector<Point> single = {{1, 1}};
    EXPECT_TRUE(inside_convex(9, 9, single));
    // No comparison with NaN can reject the point either, so a caller cannot use this function to
    // filter NaN out.
    EXPECT_TRUE(inside_convex(kNaN, 2, square));
}

TEST(ShadePick, RoundsAndChecksMidpoints) {
    // v is scaled by 3, the palette's last index, and rounded, but close to a midpoint the pixel's
    // parity decides instead. That is why 1.45, which would round to 1, gives entry 2 at column 1,
    // row 0.
    struct Case { float v; std::uint32_t col, row; std::size_t entry; };
    constexpr Case kCases[] = {
        {0.0f, 0, 0, 0}, {1.0f, 0, 0, 3}, {2.0f, 0, 0, 3}, {-1.0f, 0, 0, 0},
        {0.5f, 0, 0, 1}, {0.5f, 1, 0, 2},  // 1.5: the checkerboard of entries 1 and 2
        {0.3f, 0, 0, 1},                   // 0.9 rounds to 1
        {0.62f, 1, 1, 2},                  // 1.86 rounds to 2
        {1.0f / 3.0f * 1.45f, 1, 0, 2},    // 1.45 is inside the midway band
    };
    for (const auto& c : kCases) {
        const Rgb& want = TINT[c.entry];
        EXPECT_EQ(shade_pick(c.v, TINT, c.col, c.row), (Rgba{want[0], want[1], want[2], 255})) << c.v;
    }
    EXPECT_EQ(shade_pick(kNaN, TINT, 0, 0), (Rgba{124, 124, 124, 255}));
}

TEST(Image, BlankUntilAnyAlphaIsSet) {
    Image image = Image::blank(3, 2);
    // 3 by 2 pixels at four bytes each make 24.
    EXPECT_EQ(image.pixels.size(), 24u);
    EXPECT_TRUE(image.is_blank());
    image.set(2, 1, {255, 255, 255, 0});
    // Blankness depends on alpha alone, so a white pixel with alpha 0 does not count.
    EXPECT_TRUE(image.is_blank());
    image.set(0, 1, {0, 0, 0, 1});
    EXPECT_FALSE(image.is_blank());
    // Pixel (0, 1) is the fourth in row order and starts at byte 12. Its alpha is the last of its
    // four bytes.
    EXPECT_EQ(image.pixels[12 + 3], 1);
    EXPECT_TRUE(Image{}.is_blank());
}

// A cross of marked cells around (x, y), given as the four neighbours' values.
std::vector<std::uint8_t> grid_with(std::uint32_t x, std::uint32_t y, std::uint8_t right, std::uint8_t left,
                                    std::uint8_t down, std::uint8_t up) {
    std::vector<std::uint8_t> g(kGridCells, 0);
    const auto put = [&](std::int64_t cx, std::int64_t cy, std::uint8_t v) {
        if (cx >= 0 && cy >= 0 && cx < 128 && cy < 128) g[cy * 128 + cx] = v;
    };
    put(x + 1, y, right);
    // The cast comes before the subtraction: for x = 0 the result is then -1, which put drops,
    // where unsigned arithmetic would wrap to a huge column.
    put(static_cast<std::int64_t>(x) - 1, y, left);
    put(x, y + 1, down);
    put(x, static_cast<std::int64_t>(y) - 1, up);
    return g;
}

TEST(StairCorner, EachConfigurationAndTheGridBorder) {
    struct Case { std::uint32_t x, y; std::uint8_t right, left, down, up; bool corner; };
    constexpr Case kCases[] = {
        {5, 5, 1, 0, 1, 0, true},   // right and down
        {5, 5, 1, 0, 0, 1, true},   // right and up
        {5, 5, 0, 1, 1, 0, true},   // left and down
        {5, 5, 0, 1, 0, 1, true},   // left and up
        {5, 5, 1, 2, 1, 0, false},  // the opposite side is occupied
        {5, 5, 1, 0, 2, 0, false},  // an interior cell is not marked
        {5, 5, 1, 1, 1, 1, false},
        {0, 0, 1, 0, 1, 0, true},   // at the corner only right and down can hold
        {0, 5, 0, 0, 1, 1, false},  // left lies outside: never marked
        {127, 127, 0, 1, 0, 1, true},
    };
    for (const auto& c : kCases) {
        const auto g = grid_with(c.x, c.y, c.right, c.left, c.down, c.up);
        // One grid serves as both arguments. In it 1 is a marked cell and 2 an occupied but
        // unmarked one, so a corner needs one marked neighbour on each axis with nothing opposite
        // it.
        EXPECT_EQ(stair_corner(c.x, c.y, g, g), c.corner) << c.x << "," << c.y << " r" << int(c.right)
                                                          << " l" << int(c.left) << " d" << int(c.down)
                                                          << " u" << int(c.up);
    }
}

TEST(Contour, FlatFieldsUseTheFloorAndSlopesMeasurePixels) {
    const auto flat = [](float, float) { return 0.8f; };
    // A flat field has no slope to divide by, so the floor of 0.002 takes its place: 0.3 / 0.002
    // is about 150.
    EXPECT_EQ(contour(flat, 3, 4), std::fabs(0.8f - 0.5f) / 0.002f);
    // Rising 0.1 a pixel along x, crossing 0.5 at x = 5.
    const auto ramp = [](float x, float) { return x * 0.1f; };
    // Dividing the gap to 0.5 by the slope turns it into pixels: at x = 2 the value is 0.2, and
    // 0.3 / 0.1 = 3. The tolerance covers 0.1 having no exact float.
    EXPECT_NEAR(contour(ramp, 2, 0), 3.0f, 1e-4f);
    EXPECT_NEAR(contour(ramp, 5, 0), 0.0f, 1e-4f);
    const auto noise = [](float x, float y) { return value_noise(x / 14.0f, y / 9.0f, 733); };
    EXPECT_GE(contour(noise, 10, 10), 0.0f);
}

TEST(CellPixels, PassesCentredOffsetsInRowOrder) {
    std::uint32_t calls = 0;
    const Image cell = cell_pixels([&](float dx, float dy, std::uint32_t c, std::uint32_t r) -> std::optional<Rgba> {
        // The running count doubles as the expected row-order index. The macro evaluates its
        // arguments once, so calls goes up by one per pixel.
        EXPECT_EQ(c + r * 88, calls++);
        if (c == 0 && r == 0) {
            EXPECT_EQ(dx, -43.5f);
            EXPECT_EQ(dy, -21.5f);
        }
        if (c == 87 && r == 43) {
            EXPECT_EQ(dx, 43.5f);
            EXPECT_EQ(dy, 21.5f);
        }
        // Pixels outside this diamond are left clear. Corner (0, 0) is out because 43.5 / 42 alone
        // exceeds 1, while (44, 22), half a pixel from the centre each way, is in.
        if (std::fabs(dx) / 42 + std::fabs(dy) / 22 > 1) return std::nullopt;
        return Rgba{1, 2, 3, 4};
    });
    EXPECT_EQ(calls, 88u * 44u);
    EXPECT_EQ(cell.width, 88u);
    EXPECT_EQ(cell.height, 44u);
    EXPECT_FALSE(cell.wrap);
    EXPECT_EQ(cell.at(0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(cell.at(44, 22), (Rgba{1, 2, 3, 4}));
}

TEST(SaturatingCast, EdgesOfTheRange) {
    struct Case { float from; std::int32_t to32; std::uint8_t to8; };
    // The cast drops the fraction towards zero, clamps to the target's range and turns NaN into 0.
    // So -0.99 gives 0 and 255.9 gives 255. The float 2147483648 is one past the largest 32-bit
    // value and must clamp.
    const Case kCases[] = {
        {kNaN, 0, 0},
        {1e10f, 2147483647, 255},
        {-1e10f, -2147483647 - 1, 0},
        {-1.0f, -1, 0},
        {-0.99f, 0, 0},
        {255.9f, 255, 255},
        {256.0f, 256, 255},
        {2147483648.0f, 2147483647, 255},
        {-2147483648.0f, -2147483647 - 1, 0},
        {std::numeric_limits<float>::infinity(), 2147483647, 255},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(engine::saturating_cast<std::int32_t>(c.from), c.to32) << c.from;
        EXPECT_EQ(engine::saturating_cast<std::uint8_t>(c.from), c.to8) << c.from;
    }
}

}  // namespace
