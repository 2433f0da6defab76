// The front on the wire: the listener, HTTP/1.1 with keep-alive over plain TCP or TLS, the
// limits that guard the process, and an orderly stop.

#include "front/server_front.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <thread>

#include <fmt/format.h>

#include "api/lobbies/lobbies.hpp"
#include "api/matchmaking.hpp"
#include "engine/log.hpp"
#include "engine/thread_name.hpp"
#include "zorv_server/base/crypto.hpp"

namespace zorv_server {

using namespace front;

namespace front {

// GCC 12 takes asio's recycled coroutine frames for a new/delete mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Shuts the sending side first, then reads and discards what the client still sends until it
// closes too. Closing a socket with unread input can make TCP reset the connection, and the client
// could then lose a reply it has not read yet. This works on the TCP layer, beneath TLS when there
// is any.
awaitable<void> close_gently(Stream& stream) {
    auto& layer = beast::get_lowest_layer(stream);
    beast::error_code ec;
    layer.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (!ec) {
        // Set once for the whole loop, not per read, so a client that keeps sending cannot stretch
        // the wait; kLingerBytes bounds the volume in the same way.
        layer.expires_after(kLinger);
        std::array<char, 4096> sink;
        for (std::size_t total = 0; total < kLingerBytes;) {
            const std::size_t n =
                co_await layer.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            total += n;
        }
    }
    layer.close();
}

}  // namespace

// Gives false when the reply could not be sent whole, and the caller must then not use the
// connection again. Headers from the response are added beside the ones set here, not in place of
// them, and prepare_payload derives the length from the body, so it has to come after the body is
// set.
awaitable<bool> write_reply(Front& front, Stream& stream, const Response& response, unsigned version,
                            bool keep_alive) {
    http::response<http::string_body> out{static_cast<http::status>(response.status), version};
    if (!response.body.empty()) out.set(http::field::content_type, "application/json");
    out.set(http::field::cache_control, "no-store");
    for (const auto& [name, value] : response.headers) out.insert(name, value);
    out.keep_alive(keep_alive);
    out.body() = response.body;
    out.prepare_payload();
    // The write gets a fresh allowance; without it the time left from reading the request would
    // run on into the reply.
    beast::get_lowest_layer(stream).expires_after(front.options.limits.request_time);
    beast::error_code ec;
    co_await http::async_write(stream, out, asio::redirect_error(asio::use_awaitable, ec));
    co_return !ec;
}

// For a reply after which the connection ends. The lingering close is skipped when the write
// failed, since there is no reply left to protect.
awaitable<void> last_reply(Front& front, Stream& stream, Response response, unsigned version) {
    const bool written = co_await write_reply(front, stream, response, version, false);
    if (written) co_await close_gently(stream);
}


namespace {

// The first read of a request takes what is there, up to this much.
constexpr std::size_t kFirstRead = 4096;
// Once the drain time is over and every socket is cut, the coroutines get this long to unwind.
constexpr std::chrono::seconds kCutWait{2};
// An accept that fails (out of descriptors, mostly) is tried again after this pause, not at once.
constexpr std::chrono::milliseconds kAcceptPause{50};
// How often the deadlines are looked at: they are read on the server's clock, so the tests' clock
// moved by hand is seen within this.
constexpr std::chrono::milliseconds kSweepPeriod{250};

// Writers mostly wait, for their turn and for the sync their commit shares: enough of them that a
// sync covers many commits, whatever the cores, and that when thousands of matches move in step a
// request waits in the writers' line rather than for a thread to take it.
constexpr unsigned kWritingThreads = 48;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view text_of(beast::string_view text) { return {text.data(), text.size()}; }

// The refusal a read failure is answered with; none when the client is gone or too slow, which
// gets no answer.
std::optional<ApiError> refusal_of(const beast::error_code& ec) {
    if (ec == http::error::header_limit)
        return ApiError{431, "headers_too_large", "The request headers are larger than the server accepts."};
    if (ec == http::error::body_limit)
        return ApiError{413, "body_too_large", "The request body is larger than the server accepts."};
    // Tested ahead of the category check below, because these belong to the same category and
    // would otherwise be answered with a 400 although the client has left.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message) return std::nullopt;
    // bad_method serves only to reach the category of HTTP parse errors. Whatever else is in it
    // means malformed input; errors from the socket or its timer fall through and get no answer.
    if (&ec.category() == &http::make_error_code(http::error::bad_method).category())
        return ApiError::bad_request("The request is not valid HTTP/1.1.");
    return std::nullopt;
}

// Moves the body out of the message but leaves its headers, which serve_requests still reads for
// the upgrade and keep-alive checks. The target is split at its first '?': "/v1/api/lobbies?a=1"
// becomes path "/v1/api/lobbies" and query "a=1", and without a '?' the path is the whole target.
Request request_of(Message& message, const std::string& peer) {
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    const auto query = request.target.find('?');
    request.path = request.target.substr(0, query);
    if (query != std::string::npos) request.query = request.target.substr(query + 1);
    request.content_type = std::string(message[http::field::content_type]);
    request.authorization = std::string(message[http::field::authorization]);
    request.body = std::move(message.body());
    request.peer = peer;
    return request;
}

// The lookup fails when the client has already gone, and "-" then stands for the address.
std::string peer_of(const tcp::socket& socket) {
    beast::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    return ec ? std::string("-") : endpoint.address().to_string();
}

ApiError too_many_connections() {
    return {429, "too_many_requests", "Too many connections from one address; close some first."};
}

// An error reply that asks the client to wait a second before it tries again.
Response retry_soon(const ApiError& error) {
    Response response = error_reply(error);
    response.headers.emplace_back("Retry-After", "1");
    return response;
}

using Parser = http::request_parser<http::string_body>;

const ApiError kBodyTooLarge{413, "body_too_large", "The request body is larger than the server accepts."};

// What a request's headers settle before its body is read: the route's own body limit, and on a
// route that needs a token, a body still to come is not read for a caller without a valid one.
// A body read with the headers already costs nothing more: its token is checked once, by the call.
std::optional<ApiError> refused_before_body(Front& front, Parser& parser, std::size_t buffered) {
    const auto& header = parser.get();
    const std::string_view target = text_of(header.target());
    auto found = match_route(front.routes, text_of(header.method_string()), target.substr(0, target.find('?')));
    if (!found) return std::nullopt;  // answered 404 or 405 once read, within the server's own limit
    const Route& route = *found->route;
    // A route whose body_bytes is zero takes the server-wide limit.
    const std::size_t limit = route.body_bytes != 0 ? route.body_bytes : front.options.limits.body_bytes;
    // A declared length is enough to refuse at once, before any more of the body is read.
    if (const auto length = parser.content_length(); length && *length > limit) return kBodyTooLarge;
    parser.body_limit(limit);  // a chunked body is counted as it comes
    if (route.auth != Auth::Player || parser.is_done()) return std::nullopt;
    // `buffered` is what the header read left in the buffer. If a body of 200 bytes is declared
    // and 200 or more are there, the client has nothing more to send for it, and the token check
    // is left to the call.
    if (const auto length = parser.content_length(); length && *length <= buffered) return std::nullopt;
    try {
        auto tx = front.store->begin(store::Mode::Read);
        auto caller = authenticate(*tx, text_of(header[http::field::authorization]), front.clock->now());
        if (!caller) return caller.error();
        tx->commit();
    } catch (const std::exception&) {
        // A busy database decides nothing here: the request's own call checks the token again.
    }
    return std::nullopt;
}

// Serves one connection's requests one after another until either side ends it. Each round waits
// for bytes, reads and checks the headers, reads the body, then answers or hands the stream to a
// live link. `registration` belongs to the calling coroutine, which waits for this one, so the
// reference stays valid throughout.
awaitable<void> serve_requests(Front& front, Stream stream, Registration& registration) {
    const std::string& peer = registration.peer();
    const Limits& limits = front.options.limits;
    auto& layer = beast::get_lowest_layer(stream);
    Conn& conn = registration.conn();
    // Optional because the hook is tied to this frame's stream: it must be dropped before the
    // stream is moved into a live link.
    std::optional<CloseHook> hook(std::in_place, conn, layer);
    beast::flat_buffer buffer;
    // A new connection's headers are due from its opening; a kept-alive one's from the first byte.
    bool first = true;
    for (;;) {
        // Bytes may already be here when the client sent its next request behind the last one. The
        // wait is then skipped, and that request is read even while the server is stopping.
        if (buffer.size() == 0) {
            if (front.stopping) break;
            // The wait for a next request's first byte is its own stage, so sweep() measures it
            // against the idle time and shed() ranks it behind unfinished connections.
            if (!first) front.enter(conn, Stage::Waiting);
            layer.expires_after(first ? limits.header_time : limits.idle_time);
            beast::error_code ec;
            const std::size_t n = co_await stream.async_read_some(buffer.prepare(kFirstRead),
                                                                  asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            buffer.commit(n);
        }
        // On the first round the connection is in this stage already. Entering it again would
        // restart its deadline and give a client that opened and sent one byte a second header
        // time.
        if (!first) front.enter(conn, Stage::Headers);
        first = false;
        const auto started = std::chrono::steady_clock::now();
        layer.expires_after(limits.header_time);
        Parser parser;
        parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(limits.header_bytes, UINT32_MAX)));
        // A provisional limit: refused_before_body replaces it with the route's own once the path
        // is known.
        parser.body_limit(limits.body_bytes);
        beast::error_code ec;
        co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
        if (!ec) {
            // From here sweep() and shed() leave the connection alone, and the stream's own timer
            // bounds the read of the body instead.
            front.enter(conn, Stage::Working);
            // The body's time runs from the headers' end, so a trickle cannot hold the connection.
            layer.expires_after(limits.request_time);
            if (const auto refusal = refused_before_body(front, parser, buffer.size())) {
                log_request(peer, text_of(parser.get().method_string()), "-", refusal->status, started);
                co_await last_reply(front, stream, error_reply(*refusal), parser.get().version());
                break;
            }
        }
        // Such a client holds its body back until told to go on. The go-ahead is sent only after
        // the header checks, so a refused request is not invited to send its body.
        if (!ec && !parser.is_done() && iequals(text_of(parser.get()[http::field::expect]), "100-continue")) {
            http::response<http::empty_body> go_on{http::status::continue_, parser.get().version()};
            co_await http::async_write(stream, go_on, asio::redirect_error(asio::use_awaitable, ec));
        }
        if (!ec && !parser.is_done())
            co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            const auto refusal = refusal_of(ec);
            if (!refusal) break;
            // The headers may have failed before the method was known, so "-" is logged. The reply
            // goes out as HTTP/1.1 (11) for the same reason: the request's version may not have
            // been read.
            const std::string method = parser.is_header_done() ? std::string(parser.get().method_string()) : "-";
            log_request(peer, method, "-", refusal->status, started);
            co_await last_reply(front, stream, error_reply(*refusal), 11);
            break;
        }
        Message message = parser.release();
        Request request = request_of(message, peer);

