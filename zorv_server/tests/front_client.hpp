#pragma once
// Clients for the front's tests: raw bytes out exactly as given, replies read back as the wire
// carried them. Every wait ends by a bound, so a server that never answers fails its test
// instead of hanging it; no test reads the time it took.

#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zorv_server::front_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

inline constexpr std::chrono::milliseconds kBound{10'000};

using WireReply = http::response<http::string_body>;

inline std::string header_of(const WireReply& reply, http::field field) {
    const auto value = reply[field];
    return std::string(value.data(), value.size());
}
inline std::string header_of(const WireReply& reply, std::string_view name) {
    const auto value = reply[beast::string_view(name.data(), name.size())];
    return std::string(value.data(), value.size());
}

// Runs `io` until `done` or the bound; an operation still pending then is ended by `cancel`.
template <class Cancel>
bool run_bounded(asio::io_context& io, const bool& done, std::chrono::milliseconds bound, Cancel cancel) {
    io.restart();
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done && io.run_one_until(until) != 0) {
    }
    if (!done) {
        cancel();
        io.restart();
        io.run();
    }
    return done;
}

// Connects `socket` to the server's loopback port, from the loopback address `from` when one is
// given; true when connected.
inline bool connect_from(tcp::socket& socket, std::uint16_t port, std::string_view from) {
    beast::error_code ec;
    if (!from.empty()) {
        socket.open(tcp::v4(), ec);
        if (!ec) socket.bind(tcp::endpoint(asio::ip::make_address(std::string(from)), 0), ec);
        if (ec) return false;
    }
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    return !ec;
}

// "GET {target} HTTP/1.1" with a Host header, `extra` header lines and the blank line.
inline std::string get(std::string_view target, std::string_view extra = {}) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extra) + "\r\n";
}

// A request with a body and its length.
inline std::string with_body(std::string_view method, std::string_view target, std::string_view headers,
                             std::string_view body) {
    return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           std::string(headers) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

class Client {
public:
    explicit Client(std::uint16_t port) : socket_(io_) { connect(port); }
    // From another loopback address, as 127.0.0.2: the server counts it as another client.
    Client(std::uint16_t port, std::string_view from) : socket_(io_) { connect(port, from); }
    // TLS to the server, the certificate not checked: the test made it a moment ago.
    Client(std::uint16_t port, asio::ssl::context& tls, std::string_view from = {}) : socket_(io_) {
        connect(port, from);
        if (!connected_) return;
        tls_ = std::make_unique<asio::ssl::stream<tcp::socket&>>(socket_, tls);
        bool done = false;
        beast::error_code result;
        tls_->async_handshake(asio::ssl::stream_base::client, [&](beast::error_code ec) {
            result = ec;
            done = true;
        });
        connected_ = run_bounded(io_, done, kBound, [&] { socket_.close(); }) && !result;
    }

    bool connected() const { return connected_; }

    bool send(std::string_view bytes) {
        bool done = false;
        beast::error_code result;
        with_stream([&](auto& stream) {
            asio::async_write(stream, asio::buffer(bytes.data(), bytes.size()), [&](beast::error_code ec, std::size_t) {
                result = ec;
                done = true;
            });
        });
        return run_bounded(io_, done, kBound, [&] { socket_.close(); }) && !result;
    }

    // The next reply; none when the connection ended first (or the bound passed).
    std::optional<WireReply> reply(std::chrono::milliseconds bound = kBound) {
        http::response_parser<http::string_body> parser;
        parser.body_limit(64u << 20);
        bool done = false;
        beast::error_code result;
        with_stream([&](auto& stream) {
            http::async_read(stream, buffer_, parser, [&](beast::error_code ec, std::size_t) {
                result = ec;
                done = true;
            });
        });
        if (!run_bounded(io_, done, bound, [&] { socket_.close(); }) || result) return std::nullopt;
        return parser.release();
    }

    // True when the server ends the connection within the bound; what it sends first is
    // skipped. A bound that passes leaves the connection usable.
    bool closed_within(std::chrono::milliseconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            bool done = false;
            beast::error_code result;
            std::size_t got = 0;
            with_stream([&](auto& stream) {
                stream.async_read_some(buffer_.prepare(4096), [&](beast::error_code ec, std::size_t n) {
                    result = ec;
                    got = n;
                    done = true;
                });
            });
            run_bounded(io_, done, left, [&] { socket_.cancel(); });
            buffer_.commit(got);
            if (result == asio::error::operation_aborted) return false;
            if (result) return true;
        }
    }

private:
    void connect(std::uint16_t port, std::string_view from = {}) {
        connected_ = connect_from(socket_, port, from);
    }

    template <class F>
    void with_stream(F f) {
        if (tls_) {
            f(*tls_);
        } else {
            f(socket_);
        }
    }

    asio::io_context io_;
    tcp::socket socket_;
    std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls_;
    beast::flat_buffer buffer_;
    bool connected_ = false;
};

