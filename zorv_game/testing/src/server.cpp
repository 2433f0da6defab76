/*
 * Runs a loopback HTTP and WebSocket server that test threads set up and inspect while one thread
 * does the socket work. Each plain request is recorded, then answered by the first of these that
 * applies: a queued fault, the sign-in module, the route's queued replies, its handler, a 404.
 * Upgrade requests on live paths become links, each with a reading and a writing coroutine joined
 * by an outbox. One mutex guards the shared records, and its condition variable wakes waiting
 * tests. Outboxes and stall timers have no lock and belong to the I/O thread while it runs.
 */
#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first

#include "zorv_game/testing/server.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "boost_network/stream.hpp"
#include "certificate.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
// A client's connection, plain or TLS, and a live link over one.
using Stream = boost_network::Stream;
using Socket = websocket::stream<Stream>;

// GCC 12 takes asio's recycled coroutine frames for a new/delete mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Every wait of the peer ends by this deadline.
constexpr auto kDeadline = std::chrono::seconds(5);
// 32 MiB, or 33,554,432 bytes; a larger body makes the read fail and ends the connection without a
// reply.
constexpr std::size_t kMaxRequestBody = 32u << 20;
constexpr std::size_t kMaxFrame = 32u << 20;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter because tolower is undefined for negative values, which a plain
               // char above 0x7F may be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives keys such as "GET /v1/x?page=2". The query is part of the key, so the same path with
// another query is another route.
std::string route_key(std::string_view method, std::string_view target) {
    std::string key(method);
    key += ' ';
    key += target;
    return key;
}

std::string random_token(std::string_view prefix) {
    // The generator is shared by all servers in the process and is not thread-safe, so it has a
    // lock of its own. That lock is taken while a server's mutex is held, and nothing else is
    // locked inside it.
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex guard;
    std::lock_guard lock(guard);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token(prefix);
    for (int i = 0; i < 24; ++i) token += kHex[generator() % 16];
    return token;
}

// The length is passed apart from the body, so that a streamed or cut-short reply can declare a
// size its body does not have.
std::string head_of(const Reply& reply, std::size_t length, bool keep_alive) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       std::string(http::obsolete_reason(static_cast<http::status>(reply.status))) + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (!reply.content_type.empty()) head += "Content-Type: " + reply.content_type + "\r\n";
    for (const auto& h : reply.headers) head += h.name + ": " + h.value + "\r\n";
    // HTTP/1.1 connections stay open by default, so only closing has to be announced.
    if (!keep_alive) head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

struct Outgoing {
    enum class Kind : std::uint8_t { Text, Binary, Close, Drop };
    Kind kind = Kind::Text;
    std::string data;
    // How long the writer waits before it sends this message.
    std::chrono::milliseconds delay{};
};

// One open live link, as the pushing side sees it. Only the I/O thread touches it.
struct Link {
    explicit Link(asio::any_io_executor ex) : wake(ex) {}
    std::deque<Outgoing> out;
    // Serves as a signal more than as a clock: cancelling it ends the writer's wait early.
    asio::steady_timer wake;
    // Set when the reader ends or after a drop; the writer looks at it between messages.
    bool done = false;
};

struct PathRecord {
    int handshakes = 0;
    std::vector<std::string> frames;
    CloseSeen close;
    // Weak, because the link's coroutines and any work queued for it keep it alive. An expired
    // entry therefore means a link that has ended, and entries are not removed.
    std::vector<std::weak_ptr<Link>> links;
};

}  // namespace

struct LoopbackServer::State {
    Mode mode = Mode::Plain;
    std::string certificate;

    // Declared first, destroyed last: pending coroutine frames die inside its destructor.
    std::optional<asio::io_context> io;
    // Set in TLS mode only.
    std::optional<asio::ssl::context> tls;
    // Uses io, so the destructor resets it before io.
    std::optional<tcp::acceptor> acceptor;
    std::thread thread;
    std::uint16_t port = 0;

    // Guards the fields below except stalls. The mode, certificate and port above are set before
    // the thread starts and are only read afterwards.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;

    struct Route {
        // Used up before the handler is asked, so a route with both gives its scripted replies
        // first and the handler's from then on.
        std::deque<Reply> queue;
        Handler handler;
    };
    std::map<std::string, Route> routes;
    std::deque<Reply> next_faults;
    std::vector<Request> captured;
    std::map<std::string, int> counts;
    int accepted = 0;

