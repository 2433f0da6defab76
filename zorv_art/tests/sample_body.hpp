#pragma once
// A synthetic 256 by 256 robot body: an opaque disc with a narrower head on top, for the
// aura checks and the picture command.

#include <cmath>

#include "zorv_art/lib.hpp"

inline zorv_art::Image sample_body(float radius = 60.0f) {
    zorv_art::Image body = zorv_art::Image::blank(256, 256);
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 128.0f;
            const float dy = static_cast<float>(y) + 0.5f - 150.0f;
            const float hy = static_cast<float>(y) + 0.5f - 70.0f;
            if (std::hypot(dx, dy) < radius || std::hypot(dx, hy) < radius * 0.45f) body.set(x, y, {150, 150, 160, 255});
        }
    }
    return body;
}
