#pragma once
// Board pieces drawn on cells: the looping tile effects, the capture-area glaze and its corner
// pennants, and terrain pieces (towers and obstacles), handed on to the volley staging.

#include <cstdint>
#include <optional>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// A glaze or pennant node of the current (true) or the previous (false) capture area.
struct AreaPart {
    bool current = true;
    friend bool operator==(AreaPart, AreaPart) = default;
};

// Layer 0 is the back, 1 the front.
void tile_effect_layer(engine::ChildSpawner& spawner, const Sprites& sprites, const rules::TileEffect& effect,
                       std::uint8_t layer, float alpha);
// Which edges of the area a cell lies on: 1 first column, 2 first row, 4 last column, 8 last row.
std::uint8_t area_shape(const rules::Area& area, std::int8_t x, std::int8_t y);
void area_glaze(engine::ChildSpawner& spawner, const Sprites& sprites, const rules::Area& area, engine::ui::Color colour,
                std::optional<bool> current);
void pennant(engine::ChildSpawner& spawner, const Sprites& sprites, float px, float py, engine::ui::Color colour,
             std::optional<bool> current);
engine::EntityCommands terrain_piece(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites,
                                     const combat::StagedTerrain& record);

}  // namespace zorv_game::screen