    // I/O thread only.
    std::set<std::shared_ptr<asio::steady_timer>> stalls;

    // Sign-in module.
    std::optional<Credentials> auth;
    // Empty until the first login, and an empty token matches no request.
    std::string access;
    std::string refresh;
    std::deque<RefreshFault> refresh_faults;
    AuthCounts auth_counts;
    // Keeps tokens that have since been replaced, too.
    std::vector<std::string> issued;

    // Live links.
    PingAnswer ping_answer = PingAnswer::Echo;
    std::chrono::milliseconds ping_delay{};
    // Used up by the next handshake on a live path.
    std::optional<std::string> handshake_redirect;
    bool close_at_once = false;
    // The std::less<> comparator lets a string_view be looked up without building a string.
    std::map<std::string, PathRecord, std::less<>> paths;

    // ---- decisions (any thread, under the mutex) ------------------------------------------

    void issue_pair() {
        // Both tokens change together, so the old access token stops working at the same moment as
        // the old refresh token. The caller holds the mutex.
        access = random_token("acc-");
        refresh = random_token("ref-");
        issued.push_back(access);
        issued.push_back(refresh);
    }

    Reply unauthorised() {
        // Refused logins and refreshes count here as well as missing or wrong bearer tokens.
        ++auth_counts.unauthorised;
        return Reply::error(401, "unauthorized", "Sign in again.");
    }

    bool bearer_ok(const Request& req) const {
        const auto value = req.header("authorization");
        // "Bearer " has 7 characters, so a header of that size or less carries no token.
        if (!value || !value->starts_with("Bearer ") || value->size() <= 7) return false;
        // With sign-in off, any non-empty token passes. Only live handshakes get that far, because
        // auth_reply returns before this check when sign-in is off.
        return !auth || (!access.empty() && *value == "Bearer " + access);
    }

    // An empty result means the module has no objection and the request goes on to the routes.
    std::optional<Reply> auth_reply(const Request& req) {
        if (!auth) return std::nullopt;
        // The last argument turns exceptions off. A malformed body gives a value that is no
        // object, so each member reads as an empty string and the credentials or token are
        // compared with that.
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        auto member = [&](const char* key) -> std::string {
            if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return {};
            return body[key].get<std::string>();
        };
        if (req.method == "POST" && req.target == "/v1/auth/email/login") {
            ++auth_counts.logins;
            if (member("email") != auth->email || member("password") != auth->password) return unauthorised();
            issue_pair();
            return Reply::json(fixtures::authenticated_session(access, refresh));
        }
        if (req.method == "POST" && req.target == "/v1/auth/token/refresh") {
            ++auth_counts.refreshes;
            // A scripted fault comes before the token check and rotates nothing, so the client's
            // refresh token is still good for another try afterwards.
            if (!refresh_faults.empty()) {
                const RefreshFault fault = refresh_faults.front();
                refresh_faults.pop_front();
                switch (fault) {
                    case RefreshFault::Refuse: return unauthorised();
                    case RefreshFault::Stall: return Reply::stall();
                    case RefreshFault::ServerError: return Reply::text(500, "refresh store down");
                }
            }
            // A token spent by an earlier refresh no longer equals the current one and gets 401.
            // The check for empty covers a refresh before any login, when a missing member would
            // otherwise match the empty stored token.
            if (refresh.empty() || member("refreshToken") != refresh) return unauthorised();
            issue_pair();
            return Reply::json(fixtures::authenticated_session(access, refresh));
        }
        if (req.method == "POST" && req.target == "/v1/auth/logout") return Reply::blank(204);
        // Other targets, such as the update downloads, need no token.
        if ((req.target.starts_with("/v1/api/") || req.target.starts_with("/v1/app/")) && !bearer_ok(req))
            return unauthorised();
        return std::nullopt;
    }

