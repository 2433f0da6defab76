// The test clients' sockets, TLS and WebSocket streams, compiled once for every test file.

#include "front_client.hpp"

#include "front_socket.hpp"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <utility>

#include "account_records/auth.hpp"
#include "boost_network/stream.hpp"

namespace zorv_server::front_test {

namespace websocket = beast::websocket;

// A missing field gives an empty string, so the result does not tell an absent header from an
// empty one.
std::string header_of(const WireReply& reply, http::field field) {
    const auto value = reply[field];
    return std::string(value.data(), value.size());
}
std::string header_of(const WireReply& reply, std::string_view name) {
    const auto value = reply[beast::string_view(name.data(), name.size())];
    return std::string(value.data(), value.size());
}
std::string code_of(const WireReply& reply) {
    return auth_api::Error::from_reply(reply.result_int(), reply.body()).code;
}

bool connect_from(tcp::socket& socket, std::uint16_t port, std::string_view from) {
    beast::error_code ec;
    if (!from.empty()) {
        socket.open(tcp::v4(), ec);
        if (!ec) socket.bind(tcp::endpoint(asio::ip::make_address(std::string(from)), 0), ec);
        if (ec) return false;
    }
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    return !ec;
}

// extra holds whole header lines, each with its own CRLF; the CRLF added last is the blank line
// that ends the headers.
std::string get(std::string_view target, std::string_view extra) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extra) + "\r\n";
}

// Content-Length is written even for an empty body, as 0, and directly follows headers, so headers
// must be empty or end in CRLF.
std::string with_body(std::string_view method, std::string_view target, std::string_view headers,
                      std::string_view body) {
    return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           std::string(headers) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// ---- Client ------------------------------------------------------------------------------

struct Client::Impl {
    Impl() : socket(io) {}

    // The plain and TLS streams are different types, so f is compiled for both and has to take its
    // argument generically.
    template <class F>
    void with_stream(F f) {
        if (tls) {
            f(*tls);
        } else {
            f(socket);
        }
    }

    // io is declared first so that it is destroyed last, after the socket that runs on it. tls
    // holds only a reference to socket and so has to stay below it.
    asio::io_context io;
    tcp::socket socket;
    std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls;
    // Kept across calls: bytes read past the end of one reply are the start of the next.
    beast::flat_buffer buffer;
    bool connected = false;
};

Client::Client(std::uint16_t port) : Client(port, std::string_view{}) {}

// A failed connection does not throw; it is kept for connected() to report.
Client::Client(std::uint16_t port, std::string_view from) : impl_(std::make_unique<Impl>()) {
    impl_->connected = connect_from(impl_->socket, port, from);
}

// Connects over TCP first, then shakes hands on the same socket. A failed handshake turns
// connected back to false, so connected() covers both steps.
Client::Client(std::uint16_t port, asio::ssl::context& tls, std::string_view from) : Client(port, from) {
    auto& s = *impl_;
    if (!s.connected) return;
    s.tls = std::make_unique<asio::ssl::stream<tcp::socket&>>(s.socket, tls);
    bool done = false;
    beast::error_code result;
    s.tls->async_handshake(asio::ssl::stream_base::client, [&](beast::error_code ec) {
        result = ec;
        done = true;
    });
    s.connected = run_bounded(s.io, done, kBound, [&] { s.socket.close(); }) && !result;
}

// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
Client::~Client() = default;

bool Client::connected() const { return impl_->connected; }

// Sends the bytes exactly as given, so a test can send half a request. True means they were
// written, not that the server has read them.
bool Client::send(std::string_view bytes) {
    auto& s = *impl_;
    bool done = false;
    beast::error_code result;
    s.with_stream([&](auto& stream) {
        // The bytes are not copied and the handler writes to locals, so both must outlive the
        // operation; closing the socket makes a pending write end with an error.
        asio::async_write(stream, asio::buffer(bytes.data(), bytes.size()), [&](beast::error_code ec, std::size_t) {
            result = ec;
            done = true;
        });
    });
    return run_bounded(s.io, done, kBound, [&] { s.socket.close(); }) && !result;
}

// Gives nullopt on a timeout or a read error. Running out of time closes the socket, so the client
// is of no use afterwards, unlike after closed_within().
std::optional<WireReply> Client::reply(std::chrono::milliseconds bound) {
    auto& s = *impl_;
    http::response_parser<http::string_body> parser;
    // 64 MiB, above the parser's default limit, and set before the read starts.
    parser.body_limit(64u << 20);
    bool done = false;
    beast::error_code result;
    s.with_stream([&](auto& stream) {
        http::async_read(stream, s.buffer, parser, [&](beast::error_code ec, std::size_t) {
            result = ec;
            done = true;
        });
    });
    if (!run_bounded(s.io, done, bound, [&] { s.socket.close(); }) || result) return std::nullopt;
    return parser.release();
}

// Reads until an error shows that the connection has ended. The deadline is fixed once and the
// time left worked out anew each round, so a server that keeps sending cannot stretch it.
bool Client::closed_within(std::chrono::milliseconds bound) {
    auto& s = *impl_;
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        bool done = false;
        beast::error_code result;
        std::size_t got = 0;
        s.with_stream([&](auto& stream) {
            stream.async_read_some(s.buffer.prepare(4096), [&](beast::error_code ec, std::size_t n) {
                result = ec;
                got = n;
                done = true;
            });
        });
        // Cancels instead of closing: the connection has to survive a false answer, as when a test
        // checks for 300ms that it is still open and later that it has closed.
        run_bounded(s.io, done, left, [&] { s.socket.cancel(); });
        // Anything that did arrive stays in the buffer for a later reply().
        s.buffer.commit(got);
        // The abort comes from the cancel above, so the peer has not closed. It is tested before
        // the general case, which takes an end of stream or a reset as closed.
        if (result == asio::error::operation_aborted) return false;
        if (result) return true;
    }
}

