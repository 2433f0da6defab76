// The HUD's snapshot: taken and compared with the last one on every frame of a resolution
// step, for the largest match (six squads on 18 x 18, a full queue, a staged volley).

#include <benchmark/benchmark.h>

#include "zorv_game/screen/board/snapshot.hpp"

namespace {

using namespace zorv_game::screen;

State largest() {
    State s;
    s.match = rules::Match::with_terrain(rules::Map::WildTundra, 18, 18, {}, 6);
    s.match.phase = rules::Phase::Resolving;
    for (std::size_t i = 0; i < s.match.robots.size(); ++i) {
        s.match.commands.push_back(rules::CommandSlot{.robot = i, .action = rules::Ability{}});
        s.match.actions.push_back(rules::QueuedAction{rules::Unit::robot(i), rules::Ability{}, i});
    }
    combat::Volley volley;
    volley.strikes.assign(4, rules::AttackEvent{});
    volley.delays = {0, 1, 2, 3};
    s.volley = volley;
    return s;
}

void BM_Snapshot(benchmark::State& bench) {
    const State state = largest();
    const UiSnapshot last = UiSnapshot::from_state(state);
    for (auto _ : bench) {
        UiSnapshot now = UiSnapshot::from_state(state);
        benchmark::DoNotOptimize(now == last);
    }
}
BENCHMARK(BM_Snapshot)->Name("Snapshot")->Unit(benchmark::kMicrosecond);

}  // namespace
