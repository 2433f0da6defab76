#pragma once
// The tutorial coach's layer over the match screen.

#include "engine/commands.hpp"

namespace zorv_game::screen::tutorial {

// Spawns the coach layer under the match screen's root; nothing yet.
void coach_layer(engine::ChildSpawner& root);

}  // namespace zorv_game::screen::tutorial
