// One device callback's worth of mixing: 1024 samples over 16 and 64 looping voices.
// Target: under 0.25 ms for 64 voices in Release.

#include <benchmark/benchmark.h>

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
    const auto source = world.resource_mut<Assets<AudioSource>>()->add(AudioSource::from_samples(std::move(samples)));
    for (std::int64_t v = 0; v < state.range(0); ++v) world.spawn(AudioPlayer{source, {PlaybackMode::Loop, 0.3f}});
    app.update();
    Audio& audio = *world.resource_mut<Audio>();
    for (auto _ : state) benchmark::DoNotOptimize(audio.mix(1024));
}
BENCHMARK(mix_callback)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
