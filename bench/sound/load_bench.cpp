// The sound plugin's start-up load on one core (target under 1 s): every effect rendered,
// muffled, written as WAV, decoded and added, 302 sources in all. And the registration of
// one long theme as it arrives (target well inside a frame).

#include <benchmark/benchmark.h>

#include <cstdint>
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
    for (auto _ : state) {
        engine::World world;
        world.init_resource<engine::Assets<engine::AudioSource>>();
        engine::run_once(
            world, [&](engine::Commands commands, engine::ResMut<engine::Assets<engine::AudioSource>> store) {
                load_sounds(renderers, commands, *store);
            });
        samples = 0;
        sources = 0;
        world.resource<engine::Assets<engine::AudioSource>>().for_each(
            [&](auto, const engine::AudioSource& s) {
                samples += s.view().size();
                ++sources;
            });
        benchmark::DoNotOptimize(samples);
    }
    state.counters["sources"] = static_cast<double>(sources);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["MB held"] = static_cast<double>(samples * sizeof(std::int16_t)) / 1e6;
}
BENCHMARK(BM_LoadSounds)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegisterLongTheme(benchmark::State& state) {
    const std::vector<std::uint8_t> wav = zorv_sound::Pcm{std::vector<std::int16_t>(4'000'000, 1234)}.wav();
    std::optional<engine::World> world;
    for (auto _ : state) {
        // Set-up and the last round's teardown stay outside the measured part.
        state.PauseTiming();
        world.emplace();
        world->init_resource<engine::Assets<engine::AudioSource>>();
        auto [sender, receiver] = engine::channel<ThemeBytes>();
        Sounds sounds;
        sounds.inbox.reset(new ThemeInbox{{}, std::move(receiver)});
        world->insert_resource(std::move(sounds));
        sender.send({zorv_sound::Music::TundraBattle, wav});
        state.ResumeTiming();
        engine::run_once(*world, receive_music);
        benchmark::DoNotOptimize(world->resource<Sounds>().themes.size());
    }
}
BENCHMARK(BM_RegisterLongTheme)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The decode alone, for the share of the registration it takes.
void BM_DecodeLongTheme(benchmark::State& state) {
    const std::vector<std::uint8_t> wav = zorv_sound::Pcm{std::vector<std::int16_t>(4'000'000, 1234)}.wav();
    for (auto _ : state) benchmark::DoNotOptimize(engine::AudioSource::from_wav(wav));
}
BENCHMARK(BM_DecodeLongTheme)->Unit(benchmark::kMillisecond);

}  // namespace
