// Rendering the music themes on one core, as the theme thread does at start-up: each theme
// alone (targets: the first theme, EvergreenTitle, under 1 s, and every theme under 1.5 s),
// then all nine in the theme thread's order, timing the first, each and the total.
// `extra_mb` is the peak resident memory above what the program held before its first
// render; the peak only grows, so each row shows the largest render so far.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "zorv_sound/lib.hpp"

namespace {

using zorv_sound::Music;

double peak_resident_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

const double kBaseline = peak_resident_mb();

constexpr Music kThreadOrder[] = {
    Music::EvergreenTitle, Music::EvergreenBattle, Music::MatchFinished,
    Music::VolcanicTitle,  Music::VolcanicBattle,  Music::TundraTitle,
    Music::TundraBattle,   Music::VoidTitle,       Music::VoidBattle,
};

void BM_Theme(benchmark::State& state) {
    const auto music = static_cast<Music>(state.range(0));
    state.SetLabel(std::string(zorv_sound::id(music)));
    std::size_t samples = 0;
    for (auto _ : state) {
        const auto pcm = zorv_sound::render(music);
        samples = pcm.samples.size();
        benchmark::DoNotOptimize(pcm.samples.data());
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["extra_mb"] = peak_resident_mb() - kBaseline;
}
BENCHMARK(BM_Theme)->DenseRange(0, zorv_sound::kMusicCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AllThemesInThreadOrder(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::size_t samples = 0;
    for (auto _ : state) {
        samples = 0;
        const auto begin = Clock::now();
        for (std::size_t n = 0; n < std::size(kThreadOrder); ++n) {
            const auto started = Clock::now();
            const auto bytes = zorv_sound::render(kThreadOrder[n]).wav();
            samples += (bytes.size() - 44) / 2;
            const std::chrono::duration<double> took = Clock::now() - started;
            state.counters[std::string(zorv_sound::id(kThreadOrder[n])) + "_s"] = took.count();
            if (n == 0)
                state.counters["first_s"] = std::chrono::duration<double>(Clock::now() - begin).count();
        }
        state.counters["total_s"] = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["extra_mb"] = peak_resident_mb() - kBaseline;
}
BENCHMARK(BM_AllThemesInThreadOrder)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
