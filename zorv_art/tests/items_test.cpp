#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "colours.hpp"
#include "zorv_art/items.hpp"

using namespace zorv_art;

namespace {

TEST(Items, AreOneLayerOf48By48) {
    for (const Image& item : {boots_item_image(), shield_item_image(), payload_item_image(false),
                              payload_item_image(true), care_package_item_image()}) {
        EXPECT_EQ(item.width, 48u);
        EXPECT_EQ(item.height, 48u);
        EXPECT_FALSE(item.wrap);
        EXPECT_FALSE(item.is_blank());
    }
}

TEST(PayloadItem, TheUnshadowedChestOnlyLosesItsShadow) {
    const Image shadowed = payload_item_image(false), bare = payload_item_image(true);
    int shadow = 0;
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 48; ++x) {
            EXPECT_NE(bare.at(x, y), kGroundShadow) << x << "," << y;
            if (shadowed.at(x, y) == kGroundShadow) {
                ++shadow;
                EXPECT_EQ(bare.at(x, y), kClear) << x << "," << y;
            } else {
                EXPECT_EQ(bare.at(x, y), shadowed.at(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(shadow, 0);
}

TEST(PayloadItem, TheLockIsOutlinedOnEverySide) {
    // The lock covers columns 22 to 25 and rows 27 to 32, inside the chest.
    const Image chest = payload_item_image(false);
    for (std::uint32_t y = 27; y <= 32; ++y)
        for (std::uint32_t x = 22; x <= 25; ++x) {
            const bool border = x == 22 || x == 25 || y == 27 || y == 32;
            if (border) {
                EXPECT_EQ(chest.at(x, y), kOutline) << x << "," << y;
            } else {
                EXPECT_TRUE(in_palette(chest.at(x, y), TRIM)) << x << "," << y;
            }
        }
}

TEST(CarePackageItem, TheLatchIsNotOutlinedAgainstTheBoxButTheBoxIs) {
    // The latch covers columns 22 to 25 and rows 25 to 30, and the box surrounds it.
    const Image box = care_package_item_image();
    for (std::uint32_t y = 25; y <= 30; ++y)
        for (std::uint32_t x = 22; x <= 25; ++x) EXPECT_TRUE(in_palette(box.at(x, y), TRIM)) << x << "," << y;
    for (std::uint32_t y = 25; y <= 30; ++y) {
        EXPECT_EQ(box.at(21, y), kOutline) << y;
        EXPECT_EQ(box.at(26, y), kOutline) << y;
    }
    for (std::uint32_t x = 22; x <= 25; ++x) {
        EXPECT_EQ(box.at(x, 24), kOutline) << x;
        EXPECT_EQ(box.at(x, 31), kOutline) << x;
    }
    // Against empty space the box is outlined too: its top corner.
    EXPECT_EQ(box.at(24, 8), kOutline);
    EXPECT_EQ(box.at(24, 4), kClear);
}

TEST(ShieldItem, TheEmblemHasEightTeethCentredOnTheEighthsOfATurn) {
    const Image shield = shield_item_image();
    int teeth_pixels = 0, gap_pixels = 0;
    bool tooth_seen[8] = {};
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 48; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) - 24.0f, dy = (static_cast<float>(y) + 0.5f) - 20.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 5.5f || d >= 7.5f) continue;
            // Degrees from the nearest multiple of 45; teeth span 11.25 either side.
            const double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
            const double nearest = std::round(degrees / 45.0) * 45.0;
            const double off = std::fabs(degrees - nearest);
            if (std::fabs(off - 11.25) < 0.5) continue;  // too close to a tooth's edge to call
            const bool emblem = in_palette(shield.at(x, y), TRIM);
            EXPECT_EQ(emblem, off < 11.25) << x << "," << y << " at " << degrees;
            if (emblem) {
                ++teeth_pixels;
                tooth_seen[static_cast<int>(std::lround(nearest / 45.0) + 8) % 8] = true;
            } else {
                ++gap_pixels;
            }
        }
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(tooth_seen[k]) << k * 45;
    EXPECT_GT(gap_pixels, 0);
    EXPECT_GT(teeth_pixels, 0);
}

TEST(BootsItem, TheSoleCoversTheToeAndTheWingCoversEverything) {
    const Image boots = boots_item_image();
    // Where the toe's ellipse reaches into the sole's rows, the sole shows.
    int overlap = 0;
    for (std::uint32_t y = 39; y <= 40; ++y)
        for (std::uint32_t x = 11; x < 46; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float ex = (px - 36.0f) / 9.0f, ey = (py - 35.0f) / 5.5f;
            if (ex * ex + ey * ey > 1.0f) continue;
            ++overlap;
            EXPECT_EQ(boots.at(x, y), (Rgba{172, 170, 162, 255})) << x << "," << y;
        }
    EXPECT_GT(overlap, 0);
    // The wing lies over the shaft's top-left corner, which shows the wing's shading.
    EXPECT_TRUE(in_palette(boots.at(16, 15), TRIM));
    EXPECT_TRUE(in_palette(boots.at(16, 18), TRIM));
    // The shaft beside the wing keeps its own colours.
    EXPECT_TRUE(in_palette(boots.at(20, 15), KHAKI));
}

}  // namespace
