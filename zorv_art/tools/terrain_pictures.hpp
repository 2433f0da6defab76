#pragma once
// Helpers for art_png's terrain entries: biome names and frame strips.

#include <cstdint>
#include <vector>

#include "zorv_art/lib.hpp"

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

}  // namespace terrain_pictures
