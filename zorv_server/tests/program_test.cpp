// The zorv-server program as an operator runs it: its command line, its start and stop, and its
// database surviving a kill -9. Each case starts the real program in a fresh folder.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../src/play/match_play.hpp"
#include "account_records/auth.hpp"
#include "account_records/replay.hpp"
#include "account_records/session.hpp"
#include "front_client.hpp"
#include "heard.hpp"
#include "loopback_port.hpp"
#include "postgres_cluster.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "temp_folder.hpp"
#include "zorv_rules/tutorial.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/front/options.hpp"
#include "zorv_server/store/store.hpp"

extern char** environ;

namespace {

using zorv_server::test_support::TempFolder;

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using namespace std::chrono_literals;
using zorv_server::CommandLine;
using zorv_server::parse_command_line;
using zorv_server::Usage;

constexpr auto kStartWait = 60s;  // a hang guard: a loaded machine under the sanitizers starts slowly
constexpr auto kExitWait = 60s;  // a hang guard: the drain time and then some

using zorv_server::test_support::free_loopback_port;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Exit {
    int status = -1;  // the exit status, 128 + N for signal N, -1 when it would not end
    std::string out;
    std::string err;
};

// The program started in `folder`, its data root moved there too so no case ever reaches the
// user's own. Standard output is piped (the start line); standard error goes to a file, so a
// chatty request log can never fill a pipe and stall the server.
class Program {
public:
    // `env` entries ("NAME=value") are added to the test's own environment.
    Program(const fs::path& folder, const std::vector<std::string>& args, const std::vector<std::string>& env = {})
        : err_file_(folder / fmt::format("stderr-{}.txt", ++runs_)) {
        std::vector<std::string> argv_text{ZORV_SERVER_PROGRAM};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> env_text{"XDG_DATA_HOME=" + (folder / "data").string(),
                                          "HOME=" + (folder / "home").string()};
        env_text.insert(env_text.end(), env.begin(), env.end());
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("HOME="))
                env_text.emplace_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        // The runner may ignore SIGINT (a background shell does); the program must see it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int failed = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(out[1]);
        out_ = out[0];
        if (failed != 0) {
            pid_ = -1;
            ::close(out_);
            throw std::runtime_error("the program did not start");
        }
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The first line on standard output, or none when the program ends or stays silent.
    std::optional<std::string> start_line() {
        read_out([this] { return out_text_.find('\n') != std::string::npos; }, kStartWait);
        const auto end = out_text_.find('\n');
        if (end == std::string::npos) return std::nullopt;
        return out_text_.substr(0, end);
    }

    // Only while it runs: kill(-1, ...) would reach every process of the user.
    void signal(int number) const {
        if (pid_ > 0) ::kill(pid_, number);
    }
    // Its standard error so far: the request log, or why it died.
    std::string log() const { return read_file(err_file_); }

    // Waits for the end: standard output closes when the process does.
    Exit finish() {
        if (pid_ <= 0) return {};
        const bool closed = read_out([] { return false; }, kExitWait);
        if (!closed) ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        Exit exit{closed ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) : -1, out_text_,
                  read_file(err_file_)};
        return exit;
    }

private:
    // Reads standard output until `enough` holds or the deadline; true when the pipe closed.
    template <class Enough>
    bool read_out(Enough enough, std::chrono::steady_clock::duration wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!enough()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) return false;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            std::array<char, 4096> buffer;
            const auto got = ::read(out_, buffer.data(), buffer.size());
            if (got == 0) return true;
            if (got > 0) out_text_.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return false;
    }

    static inline int runs_ = 0;
    fs::path err_file_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string out_text_;
};

Exit run_to_end(const fs::path& folder, const std::vector<std::string>& args) {
    Program program(folder, args);
    return program.finish();
}

// The program listening on a loopback port picked free. A connection of another test may take
// that port before the program binds it; then the program starts again on a new one.
class Serving {
public:
    Serving(const fs::path& folder, const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        constexpr int kTries = 5;
        for (int tried = 0; tried < kTries; ++tried) {
            port_ = free_loopback_port();
            std::vector<std::string> listening{"--listen", fmt::format("127.0.0.1:{}", port_)};
            listening.insert(listening.end(), args.begin(), args.end());
            program_.emplace(folder, listening, env);
            if (program_->start_line() || program_->log().find("is already in use") == std::string::npos) return;
        }
    }

    std::uint16_t port() const { return port_; }
    Program& program() { return *program_; }

private:
    std::uint16_t port_ = 0;
    std::optional<Program> program_;
};

// ---- HTTP as a client sends it ------------------------------------------------------------

struct Reply {
    int status = 0;  // 0: no reply came
    std::string body;
    std::string fault;  // why no reply came
};

