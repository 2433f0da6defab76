#include "zorv_game/screen/board/pieces.hpp"

namespace zorv_game::screen {

void tile_effect_layer(engine::ChildSpawner&, const Sprites&, const rules::TileEffect&, std::uint8_t, float) {}

void area_glaze(engine::ChildSpawner&, const Sprites&, const rules::Area&, engine::ui::Color, std::optional<bool>) {}

void pennant(engine::ChildSpawner&, const Sprites&, float, float, engine::ui::Color, std::optional<bool>) {}

engine::EntityCommands terrain_piece(engine::ChildSpawner& spawner, const State&, const Sprites&, const combat::StagedTerrain&) {
    return spawner.spawn(engine::ui::Node{});
}

}  // namespace zorv_game::screen
