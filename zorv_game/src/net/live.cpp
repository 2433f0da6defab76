/*
 * Keeps a websocket link to the server open and queues its JSON events for the link's owner.
 * LiveLink::follow starts a detached thread in run, which repeats attempt with a backoff wait in
 * between. An attempt checks the URL and token, opens the stream under one deadline and leaves it
 * to serve_connection, which pings, reads and pushes into an EventQueue. The owner drains that
 * queue and reads a StatusCell. Both sides share the queue, the status and the stop flag through
 * shared pointers, so the thread may outlive the LiveLink.
 */
#include "zorv_game/net/live.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <expected>
#include <limits>
#include <optional>
#include <thread>

#include "boost_network/stream.hpp"
#include "engine/check.hpp"
#include "engine/log.hpp"
#include "net/transport.hpp"
#include "platform/system_roots.hpp"
#include "zorv_game/net/paths.hpp"

namespace zorv_game::net::live {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using zorv_server_api::LiveEvent;
// A link, plain or over TLS.
using Socket = websocket::stream<boost_network::Stream>;

constexpr std::string_view kTarget = "zorv_game::net::live";
// A larger message ends the connection.
constexpr std::size_t kMaxMessage = 10'485'760;

// What split_url gives on success: a host that is not empty and has lost any IPv6 brackets, a port
// of digits with the scheme's default filled in, and a target that starts with a slash.
struct Endpoint {
    bool tls = false;
    std::string host;
    std::string port;
    std::string target;
};

std::expected<Endpoint, std::string> split_url(const std::string& url) {
    Endpoint out;
    std::string_view rest = url;
    if (rest.starts_with("ws://")) {
        rest.remove_prefix(5);
    } else if (rest.starts_with("wss://")) {
        out.tls = true;
        rest.remove_prefix(6);
    } else {
        return std::unexpected("the link URL is not ws:// or wss://");
    }
    // Without a slash, find gives npos, so the whole rest is the authority and the target becomes
    // "/".
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    std::string_view host = authority;
    std::string_view port;
    // A bracketed IPv6 host has colons of its own, so it is cut at the bracket before a port is
    // looked for. "[::1]:8080" has its closing bracket at index 4, which gives host "::1" and port
    // "8080". Anything but a colon after the bracket is refused.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::unexpected("the link URL has a broken host");
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::unexpected("the link URL has a broken host");
            port = authority.substr(close + 2);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::unexpected("the link URL has no host");
    if (!port.empty() && !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::unexpected("the link URL has a broken port");
    }
    out.host = std::string(host);
    // A missing port and an empty one after a trailing colon both get the default.
    out.port = port.empty() ? (out.tls ? "443" : "80") : std::string(port);
    return out;
}

// Drops the fraction: 12.9 ms becomes 12, and a round trip under one millisecond reads as 0.
std::uint32_t whole_ms(Clock::duration d) {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Why a connection attempt failed, for the log.
using Failure = std::string;

// A refusal's own sentence, without the log's kind prefix.
Failure reason(const client::NetError& error) {
    if (const auto* refused = error.get<client::NetError::Unexpected>()) return refused->text;
    return error.log_text();
}

// The oldest ping still waiting for its pong. Later pings do not replace it, so its age keeps
// growing until the matching pong comes.
struct Pending {
    std::string nonce;
    Clock::time_point sent;
};

// One open connection: pings, reads and the close, each round bounded by the heartbeat.
Served serve_connection(asio::io_context& io, Socket& ws, EventQueue& events, StatusCell& status, const Stop& stop,
                        const LiveTiming& timing) {
    // The handlers below refer to this function's locals, so the io_context must not run again
    // after any return. attempt keeps to this: it returns at once and lets the socket and the
    // context be destroyed.
    const auto opened = Clock::now();
    bool delivered = false;
    auto ended = [&] {
        return Served{delivered, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opened)};
    };
    // Dated one interval back so that the first round pings at once. The pong is what moves a link
    // without events out of Connecting.
    Clock::time_point last_ping = Clock::now() - timing.ping;
    std::uint64_t pings = 0;
    std::optional<Pending> pending;
    std::uint32_t rtt = 0;
    set(status, LinkStatus::connecting());

    beast::flat_buffer buffer;
    // Stays true across rounds while a read is outstanding, because the stream allows only one
    // read at a time. The handler sets read_done, and the next start_read clears it.
    bool reading = false;
    bool read_done = false;
    beast::error_code read_error;
    auto start_read = [&] {
        reading = true;
        read_done = false;
        ws.async_read(buffer, [&](beast::error_code ec, std::size_t) {
            read_done = true;
            read_error = ec;
        });
    };
    // Runs the loop until `done` or the limit, reads included.
    auto drive = [&](const bool& done, Clock::duration limit) {
        // `done` is looked at only between runs of one heartbeat, so a wait can pass the limit by
        // about that much. The restart is needed because a context that ran out of work stays
        // stopped and would return at once.
        const auto until = Clock::now() + limit;
        while (!done && Clock::now() < until) {
            io.restart();
            io.run_for(timing.heartbeat);
        }
    };
    // Sends one text message and waits for it, so two writes never overlap. False means an error
    // or about 10 seconds gone. In the second case the handler still points at these locals, so
    // the caller must leave without running the loop again.
    auto write_text = [&](const std::string& text) {
        bool done = false;
        beast::error_code error;
        ws.text(true);
        ws.async_write(asio::buffer(text), [&](beast::error_code ec, std::size_t) {
            done = true;
            error = ec;
        });
        drive(done, std::chrono::seconds(10));
        return done && !error;
    };

    // An event read and still waiting for room in the queue.
    std::optional<LiveEvent> held;
    // Length of the message text that `held` was read from; the queue's byte limit counts this,
    // not the size of the parsed event.
    std::size_t held_bytes = 0;

    // Runs the websocket closing handshake when this side ends the link. Its result is ignored,
    // since the connection is finished either way.
    auto close_and_end = [&] {
        bool done = false;
        ws.async_close(websocket::close_reason{}, [&](beast::error_code) { done = true; });
        drive(done, std::chrono::seconds(10));
        return ended();
    };

    // Rounds stay short so that the stop flag and the ping get their turn even when no message
    // comes or the queue is full.
    for (;;) {
        if (stop.load()) return close_and_end();
        if (Clock::now() - last_ping >= timing.ping) {
            last_ping = Clock::now();
            ++pings;
            const std::string nonce = std::to_string(pings);
            if (!write_text(R"({"type":"ping","nonce":")" + nonce + "\"}")) return ended();
            const auto now = Clock::now();
            // With a ping interval of 5 s and a stall limit of 12 s, a ping sent at 0 s and never
            // answered is looked at after the pings at 5, 10 and 15 s, and the last of these
            // reports the stall. The stall is only reported; the connection stays open.
            if (!pending) {
                pending = Pending{nonce, now};
            } else if (now - pending->sent > timing.stall) {
                set(status, LinkStatus::stalled());
            }
        }
        if (held) {
            // No read meanwhile: the unread bytes fill the socket and TCP slows the sender.
            const auto pushed = events.push(*held, held_bytes, timing.heartbeat);
            if (pushed == EventQueue::Push::Closed) return close_and_end();  // the link was let go
            // `held` is still intact, because push moves it out only on Queued. The next round
            // offers the same event again.
            if (pushed == EventQueue::Push::Full) continue;
            held.reset();
        }
        if (!reading) start_read();
        if (!read_done) {
            io.restart();
            io.run_for(timing.heartbeat);
        }
        if (!read_done) continue;  // nothing arrived this round
        reading = false;
        if (read_error) return ended();  // closed by the peer, too large, or broken
        // got_text speaks of the message just read, so it is asked before another read starts.
        const bool text = ws.got_text();
        std::string message = beast::buffers_to_string(buffer.data());
        // async_read appends to the buffer, so bytes left here would end up in front of the next
        // message.
        buffer.consume(buffer.size());
        // Binary messages, and below them text that does not parse as an event, are skipped.
        // Neither ends the connection or counts as delivered.
        if (!text) continue;
        auto event = zorv_server_api::read_live_event_json(message);
        if (!event) continue;
        // A pong counts as well, so a server that answers but has no news can still earn the short
        // wait in next_attempt.
        delivered = true;
        if (event->type == zorv_server_api::live_type::pong) {
            // Only the pong for the pending nonce gives a new round trip. Any other pong still
            // marks the link connected, with the last measured value, or 0 before the first match.
            if (pending && event->nonce && *event->nonce == pending->nonce) {
                rtt = whole_ms(Clock::now() - pending->sent);
                pending.reset();
            }
            set(status, LinkStatus::connected(rtt));
            continue;
        }
        {
            std::lock_guard lock(status.mutex);
            // An ordinary event lifts only Connecting; a reported stall is left for a pong to
            // lift.
            if (status.value.state == LinkState::Connecting) status.value = LinkStatus::connected(rtt);
        }
        // Pushed in the next round. No new read starts until the queue has taken it.
        held = std::move(*event);
        held_bytes = message.size();
    }
}

