#pragma once
// The slot at the board's top right that the live-link badge fills.

namespace zorv_game::screen::online {

struct LinkSlot {};

}  // namespace zorv_game::screen::online
