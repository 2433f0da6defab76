#pragma once
// The board's dynamic layer: everything on the board that changes with the match, rebuilt
// from the state whenever the board snapshot changes; and the ghosts an aim would leave.

#include <span>
#include <vector>

#include "engine/commands.hpp"
#include "zorv_game/screen/board/area.hpp"
#include "zorv_game/screen/board/previews.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen {

// Builds the layer under the spawner's parent; the previews are one list per cell, row-major.
void board_dynamic(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites,
                   std::span<const std::vector<AttackPreview>> previews, const AreaShown& area);

// The ghost nodes of one strike of an aim.
void aim_ghosts(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, const rules::AttackEvent& strike);

}  // namespace zorv_game::screen
