// Live links: the upgrade of a request on a live path, the channel it follows, and the two
// halves of the link (the client's pings in, the hub's texts and the pongs out, in order).

#include "server_front.hpp"

#include <boost/beast/websocket/ssl.hpp>

#include <deque>

#include "engine/log.hpp"

namespace zorv_server::front {

namespace {

// Texts waiting on one link past this many mean its client stopped reading: the link closes.
constexpr std::size_t kQueuedFrames = 1024;
constexpr int kBusyRetries = 3;

// One link's outgoing side. Touched on the connection's strand only.
struct Link {
    explicit Link(asio::any_io_executor strand) : wake(std::move(strand)) {}
    std::deque<std::string> out;
    asio::steady_timer wake;  // cancelled to wake the writer
    std::optional<websocket::close_code> closing;
    std::function<void()> cut;  // drops the socket
    bool done = false;
};

void queue(Link& link, std::string text) {
    if (link.done || link.closing) return;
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

// The channel the caller may follow on this path, looked up in a read of its own.
std::expected<std::string, ApiError> channel_of(Front& front, const live::LiveRoute& route, const Request& request,
                                                const std::vector<std::string>& params, std::string& account) {
    for (int attempt = 0;; ++attempt) {
        try {
            auto tx = front.store->begin(store::Mode::Read);
            const auto caller = authenticate(*tx, request.authorization, front.clock->now());
            if (!caller) return std::unexpected(caller.error());
            account = caller->account_id;
            auto channel = route.channel(*tx, *caller, params);
            if (channel) tx->commit();
            return channel;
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

template <class Socket>
awaitable<void> write_link(std::shared_ptr<Socket> ws, std::shared_ptr<Link> link) {
    beast::error_code ec;
    while (!link->done) {
        if (link->closing) {
            co_await ws->async_close(*link->closing, asio::redirect_error(asio::use_awaitable, ec));
            co_return;
        }
        if (link->out.empty()) {
            link->wake.expires_at(asio::steady_timer::time_point::max());
            co_await link->wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        const std::string text = std::move(link->out.front());
        link->out.pop_front();
        ws->text(true);
        co_await ws->async_write(asio::buffer(text), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
    }
}

template <class Stream>
awaitable<void> serve_link(Front& front, Stream stream, Message message, Request request, Registration& registration,
                           std::size_t live, std::vector<std::string> params) {
    const auto started = std::chrono::steady_clock::now();
    const live::LiveRoute& route = front.live_routes[live];
    const Limits& limits = front.options.limits;
    Conn& conn = registration.conn();

    std::string account;
    const auto channel = channel_of(front, route, request, params, account);
    if (!channel) {
        CloseHook hook(conn, beast::get_lowest_layer(stream));
        log_request(request.method, route.pattern, channel.error().status, started);
        co_await last_reply(front, stream, error_reply(channel.error()), message.version());
        co_return;
    }

    using Socket = websocket::stream<Stream>;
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

    // The link follows its channel before the client hears the upgrade answered: from then on
    // the client may act on the link being there, and an event sent meanwhile waits queued.
    auto link = std::make_shared<Link>(ws->get_executor());
    auto subscriber = std::make_shared<live::Subscriber>();
    subscriber->send = [weak = std::weak_ptr<Link>(link), strand = ws->get_executor()](std::string text) {
        asio::post(strand, [weak, text = std::move(text)]() mutable {
            if (auto open = weak.lock()) queue(*open, std::move(text));
        });
    };
    const Subscription subscription(front.hub, front.hub.subscribe(*channel, std::move(subscriber)));
    const matches::HeldLink held(front.runner, *channel, account);
    beast::error_code ec;
    co_await ws->async_accept(message, asio::redirect_error(asio::use_awaitable, ec));
    log_request(request.method, route.pattern, ec ? 400 : 101, started);
    if (ec) co_return;

    link->cut = [&socket = *ws] {
        beast::error_code ignored;
        beast::get_lowest_layer(socket).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(socket).close();
    };
    conn.go_away = [&link = *link](websocket::close_code code) {
        if (!link.closing) link.closing = code;
        link.wake.cancel();
    };
    // A stop that came during the upgrade found no link to close yet.
    if (front.stopping) conn.go_away(websocket::close_code::going_away);
    asio::co_spawn(ws->get_executor(), write_link(ws, link), log_ending);

    for (;;) {
        beast::flat_buffer buffer;
        co_await ws->async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        if (!ws->got_text()) continue;
        if (auto pong = live::answer_ping(beast::buffers_to_string(buffer.data()))) queue(*link, std::move(*pong));
    }
    conn.go_away = nullptr;
    link->cut = nullptr;
    link->done = true;
    link->wake.cancel();
}

}  // namespace

awaitable<void> serve_live(Front& front, PlainStream&& stream, Message&& message, Request&& request,
                           Registration& registration, std::size_t live, std::vector<std::string>&& params) {
    return serve_link(front, std::move(stream), std::move(message), std::move(request), registration, live,
                      std::move(params));
}

awaitable<void> serve_live(Front& front, TlsStream&& stream, Message&& message, Request&& request,
                           Registration& registration, std::size_t live, std::vector<std::string>&& params) {
    return serve_link(front, std::move(stream), std::move(message), std::move(request), registration, live,
                      std::move(params));
}

}  // namespace zorv_server::front
