#pragma once
// The command dock under the board: one piece of the board and the controls of the phase.

#include <cstdint>

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::dock {

// How much room the dock has: 0 narrow, 1 regular, 2 wide.
enum class DockRoom : std::uint8_t { Narrow, Regular, Wide };

void dock(engine::ChildSpawner& panel, const State& state, const Sprites& sprites, DockRoom room);

}  // namespace zorv_game::screen::dock
