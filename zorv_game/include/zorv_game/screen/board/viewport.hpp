#pragma once
// The screen region the board must fit into; the match screen builder spawns it.

namespace zorv_game::screen {

struct BoardViewport {};

}  // namespace zorv_game::screen
