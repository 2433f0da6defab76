#pragma once
// zorv-load: simulated players against running game servers on this computer, each through
// real HTTP and live links, with what they saw counted for the report.

// clang-format off
#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first
// clang-format on

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorv_load {

using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

inline constexpr unsigned kMostPlayers = 2'000;
inline constexpr unsigned kMostMatches = 100;
inline constexpr unsigned kMostProcesses = 8;
inline constexpr std::chrono::seconds kLongestDuration{900};
inline constexpr std::chrono::seconds kLongestGrace{600};
inline constexpr std::chrono::milliseconds kLongestThink{10'000};
inline constexpr std::chrono::seconds kLongestRequestTimeout{600};
inline constexpr std::chrono::seconds kLongestStartTimeout{900};

enum class Mix { Computer, Lobby };

// The play phase's row of finished matches, start to finish, and its count of their rounds.
inline constexpr std::string_view kMatchPace = "a finished match, start to finish";
inline constexpr std::string_view kRoundsFinished = "rounds of finished matches";

struct Options {
    std::vector<std::string> servers;            // base URLs, "http://127.0.0.1:9008"
    std::vector<int> pids;                       // the processes behind them, for CPU and memory
    std::optional<std::filesystem::path> spawn;  // a zorv-server program to start instead
    unsigned processes = 1;                      // how many of it
    std::optional<std::string> database;         // handed to each started server; default a fresh SQLite file
    std::vector<std::string> server_args;        // more arguments for each started server
    std::optional<std::filesystem::path> server_log;
    unsigned players = 50;
    unsigned matches = 1;                // per player (per pair in the lobby mix)
    std::chrono::seconds duration{300};  // no match starts after this much play
    std::chrono::seconds grace{120};     // matches still playing then get this long to end
    Mix mix = Mix::Computer;
    unsigned sign_ups = 4;                   // players signing up at once
    std::chrono::milliseconds think{1'000};  // a player's pause before each move, on average
    unsigned threads = 2;
    std::chrono::seconds request_timeout{10};  // a request not answered this long failed
    std::chrono::seconds start_timeout{30};    // a started server not listening this long failed
    std::optional<std::filesystem::path> json;
    bool help = false;
};

std::string_view help_text();
std::expected<Options, std::string> parse_options(std::span<const std::string_view> args);

// A base URL's address, which must be a loopback one: "http://127.0.0.1:9008", "http://[::1]:9008",
// "http://localhost:9008".
std::expected<tcp::endpoint, std::string> loopback_endpoint(std::string_view url);

// Latencies per route template, failures per kind with their first examples, and counters.
class Stats {
public:
    struct Failure {
        std::uint64_t count = 0;
        std::vector<std::string> examples;
    };

    void latency(std::string_view route, Clock::duration took);
    void failure(std::string kind, std::string example);
    void count(std::string_view what, std::uint64_t n = 1);

    // Copies taken once the players are done.
    std::map<std::string, std::vector<double>> latencies() const;
    std::map<std::string, Failure> failures() const;
    std::map<std::string, std::uint64_t> counters() const;
    std::uint64_t failure_count() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<double>, std::less<>> ms_;
    std::map<std::string, Failure, std::less<>> failures_;
    std::map<std::string, std::uint64_t, std::less<>> counters_;
};

// One server process as /proc shows it.
struct ProcessSample {
    int pid = 0;
    double cpu_seconds = 0.0;        // user and system, since it started
    std::uint64_t rss_kib = 0;       // now
    std::uint64_t peak_rss_kib = 0;  // the most since it started
    bool read = false;
};
ProcessSample sample_process(int pid);

// One phase of the run: its wall time, its latencies, and the servers' use of CPU meanwhile.
struct Phase {
    explicit Phase(std::string name) : name(std::move(name)) {}
    std::string name;
    double seconds = 0.0;
    bool finished = true;  // false: its bound passed first
    Stats stats;
    std::vector<ProcessSample> before, after;
    double own_cpu_seconds = 0.0;  // the load generator's, for judging a shared machine
};

struct Verdict {
    std::uint64_t matches_checked = 0, gap_free = 0, finished = 0;
};

// Starts each of the players, runs the three phases and fills them in.
struct Run {
    Options options;
    std::vector<tcp::endpoint> servers;
    Phase sign_up{"sign-up"}, play{"play"}, check{"check"};
    Verdict verdict;
    std::vector<std::string> loads;  // `/proc/loadavg` at the start and the end
};
void run_players(Run& run, const std::vector<int>& pids);

// `/proc/loadavg`'s three figures.
std::string current_load();

void print_report(const Run& run);
std::expected<void, std::string> write_json(const Run& run, const std::filesystem::path& file);
// Zero failures and every match checked gap-free.
bool passed(const Run& run);

// Servers started for the run, stopped with it.
class Spawned {
public:
    static std::expected<Spawned, std::string> start(const Options& options);
    Spawned(Spawned&&) noexcept;
    Spawned& operator=(Spawned&&) = delete;
    ~Spawned();

    const std::vector<std::string>& urls() const { return urls_; }
    const std::vector<int>& pids() const { return pids_; }
    // The folder of a fresh database, removed at the end; empty for a given database.
    const std::filesystem::path& folder() const { return folder_; }
    // Stops each server with SIGTERM (SIGKILL past a bound); the exit statuses as words.
    std::vector<std::string> stop();

private:
    Spawned() = default;
    std::vector<std::string> urls_;
    std::vector<int> pids_;
    std::filesystem::path folder_;
};

}  // namespace zorv_load