        // An upgrade whose path is no live route falls through and is answered like an ordinary
        // request.
        if (websocket::is_upgrade(message)) {
            auto live = match_route(front.live_table, "GET", request.path);
            // The link is counted before the handshake is accepted, so a refusal can still be a
            // plain HTTP 429.
            if (live && !registration.hold_link()) {
                front.refusals.note(peer, fmt::format("a live link: its address holds {}",
                                                      front.options.limits.links_per_address));
                log_request(peer, request.method, live->route->pattern, 429, started);
                co_await last_reply(front, stream, retry_soon(too_many_connections()), message.version());
                break;
            }
            if (live) {
                hook.reset();
                // The route's place in live_table, which the constructor fills in the order of
                // live_routes, so the same index finds the entry in both.
                const auto index = static_cast<std::size_t>(live->route - front.live_table.data());
                co_await serve_live(front, std::move(stream), std::move(message), std::move(request), registration,
                                    index, std::move(live->params));
                co_return;
            }
        }

        const Answer answered = co_await answer(front, request);
        log_request(peer, request.method, answered.route, answered.response.status, started);
        // `stopping` is read after the answer, so a request that was in flight when the stop began
        // still gets its reply, marked as the connection's last.
        const bool keep = message.keep_alive() && !front.stopping;
        if (!keep) {
            co_await last_reply(front, stream, answered.response, message.version());
            break;
        }
        const bool written = co_await write_reply(front, stream, answered.response, message.version(), true);
        if (!written) break;
    }
}

