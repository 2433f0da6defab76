#include "zorv_game/screen/hud/menu.hpp"

namespace zorv_game::screen::hud {

void match_bar(engine::ChildSpawner&, const rules::Match&) {}

void match_menu(engine::ChildSpawner&, const State&, bool, bool, const audio::Mixer&) {}

}  // namespace zorv_game::screen::hud
