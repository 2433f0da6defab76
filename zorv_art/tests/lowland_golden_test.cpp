/*
 * Builds the finished lowlands, map previews, avatar backdrops and overlays, and compares a digest
 * of each with a stored 64-bit value. A mismatch says that a picture changed but not where, and an
 * intended change to the art needs new constants here. The biome number is the index into the
 * first three tables.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "digest.hpp"
#include "zorv_art/preview.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/void_stage.hpp"

namespace {

using namespace zorv_art;

// Reviewed on the art_png contact sheet, per biome.
constexpr std::uint64_t kLowlands[4] = {10768656872331892220ull, 14121648220328205539ull, 2202081028201342898ull, 2006262848766049287ull};
constexpr std::uint64_t kPreviews[4] = {6201584598186532649ull, 18012864964486006680ull, 16308351458663721692ull, 13736436783579054696ull};
constexpr std::uint64_t kBadges[4] = {3573834842595024218ull, 5964257553396712560ull, 5155412797324277917ull, 8135342812880317408ull};
// Vignette, cloud shadow, void haze, void vignette.
constexpr std::uint64_t kOverlays[4] = {15043653291921234337ull, 8673991075746994319ull, 36319504727346513ull, 5169108348205589001ull};

TEST(LowlandGolden, Lowlands) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) EXPECT_EQ(digest(lowland_image(biome)), kLowlands[biome]) << int(biome);
}

TEST(LowlandGolden, PreviewsAndBadges) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        // The valley is made here and passed in, so a change to a lowland can also break the
        // digests of the pictures drawn over it.
        const Image valley = lowland_image(biome);
        EXPECT_EQ(digest(preview::map_preview_image(biome, valley)), kPreviews[biome]) << int(biome);
    }
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        const Image valley = lowland_image(biome);
        EXPECT_EQ(digest(preview::avatar_backdrop_image(biome, valley)), kBadges[biome]) << int(biome);
    }
}

TEST(LowlandGolden, Overlays) {
    // The order must match kOverlays, since the two arrays are paired by index alone.
    const Image overlays[4] = {vignette_image(), cloud_shadow_image(), void_stage::void_haze_image(),
                               void_stage::void_vignette_image()};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(digest(overlays[k]), kOverlays[k]) << k;
}

}  // namespace
