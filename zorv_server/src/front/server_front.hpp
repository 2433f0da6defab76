#pragma once
// What the front's files share: one server's state, the steps of a request apart from the wire,
// and the two halves that meet the wire (HTTP in server.cpp, live links in server_live.cpp).

#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "boost_network/stream.hpp"
#include "limits/code_tries.hpp"
#include "zorv_server/api/routes.hpp"
#include "zorv_server/base/api_error.hpp"
#include "zorv_server/base/http.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/limits/fair_queue.hpp"
#include "zorv_server/limits/per_address.hpp"
#include "zorv_server/live/live.hpp"

namespace zorv_server::front {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;

// A client's connection, plain or TLS.
using Stream = boost_network::Stream;
using Message = http::request<http::string_body>;

inline constexpr std::string_view kLogTarget = "zorv_server::http";

// The password hashes: a few threads that take the queued work of the client addresses in
// turns, so one address's flood delays another's sign-in by a hash, not by the flood. The
// queue is bounded in all and per address; past it a hash is refused at once.
class HashingPool {
public:
    // The threads run at `nice` (19: after every thread of the default priority).
    HashingPool(unsigned threads, std::size_t queue, std::size_t per_address, int nice);
    ~HashingPool();  // joins
    HashingPool(const HashingPool&) = delete;
    HashingPool& operator=(const HashingPool&) = delete;

    // Queues `job` under the address key; false, `job` untouched, when there is no room.
    template <class F>
    bool submit(const std::string& key, F&& job) {
        {
            std::lock_guard lock(mutex_);
            if (closing_ || !queue_.has_room(key)) return false;
            queue_.push(key, Job(std::forward<F>(job)));
        }
        ready_.notify_one();
        return true;
    }
    std::size_t queued() const;
    // Finishes what is queued, then ends the threads.
    void join();

private:
    using Job = std::move_only_function<void()>;
    void work(int nice);

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    FairQueue<Job> queue_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// What one client address holds open.
struct Holding {
    std::size_t connections = 0;
    std::size_t links = 0;
};

// Why a connection is turned away at the door, if it is.
enum class Admission : std::uint8_t { Served, ServerFull, AddressFull };

// Where a connection stands, for its deadlines, for shedding and for a stop.
enum class Stage : std::uint8_t {
    Handshake,  // TLS, before its first request
    Headers,    // a request's headers not all read: from the opening, or the request's first byte
    Working,    // a request read or answered
    Waiting,    // kept alive between requests, nothing sent
    Live,       // a live link: its own pings keep it
};

// One open connection as stop(), the deadlines and shedding reach it. Every member but the
// stage is touched on the connection's strand only; the functions are empty once the
// connection is gone.
struct Conn {
    asio::any_io_executor strand;
    std::string peer;
    std::function<void()> close;                                // drops the socket
    std::function<void(websocket::close_code)> go_away;         // a live link's close frame
    // Read by the sweep and the accept under Front::mutex, set on the strand.
    std::atomic<Stage> stage{Stage::Headers};
    std::atomic<Time::rep> since{0};       // on the front's clock
    std::atomic<std::uint64_t> steps{0};   // grows with every stage, so a close meant for one misses the next
    std::atomic<std::uint64_t> cut_at{UINT64_MAX};  // the step a close was asked for at
};

// Why a connection is closed by the server before its client is done with it.
enum class Cut : std::uint8_t { Deadline, Shed };

struct Front {
    Front(ServerOptions options, std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock,
          std::span<const Route> routes, std::span<const live::LiveRoute> live_routes);

    ServerOptions options;
    std::shared_ptr<store::Store> store;
    std::shared_ptr<const Clock> clock;
    std::span<const Route> routes;
    std::span<const live::LiveRoute> live_routes;
    // The live patterns as GET routes, so they match exactly as the API's own do.
    std::vector<Route> live_table;
    live::Hub hub;
    matches::Runner* runner = nullptr;  // the Impl's, set once at construction
    matchmaking::Matchmaker* matchmaker = nullptr;  // the same
    RateLimit sign_in;    // tries per address on the sign-in routes
    RateLimit sign_ups;   // accounts made per address
    RateLimit matches;    // matches made per account
    lobbies::CodeTries code_tries;
    RefusalLog refusals;
    std::optional<HashingPool> hashing;
    // The handlers of the routes that take the write lock (Lane::Writing), match commands among
    // them: a write waits its turn here, and then for the sync its commit shares, while the I/O
    // threads go on with reads and live links.
    std::optional<asio::thread_pool> writing;