Reply call(std::uint16_t port, http::verb method, std::string_view target, std::string body = {},
           std::string_view bearer = {}) {
    try {
        boost::asio::io_context io;
        boost::beast::tcp_stream stream(io);
        stream.expires_after(10s);
        stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        http::request<http::string_body> request(method,
                                                 boost::beast::string_view(target.data(), target.size()), 11);
        request.set(http::field::host, fmt::format("127.0.0.1:{}", port));
        if (!body.empty()) request.set(http::field::content_type, "application/json");
        if (!bearer.empty()) request.set(http::field::authorization, fmt::format("Bearer {}", bearer));
        request.body() = std::move(body);
        request.prepare_payload();
        http::write(stream, request);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(stream, buffer, response);
        boost::beast::error_code ec;
        stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        return {static_cast<int>(response.result_int()), std::move(response.body()), {}};
    } catch (const boost::system::system_error& e) {
        return {0, {}, e.code().message()};
    }
}

// What went wrong with a reply, safe to print: unlike its body, it never carries a token.
std::string code_of(const Reply& reply) {
    if (reply.status == 0) return reply.fault;
    if (reply.status < 400) return "none";
    return auth_api::Error::from_reply(reply.status, reply.body).code;
}

std::string credentials(int player) {
    return auth_api::EmailCredentials{fmt::format("player{}@example.com", player),
                                      auth_api::Secret(fmt::format("long enough password {}", player))}
        .json();
}

// ---- the command line ---------------------------------------------------------------------

struct Refused {
    std::string_view why;
    std::vector<std::string> args;
};

const std::vector<Refused> kRefused = {
    {"an unknown option", {"--bogus"}},
    {"an unknown option with a value", {"--port", "9008"}},
    {"a word that is no option", {"serve"}},
    {"--listen without its value", {"--listen"}},
    {"--database followed by an option", {"--database", "--listen", "127.0.0.1:9008"}},
    {"--tls-cert without --tls-key", {"--tls-cert", "cert.pem"}},
    {"--tls-key without --tls-cert", {"--tls-key", "key.pem"}},
    {"a port of 0", {"--listen", "127.0.0.1:0"}},
    {"a port past 65535", {"--listen", "127.0.0.1:65536"}},
    {"a port far past 65535", {"--listen", "127.0.0.1:4294967305"}},
    {"a port that is not a number", {"--listen", "127.0.0.1:http"}},
    {"a signed port", {"--listen", "127.0.0.1:+80"}},
    {"no colon", {"--listen", "127.0.0.1"}},
    {"no host", {"--listen", ":9008"}},
    {"no port", {"--listen", "127.0.0.1:"}},
    {"an IPv6 address without brackets", {"--listen", "::1:9008"}},
    {"an unclosed bracket", {"--listen", "[::1:9008"}},
    {"brackets without a port", {"--listen", "[::1]"}},
    {"--listen twice", {"--listen", "127.0.0.1:1", "--listen", "127.0.0.1:2"}},
    {"--database twice", {"--database", "a", "--database", "b"}},
    {"--matchmaking-wait without its value", {"--matchmaking-wait"}},
    {"a negative wait", {"--matchmaking-wait", "-1"}},
    {"a wait past an hour", {"--matchmaking-wait", "3601"}},
    {"a wait far past an hour", {"--matchmaking-wait", "4294967316"}},
    {"a wait in words", {"--matchmaking-wait", "twenty"}},
    {"a wait with a fraction", {"--matchmaking-wait", "1.5"}},
    {"a signed wait", {"--matchmaking-wait", "+20"}},
    {"--matchmaking-wait twice", {"--matchmaking-wait", "5", "--matchmaking-wait", "5"}},
    {"no connections per address", {"--connections-per-address", "0"}},
    {"more connections per address than the server holds", {"--connections-per-address", "4097"}},
    {"links per address in words", {"--links-per-address", "many"}},
    {"--links-per-address twice", {"--links-per-address", "2", "--links-per-address", "2"}},
    {"an unknown log level", {"--log-level", "trace"}},
    {"a log level in capitals", {"--log-level", "INFO"}},
    {"--log-level twice", {"--log-level", "info", "--log-level", "warn"}},
    {"a header timeout of 0", {"--header-timeout", "0"}},
    {"a keep-alive timeout past an hour", {"--keep-alive-timeout", "3601"}},
    {"a handshake timeout with a unit", {"--handshake-timeout", "5s"}},
    {"--header-timeout twice", {"--header-timeout", "5", "--header-timeout", "5"}},
    {"no sign-ups at all", {"--sign-ups-per-hour", "0"}},
};

std::expected<CommandLine, Usage> parse(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return parse_command_line(views);
}

