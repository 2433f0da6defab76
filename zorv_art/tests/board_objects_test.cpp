#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <zorv_rules/rules/catalogue.hpp>

#include "colours.hpp"
#include "zorv_art/board_objects.hpp"

using namespace zorv_art;

namespace {

constexpr Rgba kWhite = {255, 255, 255, 255};
constexpr Rgba kEdge = {24, 18, 22, 255};

bool opaque_at(const Image& image, std::uint32_t x, std::uint32_t y) { return image.at(x, y)[3] != 0; }

void expect_one_layer_per_pixel(const SquadLayers& layers, std::uint32_t width, std::uint32_t height,
                                const std::string& name) {
    for (const Image& layer : layers) {
        EXPECT_EQ(layer.width, width) << name;
        EXPECT_EQ(layer.height, height) << name;
        EXPECT_FALSE(layer.wrap) << name;
        EXPECT_FALSE(layer.is_blank()) << name;
    }
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const int set = opaque_at(layers[0], x, y) + opaque_at(layers[1], x, y) + opaque_at(layers[2], x, y);
            EXPECT_LE(set, 1) << name << " " << x << "," << y;
            // The tint layers hold greys only.
            for (int l : {1, 2}) {
                if (!opaque_at(layers[l], x, y)) continue;
                EXPECT_TRUE(in_palette(layers[l].at(x, y), TINT)) << name << " " << x << "," << y;
            }
        }
}

TEST(SquadObjects, SizesAndOneLayerPerPixel) {
    expect_one_layer_per_pixel(flag_layers(false), 48, 48, "flag");
    expect_one_layer_per_pixel(flag_layers(true), 48, 48, "carried flag");
    expect_one_layer_per_pixel(flag_base_layers(), 88, 44, "flag base");
    expect_one_layer_per_pixel(tower_layers(), 64, 80, "tower");
}

TEST(Flag, TheCarriedFlagIsABarePoleBelowTheCloth) {
    const SquadLayers flag = flag_layers(true);
    for (std::uint32_t y = 28; y < 48; ++y)
        for (std::uint32_t x = 0; x < 48; ++x) {
            const bool pole = x >= 8 && x < 12;
            EXPECT_EQ(opaque_at(flag[0], x, y), pole) << x << "," << y;
            EXPECT_FALSE(opaque_at(flag[1], x, y) || opaque_at(flag[2], x, y)) << x << "," << y;
        }
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 48; ++x) EXPECT_NE(flag[0].at(x, y), kGroundShadow) << x << "," << y;
    // The pole's inner columns show the light and dark sides of its metal.
    EXPECT_EQ(flag[0].at(9, 40), (Rgba{222, 218, 206, 255}));
    EXPECT_EQ(flag[0].at(10, 40), (Rgba{124, 126, 120, 255}));
    EXPECT_EQ(flag[0].at(9, 47), kOutline);  // the bottom edge has nothing below it
}

TEST(Flag, ThePlantedShadowIsNeverOutlinedAndTheKnobSpikeIs) {
    const SquadLayers flag = flag_layers(false);
    int shadow = 0, shadow_at_rim = 0;
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 48; ++x) {
            if (flag[0].at(x, y) != kGroundShadow) continue;
            ++shadow;
            // Shadow pixels next to empty space stay shadow.
            if (x > 0 && flag[0].at(x - 1, y) == kClear) ++shadow_at_rim;
        }
    EXPECT_GT(shadow, 0);
    EXPECT_GT(shadow_at_rim, 0);
    EXPECT_EQ(kGroundShadow[3], 110);
    // The spike reaches the top edge, 4 pixels right of the carried one.
    for (std::uint32_t x : {13u, 14u}) EXPECT_EQ(flag[0].at(x, 0), kOutline) << x;
    for (std::uint32_t x : {9u, 10u}) EXPECT_EQ(flag_layers(true)[0].at(x, 0), kOutline) << x;
    EXPECT_EQ(flag[0].at(12, 0), kClear);
}

