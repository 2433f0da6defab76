#pragma once
// The dock's phase controls: placing, ordering and aiming, redeploying, readying, upgrading,
// and the line of a player who is out of the match. Every button only carries its action.

#include "engine/commands.hpp"
#include "zorv_game/screen/hud/dock.hpp"

namespace zorv_game::screen::dock {

void order_controls(engine::ChildSpawner& column, const State& state, const Sprites& sprites, const rules::Bot& bot, Fit fit);
void deploy_controls(engine::ChildSpawner& column, const State& state, Fit fit);
void redeploy_controls(engine::ChildSpawner& column, const State& state, std::size_t robot, Fit fit);
void ready_controls(engine::ChildSpawner& column, const State& state, Fit fit);
void out_of_match(engine::ChildSpawner& column, const State& state, Fit fit);
void upgrade_controls(engine::ChildSpawner& column, const State& state, const Sprites& sprites, Fit fit);

}  // namespace zorv_game::screen::dock
