#pragma once
// A benchmark's HTTP client of the server over loopback: one kept-alive connection, synchronous
// (Connection) or as a coroutine on an Asio executor (AsyncConnection).

// clang-format off
#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first
// clang-format on

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv_server::bench {

namespace http = boost::beast::http;

// One request out, its reply in.
class Connection {
public:
    Connection(boost::asio::io_context& io, std::uint16_t port) : stream_(io) {
        using boost::asio::ip::tcp;
        stream_.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        stream_.socket().set_option(tcp::no_delay(true));
    }

    http::response<http::string_body> send(http::request<http::string_body>& request) {
        stream_.expires_after(std::chrono::seconds(10));
        http::write(stream_, request);
        http::response<http::string_body> response;
        http::read(stream_, buffer_, response);
        return response;
    }

private:
    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
};

// One request at a time over one kept-alive connection, opened on first use from `source` (a
// loopback address of its own per simulated player) and opened again after a failure.
class AsyncConnection {
public:
    AsyncConnection(boost::asio::any_io_executor executor, boost::asio::ip::tcp::endpoint server,
                    boost::asio::ip::address source)
        : stream_(std::move(executor)), server_(server), source_(source) {}

    // The reply, or the error that ended the exchange (a timeout past `bound` among them).
    boost::asio::awaitable<boost::beast::error_code> send(http::request<http::string_body>& request,
                                                          http::response<http::string_body>& response,
                                                          std::chrono::milliseconds bound) {
        namespace asio = boost::asio;
        boost::beast::error_code ec;
        stream_.expires_after(bound);
        // A kept connection the server closed while idle fails before any byte of a reply
        // comes back: sent again once on a new one, as HTTP clients do.
        for (bool reused = open_;; reused = false) {
            if (!open_) {
                ec = co_await connect();
                if (ec) co_return ec;
            }
            bool answered = false;
            co_await http::async_write(stream_, request, asio::redirect_error(asio::use_awaitable, ec));
            if (!ec) {
                http::response_parser<http::string_body> parser;
                parser.body_limit(64u << 20);
                co_await http::async_read(stream_, buffer_, parser,
                                          asio::redirect_error(asio::use_awaitable, ec));
                answered = parser.got_some();
                if (!ec) response = parser.release();
            }
            if (ec || !response.keep_alive()) close();
            if (!ec || !reused || answered || !closed_by_peer(ec)) co_return ec;
        }
    }

    void close() {
        boost::beast::error_code ignored;
        stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        stream_.close();
        buffer_.clear();
        open_ = false;
    }

private:
    static bool closed_by_peer(const boost::beast::error_code& ec) {
        namespace asio = boost::asio;
        return ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset ||
               ec == asio::error::broken_pipe;
    }

    boost::asio::awaitable<boost::beast::error_code> connect() {
        namespace asio = boost::asio;
        using boost::asio::ip::tcp;
        boost::beast::error_code ec;
        auto& socket = stream_.socket();
        socket.open(server_.protocol(), ec);
        if (!ec) socket.bind(tcp::endpoint(source_, 0), ec);
        if (ec) {
            stream_.close();
            co_return ec;
        }
        co_await stream_.async_connect(server_, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            stream_.close();
            co_return ec;
        }
        socket.set_option(tcp::no_delay(true), ec);
        open_ = true;
        co_return ec;
    }

    boost::beast::tcp_stream stream_;
    boost::asio::ip::tcp::endpoint server_;
    boost::asio::ip::address source_;
    boost::beast::flat_buffer buffer_;
    bool open_ = false;
};

// `bearer`: the whole authorization value ("Bearer …"), none when empty.
inline http::request<http::string_body> request(http::verb method, std::string_view target,
                                                std::string body = {}, const std::string& bearer = {}) {
    http::request<http::string_body> r(method, boost::beast::string_view(target.data(), target.size()), 11);
    r.set(http::field::host, "127.0.0.1");
    if (!bearer.empty()) r.set(http::field::authorization, bearer);
    if (!body.empty()) r.set(http::field::content_type, "application/json");
    r.body() = std::move(body);
    r.prepare_payload();
    return r;
}

}  // namespace zorv_server::bench
