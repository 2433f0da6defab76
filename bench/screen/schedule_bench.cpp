// One frame of the real game plugin's schedule without a window, on the Title page with the
// demonstration running, the clock stepped by 1/60 s; and the frame that restarts the
// demonstration (a new State and a generated 8 x 8 board).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/plugin.hpp"

namespace {

using namespace zorv_game::screen;

void quiet_data_root() {
    const auto root = std::filesystem::temp_directory_path() / "zorv-schedule-bench";
    std::filesystem::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
}

void BM_TitleFrame(benchmark::State& bench) {
    quiet_data_root();
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{16'666'667}});
    app.add_plugins(GamePlugin{});
    app.update();
    for (auto _ : bench) app.update();
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

void BM_RestartFrame(benchmark::State& bench) {
    quiet_data_root();
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{16'666'667}});
    app.add_plugins(GamePlugin{});
    app.update();
    const std::uint64_t started = app.world().resource<demo::Demo>().counter;
    for (auto _ : bench) {
        // Switched off, the demonstration is forgotten; the next frame with it on builds a new
        // one. (Left for another page, the title would be shown again at once without a session.)
        app.world().resource_mut<demo::Demo>().write().switched_on = false;
        app.update();
        app.world().resource_mut<demo::Demo>().write().switched_on = true;
        app.update();
    }
    // One a turn: none would time two plain frames.
    bench.counters["demonstrations"] = benchmark::Counter(
        static_cast<double>(app.world().resource<demo::Demo>().counter - started), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RestartFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
