#pragma once
// The wild tundra: its ground and cliff colours.

#include <cstdint>

#include "zorv_art/lib.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::tundra {

Rgba cell_color(const TilePoint& point, std::uint8_t variant);

// The tundra map's obstacle, 64 by 56: a bevelled ice block, intact or damaged.
Image ice_block_image(bool damaged);

// The biome's lowland, 384 by 192, tiling seamlessly; and its ground before the props, at
// pixel (x, y), repeating every 384 by 192.
Image lowland_image();
Rgba lowland_color(std::uint32_t x, std::uint32_t y);

// The cliff rule of the plateau pictures.
Rgba cliff_color(const CliffPoint& point);

}  // namespace zorv_art::tundra