// Bounds name lookup, connect, TLS and handshake by one limit.
struct Deadline {
    asio::steady_timer timer;
    bool expired = false;
    template <class Cancel>
    Deadline(asio::io_context& io, std::chrono::milliseconds limit, Cancel cancel) : timer(io, limit) {
        // The handler keeps `this`, so a Deadline has to stay where it was built.
        timer.async_wait([this, cancel](beast::error_code ec) {
            // A cancelled wait still completes, with an error. It must neither mark the attempt as
            // expired nor cancel a socket that is now in use.
            if (ec) return;
            expired = true;
            cancel();
        });
    }
};

// Runs a chain of handlers: name lookup, connect, the stream's own handshake, then the websocket
// upgrade. Each step starts the next, and either the first error or the end of the upgrade reaches
// finish, which ends the loop below.
std::expected<void, Failure> handshake(asio::io_context& io, Socket& ws, tcp::resolver& resolver, const Endpoint& at,
                                       std::chrono::milliseconds limit) {
    auto& lowest = beast::get_lowest_layer(ws);
    Deadline deadline(io, limit, [&] {
        resolver.cancel();
        lowest.cancel();
    });
    beast::error_code error;
    bool done = false;
    auto finish = [&](beast::error_code ec) {
        error = ec;
        done = true;
    };
    resolver.async_resolve(at.host, at.port, [&](beast::error_code ec, tcp::resolver::results_type found) {
        if (ec) return finish(ec);
        lowest.async_connect(found, [&](beast::error_code ec, const tcp::endpoint&) {
            if (ec) return finish(ec);
            // Copied into the next handler, because this handler's locals are gone by the time
            // that one runs.
            auto upgrade = [&] {
                ws.async_handshake(at.host + ":" + at.port, at.target, [&](beast::error_code ec) { finish(ec); });
            };
            ws.next_layer().async_handshake(asio::ssl::stream_base::client, [&, upgrade](beast::error_code ec) {
                if (ec) return finish(ec);
                upgrade();
            });
        });
    });
    // run_one takes one handler at a time, so the loop ends as soon as `done` is set. On expiry
    // the cancelled step completes with an error and arrives by the same route.
    while (!done) {
        io.restart();
        if (io.run_one() == 0) break;
    }
    deadline.timer.cancel();
    // Checked before `error`, which after an expiry would only say that the operation was
    // cancelled.
    if (deadline.expired) return std::unexpected("the connection timed out");
    if (!done) return std::unexpected("the connection did not finish");
    if (error) return std::unexpected(error.message());
    return {};
}

