/*
 * Launches a load run's server processes on loopback and takes them down again. start() picks a
 * port per process, spawns the program there and waits until it accepts a connection before
 * launching the next. All the processes share one database path, either the caller's or one in a
 * fresh temporary folder that the Spawned object owns. stop(), which the destructor also runs,
 * signals and reaps the processes and removes that folder. Since start() fills a local Spawned, an
 * early error return cleans up through the same path.
 */
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <thread>

#include "load.hpp"

extern char** environ;

namespace zorv_load {

namespace {

using namespace std::chrono_literals;

// Counted anew for each process in stop(), so several slow ones can together take longer.
constexpr auto kStopBound = 20s;

// A port no one listens on now; the server binds it a moment later.
std::expected<std::uint16_t, std::string> free_port() {
    boost::asio::io_context io;
    boost::system::error_code ec;
    tcp::acceptor probe(io);
    probe.open(tcp::v4(), ec);
    // Port 0 lets the system choose; the probe closes on return, which frees the port for the
    // server.
    if (!ec) probe.bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0), ec);
    if (ec) return std::unexpected(fmt::format("no free loopback port: {}", ec.message()));
    return probe.local_endpoint().port();
}

// Success shows that something listens on the port, not that it answers HTTP.
bool accepts(std::uint16_t port) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), ec);
    return !ec;
}

std::string ended(int status) {
    if (WIFEXITED(status)) return fmt::format("exit status {}", WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return fmt::format("signal {}", WTERMSIG(status));
    return "stopped";
}

}  // namespace

std::expected<Spawned, std::string> Spawned::start(const Options& options) {
    Spawned s;
    std::string database;
    if (options.database) {
        database = *options.database;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorv-load-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be a writable string.
        if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(std::string("no temporary folder"));
        // Set after the folder exists, so stop() removes one made here and leaves a caller's
        // database alone.
        s.folder_ = pattern;
        database = (s.folder_ / "zorv.sqlite3").string();
    }
    const std::string log = options.server_log ? options.server_log->string() : std::string("/dev/null");
    for (unsigned i = 0; i < options.processes; ++i) {
        const auto port = free_port();
        if (!port) return std::unexpected(port.error());
        std::vector<std::string> args{options.spawn->string(), "--listen", fmt::format("127.0.0.1:{}", *port),
                                      "--database", database};
        args.insert(args.end(), options.server_args.begin(), options.server_args.end());
        // These pointers reach into the strings of args, which must stay unchanged until the
        // spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Append mode lets several servers write to one log.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int fault = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (fault != 0)
            return std::unexpected(fmt::format("{} did not start: {}", args[0], std::strerror(fault)));
        // Recorded before the wait, so a timeout below still gets the process stopped.
        s.pids_.push_back(pid);
        const auto until = Clock::now() + options.start_timeout;
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // Already reaped here: stop() must not signal a pid the system may have given to
                // another process.
                s.pids_.pop_back();
                return std::unexpected(
                    fmt::format("{} ended before it listened: {}", args[0], ended(status)));
            }
            if (accepts(*port)) break;
            if (Clock::now() > until)
                return std::unexpected(fmt::format("{} did not listen on port {} within {} s", args[0], *port,
                                                   options.start_timeout.count()));
            std::this_thread::sleep_for(50ms);
        }
        s.urls_.push_back(fmt::format("http://127.0.0.1:{}", *port));
    }
    return s;
}

Spawned::Spawned(Spawned&& other) noexcept
    : urls_(std::move(other.urls_)), pids_(std::move(other.pids_)), folder_(std::move(other.folder_)) {
    // Ownership has moved, so the source's destructor must find nothing to kill or delete.
    other.pids_.clear();
    other.folder_.clear();
}

std::vector<std::string> Spawned::stop() {
    std::vector<std::string> out;
    // All are signalled before any wait, so they shut down side by side.
    for (const int pid : pids_) ::kill(pid, SIGTERM);
    for (const int pid : pids_) {
        const auto until = Clock::now() + kStopBound;
        int status = 0;
        bool gone = false;
        while (!gone && Clock::now() < until) {
            gone = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!gone) std::this_thread::sleep_for(50ms);
        }
        if (!gone) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            out.push_back(fmt::format("pid {}: killed, no stop within {} s", pid, kStopBound.count()));
        } else {
            out.push_back(fmt::format("pid {}: {}", pid, ended(status)));
        }
    }
    // Emptied so that the destructor's later call does nothing.
    pids_.clear();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        folder_.clear();
    }
    return out;
}

Spawned::~Spawned() { stop(); }

}  // namespace zorv_load
