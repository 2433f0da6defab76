#include "zorv_game/screen/title/void_sky.hpp"

namespace zorv_game::screen::title {

void spawn_void_sky(engine::ChildSpawner&, const Sprites&) {}

}  // namespace zorv_game::screen::title
