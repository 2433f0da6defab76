#pragma once
// The repeated overlays: one colour, an alpha from the pixel's place in the picture.

#include <cmath>
#include <cstdint>

#include <engine/saturate.hpp>

#include "zorv_art/lib.hpp"

namespace zorv_art::overlay {

inline float smooth(float s) { return s * s * (3.0f - 2.0f * s); }
inline float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

// alpha(x, y, r) with x, y the pixel as floats and r its radius from the centre, where the
// edges of the picture are at 1 across and down.
template <class Alpha>
Image picture(std::uint32_t w, std::uint32_t h, Rgb colour, Alpha&& alpha) {
    Image image = Image::blank(w, h);
    image.wrap = true;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float u = ((fx + 0.5f) / static_cast<float>(w)) * 2.0f - 1.0f;
            const float v = ((fy + 0.5f) / static_cast<float>(h)) * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const float a = std::fmin(std::fmax(alpha(fx, fy, r), 0.0f), 255.0f);
            image.set(x, y, {colour[0], colour[1], colour[2], engine::saturating_cast<std::uint8_t>(a)});
        }
    }
    return image;
}

}  // namespace zorv_art::overlay
