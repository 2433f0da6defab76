#pragma once
// Small composed pictures of a map: the preview thumbnail of a 4 by 3 block with its stream,
// falls and obstacles over the map's valley, and the round avatar badge.

#include <array>
#include <cstdint>

#include "zorv_art/lib.hpp"

namespace zorv_art::preview {

// The preview's 4 by 3 stream kind grid, row by row: the biome's own stream two cells wide
// across the block (a melted water cell on the tundra, two pits on the void stage).
std::array<std::uint8_t, 12> stream_kinds(std::uint8_t biome);

}  // namespace zorv_art::preview
