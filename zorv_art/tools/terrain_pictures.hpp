#pragma once
// Helpers for art_png's terrain entries: biome names and frame strips.

#include <cstdint>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/preview.hpp"
#include "zorv_art/stream.hpp"

namespace terrain_pictures {

// Frames side by side, 2 pixels apart, in rows of at most `per_row`.
inline zorv_art::Image strip(const std::vector<zorv_art::Image>& frames, std::uint32_t per_row = 12) {
    std::uint32_t w = 0, h = 0;
    for (const auto& f : frames) w = f.width > w ? f.width : w, h = f.height > h ? f.height : h;
    const auto n = static_cast<std::uint32_t>(frames.size());
    const std::uint32_t columns = n < per_row ? n : per_row;
    const std::uint32_t rows = (n + per_row - 1) / per_row;
    zorv_art::Image out = zorv_art::Image::blank(columns * (w + 2), rows * (h + 2));
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t ox = (k % per_row) * (w + 2), oy = (k / per_row) * (h + 2);
        for (std::uint32_t y = 0; y < frames[k].height; ++y)
            for (std::uint32_t x = 0; x < frames[k].width; ++x) out.set(ox + x, oy + y, frames[k].at(x, y));
    }
    return out;
}

// 2 by 2 copies of a picture side by side, to show its seams.
inline zorv_art::Image tiled(const zorv_art::Image& image) {
    zorv_art::Image out = zorv_art::Image::blank(image.width * 2, image.height * 2);
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x) out.set(x, y, image.at(x % image.width, y % image.height));
    return out;
}

// The stream tile of a lone cell of the given kind, as the map art makes it.
inline zorv_art::stream::StreamTile lone_tile(std::uint8_t biome, std::uint8_t kind) {
    const std::uint8_t grid[9] = {0, 0, 0, 0, kind, 0, 0, 0, 0};
    return zorv_art::stream::stream_tiles(biome, 3, 3, grid).at(0);
}

// Frame 0 of every tile of a biome's preview grid, in grid order.
inline zorv_art::Image preview_streams(std::uint8_t biome) {
    const auto grid = zorv_art::preview::stream_kinds(biome);
    std::vector<zorv_art::Image> frames;
    for (const auto& t : zorv_art::stream::stream_tiles(biome, 4, 3, grid)) frames.push_back(t.frame(0));
    return strip(frames);
}

}  // namespace terrain_pictures
