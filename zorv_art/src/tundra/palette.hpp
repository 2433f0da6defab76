#pragma once
// Colours the tundra creatures and their animations share.

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

namespace zorv_art::tundra {

inline constexpr Rgb kFur[4] = {{0x7e, 0x8e, 0xb6}, {0xaa, 0xb8, 0xd6}, {0xd2, 0xdc, 0xee}, {0xf4, 0xf8, 0xff}};
inline constexpr Rgb kIce[4] = {{0x44, 0x6c, 0xa8}, {0x6c, 0x9c, 0xce}, {0x9e, 0xcc, 0xea}, {0xdc, 0xf4, 0xff}};
inline constexpr std::uint8_t kTintGreys[4] = {150, 196, 230, 255};

inline constexpr float kPi = 3.14159274f;

}  // namespace zorv_art::tundra
