// The test PostgreSQL server. A keeper process watches a pipe from this process: when the pipe
// closes without an orderly stop (a crash, a kill, a timeout), it stops the server and removes
// its folder, so no run leaves a server behind.

#include "postgres_cluster.hpp"
#include "loopback_port.hpp"

#include <fcntl.h>
#include <fmt/core.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zorv_server::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both initdb and url() use this name. A stored template cluster holds the role too, so a new name
// here needs the stored templates removed.
constexpr const char* kUser = "zorv_test";
constexpr auto kChildWait = 120s;  // a hang guard: initdb and pg_ctl bound their own waits at 60 s

// A file that is missing or cannot be opened reads as an empty string, with no error.
std::string read_file(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Steps back one newline at a time. A log ends in a newline, so the first step only finds that
// one, and the loop takes count + 1 steps: in "a\nb\nc\n" with count 1 it stops at 5, then at 3,
// and the result is "c\n". With fewer lines than asked, rfind gives npos and the whole text comes
// back.
std::string last_lines(const fs::path& file, std::size_t count) {
    const std::string text = read_file(file);
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= count && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// The PostgreSQL server programs: ZORV_POSTGRES_BIN's, or the newest that Debian installed.
std::optional<fs::path> server_programs() {
    std::vector<std::pair<int, fs::path>> installed;
    std::error_code ec;
    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string version = entry.path().filename().string();
        // std::stoi throws on text without a number, and all_of is true for an empty name, so both
        // checks come before it.
        if (!version.empty() && std::all_of(version.begin(), version.end(), ::isdigit))
            installed.emplace_back(std::stoi(version), entry.path() / "bin");
    }
    // Sorted as numbers: as text, "9" would come before "16" in this descending order.
    std::sort(installed.begin(), installed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> found;
    // The named folder goes first but is no more than a candidate: if it lacks either program, the
    // search goes on to the installed versions.
    if (const char* named = ::getenv("ZORV_POSTGRES_BIN"); named != nullptr && *named != '\0') found.emplace_back(named);
    for (const auto& [version, bin] : installed) found.push_back(bin);
    for (const auto& bin : found)
        if (::access((bin / "initdb").c_str(), X_OK) == 0 && ::access((bin / "pg_ctl").c_str(), X_OK) == 0)
            return bin;
    return std::nullopt;
}

// 24 bytes as 48 hex digits, so the password needs no escaping in the connection URL or in the
// password file.
std::string random_password() {
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::string out;
    for (int i = 0; i < 24; ++i) out += fmt::format("{:02x}", static_cast<unsigned>(in.get()) & 0xff);
    return out;
}

// One private server with its folder, its keeper and an administrator's connection. start() is
// called once and may fail at any step; what it had made by then stays in the fields, where stop()
// finds it. After that, fresh_database() and drop_connections() share the one connection under
// mutex_.
class Cluster {
public:
    ~Cluster() { stop(); }

    std::expected<void, std::string> start() {
        const auto bin = server_programs();
        if (!bin)
            return std::unexpected(std::string(
                "the PostgreSQL server programs (initdb, pg_ctl) are not installed under /usr/lib/postgresql; "
                "scripts/setup installs them"));
        bin_ = *bin;
        // PostgreSQL refuses to run as root, so its programs then run as nobody. uid_ and gid_ are
        // set only here, and wherever ownership matters the code below asks whether uid_ is set.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr) return std::unexpected(std::string("there is no user nobody to run PostgreSQL as"));
            uid_ = nobody->pw_uid;
            gid_ = nobody->pw_gid;
        }
        // As root the folder must be reachable by nobody: /tmp, not a private TMPDIR.
        std::string pattern =
            ((uid_ ? fs::path("/tmp") : fs::temp_directory_path()) / "zorv-postgres-XXXXXX").string();
        // mkdtemp writes the final name into pattern. folder_ is set only after it succeeds, so
        // stop() never removes a folder that was not made here.
        if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(std::string("no temporary folder"));
        folder_ = pattern;
        // mkdtemp gives the folder mode 0700, so without this nobody could not even enter it.
        if (uid_ && ::chown(folder_.c_str(), *uid_, *gid_) != 0)
            return std::unexpected(std::string("the temporary folder cannot be handed to nobody"));
        // After folder_ is final, as the keeper gets the path as an argument, and before initdb,
        // so that a crash during the setup is cleaned up too.
        start_keeper();

        const fs::path data = folder_ / "data";
        if (auto made = make_data(data); !made) return made;

        // The port may be taken between the look and the start: a few tries.
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = free_loopback_port();
            // PostgreSQL reads this file after postgresql.conf, so these values win. Each attempt
            // rewrites it whole with its new port. Turning off fsync and its companions gives up
            // crash recovery, which data deleted after the run does not need. The socket goes into
            // the folder because the server's user can write there.
            std::ofstream(data / "postgresql.auto.conf", std::ios::trunc)
                << fmt::format("listen_addresses = '127.0.0.1'\nport = {}\nunix_socket_directories = '{}'\n"
                               "max_connections = 200\nshared_buffers = 16MB\n"
                               "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n",
                               port_, folder_.string());
            if (uid_) ::chown((data / "postgresql.auto.conf").c_str(), *uid_, *gid_);
            // With -w, pg_ctl returns success only when the server accepts connections, so the
            // connection below needs no retry. Its 60 s limit is shorter than kChildWait, so it
            // can report its own timeout before the guard kills it.
            if (run_as_server({"pg_ctl", "-D", data.string(), "-l", (folder_ / "server.log").string(), "-w", "-t",
                               "60", "-s", "start"},
                              folder_ / "pg_ctl.log")) {
                running_ = true;
                break;
            }
        }
        if (!running_) return std::unexpected("the server did not start: " + last_lines(folder_ / "server.log", 5));

        // PQconnectdb hands back an object for a failed connection as well; it stays in admin_ for
        // the error message and for PQfinish in stop(). The connection is to postgres, outside the
        // zorv_ databases whose connections drop_connections() ends.
        admin_ = PQconnectdb(url("postgres").c_str());
        if (PQstatus(admin_) != CONNECTION_OK)
            return std::unexpected(fmt::format("the test server refused a connection: {}", PQerrorMessage(admin_)));
        return {};
    }

    // Meaningful only once start() has settled port_ and password_. Nothing is escaped here, so a
    // database name must be plain, as postgres and zorv_1 are.
    std::string url(const std::string& database) const {
        return fmt::format("postgresql://{}:{}@127.0.0.1:{}/{}", kUser, password_, port_, database);
    }

    // Gives zorv_1, zorv_2 and so on. The counter moves on even when the creation fails, so no
    // name is tried twice. Nothing drops these databases one by one; they go with the folder. The
    // zorv_ prefix must match the pattern in drop_connections().
    std::expected<std::string, std::string> fresh_database() {
        std::lock_guard lock(mutex_);
        const std::string name = fmt::format("zorv_{}", ++databases_);
        // The name is this counter's own; nothing from outside goes into the text.
        const std::string create = fmt::format("CREATE DATABASE {} TEMPLATE template0 STRATEGY FILE_COPY", name);
        // template0 takes no connections, so no open session on the template can make the
        // statement fail, as one on template1 could.
        PGresult* result = PQexec(admin_, create.c_str());
        const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        // The message belongs to the connection, not to the result, so it is still there after
        // PQclear.
        if (!made) return std::unexpected(fmt::format("CREATE DATABASE failed: {}", PQerrorMessage(admin_)));
        return url(name);
    }

    // Waits, within the hang guard, until the ended connections are gone. Those ended, not every
    // connection: a client that reconnects at once would otherwise hold the wait to its guard.
    void drop_connections() {
        // A connection runs one command at a time. The lock is held through the whole wait, so a
        // fresh_database() call on another thread waits as well.
        std::lock_guard lock(mutex_);
        // Returns the ended process ids as an array literal: 41 and 57 give "{41,57}", none gives
        // "{}". The backslash makes the underscore literal, since LIKE would otherwise take it for
        // any character. pg_terminate_backend only sends a signal, which is why the loop below has
        // to watch for the exits.
        PGresult* ended = PQexec(admin_,
                                 "SELECT '{' || coalesce(string_agg(pid::text, ','), '') || '}' FROM "
                                 "(SELECT pid, pg_terminate_backend(pid) AS ended FROM pg_stat_activity "
                                 "WHERE pid <> pg_backend_pid() AND datname LIKE 'zorv\\_%') AS t WHERE ended");
        // The value lives inside the result, so it is copied before PQclear. A failed query
        // becomes "{}", which matches no process and ends the wait at the first count.
        const std::string pids = PQresultStatus(ended) == PGRES_TUPLES_OK ? PQgetvalue(ended, 0, 0) : "{}";
        PQclear(ended);
        const char* values[] = {pids.c_str()};
        const auto until = std::chrono::steady_clock::now() + kChildWait;
        while (std::chrono::steady_clock::now() < until) {
            PGresult* left = PQexecParams(admin_, "SELECT count(*) FROM pg_stat_activity WHERE pid = ANY($1::int[])", 1,
                                          nullptr, values, nullptr, nullptr, 0);
            // A failed count is not taken as zero: the loop tries again until the guard runs out,
            // and then returns without a report.
            const bool none = PQresultStatus(left) == PGRES_TUPLES_OK && std::string(PQgetvalue(left, 0, 0)) == "0";
            PQclear(left);
            if (none) return;
            std::this_thread::sleep_for(20ms);
        }
    }

    // Every step checks its own field and resets it, so this works after a start() that failed
    // halfway and again on a second call. The keeper must die before its pipe closes, or it would
    // wake and remove the folder during the orderly stop. The folder goes last because pg_ctl
    // needs the data in it.
    void stop() {
        if (keeper_ > 0) {
            // The orderly stop below does the keeper's work.
            ::kill(keeper_, SIGKILL);
            ::waitpid(keeper_, nullptr, 0);
            keeper_ = -1;
        }
        if (keeper_pipe_ >= 0) ::close(keeper_pipe_), keeper_pipe_ = -1;
        if (admin_ != nullptr) PQfinish(admin_), admin_ = nullptr;
        if (running_) {
            running_ = false;
            // Fast mode disconnects the clients instead of waiting for them. If pg_ctl fails,
            // SIGQUIT tells the server to quit at once, without a clean shutdown.
            if (!run_as_server({"pg_ctl", "-D", (folder_ / "data").string(), "-m", "fast", "-w", "-t", "60", "-s",
                                "stop"},
                               folder_ / "pg_ctl.log"))
                if (const auto pid = postmaster(); pid > 0) ::kill(pid, SIGQUIT);
        }
        if (!folder_.empty()) {
            std::error_code ec;
            fs::remove_all(folder_, ec);
            folder_.clear();
        }
    }

private:
    // A copy of the build's template cluster when there is one; otherwise initdb, whose result
    // becomes the template for the test processes after this one.
    std::expected<void, std::string> make_data(const fs::path& data) {
#ifdef ZORV_POSTGRES_TEMPLATE
        // For /usr/lib/postgresql/16/bin this takes "16". Each major version needs its own
        // template, because a server cannot open the data folder of another.
        const fs::path shelf = fs::path(ZORV_POSTGRES_TEMPLATE) / bin_.parent_path().filename();
        std::error_code ec;
        fs::create_directories(shelf, ec);
        // The first test process fills the shelf while the others wait, then each copies in turn.
        // O_CLOEXEC keeps the lock out of initdb. Without the lock the shelf is left alone and
        // initdb makes the data directly.
        const int lock = ::open((shelf.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock >= 0 && ::flock(lock, LOCK_EX) == 0) {
            auto made = fill_from(shelf, data);
            ::close(lock);
            return made;
        }
        if (lock >= 0) ::close(lock);
#endif
        return initdb(data);
    }

    // The caller holds the shelf's lock. The file "complete" is written last, so a shelf whose
    // filling was cut short is not copied from but filled again.
    std::expected<void, std::string> fill_from(const fs::path& shelf, const fs::path& data) {
        std::error_code ec;
        if (fs::exists(shelf / "complete")) {
            // A failed copy can leave part of the data behind, and initdb refuses a folder that is
            // not empty, hence the removal before it.
            if (copy_template(shelf, data)) return {};
            // Another user's template, say: this process makes its own.
            fs::remove_all(data, ec);
            return initdb(data);
        }
        if (auto made = initdb(data); !made) return made;
        fs::remove_all(shelf / "data", ec);
        fs::copy(data, shelf / "data", fs::copy_options::recursive, ec);
        if (ec) return {};  // this process has its cluster; the next ones make their own
        // The copied cluster accepts only the password it was made with, so the password is kept
        // beside the data.
        const int fd = ::open((shelf / "password").c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        const bool written =
            fd >= 0 && ::write(fd, password_.data(), password_.size()) == static_cast<ssize_t>(password_.size());
        if (fd >= 0) ::close(fd);
        if (written) std::ofstream(shelf / "complete") << "made by initdb for the storage tests\n";
        return {};
    }

    bool copy_template(const fs::path& shelf, const fs::path& data) {
        std::error_code ec;
        fs::copy(shelf / "data", data, fs::copy_options::recursive, ec);
        if (ec || ::access((shelf / "password").c_str(), R_OK) != 0) return false;
        password_ = read_file(shelf / "password");
        // PostgreSQL refuses to start on a data folder that is open to other users.
        fs::permissions(data, fs::perms::owner_all, ec);
        if (!uid_) return !ec;
        // lchown changes a symbolic link itself, not its target. The iterator visits what is
        // inside data but not data itself, which is handed over separately at the end.
        for (const auto& entry : fs::recursive_directory_iterator(data, ec))
            if (::lchown(entry.path().c_str(), *uid_, *gid_) != 0) return false;
        return !ec && ::chown(data.c_str(), *uid_, *gid_) == 0;
    }

    std::expected<void, std::string> initdb(const fs::path& data) {
        password_ = random_password();
        const fs::path pwfile = folder_ / "password";
        {
            // Handed to the server's user below, since initdb reads it after the change of user.
            // It is removed once initdb ends, whether that worked or not.
            const int fd = ::open(pwfile.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) return std::unexpected(std::string("the password file cannot be written"));
            const std::string line = password_ + "\n";
            bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            if (uid_ && ::fchown(fd, *uid_, *gid_) != 0) written = false;
            ::close(fd);
            if (!written) return std::unexpected(std::string("the password file cannot be written"));
        }
        // The host connections ask for the password through scram-sha-256, and -N skips flushing
        // the new files to disk.
        const bool made = run_as_server({"initdb", "-D", data.string(), "-U", kUser, "--pwfile=" + pwfile.string(),
                                         "-A", "scram-sha-256", "-N", "--locale=C", "-E", "UTF8"},
                                        folder_ / "initdb.log");
        fs::remove(pwfile);
        if (!made) return std::unexpected("initdb failed: " + last_lines(folder_ / "initdb.log", 5));
        return {};
    }

    // The first line of postmaster.pid is the server's process id. Without the file the result is
    // 0, which the caller must not pass to kill(): that would signal this process's own group.
    pid_t postmaster() const {
        std::ifstream in(folder_ / "data" / "postmaster.pid");
        long pid = 0;
        in >> pid;
        return static_cast<pid_t>(pid);
    }

    // Runs one of the server's programs as the server's user, in its folder, with a plain
    // environment and its output in `log`; true when it exits 0 within the hang guard.
    bool run_as_server(const std::vector<std::string>& args, const fs::path& log) {
        // execve searches no PATH, so the program is named in full. The strings and the argv array
        // are built before fork(), because other threads may hold the allocator's lock at that
        // moment and the child could then hang on it.
        const std::string program = (bin_ / args[0]).string();
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv[0] = const_cast<char*>(program.c_str());
        argv.push_back(nullptr);
        const std::string home = "HOME=" + folder_.string();
        char path[] = "PATH=/usr/bin:/bin";
        char locale[] = "LC_ALL=C";
        char* env[] = {path, locale, const_cast<char*>(home.c_str()), nullptr};
        // Appending keeps the output of earlier pg_ctl attempts. The copies dup2 makes as 1 and 2
        // do not inherit O_CLOEXEC, so they survive execve.
        const int out = ::open(log.c_str(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
        if (out < 0) return false;
        if (uid_ && ::fchown(out, *uid_, *gid_) != 0) {
            ::close(out);
            return false;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) ::dup2(null, 0);
            if (::chdir(folder_.c_str()) != 0) ::_exit(126);
            // The order matters: after setuid the process no longer has the right to change its
            // groups.
            if (uid_ && (::setgroups(0, nullptr) != 0 || ::setgid(*gid_) != 0 || ::setuid(*uid_) != 0)) ::_exit(126);
            ::execve(program.c_str(), argv.data(), env);
            ::_exit(127);
        }
        ::close(out);
        if (child < 0) return false;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + kChildWait;
        // waitpid with WNOHANG gives 0 while the child still runs. After a timeout the child is
        // killed and then reaped, so no zombie stays.
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The keeper sits in its own session, so a signal to this process group leaves it to clean up.
    void start_keeper() {
        int ends[2];
        // O_CLOEXEC is essential: if the server inherited the write end, the pipe would stay open
        // after this process died and the keeper would never wake. Without a pipe there is simply
        // no keeper, and start() goes on.
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        // "read" blocks until the pipe closes; $1 is the folder. A running server gets SIGQUIT,
        // then up to 100 waits of 0.1 s, about 10 s, before SIGKILL. With no pid file the script
        // goes straight to removing the folder.
        static constexpr const char* kScript =
            "read _; pid=$(head -n 1 \"$1/data/postmaster.pid\" 2>/dev/null); "
            "if [ -n \"$pid\" ] && kill -QUIT \"$pid\" 2>/dev/null; then "
            "i=0; while [ $i -lt 100 ] && kill -0 \"$pid\" 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
            "kill -KILL \"$pid\" 2>/dev/null; fi; rm -rf \"$1\"";
        const std::string folder = folder_.string();
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            ::dup2(ends[0], 0);
            // Otherwise the keeper would hold the test's own output open, and a runner reading it
            // to the end would wait for the keeper as well.
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
            ::execl("/bin/sh", "sh", "-c", kScript, "zorv-postgres-keeper", folder.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(ends[0]);
        // Nothing is ever written to this end; holding it open is the whole signal. If fork()
        // failed, keeper_ is -1 and stop() only closes the pipe.
        keeper_pipe_ = ends[1];
        keeper_ = child;
    }

    fs::path bin_;
    fs::path folder_;
    std::optional<uid_t> uid_;
    std::optional<gid_t> gid_;
    std::string password_;
    std::uint16_t port_ = 0;
    bool running_ = false;
    pid_t keeper_ = -1;
    int keeper_pipe_ = -1;
    std::mutex mutex_;
    PGconn* admin_ = nullptr;
    int databases_ = 0;
};

// Guards both g_cluster and g_fault.
std::mutex g_mutex;
Cluster* g_cluster = nullptr;
// Once set, it stays: later calls get the same sentence instead of another slow attempt to start.
std::optional<std::string> g_fault;

// GoogleTest calls TearDown after the tests have run, and deleting the cluster there runs its
// stop().
class StopCluster : public ::testing::Environment {
public:
    void TearDown() override {
        std::lock_guard lock(g_mutex);
        delete g_cluster;
        g_cluster = nullptr;
    }
};
// Registered while the globals are initialised, as it must be before RUN_ALL_TESTS. GoogleTest
// owns the object and deletes it.
[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new StopCluster);

// Starts the server on the first call, with the lock held, so threads that come meanwhile wait for
// the same one. If start() fails, the unique_ptr destroys the half-made cluster, which cleans up
// after itself. Null means g_fault is set.
Cluster* cluster() {
    std::lock_guard lock(g_mutex);
    if (g_cluster == nullptr && !g_fault) {
        auto made = std::make_unique<Cluster>();
        if (auto started = made->start(); !started)
            g_fault = started.error();
        else
            g_cluster = made.release();
    }
    return g_cluster;
}

}  // namespace

std::expected<std::string, std::string> fresh_postgres_database() {
    Cluster* c = cluster();
    if (c == nullptr) return std::unexpected(*g_fault);
    return c->fresh_database();
}

// This goes through cluster() too, so a call before the first database starts the server. If it
// could not start, nothing happens.
void drop_postgres_connections() {
    if (Cluster* c = cluster()) c->drop_connections();
}

}  // namespace zorv_server::test_support
