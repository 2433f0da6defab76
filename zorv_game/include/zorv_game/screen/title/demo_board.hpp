#pragma once
// The demonstration board of the title page: the live demonstration match on the board field.
// Until the title scene lands, the start-up step spawns a window-filling stage, and `restage_demo_board` rebuilds the board there whenever a new demonstration
// match is shown, placed by the fit rule for the window's size (the title scene fits it later).

#include <cstdint>
#include <optional>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::title {

// The stage root, with the match number its board shows.
struct DemoStage {
    std::optional<std::uint32_t> shown{};
};

// Spawns the board node of the live match under the stage and fills it with the field.
engine::Entity demo_board(engine::ChildSpawner& stage, const Sprites& sprites, const Plateau& plateau, const State& state,
                          engine::ui::Vec2 window);

void restage_demo_board(engine::Commands commands, engine::Res<State> state, engine::Res<Sprites> sprites,
                        engine::ResMut<Plateaus> plateaus, engine::ResMut<engine::Assets<engine::Image>> images,
                        engine::Res<engine::ui::UiViewport> viewport,
                        engine::Query<engine::Entity, DemoStage&> stages);

}  // namespace zorv_game::screen::title