    Reply decide(const Request& req) {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            // Recorded before an answer is chosen, so stalled and faulted requests count too. A
            // test woken by this may therefore run before the client has its reply.
            captured.push_back(req);
            ++counts[route_key(req.method, req.target)];
            changed.notify_all();
            // Faults come ahead of sign-in: a login that meets one issues no tokens and does not
            // show in the sign-in counts.
            if (!next_faults.empty()) {
                Reply reply = next_faults.front();
                next_faults.pop_front();
                return reply;
            }
            if (auto reply = auth_reply(req)) return *reply;
            const auto found = routes.find(route_key(req.method, req.target));
            if (found == routes.end()) return Reply::error(404, "not_found", "No such route.");
            if (!found->second.queue.empty()) {
                Reply reply = std::move(found->second.queue.front());
                found->second.queue.pop_front();
                return reply;
            }
            if (!found->second.handler) return Reply::error(404, "not_found", "No reply is scripted.");
            // Copied so that a test can replace the handler while this one runs. It runs on the
            // I/O thread, so a handler that blocks holds up every connection.
            handler = found->second.handler;
        }
        return handler(req);  // outside the lock: a handler may call back into the server
    }

    // ---- I/O (the I/O thread) -------------------------------------------------------------

    awaitable<void> deliver(Stream& stream, const Reply& reply, bool keep_alive, bool& keep) {
        beast::error_code ec;
        auto& socket = beast::get_lowest_layer(stream);
        switch (reply.delivery) {
            case Delivery::Whole: {
                const std::string head = head_of(reply, reply.body.size(), keep_alive);
                // Two buffers in one write spare a copy of the body. Both sources must stay in
                // place until the write has finished.
                const std::array<asio::const_buffer, 2> bytes = {asio::buffer(head), asio::buffer(reply.body)};
                socket.expires_after(kDeadline);
                co_await asio::async_write(stream, bytes, asio::redirect_error(use_awaitable, ec));
                keep = keep_alive && !ec;
                co_return;
            }
            case Delivery::Stall: {
                auto timer = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor);
                timer->expires_after(kDeadline);
                // Listed so that release can cancel the wait. Cancelled or run out, the wait ends
                // in the same way: the timer leaves the set and the connection closes.
                stalls.insert(timer);
                co_await timer->async_wait(asio::redirect_error(use_awaitable, ec));
                stalls.erase(timer);
                keep = false;
                co_return;
            }
            case Delivery::Stream: {
                std::string head = head_of(reply, reply.size, false);
                socket.expires_after(kDeadline);
                co_await asio::async_write(stream, asio::buffer(head), asio::redirect_error(use_awaitable, ec));
                // One JSON string, so a body that fits the client's limit still reads.
                std::string piece(64 * 1024, 'a');
                std::size_t sent = 0;
                // The default oversize reply of 10,485,761 bytes goes out as 160 pieces of 65,536
                // bytes and a last piece of one byte, the closing quote.
                while (!ec && sent < reply.size) {
                    const std::size_t n = std::min(piece.size(), reply.size - sent);
                    std::string_view view(piece.data(), n);
                    std::string edge;
                    // Only the first and last pieces are copied to get their quotes. A body that
                    // fits one piece is both, and gets the two quotes in the same copy.
                    if (sent == 0 || sent + n == reply.size) {
                        edge.assign(view);
                        if (sent == 0) edge.front() = '"';
                        if (sent + n == reply.size) edge.back() = '"';
                        view = edge;
                    }
                    // The deadline is renewed for each piece, so a slow client that keeps reading
                    // is served to the end, while one that stops reading sets ec and ends the
                    // loop.
                    socket.expires_after(kDeadline);
                    co_await asio::async_write(stream, asio::buffer(view.data(), view.size()),
                                               asio::redirect_error(use_awaitable, ec));
                    sent += n;
                }
                keep = false;
                co_return;
            }
            case Delivery::CutShort: {
                // The head promises reply.size bytes but only the body follows. The shutdown then
                // ends the connection while the client still waits for the rest.
                std::string bytes = head_of(reply, reply.size, false) + reply.body;
                socket.expires_after(kDeadline);
                co_await asio::async_write(stream, asio::buffer(bytes), asio::redirect_error(use_awaitable, ec));
                socket.socket().shutdown(tcp::socket::shutdown_both, ec);
                keep = false;
                co_return;
            }
            case Delivery::Close:
                // An error here is of no interest, as the connection is given up in any case.
                socket.socket().shutdown(tcp::socket::shutdown_both, ec);
                keep = false;
                co_return;
        }
    }

    awaitable<void> serve(Stream stream) {
        // Outlives the loop because one read may already take in the start of the next request.
        beast::flat_buffer buffer;
        for (int round = 0; round < 100000; ++round) {
            // A Beast parser handles a single message, so each round needs a new one.
            http::request_parser<http::string_body> parser;
            parser.body_limit(kMaxRequestBody);
            beast::error_code ec;
            // Also limits the idle time between requests: a kept-alive connection that stays quiet
            // for five seconds is closed.
            beast::get_lowest_layer(stream).expires_after(kDeadline);
            co_await http::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
            // A client that left, a timeout and an oversized body all end here, with nothing
            // captured.
            if (ec) co_return;
            auto message = parser.release();
            Request req;
            req.method = std::string(message.method_string());
            req.target = std::string(message.target());
            for (const auto& field : message) req.headers.push_back({std::string(field.name_string()), std::string(field.value())});
            req.body = message.body();
            // The stream moves into the link, so the loop cannot go on. An upgrade request for any
            // other path is handled as an ordinary request.
            if (websocket::is_upgrade(message) && is_live_path(req.target)) {
                co_await upgrade(std::move(stream), std::move(message), std::move(req));
                co_return;
            }
            const Reply reply = decide(req);
            bool keep = false;
            co_await deliver(stream, reply, message.keep_alive(), keep);
            if (!keep) co_return;
        }
    }

    awaitable<void> upgrade(Stream stream, http::request<http::string_body> message, Request req) {
        std::optional<Reply> refusal;
        {
            std::lock_guard lock(mutex);
            captured.push_back(req);
            ++counts[route_key(req.method, req.target)];
            changed.notify_all();
            // The redirect comes before the token check, so the redirected handshake needs no
            // valid token and adds no 401.
            if (handshake_redirect) {
                refusal = Reply::redirect(*handshake_redirect);
                handshake_redirect.reset();
            } else if (!bearer_ok(req)) {
                refusal = unauthorised();
            }
        }
        if (refusal) {
            bool keep = false;
            co_await deliver(stream, *refusal, false, keep);
            co_return;
        }
        // Shared because the reader and the writer both use the socket and either may finish
        // first.
        auto ws = std::make_shared<Socket>(std::move(stream));
        // The WebSocket layer has its own timeouts. Left on, the deadline set for reading the
        // request would cut the link a few seconds later.
        beast::get_lowest_layer(*ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = kDeadline;
        // A link that hears nothing from its client for this long is closed; live clients ping
        // every 2 s.
        timeouts.idle_timeout = kDeadline;
        // With pings from this side, the client's automatic pongs would count as activity and hide
        // a client that has stopped sending its own.
        timeouts.keep_alive_pings = false;
        ws->set_option(timeouts);
        ws->read_message_max(kMaxFrame);
        beast::error_code ec;
        // The request has already been read off the socket, so it is handed over for the
        // handshake. If this fails, the request stays captured but no link is counted.
        co_await ws->async_accept(message, asio::redirect_error(use_awaitable, ec));
        if (ec) co_return;
        auto link = std::make_shared<Link>(co_await asio::this_coro::executor);
        {
            std::lock_guard lock(mutex);
            auto& path = paths[req.target];
            ++path.handshakes;
            path.links.push_back(link);
            // Placed in the outbox before the writer starts, so the writer finds it on its first
            // look and needs no wake-up.
            if (close_at_once) link->out.push_back({Outgoing::Kind::Close, {}, {}});
            changed.notify_all();
        }
        // The writer runs on its own while this coroutine becomes the reader.
        asio::co_spawn(link->wake.get_executor(), write_link(ws, link), asio::detached);
        co_await read_link(ws, link, req.target);
    }

    awaitable<void> read_link(std::shared_ptr<Socket> ws, std::shared_ptr<Link> link, std::string path) {
        for (int round = 0; round < 1000000; ++round) {
            beast::flat_buffer buffer;
            beast::error_code ec;
            // A read is kept pending throughout, since Beast handles the client's ping and close
            // frames only while reading.
            co_await ws->async_read(buffer, asio::redirect_error(use_awaitable, ec));
            if (ec) {
                std::lock_guard lock(mutex);
                // Only a close frame gives this error. A lost connection or an idle timeout ends
                // the link but leaves arrived as it was.
                if (ec == websocket::error::closed) {
                    auto& seen = paths[path].close;
                    seen.arrived = true;
                    seen.code = static_cast<std::uint16_t>(ws->reason().code);
                    // A close frame may come without a code; code is then 0 and had_code is false.
                    seen.had_code = ws->reason().code != websocket::close_code::none;
                }
                changed.notify_all();
                break;
            }
            // Binary frames are neither recorded nor answered.
            if (!ws->got_text()) continue;
            std::string text = beast::buffers_to_string(buffer.data());
            // Has to come before the text is moved away, and outside the lock below, because
            // answer_ping takes the same mutex.
            std::optional<Outgoing> pong = answer_ping(text);
            {
                std::lock_guard lock(mutex);
                paths[path].frames.push_back(std::move(text));
                changed.notify_all();
            }
            if (pong) {
                // Needs no lock: the outbox is used on this thread only.
                link->out.push_back(std::move(*pong));
                link->wake.cancel();
            }
        }
        link->done = true;
        // Wakes a waiting writer, which then sees done and lets go of the link at once, not up to
        // five seconds later.
        link->wake.cancel();
    }

    std::optional<Outgoing> answer_ping(const std::string& text) {
        const auto frame = nlohmann::json::parse(text, nullptr, false);
        if (!frame.is_object() || frame.value("type", "") != "ping") return std::nullopt;
        std::lock_guard lock(mutex);
        nlohmann::json pong = {{"type", "pong"}};
        switch (ping_answer) {
            case PingAnswer::Off: return std::nullopt;
            case PingAnswer::Echo:
                // The nonce is copied whatever its JSON type. A ping without one gets a pong
                // without one.
                if (frame.contains("nonce")) pong["nonce"] = frame["nonce"];
                break;
            case PingAnswer::OtherNonce: pong["nonce"] = "not-yours"; break;
            case PingAnswer::NoNonce: break;
        }
        // The delay is fixed now, so a later change of the setting does not affect pongs already
        // queued.
        return Outgoing{Outgoing::Kind::Text, pong.dump(), ping_delay};
    }

    // The one place that sends messages on a link. Beast allows a single write at a time, so
    // pushes, pongs and closes all queue up for this coroutine.
    awaitable<void> write_link(std::shared_ptr<Socket> ws, std::shared_ptr<Link> link) {
        beast::error_code ec;
        for (int round = 0; round < 1000000 && !link->done; ++round) {
            if (link->out.empty()) {
                link->wake.expires_after(kDeadline);
                // A cancelled wait sets ec, but continue goes past the error check below. No
                // message is missed, because nothing else runs on this thread between the look at
                // the outbox and the start of the wait.
                co_await link->wake.async_wait(asio::redirect_error(use_awaitable, ec));
                continue;
            }
            // Taken out of the queue before anything is awaited, since more messages may be added
            // to the queue in the meantime.
            Outgoing next = std::move(link->out.front());
            link->out.pop_front();
            if (next.delay.count() > 0) {
                asio::steady_timer wait(co_await asio::this_coro::executor);
                // A delay of 8 seconds is cut to 5. Messages behind this one wait as well, so the
                // order is kept.
                wait.expires_after(std::min<std::chrono::milliseconds>(next.delay, kDeadline));
                co_await wait.async_wait(asio::redirect_error(use_awaitable, ec));
            }
            switch (next.kind) {
                case Outgoing::Kind::Text:
                case Outgoing::Kind::Binary:
                    // The setting lasts from one write to the next, so it is made for each
                    // message.
                    ws->text(next.kind == Outgoing::Kind::Text);
                    co_await ws->async_write(asio::buffer(next.data), asio::redirect_error(use_awaitable, ec));
                    break;
                case Outgoing::Kind::Close:
                    co_await ws->async_close(websocket::close_code::normal, asio::redirect_error(use_awaitable, ec));
                    break;
                case Outgoing::Kind::Drop: {
                    // Goes to the TCP socket beneath WebSocket and TLS, so the client sees the
                    // connection end without a close frame.
                    auto& socket = beast::get_lowest_layer(*ws).socket();
                    socket.shutdown(tcp::socket::shutdown_both, ec);
                    socket.close(ec);
                    link->done = true;
                    break;
                }
            }
            if (ec) break;
        }
    }

    awaitable<void> accept_loop() {
        for (int round = 0; round < 1000000; ++round) {
            beast::error_code ec;
            tcp::socket socket = co_await acceptor->async_accept(asio::redirect_error(use_awaitable, ec));
            if (ec) co_return;
            {
                std::lock_guard lock(mutex);
                // Counted before any TLS handshake, so a client that rejects the certificate still
                // counts as a connection.
                ++accepted;
                changed.notify_all();
            }
            if (mode == Mode::Plain) {
                // Each connection gets its own coroutine, so a stalled one does not hold up the
                // others.
                asio::co_spawn(*io, serve(Stream(beast::tcp_stream(std::move(socket)))), asio::detached);
            } else {
                asio::co_spawn(*io, serve_tls(std::move(socket)), asio::detached);
            }
        }
    }

    awaitable<void> serve_tls(tcp::socket socket) {
        Stream stream(beast::tcp_stream(std::move(socket)), *tls);
        // Covers the TLS handshake, so a client that connects and then says nothing is dropped.
        beast::get_lowest_layer(stream).expires_after(kDeadline);
        beast::error_code ec;
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
        if (ec) co_return;
        co_await serve(std::move(stream));
    }

    // Runs `work` on the I/O thread.
    template <class F>
    void on_io(F work) {
        // Returns before the work has run, so whatever it captures must stay valid until then.
        asio::post(*io, std::move(work));
    }

    void to_links(std::string_view path, Outgoing message) { to_links(path, std::vector<Outgoing>{std::move(message)}); }

    void to_links(std::string_view path, std::vector<Outgoing> messages) {
        std::vector<std::shared_ptr<Link>> open;
        {
            std::lock_guard lock(mutex);
            const auto found = paths.find(path);
            // Messages are not kept for links that come later. A test should wait for its link
            // before it pushes.
            if (found == paths.end()) return;
            for (const auto& weak : found->second.links)
                if (auto link = weak.lock()) open.push_back(std::move(link));
        }
        // One post for them all, so nothing else comes between them.
        auto shared = std::make_shared<const std::vector<Outgoing>>(std::move(messages));
        for (auto& link : open) {
            // The captured pointer keeps the link alive until this has run, even if its coroutines
            // end first.
            on_io([link, shared] {
                link->out.insert(link->out.end(), shared->begin(), shared->end());
                link->wake.cancel();
            });
        }
    }

    template <class Pred>
    bool wait(Pred pred) const {
        std::unique_lock lock(mutex);
        // The condition runs with the mutex held, so it must read the fields directly; calling a
        // locking getter of the server would deadlock. At the deadline the result is whatever the
        // condition says then.
        return changed.wait_for(lock, kDeadline, pred);
    }
};

