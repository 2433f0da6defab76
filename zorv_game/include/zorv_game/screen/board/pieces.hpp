#pragma once
// Board pieces drawn on cells: the tile effects, the capture-area glaze and its corner
// pennants, and terrain pieces. Stand-in until the board pieces land: the builders draw nothing.

#include <cstdint>
#include <optional>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen {

// Layer 0 is the back, 1 the front.
void tile_effect_layer(engine::ChildSpawner& spawner, const Sprites& sprites, const rules::TileEffect& effect,
                       std::uint8_t layer, float alpha);
void area_glaze(engine::ChildSpawner& spawner, const Sprites& sprites, const rules::Area& area, engine::ui::Color colour,
                std::optional<bool> current);
void pennant(engine::ChildSpawner& spawner, const Sprites& sprites, float px, float py, engine::ui::Color colour,
             std::optional<bool> current);
engine::EntityCommands terrain_piece(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites,
                                     const combat::StagedTerrain& record);

}  // namespace zorv_game::screen
