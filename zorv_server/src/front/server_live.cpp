// Live links: the upgrade of a request on a live path, the channel it follows, and the two
// halves of the link (the client's pings in, the hub's texts and the pongs out, in order).

#include "front/server_front.hpp"

#include <boost/beast/websocket/ssl.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <deque>
#include <optional>

#include "engine/log.hpp"

namespace zorv_server::front {

// GCC 12 takes asio's recycled coroutine frames for a new/delete mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Texts waiting on one link past this many mean its client stopped reading: the link closes.
constexpr std::size_t kQueuedFrames = 1024;
constexpr int kBusyRetries = 3;
// A game window follows up to three channels at once; this leaves room for several windows and
// for links a client has not yet seen closed.
constexpr std::size_t kLinksPerAccount = 16;

const ApiError kTooManyLinks{429, "too_many_links",
                             "This account has too many live links open. Close another game window first."};

// RFC 6455: the codes a close frame may carry; beast lets 5000 and above through.
bool close_code_allowed(std::uint16_t code) { return code < 5000; }

// What a link's client sent in the current second of the server's clock.
class Budget {
public:
    Budget(const Limits& limits, const Clock& clock) : limits_(limits), clock_(clock), second_(clock.now()) {}
    // Counts one frame of `bytes`; false once the second's frames or bytes are past the limits.
    bool take(std::size_t bytes) {
        const Time now = clock_.now();
        if (now - second_ >= std::chrono::seconds(1)) {
            second_ = now;
            frames_ = 0;
            bytes_ = 0;
        }
        ++frames_;
        bytes_ += bytes;
        return frames_ <= limits_.link_frames && bytes_ <= limits_.link_bytes;
    }

private:
    const Limits& limits_;
    const Clock& clock_;
    Time second_;
    std::size_t frames_ = 0;
    std::size_t bytes_ = 0;
};

// One link's outgoing side. Touched on the connection's strand only.
struct Link {
    explicit Link(asio::any_io_executor strand) : wake(std::move(strand)) {}
    std::deque<std::string> out;
    asio::steady_timer wake;  // cancelled to wake the writer
    std::optional<websocket::close_code> closing;
    // The link's right ended: the texts queued before go out, then the close.
    std::optional<std::uint16_t> ending;
    bool close_sent = false;  // a close frame was begun, by the writer or for the peer's
    std::function<void()> cut;  // drops the socket
    bool done = false;
    std::optional<Budget> budget;  // what the client may still send this second
};

void queue(Link& link, std::string text) {
    if (link.done || link.closing || link.ending) return;
    if (link.out.size() >= kQueuedFrames) {
        // A client this far behind is not reading: a close frame would queue behind the rest.
        link.done = true;
        link.out.clear();
        if (link.cut) link.cut();
    } else {
        link.out.push_back(std::move(text));
    }
    link.wake.cancel();
}

class Subscription {
public:
    Subscription(live::Hub& hub, std::uint64_t handle) : hub_(hub), handle_(handle) {}
    ~Subscription() { hub_.unsubscribe(handle_); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    live::Hub& hub_;
    std::uint64_t handle_;
};

struct Followed {
    Caller caller;
    std::string channel;
};

// The channel the caller may follow on this path, looked up in a read of its own.
std::expected<Followed, ApiError> channel_of(Front& front, const live::LiveRoute& route, const Request& request,
                                             const std::vector<std::string>& params) {
    for (int attempt = 0;; ++attempt) {
        try {
            auto tx = front.store->begin(store::Mode::Read);
            auto caller = authenticate(*tx, request.authorization, front.clock->now());
            if (!caller) return std::unexpected(caller.error());
            auto channel = route.channel(*tx, *caller, params);
            if (!channel) return std::unexpected(channel.error());
            tx->commit();
            return Followed{std::move(*caller), std::move(*channel)};
        } catch (const store::Busy&) {
            if (attempt >= kBusyRetries) return std::unexpected(server_busy());
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "GET {} failed: {}", route.pattern, e.what());
            return std::unexpected(ApiError::internal());
        } catch (...) {
            engine::log::error(kLogTarget, "GET {} failed with an unknown exception", route.pattern);
            return std::unexpected(ApiError::internal());
        }
    }
}

using Socket = websocket::stream<Stream>;

void note_over_budget(Front& front, Stream& stream) {
    beast::error_code ec;
    const auto peer = beast::get_lowest_layer(stream).socket().remote_endpoint(ec);
    front.refusals.note(ec ? std::string("-") : peer.address().to_string(),
                        fmt::format("a live link's frames: past {} or {} bytes in a second",
                                    front.options.limits.link_frames, front.options.limits.link_bytes));
}

// While a link's socket is corked the system keeps what is written to it, up to a full packet,
// until it is uncorked: texts queued together go out together. Uncorked when it goes.
class Cork {
public:
    explicit Cork(Socket& ws) : ws_(ws) {}
    ~Cork() { hold(false); }
    Cork(const Cork&) = delete;
    Cork& operator=(const Cork&) = delete;

