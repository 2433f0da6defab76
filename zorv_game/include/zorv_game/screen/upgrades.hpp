#pragma once
// The between-rounds upgrade screen.

#include <cstdint>

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::upgrades {

// Builds the whole screen as one child of the layer, or nothing; nothing yet.
void upgrade_screen(engine::ChildSpawner& layer, const State& state, const Sprites& sprites);

// The gold UPGRADE button that opens the upgrade screen, with the energy and the U key cap.
void upgrade_button(engine::ChildSpawner& parent, const Sprites& sprites, std::uint32_t energy, float height);

}  // namespace zorv_game::screen::upgrades
