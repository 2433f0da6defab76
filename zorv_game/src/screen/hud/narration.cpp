#include "zorv_game/screen/hud/narration.hpp"

namespace zorv_game::screen::dock {

void resolving_controls(engine::ChildSpawner&, const State&, Fit) {}

}  // namespace zorv_game::screen::dock