// ---- LiveClient --------------------------------------------------------------------------

// A WebSocket link, over a plain connection or TLS.
struct LiveClient::Impl {
    Impl(std::uint16_t port, std::string_view target, std::string authorization, std::string_view from)
        : ws_(beast::tcp_stream(io_)) {
        upgrade(port, target, std::move(authorization), from);
    }
    Impl(std::uint16_t port, std::string_view target, std::string authorization, asio::ssl::context& tls)
        : ws_(beast::tcp_stream(io_), tls) {
        upgrade(port, target, std::move(authorization));
    }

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

    // Returns one whole message. A timeout drops the link and leaves closed false; only a failed
    // read can set it.
    std::optional<std::string> next_text(std::chrono::milliseconds bound) {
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
            closed = result == websocket::error::closed || ws_.reason().code != websocket::close_code::none;
            return std::nullopt;
        }
        return beast::buffers_to_string(buffer.data());
    }

    std::uint16_t close_code() const { return static_cast<std::uint16_t>(ws_.reason().code); }

    // Sends the close frame and waits for the peer's answer. The error is ignored, since the link
    // may already be gone, and closed is left as it was.
    void close(std::uint16_t code) {
        bool done = false;
        ws_.async_close(websocket::close_reason(code), [&](beast::error_code) { done = true; });
        run_bounded(io_, done, kBound, [&] { drop(); });
    }

    // Stays 0 when the TCP connection or the TLS handshake fails, as no upgrade was sent.
    int status = 0;
    // Tells whether the upgrade succeeded; a later close does not reset it.
    bool open = false;
    bool closed = false;

private:
    // Closes the socket beneath the WebSocket and TLS layers, which ends whatever operation is
    // pending on them.
    void drop() { beast::get_lowest_layer(ws_).close(); }

    void upgrade(std::uint16_t port, std::string_view target, std::string authorization, std::string_view from = {}) {
        beast::error_code ec;
        if (!connect_from(beast::get_lowest_layer(ws_).socket(), port, from)) return;
        // TLS has to be up before the upgrade request, which travels inside it.
        if (ws_.next_layer().tls()) {
            bool done = false;
            ws_.next_layer().async_handshake(asio::ssl::stream_base::client, [&](beast::error_code e) {
                ec = e;
                done = true;
            });
            if (!run_bounded(io_, done, kBound, [&] { drop(); }) || ec) return;
        }
        // An empty authorization leaves the header out altogether, so a test can ask for a link
        // without a token. The decorator must be set before the handshake that sends the request,
        // and keeps its own copy of the text.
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
        // A refused upgrade still fills in the response, so a test can read the refusal's status
        // while open is false.
        status = static_cast<int>(response_.result_int());
        open = done && !result;
    }

    // ws_ is built on io_, so io_ has to be declared before it.
    asio::io_context io_;
    websocket::stream<boost_network::Stream> ws_;
    websocket::response_type response_;
};

LiveClient::LiveClient(std::uint16_t port, std::string_view target, std::string authorization, std::string_view from)
    : impl_(std::make_unique<Impl>(port, target, std::move(authorization), from)) {}

LiveClient::LiveClient(std::uint16_t port, std::string_view target, std::string authorization,
                       asio::ssl::context& tls)
    : impl_(std::make_unique<Impl>(port, target, std::move(authorization), tls)) {}

LiveClient::~LiveClient() = default;

int LiveClient::status() const { return impl_->status; }
bool LiveClient::open() const { return impl_->open; }
bool LiveClient::send_text(std::string_view text) { return impl_->send_text(text); }
std::optional<std::string> LiveClient::next_text(std::chrono::milliseconds bound) { return impl_->next_text(bound); }
bool LiveClient::closed() const { return impl_->closed; }
std::uint16_t LiveClient::close_code() const { return impl_->close_code(); }
void LiveClient::close() { close(static_cast<std::uint16_t>(websocket::close_code::normal)); }
void LiveClient::close(std::uint16_t code) { impl_->close(code); }

SecureLiveClient::SecureLiveClient(std::uint16_t port, std::string_view target, std::string authorization,
                                   asio::ssl::context& tls)
    : LiveClient(port, target, std::move(authorization), tls) {}

// ---- one request -------------------------------------------------------------------------

WireReply call(std::uint16_t port, std::string_view method, const std::string& target, const std::string& headers,
               std::string_view body) {
    // A fresh connection for each call, closed when client goes out of scope.
    Client client(port);
    // Content-Type goes out only with a body, and a GET ignores body altogether.
    const std::string all = headers + (body.empty() ? "" : "Content-Type: application/json\r\n");
    const std::string request = method == "GET" ? get(target, headers) : with_body(method, target, all, body);
    // EXPECT and not ASSERT, because ASSERT can return only from a void function. The test is
    // marked failed but runs on, and without a reply the caller gets an empty WireReply.
    EXPECT_TRUE(client.connected() && client.send(request)) << method << " " << target;
    auto reply = client.reply();
    EXPECT_TRUE(reply.has_value()) << method << " " << target;
    return reply ? std::move(*reply) : WireReply{};
}

}  // namespace zorv_server::front_test
