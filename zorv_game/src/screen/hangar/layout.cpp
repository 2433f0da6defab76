// The hangar card: its bar, columns and overlay.

#include "zorv_game/screen/hangar.hpp"

namespace zorv_game::screen::hangar {

void hangar_card(engine::ChildSpawner&, const account::Form&, const online::Online&, const Hangar&, const Sprites&, bool,
                 std::uint8_t) {}

}  // namespace zorv_game::screen::hangar
