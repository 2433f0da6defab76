#pragma once
// Colours of the art tests: no colour at all, palettes, and colours written as 0xRRGGBB.

#include <cstdint>
#include <span>

#include "zorv_art/lib.hpp"

inline constexpr zorv_art::Rgba kClear = {0, 0, 0, 0};

// Whether the pixel is one of the palette's colours, fully opaque.
inline bool in_palette(const zorv_art::Rgba& p, std::span<const zorv_art::Rgb> palette) {
    for (const zorv_art::Rgb& c : palette) {
        if (p == zorv_art::Rgba{c[0], c[1], c[2], 255}) return true;
    }
    return false;
}

constexpr zorv_art::Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), alpha};
}

constexpr std::uint32_t rgb(zorv_art::Rgba c) {
    return (static_cast<std::uint32_t>(c[0]) << 16) | (static_cast<std::uint32_t>(c[1]) << 8) | c[2];
}