    void hold(bool on) {
        if (on == on_) return;
        on_ = on;
        const int value = on ? 1 : 0;
        ::setsockopt(beast::get_lowest_layer(ws_).socket().native_handle(), IPPROTO_TCP, TCP_CORK, &value,
                     sizeof value);
    }

private:
    Socket& ws_;
    bool on_ = false;
};

awaitable<void> write_link(std::shared_ptr<Socket> ws, std::shared_ptr<Link> link) {
    beast::error_code ec;
    Cork cork(*ws);
    while (!link->done) {
        if (link->out.empty() || link->closing) cork.hold(false);
        if (link->closing || (link->ending && link->out.empty())) {
            link->close_sent = true;
            const websocket::close_reason reason =
                link->closing ? websocket::close_reason(*link->closing) : websocket::close_reason(*link->ending);
            co_await ws->async_close(reason, asio::redirect_error(asio::use_awaitable, ec));
            co_return;
        }
        if (link->out.empty()) {
            link->wake.expires_at(asio::steady_timer::time_point::max());
            co_await link->wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        const std::string text = std::move(link->out.front());
        link->out.pop_front();
        if (!link->out.empty()) cork.hold(true);
        ws->text(true);
        co_await ws->async_write(asio::buffer(text), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
    }
}

}  // namespace

awaitable<void> serve_live(Front& front, Stream stream, Message message, Request request, Registration& registration,
                           std::size_t live, std::vector<std::string> params) {
    const auto started = std::chrono::steady_clock::now();
    const live::LiveRoute& route = front.live_routes[live];
    const Limits& limits = front.options.limits;
    Conn& conn = registration.conn();

    // An end heard after this was counted cannot have been missed by the check below.
    const std::uint64_t endings = front.hub.endings();
    auto followed = channel_of(front, route, request, params);
    if (!followed) {
        CloseHook hook(conn, beast::get_lowest_layer(stream));
        log_request(request.peer, request.method, route.pattern, followed.error().status, started);
        co_await last_reply(front, stream, error_reply(followed.error()), message.version());
        co_return;
    }

    auto ws = std::make_shared<Socket>(std::move(stream));
    CloseHook hook(conn, beast::get_lowest_layer(*ws));
    beast::get_lowest_layer(*ws).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = limits.request_time;
    // A quiet client is pinged at half the idle time and dropped when it does not answer.
    timeouts.idle_timeout = limits.idle_time;
    timeouts.keep_alive_pings = true;
    ws->set_option(timeouts);
    ws->read_message_max(limits.frame_bytes);
    // Each text as one frame, in one write: beast would cut one past 4 KB into frames written one by one.
    ws->auto_fragment(false);

    // The link follows its channel before the client hears the upgrade answered: from then on
    // the client may act on the link being there, and an event sent meanwhile waits queued.
    auto link = std::make_shared<Link>(ws->get_executor());
    auto subscriber = std::make_shared<live::Subscriber>();
    subscriber->send = [weak = std::weak_ptr<Link>(link), strand = ws->get_executor()](std::string text) {
        asio::post(strand, [weak, text = std::move(text)]() mutable {
            if (auto open = weak.lock()) queue(*open, std::move(text));
        });
    };
    subscriber->end = [weak = std::weak_ptr<Link>(link), strand = ws->get_executor()](std::uint16_t code) {
        asio::post(strand, [weak, code] {
            auto open = weak.lock();
            if (!open || open->ending) return;
            open->ending = code;
            open->wake.cancel();
        });
    };
    subscriber->account_id = followed->caller.account_id;
    subscriber->sign_in_id = followed->caller.sign_in_id;
    std::optional<Subscription> subscription;
    subscription.emplace(front.hub, front.hub.subscribe(followed->channel, std::move(subscriber)));
    std::optional<ApiError> refusal;
    if (front.hub.links_of(followed->caller.account_id) > kLinksPerAccount) {
        front.refusals.note(request.peer, fmt::format("a live link: its account has {} open already", kLinksPerAccount));
        refusal = kTooManyLinks;
    } else if (front.hub.endings() != endings) {
        // A right that ended while it was checked: checked again, now that an end would reach the link.
        if (auto again = channel_of(front, route, request, params); !again) refusal = again.error();
    }
    if (refusal) {
        subscription.reset();
        log_request(request.peer, request.method, route.pattern, refusal->status, started);
        co_await last_reply(front, ws->next_layer(), error_reply(*refusal), message.version());
        co_return;
    }
    const matches::HeldLink held(front.runner, followed->channel, followed->caller.account_id);
    beast::error_code ec;
    co_await ws->async_accept(message, asio::redirect_error(asio::use_awaitable, ec));
    log_request(request.peer, request.method, route.pattern, ec ? 400 : 101, started);
    if (ec) co_return;

    link->cut = [&socket = *ws] {
        beast::error_code ignored;
        beast::get_lowest_layer(socket).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(socket).close();
    };
    link->budget.emplace(limits, *front.clock);
    // A close frame with a code no endpoint may send is a protocol error, not a close to echo.
    ws->control_callback([&socket = *ws, &link = *link, &front](websocket::frame_type kind, beast::string_view payload) {
        // Pings and pongs cost as much as texts: a flood of them is closed the same way.
        if (kind != websocket::frame_type::close && !link.budget->take(payload.size()) && !link.close_sent) {
            link.close_sent = true;
            link.done = true;
            link.wake.cancel();
            note_over_budget(front, socket.next_layer());
            socket.async_close(websocket::close_code::policy_error, [](beast::error_code) {});
            return;
        }
        if (kind != websocket::frame_type::close) return;
        link.done = true;
        link.wake.cancel();
        if (link.close_sent || close_code_allowed(socket.reason().code)) return;
        link.close_sent = true;
        socket.async_close(websocket::close_code::protocol_error, [](beast::error_code) {});
    });
    conn.go_away = [&link = *link](websocket::close_code code) {
        if (!link.closing) link.closing = code;
        link.wake.cancel();
    };
    // A stop that came during the upgrade found no link to close yet.
    if (front.stopping) conn.go_away(websocket::close_code::going_away);
    asio::co_spawn(ws->get_executor(), write_link(ws, link), log_ending);

    front.enter(conn, Stage::Live);

    // Frame by frame, so a message sent in a thousand fragments costs a thousand of the budget.
    beast::flat_buffer buffer;
    for (;;) {
        const std::size_t n = co_await ws->async_read_some(buffer, limits.frame_bytes,
                                                           asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        if (!link->budget->take(n)) {
            if (!link->close_sent) {
                link->close_sent = true;
                note_over_budget(front, ws->next_layer());
                // The close reads what still comes until the client answers it; it holds the link.
                ws->async_close(websocket::close_code::policy_error, [ws](beast::error_code) {});
            }
            break;
        }
        if (!ws->is_message_done()) continue;
        if (ws->got_text())
            if (auto pong = live::answer_ping(beast::buffers_to_string(buffer.data()))) queue(*link, std::move(*pong));
        buffer.clear();
    }
    conn.go_away = nullptr;
    link->cut = nullptr;
    link->done = true;
    link->wake.cancel();
}

#pragma GCC diagnostic pop

}  // namespace zorv_server::front
