// sRGB encoding: linear light back to an sRGB component, the inverse of the decoding.

#include <gtest/gtest.h>

#include "engine/render.hpp"

namespace engine::render {
namespace {

TEST(SrgbEncoding, InvertsTheDecodingOnBothSidesOfTheKnee) {
    for (const float c : {0.0f, 0.02f, 0.04045f, 0.2f, 0.5f, 0.72f, 1.0f})
        EXPECT_NEAR(linear_to_srgb(srgb_to_linear(c)), c, 2e-6f) << c;
    EXPECT_FLOAT_EQ(linear_to_srgb(0.002f), 0.002f * 12.92f);
    EXPECT_NEAR(linear_to_srgb(0.214041f), 0.5f, 1e-5f);
}

}  // namespace
}  // namespace engine::render
