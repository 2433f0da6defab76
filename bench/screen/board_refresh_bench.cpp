// The board refresh's colour pass (the hover preview, both reach grids, the attack previews of
// every cell and a style per cell) on an 18 x 18 board with six squads and a full queue while
// the first volley of the round is staged: it runs on every frame of a staged event.

#include <benchmark/benchmark.h>

#include "../../zorv_rules/tools/random_play.hpp"
#include "zorv_game/screen/board/refresh.hpp"

namespace {

using namespace zorv_game::screen;
namespace rules = zorv_rules::rules;

// The fullest queue met at an act in the first rounds of a few six-squad 18 x 18 matches,
// with its first volley staged half-way to its impact.
State staged_round() {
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

void BM_ColourPassDuringAStagedVolley(benchmark::State& bench) {
    const State state = staged_round();
    std::vector<std::vector<AttackPreview>> previews;
    std::vector<TileStyle> styles;
    const rules::Pos hovered{9, 9};
    for (auto _ : bench) {
        benchmark::DoNotOptimize(board_styles(state, hovered, previews, styles));
        benchmark::DoNotOptimize(styles.data());
    }
    bench.counters["queued"] = static_cast<double>(state.match.actions.size());
    bench.counters["staged"] = state.volley ? 1.0 : 0.0;
}
BENCHMARK(BM_ColourPassDuringAStagedVolley)->Unit(benchmark::kMicrosecond);

}  // namespace
