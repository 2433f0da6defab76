#pragma once
// Where the link badge stands over the board: the match HUD spawns the slot, the badge moves in.

namespace zorv_game::screen::online {

// Its home over the board while the match screen shows; the match HUD spawns it.
struct LinkSlot {};

}  // namespace zorv_game::screen::online
