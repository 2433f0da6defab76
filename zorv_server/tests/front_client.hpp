#pragma once
// Clients for the front's tests: raw bytes out exactly as given, replies read back as the wire
// carried them. Every wait ends by a bound, so a server that never answers fails its test
// instead of hanging it; no test reads the time it took. The sockets stay in front_client.cpp,
// so a test that only uses the clients does not compile Asio.

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace boost::asio::ssl {
class context;
}

namespace zorv_server::front_test {

namespace beast = boost::beast;
namespace http = beast::http;

inline constexpr std::chrono::milliseconds kBound{10'000};

using WireReply = http::response<http::string_body>;

std::string header_of(const WireReply& reply, http::field field);
std::string header_of(const WireReply& reply, std::string_view name);
// The code of the error a reply's body carries.
std::string code_of(const WireReply& reply);

// "GET {target} HTTP/1.1" with a Host header, `extra` header lines and the blank line.
std::string get(std::string_view target, std::string_view extra = {});

// A request with a body and its length.
std::string with_body(std::string_view method, std::string_view target, std::string_view headers,
                      std::string_view body);

class Client {
public:
    explicit Client(std::uint16_t port);
    // From another loopback address, as 127.0.0.2: the server counts it as another client.
    Client(std::uint16_t port, std::string_view from);
    // TLS to the server, the certificate not checked: the test made it a moment ago.
    Client(std::uint16_t port, boost::asio::ssl::context& tls, std::string_view from = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const;

    bool send(std::string_view bytes);

    // The next reply; none when the connection ended first (or the bound passed).
    std::optional<WireReply> reply(std::chrono::milliseconds bound = kBound);

    // True when the server ends the connection within the bound; what it sends first is
    // skipped. A bound that passes leaves the connection usable.
    bool closed_within(std::chrono::milliseconds bound);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A WebSocket client: the upgrade with an authorization header, then text frames.
class LiveClient {
public:
    // `from`: a loopback address of the client's own, as Client takes it.
    LiveClient(std::uint16_t port, std::string_view target, std::string authorization, std::string_view from = {});
    ~LiveClient();
    LiveClient(const LiveClient&) = delete;
    LiveClient& operator=(const LiveClient&) = delete;

    // 101 once upgraded, else the status of the refusal (0 when nothing came back).
    int status() const;
    bool open() const;

    bool send_text(std::string_view text);

    // The next text; none when the link closed (close_code() tells how) or the bound passed.
    std::optional<std::string> next_text(std::chrono::milliseconds bound = kBound);

    // True when the server sent a close frame.
    bool closed() const;
    std::uint16_t close_code() const;

    void close();
    // Closes with `code`, as sent even when no endpoint may send it; the server's answer is then
    // close_code().
    void close(std::uint16_t code);

protected:
    // Over TLS.
    LiveClient(std::uint16_t port, std::string_view target, std::string authorization, boost::asio::ssl::context& tls);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The same over TLS.
class SecureLiveClient : public LiveClient {
public:
    SecureLiveClient(std::uint16_t port, std::string_view target, std::string authorization,
                     boost::asio::ssl::context& tls);
};

// One request on a connection of its own, `headers` (each ending in CRLF) sent with it and a
// JSON body when there is one; the reply, or an empty one after a failed expectation.
WireReply call(std::uint16_t port, std::string_view method, const std::string& target, const std::string& headers,
               std::string_view body = {});

}  // namespace zorv_server::front_test