// ---- replies ----------------------------------------------------------------------------

std::optional<std::string> Request::header(std::string_view name) const {
    // Where a header is repeated, the first one in arrival order wins.
    for (const auto& h : headers)
        if (iequals(h.name, name)) return h.value;
    return std::nullopt;
}

// The raw target is tested, so a query string after "/live" makes it no live path. So does a slash
// within the id, as in "/v1/app/matches/a/b/live".
bool is_live_path(std::string_view target) {
    if (target == "/v1/app/matchmaking/live") return true;
    for (std::string_view prefix : {"/v1/app/matches/", "/v1/app/lobbies/"}) {
        if (!target.starts_with(prefix) || !target.ends_with("/live")) continue;
        const auto id = target.substr(prefix.size(), target.size() - prefix.size() - 5);
        if (!id.empty() && id.find('/') == std::string_view::npos) return true;
    }
    return false;
}

namespace {

// The status and content type keep their defaults, so an oversized reply goes out as 200 with a
// JSON type.
Reply delivered(Delivery how, std::size_t size = 0, std::string body = {}) {
    Reply r;
    r.delivery = how;
    r.size = size;
    r.body = std::move(body);
    return r;
}

}  // namespace

Reply Reply::json(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}
Reply Reply::blank(int status) {
    Reply r;
    r.status = status;
    // An empty type makes head_of leave the header out.
    r.content_type.clear();
    return r;
}
Reply Reply::error(int status, std::string_view code, std::string_view message) {
    return json(fixtures::error_record(code, message), status);
}
Reply Reply::text(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = "text/plain";
    return r;
}
Reply Reply::stall() { return delivered(Delivery::Stall); }
Reply Reply::oversize(std::size_t bytes) { return delivered(Delivery::Stream, bytes); }
Reply Reply::cut_short(std::string body, std::size_t declared) {
    return delivered(Delivery::CutShort, declared, std::move(body));
}
Reply Reply::close() { return delivered(Delivery::Close); }
Reply Reply::redirect(std::string location) {
    Reply r;
    r.status = 302;
    r.content_type.clear();
    r.headers.push_back({"Location", std::move(location)});
    return r;
}