TEST(CommandLine, ReadsEachOption) {
    const auto with = [](auto change) {
        CommandLine line;
        change(line);
        return line;
    };
    const struct {
        std::vector<std::string> args;
        CommandLine expected;
    } cases[] = {
        {{}, CommandLine{}},
        {{"--help"}, with([](CommandLine& l) { l.help = true; })},
        {{"--listen", "0.0.0.0:443"}, with([](CommandLine& l) {
             l.host = "0.0.0.0";
             l.port = 443;
         })},
        {{"--listen", "[::1]:9008"}, with([](CommandLine& l) { l.host = "::1"; })},
        {{"--listen", "game.example.com:65535"}, with([](CommandLine& l) {
             l.host = "game.example.com";
             l.port = 65535;
         })},
        {{"--database", "/srv/zorv.sqlite3"}, with([](CommandLine& l) { l.database = "/srv/zorv.sqlite3"; })},
        {{"--database", "postgresql://zorv@db.example/zorv"},
         with([](CommandLine& l) { l.database = "postgresql://zorv@db.example/zorv"; })},
        {{"--tls-key", "k.pem", "--listen", "10.0.0.2:1", "--tls-cert", "c.pem"}, with([](CommandLine& l) {
             l.host = "10.0.0.2";
             l.port = 1;
             l.tls_cert = "c.pem";
             l.tls_key = "k.pem";
         })},
        {{"--matchmaking-wait", "45"}, with([](CommandLine& l) { l.matchmaking_wait = std::chrono::seconds(45); })},
        {{"--matchmaking-wait", "0"}, with([](CommandLine& l) { l.matchmaking_wait = std::chrono::seconds(0); })},
        {{"--connections-per-address", "4096", "--links-per-address", "1"}, with([](CommandLine& l) {
             l.connections_per_address = 4096;
             l.links_per_address = 1;
         })},
        {{"--header-timeout", "3", "--handshake-timeout", "2", "--keep-alive-timeout", "3600"},
         with([](CommandLine& l) {
             l.header_timeout = std::chrono::seconds(3);
             l.handshake_timeout = std::chrono::seconds(2);
             l.keep_alive_timeout = std::chrono::seconds(3600);
         })},
        {{"--sign-ups-per-hour", "1"}, with([](CommandLine& l) { l.sign_ups_per_hour = 1; })},
        {{"--log-level", "error"}, with([](CommandLine& l) { l.log_level = engine::log::Level::Error; })},
        {{"--log-level", "warn"}, with([](CommandLine& l) { l.log_level = engine::log::Level::Warn; })},
        {{"--log-level", "debug"}, with([](CommandLine& l) { l.log_level = engine::log::Level::Debug; })},
        {{"--matchmaking-wait", "3600", "--listen", "10.0.0.2:1"}, with([](CommandLine& l) {
             l.matchmaking_wait = std::chrono::seconds(3600);
             l.host = "10.0.0.2";
             l.port = 1;
         })},
    };
    for (const auto& c : cases) {
        const auto line = parse(c.args);
        ASSERT_TRUE(line.has_value()) << fmt::format("{}", fmt::join(c.args, " "));
        EXPECT_EQ(*line, c.expected) << fmt::format("{}", fmt::join(c.args, " "));
    }
    EXPECT_EQ(CommandLine{}.host, "127.0.0.1");
    EXPECT_EQ(CommandLine{}.port, 9008);
    EXPECT_EQ(CommandLine{}.matchmaking_wait, std::chrono::seconds(20));
    EXPECT_EQ(CommandLine{}.connections_per_address, 64u);
    EXPECT_EQ(CommandLine{}.links_per_address, 32u);
    EXPECT_EQ(CommandLine{}.log_level, engine::log::Level::Info);
}

TEST(CommandLine, RefusesWhatItCannotRead) {
    for (const auto& c : kRefused) EXPECT_FALSE(parse(c.args).has_value()) << c.why;
}

TEST(Program, HelpExitsZero) {
    TempFolder folder{"zorv-program"};
    const auto exit = run_to_end(folder.path(), {"--help"});
    EXPECT_EQ(exit.status, 0);
    EXPECT_TRUE(exit.out.starts_with(zorv_server::kUsage)) << exit.out;
    for (std::string_view option :
         {"--listen", "--database", "postgresql://", "--tls-cert", "--tls-key", "--matchmaking-wait", "9008",
          "--connections-per-address", "default 64", "--links-per-address", "default 32", "4096", "--log-level",
          "default info", "--header-timeout", "default 10", "--handshake-timeout", "default 5",
          "--keep-alive-timeout", "default 30", "--sign-ups-per-hour", "default 30", "503 with Retry-After"})
        EXPECT_NE(exit.out.find(option, zorv_server::kUsage.size()), std::string::npos) << option;
    EXPECT_EQ(exit.err, "");
}

TEST(Program, RefusedCommandLinePrintsOneUsageLine) {
    TempFolder folder{"zorv-program"};
    for (const auto& c : kRefused) {
        const auto exit = run_to_end(folder.path(), c.args);
        EXPECT_EQ(exit.status, 2) << c.why;
        EXPECT_EQ(exit.err, fmt::format("{}\n", zorv_server::kUsage)) << c.why;
        EXPECT_EQ(exit.out, "") << c.why;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "data")) << "a refused command line must not touch the data root";
}

// ---- start and stop -----------------------------------------------------------------------

