// Taking a fetched replay in on the main thread: every stored state of a 500-step, six-squad
// match converted under the rules.

#include <benchmark/benchmark.h>

#include <memory>

#include "../../zorv_rules/tools/random_play.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_rules/wire.hpp"

namespace {

namespace api = zorv_server_api;
namespace history = zorv_game::screen::history;

// Six squads on 14 x 14 boards, stepped by random play; a match that ends hands over to the next.
api::MatchReplay six_squad_replay(std::size_t steps) {
    zorv_rules::sim::PlayOptions options;
    options.min_squads = options.max_squads = 6;
    options.min_side = options.max_side = 14;
    options.check = false;
    std::uint64_t seed = 1;
    auto play = std::make_unique<zorv_rules::sim::RandomPlay>(seed, options);
    zorv_rules::rules::Match m = play->build();
    api::MatchReplay replay;
    replay.initialState = zorv_rules::wire::to_state(m);
    replay.match.id = "bench";
    while (replay.steps.size() < steps) {
        if (!play->step(m)) {
            play = std::make_unique<zorv_rules::sim::RandomPlay>(++seed, options);
            m = play->build();
        }
        api::MatchReplayStep step;
        step.command.kind = "pass";
        step.state = zorv_rules::wire::to_state(m);
        replay.steps.push_back(std::move(step));
    }
    replay.match.state = replay.steps.back().state;
    return replay;
}

// What the frame pays: the answer taken in, its conversion queued for the I/O pool.
void BM_ReceiveReplay(benchmark::State& state) {
    const api::MatchReplay replay = six_squad_replay(static_cast<std::size_t>(state.range(0)));
    history::History h;
    for (auto _ : state) {
        state.PauseTiming();
        h.converting.clear();
        h.replays["bench"] = {history::Checked::Waiting{}};
        auto fetched = std::make_unique<api::MatchReplay>(replay);
        state.ResumeTiming();
        h.receive_replay("bench", std::move(fetched));
    }
}
BENCHMARK(BM_ReceiveReplay)->Arg(500)->Unit(benchmark::kMicrosecond);

// What the pool thread pays: every stored state converted under the rules.
void BM_ConvertReplay(benchmark::State& state) {
    const api::MatchReplay replay = six_squad_replay(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto states = zorv_rules::replay::stored_states(replay);
        if (!states) state.SkipWithError(states.error().c_str());
        benchmark::DoNotOptimize(states);
    }
}
BENCHMARK(BM_ConvertReplay)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
