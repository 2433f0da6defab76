#pragma once
// Colours the void creatures and their animations share.

#include "zorv_art/lib.hpp"

namespace zorv_art::void_stage {

inline constexpr Rgb kVoid[4] = {{0x1e, 0x1a, 0x2e}, {0x34, 0x2e, 0x4e}, {0x52, 0x4a, 0x72}, {0x7c, 0x72, 0x9e}};
inline constexpr Rgb kAbyss = {0x06, 0x04, 0x0c};
inline constexpr Rgb kViolet = {0xa8, 0x70, 0xf4};
inline constexpr Rgb kTeal = {0x50, 0xdc, 0xd0};

// A grid position of the sculpted sprites as a frame offset (grid column 64 is dx = 0).
constexpr Point to_frame(Point grid) { return {grid.x * 0.671875f - 43.0f, grid.y * 0.671875f - 38.0f}; }

}  // namespace zorv_art::void_stage
