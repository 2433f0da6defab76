#pragma once
// The computer opponent's decisions: one placement, order or pass, applied through the same
// commands that check a player's moves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::ai {

// Put the robot on (x, y): a deployment, or a redeploy in the command phase.
struct Place {
    std::size_t robot = 0;
    std::int8_t x = 0, y = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// Move the robot to (x, y) and queue its action and, with DOUBLE ACTION, its follow-up.
struct Order {
    std::size_t robot = 0;
    std::int8_t x = 0, y = 0;
    std::optional<rules::Ability> action{};
    std::optional<rules::Ability> follow_up{};
    friend bool operator==(const Order&, const Order&) = default;
};

// Give up the active squad's current slot.
struct Pass {
    friend bool operator==(Pass, Pass) = default;
};

// One decision: a placement, an order or a pass.
struct Move {
    using Place = ai::Place;
    using Order = ai::Order;
    using Pass = ai::Pass;

    std::variant<Place, Order, Pass> action{Pass{}};

    friend bool operator==(const Move&, const Move&) = default;

    // True when the match accepted it; a refused move leaves the match unchanged.
    bool apply(rules::Match& match) const;
};

// The name of a row ("along row C") for East and West, of a column ("down column 3") for
// North and South.
std::string line_name(rules::Direction direction, std::uint8_t index);

}  // namespace zorv_rules::ai
