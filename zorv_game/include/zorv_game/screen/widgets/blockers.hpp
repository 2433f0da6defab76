#pragma once
// Markers the pointer's hit tests read.

namespace zorv_game::screen {

// Stops every hit test beneath it.
struct BlocksPointer {};
// Lies over the board without blocking buttons.
struct OverBoard {};

}  // namespace zorv_game::screen
