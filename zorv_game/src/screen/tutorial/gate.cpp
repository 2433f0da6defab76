#include "zorv_game/screen/tutorial/gate.hpp"

#include <variant>

#include "zorv_game/screen/core/state.hpp"
#include "zorv_rules/tutorial.hpp"

namespace zorv_game::screen::tutorial {

namespace {

namespace script = zorv_rules::tutorial;
namespace ai = zorv_rules::ai;

// A move matches only a step of its own variant: across the classes (robot move, upgrade, act,
// next round) and between place, order and pass within the robot moves.
bool matches(const Move& m, const script::Step::Action& step) {
    if (const auto* place = std::get_if<ai::Place>(&step))
        return m.variant == Move::Place && m.robot == place->robot && m.cell == rules::Pos{place->x, place->y};
    if (const auto* order = std::get_if<ai::Order>(&step))
        return m.variant == Move::Order && m.robot == order->robot && m.cell == rules::Pos{order->x, order->y} &&
               m.first == order->action && m.second == order->follow_up;
    if (std::holds_alternative<ai::Pass>(step)) return m.variant == Move::Pass;
    if (const auto* up = std::get_if<script::Upgrade>(&step))
        return m.variant == Move::Upgrade && m.robot == up->robot && m.node == up->node;
    if (std::holds_alternative<script::Act>(step)) return m.variant == Move::Act;
    return m.variant == Move::NextRound;
}

}  // namespace

bool scripted(const State& state, const Move& move) {
    if (!state.tutorial) return true;
    const auto step = script::next(state.match);
    if (!step) return true;
    return matches(move, step->action);
}

}  // namespace zorv_game::screen::tutorial