TEST(Program, PortInUseEndsWithOneSentence) {
    TempFolder folder{"zorv-program"};
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(held, 1), 0);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const auto port = ntohs(address.sin_port);

    const auto exit = run_to_end(folder.path(),
                                 {"--listen", fmt::format("127.0.0.1:{}", port), "--database", "db.sqlite3"});
    ::close(held);
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.out, "");
    EXPECT_EQ(lines_of(exit.err).size(), 1u) << exit.err;
    EXPECT_NE(exit.err.find(std::to_string(port)), std::string::npos) << exit.err;
}

TEST(Program, StartFaultEndsWithOneSentence) {
    TempFolder folder{"zorv-program"};
    {
        std::ofstream junk(folder.path() / "notes.txt");
        for (int i = 0; i < 64; ++i) junk << "these are a player's notes, not a database\n";
    }
    const struct {
        std::string_view why;
        std::vector<std::string> args;
    } cases[] = {
        {"a database in a missing folder", {"--database", "missing/zorv.sqlite3"}},
        {"a database that is not one", {"--database", "notes.txt"}},
        {"a certificate that does not load",
         {"--database", "db.sqlite3", "--tls-cert", "notes.txt", "--tls-key", "notes.txt"}},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.begin(), {"--listen", fmt::format("127.0.0.1:{}", free_loopback_port())});
        const auto exit = run_to_end(folder.path(), args);
        EXPECT_EQ(exit.status, 1) << c.why;
        EXPECT_EQ(exit.out, "") << c.why;
        EXPECT_EQ(lines_of(exit.err).size(), 1u) << c.why << ": " << exit.err;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "missing")) << "the folder of a named database is never made";
}

TEST(Program, StopSignalEndsWithStatusZero) {
    for (const int number : {SIGTERM, SIGINT}) {
        TempFolder folder{"zorv-program"};
        Serving serving(folder.path(), {"--database", "db.sqlite3"});
        const auto port = serving.port();
        auto& program = serving.program();
        const auto line = program.start_line();
        ASSERT_TRUE(line.has_value()) << strsignal(number);
        EXPECT_EQ(*line, fmt::format("zorv-server listening on http://127.0.0.1:{}, database {}", port,
                                     (folder.path() / "db.sqlite3").string()));
        EXPECT_EQ(call(port, http::verb::get, "/v1/app/session").status, 401) << strsignal(number);
        program.signal(number);
        const auto exit = program.finish();
        EXPECT_EQ(exit.status, 0) << strsignal(number) << ": " << exit.err;
        EXPECT_EQ(exit.out, *line + "\n");
    }
}

// A SQLite file serves one program: a second is refused and pointed to PostgreSQL, and the
// lock goes with the first however it ends.
TEST(Program, ASecondProgramOnOneSqliteFileIsRefused) {
    TempFolder folder{"zorv-program"};
    Serving first_serving(folder.path(), {"--database", "db.sqlite3"});
    const auto first_port = first_serving.port();
    auto& first = first_serving.program();
    ASSERT_TRUE(first.start_line().has_value()) << first.log();
    {
        Program second(folder.path(),
                       {"--listen", fmt::format("127.0.0.1:{}", free_loopback_port()), "--database", "db.sqlite3"});
        const auto exit = second.finish();
        EXPECT_EQ(exit.status, 1);
        EXPECT_EQ(exit.out, "");
        EXPECT_NE(exit.err.find("is in use by another zorv-server"), std::string::npos) << exit.err;
        EXPECT_NE(exit.err.find("PostgreSQL"), std::string::npos) << exit.err;
    }
    EXPECT_EQ(call(first_port, http::verb::get, "/v1/app/session").status, 401) << "the first serves on";
    first.signal(SIGKILL);
    EXPECT_EQ(first.finish().status, 128 + SIGKILL);
    Serving after_serving(folder.path(), {"--database", "db.sqlite3"});
    auto& after = after_serving.program();
    ASSERT_TRUE(after.start_line().has_value()) << after.log();
    after.signal(SIGTERM);
    EXPECT_EQ(after.finish().status, 0);
}