// Has to come before the handshake, because the authorization header goes out with the upgrade
// request. The decorator holds its own copy of the text.
void prepare(Socket& ws, const std::string& authorization) {
    ws.read_message_max(kMaxMessage);
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
    timeouts.handshake_timeout = std::chrono::seconds(30);  // the attempt's own deadline is shorter
    ws.set_option(timeouts);
    ws.set_option(websocket::stream_base::decorator(
        [authorization](websocket::request_type& request) { request.set(beast::http::field::authorization, authorization); }));
}

// One attempt: connect, then serve the connection until it ends. Gives the failure when no
// connection opened.
std::expected<Served, Failure> attempt(client::Client& client, const client::Result<std::string>& path,
                                       EventQueue& events, StatusCell& status, const Stop& stop,
                                       const LiveTiming& timing) {
    // A path that could not be filled in fails here on each attempt, so run logs and retries it
    // like any other failure.
    if (!path) return std::unexpected(reason(path.error()));
    (void)client.game_session();  // renews a refused token, so the next line finds a fresh one
    const auto token = client.access_token();
    if (!token) return std::unexpected("signed out");
    const std::string url = link_url(client.base_url(), *path);
    auto at = split_url(url);
    if (!at) return std::unexpected(std::move(at.error()));
    if (!at->tls) {
        // Plain links only to this computer, by the HTTP client's rule and words.
        if (auto refusal = client::refuse_url("http://" + url.substr(5))) return std::unexpected(reason(*refusal));
    }
    // A line break in the token could end the header early and start another, so a token with
    // control characters stops the attempt before the header text is built.
    if (!client::header_value_ok(token->reveal())) return std::unexpected("bad token");
    const std::string authorization = "Bearer " + token->reveal();
    const auto limit = client.settings().timeout;

    // Declared first so that it is destroyed last: the resolver, the socket and their pending
    // handlers depend on it.
    asio::io_context io;
    tcp::resolver resolver(io);
    if (!at->tls) {
        Socket ws{beast::tcp_stream(io)};
        prepare(ws, authorization);
        if (auto opened = handshake(io, ws, resolver, *at, limit); !opened) return std::unexpected(opened.error());
        return serve_connection(io, ws, events, status, stop, timing);
    }
    asio::ssl::context tls(asio::ssl::context::tls_client);
    platform::add_system_roots(SSL_CTX_get_cert_store(tls.native_handle()));
    // The anchor joins the system roots and does not replace them. One that cannot be loaded fails
    // the attempt.
    if (const auto& anchor = client.settings().trust_anchor) {
        beast::error_code ec;
        tls.add_certificate_authority(asio::buffer(*anchor), ec);
        if (ec) return std::unexpected("the trust anchor is unusable: " + ec.message());
    }
    tls.set_verify_mode(asio::ssl::verify_peer);
    Socket ws(beast::tcp_stream(io), tls);
    auto& secure = *ws.next_layer().tls();
    // verify_peer alone would accept a valid certificate issued for another host; this ties it to
    // the host that was asked for. Both this callback and the server name below must be set before
    // the handshake, which uses them.
    secure.set_verify_callback(asio::ssl::host_name_verification(at->host));
    if (!SSL_set_tlsext_host_name(secure.native_handle(), at->host.c_str())) {
        return std::unexpected("the server name could not be set");
    }
    prepare(ws, authorization);
    if (auto opened = handshake(io, ws, resolver, *at, limit); !opened) return std::unexpected(opened.error());
    return serve_connection(io, ws, events, status, stop, timing);
}

}  // namespace

