#pragma once
// The short capitalised name of an order's action, as the order controls and the ability
// list write it: ATTACK NORTH, LOB EAST 2, CALL ON B4 ...

#include <optional>
#include <string>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::dock {

std::string action_name(const std::optional<zorv_rules::rules::Ability>& action);

// NORTH ... WEST, and NORTH-EAST ... NORTH-WEST.
std::string_view direction_name(zorv_rules::rules::Direction direction);
std::string_view diagonal_name(zorv_rules::rules::Diagonal diagonal);

}  // namespace zorv_game::screen::dock
