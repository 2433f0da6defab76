// Reading and writing a whole replay: a full match state per step.

#include <benchmark/benchmark.h>

#include <string>

#include "account_records/replay.hpp"
#include "replay_sample.hpp"
#include "server_records/json.hpp"

namespace {

using namespace zorv_server_api;

// Times writing and reading of generated replays at two lengths. The replay or its text is
// prepared before the loop, so only the conversion is measured, and throughput is based on the
// size of the JSON text.
void BM_WriteReplay(benchmark::State& state) {
    const MatchReplay replay = samples::replay(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json::write(replay);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // The same replay is written each time, so the last size holds for every iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteReplay)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_ReadReplay(benchmark::State& state) {
    const std::string text = json::write(samples::replay(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto replay = read_match_replay_json(text);
        if (!replay) state.SkipWithError(replay.error().c_str());
        benchmark::DoNotOptimize(replay);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// The argument is the number of steps; 100 against 400 shows whether time grows in proportion to
// length.
BENCHMARK(BM_ReadReplay)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