// Every line of the log starts with its UTC time; a request's names its client's address and no
// secret it carried; --log-level leaves out what weighs less.
TEST(Program, LogLinesCarryTheirTimeAndAddressAndTheLevelChoosesThem) {
    // "2026-12-16T22:59:30.123Z INFO  zorv_server::http: ...", a digit wherever the shape has a 0.
    const auto stamped = [](std::string_view line) {
        constexpr std::string_view kShape = "0000-00-00T00:00:00.000Z ";
        if (line.size() <= kShape.size() + 6) return false;
        for (std::size_t i = 0; i < kShape.size(); ++i)
            if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != kShape[i]) return false;
        const std::string_view level = line.substr(kShape.size(), 6);
        return level == "DEBUG " || level == "INFO  " || level == "WARN  " || level == "ERROR ";
    };
    for (const std::string level : {"debug", "info", "warn"}) {
        SCOPED_TRACE(level);
        TempFolder folder{"zorv-program"};
        Serving serving(folder.path(), {"--database", "db.sqlite3", "--log-level", level});
        const auto port = serving.port();
        auto& program = serving.program();
        ASSERT_TRUE(program.start_line().has_value()) << program.log();
        const std::string token = "a-token-never-logged";
        EXPECT_EQ(call(port, http::verb::get, "/v1/app/session", {}, token).status, 401);
        EXPECT_EQ(call(port, http::verb::post, "/v1/auth/email/login", credentials(7)).status, 401);
        program.signal(SIGTERM);
        const auto exit = program.finish();
        ASSERT_EQ(exit.status, 0) << exit.err;
        std::istringstream lines(exit.err);
        int written = 0;
        for (std::string line; std::getline(lines, line); ++written) EXPECT_TRUE(stamped(line)) << line;
        const bool requests = exit.err.find("127.0.0.1 GET /v1/app/session 401 ") != std::string::npos;
        // A request's line is for debugging; an operator's info is the start, the stop and refusals.
        EXPECT_EQ(requests, level == "debug") << exit.err;
        if (level == "debug") {
            EXPECT_GE(written, 3);
        } else if (level == "info") {
            EXPECT_NE(exit.err.find("stopping on signal 15"), std::string::npos) << exit.err;
        } else {
            EXPECT_EQ(exit.err, "");
        }
        for (std::string_view secret : {std::string_view(token), std::string_view("long enough password 7"),
                                         std::string_view("player7@example.com")})
            EXPECT_EQ(exit.err.find(secret), std::string::npos) << secret;
    }
}

