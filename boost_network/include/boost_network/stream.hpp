#pragma once
// A TCP connection with or without TLS over it, as one type. HTTP and WebSocket code written
// over it is compiled once for both kinds of connection, and the reads, writes and handshakes
// of both are compiled once, in this library: each starts with its buffers copied and its
// completion handler's type hidden.

#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <cstddef>
#include <functional>
#include <variant>
#include <vector>

namespace boost_network {

namespace asio = boost::asio;
namespace beast = boost::beast;

// A completion handler of the signature `void(Args...)`, its type hidden, run as its own
// executor would run it.
template <class... Args>
class Done {
public:
    using executor_type = asio::any_io_executor;

    template <class Handler>
    Done(Handler&& handler, const executor_type& fallback)
        : executor_(asio::get_associated_executor(handler, fallback)), call_(std::forward<Handler>(handler)) {}

    executor_type get_executor() const noexcept { return executor_; }
    void operator()(Args... args) { call_(args...); }

private:
    executor_type executor_;
    std::move_only_function<void(Args...)> call_;
};

class Stream {
public:
    using executor_type = beast::tcp_stream::executor_type;
    using Tls = beast::ssl_stream<beast::tcp_stream>;

    explicit Stream(beast::tcp_stream plain);
    Stream(beast::tcp_stream plain, asio::ssl::context& tls);

    executor_type get_executor() noexcept;
    // The TCP stream under any TLS: where beast::get_lowest_layer ends.
    beast::tcp_stream& next_layer() noexcept;
    // The TLS stream over the connection; none on a plain one.
    Tls* tls() noexcept { return std::get_if<Tls>(&stream_); }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(beast::error_code, std::size_t)>(
            [this](auto handler, const MutableBuffers& into) {
                start_read({asio::buffer_sequence_begin(into), asio::buffer_sequence_end(into)},
                          Done<beast::error_code, std::size_t>(std::move(handler), get_executor()));
            },
            token, buffers);
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(beast::error_code, std::size_t)>(
            [this](auto handler, const ConstBuffers& from) {
                start_write({asio::buffer_sequence_begin(from), asio::buffer_sequence_end(from)},
                           Done<beast::error_code, std::size_t>(std::move(handler), get_executor()));
            },
            token, buffers);
    }

    // The TLS handshake; a plain connection has none and completes at once.
    template <class Token>
    auto async_handshake(asio::ssl::stream_base::handshake_type side, Token&& token) {
        return asio::async_initiate<Token, void(beast::error_code)>(
            [this](auto handler, asio::ssl::stream_base::handshake_type as) {
                start_handshake(as, Done<beast::error_code>(std::move(handler), get_executor()));
            },
            token, side);
    }

    // A WebSocket's end of the connection, as the layer under it ends one.
    friend void teardown(beast::role_type role, Stream& stream, beast::error_code& ec);
    template <class Handler>
    friend void async_teardown(beast::role_type role, Stream& stream, Handler&& handler) {
        stream.start_teardown(role, Done<beast::error_code>(std::forward<Handler>(handler), stream.get_executor()));
    }

private:
    void start_read(std::vector<asio::mutable_buffer> into, Done<beast::error_code, std::size_t> done);
    void start_write(std::vector<asio::const_buffer> from, Done<beast::error_code, std::size_t> done);
    void start_handshake(asio::ssl::stream_base::handshake_type side, Done<beast::error_code> done);
    void start_teardown(beast::role_type role, Done<beast::error_code> done);

    std::variant<beast::tcp_stream, Tls> stream_;
};

}  // namespace boost_network
