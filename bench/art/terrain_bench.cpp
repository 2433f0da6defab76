// The terrain pictures the board and the start-up make.

#include <benchmark/benchmark.h>

#include <vector>

#include "zorv_art/preview.hpp"
#include "zorv_art/stream.hpp"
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

// A 12 by 12 board with a river three cells wide: 36 stream cells. On the tundra the middle
// column is water between two of ice; on the volcanic edge all of it is lava.
std::vector<zorv_art::stream::StreamTile> river(std::uint8_t biome) {
    std::vector<std::uint8_t> grid(144, 0);
    for (int r = 0; r < 12; ++r)
        for (int c = 5; c <= 7; ++c) grid[static_cast<std::size_t>(r * 12 + c)] = biome == 2 ? (c == 6 ? 1 : 3) : 2;
    return zorv_art::stream::stream_tiles(biome, 12, 12, grid);
}

void river_all_frames(benchmark::State& state) {
    const auto tiles = river(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state)
        for (const auto& t : tiles) benchmark::DoNotOptimize(t.frames());
}
BENCHMARK(river_all_frames)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void river_one_frame(benchmark::State& state) {
    const auto tiles = river(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state)
        for (const auto& t : tiles) benchmark::DoNotOptimize(t.frame(3));
}
BENCHMARK(river_one_frame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every fall and source set of the sprite bank.
void falls_and_sources(benchmark::State& state) {
    constexpr std::uint8_t sets[5][2] = {{0, 1}, {1, 2}, {2, 3}, {2, 1}, {3, 4}};
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k)
            for (std::uint8_t side : {0, 1}) {
                benchmark::DoNotOptimize(zorv_art::stream::fall_frames(sets[k][0], sets[k][1], side));
                if (k < 4) benchmark::DoNotOptimize(zorv_art::stream::source_frames(sets[k][0], sets[k][1], side));
            }
    }
}
BENCHMARK(falls_and_sources)->Unit(benchmark::kMillisecond);

void lowland(benchmark::State& state) {
    const auto biome = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(zorv_art::lowland_image(biome));
}
BENCHMARK(lowland)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The preview as start-up makes it, with the biome's valley already made.
void preview_with_valley(benchmark::State& state) {
    const auto biome = static_cast<std::uint8_t>(state.range(0));
    const zorv_art::Image valley = zorv_art::lowland_image(biome);
    for (auto _ : state) benchmark::DoNotOptimize(zorv_art::preview::map_preview_image(biome, valley));
}
BENCHMARK(preview_with_valley)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
