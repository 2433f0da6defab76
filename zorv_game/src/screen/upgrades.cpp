#include "zorv_game/screen/upgrades.hpp"

namespace zorv_game::screen::upgrades {

void upgrade_screen(engine::ChildSpawner&, const State&, const Sprites&) {}

}  // namespace zorv_game::screen::upgrades
