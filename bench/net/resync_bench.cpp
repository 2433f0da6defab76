// Comparing the local match with the server's state after every applied command, on the
// largest match (six squads, 18 by 18, every robot placed): the common equal case, and the
// unequal case, which also reads the server's state.

#include <benchmark/benchmark.h>

#include "engine/log.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/wire.hpp"

namespace {

namespace rules = zorv_rules::rules;

rules::Match largest() {
    const rules::Settings settings = rules::Settings::defaults(rules::Mode::Elimination, 6);
    rules::Match m = rules::Match::generate(rules::Map::VolcanicEdge, 18, 18, 7, 6, settings, zorv_rules::wire::BoardChoices{});
    while (m.phase == rules::Phase::Deploy) {
        const auto p = zorv_rules::ai::fallback::placement(m);
        if (!p || !m.place(p->robot, p->x, p->y)) break;
    }
    return m;
}

void BM_ResyncEqual(benchmark::State& st) {
    rules::Match local = largest();
    const auto server = zorv_rules::wire::to_state(local);
    for (auto _ : st) benchmark::DoNotOptimize(zorv_game::screen::online::resync(local, server));
}
BENCHMARK(BM_ResyncEqual)->Unit(benchmark::kMicrosecond);

void BM_ResyncUnequal(benchmark::State& st) {
    const rules::Match start = largest();
    auto server = zorv_rules::wire::to_state(start);
    server.round += 1;
    engine::log::set_min_level(engine::log::Level::Error);  // one warning per iteration otherwise
    for (auto _ : st) {
        st.PauseTiming();
        rules::Match local = start;
        st.ResumeTiming();
        benchmark::DoNotOptimize(zorv_game::screen::online::resync(local, server));
    }
}
BENCHMARK(BM_ResyncUnequal)->Unit(benchmark::kMicrosecond);

}  // namespace
