#pragma once
// What the selected robot's aim would do, run on a copy of the match: its strikes.

#include <optional>
#include <vector>

#include "zorv_game/screen/board/reach.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen {

// One predicted attack on one cell.
struct AttackPreview {
    rules::Unit unit{};
    std::uint8_t kind = 0;  // unit kind of the attacker
    bool robot = false;
    rules::Team team = 0;  // a robot attacker's squad
    bool diagonal = false;
    std::uint8_t direction = 0;  // direction, or diagonal index
    bool chosen = false;         // a queued order, or the aim already set
    bool struck = false;         // the attack strikes the cell
    friend bool operator==(const AttackPreview&, const AttackPreview&) = default;
};

// The attack's origin: the destination when one is set, else the robot's cell.
std::optional<rules::Pos> origin_of(const State& state);

// The strikes of the aim set in the state (no preview) or of the hovered aim; empty for the
// kinds whose aims leave nothing to ghost, and for bursts, two-shot volleys and repairs.
std::vector<rules::AttackEvent> aimed_preview(const State& state, const std::optional<HoverPreview>& preview);

}  // namespace zorv_game::screen
