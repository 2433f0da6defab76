/*
 * Renders the flag, flag base, tower, item and health bar pictures and compares one digest per
 * group with a stored number. The pictures go into each list in a fixed order, and a mismatch
 * tells which group changed but not which picture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "digest.hpp"
#include "zorv_art/board_objects.hpp"
#include "zorv_art/items.hpp"

using namespace zorv_art;

namespace {

// The shading of these pictures sits close to palette midpoints, where unfused single
// precision decides the pixel.
TEST(ObjectDigest, SquadObjectsItemsAndEveryHealthBar) {
    std::vector<Image> objects;
    for (const SquadLayers& layers : {flag_layers(false), flag_layers(true), flag_base_layers(), tower_layers()}) {
        objects.insert(objects.end(), layers.begin(), layers.end());
    }
    EXPECT_EQ(digest(objects), 8037265065100224108ull);
    const std::vector<Image> items = {boots_item_image(), shield_item_image(), payload_item_image(false),
                                      payload_item_image(true), care_package_item_image()};
    EXPECT_EQ(digest(items), 17434272299713682740ull);
    std::vector<Image> bars;
    const HealthRange range = health_bar_maximums();
    for (int maximum = range.first; maximum <= range.last; ++maximum) {
        for (int current = 0; current <= maximum; ++current) {
            const HealthBar bar = health_layers(static_cast<std::uint8_t>(maximum), static_cast<std::uint8_t>(current));
            bars.push_back(bar.fill);
            bars.push_back(bar.frame);
        }
    }
    // A maximum of m gives m + 1 bars, because current runs from 0 to m inclusive, and each bar
    // adds a fill and a frame: 230 bars make 460 pictures.
    EXPECT_EQ(bars.size(), 2u * 230u);
    EXPECT_EQ(digest(bars), 14970487260176211443ull);
}

}  // namespace
