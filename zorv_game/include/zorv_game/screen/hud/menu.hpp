#pragma once
// The match bar at the top of the left column and the in-match menu under it.

#include "engine/commands.hpp"
#include "zorv_game/screen/audio.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::hud {

// The bar's content from the live match; nothing yet.
void match_bar(engine::ChildSpawner& bar, const rules::Match& match);
// The open menu's content; nothing yet.
void match_menu(engine::ChildSpawner& box, const State& state, bool lobby, bool matchmaking, const audio::Mixer& mixer);

}  // namespace zorv_game::screen::hud
