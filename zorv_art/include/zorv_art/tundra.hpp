#pragma once
// The wild tundra: its ground colours.

#include <cstdint>

#include "zorv_art/lib.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::tundra {

Rgba cell_color(const TilePoint& point, std::uint8_t variant);

}  // namespace zorv_art::tundra