// Past a connection cap, the server's or its address's: told so, then closed, without reading a
// request.
awaitable<void> turn_away(Front& front, Stream& stream, const Registration& registration) {
    // Both replies are sent as HTTP/1.1 (11) because no request was read to take a version from.
    // The refusal is also noted with the limit that caused it.
    const Limits& limits = front.options.limits;
    if (registration.admission() == Admission::ServerFull) {
        front.refusals.note(registration.peer(),
                            fmt::format("a connection: the server holds its {}", limits.connections));
        co_await last_reply(front, stream, error_reply(server_busy()), 11);
    } else {
        front.refusals.note(registration.peer(),
                            fmt::format("a connection: its address holds {}", limits.connections_per_address));
        co_await last_reply(front, stream, retry_soon(too_many_connections()), 11);
    }
}

// Owns the registration for as long as the connection is served. Its release at the end of this
// coroutine gives back the connection's place in the counts, however the serving ended.
awaitable<void> serve_plain(Front& front, tcp::socket socket, std::unique_ptr<Registration> registration) {
    Stream stream{beast::tcp_stream(std::move(socket))};
    if (registration->admission() != Admission::Served) {
        CloseHook hook(registration->conn(), stream.next_layer());
        co_await turn_away(front, stream, *registration);
        co_return;
    }
    co_await serve_requests(front, std::move(stream), *registration);
}

