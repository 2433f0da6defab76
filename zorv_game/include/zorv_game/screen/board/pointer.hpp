#pragma once
// What the pointer is over; written only by the pointer input.

#include <optional>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

namespace rules = zorv_rules::rules;

// The hovered board cell, if any.
struct Hover {
    std::optional<rules::Pos> cell{};
    friend bool operator==(const Hover&, const Hover&) = default;
};

// Visible nodes with either marker cover the board under them.
struct OverBoard {};
struct BlocksPointer {};

}  // namespace zorv_game::screen
