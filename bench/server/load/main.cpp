// zorv-load: simulated players against game servers on this computer, for the server's load
// figures. Bounded in players and time; it stops by itself and reports.

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "load.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto options = zorv_load::parse_options(args);
    if (!options) {
        fmt::print(stderr, "zorv-load: {}\n{}", options.error(), zorv_load::help_text());
        return 2;
    }
    if (options->help) {
        fmt::print("{}", zorv_load::help_text());
        return 0;
    }
    // A link the server closes mid-write must not end the run.
    std::signal(SIGPIPE, SIG_IGN);

    std::optional<zorv_load::Spawned> spawned;
    std::vector<std::string> urls = options->servers;
    std::vector<int> pids = options->pids;
    if (options->spawn) {
        auto started = zorv_load::Spawned::start(*options);
        if (!started) {
            fmt::print(stderr, "zorv-load: {}\n", started.error());
            return 1;
        }
        spawned.emplace(std::move(*started));
        urls = spawned->urls();
        pids = spawned->pids();
    }

    zorv_load::Run run;
    run.options = *options;
    for (const auto& url : urls) run.servers.push_back(*zorv_load::loopback_endpoint(url));
    zorv_load::run_players(run, pids);
    if (spawned)
        for (const auto& line : spawned->stop()) fmt::print("started server {}\n", line);
    zorv_load::print_report(run);
    if (options->json) {
        if (auto written = zorv_load::write_json(run, *options->json); !written) {
            fmt::print(stderr, "zorv-load: {}\n", written.error());
            return 1;
        }
    }
    return zorv_load::passed(run) ? 0 : 1;
}