// The handshake comes first even for a connection that will be turned away, since the client can
// read the refusal only through TLS.
awaitable<void> serve_tls(Front& front, asio::ssl::context& tls, tcp::socket socket,
                          std::unique_ptr<Registration> registration) {
    Stream stream(beast::tcp_stream(std::move(socket)), tls);
    {
        // Lives only for this block: serve_requests makes its own hook once the stream has moved,
        // and this one must not outlast the move.
        CloseHook hook(registration->conn(), stream.next_layer());
        stream.next_layer().expires_after(front.options.limits.handshake_time);
        beast::error_code ec;
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
        // The header time starts when the handshake is done, so a slow handshake does not eat into
        // it. serve_requests counts on this stage being set and does not enter it on its first
        // round.
        front.enter(registration->conn(), Stage::Headers);
        if (registration->admission() != Admission::Served) {
            co_await turn_away(front, stream, *registration);
            co_return;
        }
    }
    co_await serve_requests(front, std::move(stream), *registration);
}

// A missing file is named plainly before the library's message is used. Trailing dots and spaces
// are cut because the callers put the reason inside a sentence with its own full stop.
std::string reason_of(const std::filesystem::path& file, const beast::error_code& ec) {
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) return "there is no such file";
    std::string reason = ec.message();
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    return reason.empty() ? std::string("it is not a PEM file") : reason;
}

std::expected<asio::ssl::context, std::string> tls_context(const std::filesystem::path& cert,
                                                           const std::filesystem::path& key) {
    asio::ssl::context tls(asio::ssl::context::tls_server);
    // The excluded protocols leave TLS 1.2 and newer.
    tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                    asio::ssl::context::single_dh_use);
    beast::error_code ec;
    tls.use_certificate_chain_file(cert.string(), ec);
    if (ec)
        return std::unexpected(fmt::format("The certificate {} could not be loaded: {}.", cert.string(), reason_of(cert, ec)));
    tls.use_private_key_file(key.string(), asio::ssl::context::pem, ec);
    if (ec) return std::unexpected(fmt::format("The key {} could not be loaded: {}.", key.string(), reason_of(key, ec)));
    // Each file can load well and still not belong with the other. Checking here turns a mismatch
    // into a sentence at start rather than failed handshakes later.
    if (SSL_CTX_check_private_key(tls.native_handle()) != 1)
        return std::unexpected(
            fmt::format("The key {} does not belong to the certificate {}.", key.string(), cert.string()));
    return tls;
}

}  // namespace

// Completion handler of the spawned coroutines. The pointer is null after a normal end; otherwise
// the exception is logged here and ends only its own coroutine.
void log_ending(std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "a connection ended by an exception: {}", e.what());
    } catch (...) {
        engine::log::error(kLogTarget, "a connection ended by an unknown exception");
    }
}

// The bursts are raised to at least 1. The sign-up interval is an hour divided by the hourly
// limit: 20 an hour gives 3,600,000 / 20 = 180,000 ms. The divisor is raised to 1 as well, so a
// limit of zero does not divide by zero.
Front::Front(ServerOptions options_, std::shared_ptr<store::Store> store_, std::shared_ptr<const Clock> clock_,
             std::span<const Route> routes_, std::span<const live::LiveRoute> live_routes_)
    : options(std::move(options_)),
      store(std::move(store_)),
      clock(std::move(clock_)),
      routes(routes_),
      live_routes(live_routes_),
      sign_in(static_cast<std::size_t>(std::max(options.limits.sign_in_burst, 1)), options.limits.sign_in_refill),
      sign_ups(options.limits.sign_ups_per_hour,
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::hours(1)) /
                   static_cast<std::int64_t>(std::max<std::size_t>(options.limits.sign_ups_per_hour, 1))),
      matches(static_cast<std::size_t>(std::max(options.limits.match_burst, 1)), options.limits.match_refill),
      refusals(*clock) {
    // Lets match_route serve live paths too. The handler is null because a match here leads to
    // serve_live, not to a call through the route.
    for (const auto& live : live_routes) live_table.push_back(Route{"GET", live.pattern, nullptr, Auth::Player});
}

// Runs `work` for each open connection on that connection's own strand, so it does not race with
// the coroutine serving it. Strong references are gathered under the lock and posted after it is
// released. They keep the Conn alive until the work runs, but the connection may have ended by
// then, so `work` has to test `close` and `go_away` before calling them.
void Front::each_conn(const std::function<void(Conn&)>& work) {
    std::vector<std::shared_ptr<Conn>> open;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, weak] : conns)
            if (auto conn = weak.lock()) open.push_back(std::move(conn));
    }
    for (auto& conn : open) asio::post(conn->strand, [conn, work] { work(*conn); });
}