// The real program on PostgreSQL: what it answered is there after a restart, and neither its
// start line nor its log shows the password, which it refuses to take in the URL.
TEST(Program, RunsOnAPostgresDatabaseAndNeverShowsItsPassword) {
    const auto url = zorv_server::test_support::fresh_postgres_database();
    ASSERT_TRUE(url.has_value()) << url.error();
    const auto password = zorv_server::test_support::postgres_password(*url);
    const auto shown = zorv_server::store::postgresql_name(*url);
    ASSERT_TRUE(shown.has_value());
    TempFolder folder{"zorv-program"};
    {
        Program program(folder.path(),
                        {"--listen", fmt::format("127.0.0.1:{}", free_loopback_port()), "--database", *url});
        const auto exit = program.finish();
        EXPECT_EQ(exit.status, 1);
        EXPECT_NE(exit.err.find("PGPASSWORD or ~/.pgpass"), std::string::npos) << exit.err;
        EXPECT_EQ((exit.out + exit.err + program.log()).find(password), std::string::npos);
    }
    const auto bare = zorv_server::test_support::without_postgres_password(*url);
    for (const int expected : {201, 409}) {
        Serving serving(folder.path(), {"--database", bare}, {"PGPASSWORD=" + password});
        const auto port = serving.port();
        auto& program = serving.program();
        const auto line = program.start_line();
        ASSERT_TRUE(line.has_value()) << program.log();
        EXPECT_EQ(*line, fmt::format("zorv-server listening on http://127.0.0.1:{}, database {}", port, *shown));
        EXPECT_EQ(call(port, http::verb::post, "/v1/auth/email/register", credentials(1)).status, expected);
        program.signal(SIGTERM);
        const auto exit = program.finish();
        EXPECT_EQ(exit.status, 0) << exit.err;
        EXPECT_EQ((exit.out + exit.err + program.log()).find(password), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(folder.path() / "data")) << "no SQLite file is made beside it";
}

TEST(Program, DefaultDatabaseLivesInAPrivateFolderOfTheDataRoot) {
    TempFolder folder{"zorv-program"};
    Serving serving(folder.path(), {});
    const auto port = serving.port();
    auto& program = serving.program();
    const auto line = program.start_line();
    ASSERT_TRUE(line.has_value());
    const auto file = folder.path() / "data" / "zorv-server" / "zorv-server.sqlite3";
    EXPECT_EQ(*line,
              fmt::format("zorv-server listening on http://127.0.0.1:{}, database {}", port, file.string()));
    EXPECT_TRUE(fs::exists(file));
    for (const auto& made : {folder.path() / "data", file.parent_path()}) {
        struct stat about {};
        ASSERT_EQ(::stat(made.c_str(), &about), 0);
        EXPECT_EQ(about.st_mode & 0777, 0700u) << made;
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.finish().status, 0);
}

// ---- durability ---------------------------------------------------------------------------

TEST(Program, AnsweredRegistrationsSurviveKill9) {
    constexpr int kPlayers = 20;
    TempFolder folder{"zorv-program"};
    {
        Serving serving(folder.path(), {"--database", "db.sqlite3"});
        const auto port = serving.port();
        auto& program = serving.program();
        ASSERT_TRUE(program.start_line().has_value()) << program.log();
        for (int i = 0; i < kPlayers; ++i) {
            const auto reply = call(port, http::verb::post, "/v1/auth/email/register", credentials(i));
            ASSERT_EQ(reply.status, 201) << "player " << i << ": " << code_of(reply) << "\n" << program.log();
        }
        program.signal(SIGKILL);
        const auto killed = program.finish();
        ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
    }

    Serving serving(folder.path(), {"--database", "db.sqlite3"});
    const auto port = serving.port();
    auto& program = serving.program();
    ASSERT_TRUE(program.start_line().has_value()) << program.log();
    for (int i = 0; i < kPlayers; ++i) {
        const auto login = call(port, http::verb::post, "/v1/auth/email/login", credentials(i));
        ASSERT_EQ(login.status, 200) << "player " << i << ": " << code_of(login) << "\n" << program.log();
        const auto signed_in = auth_api::read_authenticated_session_json(login.body);
        ASSERT_TRUE(signed_in.has_value()) << "player " << i;
        const auto session =
            call(port, http::verb::get, "/v1/app/session", {}, signed_in->accessToken.reveal());
        ASSERT_EQ(session.status, 200) << "player " << i << ": " << code_of(session) << "\n" << program.log();
        const auto game = zorv_server_api::read_game_session_json(session.body);
        ASSERT_TRUE(game.has_value()) << "player " << i;
        EXPECT_EQ(game->accountId, signed_in->account.id) << "player " << i;
    }
    // A few only: every sign-in route shares one per-address allowance.
    for (int i = 0; i < kPlayers; i += 5) {
        const auto again = call(port, http::verb::post, "/v1/auth/email/register", credentials(i));
        EXPECT_EQ(again.status, 409) << "player " << i;
        EXPECT_EQ(code_of(again), "email_taken") << "player " << i;
    }
    program.signal(SIGTERM);
    const auto stopped = program.finish();
    EXPECT_EQ(stopped.status, 0) << stopped.err;
}

// The server remembers the tokens it checked, and forgets a sign-in as it ends: by its sign-out,
// and by a rotated refresh token shown again.
TEST(Program, AnEndedSignInsTokenIsRefusedAtOnce) {
    TempFolder folder{"zorv-program"};
    Serving serving(folder.path(), {"--database", "db.sqlite3"});
    const auto port = serving.port();
    auto& program = serving.program();
    ASSERT_TRUE(program.start_line().has_value()) << program.log();
    ASSERT_EQ(call(port, http::verb::post, "/v1/auth/email/register", credentials(0)).status, 201);
    const auto signed_in = [&] {
        const auto login = call(port, http::verb::post, "/v1/auth/email/login", credentials(0));
        EXPECT_EQ(login.status, 200) << code_of(login) << "\n" << program.log();
        return auth_api::read_authenticated_session_json(login.body);
    };
    const auto session = [&](const auth_api::AuthenticatedSession& s) {
        return call(port, http::verb::get, "/v1/app/session", {}, s.accessToken.reveal()).status;
    };
    const auto refresh_body = [](const auth_api::AuthenticatedSession& s) {
        return fmt::format(R"({{"refreshToken":"{}"}})", s.refreshToken.reveal());
    };

    const auto out = signed_in();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(session(*out), 200);
    EXPECT_EQ(session(*out), 200) << "a token checked before";
    EXPECT_EQ(call(port, http::verb::post, "/v1/auth/logout", refresh_body(*out)).status, 204);
    EXPECT_EQ(session(*out), 401) << "signed out";

    const auto first = signed_in();
    ASSERT_TRUE(first.has_value());
    const auto rotated = call(port, http::verb::post, "/v1/auth/token/refresh", refresh_body(*first));
    ASSERT_EQ(rotated.status, 200) << code_of(rotated);
    const auto renewed = auth_api::read_authenticated_session_json(rotated.body);
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(session(*renewed), 200);
    EXPECT_EQ(call(port, http::verb::post, "/v1/auth/token/refresh", refresh_body(*first)).status, 401);
    EXPECT_EQ(session(*renewed), 401) << "the sign-in a reused refresh token ended";
    EXPECT_EQ(session(*first), 401);
    program.signal(SIGTERM);
    EXPECT_EQ(program.finish().status, 0);
}

// The tutorial's player steps sent over HTTP until `until` commands are stored; the last reply.
zorv_server_api::Match play_tutorial(std::uint16_t port, const std::string& token, const std::string& id,
                                     std::int64_t until, const Program& program) {
    namespace api = zorv_server_api;
    api::Match match;
    // A hang guard of about a minute, never a speed check.
    for (int guard = 0; guard < 3000; ++guard) {
        const auto read = call(port, http::verb::get, "/v1/api/matches/" + id, {}, token);
        EXPECT_EQ(read.status, 200) << code_of(read) << "\n" << program.log();
        match = *api::read_match_json(read.body);
        if (match.version >= until) break;
        const auto m = *zorv_rules::wire::from_state(match.state);
        const auto step = zorv_rules::tutorial::next(m);
        if (!step) break;
        const auto path = "/v1/api/matches/" + id;
        std::optional<Reply> sent;
        if (const auto* place = std::get_if<zorv_rules::ai::Move::Place>(&step->action); place && place->robot < 3) {
            sent = call(port, http::verb::post, path + ":place",
                        fmt::format(R"({{"expectedVersion":{},"position":{{"x":{},"y":{}}},"robot":{}}})",
                                    match.version, place->x, place->y, place->robot),
                        token);
        } else if (const auto* order = std::get_if<zorv_rules::ai::Move::Order>(&step->action);
                   order && order->robot < 3) {
            const auto keys = zorv_rules::wire::action(*order->action);
            sent = call(port, http::verb::post, path + ":order",
                        fmt::format(R"({{"destination":{{"x":{},"y":{}}},"direction":"{}","expectedVersion":{},"robot":{}}})",
                                    order->x, order->y, *keys.direction, match.version, order->robot),
                        token);
        } else if (std::holds_alternative<zorv_rules::tutorial::Act>(step->action)) {
            sent = call(port, http::verb::post, path + ":ready", fmt::format(R"({{"expectedVersion":{}}})", match.version),
                        token);
        }
        if (sent) {
            // The trainer may move between the read and the send: the stale version is refused,
            // and the next read shows the move.
            if (sent->status != 409 || code_of(*sent) != "version_mismatch") {
                EXPECT_EQ(sent->status, 200) << sent->body;
            }
            continue;
        }
        std::this_thread::sleep_for(20ms);  // the trainer's move, made on the server's threads
    }
    return match;
}

TEST(Program, AMatchKilledMidwayGoesOnFromItsLastCommand) {
    namespace api = zorv_server_api;
    TempFolder folder{"zorv-program"};
    std::string token, id;
    api::Match before;
    {
        Serving serving(folder.path(), {"--database", "db.sqlite3"});
        const auto port = serving.port();
        auto& program = serving.program();
        ASSERT_TRUE(program.start_line().has_value()) << program.log();
        ASSERT_EQ(call(port, http::verb::post, "/v1/auth/email/register", credentials(1)).status, 201);
        const auto login = call(port, http::verb::post, "/v1/auth/email/login", credentials(1));
        token = auth_api::read_authenticated_session_json(login.body)->accessToken.reveal();
        ASSERT_EQ(call(port, http::verb::post, "/v1/api/profiles",
                       R"({"handle":"Ada","primaryColor":"coral","secondaryColor":"mint"})", token)
                      .status,
                  201);
        const auto made = call(port, http::verb::post, "/v1/api/matches", R"({"kind":"tutorial"})", token);
        ASSERT_EQ(made.status, 201) << made.body;
        id = api::read_match_json(made.body)->id;
        // The trainer moves once the player's link is open.
        zorv_server::front_test::LiveClient live(port, "/v1/app/matches/" + id + "/live", "Bearer " + token);
        ASSERT_EQ(live.status(), 101);
        before = play_tutorial(port, token, id, 4, program);
        ASSERT_GE(before.version, 4);
        program.signal(SIGKILL);
        ASSERT_EQ(program.finish().status, 128 + SIGKILL);
    }
    Serving serving(folder.path(), {"--database", "db.sqlite3"});
    const auto port = serving.port();
    auto& program = serving.program();
    ASSERT_TRUE(program.start_line().has_value()) << program.log();
    const auto read = call(port, http::verb::get, "/v1/api/matches/" + id, {}, token);
    ASSERT_EQ(read.status, 200) << program.log();
    const auto after = *api::read_match_json(read.body);
    EXPECT_GE(after.version, before.version) << "nothing answered was lost";
    // The trainer's moves go on by themselves, and the player's with them, to the act.
    const auto later = play_tutorial(port, token, id, 13, program);
    EXPECT_EQ(later.version, 13);
    EXPECT_EQ(later.state.phase, "upgrade");
    const auto replay = call(port, http::verb::get, "/v1/api/matches/" + id + "/replay", {}, token);
    ASSERT_EQ(replay.status, 200);
    const auto steps = api::read_match_replay_json(replay.body)->steps;
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].command.sequence, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(steps[static_cast<std::size_t>(before.version) - 1].state, before.state) << "nothing doubled";
    program.signal(SIGTERM);
    EXPECT_EQ(program.finish().status, 0);
}