    std::atomic<bool> stopping{false};

    std::mutex mutex;
    std::condition_variable changed;
    std::unordered_map<std::uint64_t, std::weak_ptr<Conn>> conns;
    std::uint64_t next_conn = 1;
    std::size_t counted = 0;  // against Limits::connections
    std::unordered_map<std::string, Holding> holdings;  // by address key, those served only

    // Runs `work` on the strand of every open connection.
    void each_conn(const std::function<void(Conn&)>& work);
    // Marks `conn` at `stage` from now; on its strand.
    void enter(Conn& conn, Stage stage);
    // Closes the connections whose stage is past its deadline on the front's clock.
    void sweep();
    // Past the high-water mark, at most `count` connections chosen to make room: those that have
    // not finished their headers or handshake, the oldest first, then the longest idle
    // kept-alive ones. Called under `mutex`; false when nothing could be shed.
    bool shed(std::size_t count);
    // Closes `conn` on its strand unless it has moved on since `steps`.
    void cut(const std::shared_ptr<Conn>& conn, std::uint64_t steps, Cut why);
    // The deadline of `stage`, if it has one.
    std::optional<std::chrono::milliseconds> deadline_of(Stage stage) const;
};

// Keeps a connection in the registry while it lives, and, when it is served, in the counts of
// the server and of its client's address. A connection turned away is registered all the same,
// so a stop reaches it, but holds no place.
class Registration {
public:
    Registration(Front& front, asio::any_io_executor strand, std::string peer, Stage first);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    Conn& conn() { return *conn_; }
    Admission admission() const { return admission_; }
    const std::string& peer() const { return peer_; }
    // Counts this connection as its address's live link; false when the address holds its cap.
    bool hold_link();

private:
    Front& front_;
    std::shared_ptr<Conn> conn_;
    std::uint64_t id_;
    std::string peer_;
    std::string key_;
    Admission admission_ = Admission::Served;
    bool link_ = false;
};

// ---- requests apart from the wire (server_http.cpp) --------------------------------------

// The reply, and the matched pattern for the log line ("-" when nothing matched).
struct Answer {
    Response response;
    std::string_view route = "-";
};

Response error_reply(const ApiError& error);
ApiError server_busy();
// True for "application/json", with parameters, in any case.
bool is_json(std::string_view content_type);
// Every step from the route table to the handler's reply; never throws.
awaitable<Answer> answer(Front& front, const Request& request);
// At debug, "127.0.0.1 GET /v1/app/hangar 200 3 ms": the address, the method, the matched pattern (never
// the target, which may carry a secret in its query), the status and the time taken.
void log_request(std::string_view peer, std::string_view method, std::string_view route, int status,
                 std::chrono::steady_clock::time_point started);

// ---- the wire ----------------------------------------------------------------------------

// A connection's last reply is followed by this long, at most this much, of reading what the
// client still sends, so its side sees the reply rather than a reset.
inline constexpr std::chrono::seconds kLinger{2};
inline constexpr std::size_t kLingerBytes = 4u << 20;

// Lets stop() drop the socket under `layer` while the hook lives.
class CloseHook {
public:
    CloseHook(Conn& conn, beast::tcp_stream& layer) : conn_(conn) {
        conn_.close = [&layer] {
            beast::error_code ec;
            layer.socket().shutdown(tcp::socket::shutdown_both, ec);
            layer.close();
        };
    }
    ~CloseHook() { conn_.close = nullptr; }
    CloseHook(const CloseHook&) = delete;
    CloseHook& operator=(const CloseHook&) = delete;

private:
    Conn& conn_;
};

// Writes one reply; false when the connection failed under it.
awaitable<bool> write_reply(Front& front, Stream& stream, const Response& response, unsigned version,
                            bool keep_alive);
// A reply after which the connection ends: refusals, and the last one of a stop.
awaitable<void> last_reply(Front& front, Stream& stream, Response response, unsigned version);

// A live link: authenticated, then upgraded or refused, then served until it closes.
// `live` indexes Front::live_table.
awaitable<void> serve_live(Front& front, Stream stream, Message message, Request request, Registration& registration,
                           std::size_t live, std::vector<std::string> params);

// Logs a coroutine that ended by an exception instead of losing it.
void log_ending(std::exception_ptr error);

}  // namespace zorv_server::front