// Each stage change raises `steps`, which makes a cut decided on an earlier stage lapse. `steps`
// is changed last, after the new time and stage are in place.
void Front::enter(Conn& conn, Stage stage) {
    conn.since = clock->now().time_since_epoch().count();
    conn.stage = stage;
    ++conn.steps;
}

// Working and Live have no deadline here, so sweep() leaves them alone; a request's body and reply
// are bounded by the stream's timer instead.
std::optional<std::chrono::milliseconds> Front::deadline_of(Stage stage) const {
    switch (stage) {
        case Stage::Handshake: return options.limits.handshake_time;
        case Stage::Headers: return options.limits.header_time;
        case Stage::Waiting: return options.limits.idle_time;
        case Stage::Working:
        case Stage::Live: return std::nullopt;
    }
    return std::nullopt;
}

void Front::cut(const std::shared_ptr<Conn>& conn, std::uint64_t steps, Cut why) {
    if (why == Cut::Shed) {
        refusals.note(conn->peer, fmt::format("a connection kept open: past {} open, it was {}", options.limits.shed_above,
                                              conn->stage == Stage::Waiting ? "idle" : "not done with its headers"));
    }
    // Marks this stage as already being cut, so later sweeps and sheds pass over it while the
    // close waits for its strand. A new stage raises `steps` past the mark and makes the
    // connection eligible again.
    conn->cut_at = steps;
    asio::post(conn->strand, [conn, steps] {
        // A connection that began a request meanwhile keeps it; its next deadline is its own.
        if (conn->steps != steps || !conn->close) return;
        conn->close();
    });
}

// Finds the connections whose stage has outlasted its deadline. They are gathered under the lock
// and cut after it is released.
void Front::sweep() {
    const Time now = clock->now();
    std::vector<std::pair<std::shared_ptr<Conn>, std::uint64_t>> late;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, weak] : conns) {
            auto conn = weak.lock();
            if (!conn) continue;
            // Read before the stage and its time. If the connection moves on in between, say from
            // step 7 to 8, the cut carries 7, finds 8 on the strand and does nothing.
            const std::uint64_t steps = conn->steps;
            if (conn->cut_at == steps) continue;
            const auto deadline = deadline_of(conn->stage);
            if (deadline && now - Time(Time::duration(conn->since.load())) >= *deadline)
                late.emplace_back(std::move(conn), steps);
        }
    }
    for (const auto& [conn, steps] : late) cut(conn, steps, Cut::Deadline);
}

// Begins closing up to `count` connections that have no request in work. It walks `conns` without
// locking, so the caller must hold the mutex, as Registration's constructor does.
bool Front::shed(std::size_t count) {
    struct Candidate {
        bool idle;  // unfinished ones go first
        Time::rep since;
        std::uint64_t id;  // the older among those of one time
        std::uint64_t steps;
        std::shared_ptr<Conn> conn;
    };
    std::vector<Candidate> candidates;
    for (const auto& [id, weak] : conns) {
        auto conn = weak.lock();
        if (!conn) continue;
        const Stage stage = conn->stage;
        if (conn->cut_at == conn->steps) continue;
        if (stage != Stage::Handshake && stage != Stage::Headers && stage != Stage::Waiting) continue;
        candidates.push_back({stage == Stage::Waiting, conn->since, id, conn->steps, std::move(conn)});
    }
    const std::size_t taken = std::min(count, candidates.size());
    // Only the first `taken` places need sorting. False sorts before true, so a connection still
    // sending headers since 50 goes before an idle one since 10; within a kind, the one longest in
    // its stage goes first.
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(taken), candidates.end(),
                      [](const Candidate& a, const Candidate& b) {
                          return std::tie(a.idle, a.since, a.id) < std::tie(b.idle, b.since, b.id);
                      });
    for (std::size_t i = 0; i < taken; ++i) cut(candidates[i].conn, candidates[i].steps, Cut::Shed);
    // True means a close was begun, not that the place is free yet: the counts change when that
    // connection's Registration is destroyed.
    return taken > 0;
}

