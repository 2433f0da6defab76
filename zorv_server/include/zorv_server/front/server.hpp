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

#include "zorv_server/base/clock.hpp"
#include "zorv_server/front/options.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/play/matches.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server {

namespace matchmaking {
class Matchmaker;
}

inline constexpr std::size_t kServerConnections = 8192;

struct Limits {
    std::size_t header_bytes = 16 * 1024;         // request line and headers
    // A body larger than its route allows is refused 413 before it is read: this much on a
    // route that sets no limit of its own.
    std::size_t body_bytes = 64 * 1024;
    // A connection's request headers are due this long after it opened, or after the first
    // byte of a request on a kept-alive one; a TLS handshake within its own time.
    std::chrono::milliseconds header_time = kDefaultHeaderTimeout;
    std::chrono::milliseconds handshake_time = kDefaultHandshakeTimeout;
    std::chrono::milliseconds request_time{10'000};  // the body and the reply, once the headers are in
    std::chrono::milliseconds idle_time = kDefaultKeepAliveTimeout;  // a kept-alive connection with nothing sent
    // Past it: 503, then the connection closes. A player holds two (requests and a live link):
    // 2,000 players hold half.
    std::size_t connections = kServerConnections;
    // Past this many open connections each new one first closes the ones that have not finished
    // their headers or handshake, then the longest idle kept-alive ones, so it can be served.
    std::size_t shed_above = kServerConnections * 8 / 10;
    // Per client address (an IPv6 one by its /64), so the server's own cap is met only by many:
    // open connections of every kind, then the live links among them. Past either: 429.
    std::size_t connections_per_address = kDefaultConnectionsPerAddress;
    std::size_t links_per_address = kDefaultLinksPerAddress;
    std::size_t frame_bytes = 64 * 1024;          // a larger WebSocket message closes the link
    // What a live link's client may send in a second, control frames among them; past either
    // the link is closed with 1008. A client sends pings, pongs and small messages.
    std::size_t link_frames = 40;
    std::size_t link_bytes = 64 * 1024;
    // Per remote address on the sign-in routes: a burst, then one more every refill period.
    int sign_in_burst = 30;
    std::chrono::milliseconds sign_in_refill{2'000};
    // New accounts per address (an IPv6 one by its /64) in an hour, as a burst that refills
    // evenly: friends behind one router still sign up, one machine cannot make thousands.
    std::size_t sign_ups_per_hour = kDefaultSignUpsPerHour;
    // Matches one account may make (against the computer, the tutorial): a burst, then one more
    // every refill period.
    int match_burst = 5;
    std::chrono::milliseconds match_refill{3'000};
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
    // Password hashing threads, run after the request threads by the scheduler; at most half the
    // cores, 0: that half.
    unsigned hashing_threads = 0;
    int hashing_nice = 19;  // their nice value; 0: the request threads' own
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
