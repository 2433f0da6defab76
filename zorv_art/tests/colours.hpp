#pragma once
// Colours written as 0xRRGGBB in the terrain tests.

#include <cstdint>

#include "zorv_art/lib.hpp"

constexpr zorv_art::Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), alpha};
}

constexpr std::uint32_t rgb(zorv_art::Rgba c) {
    return (static_cast<std::uint32_t>(c[0]) << 16) | (static_cast<std::uint32_t>(c[1]) << 8) | c[2];
}
