#pragma once
// The player's clicks and keys on the match screen turned into orders, and the computer's
// moves through the same methods. Every refusal is silent: the State stays as it was.

#include <cstdint>
#include <optional>
#include <string_view>

#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// Carries out a match action; menu actions and discriminants above 114 are ignored.
void apply_action(State& state, const Action& action);
// Gives the selected robot's order with one more ability; a robot that acts twice first keeps
// the ability and aims again.
void commit(State& state, std::optional<rules::Ability> ability);
// Checks and gives the selected robot's order.
bool commit_order(State& state, std::optional<rules::Ability> first, std::optional<rules::Ability> second);
// Why the player cannot place on the tile; asked only after the rules refused it.
std::string_view placement_refusal(const State& state, std::int8_t x, std::int8_t y);
// One computer move for the acting squad.
void play_by_rules(State& state);

inline constexpr std::string_view REDEPLOY_FIRST =
    "Redeploy first: your squad brings its fallen robot back before any order.";

}  // namespace zorv_game::screen
