#pragma once
// What the hangar card is built with, worked out from the previous and the new menu snapshot.

#include <cstdint>

#include "zorv_game/screen/hangar/hangar.hpp"

namespace zorv_game::screen::hangar {

// 0: the columns slide in from the right, 1: from the left, 2: no slide. `before` is the
// previous snapshot's hangar when that snapshot showed the hangar page, else none.
std::uint8_t slide_direction(const Hangar* before, const Hangar& now);
// Whether the details panel starts afresh. `before` is the previous snapshot's hangar, none
// without a previous snapshot; an empty selection always counts as changed.
bool selection_changed(const Hangar* before, const Hangar& now);

// The BOTS, PILOT and SQUADS tabs; the sort and filter controls on BOTS, and on SQUADS while a
// draft is open.
void hangar_bar(engine::ChildSpawner& parent, const Hangar& page, const Sprites& sprites);
// The current page's scrolling columns, left to right.
void hangar_columns(engine::ChildSpawner& parent, const account::Form& form, const online::Online& online,
                    const Hangar& page, const Sprites& sprites, bool selection_changed);

}  // namespace zorv_game::screen::hangar