// Enters a connection in the books and decides whether it is served. The room check, the limits
// and the counting happen under one lock, so two newcomers cannot both take the last place.
Registration::Registration(Front& front, asio::any_io_executor strand, std::string peer, Stage first)
    : front_(front), conn_(std::make_shared<Conn>()), peer_(std::move(peer)), key_(address_key(peer_)) {
    conn_->strand = std::move(strand);
    conn_->peer = peer_;
    // Strand, peer and stage are set before the connection is put in `conns`, since sweep() and
    // shed() may look at it from then on.
    front_.enter(*conn_, first);
    const Limits& limits = front_.options.limits;
    std::lock_guard lock(front_.mutex);
    id_ = front_.next_conn++;
    // Each connection past the mark takes the place of one, so a crowd's newcomers are served
    // even at the cap; the one shed for it leaves as soon as its strand closes it.
    const bool made_room = front_.counted >= limits.shed_above && front_.shed(1);
    // Added after the shedding, so a newcomer cannot be picked to make room for itself. Refused
    // connections are listed too, though not counted, so that the sweep and stop() can reach them
    // while they are told why.
    front_.conns.emplace(id_, conn_);
    // With a mark of 900, a cap of 1000 and 1000 counted, a successful shed lets this one in as
    // number 1001 until the one cut for it leaves. Only when nothing could be shed is the server
    // full.
    if (front_.counted >= limits.connections && !made_room) {
        admission_ = Admission::ServerFull;
        return;
    }
    // Creates an empty entry for an address not seen before. It is erased again below if the limit
    // refuses even a first connection, so refused addresses leave nothing behind.
    Holding& holding = front_.holdings[key_];
    if (holding.connections >= limits.connections_per_address) {
        admission_ = Admission::AddressFull;
        if (holding.connections == 0) front_.holdings.erase(key_);
        return;
    }
    ++holding.connections;
    ++front_.counted;
}

// Undoes exactly what the constructor and hold_link counted; a refused connection took no place,
// so it gives none back.
Registration::~Registration() {
    // Posted work may still hold the Conn after this. Clearing the callbacks makes it find nothing
    // to call instead of reaching into a stream that is gone.
    conn_->close = nullptr;
    conn_->go_away = nullptr;
    {
        std::lock_guard lock(front_.mutex);
        front_.conns.erase(id_);
        if (admission_ == Admission::Served) {
            --front_.counted;
            const auto it = front_.holdings.find(key_);
            if (link_) --it->second.links;
            // The address's entry goes with its last connection, which keeps the map no larger
            // than the set of addresses being served.
            if (--it->second.connections == 0) front_.holdings.erase(it);
        }
    }
    front_.changed.notify_all();
}

// Counts this connection as a live link of its address, once however often it is called. Only a
// served connection may ask: at() throws when the address has no entry.
bool Registration::hold_link() {
    if (link_) return true;
    std::lock_guard lock(front_.mutex);
    Holding& holding = front_.holdings.at(key_);
    if (holding.links >= front_.options.limits.links_per_address) return false;
    ++holding.links;
    link_ = true;
    return true;
}

#pragma GCC diagnostic pop

}  // namespace front

// Members are destroyed in reverse, so what is declared later may refer to what comes before: the
// runner and matchmaker use the front, and the acceptor and its strand use the io_context.
struct Server::Impl {
    Impl(ServerOptions options, std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock,
         std::span<const Route> routes, std::span<const live::LiveRoute> live_routes)
        : front(std::move(options), std::move(store), std::move(clock), routes, live_routes),
          runner(front.store, front.clock, front.hub, front.options.matches),
          matchmaker(front.store, front.clock, front.hub, runner, front.options.matchmaking_wait) {
        front.runner = &runner;
        front.matchmaker = &matchmaker;
        // The callback keeps `this`, so an Impl must stay where it was built; Server holds it by
        // pointer for its whole life.
        front.hub.on_subscribe([this](std::string_view channel) {
            runner.joined(channel);
            matchmaker.joined(channel);
        });
        lobbies::install(runner, *front.store, runner.relay());
    }

    Front front;
    matches::Runner runner;
    matchmaking::Matchmaker matchmaker;
    std::optional<asio::io_context> io;
    std::optional<asio::ssl::context> tls;
    asio::any_io_executor accept_strand;
    std::optional<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;
    std::uint16_t port = 0;
    // Held for the whole of start() and stop(), so the two cannot overlap.
    std::mutex stop_mutex;
    bool started = false;
    bool stopped = false;

    awaitable<void> sweep_loop() {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        for (;;) {  // until the io_context stops
            timer.expires_after(kSweepPeriod);
            beast::error_code ec;
            co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            if (ec) co_return;
            front.sweep();
        }
    }

