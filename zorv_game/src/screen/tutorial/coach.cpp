#include "zorv_game/screen/tutorial/coach.hpp"

namespace zorv_game::screen::tutorial {

void coach_layer(engine::ChildSpawner&) {}

}  // namespace zorv_game::screen::tutorial
