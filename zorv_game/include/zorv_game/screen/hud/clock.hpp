#pragma once
// The ready control. Until the turn clock lands this holds only the control itself.

#include "engine/commands.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::hud {

// The control with which the player declares ready.
void ready_button(engine::ChildSpawner& parent, const State& state);

}  // namespace zorv_game::screen::hud
