/*
 * Sorts pages into match screens, Online and Replay, and menus, which are the rest.
 */
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::when {

using title::Screen;

bool match_screen(Screen page) { return page == Screen::Online || page == Screen::Replay; }

bool menus(Screen page) { return !match_screen(page); }

}  // namespace zorv_game::screen::when
