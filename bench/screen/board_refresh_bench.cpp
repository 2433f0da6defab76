// The board refresh's colour pass (the hover preview, both reach grids, the attack previews of
// every cell and a style per cell) on an 18 x 18 board with six squads and a full queue while
// the first volley of the round is staged: it runs on every frame of a staged event.

#include <benchmark/benchmark.h>

#include "staged_round.hpp"
#include "zorv_game/screen/board/refresh.hpp"

namespace {

using namespace zorv_game::screen;
void BM_ColourPassDuringAStagedVolley(benchmark::State& bench) {
    const State state = bench::staged_round();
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
