#pragma once
// The front: HTTP/1.1 with keep-alive and the WebSocket upgrade on one port, plain or TLS,
// one I/O thread per core. Used by the program and, in-process, by the tests.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "zorv_server/clock.hpp"
#include "zorv_server/live.hpp"
#include "zorv_server/matches.hpp"
#include "zorv_server/options.hpp"
#include "zorv_server/store.hpp"

namespace zorv_server {

namespace matchmaking {
class Matchmaker;
}

struct Limits {
    std::size_t header_bytes = 16 * 1024;         // request line and headers
    std::size_t body_bytes = 1024 * 1024;         // larger: 413
    std::chrono::milliseconds request_time{10'000};  // a request not read whole by then is dropped
    std::chrono::milliseconds idle_time{60'000};     // a kept-alive connection with nothing sent
    std::size_t connections = 4096;               // past it: 503, then the connection closes
    // Per client address (an IPv6 one by its /64), so the server's own cap is met only by many:
    // open connections of every kind, then the live links among them. Past either: 429.
    std::size_t connections_per_address = kDefaultConnectionsPerAddress;
    std::size_t links_per_address = kDefaultLinksPerAddress;
    std::size_t frame_bytes = 1024 * 1024;        // a larger WebSocket message closes the link
    // Per remote address on the sign-in routes: a burst, then one more every refill period.
    int sign_in_burst = 30;
    std::chrono::milliseconds sign_in_refill{2'000};
    // Password hashes waiting for the hashing threads, in all and per address; past either the
    // request is answered 503 at once. The addresses' hashes are taken in turns.
    std::size_t hashing_queue = 256;
    std::size_t hashing_per_address = 8;
    // Requests in flight get this long to finish once a stop is asked for.
    std::chrono::milliseconds drain_time{5'000};
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 9008;  // 0: any free port, for the tests
    std::optional<std::filesystem::path> tls_cert;
    std::optional<std::filesystem::path> tls_key;
    unsigned threads = 0;  // 0: one per core
    unsigned hashing_threads = 2;
    Limits limits;
    matches::RunnerOptions matches;
    // How long a matchmaking search waits for players before computer squads fill its match.
    std::chrono::seconds matchmaking_wait = kDefaultMatchmakingWait;
};

class Server {
public:
    Server(ServerOptions options, std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock);
    // The same front over other tables: the tests' own handlers.
    Server(ServerOptions options, std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock,
           std::span<const Route> routes, std::span<const live::LiveRoute> live_routes);
    ~Server();  // stops and joins
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Resumes the stored matches, binds, listens and starts the threads. The error is one sentence: the port in use, a
    // certificate that does not load.
    std::expected<void, std::string> start();
    // The bound port (the chosen one when the options said 0).
    std::uint16_t port() const;
    // "http://127.0.0.1:<port>", or https.
    std::string base_url() const;
    live::Hub& hub();
    // Password hashes waiting for a hashing thread.
    std::size_t hashing_queued() const;
    matches::Runner& runner();
    matchmaking::Matchmaker& matchmaker();

    // Stops accepting, lets requests in flight finish (at most the drain time), closes live
    // links with a close frame and joins the threads. Safe to call twice.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zorv_server