// The wait grows by one step per attempt up to the cap. With a 2 s step and a 5 s cap, attempts 1
// and 2 wait 2 s and 4 s; attempt 3 reaches 5000 / 2000 + 1 = 3 and gets the cap without a
// multiplication. A step of 0 skips the division and gives no wait.
std::chrono::milliseconds backoff(std::uint32_t attempt, const LiveTiming& timing) {
    const auto cap = timing.backoff_cap.count();
    const auto step = timing.backoff_step.count();
    if (step > 0 && attempt >= cap / step + 1) return timing.backoff_cap;
    return std::chrono::milliseconds(std::min<std::int64_t>(static_cast<std::int64_t>(attempt) * step, cap));
}

// Restarts the count at 1 only after a connection that delivered something and lasted at least the
// backoff cap. With a cap of 30 s, a delivering connection of 10 s takes the count from 4 to 5,
// while one of 40 s takes it to 1. The count stops at its largest value, since wrapping to 0 would
// remove the wait.
std::uint32_t next_attempt(std::uint32_t previous, Served served, const LiveTiming& timing) {
    // A server that opens and fails at once must not earn the shortest wait again.
    if (served.delivered && served.lasted >= timing.backoff_cap) return 1;
    return previous == std::numeric_limits<std::uint32_t>::max() ? previous : previous + 1;
}

