#pragma once
// Small matches for the match-screen tests.

#include "zorv_game/screen/core/state.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace zorv_game::screen::testing {

// The practice board with every robot placed by the computer: round 1, Command phase, slot 0.
inline rules::Match deployed() {
    rules::Match m = rules::Match::make();
    while (m.phase == rules::Phase::Deploy) {
        const auto p = zorv_rules::ai::fallback::placement(m);
        if (!p || !m.place(p->robot, p->x, p->y)) break;
    }
    return m;
}

// Every squad of deployed() gave the computer's orders: a round with events to show, waiting
// for the act.
inline rules::Match awaiting_act() {
    rules::Match m = deployed();
    for (int i = 0; i < 100 && m.phase == rules::Phase::Command; ++i) {
        const auto d = zorv_rules::ai::fallback::order(m);
        if (!d || !m.give_order(d->robot, d->destination.x, d->destination.y, d->action, d->follow_up)) m.pass();
    }
    return m;
}

// A State showing that match.
inline State showing(rules::Match m) {
    State s;
    s.match = std::move(m);
    return s;
}

// deployed() on screen, in its command phase.
inline State command_phase() { return showing(deployed()); }

// The first robot of the acting squad that may take the current slot.
inline std::size_t first_free(const rules::Match& m) {
    for (std::size_t i = 0; i < m.robots.size(); ++i)
        if (m.can_take_slot(i)) return i;
    return m.robots.size();
}

}  // namespace zorv_game::screen::testing
