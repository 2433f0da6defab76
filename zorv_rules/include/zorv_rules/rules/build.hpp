#pragma once
// What building a match needs named before the match itself: the board choices of a generated
// board (defined with the wire vocabulary) and the generator its base placement draws from.

#include <cstdint>

#include "zorv_rules/rules/random.hpp"

namespace zorv_rules::rules {
enum class TerrainAmount : std::uint8_t;
enum class StreamChoice : std::uint8_t;
}  // namespace zorv_rules::rules

namespace zorv_rules::wire {
struct BoardChoices;
}  // namespace zorv_rules::wire
