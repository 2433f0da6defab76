#pragma once
// The coached tutorial's gate: during the tutorial only the scripted next move may pass; the
// State methods ask it before they change the match.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {
struct State;
}

namespace zorv_game::screen::tutorial {

// A move offered to the gate.
struct Move {
    enum class Variant : std::uint8_t { Place, Order, Pass, Upgrade, Act, NextRound };
    using enum Variant;
    Variant variant = Pass;
    std::size_t robot = 0;
    zorv_rules::rules::Pos cell{};  // Place: the tile; Order: the destination
    std::optional<zorv_rules::rules::Ability> first{};
    std::optional<zorv_rules::rules::Ability> second{};
    std::size_t node = 0;  // Upgrade
};

// Yes outside the tutorial and when the match is off or past the script; otherwise only for
// the script's next move.
bool scripted(const State& state, const Move& move);

}  // namespace zorv_game::screen::tutorial
