#pragma once
// What the selected robot's aim would do, run on a copy of the match: its strikes.

#include <optional>
#include <vector>

#include "zorv_game/screen/board/reach.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen {

// The attack's origin: the destination when one is set, else the robot's cell.
std::optional<rules::Pos> origin_of(const State& state);

// The strikes of the aim set in the state (no preview) or of the hovered aim; empty for the
// kinds whose aims leave nothing to ghost, and for bursts, two-shot volleys and repairs.
std::vector<rules::AttackEvent> aimed_preview(const State& state, const std::optional<HoverPreview>& preview);

}  // namespace zorv_game::screen
