#pragma once
// One piece the board's dynamic layer draws: a robot, creature or terrain piece on a cell.

#include <cstddef>
#include <cstdint>

#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen {

// One piece the layer draws, on the cell it is shown on.
struct BoardPiece {
    enum class Kind : std::uint8_t { Robot, Creature, Terrain };
    std::int8_t x = 0, y = 0;
    Kind kind = Kind::Robot;
    // Shown health of a unit; wide, since blows still to land can lift it above the maximum.
    std::int32_t health = 0;
    combat::StagedTerrain terrain{};  // terrain pieces only
    std::size_t index = 0;            // robots and creatures
    friend bool operator==(const BoardPiece&, const BoardPiece&) = default;
};

}  // namespace zorv_game::screen
