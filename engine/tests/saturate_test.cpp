/*
 * Checks that saturating_cast clamps values out of range, drops fractions towards zero and turns
 * NaN into 0, and that a failed ensure ends the process with its message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/check.hpp"
#include "engine/saturate.hpp"

namespace {

using engine::saturating_cast;

TEST(SaturatingCast, ClampsTruncatesAndMapsNanToZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float in; int u8; int i32; };
    // 2147483520 is the largest float below 2^31 and must pass unchanged; the next float, 2^31
    // itself, is one past the int32 maximum and clamps.
    const Case cases[] = {
        {nan, 0, 0},
        {1e10f, 255, 2147483647},
        {-1e10f, 0, -2147483647 - 1},
        {inf, 255, 2147483647},
        {-inf, 0, -2147483647 - 1},
        {-1.0f, 0, -1},
        {-0.9f, 0, 0},
        {254.99f, 254, 254},
        {255.0f, 255, 255},
        {255.5f, 255, 255},
        {256.0f, 255, 256},
        {2147483520.0f, 255, 2147483520},
        {2147483648.0f, 255, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturating_cast<std::uint8_t>(c.in), c.u8) << c.in;
        EXPECT_EQ(saturating_cast<std::int32_t>(c.in), c.i32) << c.in;
    }
    // 9.3e18 lies just above the int64 maximum of about 9.22e18.
    EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturating_cast<std::uint64_t>(-3.0), 0u);
    EXPECT_EQ(saturating_cast<std::int16_t>(-32768.7), -32768);
}

TEST(Check, BrokenExpectationStopsWithItsMessage) {
    EXPECT_DEATH(engine::ensure(false, "robot index 7 names no robot"), "robot index 7 names no robot");
}

}  // namespace
