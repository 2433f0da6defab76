/*
 * Both functions take their arguments and do nothing, so calling them spawns no nodes.
 */
#include "zorv_game/screen/hud/unit_card.hpp"

namespace zorv_game::screen::dock {

void unit_card(engine::ChildSpawner&, const State&, const Sprites&, rules::Unit, CardMode) {}
void abilities(engine::ChildSpawner&, const State&, const Sprites&, rules::Unit) {}

}  // namespace zorv_game::screen::dock
