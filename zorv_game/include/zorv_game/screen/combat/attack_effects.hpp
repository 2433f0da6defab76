#pragma once
// The effect flipbooks of the staged event. Stand-in until the attack effects land: nothing
// is spawned.

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::combat {

// Every effect of the staged event, in drawing order.
void spawn_effects(engine::ChildSpawner& spawner, const State& state, const EffectArt& art);

}  // namespace zorv_game::screen::combat