// ---- the server -------------------------------------------------------------------------

LoopbackServer::LoopbackServer(Mode mode) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.mode = mode;
    s.io.emplace(1);
    if (mode == Mode::Tls) {
        const auto pair = make_localhost_certificate();
        s.certificate = pair.certificate_pem;
        s.tls.emplace(asio::ssl::context::tls_server);
        s.tls->use_certificate_chain(asio::buffer(pair.certificate_pem));
        s.tls->use_private_key(asio::buffer(pair.key_pem), asio::ssl::context::pem);
    }
    // Only the loopback address, with a port the system picks.
    s.acceptor.emplace(*s.io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // Asked for port 0, so the real port has to be read back. The acceptor is listening by now,
    // and a client may connect as soon as the constructor returns.
    s.port = s.acceptor->local_endpoint().port();
    // Must be queued before run is called, because run returns at once when it has no work.
    asio::co_spawn(*s.io, s.accept_loop(), asio::detached);
    s.thread = std::thread([&s] { s.io->run(); });
}

LoopbackServer::~LoopbackServer() {
    State& s = *state_;
    // Stopping leaves coroutines suspended where they are. The join has to follow before anything
    // is reset, since the I/O thread uses these fields. Then io goes last, while the rest of State
    // still exists for the frames that die with it.
    s.io->stop();
    s.thread.join();
    s.acceptor.reset();
    s.stalls.clear();
    s.paths.clear();
    s.io.reset();
}

