// The creature modules on one core: each biome's sprites and every frame of its animations,
// as the sprite bank renders them at start-up.

#include <benchmark/benchmark.h>

#include "zorv_art/volcanic.hpp"

namespace {

void VolcanicModule(benchmark::State& state) {
    namespace v = zorv_art::volcanic;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v::golem_layers());
        benchmark::DoNotOptimize(v::cinder_crab_layers());
        benchmark::DoNotOptimize(v::magma_toad_layers());
        benchmark::DoNotOptimize(v::magma_glob_frames());
        benchmark::DoNotOptimize(v::hurled_rock_frames());
        benchmark::DoNotOptimize(v::rock_impact_frames());
        benchmark::DoNotOptimize(v::magma_splash_frames());
        benchmark::DoNotOptimize(v::golem_crumble_frames());
        benchmark::DoNotOptimize(v::pinch_frames());
        benchmark::DoNotOptimize(v::crab_crack_frames());
        benchmark::DoNotOptimize(v::toad_slump_frames());
    }
    state.SetLabel("3 sprites, 8 animations");
}
BENCHMARK(VolcanicModule)->Unit(benchmark::kMillisecond);

}  // namespace
