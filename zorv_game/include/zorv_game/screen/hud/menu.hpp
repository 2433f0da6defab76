#pragma once
// The match bar at the top of the left column and the in-match menu under it: the menu
// button, the round, mode and score lines, the volume rows and the ways out of the match. The
// builders only spawn children into the boxes the match screen gives them.

#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/core/mixer.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::hud {

// The three-bar button that opens and closes the menu.
void menu_button(engine::ChildSpawner& parent);
// One full-width entry carrying the action.
void menu_item(engine::ChildSpawner& parent, std::string_view label, const Action& action, Color colour);
// MUSIC and SOUND EFFECTS, 0 to 10 shown as percent; shared with the title's settings.
void volume_sliders(engine::ChildSpawner& parent, const audio::Mixer& mixer);

// The bar's content from the live match.
void match_bar(engine::ChildSpawner& bar, const rules::Match& match);
// The open menu's content: the normal view, or the confirmation while a surrender is asked.
void match_menu(engine::ChildSpawner& box, const State& state, bool lobby, bool matchmaking, const audio::Mixer& mixer);

}  // namespace zorv_game::screen::hud
