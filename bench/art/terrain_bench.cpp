// The terrain pictures the board and the start-up make.

#include <benchmark/benchmark.h>

#include "zorv_art/terrain.hpp"

namespace {

void all_tiles(benchmark::State& state) {
    for (auto _ : state) {
        for (std::uint8_t biome = 0; biome < 4; ++biome)
            for (std::uint8_t v = 0; v < 8; ++v) benchmark::DoNotOptimize(zorv_art::terrain_image(biome, v));
    }
}
BENCHMARK(all_tiles)->Unit(benchmark::kMillisecond);

// One biome's eight tiles, to see which rule costs what.
void biome_tiles(benchmark::State& state) {
    const auto biome = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        for (std::uint8_t v = 0; v < 8; ++v) benchmark::DoNotOptimize(zorv_art::terrain_image(biome, v));
    }
}
BENCHMARK(biome_tiles)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The largest board's plateau, made the first time such a board is shown.
void plateau_18x18(benchmark::State& state) {
    const auto biome = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(zorv_art::plateau_image(18, 18, biome));
}
BENCHMARK(plateau_18x18)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
