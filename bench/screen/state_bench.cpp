// A new match-screen state, whose creature colours come from two farthest-colour scans done
// once per process; a demonstration restart builds one inside a frame. The scan alone beside it.

#include <benchmark/benchmark.h>

#include "zorv_game/screen/core/state.hpp"

namespace {

void BM_DefaultState(benchmark::State& bench) {
    for (auto _ : bench) {
        zorv_game::screen::State state;
        benchmark::DoNotOptimize(state);
    }
}
BENCHMARK(BM_DefaultState)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One scan alone, for comparison with the whole construction.
void BM_FarthestOfTwoSchemes(benchmark::State& bench) {
    const zorv_game::screen::State state;
    std::vector<zorv_rules::palette::Oklab> taken;
    for (const auto& s : state.schemes)
        for (const auto* c : {&s.primary, &s.secondary}) taken.push_back(zorv_rules::palette::oklab(c->rgb[0], c->rgb[1], c->rgb[2]));
    for (auto _ : bench) benchmark::DoNotOptimize(zorv_rules::palette::farthest(taken));
}
BENCHMARK(BM_FarthestOfTwoSchemes)->Unit(benchmark::kMillisecond);

}  // namespace
