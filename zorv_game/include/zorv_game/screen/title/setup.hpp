#pragma once
// The start-up step that makes the sprite bank and spawns the title scene over it.

#include "engine/app.hpp"

namespace zorv_game::screen {

// The first start-up step: the camera, the monospace face, every picture, the demonstration
// board's stage, and the sprite bank. `threads` 0 runs the generators on every core.
void setup(engine::World& world);
void setup_on(engine::World& world, unsigned threads);

}  // namespace zorv_game::screen
