#pragma once
// A game server on 127.0.0.1 for the network tests: scripted HTTP replies and faults, a
// capture of every request as it came over the wire, an optional sign-in module, TLS with a
// certificate made at start, and the live links over WebSocket. Test-only; never linked into
// the program.
//
// One I/O thread serves everything. Every wait in the peer ends within five seconds, so a
// failing test fails instead of hanging; the client's own time-outs are the tests' business.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv_game::testing {

struct Header {
    std::string name;
    std::string value;
    friend bool operator==(const Header&, const Header&) = default;
};

// One request exactly as it arrived.
struct Request {
    std::string method;
    std::string target;           // raw path and query, percent-encoding untouched
    std::vector<Header> headers;  // arrival order, names as sent
    std::string body;             // raw bytes

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

// How a reply goes out.
enum class Delivery : std::uint8_t {
    Whole,     // head and body
    Stall,     // nothing until released or torn down, then the connection closes
    Stream,    // `size` bytes of one JSON string, streamed in pieces, never held whole
    CutShort,  // Content-Length `size`, only `body` sent, then the connection closes
    Close,     // the connection closes without a reply
};

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";  // empty: no content type
    std::vector<Header> headers;
    Delivery delivery = Delivery::Whole;
    std::size_t size = 0;

    static Reply json(std::string body, int status = 200);
    static Reply blank(int status = 200);
    // The server's error record {code, message}.
    static Reply error(int status, std::string_view code, std::string_view message);
    static Reply text(int status, std::string body);
    static Reply stall();
    // 10,485,761 bytes by default: one past the client's limit.
    static Reply oversize(std::size_t bytes = 10'485'761);
    static Reply cut_short(std::string body, std::size_t declared);
    static Reply close();
    static Reply redirect(std::string location);
};

using Handler = std::function<Reply(const Request&)>;

struct Credentials {
    std::string email;
    std::string password;
};

// What the next refreshes meet instead of the rotation.
enum class RefreshFault : std::uint8_t { Refuse, Stall, ServerError };

struct AuthCounts {
    int logins = 0;
    int refreshes = 0;
    int unauthorised = 0;  // every 401 the sign-in module answered
};

// How a live link answers {"type":"ping","nonce":"N"}.
enum class PingAnswer : std::uint8_t { Echo, Off, OtherNonce, NoNonce };

struct CloseSeen {
    bool arrived = false;
    bool had_code = false;
    std::uint16_t code = 0;
};

// The live paths served over WebSocket.
bool is_live_path(std::string_view target);

class LoopbackServer {
public:
    enum class Mode : std::uint8_t { Plain, Tls };

    explicit LoopbackServer(Mode mode = Mode::Plain);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>", or "https://..." in TLS mode.
    std::string base_url() const;
    // The generated certificate (PEM), for the client's test-only trust anchor.
    const std::string& certificate_pem() const;

    // ---- routes: method and raw target, matched exactly ------------------------------------
    void script(std::string_view method, std::string_view target, std::vector<Reply> replies);
    void handle(std::string_view method, std::string_view target, Handler handler);
    // The same reply for every request of the route.
    void always(std::string_view method, std::string_view target, Reply reply);
    // The next `count` requests, whatever their route, get `reply`.
    void fault_next(int count, Reply reply);
    // Ends every stall: the stalled connections close.
    void release();

    // ---- capture -------------------------------------------------------------------------
    std::vector<Request> requests() const;
    int request_count() const;
    int count(std::string_view method, std::string_view target) const;
    int connections() const;  // TCP connections accepted
    // Waits at most five seconds for `n` requests in all.
    bool wait_for_requests(int n) const;
    void clear_capture();

    // ---- sign-in module ------------------------------------------------------------------
    // Login for these credentials, rotating once-only refresh tokens, and bearer checks on
    // every "/v1/api/" and "/v1/app/" route.
    void enable_auth(Credentials credentials);
    void expire_access();
    void script_refreshes(RefreshFault fault, int count);
    AuthCounts auth_counts() const;
    std::string access_token() const;
    std::string refresh_token() const;
    // Every token the module handed out, for the checks that none leaks.
    std::vector<std::string> issued_tokens() const;

    // ---- update download area ------------------------------------------------------------
    void serve_update(std::string latest_json, std::string script, std::string signature);

    // ---- live links ----------------------------------------------------------------------
    void set_ping_answer(PingAnswer answer, std::chrono::milliseconds delay = {});
    // The next handshake is answered 302 to `location`.
    void redirect_next_handshake(std::string location);
    void push(std::string_view path, std::string text);
    // Every text in order, back to back, each as soon as the socket takes it: a flood.
    void push_all(std::string_view path, std::vector<std::string> texts);
    void push_binary(std::string_view path, std::string bytes);
    // From now on every link is closed as soon as its handshake is accepted.
    void close_new_links();
    void close_links(std::string_view path);
    // Drops the TCP connections without a close frame.
    void drop_links(std::string_view path);
    int link_count(std::string_view path) const;  // handshakes accepted on the path
    int open_links(std::string_view path) const;
    std::vector<std::string> frames(std::string_view path) const;
    CloseSeen close_seen(std::string_view path) const;
    bool wait_for_links(std::string_view path, int n) const;
    bool wait_for_frames(std::string_view path, int n) const;
    bool wait_for_close(std::string_view path) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace zorv_game::testing