// Tells push whether a newer event of the same type may take this one's place. The payload has to
// be present. A search that already has a matchId is not replaceable, so a later search update
// cannot push it out of the queue.
bool replaceable(const LiveEvent& event) {
    namespace type = zorv_server_api::live_type;
    const std::string_view t = event.type;
    if (t == type::lobby) return event.lobby.has_value();
    if (t == type::matchmaking) return event.search && !event.search->matchId;
    if (t == type::match_ready || t == type::match_turn) return event.match.has_value();
    return false;
}

EventQueue::EventQueue(QueueLimits limits) : limits_(limits) {}

// Waits up to `patience` for room. The event is moved from only on Queued; after Full or Closed
// the caller still has it and may offer it again.
EventQueue::Push EventQueue::push(LiveEvent& event, std::size_t bytes, std::chrono::milliseconds patience) {
    std::optional<LiveEvent> replaced;  // destroyed outside the lock
    std::unique_lock lock(mutex_);
    if (closed_) return Push::Closed;
    const bool whole = replaceable(event);
    if (whole) {
        const auto older = std::find_if(held_.begin(), held_.end(),
                                        [&](const Held& h) { return h.replaceable && h.event.type == event.type; });
        // The older event leaves even if the wait for room then fails, so after Full the caller
        // must offer the new one again or that state is lost. The new event goes to the back, not
        // into the older one's place.
        if (older != held_.end()) {
            bytes_ -= older->bytes;
            replaced = std::move(older->event);
            held_.erase(older);
        }
    }
    // An empty queue takes an event of any byte size, since one above the limit could otherwise
    // never pass. With a limit of 100 bytes and 60 held, an event of 50 waits, because 110 is too
    // many.
    const auto room = [&] {
        return closed_ || (held_.size() < limits_.events && (held_.empty() || bytes_ + bytes <= limits_.bytes));
    };
    if (!room_.wait_for(lock, patience, room)) return Push::Full;
    // Closing also ends the wait, so this is asked again before anything is queued.
    if (closed_) return Push::Closed;
    held_.push_back(Held{std::move(event), bytes, whole});
    bytes_ += bytes;
    most_held_ = std::max(most_held_, held_.size());
    return Push::Queued;
}

// Takes up to `most` events, oldest first. A waiting push is woken only after the lock is
// released, so it does not run straight into it.
std::vector<LiveEvent> EventQueue::drain(std::size_t most) {
    std::vector<LiveEvent> out;
    {
        std::lock_guard lock(mutex_);
        const std::size_t n = std::min(most, held_.size());
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(std::move(held_.front().event));
            bytes_ -= held_.front().bytes;
            held_.pop_front();
        }
    }
    if (!out.empty()) room_.notify_all();
    return out;
}

std::size_t EventQueue::size() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

// A high-water mark: neither drain nor close lowers it.
std::size_t EventQueue::most_held() const {
    std::lock_guard lock(mutex_);
    return most_held_;
}

// Drops the events not yet drained and wakes a waiting push, which then gives Closed, as later
// pushes do. Nothing here opens the queue again.
void EventQueue::close() {
    std::deque<Held> left;  // destroyed outside the lock
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        left.swap(held_);
        bytes_ = 0;
    }
    room_.notify_all();
}

std::string link_url(std::string_view base_url, std::string_view path) {
    std::string url(base_url);
    if (const auto at = url.find("http://"); at != std::string::npos) url.replace(at, 7, "ws://");
    if (const auto at = url.find("https://"); at != std::string::npos) url.replace(at, 8, "wss://");
    url += path;
    return url;
}

