#pragma once
// The diorama of the title scene: the board it stages (the live demonstration match, the
// profile form's three robots, the lobby's preview or the standoff), rebuilt only when that
// choice changes. `fit_diorama` places the board node afterwards.

#include <cstdint>
#include <optional>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/title/lobby_preview.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"
#include "zorv_game/screen/title/board_art.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen::title {

// The board node of a scene, hidden until fitted, with its field.
engine::Entity diorama(engine::ChildSpawner& stage, BoardArt& art, const Plateau& plateau, const Scene& scene,
                       const StreamArt& streams);
// The board node of the live match, hidden until fitted, with the live field.
engine::Entity demo_board(engine::ChildSpawner& stage, BoardArt& art, const Plateau& plateau);

// What the page stages; the lobby preview comes through the cache.
Staged staged_for(Screen page, const demo::Demo& demo, const State& state, const online::Online& online,
                  const account::Form& form, lobby::PreviewCache& previews);

void refresh_diorama(engine::Commands commands, engine::Res<Screen> page, engine::Res<State> state,
                     engine::Res<demo::Demo> demo, engine::Res<online::Online> online, engine::Res<account::Form> form,
                     BoardArt art, engine::Query<engine::Entity, engine::With<DioramaStage>> stages,
                     engine::Query<engine::Entity, engine::Added<DioramaStage>> new_stages,
                     engine::Local<std::optional<Staged>> last, engine::Local<lobby::PreviewCache> previews);

}  // namespace zorv_game::screen::title

namespace zorv_game::screen {

// Runs the demonstration through demo::follow with the signed-in player's hangar; a shown one
// that restarts moves the scene to the other frame.
void start_local_match(engine::Res<engine::Time> time, engine::ResMut<demo::Demo> demo,
                       engine::Res<title::Screen> page, engine::ResMut<State> state,
                       engine::ResMut<digitize::SceneFrames> frames, engine::Res<online::Online> online);

}  // namespace zorv_game::screen