std::uint16_t LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::base_url() const {
    return std::string(state_->mode == Mode::Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(state_->port);
}

const std::string& LoopbackServer::certificate_pem() const { return state_->certificate; }

void LoopbackServer::script(std::string_view method, std::string_view target, std::vector<Reply> replies) {
    std::lock_guard lock(state_->mutex);
    auto& route = state_->routes[route_key(method, target)];
    // Further calls add to the queue and do not replace what is left in it.
    for (auto& r : replies) route.queue.push_back(std::move(r));
}

void LoopbackServer::handle(std::string_view method, std::string_view target, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->routes[route_key(method, target)].handler = std::move(handler);
}

void LoopbackServer::always(std::string_view method, std::string_view target, Reply reply) {
    handle(method, target, [reply = std::move(reply)](const Request&) { return reply; });
}

void LoopbackServer::fault_next(int count, Reply reply) {
    std::lock_guard lock(state_->mutex);
    for (int i = 0; i < count; ++i) state_->next_faults.push_back(reply);
}

void LoopbackServer::release() {
    State& s = *state_;
    s.on_io([&s] {
        // Ends only the stalls waiting when this runs. Each coroutine removes its own timer when
        // it resumes, which is after this loop, so the set does not change during the walk.
        for (const auto& timer : s.stalls) timer->cancel();
    });
}

std::vector<Request> LoopbackServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->captured;
}

