#pragma once
// The replay control bar in the dock.

#include <cstdint>

#include "engine/commands.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::replay {

// compact: 0 or 1. Nothing yet.
void controls(engine::ChildSpawner& column, const State& state, std::uint8_t compact);

}  // namespace zorv_game::screen::replay
