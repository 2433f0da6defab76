#pragma once
// A robot's attack in plain sentences, and the short capitalised name of an order's action.
// Every number comes from the rules' robot queries, so upgrades and Angry doubling always
// show their current values. Pure functions of their arguments.

#include <optional>
#include <string>
#include <string_view>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::dock {

// The kind's main sentence followed by the sentences its owned upgrades append.
std::string attack_description(zorv_rules::rules::Bot bot);
// The generic sentence of the simple kinds, by attack pattern.
std::string classic_attack(zorv_rules::rules::Bot bot);
// "ATTACK NORTH", "LOB EAST 2", "BLOW EAST ALONG ROW C" ...; no action reads "NONE".
std::string action_name(const std::optional<zorv_rules::rules::Ability>& action);

// NORTH ... WEST, and NORTH-EAST ... NORTH-WEST.
std::string_view direction_name(zorv_rules::rules::Direction direction);
std::string_view diagonal_name(zorv_rules::rules::Diagonal diagonal);

}  // namespace zorv_game::screen::dock
