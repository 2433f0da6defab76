// The start-up effect art on one core: each group of generators once per iteration.

#include <benchmark/benchmark.h>

#include "zorv_art/effects.hpp"

namespace {

void GeneralEffects(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorv_art::pow_frames());
        benchmark::DoNotOptimize(zorv_art::blast_frames());
        benchmark::DoNotOptimize(zorv_art::muzzle_frames());
        benchmark::DoNotOptimize(zorv_art::shell_frames());
        benchmark::DoNotOptimize(zorv_art::puff_frames());
        benchmark::DoNotOptimize(zorv_art::gust_frames());
        benchmark::DoNotOptimize(zorv_art::slash_frames());
        benchmark::DoNotOptimize(zorv_art::rubble_frames());
        benchmark::DoNotOptimize(zorv_art::shockwave_frames());
        benchmark::DoNotOptimize(zorv_art::smear_images());
        benchmark::DoNotOptimize(zorv_art::pickup_frames());
        benchmark::DoNotOptimize(zorv_art::repair_frames());
        benchmark::DoNotOptimize(zorv_art::shield_up_frames());
        benchmark::DoNotOptimize(zorv_art::shield_bubble_image());
        benchmark::DoNotOptimize(zorv_art::shield_break_frames());
    }
    state.SetLabel("all 15 general generators");
}
BENCHMARK(GeneralEffects)->Unit(benchmark::kMillisecond);

}  // namespace
