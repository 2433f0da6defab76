// The sprite bank: the whole start-up step headless, the pixels it keeps in image assets, and
// the stream cache on a large board.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/title/setup.hpp"

namespace {

using namespace zorv_game::screen;
namespace bank = zorv_art::bank;

// Setup and ImageMemory run the start-up step on a fresh World per iteration, one for its time and
// the other for what the image store holds afterwards; the StreamsArt pair times the same call
// with an empty and a filled cache. These labels are indexed by a job's step value, so they must
// stay in step order and number kSteps: a shorter list would leave null pointers for Setup to use
// as counter names.
const char* const kStepNames[bank::kSteps] = {
    "3_robots_ms",  "4_health_bars_ms", "5_smears_ms",   "6_creatures_ms",   "7_maps_ms",   "8_overlays_ms",
    "9_effects_ms", "10_obstacles_ms",  "11_tiles_ms",   "12_capture_ms",    "13_status_ms", "14_items_ms",
    "15_squad_ms",  "16_wades_ms",      "17_falls_ms",   "17_sources_ms",    "18_icons_ms",
};

// The whole of setup without a window, on state.range(0) threads (0: every core), with each
// step's generation on one thread beside it.
void Setup(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        engine::World world;
        setup_on(world, threads);
        benchmark::DoNotOptimize(world.resource<Sprites>());
    }
    state.counters["threads"] = threads == 0 ? bank::default_threads() : threads;
    // The breakdown belongs to the one-thread row only. It makes every listed job again after the
    // timed loop, so it adds nothing to the reported time.
    if (threads != 1) return;
    std::array<double, bank::kSteps> ms{};
    for (const bank::Listed& job : bank::startup_list()) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(job.job.make());
        // Adds rather than assigns, so jobs that share a step are summed under one label.
        ms[static_cast<std::size_t>(job.step)] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    for (std::size_t s = 0; s < bank::kSteps; ++s) state.counters[kStepNames[s]] = ms[s];
}
BENCHMARK(Setup)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void ImageMemory(benchmark::State& state) {
    std::size_t bytes = 0, assets = 0;
    for (auto _ : state) {
        engine::World world;
        setup_on(world, 0);
        // Reset for each World, so the counters describe one set-up and not the sum of iterations.
        bytes = 0;
        world.resource<engine::Assets<engine::Image>>().for_each(
            [&](auto, const engine::Image& image) { bytes += image.rgba.size() + image.runs.size(); });
        assets = world.resource<engine::Assets<engine::Image>>().size();
    }
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["assets"] = static_cast<double>(assets);
}
BENCHMARK(ImageMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 324 tiles, matching the 18 by 18 that both callers pass to art().
std::vector<rules::Tile> all_water() { return std::vector<rules::Tile>(18 * 18, rules::Tile{rules::Tile::Water}); }

// The first call on an 18 x 18 all-water grassland board makes every tile.
void StreamsArtFirst(benchmark::State& state) {
    const std::vector<rules::Tile> tiles = all_water();
    for (auto _ : state) {
        // A new store and a new Streams each time keep the cache empty for the measured call.
        engine::Assets<engine::Image> images;
        Streams streams;
        benchmark::DoNotOptimize(streams.art(images, 0, 18, 18, tiles));
    }
}
BENCHMARK(StreamsArtFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

void StreamsArtCached(benchmark::State& state) {
    const std::vector<rules::Tile> tiles = all_water();
    engine::Assets<engine::Image> images;
    Streams streams;
    (void)streams.art(images, 0, 18, 18, tiles);
    // The untimed call above has already filled the cache, and the same images and streams are
    // passed again, so only the repeat call is measured.
    for (auto _ : state) benchmark::DoNotOptimize(streams.art(images, 0, 18, 18, tiles));
}
BENCHMARK(StreamsArtCached)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
