/*
 * Checks the two image builders that are driven by callbacks. creature_layers turns one sample per
 * grid cell into a body image and an accent image, and effect_frame asks for a colour at each
 * pixel of a square frame. The lambdas do two jobs: they supply the colours and they check or
 * count the arguments they receive. The finished images are then read back pixel by pixel. The
 * last test builds a short list of such frames and checks its order and its time values.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "zorv_art/effect_frame.hpp"
#include "zorv_art/lib.hpp"

using namespace zorv_art;

namespace {

TEST(CreatureLayers, CallsEachIndexOnceInOrder) {
    std::uint32_t expected = 0;
    // The lambda compares before it increments, so a skipped, repeated or out-of-order index fails
    // at the first wrong call.
    const Layers layers = creature_layers([&](std::uint32_t i) {
        EXPECT_EQ(i, expected);
        ++expected;
        // Colour and alpha are non-zero, so a write for an Empty sample would show up in the
        // checks below.
        return LayerSample{LayerSample::Empty, 200, 100, 50, 255};
    });
    EXPECT_EQ(expected, kGridCells);
    EXPECT_EQ(layers.body.width, 256u);
    EXPECT_EQ(layers.accent.height, 256u);
    EXPECT_TRUE(layers.body.is_blank());
    EXPECT_TRUE(layers.accent.is_blank());
    // Empty samples write nothing, not even colour bytes.
    for (std::uint8_t b : layers.body.pixels) ASSERT_EQ(b, 0);
}

TEST(CreatureLayers, OneSampleCoversOneTwoByTwoBlockOfOneLayer) {
    struct Case { std::uint32_t cell; LayerSample sample; bool accent; };
    constexpr Case kCases[] = {
        {kGridCells - 1, {LayerSample::Body, 9, 8, 7, 255}, false},
        {3 * 128 + 5, {LayerSample::Accent, 214, 214, 214, 128}, true},
    };
    for (const auto& c : kCases) {
        // Every cell but one returns a default LayerSample, which must leave its pixels clear.
        const Layers layers = creature_layers(
            [&](std::uint32_t i) { return i == c.cell ? c.sample : LayerSample{}; });
        const Image& hit = c.accent ? layers.accent : layers.body;
        const Image& other = c.accent ? layers.body : layers.accent;
        EXPECT_TRUE(other.is_blank());
        // Each cell covers two pixels each way on a 128-cell-wide grid. Cell 3 * 128 + 5 = 389 is
        // column 5, row 3, so its block starts at pixel (10, 6).
        const std::uint32_t x0 = (c.cell % 128) * 2, y0 = (c.cell / 128) * 2;
        std::uint32_t set = 0;
        for (std::uint32_t y = 0; y < 256; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) {
                const bool inside = x >= x0 && x < x0 + 2 && y >= y0 && y < y0 + 2;
                const Rgba want = inside ? Rgba{c.sample.r, c.sample.g, c.sample.b, c.sample.a} : Rgba{};
                if (hit.at(x, y) != want) ADD_FAILURE() << x << "," << y;
                set += inside;
            }
        }
        // Four inside pixels prove that the whole block fell within the loop's range, so the
        // colour comparison really met it.
        EXPECT_EQ(set, 4u);
    }
}

TEST(EffectFrame, OffsetsAreHalfIntegersAroundTheCentre) {
    struct Case { std::uint32_t size, x, y; float dx, dy; };
    constexpr Case kCases[] = {
        {2, 0, 0, -0.5f, -0.5f}, {2, 1, 1, 0.5f, 0.5f}, {2, 1, 0, 0.5f, -0.5f},
        {48, 0, 0, -23.5f, -23.5f}, {48, 47, 47, 23.5f, 23.5f}, {48, 24, 23, 0.5f, -0.5f},
    };
    // The offset is the pixel index less (size - 1) / 2: for size 48, pixel 0 gives -23.5 and
    // pixel 24 gives 0.5. Halves are exact in floats, so plain equality is enough.
    for (const auto& c : kCases) {
        bool seen = false;
        effect_frame(c.size, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) -> std::optional<Rgba> {
            if (x == c.x && y == c.y) {
                seen = true;
                EXPECT_EQ(dx, c.dx) << c.size;
                EXPECT_EQ(dy, c.dy) << c.size;
            }
            return std::nullopt;
        });
        // The offset checks run inside the callback, so without this flag a pixel that was never
        // visited would pass unnoticed.
        EXPECT_TRUE(seen);
    }
}

TEST(EffectFrame, StoresColoursUnchangedAndLeavesTheRestClear) {
    // At size 4 the offsets are -1.5, -0.5, 0.5 and 1.5, so the two conditions pick the top left
    // and bottom right 2 by 2 quarters. Pixel (3, 0) has offsets 1.5 and -1.5, meets neither, and
    // stays at the default colour.
    const Image frame = effect_frame(4, [](float dx, float dy, std::uint32_t, std::uint32_t) -> std::optional<Rgba> {
        if (dx < 0 && dy < 0) return Rgba{10, 20, 30, 0};  // alpha 0 keeps its colour bytes
        if (dx > 0 && dy > 0) return Rgba{1, 2, 3, 200};
        return std::nullopt;
    });
    EXPECT_EQ(frame.width, 4u);
    EXPECT_FALSE(frame.wrap);
    EXPECT_EQ(frame.at(0, 0), (Rgba{10, 20, 30, 0}));
    EXPECT_EQ(frame.at(3, 3), (Rgba{1, 2, 3, 200}));
    EXPECT_EQ(frame.at(3, 0), (Rgba{}));

    std::uint32_t calls = 0;
    // A size of zero is valid input: it gives an empty image without calling the callback.
    const Image none = effect_frame(0, [&](float, float, std::uint32_t, std::uint32_t) -> std::optional<Rgba> {
        ++calls;
        return Rgba{};
    });
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(none.width, 0u);
    EXPECT_TRUE(none.pixels.empty());
}

TEST(FrameList, KeepsEveryFrameInOrderWithExactEndTimes) {
    // These values follow i / (n - 1), as in 3 / 4 = 0.75, so the last frame lands exactly on 1. A
    // single frame would divide by zero that way and must give 0 instead.
    EXPECT_EQ(frame_time(0, 5), 0.0f);
    EXPECT_EQ(frame_time(3, 5), 0.75f);
    EXPECT_EQ(frame_time(4, 5), 1.0f);
    EXPECT_EQ(frame_time(1, 2), 1.0f);
    EXPECT_EQ(frame_time(6, 7), 1.0f);
    EXPECT_EQ(frame_time(0, 1), 0.0f);
    const auto frames = frame_list(3, [](std::uint32_t i) {
        return effect_frame(6, [i](float, float, std::uint32_t x, std::uint32_t) -> std::optional<Rgba> {
            if (x == i) return Rgba{255, 255, 255, 255};
            return std::nullopt;  // blank frames stay in the list too
        });
    });
    ASSERT_EQ(frames.size(), 3u);
    // Frame i is opaque in column i alone, so a frame stored in the wrong slot would read alpha 0
    // here.
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(frames[i].at(i, 0)[3], 255) << i;
}

}  // namespace
