#pragma once
// A crowded round for the board benchmarks: six squads on an 18 x 18 board with a full queue,
// the first volley of the round staged half-way to its impact.

#include "../../zorv_rules/tools/random_play.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::bench {

namespace rules = zorv_rules::rules;

// The fullest queue met at an act in the first rounds of a few six-squad 18 x 18 matches,
// with its first volley staged half-way to its impact.
inline State staged_round() {
    zorv_rules::sim::PlayOptions options;
    options.min_squads = options.max_squads = 6;
    options.min_side = options.max_side = 18;
    rules::Match best;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        zorv_rules::sim::RandomPlay play(seed, options);
        rules::Match m = play.build();
        while (m.round <= 3 && play.step(m))
            if (m.phase == rules::Phase::AwaitAct && m.actions.size() > best.actions.size()) best = m;
    }
    State state;
    state.match = best;
    for (int i = 0; i < 6 && !state.volley; ++i) {
        if (state.match.phase == rules::Phase::AwaitAct) {
            state.match.phase = rules::Phase::Resolving;
            state.match.resolution = 0;
        }
        state.resolve_next();
    }
    if (state.volley) state.step_timer.set_elapsed(engine::from_seconds(state.volley->blows_land() * 0.5f));
    return state;
}


}  // namespace zorv_game::screen::bench