TEST(Flag, TheHoistTakesTheSecondColourAndTheFlyTheFirst) {
    const SquadLayers flag = flag_layers(true);
    EXPECT_TRUE(opaque_at(flag[2], 13, 16));  // the hoist
    EXPECT_TRUE(opaque_at(flag[1], 18, 16));
    EXPECT_TRUE(opaque_at(flag[2], 23, 16));  // the chevron's point, on the cloth's middle line
    EXPECT_TRUE(opaque_at(flag[1], 35, 16));
}

TEST(FlagBase, TheRingIsTintedWithItsCornersInTheSecondColour) {
    const SquadLayers base = flag_base_layers();
    // Layer 0 holds stone and outline, never a tint grey.
    for (std::uint32_t y = 0; y < 44; ++y)
        for (std::uint32_t x = 0; x < 88; ++x) {
            if (!opaque_at(base[0], x, y)) continue;
            EXPECT_FALSE(in_palette(base[0].at(x, y), TINT)) << x << "," << y;
        }
    struct Case { std::uint32_t x, y; int layer; Rgba colour; };
    const Case kCases[] = {
        {44, 5, 2, {248, 248, 248, 255}},   // top corner, above the centre
        {68, 17, 2, {248, 248, 248, 255}},  // right corner
        {19, 17, 2, {248, 248, 248, 255}},  // left corner
        {31, 11, 1, {248, 248, 248, 255}},  // upper-left side
        {56, 24, 1, {214, 214, 214, 255}},  // lower-right side, away from the rim
        {44, 31, 2, {168, 168, 168, 255}},  // front corner along the rim: a checkerboard
        {45, 31, 2, {124, 124, 124, 255}},  // of the two darkest greys
        {44, 8, 0, {82, 86, 82, 255}},      // centre next to the ring, above
        {44, 27, 0, {222, 218, 206, 255}},  // centre next to the ring, below
        {44, 17, 0, {82, 86, 82, 255}},     // the centre cross
        {40, 15, 0, {124, 126, 120, 255}},  // off the cross
        {44, 36, 0, {172, 170, 162, 255}},  // side face under the front corner
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(base[c.layer].at(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
    EXPECT_EQ(base[0].at(0, 0), kClear);
}

TEST(Tower, PartsGoToTheirLayers) {
    const SquadLayers tower = tower_layers();
    struct Case { std::uint32_t x, y; int layer; Rgba colour; };
    const Case kCases[] = {
        {30, 5, 2, {248, 248, 248, 255}},  // the orb's highlight
        {33, 8, 2, {214, 214, 214, 255}},  // the orb
        {31, 38, 2, {248, 248, 248, 255}}, // the lit window pane
        {27, 38, 0, {48, 52, 50, 255}},    // the dark window
        {25, 38, 0, kOutline},             // the window frame
        {32, 78, 0, kGroundShadow},        // the shadow below the foundation
    };
    for (const auto& c : kCases) EXPECT_EQ(tower[c.layer].at(c.x, c.y), c.colour) << c.x << "," << c.y;
    EXPECT_TRUE(in_palette(tower[0].at(32, 12), TRIM));     // the neck
    EXPECT_TRUE(in_palette(tower[0].at(32, 68), GRANITE));  // the foundation
    EXPECT_TRUE(opaque_at(tower[1], 32, 22));               // battlements
    EXPECT_TRUE(opaque_at(tower[2], 32, 27));               // the upper band
    EXPECT_TRUE(opaque_at(tower[1], 32, 50));               // the shaft
}

// Columns of row `y` whose pixel in `image` is `colour`, as runs "a-b".
std::string runs(const Image& image, std::uint32_t y, const Rgba& colour) {
    std::string out;
    for (std::uint32_t x = 0; x < image.width; ++x) {
        if (image.at(x, y) != colour) continue;
        std::uint32_t end = x;
        while (end + 1 < image.width && image.at(end + 1, y) == colour) ++end;
        out += (out.empty() ? "" : " ") + std::to_string(x) + "-" + std::to_string(end);
        x = end;
    }
    return out;
}

TEST(HealthBar, FiveWithThreeLeft) {
    const HealthBar bar = health_layers(5, 3);
    EXPECT_EQ(bar.fill.width, 96u);
    EXPECT_EQ(bar.fill.height, 16u);
    EXPECT_EQ(bar.frame.width, 96u);
    // In the middle rows the capsule's round ends reach the outer columns.
    for (std::uint32_t y = 6; y <= 9; ++y) {
        EXPECT_EQ(runs(bar.fill, y, kWhite), "2-17 22-36 41-54") << y;
        EXPECT_EQ(runs(bar.frame, y, kEdge), "0-1 18-21 37-40 55-58 74-77 94-95") << y;
    }
    // The dividers run through every row of the inner capsule.
    for (std::uint32_t y = 2; y <= 13; ++y)
        for (std::uint32_t first : {18u, 37u, 55u, 74u})
            for (std::uint32_t x = first; x < first + 4; ++x) EXPECT_EQ(bar.frame.at(x, y), kEdge) << x << "," << y;
    // Highlights along the top and beside the dividers, shade along the bottom, then the track.
    EXPECT_EQ(bar.frame.at(10, 2), (Rgba{255, 255, 255, 120}));
    EXPECT_EQ(bar.frame.at(16, 8), (Rgba{255, 255, 255, 120}));
    EXPECT_EQ(bar.frame.at(22, 8), (Rgba{255, 255, 255, 120}));
    EXPECT_EQ(bar.frame.at(10, 13), (Rgba{0, 0, 0, 80}));
    EXPECT_EQ(bar.frame.at(10, 8), kClear);
    EXPECT_EQ(bar.frame.at(60, 2), (Rgba{34, 28, 32, 255}));
    EXPECT_EQ(bar.frame.at(60, 8), (Rgba{66, 58, 62, 255}));
    EXPECT_EQ(bar.fill.at(60, 8), kClear);
    // Outside the outer capsule nothing is drawn.
    EXPECT_EQ(bar.frame.at(0, 0), kClear);
    EXPECT_EQ(bar.frame.at(95, 15), kClear);
}

TEST(HealthBar, DividersPerMaximum) {
    for (int maximum = 1; maximum <= 20; ++maximum) {
        const HealthBar bar = health_layers(static_cast<std::uint8_t>(maximum), 0);
        int divider_columns = 0;
        for (std::uint32_t x = 2; x < 94; ++x) divider_columns += bar.frame.at(x, 8) == kEdge;
        EXPECT_EQ(divider_columns, 4 * (maximum - 1)) << maximum;
    }
}

TEST(HealthBar, EmptyAndFullBars) {
    // The track of an empty one-point bar is the whole inner capsule; a full bar fills exactly it.
    const HealthBar empty = health_layers(1, 0), full = health_layers(1, 1);
    int inner = 0;
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 96; ++x) {
            const Rgba track = empty.frame.at(x, y);
            const bool in_track = track == Rgba{34, 28, 32, 255} || track == Rgba{66, 58, 62, 255};
            inner += in_track;
            EXPECT_EQ(full.fill.at(x, y), in_track ? kWhite : kClear) << x << "," << y;
        }
    EXPECT_GT(inner, 800);
    for (int maximum : {0, 1, 2, 7, 20, 255}) {
        EXPECT_TRUE(health_layers(static_cast<std::uint8_t>(maximum), 0).fill.is_blank()) << maximum;
    }
    // A current above the maximum fills the whole track.
    EXPECT_EQ(health_layers(3, 9), health_layers(3, 3));
    EXPECT_EQ(health_layers(3, 255).fill, health_layers(3, 3).fill);
}

TEST(HealthBar, MaximaRunFromOneToTwenty) {
    EXPECT_EQ(zorv_rules::rules::UnitKind::least_health(), 1);
    EXPECT_EQ(health_bar_maximums(), (HealthRange{1, 20}));
}

}  // namespace
