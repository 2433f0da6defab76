// The computer opponent's order choice runs on the main thread inside a 16.7 ms frame, so its
// slowest decisions matter: p50 and p99 of `fallback::order` over every order decision of
// computer matches on a crowded 18 x 18 board with 6 squads (target p99 under 4 ms). Then
// whole computer-against-computer matches, reported by their median, and the placement choice.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "../../zorv_rules/tools/computer_play.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace {

using namespace zorv_rules;
using namespace zorv_rules::rules;

constexpr Mode kModes[] = {Mode::Elimination, Mode::CaptureTheFlag, Mode::AreaCapture, Mode::TowerDefense,
                           Mode::Payload};

// Every command-phase position of computer matches on 18 x 18 boards with 6 squads where the
// opponent has to choose an order.
std::vector<Match> order_positions() {
    std::vector<Match> out;
    for (const Mode mode : kModes) {
        sim::ComputerResult result{sim::computer_board(mode, 6, 7, 8, 18), 0, 0, {}};
        Match& m = result.final_match;
        while (result.steps < 20000) {
            if (m.phase == Phase::Command && !ai::fallback::placement(m)) out.push_back(m);
            if (!sim::computer_step(m, result)) break;
            ++result.steps;
        }
    }
    return out;
}

// Times one decision per position and reports the count, p50, p99 and the slowest.
template <class Decide>
void time_each(benchmark::State& state, const std::vector<Match>& positions, Decide decide) {
    std::vector<double> ms;
    ms.reserve(positions.size());
    for (auto _ : state) {
        ms.clear();
        for (const Match& m : positions) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(decide(m));
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
}

void BM_OrderCrowded18x18SixSquads(benchmark::State& state) {
    time_each(state, order_positions(), [](const Match& m) { return ai::fallback::order(m); });
}
BENCHMARK(BM_OrderCrowded18x18SixSquads)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every placement decision (deployments and redeploys) of computer matches on 18 x 18 boards
// with 6 squads; target p99 at most 0.5 ms.
std::vector<Match> placement_positions() {
    std::vector<Match> out;
    for (const Mode mode : kModes)
        for (std::uint64_t seed : {7u, 31u}) {
            sim::ComputerResult result{sim::computer_board(mode, 6, seed, 8, 18), 0, 0, {}};
            Match& m = result.final_match;
            while (result.steps < 20000) {
                if ((m.phase == Phase::Deploy || m.phase == Phase::Command) && ai::fallback::placement(m)) out.push_back(m);
                if (!sim::computer_step(m, result)) break;
                ++result.steps;
            }
        }
    return out;
}

void BM_Placement18x18SixSquads(benchmark::State& state) {
    time_each(state, placement_positions(), [](const Match& m) { return ai::fallback::placement(m); });
}
BENCHMARK(BM_Placement18x18SixSquads)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ComputerMatch(benchmark::State& state) {
    const Match board = sim::computer_board(kModes[state.range(0)], 4, 11);
    for (auto _ : state) benchmark::DoNotOptimize(sim::play_computers(board));
    state.SetLabel(std::string(debug_name(board.mode)) + ", 4 squads");
}
BENCHMARK(BM_ComputerMatch)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
