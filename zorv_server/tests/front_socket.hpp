#pragma once
// The clients' own socket steps, for a test that also drives sockets by hand.

#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <string_view>

namespace zorv_server::front_test {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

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
bool connect_from(tcp::socket& socket, std::uint16_t port, std::string_view from);

}  // namespace zorv_server::front_test
