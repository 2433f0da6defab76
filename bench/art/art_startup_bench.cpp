// The start-up art budget: the sprite bank's whole job list at one thread and on every core,
// by category, with the bytes of its results and the peak memory the run adds.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>
#include <variant>

#include "zorv_art/bank.hpp"

namespace {

using namespace zorv_art;

// Measures the sprite bank's start-up job list in two ways: as a whole on a chosen number of
// threads, and job by job on one thread with the time added up per category. The bytes_of
// overloads add up the pixel data of whatever a job returned. The whole-list run also reads the
// process's memory figures around the work, to compare its peak with the size of the results.
std::size_t bytes_of(const Image& i) { return i.pixels.size(); }

std::size_t bytes_of(const bank::Slot& slot) {
    return std::visit(
        [](const auto& v) -> std::size_t {
            using T = std::decay_t<decltype(v)>;
            // Each branch is compiled only for its own type, so it may use members the other types
            // lack. The last branch takes what remains: a set of body, accent, silhouette and aura
            // images.
            if constexpr (std::is_same_v<T, Image>) return bytes_of(v);
            else if constexpr (std::is_same_v<T, Layers>) return bytes_of(v.body) + bytes_of(v.accent);
            else if constexpr (std::is_same_v<T, std::vector<Image>>) {
                std::size_t n = 0;
                for (const Image& i : v) n += bytes_of(i);
                return n;
            } else if constexpr (std::is_same_v<T, std::vector<Layers>>) {
                std::size_t n = 0;
                for (const Layers& l : v) n += bytes_of(l.body) + bytes_of(l.accent);
                return n;
            } else {
                std::size_t n = bytes_of(v.body) + bytes_of(v.accent) + bytes_of(v.silhouette);
                for (const Image& i : v.angry_aura) n += bytes_of(i);
                return n;
            }
        },
        slot);
}

// Resident set and its peak in bytes, from /proc; writing 5 to clear_refs resets the peak.
std::size_t status_kb(const std::string& key) {
    // The number returned is in kB, as the file gives it: stoul skips the blanks after the key and
    // stops before the unit. A key that is not found gives 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoul(line.substr(key.size()));
    return 0;
}
// The temporary stream is closed at the end of the statement, so the write has reached the kernel
// before the function returns.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Indexed by category number, so the order must follow the category values and there must be a
// name for each.
const char* const kCategoryNames[] = {"robots_ms", "creatures_ms", "terrain_ms", "effects_ms", "objects_ms"};

// The whole list; state.range(0) threads, 0 for every core.
void StartupList(benchmark::State& state) {
    const std::vector<bank::Listed> list = bank::startup_list();
    const std::vector<bank::Job<bank::Slot>> jobs = bank::jobs_of(list);
    const unsigned threads = state.range(0) == 0 ? bank::default_threads() : static_cast<unsigned>(state.range(0));
    std::size_t bytes = 0, peak_above = 0;
    for (auto _ : state) {
        const std::size_t before = status_kb("VmRSS:");
        reset_peak();
        std::vector<bank::Slot> slots = bank::run<bank::Slot>(jobs, threads);
        // Read straight after the run, while the slots are still held, so the peak covers the
        // results as well as the working memory.
        peak_above = (status_kb("VmHWM:") - before) * 1024;
        bytes = 0;
        for (const bank::Slot& s : slots) bytes += bytes_of(s);
        benchmark::DoNotOptimize(slots);
    }
    state.counters["threads"] = threads;
    state.counters["jobs"] = static_cast<double>(jobs.size());
    state.counters["result_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_above_MiB"] = static_cast<double>(peak_above) / (1024.0 * 1024.0);
    // A peak of 300 MiB for 200 MiB of results gives 1.5; no results gives 0 instead of a division
    // by zero.
    state.counters["peak_over_results"] = bytes == 0 ? 0.0 : static_cast<double>(peak_above) / static_cast<double>(bytes);
}
// Wall time is used because the work may run on other threads, whose CPU time the main thread's
// clock would miss.
BENCHMARK(StartupList)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One pass of each category on one thread, and its longest job.
void ByCategory(benchmark::State& state) {
    const std::vector<bank::Listed> list = bank::startup_list();
    std::array<double, bank::kCategories> ms{};
    double longest = 0.0;
    std::size_t longest_at = 0;
    for (auto _ : state) {
        ms = {};
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            // The result is dropped at the end of this statement, so the time taken includes
            // freeing it.
            benchmark::DoNotOptimize(list[i].job.make());
            const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ms[static_cast<std::size_t>(list[i].category)] += took;
            // The comma keeps both assignments under the if. A tie keeps the earlier job.
            if (took > longest) longest = took, longest_at = i;
        }
    }
    for (std::size_t c = 0; c < bank::kCategories; ++c) state.counters[kCategoryNames[c]] = ms[c];
    state.counters["longest_job_ms"] = longest;
    state.counters["longest_job"] = static_cast<double>(longest_at);
}
BENCHMARK(ByCategory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
