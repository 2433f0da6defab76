#pragma once
// The volcanic edge: its ground and cliff colours.

#include <cstdint>

#include "zorv_art/lib.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::volcanic {

// The crack lines of a tile variant.
Cracks cell_cracks(std::uint8_t variant);

// The cell rule, with the variant's cracks built once by the caller, or here.
Rgba cell_color(const TilePoint& point, std::uint8_t variant, const Cracks& cracks);
Rgba cell_color(const TilePoint& point, std::uint8_t variant);

// The cliff rule of the plateau pictures.
Rgba cliff_color(const CliffPoint& point);

}  // namespace zorv_art::volcanic
