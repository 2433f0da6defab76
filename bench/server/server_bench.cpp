// The server under the load a full hall of players gives it: session reads over 100 kept-alive
// connections from 8 threads, against a real SQLite file; and the Argon2id cost of one sign-in,
// which the hashing lane pays for every login and registration.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "account_records/auth.hpp"
#include "engine/log.hpp"
#include "loopback_client.hpp"
#include "temp_folder.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/store/store.hpp"

namespace {

using zorv_server::bench::Connection;
using zorv_server::bench::request;

using zorv_server::test_support::TempFolder;

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;

// Served starts a server, registers one account and hands out access tokens; SessionReads and
// LoginRequest each build their own, so neither meets the other's database. SessionReads signs in
// once and shares that token between its client threads, whose latencies are merged only after the
// join. LoginRequest repeats the sign-in over one connection, and PasswordCheck calls the hashing
// functions with no server. A failed set-up throws, while a refused reply during measurement marks
// the benchmark as failed.
constexpr int kConnections = 100;
constexpr int kThreads = 8;
constexpr int kReadsPerThread = 5'000;
constexpr double kP99TargetUs = 2'000.0;
constexpr int kSignIns = 20;

const std::string kEmail = "bench@example.com";
const std::string kPassword = "a bench password long enough";

std::string credentials() { return auth_api::EmailCredentials{kEmail, auth_api::Secret(kPassword)}.json(); }

// The request log still formats every line, as in production, but a terminal's speed is no
// part of the server's.
void quiet_log() {
    engine::log::set_sink([](const engine::log::Record&) {});
}

// A server on a free loopback port with a fresh database and one registered account.
struct Served {
    // Declared before server, so destroyed after it: the folder with the database file outlives
    // the server that uses it.
    TempFolder folder{"zorv-bench"};
    std::unique_ptr<zorv_server::Server> server;
    boost::asio::io_context io;

    Served() {
        quiet_log();
        auto store = zorv_server::store::open_sqlite(folder.path() / "bench.sqlite3");
        if (!store) throw std::runtime_error(store.error());
        zorv_server::ServerOptions options;
        // Port 0 makes the system pick a free port, so clients read the real one from
        // server->port() after start().
        options.port = 0;
        // The sign-in benchmark logs in far more often than a player would.
        options.limits.sign_in_burst = 1'000'000;
        // Its hundred connections all come from this one address.
        options.limits.connections_per_address = kConnections;
        server = std::make_unique<zorv_server::Server>(options, std::shared_ptr(std::move(*store)),
                                                       std::make_shared<zorv_server::SystemClock>());
        if (auto started = server->start(); !started) throw std::runtime_error(started.error());
        // This connection ends with the constructor, as the one in access_token() ends on return,
        // so neither is still held when SessionReads opens as many as the address limit permits.
        Connection c(io, server->port());
        auto reg = request(http::verb::post, "/v1/auth/email/register", credentials());
        if (c.send(reg).result_int() != 201) throw std::runtime_error("the bench account was not registered");
    }

    std::string access_token() {
        Connection c(io, server->port());
        auto login = request(http::verb::post, "/v1/auth/email/login", credentials());
        const auto reply = c.send(login);
        auto session = auth_api::read_authenticated_session_json(reply.body());
        if (reply.result_int() != 200 || !session)
            throw std::runtime_error("the bench account did not sign in");
        return session->accessToken.reveal();
    }
};

// Expects ascending, non-empty input: with no elements, size() - 1 would wrap round. The index is
// cut down, not rounded or interpolated: 40,000 latencies give 0.99 * 39,999 = 39,599.01, so
// element 39,599.
double percentile(std::vector<double>& sorted, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

void SessionReads(benchmark::State& state) {
    Served served;
    const std::string bearer = "Bearer " + served.access_token();

    // One slot per thread here and in failures, both sized before the threads start, so each
    // thread writes only its own elements and no lock is needed.
    std::vector<std::vector<double>> latencies(kThreads);
    std::vector<int> failures(kThreads, 0);
    double seconds = 0.0;
    for (auto _ : state) {
        // The clock starts before the threads do, so seconds also covers building the connections,
        // which the single latencies leave out.
        const auto began = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Declared before mine, so the connections are destroyed before the io_context
                // they were built on.
                boost::asio::io_context io;
                std::vector<std::unique_ptr<Connection>> mine;
                // Deals the connections out in strides of 8: thread 0 takes 0, 8, ... 96, which is
                // 13, and thread 7 takes 7, 15, ... 95, which is 12.
                for (int c = t; c < kConnections; c += kThreads)
                    mine.push_back(std::make_unique<Connection>(io, served.server->port()));
                auto read = request(http::verb::get, "/v1/app/session");
                read.set(http::field::authorization, bearer);
                auto& out = latencies[static_cast<std::size_t>(t)];
                out.reserve(kReadsPerThread);
                for (int i = 0; i < kReadsPerThread; ++i) {
                    // Reads go round the thread's connections in turn, and each waits for its
                    // reply before the next, so at most 8 requests are in flight although 100
                    // connections stay open.
                    auto& connection = *mine[static_cast<std::size_t>(i) % mine.size()];
                    const auto sent = std::chrono::steady_clock::now();
                    const auto reply = connection.send(read);
                    const auto got = std::chrono::steady_clock::now();
                    if (reply.result_int() != 200) ++failures[static_cast<std::size_t>(t)];
                    out.push_back(std::chrono::duration<double, std::micro>(got - sent).count());
                }
            });
        }
        for (auto& thread : threads) thread.join();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    served.server->stop();

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    int failed = 0;
    for (int f : failures) failed += f;
    if (failed > 0) {
        state.SkipWithError(fmt::format("{} session reads were refused", failed).c_str());
        return;
    }
    std::sort(all.begin(), all.end());
    const double p50 = percentile(all, 0.50);
    const double p99 = percentile(all, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
    fmt::print(
        "session reads: p50 {:.0f} us, p99 {:.0f} us ({} the target of {:.0f} us), {:.0f} requests/s\n", p50,
        p99, p99 <= kP99TargetUs ? "within" : "PAST", kP99TargetUs,
        static_cast<double>(all.size()) / seconds);
}
// A second iteration would add to latencies while seconds kept only the last round, so the request
// rate relies on Iterations(1). Real time is used because the main thread merely waits in join().
BENCHMARK(SessionReads)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The Argon2id check alone, at the parameters the server stores.
void PasswordCheck(benchmark::State& state) {
    // Hashed once outside the loop, so only the check is timed.
    const std::string hash = zorv_server::hash_password(kPassword);
    for (auto _ : state) {
        if (!zorv_server::verify_password(hash, kPassword)) {
            state.SkipWithError("the password did not verify");
            break;
        }
    }
}
BENCHMARK(PasswordCheck)->Iterations(kSignIns)->Unit(benchmark::kMillisecond);

// A whole sign-in as the client sends it: the check plus the lane hand-off, tokens and commit.
void LoginRequest(benchmark::State& state) {
    Served served;
    Connection c(served.io, served.server->port());
    auto login = request(http::verb::post, "/v1/auth/email/login", credentials());
    for (auto _ : state) {
        if (c.send(login).result_int() != 200) {
            state.SkipWithError("a sign-in was refused");
            break;
        }
    }
    served.server->stop();
}
// The server works on its own threads while this one waits for replies, so the calling thread's
// CPU time would miss the cost.
BENCHMARK(LoginRequest)->Iterations(kSignIns)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
