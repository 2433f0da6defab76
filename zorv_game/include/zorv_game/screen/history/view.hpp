#pragma once
// The history page's top bar, built from the page's view.

#include "zorv_game/screen/history/history.hpp"

namespace zorv_game::screen::hud {

// BACK and the Recent and Saved tabs over the history page.
void back_bar_with(engine::ChildSpawner& parent, const history::HistoryView& view);

}  // namespace zorv_game::screen::hud
