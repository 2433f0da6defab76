// The resolution of a crowded round, and whole matches of random legal play.

#include <cstdint>

#include <benchmark/benchmark.h>

#include "../../zorv_rules/tools/random_play.hpp"

namespace {

using namespace zorv_rules;
using namespace zorv_rules::rules;

// The fullest queue met at an act in the first rounds of a few six-squad matches.
Match crowded_round() {
    sim::PlayOptions options;
    options.min_squads = options.max_squads = 6;
    options.min_side = options.max_side = 12;
    Match best;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        sim::RandomPlay play(seed, options);
        Match m = play.build();
        // The round is tested before the step, so the step that leaves round 3 is still examined
        // below. The strict comparison keeps the earliest match among equally full queues.
        while (m.round <= 3 && play.step(m)) {
            if (m.phase == Phase::AwaitAct && m.actions.size() > best.actions.size()) best = m;
        }
    }
    // The saved match still waits for the act; setting the phase and the index by hand lets
    // resolve_all start at the first queued action.
    best.phase = Phase::Resolving;
    best.resolution = 0;
    return best;
}

void BM_ResolveAllCrowdedRound(benchmark::State& state) {
    const Match round = crowded_round();
    for (auto _ : state) {
        // Resolving changes the match, so each iteration needs its own copy, and that copy is
        // timed too.
        Match m = round;
        auto events = m.resolve_all();
        benchmark::DoNotOptimize(events);
    }
    state.counters["actions"] = static_cast<double>(round.actions.size());
}
BENCHMARK(BM_ResolveAllCrowdedRound);

void BM_WholeRandomMatch(benchmark::State& state) {
    sim::PlayOptions options;
    options.min_squads = options.max_squads = static_cast<std::size_t>(state.range(0));
    options.round_limit = 20;
    options.check = false;
    std::uint64_t seed = 1;
    std::uint64_t steps = 0;
    for (auto _ : state) {
        // The seeds cycle through 1 to 64, starting at 2: seed 63 gives 64, and seed 64 gives 1.
        const sim::PlayResult r = sim::RandomPlay(seed++ % 64 + 1, options).play();
        steps += r.steps;
        benchmark::DoNotOptimize(r.final_match.scores);
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeRandomMatch)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