void set(StatusCell& cell, LinkStatus status) {
    std::lock_guard lock(cell.mutex);
    cell.value = status;
}

// Ended connections and failed attempts both pass through the same wait. The flag is checked
// around each long step but not during the sleep, so a thread that was let go may linger for one
// wait before it reports stopped.
void run(std::shared_ptr<client::Client> client, client::Result<std::string> path,
         std::shared_ptr<EventQueue> events, std::shared_ptr<StatusCell> status, std::shared_ptr<Stop> stop,
         LiveTiming timing) {
    std::uint32_t attempts = 0;
    const std::string shown = path ? *path : std::string("a refused path");
    for (;;) {
        if (stop->load()) break;
        auto opened = attempt(*client, path, *events, *status, *stop, timing);
        if (!opened) engine::log::warn(kTarget, "live link to {} failed: {}", shown, opened.error());
        attempts = next_attempt(attempts, opened.value_or(Served{}), timing);
        if (stop->load()) break;
        set(*status, LinkStatus::reconnecting(attempts));
        std::this_thread::sleep_for(backoff(attempts, timing));
        if (stop->load()) break;
    }
    set(*status, LinkStatus::stopped());
}

LiveLink::LiveLink(std::shared_ptr<StatusCell> status, std::shared_ptr<Stop> stop, std::shared_ptr<EventQueue> events)
    : status_(std::move(status)), stop_(std::move(stop)), events_(std::move(events)) {}

// Makes a link without a thread: the events are queued up front, counted as 0 bytes each, and the
// status changes only through other holders of the cell.
LiveLink LiveLink::with_status(std::shared_ptr<StatusCell> status, std::vector<LiveEvent> events) {
    // Room for all of them: a test's events are never left out.
    auto queue = std::make_shared<EventQueue>(QueueLimits{
        .events = std::max(kQueueCapacity, events.size()), .bytes = std::numeric_limits<std::size_t>::max()});
    for (auto& e : events) queue->push(e, 0);
    return LiveLink(std::move(status), std::make_shared<Stop>(false), std::move(queue));
}

// The thread takes over the client and the path but gets copies of the three shared pointers,
// because the returned link needs them too. Nothing joins it; it ends through the stop flag.
LiveLink LiveLink::follow(std::shared_ptr<client::Client> client, client::Result<std::string> path,
                          LiveTiming timing) {
    auto events = std::make_shared<EventQueue>();
    auto status = std::make_shared<StatusCell>();
    auto stop = std::make_shared<Stop>(false);
    try {
        std::thread(run, std::move(client), std::move(path), events, status, stop, timing).detach();
    } catch (const std::system_error&) {
        engine::fail("a live link's thread could not start");
    }
    return LiveLink(std::move(status), std::move(stop), std::move(events));
}

LiveLink LiveLink::matchmaking(std::shared_ptr<client::Client> client, LiveTiming timing) {
    return follow(std::move(client), std::string(client::paths::matchmaking_live), timing);
}

// The flag is set before the queue closes. run checks the flag after push has reported Closed, and
// in the other order it could still find false and go on to reconnect.
void LiveLink::let_go() {
    if (stop_) stop_->store(true);
    // Also wakes a thread waiting for room.
    if (events_) events_->close();
}

// The link held so far is let go first, or its thread would run on without an owner. The source is
// left with null pointers, which let_go, drain and status allow for.
LiveLink& LiveLink::operator=(LiveLink&& other) noexcept {
    if (this != &other) {
        let_go();
        status_ = std::move(other.status_);
        stop_ = std::move(other.stop_);
        events_ = std::move(other.events_);
    }
    return *this;
}

// Only signals the thread and does not wait for it, so destroying a link does not block on the
// network.
LiveLink::~LiveLink() { let_go(); }

std::vector<LiveEvent> LiveLink::drain() {
    if (!events_) return {};
    return events_->drain();
}

LinkStatus LiveLink::status() const {
    if (!status_) return LinkStatus::stopped();
    std::lock_guard lock(status_->mutex);
    return status_->value;
}

}  // namespace zorv_game::net::live
