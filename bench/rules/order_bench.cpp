// Choosing a round order for six squads of three able robots, over 1,000 random balances:
// the median, the 99th percentile and the slowest single search, in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "zorv_rules/command_order.hpp"
#include "zorv_rules/rules/random.hpp"

namespace {

using namespace zorv_rules::command_order;

struct Problem {
    OrderBalance balance;
    std::vector<Candidate> candidates;
    Mode mode;
    std::uint32_t round;
};

std::vector<Problem> problems(std::int64_t spread) {
    zorv_rules::rules::SplitMix64 rng{0x5eed};
    std::vector<Problem> out;
    for (int i = 0; i < 1000; ++i) {
        Problem p{OrderBalance::make(6), {}, static_cast<Mode>(rng.below(5)), static_cast<std::uint32_t>(1 + rng.below(11))};
        for (auto& v : p.balance.pairs)
            v = static_cast<std::int32_t>(static_cast<std::int64_t>(rng.below(2 * spread + 1)) - spread);
        // The round's candidates are the seats rotated by the round.
        for (std::uint8_t k = 0; k < 6; ++k) p.candidates.push_back({static_cast<Team>((k + p.round) % 6), 3});
        out.push_back(std::move(p));
    }
    return out;
}

// Times each problem's search alone and reports the spread of those times. A search's time is
// its fastest over the iterations: the search is the same each time, and a pause of the machine
// in one run is not its cost.
template <typename Search>
void time_each(benchmark::State& state, const std::vector<Problem>& set, Search search) {
    std::vector<double> micros(set.size(), std::numeric_limits<double>::infinity());
    for (auto _ : state) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            auto order = search(set[i]);
            benchmark::DoNotOptimize(order);
            const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            micros[i] = std::min(micros[i], took);
        }
    }
    auto sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[sorted.size() * 99 / 100];
    const double slowest = sorted.back();
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = slowest;
}

void RoundOrderSixSquads(benchmark::State& state) {
    time_each(state, problems(state.range(0)),
              [](const Problem& p) { return p.balance.order(p.candidates, p.mode, p.round); });
}
// The argument is the spread of the balances: near zero, as in play, and far from it.
BENCHMARK(RoundOrderSixSquads)->Arg(20)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Deploying six squads from 1,000 uneven balances (no two alike, so no search is remembered).
void DeploymentSixSquads(benchmark::State& state) {
    const std::vector<Team> squads = {0, 1, 2, 3, 4, 5};
    time_each(state, problems(200), [&](const Problem& p) { return p.balance.deployment(squads, p.mode); });
}
BENCHMARK(DeploymentSixSquads)->Unit(benchmark::kMillisecond);

}  // namespace
