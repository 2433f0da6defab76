/*
 * Defines a controls() with an empty body, which spawns nothing.
 */
#include "zorv_game/screen/replay/controls.hpp"

namespace zorv_game::screen::replay {

void controls(engine::ChildSpawner&, const State&, std::uint8_t) {}

}  // namespace zorv_game::screen::replay
