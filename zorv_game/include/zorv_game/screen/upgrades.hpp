#pragma once
// The between-rounds upgrade screen.

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::upgrades {

// Builds the whole screen as one child of the layer, or nothing; nothing yet.
void upgrade_screen(engine::ChildSpawner& layer, const State& state, const Sprites& sprites);

}  // namespace zorv_game::screen::upgrades
