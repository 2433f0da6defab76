#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "digest.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/lib.hpp"

using namespace zorv_art;

namespace {

// Every channel hangs on products summed one at a time (a fused multiply-add rounds once
// instead of twice and moves the low bits), on smoothstep weights and on dither thresholds.
Image sensitive_picture() {
    return effect_frame(64, [](float dx, float dy, std::uint32_t x, std::uint32_t y) -> std::optional<Rgba> {
        const float n = value_noise(dx * 0.173f, dy * 0.219f, 17);
        const float p = periodic_noise(dx * 0.31f + 3.7f, dy * 0.29f - 1.3f, 5, 91);
        const float q = dx * 0.1f * dy + dy * 0.3f * dx + n * p;
        const float bits = q * 4096.0f;
        const auto low = static_cast<std::uint8_t>(engine::saturating_cast<std::int64_t>(bits) & 0xFF);
        const Rgba d = dithered(COBALT, n * 0.7f + p * 0.3f, x, y);
        return Rgba{low, d[1], d[2], static_cast<std::uint8_t>(engine::saturating_cast<std::uint8_t>(p * 255.0f))};
    });
}

TEST(Digest, PixelsDependOnUnfusedSinglePrecision) {
    EXPECT_EQ(digest(sensitive_picture()), 3393405776280492153ull);
}

}  // namespace
