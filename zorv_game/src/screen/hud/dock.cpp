#include "zorv_game/screen/hud/dock.hpp"

namespace zorv_game::screen::dock {

void dock(engine::ChildSpawner&, const State&, const Sprites&, DockRoom) {}

}  // namespace zorv_game::screen::dock
