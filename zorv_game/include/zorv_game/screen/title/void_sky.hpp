#pragma once
// The void map's sky behind the board of the match screen.

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen::title {

// Fills the sky node; nothing yet.
void spawn_void_sky(engine::ChildSpawner& sky, const Sprites& sprites);

}  // namespace zorv_game::screen::title
