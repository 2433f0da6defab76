#pragma once
// A 64-bit FNV-1a digest of a picture's size and bytes, for golden checks.

#include <cstdint>
#include <vector>

#include "zorv_art/lib.hpp"

inline std::uint64_t digest(const zorv_art::Image& image) {
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&](std::uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    for (int k = 0; k < 4; ++k) mix(static_cast<std::uint8_t>(image.width >> (8 * k)));
    for (int k = 0; k < 4; ++k) mix(static_cast<std::uint8_t>(image.height >> (8 * k)));
    for (std::uint8_t b : image.pixels) mix(b);
    return h;
}

// One digest over a list of pictures, each folded in by its own digest.
inline std::uint64_t digest(const std::vector<zorv_art::Image>& images) {
    std::uint64_t h = 14695981039346656037ull;
    for (const zorv_art::Image& image : images) {
        const std::uint64_t d = digest(image);
        for (int k = 0; k < 8; ++k) {
            h ^= static_cast<std::uint8_t>(d >> (8 * k));
            h *= 1099511628211ull;
        }
    }
    return h;
}
