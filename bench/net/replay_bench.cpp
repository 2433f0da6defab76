// Reading a replay reply just under the 10 MiB limit from the loopback server into its record:
// the whole exchange, the UTF-8 pass and the record reader, on one thread.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zorv_game/net/client.hpp"
#include "zorv_game/testing/fixtures.hpp"
#include "zorv_game/testing/server.hpp"

namespace {

namespace fixtures = zorv_game::testing::fixtures;
using zorv_game::net::client::Client;
using zorv_game::testing::LoopbackServer;
using zorv_game::testing::Reply;

struct TempFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zorv-net-bench-" + std::to_string(std::random_device{}()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

// A line of /proc/self/status ("VmHWM:", "VmRSS:") in bytes.
double status_bytes(std::string_view key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(key)) return std::stod(line.substr(key.size())) * 1024.0;
    return 0.0;
}

// Starts a new peak at the present resident size, and gives that size.
double reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return status_bytes("VmRSS:");
}

void BM_ReplayNearTheLimit(benchmark::State& state) {
    TempFolder folder;
    LoopbackServer server;
    server.enable_auth({"ann@example.com", "bench-password"});
    const std::string body = fixtures::match_replay_of_size(10'400'000);
    server.always("GET", "/v1/api/matches/m-1/replay", Reply::json(body));
    zorv_game::net::client::ClientSettings settings;
    settings.base_url = server.base_url();
    settings.data_dir = folder.path / "ZORV";
    Client client(settings);
    if (!client.login("ann@example.com", auth_api::Secret("bench-password"))) state.SkipWithError("login failed");
    const double before = reset_peak();
    for (auto _ : state) {
        auto replay = client.match_replay("m-1");
        if (!replay) state.SkipWithError(replay.error().log_text().c_str());
        benchmark::DoNotOptimize(replay);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
    // Peak growth over the set-up as a multiple of the body. It counts the peer's copy of the
    // reply too, since the server runs in this process.
    state.counters["peak_growth_x_body"] = (status_bytes("VmHWM:") - before) / static_cast<double>(body.size());
}
BENCHMARK(BM_ReplayNearTheLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