    // Runs on the accept strand and gives each socket a strand of its own, so one connection's
    // work is serialized while different connections run in parallel.
    awaitable<void> accept_loop() {
        for (;;) {
            beast::error_code ec;
            asio::any_io_executor strand = asio::make_strand(*io);
            tcp::socket socket = co_await acceptor->async_accept(strand, asio::redirect_error(asio::use_awaitable, ec));
            // A socket accepted just as the stop began is closed by its destructor here, without
            // being registered.
            if (front.stopping || !acceptor->is_open() || ec == asio::error::operation_aborted) co_return;
            if (ec) {
                engine::log::warn(kLogTarget, "could not accept a connection: {}", ec.message());
                const auto executor = co_await asio::this_coro::executor;
                asio::steady_timer pause(executor, kAcceptPause);
                co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            // Replies go out whole at once: Nagle's wait for the client's delayed acknowledgement
            // would hold each new connection's first reply some 40 ms.
            socket.set_option(tcp::no_delay(true), ec);
            // Registered before the next accept, so the limits already count this connection when
            // the next one is judged.
            auto registration =
                std::make_unique<Registration>(front, strand, peer_of(socket), tls ? Stage::Handshake : Stage::Headers);
            if (tls) {
                asio::co_spawn(strand, serve_tls(front, *tls, std::move(socket), std::move(registration)), log_ending);
            } else {
                asio::co_spawn(strand, serve_plain(front, std::move(socket), std::move(registration)), log_ending);
            }
        }
    }
};

Server::Server(ServerOptions options, std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock)
    : Server(std::move(options), std::move(store), std::move(clock), routes(), live::live_routes()) {}

Server::Server(ServerOptions options, std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock,
               std::span<const Route> routes, std::span<const live::LiveRoute> live_routes)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(store), std::move(clock), routes, live_routes)) {}

// Does nothing more if the server was stopped before or was not started.
Server::~Server() { stop(); }

// Settings are checked first, then the port is opened, the stored matches resumed, the pools made,
// and the I/O threads started last. A failure comes back as a sentence for the operator, and
// `started` stays false.
std::expected<void, std::string> Server::start() {
    Impl& s = *impl_;
    std::lock_guard guard(s.stop_mutex);
    if (s.started) return std::unexpected(std::string("The server is already started."));
    const ServerOptions& o = s.front.options;
    beast::error_code ec;
    const auto address = asio::ip::make_address(o.host == "localhost" ? std::string("127.0.0.1") : o.host, ec);
    if (ec) return std::unexpected(fmt::format("The address {} is not valid.", o.host));
    if (o.tls_cert.has_value() != o.tls_key.has_value())
        return std::unexpected(std::string("TLS needs both a certificate and its key."));
    if (o.tls_cert) {
        auto made = tls_context(*o.tls_cert, *o.tls_key);
        if (!made) return std::unexpected(made.error());
        s.tls.emplace(std::move(*made));
    }

    const unsigned threads = o.threads != 0 ? o.threads : engine::thread::processors();
    s.io.emplace(static_cast<int>(threads));
    s.accept_strand = asio::make_strand(*s.io);
    s.acceptor.emplace(s.accept_strand);
    const tcp::endpoint endpoint(address, o.port);
    // Takes down what was built so far, with the acceptor and strand before the io_context they
    // belong to.
    const auto fail = [&](std::string sentence) {
        s.acceptor.reset();
        s.accept_strand = {};
        s.io.reset();
        s.tls.reset();
        return std::unexpected(std::move(sentence));
    };
    // Each step runs only if the ones before it succeeded, so `ec` holds the first failure for the
    // checks below.
    s.acceptor->open(endpoint.protocol(), ec);
    if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (ec == asio::error::address_in_use)
        return fail(fmt::format("Port {} on {} is already in use.", o.port, o.host));
    if (ec == boost::system::errc::address_not_available)
        return fail(fmt::format("The address {} is not one of this machine's.", o.host));
    if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail(fmt::format("Port {} on {} could not be opened: {}.", o.port, o.host, ec.message()));
    // Asking for port 0 lets the system choose one, so the real number is read back from the
    // socket. Clients can connect from here on, but they wait in the listen queue until the accept
    // loop runs.
    s.port = s.acceptor->local_endpoint().port();

    try {
        // The lines' timers are fired by the runner's threads.
        s.matchmaker.start();
        s.runner.start();
    } catch (const std::exception& e) {
        return fail(fmt::format("The stored matches could not be resumed: {}.", e.what()));
    }
    // Hashing gets at most half the processors, and at least one thread. With 8 processors the
    // bound is 4: a setting of 0 or 6 gives 4, and a setting of 2 gives 2.
    const unsigned half = std::max(1u, engine::thread::processors() / 2);
    s.front.hashing.emplace(o.hashing_threads == 0 ? half : std::min(o.hashing_threads, half), o.limits.hashing_queue,
                            o.limits.hashing_per_address, o.hashing_nice);
    // With 8 I/O threads this makes 48 writers, with 64 it makes 64.
    s.front.writing.emplace(std::max(threads, kWritingThreads));
    // The decoy hash an unknown e-mail's sign-in checks against is made now, so not even the
    // first such sign-in takes longer than a real one.
    s.front.hashing->submit("", [] { (void)decoy_password_hash(); });
    // Both loops are spawned before the threads start, since run() returns at once from an
    // io_context that has no work.
    asio::co_spawn(s.accept_strand, s.accept_loop(), log_ending);
    asio::co_spawn(asio::make_strand(*s.io), s.sweep_loop(), log_ending);
    for (unsigned i = 0; i < threads; ++i) {
        s.threads.emplace_back([&s] {
            // An exception that escapes a handler costs that handler, never the thread.
            for (;;) {
                try {
                    // Returns normally once the io_context is stopped. After an exception it may
                    // simply be called again, which is what the loop does.
                    s.io->run();
                    return;
                } catch (const std::exception& e) {
                    engine::log::error(kLogTarget, "an I/O thread caught: {}", e.what());
                } catch (...) {
                    engine::log::error(kLogTarget, "an I/O thread caught an unknown exception");
                }
            }
        });
    }
    s.started = true;
    return {};
}

