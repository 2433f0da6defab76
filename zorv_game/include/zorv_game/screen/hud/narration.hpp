#pragma once
// The dock's account of the resolution step on screen.

#include "engine/commands.hpp"
#include "zorv_game/screen/hud/dock.hpp"

namespace zorv_game::screen::dock {

void resolving_controls(engine::ChildSpawner& column, const State& state, Fit fit);

}  // namespace zorv_game::screen::dock
