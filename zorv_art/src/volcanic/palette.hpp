/*
 * Holds one stone ramp, dark to light, from which the lit tone, the dark tone and the sculpting
 * paint are taken, so a change to the ramp reaches them all.
 */
#pragma once
// Colours the volcanic creatures and their animations share.

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

namespace zorv_art::volcanic {

inline constexpr Rgb kStone[4] = {{0x32, 0x2e, 0x3a}, {0x50, 0x4a, 0x56}, {0x72, 0x6a, 0x70}, {0x9c, 0x92, 0x8e}};
inline constexpr Rgb kLitStone = kStone[3];
inline constexpr Rgb kDarkStone = kStone[1];
inline constexpr std::uint8_t kWhite = 255;
inline constexpr std::uint8_t kPaleGrey = 176;

inline constexpr sculpt::Shades kStonePaint{{kStone[0], kStone[1], kStone[2], kStone[3]}};

}  // namespace zorv_art::volcanic
