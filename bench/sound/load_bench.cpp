// The sound plugin's start-up load on one core (target under 1 s): every effect rendered,
// muffled, written as WAV, decoded and added, 302 sources in all. And the registration of
// one long theme as it arrives (target well inside a frame).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <optional>
#include <vector>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "zorv_game/screen/audio/audio.hpp"

namespace {

using namespace zorv_game::screen::audio;

void BM_LoadSounds(benchmark::State& state) {
    const Renderers renderers{.theme = [](zorv_sound::Music) { return zorv_sound::Pcm{}; },
                              .threads = static_cast<std::size_t>(state.range(0))};
    std::size_t samples = 0;
    std::size_t sources = 0;
    std::size_t held = 0;
    for (auto _ : state) {
        engine::World world;
        world.init_resource<engine::Assets<engine::AudioSource>>();
        engine::run_once(
            world, [&](engine::Commands commands, engine::ResMut<engine::Assets<engine::AudioSource>> store) {
                load_sounds(renderers, commands, *store);
            });
        samples = 0;
        sources = 0;
        held = 0;
        world.resource<engine::Assets<engine::AudioSource>>().for_each(
            [&](auto, const engine::AudioSource& s) {
                samples += s.size();
                held += s.packed_bytes();
                ++sources;
            });
        benchmark::DoNotOptimize(samples);
    }
    state.counters["sources"] = static_cast<double>(sources);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["MB unpacked"] = static_cast<double>(samples * sizeof(std::int16_t)) / 1e6;
    state.counters["MB held"] = static_cast<double>(held) / 1e6;
}
BENCHMARK(BM_LoadSounds)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegisterLongTheme(benchmark::State& state) {
    const std::vector<std::uint8_t> wav = zorv_sound::Pcm{std::vector<std::int16_t>(4'000'000, 1234)}.wav();
    std::optional<engine::World> world;
    std::size_t frames = 0;
    for (auto _ : state) {
        // Set-up, the last round's teardown and the pool's packing stay outside the measured
        // part: what is timed is the main thread's share, the frame that takes the theme and
        // the one that registers it.
        state.PauseTiming();
        world.emplace();
        world->init_resource<engine::Assets<engine::AudioSource>>();
        world->init_resource<engine::IoTaskPool>();
        auto [sender, receiver] = engine::channel<ThemeBytes>();
        Sounds sounds;
        sounds.inbox.reset(new ThemeInbox{{}, std::move(receiver)});
        world->insert_resource(std::move(sounds));
        sender.send({zorv_sound::Music::TundraBattle, wav});
        state.ResumeTiming();
        engine::run_once(*world, receive_music);
        state.PauseTiming();
        while (world->resource<Sounds>().packing->source.is_running()) std::this_thread::yield();
        state.ResumeTiming();
        engine::run_once(*world, receive_music);
        frames += 2;
        benchmark::DoNotOptimize(world->resource<Sounds>().themes.size());
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_RegisterLongTheme)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

namespace {

// The packing alone, which the I/O pool does for a long theme.
void BM_DecodeLongTheme(benchmark::State& state) {
    const std::vector<std::uint8_t> wav = zorv_sound::Pcm{std::vector<std::int16_t>(4'000'000, 1234)}.wav();
    for (auto _ : state) benchmark::DoNotOptimize(engine::AudioSource::from_wav(wav));
}
BENCHMARK(BM_DecodeLongTheme)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A real theme packed as it arrives, and unpacked block by block as the mixer does: its
// share of the WAV's size, and the decoding a second of it costs.
void BM_PackTheme(benchmark::State& state) {
    const auto theme = static_cast<zorv_sound::Music>(state.range(0));
    state.SetLabel(std::string(zorv_sound::id(theme)));
    const std::vector<std::uint8_t> wav = zorv_sound::render(theme).wav();
    std::optional<engine::AudioSource> source;
    for (auto _ : state) {
        source = engine::AudioSource::from_wav(wav).value();
        benchmark::DoNotOptimize(source->packed.get());
    }
    std::vector<std::int16_t> block(engine::detail::kBlockSamples);
    const auto begin = std::chrono::steady_clock::now();
    std::size_t decoded = 0;
    for (std::size_t b = 0; b < source->blocks(); ++b) decoded += source->decode_block(b, block);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    state.counters["samples"] = static_cast<double>(decoded);
    state.counters["wav_MB"] = static_cast<double>(wav.size()) / 1e6;
    state.counters["held_MB"] = static_cast<double>(source->packed_bytes()) / 1e6;
    state.counters["ratio"] = static_cast<double>(source->packed_bytes()) / static_cast<double>(wav.size());
    state.counters["decode_us_a_second"] = took.count() * 1e6 / (static_cast<double>(decoded) / 32000.0);
}
BENCHMARK(BM_PackTheme)->DenseRange(0, zorv_sound::kMusicCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
