// One device callback's worth of mixing: 1024 samples over 16 and 64 looping voices, each
// unpacking its source's blocks as it plays them. Target: under 0.5 ms for 64 voices in
// Release (0.25 when the samples were kept unpacked), 1.6 % of the callback's 32 ms. And one
// voice over a long packed source, for the unpacking a second of sound costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/assets.hpp"
#include "engine/audio.hpp"

namespace {

using namespace engine;

void mix_callback(benchmark::State& state) {
    App app;
    app.add_plugins(AudioPlugin{AudioBackend::Offline});
    World& world = app.world();
    std::vector<std::int16_t> samples(32000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    const auto source = world.resource_mut<Assets<AudioSource>>()->add(AudioSource::from_samples(samples));
    for (std::int64_t v = 0; v < state.range(0); ++v) world.spawn(AudioPlayer{source, {PlaybackMode::Loop, 0.3f}});
    app.update();
    Audio& audio = *world.resource_mut<Audio>();
    for (auto _ : state) benchmark::DoNotOptimize(audio.mix(1024));
    state.counters["samples_mixed"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1024.0 *
                                                         static_cast<double>(state.range(0)));
}
BENCHMARK(mix_callback)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// A minute of a loud, busy signal (a chord of saw waves with a noise floor, which packs about
// as the themes do), one voice mixed in device callbacks: every block unpacked once. Time per
// iteration is one second of sound.
void play_packed_second(benchmark::State& state) {
    App app;
    app.add_plugins(AudioPlugin{AudioBackend::Offline});
    World& world = app.world();
    std::vector<std::int16_t> samples(60 * kAudioRate);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const auto saw = [&](std::size_t period) {
            return static_cast<std::int32_t>(i % period) * 12000 / static_cast<std::int32_t>(period) - 6000;
        };
        samples[i] = static_cast<std::int16_t>(saw(145) + saw(97) + saw(73) + static_cast<std::int32_t>(noise >> 22) - 512);
    }
    const auto source = world.resource_mut<Assets<AudioSource>>()->add(AudioSource::from_samples(samples));
    world.spawn(AudioPlayer{source, {PlaybackMode::Loop, 1.0f}});
    app.update();
    Audio& audio = *world.resource_mut<Audio>();
    for (auto _ : state) {
        for (std::uint32_t n = 0; n < kAudioRate; n += 1000) benchmark::DoNotOptimize(audio.mix(1000));
    }
    const AudioSource& packed = *world.resource<Assets<AudioSource>>().get(source);
    state.counters["samples_decoded"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAudioRate);
    state.counters["packed_share"] = static_cast<double>(packed.packed_bytes()) / static_cast<double>(2 * samples.size());
}
BENCHMARK(play_packed_second)->Unit(benchmark::kMicrosecond);

}  // namespace