std::uint16_t Server::port() const { return impl_->port; }

std::string Server::base_url() const {
    const ServerOptions& o = impl_->front.options;
    const bool v6 = o.host.find(':') != std::string::npos;
    return fmt::format("{}://{}{}{}:{}", o.tls_cert ? "https" : "http", v6 ? "[" : "", o.host, v6 ? "]" : "",
                       impl_->port);
}

live::Hub& Server::hub() { return impl_->front.hub; }
// The pool is made by start(); before that nothing can be queued.
std::size_t Server::hashing_queued() const { return impl_->front.hashing ? impl_->front.hashing->queued() : 0; }
matches::Runner& Server::runner() { return impl_->runner; }
matchmaking::Matchmaker& Server::matchmaker() { return impl_->matchmaker; }

// Stops in stages: no new connections, a drain time for the ones in flight, a cut for those left,
// then the matches, threads and pools. It joins the I/O threads, so it must not be called from one
// of them.
void Server::stop() {
    Impl& s = *impl_;
    std::lock_guard guard(s.stop_mutex);
    if (!s.started || s.stopped) return;
    s.stopped = true;
    Front& f = s.front;
    // Set before anything is closed, so that the accept loop and each connection's loop see it at
    // their next check and do not begin another round.
    f.stopping = true;
    // Posted to the strand the accept loop runs on, because an acceptor must not be used from two
    // threads at once.
    asio::post(s.accept_strand, [&s] {
        beast::error_code ec;
        s.acceptor->close(ec);
    });
    // Idle connections go now, live links get their close frame, requests in flight may finish.
    f.each_conn([](Conn& conn) {
        if (conn.go_away) {
            conn.go_away(websocket::close_code::going_away);
        } else if (conn.stage != Stage::Working && conn.close) {
            // Nothing in flight: between requests, or one not yet sent whole.
            conn.close();
        }
    });
    // Reads `conns`, so it is evaluated only with the mutex held, as wait_for does. Each
    // Registration's end wakes the wait, which therefore finishes early once the last connection
    // is gone.
    const auto drained = [&f] { return f.conns.empty(); };
    {
        std::unique_lock lock(f.mutex);
        f.changed.wait_for(lock, f.options.limits.drain_time, drained);
    }
    // The drain time is over or nothing is left: requests still in work are cut too, and the
    // second wait lets their coroutines unwind.
    f.each_conn([](Conn& conn) {
        if (conn.close) conn.close();
    });
    {
        std::unique_lock lock(f.mutex);
        f.changed.wait_for(lock, kCutWait, drained);
    }
    // No request is in flight now: the matches' own threads finish their step and stop.
    // The matchmaker makes matches through the runner: it stops first, and the lines it held
    // go to the other instances.
    s.matchmaker.stop();
    s.runner.stop();
    // Makes run() return in each I/O thread, even with coroutines still suspended; their frames
    // stay in the io_context until it is reset below.
    s.io->stop();
    for (auto& thread : s.threads) thread.join();
    s.threads.clear();
    // The pool finishes its hashing first: its replies point into frames the io_context owns.
    if (f.hashing) f.hashing->join();
    if (f.writing) f.writing->join();
    s.acceptor.reset();
    s.accept_strand = {};  // a strand must not outlive its io_context
    // Destroys any coroutine frame still suspended. A Registration in one then takes itself off
    // the front's books, which works because the front outlives the io_context.
    s.io.reset();
}

}  // namespace zorv_server
