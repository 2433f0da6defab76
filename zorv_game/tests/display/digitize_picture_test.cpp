// The digitize shader drawn by the renderer against its CPU reference, and a transition between
// two fixture frames written as digitize_<progress>.png for review.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/assets.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"

namespace zorv_game::screen::digitize {
namespace {

namespace ui = engine::ui;

// Decodes an sRGB byte to linear light. Dark values use the straight part of the curve: 10 / 255
// is about 0.039, below the limit, and gives about 0.003.
float linear(std::uint8_t c) {
    const float s = static_cast<float>(c) / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}
// The inverse of linear, clamped before rounding so that the result stays within 0 to 255.
int encoded(float l) {
    const float s = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
}

// Two frames of distinct texels: each texel's colour names its column and row.
engine::Image frame(std::uint32_t w, std::uint32_t h, bool second) {
    engine::Image image{w, h, {}};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // The factors keep each channel within a byte for the 40 by 30 frames used here: 39 *
            // 6 = 234 and 29 * 8 = 232. From column 43 on, x * 6 would wrap round and the texels
            // would no longer be distinct.
            image.rgba.push_back(static_cast<std::uint8_t>(second ? 255 - x * 6 : x * 6));
            image.rgba.push_back(static_cast<std::uint8_t>(second ? y * 8 : 250 - y * 8));
            image.rgba.push_back(second ? 200 : 40);
            image.rgba.push_back(255);
        }
    return image;
}

TEST(DigitizePicture, TheShaderMatchesItsReference) {
    constexpr std::uint32_t W = 40, H = 30;
    for (const float progress : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        // A new window for each progress, so images and shaders of one round do not carry over
        // into the next.
        testing::WindowHarness window(W * 4, H * 4);
        ASSERT_TRUE(window.opened());
        auto& world = window.world();
        auto& images = world.resource_mut<engine::Assets<engine::Image>>().get();
        const engine::Image a = frame(W, H, false), b = frame(W, H, true);
        const ui::ImageId first = images.add(a), second = images.add(b);
        auto& settings = world.resource_mut<engine::render::ImageSettingsTable>().get();
        settings.set(first, {engine::render::Address::Clamp, false, true});
        settings.set(second, {engine::render::Address::Clamp, false, true});
        const std::uint32_t shader = world.resource_mut<ui::MaterialShaders>()->add(std::string(SHADER));
        window.build([&](engine::ChildSpawner& screen) {
            ui::Node node;
            node.width = engine::layout::px(static_cast<float>(W));
            node.height = engine::layout::px(static_cast<float>(H));
            screen.spawn(node, ui::MaterialNode{shader, first, second, progress});
        });
        const auto picture = window.capture(fmt::format("digitize_{}.png", static_cast<int>(progress * 100)));
        // Only the largest difference is kept, so a broken shader gives one failure per progress
        // instead of up to 3600.
        int worst = 0;
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x) {
                // Samples at the centre of the pixel: column 0 of 40 is 0.5 / 40 = 0.0125.
                // Sampling at its edge could pick the neighbouring texel through rounding.
                const Texel t = texel_for((x + 0.5f) / W, (y + 0.5f) / H, progress, W, H);
                const std::uint8_t* pa = &a.rgba[(t.y * W + t.x) * 4];
                const std::uint8_t* pb = &b.rgba[(t.y * W + t.x) * 4];
                const std::uint8_t* shown = picture.at(x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    // The two pictures are mixed in linear light and encoded afterwards. Half-way
                    // between 0 and 255 this gives 188, where mixing the bytes themselves would
                    // give about 128.
                    const float mixed = linear(pa[ch]) + (linear(pb[ch]) - linear(pa[ch])) * progress;
                    worst = std::max(worst, std::abs(shown[ch] - encoded(mixed)));
                }
            }
        // One step of 255 is allowed for rounding differences between the renderer and this
        // arithmetic.
        EXPECT_LE(worst, 1) << "progress " << progress;
    }
}

}  // namespace
}  // namespace zorv_game::screen::digitize