// A WebSocket client over `Next` (a socket, or TLS over one): the upgrade with an
// authorization header, then text frames.
template <class Next>
class BasicLiveClient {
public:
    static constexpr bool kTls = !std::is_same_v<Next, tcp::socket>;

    // `from`: a loopback address of the client's own, as Client takes it.
    BasicLiveClient(std::uint16_t port, std::string_view target, std::string authorization,
                    std::string_view from = {})
        requires(!kTls)
        : ws_(io_) {
        upgrade(port, target, std::move(authorization), from);
    }
    BasicLiveClient(std::uint16_t port, std::string_view target, std::string authorization, asio::ssl::context& tls)
        requires kTls
        : ws_(io_, tls) {
        upgrade(port, target, std::move(authorization));
    }

    // 101 once upgraded, else the status of the refusal (0 when nothing came back).
    int status() const { return status_; }
    bool open() const { return open_; }

    bool send_text(std::string_view text) {
        bool done = false;
        beast::error_code result;
        ws_.text(true);
        ws_.async_write(asio::buffer(text.data(), text.size()), [&](beast::error_code ec, std::size_t) {
            result = ec;
            done = true;
        });
        return run_bounded(io_, done, kBound, [&] { drop(); }) && !result;
    }

    // The next text; none when the link closed (close_code() tells how) or the bound passed.
    std::optional<std::string> next_text(std::chrono::milliseconds bound = kBound) {
        beast::flat_buffer buffer;
        bool done = false;
        beast::error_code result;
        ws_.async_read(buffer, [&](beast::error_code ec, std::size_t) {
            result = ec;
            done = true;
        });
        if (!run_bounded(io_, done, bound, [&] { drop(); })) return std::nullopt;
        if (result) {
            // A reset may follow the close frame; the frame's code is what tells.
            closed_ = result == websocket::error::closed || ws_.reason().code != websocket::close_code::none;
            return std::nullopt;
        }
        return beast::buffers_to_string(buffer.data());
    }

    // True when the server sent a close frame.
    bool closed() const { return closed_; }
    std::uint16_t close_code() const { return static_cast<std::uint16_t>(ws_.reason().code); }

    void close() { close(websocket::close_code::normal); }
    // Closes with `code`, as sent even when no endpoint may send it; the server's answer is then
    // close_code().
    void close(std::uint16_t code) {
        bool done = false;
        ws_.async_close(websocket::close_reason(code), [&](beast::error_code) { done = true; });
        run_bounded(io_, done, kBound, [&] { drop(); });
    }

private:
    void drop() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).close(ignored);
    }

    void upgrade(std::uint16_t port, std::string_view target, std::string authorization, std::string_view from = {}) {
        beast::error_code ec;
        if (!connect_from(beast::get_lowest_layer(ws_), port, from)) return;
        if constexpr (kTls) {
            bool done = false;
            ws_.next_layer().async_handshake(asio::ssl::stream_base::client, [&](beast::error_code e) {
                ec = e;
                done = true;
            });
            if (!run_bounded(io_, done, kBound, [&] { drop(); }) || ec) return;
        }
        if (!authorization.empty()) {
            ws_.set_option(websocket::stream_base::decorator([authorization](websocket::request_type& request) {
                request.set(http::field::authorization, authorization);
            }));
        }
        bool done = false;
        beast::error_code result;
        ws_.async_handshake(response_, "127.0.0.1", std::string(target), [&](beast::error_code e) {
            result = e;
            done = true;
        });
        run_bounded(io_, done, kBound, [&] { drop(); });
        status_ = static_cast<int>(response_.result_int());
        open_ = done && !result;
    }

    asio::io_context io_;
    websocket::stream<Next> ws_;
    websocket::response_type response_;
    int status_ = 0;
    bool open_ = false;
    bool closed_ = false;
};

using LiveClient = BasicLiveClient<tcp::socket>;
using SecureLiveClient = BasicLiveClient<asio::ssl::stream<tcp::socket>>;

// One request on a connection of its own, `headers` (each ending in CRLF) sent with it and a
// JSON body when there is one; the reply, or an empty one after a failed expectation.
inline WireReply call(std::uint16_t port, std::string_view method, const std::string& target,
                      const std::string& headers, std::string_view body = {}) {
    Client client(port);
    const std::string all = headers + (body.empty() ? "" : "Content-Type: application/json\r\n");
    const std::string request =
        method == "GET" ? get(target, headers) : with_body(method, target, all, body);
    EXPECT_TRUE(client.connected() && client.send(request)) << method << " " << target;
    auto reply = client.reply();
    EXPECT_TRUE(reply.has_value()) << method << " " << target;
    return reply ? std::move(*reply) : WireReply{};
}

}  // namespace zorv_server::front_test
