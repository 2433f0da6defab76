// Rendering every sound effect once, as the start-up loader does: on one core (target under
// 1 s) and spread over all cores, where every sample must equal the single-core rendering.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "zorv_sound/lib.hpp"

namespace {

using zorv_sound::Effect;
using zorv_sound::Pcm;

// Effects are rendered in enum order on one thread, or by workers that share an atomic counter,
// and either way element n of the result is effect n. That fixed order lets the parallel benchmark
// compare its vectors directly with a reference rendered once before timing starts.
std::vector<Pcm> render_all() {
    std::vector<Pcm> out;
    out.reserve(zorv_sound::kEffectCount);
    for (std::size_t n = 0; n < zorv_sound::kEffectCount; ++n)
        out.push_back(zorv_sound::render(static_cast<Effect>(n)));
    return out;
}

// The result has its full size before the workers start, so its elements never move, and next++
// gives each index to one worker, so no slot is written twice. A worker stops at its first index
// past the end.
std::vector<Pcm> render_all_parallel(unsigned threads) {
    std::vector<Pcm> out(zorv_sound::kEffectCount);
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t n = next++; n < zorv_sound::kEffectCount; n = next++) {
                out[n] = zorv_sound::render(static_cast<Effect>(n));
            }
        });
    }
    // Has to come before the return, or a worker could still be writing to out while it is handed
    // over.
    workers.clear();  // joins
    return out;
}

std::size_t sample_count(const std::vector<Pcm>& sounds) {
    std::size_t total = 0;
    for (const auto& s : sounds) total += s.samples.size();
    return total;
}

void BM_RenderEveryEffectOneCore(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        auto sounds = render_all();
        samples = sample_count(sounds);
        benchmark::DoNotOptimize(sounds.data());
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
}
BENCHMARK(BM_RenderEveryEffectOneCore)->Unit(benchmark::kMillisecond);

void BM_RenderEveryEffectAllCores(benchmark::State& state) {
    // hardware_concurrency() may return 0, which would start no workers and leave every effect
    // unrendered.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const auto reference = render_all();
    for (auto _ : state) {
        auto sounds = render_all_parallel(threads);
        // The comparison is kept out of the measured time.
        state.PauseTiming();
        if (sounds != reference) {
            state.SkipWithError("samples differ from the single-core rendering");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_RenderEveryEffectAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