int LoopbackServer::request_count() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->captured.size());
}

int LoopbackServer::count(std::string_view method, std::string_view target) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->counts.find(route_key(method, target));
    return found == state_->counts.end() ? 0 : found->second;
}

int LoopbackServer::connections() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

bool LoopbackServer::wait_for_requests(int n) const {
    // Counts from the start or from the last clear_capture, live handshakes included.
    return state_->wait([&] { return static_cast<int>(state_->captured.size()) >= n; });
}

void LoopbackServer::clear_capture() {
    std::lock_guard lock(state_->mutex);
    // Connections, sign-in counts and link records are left as they are.
    state_->captured.clear();
    state_->counts.clear();
}

void LoopbackServer::enable_auth(Credentials credentials) {
    std::lock_guard lock(state_->mutex);
    // No token exists until a login succeeds, so guarded routes answer 401 from here until then.
    state_->auth = std::move(credentials);
}

void LoopbackServer::expire_access() {
    std::lock_guard lock(state_->mutex);
    // The new value is not added to the issued tokens, and the refresh token is untouched. The
    // client's next guarded call gets 401, and a refresh can then put things right.
    state_->access = random_token("expired-never-issued-");
}

void LoopbackServer::script_refreshes(RefreshFault fault, int count) {
    std::lock_guard lock(state_->mutex);
    for (int i = 0; i < count; ++i) state_->refresh_faults.push_back(fault);
}

