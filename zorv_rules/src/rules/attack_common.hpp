#pragma once
// What every attack event records of the robot that struck.

#include <cstddef>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

template <class Event>
void sign_event(Event& ev, const Bot& bot, std::size_t index, Pos origin, Direction direction) {
    ev.robot = index;
    ev.origin = origin;
    ev.direction = direction;
    ev.kind = bot.kind;
    ev.team = bot.team;
}

}  // namespace zorv_rules::rules
