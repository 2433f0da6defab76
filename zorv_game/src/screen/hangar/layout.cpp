// The hangar card: its bar, columns and overlay.

#include "zorv_game/screen/hangar/layout.hpp"

namespace zorv_game::screen::hangar {

std::uint8_t slide_direction(const Hangar* before, const Hangar& now) {
    if (!before || before->page == now.page) return 2;
    return now.page < before->page ? 1 : 0;  // the tabs read BOTS, PILOT, SQUADS
}

bool selection_changed(const Hangar* before, const Hangar& now) {
    return !before || !now.selected || before->selected != now.selected;
}

void hangar_card(engine::ChildSpawner&, const account::Form&, const online::Online&, const Hangar&, const Sprites&, bool,
                 std::uint8_t) {}

}  // namespace zorv_game::screen::hangar
