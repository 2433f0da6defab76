// zorv-server: opens the database, serves the API until SIGINT or SIGTERM, then lets the
// requests in flight finish.

#include <fmt/format.h>
#include <sys/resource.h>

#include <csignal>
#include <expected>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "platform/paths.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/base/log_line.hpp"
#include "zorv_server/front/options.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/store/store.hpp"

namespace {

using zorv_server::CommandLine;

// Every connection and live link holds a descriptor; the default soft limit of 1024 would cap
// the players long before the server's own connection limit does.
void raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    const auto was = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        engine::log::warn("zorv-server", "the open-file limit stays at {}",
                          static_cast<unsigned long long>(was));
}

// The connections the server holds, within the open-file limit: the rest of its descriptors
// (the database's files and connections, the log) keep some room.
void fit_connections(zorv_server::Limits& limits) {
    constexpr std::size_t kOtherFiles = 256;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    const auto room = static_cast<std::size_t>(limit.rlim_cur) > kOtherFiles * 2
                          ? static_cast<std::size_t>(limit.rlim_cur) - kOtherFiles
                          : static_cast<std::size_t>(limit.rlim_cur) / 2;
    if (room >= limits.connections) return;
    limits.connections = room;
    limits.shed_above = room * 8 / 10;
}

// The named SQLite file as it stands, or the per-user default with its private folder made and checked.
std::expected<std::filesystem::path, std::string> database_file(const CommandLine& line) {
    if (line.database) return *line.database;
    const auto root = platform::user_data_root();
    if (!root)
        return std::unexpected(std::string(
            "there is no per-user data folder to keep the database in; name one with --database PATH"));
    const auto file = zorv_server::default_database(*root);
    const auto folder = file.parent_path();
    if (auto made = platform::create_private_folders(folder); !made)
        return std::unexpected(
            fmt::format("the database folder {} cannot be made: {}", folder.string(), made.error()));
    if (auto checked = platform::check_private_folder(folder); !checked)
        return std::unexpected(checked.error());
    return file;
}

void print_line(std::FILE* stream, std::string_view text) {
    fmt::print(stream, "{}\n", text);
    std::fflush(stream);
}

int run(const CommandLine& line, const sigset_t& stop_signals) {
    zorv_server::log_to_stderr(line.log_level);
    raise_descriptor_limit();

    const bool postgresql = line.database && zorv_server::store::is_postgresql_url(line.database->string());
    std::string shown_database;
    std::expected<std::unique_ptr<zorv_server::store::Store>, std::string> opened;
    if (postgresql) {
        const std::string url = line.database->string();
        if (zorv_server::store::holds_password(url)) {
            print_line(stderr,
                       "the database URL holds a password, which every process list would show; leave it out "
                       "and give it in PGPASSWORD or ~/.pgpass");
            return 1;
        }
        auto named = zorv_server::store::postgresql_name(url);
        if (!named) {
            print_line(stderr, named.error());
            return 1;
        }
        shown_database = *named;
        opened = zorv_server::store::open_postgresql(url);
    } else {
        auto file = database_file(line);
        if (!file) {
            print_line(stderr, file.error());
            return 1;
        }
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(*file, ec);
        shown_database = (ec ? *file : absolute).string();
        opened = zorv_server::store::open_sqlite(*file, zorv_server::store::SqliteHold::Sole);
    }
    if (!opened) {
        print_line(stderr, opened.error());
        return 1;
    }
    std::shared_ptr<zorv_server::store::Store> store = std::move(*opened);

    zorv_server::ServerOptions options;
    options.host = line.host;
    options.port = line.port;
    options.tls_cert = line.tls_cert;
    options.tls_key = line.tls_key;
    options.matchmaking_wait = line.matchmaking_wait;
    options.limits.connections_per_address = line.connections_per_address;
    options.limits.links_per_address = line.links_per_address;
    options.limits.header_time = line.header_timeout;
    options.limits.handshake_time = line.handshake_timeout;
    options.limits.idle_time = line.keep_alive_timeout;
    options.limits.sign_ups_per_hour = line.sign_ups_per_hour;
    fit_connections(options.limits);
    zorv_server::Server server(std::move(options), store, std::make_shared<zorv_server::SystemClock>());
    if (auto started = server.start(); !started) {
        print_line(stderr, started.error());
        return 1;
    }

    print_line(stdout, fmt::format("zorv-server listening on {}, database {}", server.base_url(), shown_database));

    int signal = 0;
    while (::sigwait(&stop_signals, &signal) != 0) {
    }
    engine::log::info("zorv-server", "stopping on signal {}", signal);
    server.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto line = zorv_server::parse_command_line(args);
    if (!line) {
        print_line(stderr, zorv_server::kUsage);
        return 2;
    }
    if (line->help) {
        fmt::print(stdout, "{}", zorv_server::help_text());
        std::fflush(stdout);
        return 0;
    }

    // Blocked before any thread starts, so every server thread inherits the mask and the signals
    // wait for sigwait below instead of ending the process mid-request. An inherited "ignore"
    // would discard them even while blocked.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    return run(*line, stop_signals);
}
