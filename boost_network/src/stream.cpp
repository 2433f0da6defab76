/*
 * Forwards reads, writes, handshakes and teardowns to whichever stream the variant holds, plain
 * TCP or TLS, as picked by the constructor used. The header's templates hide the caller's handler
 * in a Done and call the start functions here, which hand it to the held stream's own operation.
 * The executor is the bottom TCP stream's either way.
 */
#include "boost_network/stream.hpp"

#include <boost/asio/post.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace boost_network {

Stream::Stream(beast::tcp_stream plain) : stream_(std::in_place_type<beast::tcp_stream>, std::move(plain)) {}

Stream::Stream(beast::tcp_stream plain, asio::ssl::context& tls)
    : stream_(std::in_place_type<Tls>, std::move(plain), tls) {}

Stream::executor_type Stream::get_executor() noexcept { return next_layer().get_executor(); }

beast::tcp_stream& Stream::next_layer() noexcept {
    if (auto* secure = tls()) return secure->next_layer();
    return std::get<beast::tcp_stream>(stream_);
}

void Stream::start_read(std::vector<asio::mutable_buffer> into, Done<beast::error_code, std::size_t> done) {
    // The vector dies with this call, so the operation copies the buffer descriptors; the bytes
    // they point to must outlive the read.
    std::visit([&](auto& stream) { stream.async_read_some(into, std::move(done)); }, stream_);
}

void Stream::start_write(std::vector<asio::const_buffer> from, Done<beast::error_code, std::size_t> done) {
    std::visit([&](auto& stream) { stream.async_write_some(from, std::move(done)); }, stream_);
}

void Stream::start_handshake(asio::ssl::stream_base::handshake_type side, Done<beast::error_code> done) {
    if (auto* secure = tls()) {
        secure->async_handshake(side, std::move(done));
    } else {
        // Taken before the capture below moves done away.
        const auto executor = done.get_executor();
        // Posted, so that the handler does not run inside the call that starts the handshake.
        asio::post(executor, [done = std::move(done)]() mutable { done(beast::error_code{}); });
    }
}

void Stream::start_teardown(beast::role_type role, Done<beast::error_code> done) {
    using beast::websocket::async_teardown;
    std::visit([&](auto& stream) { async_teardown(role, stream, std::move(done)); }, stream_);
}

void teardown(beast::role_type role, Stream& stream, beast::error_code& ec) {
    using beast::websocket::teardown;
    // Passing the held stream, not the wrapper, picks Beast's overload instead of recursing.
    std::visit([&](auto& next) { teardown(role, next, ec); }, stream.stream_);
}

}  // namespace boost_network