// Two programs on one PostgreSQL database: a lobby made through one and joined through the
// other, its match played through both in turn, and finished through the second once the
// first is killed.
TEST(Program, TwoProgramsOnOnePostgresDatabaseShareALobbyAndItsMatch) {
    namespace api = zorv_server_api;
    const auto url = zorv_server::test_support::fresh_postgres_database();
    ASSERT_TRUE(url.has_value()) << url.error();
    TempFolder folder{"zorv-program"};
    std::uint16_t ports[2] = {};
    std::optional<Serving> servings[2];
    for (int i = 0; i < 2; ++i) {
        servings[i].emplace(folder.path(),
                            std::vector<std::string>{"--database",
                                                     zorv_server::test_support::without_postgres_password(*url)},
                            std::vector<std::string>{"PGPASSWORD=" +
                                                     zorv_server::test_support::postgres_password(*url)});
        ports[i] = servings[i]->port();
        ASSERT_TRUE(servings[i]->program().start_line().has_value()) << servings[i]->program().log();
    }
    std::string tokens[2], profiles[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(call(ports[i], http::verb::post, "/v1/auth/email/register", credentials(i)).status, 201);
        const auto login = call(ports[i], http::verb::post, "/v1/auth/email/login", credentials(i));
        tokens[i] = auth_api::read_authenticated_session_json(login.body)->accessToken.reveal();
        const auto made = call(ports[i], http::verb::post, "/v1/api/profiles",
                               fmt::format(R"({{"handle":"P{}","primaryColor":"coral","secondaryColor":"mint"}})", i),
                               tokens[i]);
        ASSERT_EQ(made.status, 201) << made.body;
        profiles[i] = api::read_profile_json(made.body)->id;
    }
    const auto made = call(ports[0], http::verb::post, "/v1/api/lobbies", R"({"leaveCurrentLobby":false})", tokens[0]);
    ASSERT_EQ(made.status, 201) << made.body;
    const auto lobby = *api::read_lobby_json(made.body);
    const std::string path = "/v1/api/lobbies/" + lobby.id;
    const auto joined = call(ports[1], http::verb::post, path + ":join",
                             R"({"code":")" + lobby.code + R"(","leaveCurrentLobby":false})", tokens[1]);
    ASSERT_EQ(joined.status, 200) << joined.body;
    std::optional<zorv_server::front_test::LiveClient> links[2];
    for (int i = 0; i < 2; ++i) {
        links[i].emplace(ports[i], "/v1/app/lobbies/" + lobby.id + "/live", "Bearer " + tokens[i]);
        ASSERT_EQ(links[i]->status(), 101);
    }
    const auto started = call(ports[0], http::verb::post, path + ":start", {}, tokens[0]);
    ASSERT_EQ(started.status, 201) << started.body;
    const auto id = api::read_match_json(started.body)->id;
    const std::string match_path = "/v1/api/matches/" + id;

    // Placements alternate between the programs, each sent by the squad's own player.
    api::Match m;
    for (int sent = 0; sent < 40; ++sent) {
        const int through = sent % 2;
        m = *api::read_match_json(call(ports[through], http::verb::get, match_path, {}, tokens[through]).body);
        if (m.version >= 4) break;
        const auto match = *zorv_rules::wire::from_state(m.state);
        if (match.phase != zorv_rules::rules::Phase::Deploy) break;
        const auto team = static_cast<std::int32_t>(match.active_team());
        const auto c = zorv_server::play::computer_command(match, static_cast<zorv_rules::rules::Team>(team),
                                                           zorv_server::play::Difficulty::Expert, 0);
        ASSERT_TRUE(c && c->kind == "place" && c->position && c->robot);
        int player = 0;
        for (const auto& seat : m.seats)
            if (seat.team == team) player = seat.controllerProfileId == profiles[0] ? 0 : 1;
        const auto placed = call(ports[through], http::verb::post, match_path + ":place",
                                 fmt::format(R"({{"expectedVersion":{},"position":{{"x":{},"y":{}}},"robot":{}}})",
                                             m.version, c->position->x, c->position->y, *c->robot),
                                 tokens[player]);
        ASSERT_EQ(placed.status, 200) << placed.body;
    }
    ASSERT_GE(m.version, 4) << "the match moved on through both programs";

    // Every command on both links, once and in order; a bounded read.
    zorv_server::front_test::Heard heard[2];
    for (int i = 0; i < 2; ++i) {
        zorv_server::front_test::hear_until(*links[i], heard[i], m.version);
        zorv_server::front_test::expect_each_once(heard[i], m.version, fmt::format("link {}", i));
    }

    servings[0]->program().signal(SIGKILL);
    ASSERT_EQ(servings[0]->program().finish().status, 128 + SIGKILL);
    for (int i = 0; i < 2; ++i) {
        const auto gave_up = call(ports[1], http::verb::post, match_path + ":surrender", {}, tokens[i]);
        EXPECT_TRUE(gave_up.status == 200 || code_of(gave_up) == "match_finished") << gave_up.body;
    }
    const auto after = *api::read_match_json(call(ports[1], http::verb::get, match_path, {}, tokens[1]).body);
    EXPECT_EQ(after.state.phase, "finished");
    const auto replay = call(ports[1], http::verb::get, match_path + "/replay", {}, tokens[1]);
    ASSERT_EQ(replay.status, 200);
    const auto steps = api::read_match_replay_json(replay.body)->steps;
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(after.version));
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].command.sequence, static_cast<std::int64_t>(i + 1)) << "gap-free, nothing doubled";
    zorv_server::front_test::hear_until(*links[1], heard[1], after.version, true);
    zorv_server::front_test::expect_each_once(heard[1], after.version, "the survivor's link");
    EXPECT_TRUE(heard[1].finished);
    servings[1]->program().signal(SIGTERM);
    EXPECT_EQ(servings[1]->program().finish().status, 0);
}

}  // namespace