AuthCounts LoopbackServer::auth_counts() const {
    std::lock_guard lock(state_->mutex);
    return state_->auth_counts;
}

std::string LoopbackServer::access_token() const {
    std::lock_guard lock(state_->mutex);
    return state_->access;
}

std::string LoopbackServer::refresh_token() const {
    std::lock_guard lock(state_->mutex);
    return state_->refresh;
}

std::vector<std::string> LoopbackServer::issued_tokens() const {
    std::lock_guard lock(state_->mutex);
    return state_->issued;
}

void LoopbackServer::serve_update(std::string latest_json, std::string script, std::string signature) {
    always("GET", "/downloads/zorv/latest-windows.json", Reply::json(std::move(latest_json)));
    Reply body = Reply::json(std::move(script));
    body.content_type = "application/octet-stream";
    // Passed as a copy because the same reply is reused for the signature, with only its body
    // changed.
    always("GET", "/downloads/zorv/install.ps1", body);
    body.body = std::move(signature);
    always("GET", "/downloads/zorv/install.ps1.sig", std::move(body));
}

void LoopbackServer::set_ping_answer(PingAnswer answer, std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->ping_answer = answer;
    state_->ping_delay = delay;
}

void LoopbackServer::redirect_next_handshake(std::string location) {
    std::lock_guard lock(state_->mutex);
    state_->handshake_redirect = std::move(location);
}

void LoopbackServer::push(std::string_view path, std::string text) {
    state_->to_links(path, {Outgoing::Kind::Text, std::move(text), {}});
}

void LoopbackServer::push_all(std::string_view path, std::vector<std::string> texts) {
    std::vector<Outgoing> messages;
    messages.reserve(texts.size());
    for (auto& text : texts) messages.push_back({Outgoing::Kind::Text, std::move(text), {}});
    state_->to_links(path, std::move(messages));
}

void LoopbackServer::close_new_links() {
    std::lock_guard lock(state_->mutex);
    state_->close_at_once = true;
}

void LoopbackServer::push_binary(std::string_view path, std::string bytes) {
    state_->to_links(path, {Outgoing::Kind::Binary, std::move(bytes), {}});
}

void LoopbackServer::close_links(std::string_view path) { state_->to_links(path, {Outgoing::Kind::Close, {}, {}}); }
void LoopbackServer::drop_links(std::string_view path) { state_->to_links(path, {Outgoing::Kind::Drop, {}, {}}); }

int LoopbackServer::link_count(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->paths.find(path);
    // Counts links that have since closed as well, unlike open_links.
    return found == state_->paths.end() ? 0 : found->second.handshakes;
}

int LoopbackServer::open_links(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->paths.find(path);
    if (found == state_->paths.end()) return 0;
    // A link counts until its coroutines have let go of it, so the number may drop a little after
    // the client has closed.
    return static_cast<int>(std::count_if(found->second.links.begin(), found->second.links.end(),
                                          [](const auto& weak) { return !weak.expired(); }));
}

std::vector<std::string> LoopbackServer::frames(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->paths.find(path);
    // Holds the text frames of all links on the path, in the order they were read.
    return found == state_->paths.end() ? std::vector<std::string>{} : found->second.frames;
}

CloseSeen LoopbackServer::close_seen(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->paths.find(path);
    // Each new close frame on the path overwrites the one before, so this is the latest.
    return found == state_->paths.end() ? CloseSeen{} : found->second.close;
}

bool LoopbackServer::wait_for_links(std::string_view path, int n) const {
    return state_->wait([&] {
        const auto found = state_->paths.find(path);
        return found != state_->paths.end() && found->second.handshakes >= n;
    });
}

bool LoopbackServer::wait_for_frames(std::string_view path, int n) const {
    return state_->wait([&] {
        const auto found = state_->paths.find(path);
        return found != state_->paths.end() && static_cast<int>(found->second.frames.size()) >= n;
    });
}

bool LoopbackServer::wait_for_close(std::string_view path) const {
    return state_->wait([&] {
        const auto found = state_->paths.find(path);
        // Stays true once a close frame has come on the path. A connection that just breaks off
        // does not set it, and the wait then runs its full five seconds.
        return found != state_->paths.end() && found->second.close.arrived;
    });
}

#pragma GCC diagnostic pop

}  // namespace zorv_game::testing
