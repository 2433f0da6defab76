#pragma once
// A benchmark's HTTP client of the server over loopback: one kept-alive connection, synchronous.

#include <boost/asio/ip/tcp.hpp>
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

// `bearer`: the whole authorization value ("Bearer …"), none when empty.
inline http::request<http::string_body> request(http::verb method, std::string_view target, std::string body = {},
                                                const std::string& bearer = {}) {
    http::request<http::string_body> r(method, boost::beast::string_view(target.data(), target.size()), 11);
    r.set(http::field::host, "127.0.0.1");
    if (!bearer.empty()) r.set(http::field::authorization, bearer);
    if (!body.empty()) r.set(http::field::content_type, "application/json");
    r.body() = std::move(body);
    r.prepare_payload();
    return r;
}

}  // namespace zorv_server::bench
