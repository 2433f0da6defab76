// The loopback game server itself, checked with Beast's own client: scripted replies, the raw
// capture, the reply fixtures against their readers, the fault modes, TLS, the sign-in module,
// the live links and a teardown that leaves nothing behind.

#include <utility>  // before Boost: its coroutine header needs std::exchange

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account_records/auth.hpp"
#include "account_records/hangar.hpp"
#include "account_records/history.hpp"
#include "account_records/latest.hpp"
#include "account_records/profile.hpp"
#include "account_records/replay.hpp"
#include "account_records/session.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"
#include "zorv_game/testing/fixtures.hpp"
#include "zorv_game/testing/server.hpp"

namespace zorv_game::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

void read_timeout(tcp::socket& socket, int ms) {
    // The wait is split into whole seconds and leftover microseconds, so 1500 becomes 1 s and
    // 500000 µs, and 5000 becomes 5 s and 0.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Whether a byte (or the end of the stream) arrives within the wait.
bool readable_within(tcp::socket& socket, int ms) {
    pollfd fd{socket.native_handle(), POLLIN, 0};
    // poll gives 1 when the descriptor is ready, 0 when the wait runs out and -1 on failure, so
    // the last two both come out as false. Nothing is consumed, so a read after this still gets
    // the byte or the end of the stream.
    return ::poll(&fd, 1, ms) == 1;
}

// A blocking HTTP/1.1 client that holds one connection for its whole life, so successive exchanges
// share it. The io_context is declared before the socket because the socket is built from it and
// has to be destroyed first.
struct Client {
    asio::io_context io;
    tcp::socket socket{io};
    beast::flat_buffer buffer;

    explicit Client(std::uint16_t port, int timeout_ms = 5000) {
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        read_timeout(socket, timeout_ms);
    }

    // Writes one request and returns without reading, so a test can look at the socket or the
    // server before any reply. Host goes in first, then the caller's headers in their order, then
    // Content-Length if there is a body; the capture test relies on that order. A failed write
    // throws.
    void send(http::verb method, std::string_view target, std::string body = {},
              std::vector<Header> headers = {}) {
        http::request<http::string_body> req{method, beast::string_view(target.data(), target.size()), 11};
        req.set(http::field::host, "127.0.0.1");
        // insert adds a field where set would replace one of the same name, and the name goes out
        // in the caller's own spelling.
        for (const auto& h : headers) req.insert(beast::string_view(h.name), h.value);
        // A POST goes through here even with an empty body, so that it carries "Content-Length:
        // 0". A GET without a body gets no length header.
        if (!body.empty() || method == http::verb::post) {
            req.body() = std::move(body);
            req.prepare_payload();
        }
        http::write(socket, req);
    }

    // The reply, or the error that ended the read.
    std::pair<http::response<http::string_body>, beast::error_code> receive() {
        http::response_parser<http::string_body> parser;
        // Beast's default limit for a response body is 8 MB, which would turn the oversize reply
        // of 10,485,761 bytes into an error. 64 MiB leaves room for it.
        parser.body_limit(64u << 20);
        beast::error_code ec;
        // The buffer belongs to the client and not to this call, because a read may take in bytes
        // past the end of one reply, and the next call has to start from them.
        http::read(socket, buffer, parser, ec);
        return {parser.release(), ec};
    }

    // For replies that must arrive whole. A read error fails the test but does not stop it, since
    // the fatal ASSERT macros cannot be used in a function that returns a value; the caller then
    // gets whatever was parsed. Use send and receive when an error is the expected outcome.
    http::response<http::string_body> exchange(http::verb method, std::string_view target, std::string body = {},
                                               std::vector<Header> headers = {}) {
        send(method, target, std::move(body), std::move(headers));
        auto [res, ec] = receive();
        EXPECT_FALSE(ec) << ec.message();
        return res;
    }
};

TEST(LoopbackServer, ScriptedRepliesComeBackInOrderOnOneConnection) {
    LoopbackServer server;
    // Two replies are scripted for three requests. They are used up in order, and the third
    // request falls through to a 404 with a readable error record, yet still counts towards the 3
    // below.
    server.script("GET", "/v1/app/hangar", {Reply::json("1"), Reply::json("2", 201)});
    Client client(server.port());
    const auto first = client.exchange(http::verb::get, "/v1/app/hangar");
    const auto second = client.exchange(http::verb::get, "/v1/app/hangar");
    const auto third = client.exchange(http::verb::get, "/v1/app/hangar");
    EXPECT_EQ(first.body(), "1");
    EXPECT_EQ(second.result_int(), 201);
    EXPECT_EQ(second.body(), "2");
    EXPECT_EQ(third.result_int(), 404);
    EXPECT_TRUE(auth_api::read_error_json(third.body()).has_value());
    EXPECT_EQ(server.count("GET", "/v1/app/hangar"), 3);
    EXPECT_EQ(server.connections(), 1);

    // A path that was never scripted gets the same kind of 404 as a script that has run out, and
    // the connection is still usable after it.
    const auto unrouted = client.exchange(http::verb::get, "/nowhere");
    EXPECT_EQ(unrouted.result_int(), 404);
    EXPECT_TRUE(auth_api::read_error_json(unrouted.body()).has_value());
}

TEST(LoopbackServer, CaptureKeepsTheRawTargetBodyAndHeaderOrder) {
    LoopbackServer server;
    server.always("POST", "/v1/api/lobbies/a%2Fb", Reply::blank(204));
    // The explicit length is needed because the body holds a zero byte: built from the bare
    // literal, the string would stop there. The 0xff byte is not valid UTF-8, so the capture has
    // to keep bytes and not text.
    const std::string body("{\"x\":\"\xff\x00\"}", 11);
    Client client(server.port());
    client.exchange(http::verb::post, "/v1/api/lobbies/a%2Fb", body,
                    {{"authorization", "Bearer t"}, {"content-type", "application/json"}, {"X-Third", "3"}});
    ASSERT_TRUE(server.wait_for_requests(1));
    const Request req = server.requests().at(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/v1/api/lobbies/a%2Fb");
    EXPECT_EQ(req.body, body);
    std::vector<std::string> names;
    for (const auto& h : req.headers) names.push_back(h.name);
    // Host comes first and Content-Length last because Client::send adds them before and after the
    // caller's headers. The comparison is exact, so it also checks that the spelling of each name
    // survives.
    const std::vector<std::string> expected = {"Host", "authorization", "content-type", "X-Third", "Content-Length"};
    EXPECT_EQ(names, expected);
    // The header was sent as "authorization" and is asked for as "Authorization", so the lookup
    // has to ignore case.
    EXPECT_EQ(req.header("Authorization"), "Bearer t");
}

TEST(LoopbackServer, EveryFixtureReadsBackThroughItsReader) {
    namespace api = zorv_server_api;
    struct Case {
        const char* name;
        std::string text;
        std::function<std::expected<void, std::string>(std::string_view)> read;
    };
    // The readers return different record types, so they cannot share a table as they are. This
    // wrapper drops the record and keeps just success or the error text, which gives every row the
    // same signature.
    auto reader = [](auto fn) {
        return [fn](std::string_view text) -> std::expected<void, std::string> {
            auto r = fn(text);
            if (!r) return std::unexpected(r.error());
            return {};
        };
    };
    const Case cases[] = {
        {"lobby", fixtures::lobby(), reader(api::read_lobby_json)},
        {"lobby list", fixtures::lobby_list({"a", "b"}), reader(api::read_lobby_list_json)},
        {"seat", fixtures::seat(), reader(api::read_seat_json)},
        {"playlists", fixtures::playlist_list(), reader(api::read_playlist_list_json)},
        {"search", fixtures::matchmaking_search(), reader(api::read_matchmaking_search_json)},
        {"command result", fixtures::match_command_result(), reader(api::read_match_command_result_json)},
        {"game session", fixtures::game_session(), reader(api::read_game_session_json)},
        {"profile", fixtures::profile(), reader(api::read_profile_json)},
        {"squad", fixtures::squad(), reader(api::read_squad_json)},
        {"hangar", fixtures::hangar(), reader(api::read_hangar_json)},
        {"purchase", fixtures::bot_purchase_result(), reader(api::read_bot_purchase_result_json)},
        {"latest", fixtures::latest("1.4.2"), reader(api::read_latest_json)},
        {"live event", fixtures::live_event("lobby"), reader(api::read_live_event_json)},
        {"session", fixtures::authenticated_session("a", "r"), reader(auth_api::read_authenticated_session_json)},
        {"error", fixtures::error_record("not_found", "No."), reader(auth_api::read_error_json)},
        {"match", fixtures::match(), reader(api::read_match_json)},
        {"history", fixtures::match_history_list(2), reader(api::read_match_history_list_json)},
        {"replay", fixtures::match_replay_of_size(200'000), reader(api::read_match_replay_json)},
    };
    // EXPECT and not ASSERT, so one bad fixture is reported by name and the rows after it still
    // run.
    for (const auto& c : cases) {
        const auto read = c.read(c.text);
        EXPECT_TRUE(read.has_value()) << c.name << ": " << (read ? "" : read.error());
    }
    // The size asked for is a ceiling: a replay for 200,000 must not exceed it, but must pass
    // 150,000 so that it is still a large document.
    EXPECT_LE(fixtures::match_replay_of_size(200'000).size(), 200'000u);
    EXPECT_GT(fixtures::match_replay_of_size(200'000).size(), 150'000u);
}

TEST(LoopbackServer, AStalledRequestGetsNoByteUntilReleased) {
    LoopbackServer server;
    server.script("GET", "/v1/app/session", {Reply::stall()});
    Client client(server.port());
    client.send(http::verb::get, "/v1/app/session");
    // The silence is measured only once the server has the request; otherwise the 300 ms could
    // pass before it had even arrived.
    ASSERT_TRUE(server.wait_for_requests(1));
    EXPECT_FALSE(readable_within(client.socket, 300));
    server.release();
    ASSERT_TRUE(readable_within(client.socket, 5000));
    std::array<char, 16> byte{};
    beast::error_code ec;
    // Being readable may mean a byte or the end of the stream, so this read tells them apart. Zero
    // bytes with eof shows that release ends the stalled connection without sending a reply.
    EXPECT_EQ(client.socket.read_some(asio::buffer(byte), ec), 0u);
    EXPECT_EQ(ec, asio::error::eof) << ec.message();
}

TEST(LoopbackServer, OversizeAndCutShortBodies) {
    LoopbackServer server;
    server.script("GET", "/big", {Reply::oversize()});
    server.script("GET", "/cut", {Reply::cut_short("{\"lobb", 400)});
    {
        Client client(server.port());
        const auto big = client.exchange(http::verb::get, "/big");
        // The size is 10 × 1024 × 1024 + 1, one byte over 10 MiB. The quotes at both ends are part
        // of that count, leaving 10,485,759 bytes between them.
        EXPECT_EQ(big.body().size(), 10'485'761u);
        EXPECT_EQ(big.body().front(), '"');
        EXPECT_EQ(big.body().back(), '"');
    }
    Client client(server.port());
    client.send(http::verb::get, "/cut");
    // receive is used here because exchange would fail the test on the expected error.
    // partial_message means the stream ended before the body was complete.
    auto [res, ec] = client.receive();
    EXPECT_EQ(ec, http::error::partial_message) << ec.message();
    std::array<char, 4> more{};
    // A second read on the raw socket confirms that the server closed the connection in an orderly
    // way, with no further bytes and no reset.
    client.socket.read_some(asio::buffer(more), ec);
    EXPECT_EQ(ec, asio::error::eof);
}

bool tls_handshake(std::uint16_t port, const std::string* trusted) {
    asio::io_context io;
    asio::ssl::context ctx(asio::ssl::context::tls_client);
    ctx.set_verify_mode(asio::ssl::verify_peer);
    if (trusted) ctx.add_certificate_authority(asio::buffer(*trusted));
    beast::ssl_stream<tcp::socket> stream(io, ctx);
    stream.set_verify_callback(asio::ssl::host_name_verification("localhost"));
    stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
    read_timeout(stream.next_layer(), 5000);
    beast::error_code ec;
    stream.handshake(asio::ssl::stream_base::client, ec);
    return !ec;
}

TEST(LoopbackServer, TlsHandshakeCompletesOnlyWhenTheCertificateIsTrusted) {
    LoopbackServer server(LoopbackServer::Mode::Tls);
    EXPECT_TRUE(server.base_url().starts_with("https://127.0.0.1:"));
    EXPECT_TRUE(server.certificate_pem().starts_with("-----BEGIN CERTIFICATE-----"));
    // The failed handshake comes first, so the second one also shows that the server keeps
    // accepting connections after a client has turned it down.
    EXPECT_FALSE(tls_handshake(server.port(), nullptr));
    EXPECT_TRUE(tls_handshake(server.port(), &server.certificate_pem()));
}

TEST(LoopbackServer, ARefreshScriptedToRefuseDoesSoOnce) {
    LoopbackServer server;
    server.enable_auth({"ann@example.com", "pw"});
    Client client(server.port());
    const auto login = client.exchange(http::verb::post, "/v1/auth/email/login",
                                       R"({"email":"ann@example.com","password":"pw"})");
    const auto session = auth_api::read_authenticated_session_json(login.body());
    ASSERT_TRUE(session.has_value()) << login.body();
    EXPECT_EQ(session->refreshToken.reveal(), server.refresh_token());

    // The body is built once, before any refresh, and so keeps holding the first refresh token
    // through the three calls below.
    const std::string refresh_body = R"({"refreshToken":")" + server.refresh_token() + "\"}";
    // A scripted refusal must not use up the token: the same body gets 401 first and then 200.
    server.script_refreshes(RefreshFault::Refuse, 1);
    EXPECT_EQ(client.exchange(http::verb::post, "/v1/auth/token/refresh", refresh_body).result_int(), 401);
    const auto renewed = client.exchange(http::verb::post, "/v1/auth/token/refresh", refresh_body);
    EXPECT_EQ(renewed.result_int(), 200);
    // Rotated: the old refresh token is good only once.
    EXPECT_EQ(client.exchange(http::verb::post, "/v1/auth/token/refresh", refresh_body).result_int(), 401);

    server.always("GET", "/v1/app/hangar", Reply::json(fixtures::hangar()));
    EXPECT_EQ(client.exchange(http::verb::get, "/v1/app/hangar").result_int(), 401);
    // The access token is read from the server here, after the renewal, so it is the one currently
    // in force.
    EXPECT_EQ(client.exchange(http::verb::get, "/v1/app/hangar", {}, {{"authorization", "Bearer " + server.access_token()}})
                  .result_int(),
              200);
    const AuthCounts counts = server.auth_counts();
    EXPECT_EQ(counts.logins, 1);
    // Refused calls count too: the scripted refusal, the renewal and the reuse of the old token
    // make 3.
    EXPECT_EQ(counts.refreshes, 3);
    // The three 401s are the scripted refusal, the reused refresh token and the hangar request
    // without a bearer.
    EXPECT_EQ(counts.unauthorised, 3);
}

// A blocking WebSocket client for one live link. The io_context comes before the stream, which is
// built from it and must be destroyed first.
struct Live {
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};

    // 101, or -1 when the handshake failed.
    int open(std::uint16_t port, std::string_view path, std::optional<std::string> bearer) {
        ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
        read_timeout(ws.next_layer(), 5000);
        if (bearer) {
            // The decorator edits the upgrade request, so it has to be set before the handshake.
            // It keeps its own copy of the token.
            ws.set_option(websocket::stream_base::decorator(
                [b = *bearer](websocket::request_type& req) { req.set(http::field::authorization, "Bearer " + b); }));
        }
        websocket::response_type res;
        beast::error_code ec;
        ws.handshake(res, "127.0.0.1", beast::string_view(path.data(), path.size()), ec);
        return ec ? -1 : res.result_int();
    }

    // Waits for one whole message, text or binary, in a fresh buffer so that nothing from an
    // earlier message is mixed in. The error tells how a link ended: websocket::error::closed
    // after a close handshake, a socket error after a bare disconnect.
    std::pair<std::string, beast::error_code> read() {
        beast::flat_buffer buffer;
        beast::error_code ec;
        ws.read(buffer, ec);
        return {beast::buffers_to_string(buffer.data()), ec};
    }
};

constexpr std::string_view kLobbyLive = "/v1/app/lobbies/lobby-1/live";

TEST(LoopbackServer, LiveLinkHandshakePingsPushesDropsAndCloses) {
    LoopbackServer server;
    {
        // Beast's own handshake hides a refusal's status, so this one is written by hand.
        Client refused(server.port());
        const std::vector<Header> upgrade = {{"Upgrade", "websocket"}, {"Connection", "Upgrade"},
                                             {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                                             {"Sec-WebSocket-Version", "13"}};
        EXPECT_EQ(refused.exchange(http::verb::get, kLobbyLive, {}, upgrade).result_int(), 401);
        EXPECT_EQ(Live{}.open(server.port(), kLobbyLive, std::nullopt), -1);
    }
    Live live;
    ASSERT_EQ(live.open(server.port(), kLobbyLive, "token"), 101);
    // The push and the drop below act on links the server knows of, so the test waits until the
    // server has counted this one.
    ASSERT_TRUE(server.wait_for_links(kLobbyLive, 1));
    live.ws.write(asio::buffer(std::string(R"({"type":"ping","nonce":"7"})")));
    // The pong echoes the ping's nonce, and the comparison is on the exact text, so the order of
    // the keys matters as well.
    EXPECT_EQ(live.read().first, R"({"nonce":"7","type":"pong"})");

    server.push(kLobbyLive, fixtures::live_event("lobby"));
    EXPECT_EQ(live.read().first, fixtures::live_event("lobby"));

    server.drop_links(kLobbyLive);
    const auto [text, ec] = live.read();
    // Dropping a link cuts the connection without a close frame. Depending on timing the client
    // sees that as an end of stream or a reset, but it must not look like a proper close.
    EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
    EXPECT_NE(ec, websocket::error::closed);

    Live closing;
    ASSERT_EQ(closing.open(server.port(), kLobbyLive, "token"), 101);
    // The count is cumulative: the dropped link is still in it, so the second link makes it 2. The
    // last check finds 2 again after both have ended.
    ASSERT_TRUE(server.wait_for_links(kLobbyLive, 2));
    // An empty close_reason sends a close frame with no status code, which is what had_code
    // reports as false below.
    closing.ws.close(websocket::close_reason{});
    ASSERT_TRUE(server.wait_for_close(kLobbyLive));
    EXPECT_FALSE(server.close_seen(kLobbyLive).had_code);
    // Just the ping is recorded: neither the pushed event, which went the other way, nor the close
    // appears among the frames.
    EXPECT_EQ(server.frames(kLobbyLive), std::vector<std::string>{R"({"type":"ping","nonce":"7"})"});
    EXPECT_EQ(server.link_count(kLobbyLive), 2);
}

TEST(LoopbackServer, LiveLinkScriptedAnswersAndFrames) {
    LoopbackServer server;
    const std::vector<Header> upgrade = {{"Upgrade", "websocket"}, {"Connection", "Upgrade"},
                                         {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                                         {"Sec-WebSocket-Version", "13"}, {"authorization", "Bearer t"}};
    // The redirect applies to one handshake: the next request gets 302, and the link opened after
    // it gets 101 as usual.
    server.redirect_next_handshake("/v1/app/lobbies/other/live");
    EXPECT_EQ(Client(server.port()).exchange(http::verb::get, kLobbyLive, {}, upgrade).result_int(), 302);

    Live live;
    ASSERT_EQ(live.open(server.port(), kLobbyLive, "token"), 101);
    ASSERT_TRUE(server.wait_for_links(kLobbyLive, 1));
    // An empty pong marks a case where no answer is expected, so the loop must not read there or
    // it would wait for a frame that never comes.
    struct Case { PingAnswer answer; std::string pong; };
    const Case cases[] = {
        {PingAnswer::OtherNonce, R"({"nonce":"not-yours","type":"pong"})"},
        {PingAnswer::NoNonce, R"({"type":"pong"})"},
        {PingAnswer::Off, ""},
    };
    for (const auto& c : cases) {
        // The answer is set before the ping is written, so it is in place when the ping reaches
        // the server. The nonce sent is "2", which shows that "not-yours" is not an echo.
        server.set_ping_answer(c.answer);
        live.ws.write(asio::buffer(std::string(R"({"type":"ping","nonce":"2"})")));
        if (!c.pong.empty()) {
            EXPECT_EQ(live.read().first, c.pong);
        }
    }
    // Nothing came for the unanswered ping: the next frame is the push.
    server.push_binary(kLobbyLive, std::string("\x00\x01", 2));
    EXPECT_EQ(live.read().first, std::string("\x00\x01", 2));
    EXPECT_TRUE(live.ws.got_binary());
    // Beast fails a read whose message exceeds this limit; 32 MiB leaves ample room for the
    // 10,485,761-byte push that follows.
    live.ws.read_message_max(32u << 20);
    server.push(kLobbyLive, std::string(10'485'761, 'x'));
    EXPECT_EQ(live.read().first.size(), 10'485'761u);
    // Unlike drop_links, this performs a WebSocket close, so the read ends with error::closed and
    // not with a socket error.
    server.close_links(kLobbyLive);
    EXPECT_EQ(live.read().second, websocket::error::closed);
}

// Linux lists one entry per live thread of the process in this directory, so counting the entries
// counts the threads, including the caller.
int thread_count() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// A joined thread can stay listed for a moment while the kernel finishes its exit: the count
// after a join, once it has settled or a bound has passed.
int settled_thread_count(int expected) {
    int n = thread_count();
    // At most 2000 sleeps of 1 ms, so about two seconds or a little more. The last count is
    // returned even if it never matched, and the caller's comparison then fails with the real
    // number.
    for (int tries = 0; n != expected && tries < 2000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = thread_count();
    }
    return n;
}

TEST(LoopbackServer, TeardownWithAStallAndAnOpenLinkLeavesNothingBehind) {
    const int threads_before = thread_count();
    std::uint16_t port = 0;
    // Both clients are declared outside the server's block, so their ends are still open when it
    // is destroyed. Teardown therefore has to finish without waiting for them to leave.
    Live live;
    std::optional<Client> stalled;
    {
        LoopbackServer server;
        port = server.port();
        server.script("GET", "/v1/app/session", {Reply::stall()});
        // Client connects in its constructor, so it sits in an optional until there is a port to
        // connect to.
        stalled.emplace(port);
        stalled->send(http::verb::get, "/v1/app/session");
        ASSERT_EQ(live.open(port, kLobbyLive, "token"), 101);
        // The live link's upgrade request counts as well as the stalled GET, hence 2.
        ASSERT_TRUE(server.wait_for_requests(2));
        // The server adds exactly one thread, even with a stalled request and an open link to
        // serve.
        EXPECT_EQ(thread_count(), threads_before + 1);
    }
    EXPECT_EQ(settled_thread_count(threads_before), threads_before);
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code ec;
    // The error_code overload is used because failure is the expected result. A refused connection
    // shows that nothing listens on the old port any more.
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    EXPECT_EQ(ec, asio::error::connection_refused) << ec.message();
}

}  // namespace
}  // namespace zorv_game::testing
