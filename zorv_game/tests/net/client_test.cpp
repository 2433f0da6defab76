// The HTTP client against the loopback server: the reply table, the request's shape on the
// wire, the limits, the server address and session names, and secrets kept out of every text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include <boost/asio.hpp>

#include "account_records/auth.hpp"
#include "account_records/latest.hpp"
#include "engine/log.hpp"
#include "net_fixture.hpp"
#include "server_records/lobby.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/net/install.hpp"
#include "zorv_game/testing/fixtures.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::net::client::test {
namespace {

namespace fixtures = testing::fixtures;
using zorv_server_api::Latest;
using zorv_server_api::Lobby;

// GoogleTest builds a new fixture for each test, so scripted replies and request counts never pass
// from one test to another. Members are constructed in the order they stand: the client's settings
// read the server's base URL and the folder's path, so both must be declared before it. They are
// destroyed in reverse, so the client goes while its server and folder still exist. A test queues
// replies with script or always, sends, then compares the result with what the server recorded.
struct ClientTest : ::testing::Test {
    TempFolder folder;
    LoopbackServer server;
    Client client{settings_for(server.base_url(), folder.path)};
};

// Builds the whole error value, so a table row can be compared with one == that covers status,
// code and message together.
NetError server_error(std::uint16_t status, std::string code, std::string message) {
    return {NetError::Server{status, std::move(code), std::move(message)}};
}

// Each row scripts one reply and sends one GET, which keeps replies and sends in step. The result
// has two layers: the outer one says whether the call succeeded, the inner optional whether a
// record came with it.
TEST_F(ClientTest, RepliesBecomeARecordNoRecordOrAnError) {
    struct Case {
        const char* name;
        Reply reply;
        std::optional<NetError> error;  // none: success
        // Read only when error is empty, so a row that ends in std::nullopt expects success
        // without a record.
        bool record = false;
    };
    // Both 401 rows expect this same value: a code and message sent along with a 401 are not kept.
    const NetError signed_out{NetError::SignedOut{}};
    // An error body counts only when it has both code and message. {"code":"x","extra":1} with 409
    // lacks the message, so its "x" is dropped and the result is internal_error with "The server
    // answered 409." An unknown field does no harm: the row with "hint" keeps "full" and "Full."
    const Case cases[] = {
        {"empty 200", Reply::json(""), std::nullopt},
        {"blank 200", Reply::json("  \r\n"), std::nullopt},
        {"blank 204", Reply::blank(204), std::nullopt},
        {"record", Reply::json(fixtures::lobby()), std::nullopt, true},
        {"404 record", Reply::error(404, "not_found", "No such lobby."), server_error(404, "not_found", "No such lobby.")},
        {"502 text", Reply::text(502, "Bad Gateway"), server_error(502, "internal_error", "The server answered 502.")},
        {"record without message", Reply::json(R"({"code":"x","extra":1})", 409),
         server_error(409, "internal_error", "The server answered 409.")},
        {"record with extras", Reply::json(R"({"code":"full","message":"Full.","hint":2})", 409),
         server_error(409, "full", "Full.")},
        {"401 with record", Reply::error(401, "unauthorized", "No."), signed_out},
        {"401 blank", Reply::blank(401), signed_out},
    };
    for (const auto& c : cases) {
        server.script("GET", "/v1/api/lobbies/lobby-1", {c.reply});
        const auto got = client.send<Lobby>("GET", "/v1/api/lobbies/lobby-1", nullptr, &kToken);
        if (c.error) {
            // ASSERT leaves the test at the first failing row, so error() below is not reached on
            // a successful result.
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error(), *c.error) << c.name << ": " << got.error().log_text();
        } else {
            // The streamed text is evaluated only when the assertion fails, so error() is not
            // called on a success.
            ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().log_text();
            EXPECT_EQ(got->has_value(), c.record) << c.name;
        }
    }
}

// A body that is present but does not decode as the record must be an error. Taking it for a
// success without a record would mix it up with the blank replies, which do mean "nothing here".
TEST_F(ClientTest, RepliesThatAreNotTheRecordAreUnexpected) {
    // Two rows are made from this valid record, so they fail only for what was changed: the " x"
    // added after its end, or the missing second half.
    const std::string lobby = fixtures::lobby();
    const Reply cases[] = {
        Reply::json(R"({"id":"lobby-1"})"),
        Reply::json(lobby + " x"),
        Reply::json(lobby.substr(0, lobby.size() / 2)),
        Reply::json("<html>"),
    };
    for (const auto& reply : cases) {
        server.script("GET", "/v1/app/hangar", {reply});
        const auto got = client.send<Lobby>("GET", "/v1/app/hangar", nullptr, &kToken);
        ASSERT_FALSE(got.has_value()) << reply.body;
        ASSERT_TRUE(got.error().is<NetError::Unexpected>()) << got.error().log_text();
        EXPECT_EQ(got.error().message(), "The game server sent something unexpected.");
    }
}

// Every error has two texts: the formatted one for the log and message() for the player. A server
// error shows the difference: the log gets "404 not_found: No such lobby.", the player only "No
// such lobby."
TEST_F(ClientTest, ErrorTextsForTheLogAndThePlayer) {
    struct Case { NetError error; std::string log, message; };
    const Case cases[] = {
        {offline("timed out"), "offline: timed out", "Can't reach the game server."},
        {server_error(404, "not_found", "No such lobby."), "404 not_found: No such lobby.", "No such lobby."},
        {{NetError::SignedOut{}}, "signed out", "Sign in again."},
        {{NetError::SessionInUse{}}, "session already open in another window",
         "This session is open in another game window. Close that window, then sign in here."},
        {{NetError::SessionUnavailable{}}, "saved session unavailable", "Can't open the saved sign-in on this computer."},
        {unexpected_answer("x"), "unexpected answer: x", "The game server sent something unexpected."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt::format("{}", c.error), c.log);
        EXPECT_EQ(c.error.message(), c.message);
    }
    // index() is the position of the held alternative, so these two lines pin Offline to the first
    // place and Unexpected to the sixth. Reordering the alternatives fails here.
    EXPECT_EQ(NetError{NetError::Offline{}}.value.index(), 0u);
    EXPECT_EQ(NetError{NetError::Unexpected{}}.value.index(), 5u);
}

// A reply that breaks off says nothing reliable, so it must count as a connection failure whatever
// its status line said.
TEST_F(ClientTest, ACutShortReplyIsOfflineEvenWhenItIs401) {
    server.script("GET", "/v1/app/session", {Reply::cut_short(R"({"code":"unauth)", 200)});
    server.script("GET", "/v1/app/session", {Reply::close()});
    // Two sends, one for each scripted reply: the body that breaks off and the connection closed
    // without an answer.
    for (int i = 0; i < 2; ++i) {
        const auto got = client.send<Lobby>("GET", "/v1/app/session", nullptr, &kToken);
        ASSERT_FALSE(got.has_value());
        EXPECT_TRUE(got.error().is<NetError::Offline>()) << got.error().log_text();
    }
    Reply unauthorised = Reply::cut_short(R"({"code":"unauth)", 200);
    // A complete 401 gives SignedOut, as the reply table shows. With the body cut short the same
    // status must give Offline, or a dropped connection would look like a lost sign-in.
    unauthorised.status = 401;
    server.script("GET", "/v1/app/hangar", {unauthorised});
    const auto got = client.send<Lobby>("GET", "/v1/app/hangar", nullptr, &kToken);
    ASSERT_FALSE(got.has_value());
    EXPECT_TRUE(got.error().is<NetError::Offline>()) << got.error().log_text();
}

// Method names are matched with their case, so "get" and "post" are refused although GET and POST
// work. The refusal comes back as an error value that names the method.
TEST_F(ClientTest, RefusedMethodsSendNothing) {
    const erased::Object body{{"kind", "guest"}};
    for (const char* method : {"get", "HEAD", "PUT", "PATCH", "post"}) {
        // The second letter picks the body: PATCH and PUT go without one, while get, HEAD and post
        // get one. PUT and PATCH are therefore refused here in their bodiless form; with a body
        // both appear on the wire in the endpoint tests.
        const auto got = client.send<Lobby>(method, "/v1/api/lobbies", method[1] == 'A' || method[1] == 'U' ? nullptr : &body, &kToken);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), unexpected_answer(std::string("unsupported ") + method));
    }
    EXPECT_EQ(server.request_count(), 0);
    // Counted as well as the requests, because a connection opened and dropped before any request
    // would leave the request count at 0.
    EXPECT_EQ(server.connections(), 0);
}

// The four sends cover the combinations that change the headers: a POST without a body, a GET
// handed a body, a POST with body and token, and a POST without a token.
TEST_F(ClientTest, TheRequestGoesOutAsTheTableSays) {
    server.always("POST", "/v1/api/lobbies/l-1:leave", Reply::blank(204));
    server.always("GET", "/v1/app/session", Reply::blank(204));
    server.always("POST", "/v1/api/lobbies/l-1:join", Reply::blank(204));
    server.always("POST", "/v1/auth/email/login", Reply::blank(204));
    // The keys are given in the opposite order to the one expected on the wire, so the check of
    // the joined body also proves that they are sorted.
    const erased::Object join{{"leaveCurrentLobby", false}, {"code", "ABC234"}};
    const auth_api::EmailCredentials credentials{"ann@example.com", auth_api::Secret(kPassword)};
    const auto credentials_body = erased::record(credentials);

    ASSERT_TRUE(client.send<Lobby>("POST", "/v1/api/lobbies/l-1:leave", nullptr, &kToken));
    // The GET is handed a body on purpose; the checks on seen[1] expect it to be dropped, along
    // with its content type.
    ASSERT_TRUE(client.send<Lobby>("GET", "/v1/app/session", &join, &kToken));
    ASSERT_TRUE(client.send<Lobby>("POST", "/v1/api/lobbies/l-1:join", &join, &kToken));
    ASSERT_TRUE(client.send<Lobby>("POST", "/v1/auth/email/login", &credentials_body, nullptr));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);

    const auto& bodiless = seen[0];
    // A POST without a body still states its length as 0, but names no content type. header()
    // gives std::nullopt for a header that was not sent.
    EXPECT_EQ(bodiless.header("content-length"), "0");
    EXPECT_EQ(bodiless.header("content-type"), std::nullopt);
    // An Expect header can make a client wait for an interim answer before it sends the body, so
    // none may appear, here or on the POST with a body.
    EXPECT_EQ(bodiless.header("expect"), std::nullopt);
    EXPECT_EQ(bodiless.header("authorization"), "Bearer " + kToken.reveal());

    const auto& get = seen[1];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.body, "");
    EXPECT_EQ(get.header("content-type"), std::nullopt);

    const auto& joined = seen[2];
    EXPECT_EQ(joined.body, R"({"code":"ABC234","leaveCurrentLobby":false})");
    EXPECT_EQ(joined.header("content-type"), "application/json");
    EXPECT_EQ(joined.header("expect"), std::nullopt);
    std::vector<std::string> order;
    // Only these two names are collected, so other headers may stand between them. A repeated one
    // would still show, as the list would then have three entries.
    for (const auto& h : joined.headers)
        if (h.name == "authorization" || h.name == "content-type") order.push_back(h.name);
    EXPECT_EQ(order, (std::vector<std::string>{"authorization", "content-type"}));

    // The password is held in a Secret, yet the body must carry its real text or the login could
    // not work.
    EXPECT_EQ(seen[3].body, R"({"email":"ann@example.com","password":")" + kPassword + "\"}");
    EXPECT_EQ(seen[3].header("authorization"), std::nullopt);
}

// Byte order puts upper case before lower case: "B" is 0x42 and "a" is 0x61, so b, a, B, c comes
// out as B, a, b, c. An object without keys is written as {}, not as an empty text.
TEST(FreeFormBody, KeysInByteOrderAndEveryKindOfValue) {
    const erased::Object body{{"b", std::int64_t{-12}}, {"a", "x\"y"}, {"B", true}, {"c", erased::EmptyObject{}}};
    EXPECT_EQ(body.json(), R"({"B":true,"a":"x\"y","b":-12,"c":{}})");
    EXPECT_EQ(erased::Object{}.json(), "{}");
}

TEST_F(ClientTest, StallsAndSilentServersAreOffline) {
    // The fixture's client keeps the default limit; this one gets 300 ms, so waiting for a silent
    // server does not hold up the test run.
    Client quick(settings_for(server.base_url(), folder.path, std::chrono::milliseconds(300)));
    server.script("GET", "/v1/app/session", {Reply::stall()});
    const auto stalled = quick.send<Lobby>("GET", "/v1/app/session", nullptr, &kToken);
    ASSERT_FALSE(stalled.has_value());
    EXPECT_TRUE(stalled.error().is<NetError::Offline>()) << stalled.error().log_text();
    // Called only once the client has given up, so the stall lasts through the whole send.
    server.release();

    // Listening, so the system completes the connection, but nobody ever reads or answers.
    boost::asio::io_context io;
    // Port 0 lets the system pick a free port, which local_endpoint() then reports for the URL.
    // The io_context is never run and nothing calls accept.
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    Client mute(settings_for("http://127.0.0.1:" + std::to_string(silent.local_endpoint().port()), folder.path,
                             std::chrono::milliseconds(300)));
    const auto nothing = mute.send<Lobby>("GET", "/v1/app/session", nullptr, &kToken);
    ASSERT_FALSE(nothing.has_value());
    EXPECT_TRUE(nothing.error().is<NetError::Offline>()) << nothing.error().log_text();
}

TEST_F(ClientTest, BodySizeLimitUtf8RepairAndNoRedirects) {
    // The limit is 10 MiB, 10 * 1024 * 1024 = 10,485,760 bytes. One byte more is refused and the
    // exact size is accepted, so the limit itself is still allowed.
    server.script("GET", "/big", {Reply::oversize(10'485'761), Reply::oversize(10'485'760)});
    const auto over = client.send<AnyJson>("GET", "/big", nullptr, nullptr);
    ASSERT_FALSE(over.has_value());
    EXPECT_TRUE(over.error().is<NetError::Offline>()) << over.error().log_text();
    const auto limit = client.send<AnyJson>("GET", "/big", nullptr, nullptr);
    ASSERT_TRUE(limit.has_value()) << limit.error().log_text();
    EXPECT_TRUE(limit->has_value());

    server.script("GET", "/latest", {Reply::json("{\"version\":\"1.\xff\xc3\"}")});
    const auto repaired = client.send<Latest>("GET", "/latest", nullptr, nullptr);
    ASSERT_TRUE(repaired.has_value() && repaired->has_value()) << repaired.error().log_text();
    EXPECT_EQ((*repaired)->version, "1.??");

    server.script("GET", "/from", {Reply::redirect(server.base_url() + "/to")});
    // The redirect's target would answer with a valid record, so following it would show twice: as
    // a record in the result and as a count of 1. The call carries the token, which therefore
    // stays with the address first asked.
    server.always("GET", "/to", Reply::json(fixtures::latest("9")));
    const auto redirected = client.send<Latest>("GET", "/from", nullptr, &kToken);
    ASSERT_TRUE(redirected.has_value());
    EXPECT_FALSE(redirected->has_value());
    EXPECT_EQ(server.count("GET", "/to"), 0);
}

// Builds its own folder and server instead of using ClientTest, whose server is not started in TLS
// mode.
TEST(ClientTls, SelfSignedServerIsRefusedUnlessTrusted) {
    TempFolder folder;
    LoopbackServer server(LoopbackServer::Mode::Tls);
    server.always("GET", "/downloads/zorv/latest-windows.json", Reply::json(fixtures::latest("1.4.2")));
    Client strict(settings_for(server.base_url(), folder.path));
    const auto refused = strict.send<Latest>("GET", "/downloads/zorv/latest-windows.json", nullptr, nullptr);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is<NetError::Offline>()) << refused.error().log_text();

    auto settings = settings_for(server.base_url(), folder.path);
    // The only setting that differs from the strict client's, so the change from Offline to a
    // record comes from this certificate alone. It must be set before the client is built from the
    // settings.
    settings.trust_anchor = server.certificate_pem();
    Client trusting(settings);
    const auto got = trusting.send<Latest>("GET", "/downloads/zorv/latest-windows.json", nullptr, nullptr);
    ASSERT_TRUE(got.has_value() && got->has_value()) << got.error().log_text();
    EXPECT_EQ((*got)->version, "1.4.2");
}

// An address fails in one of two ways: plain http to another computer is refused with its own
// text, while an address without a usable scheme ends as Offline.
TEST_F(ClientTest, BaseUrlsThatMustNotBeUsed) {
    struct Case { std::string base; bool plain_http_refusal; };
    // Names under .invalid never resolve, so had the first row got as far as a lookup it would not
    // give the plain http text. Two rows hold the running server's port, so a client that guessed
    // at a scheme would reach it and raise the connection count checked below.
    const Case cases[] = {
        {"http://example.invalid", true},
        {"http://10.0.0.1:9008", true},
        {"127.0.0.1:" + std::to_string(server.port()), false},
        {"", false},
        {"ftp://127.0.0.1:" + std::to_string(server.port()), false},
    };
    for (const auto& c : cases) {
        Client other(settings_for(c.base, folder.path));
        const auto got = other.send<Lobby>("GET", "/v1/app/session", nullptr, &kToken);
        ASSERT_FALSE(got.has_value()) << c.base;
        if (c.plain_http_refusal) {
            EXPECT_EQ(got.error(), unexpected_answer("plain http is only allowed to this computer")) << c.base;
        } else {
            EXPECT_TRUE(got.error().is<NetError::Offline>()) << c.base << ": " << got.error().log_text();
        }
    }
    EXPECT_EQ(server.connections(), 0);
    // Loopback hosts keep plain http.
    for (const char* base : {"http://localhost:1", "http://127.9.9.9:1", "http://[::1]:1"}) {
        // Nothing is expected to listen on port 1. Offline, rather than the plain http refusal,
        // shows that the address was accepted and a connection tried.
        Client local(settings_for(base, folder.path, std::chrono::milliseconds(300)));
        const auto got = local.send<Lobby>("GET", "/x", nullptr, nullptr);
        ASSERT_FALSE(got.has_value());
        EXPECT_TRUE(got.error().is<NetError::Offline>()) << base << ": " << got.error().log_text();
    }
}

// Nobody has logged in and the folder is new, so the client has no token. Unlike send, which takes
// the token as an argument and goes out without one when given null, these calls look for the
// client's own and stop when there is none.
TEST_F(ClientTest, WithoutATokenCallsSendNothing) {
    const auto json = client.call_json<Lobby>("POST", "/v1/api/lobbies");
    ASSERT_FALSE(json.has_value());
    EXPECT_TRUE(json.error().is<NetError::SignedOut>());
    const auto deleted = client.call("/v1/api/lobbies/l-1");
    ASSERT_FALSE(deleted.has_value());
    EXPECT_TRUE(deleted.error().is<NetError::SignedOut>());
    EXPECT_EQ(server.request_count(), 0);
}

// ---- address, bundle files, names ---------------------------------------------------------

struct Env {
    // Only the pointer is kept, so the text must outlive this object, as the string literals used
    // here do.
    const char* name;
    // Empty means the variable was not set, which is not the same as set to an empty text; the
    // destructor restores either state.
    std::optional<std::string> old;
    Env(const char* n, std::optional<std::string> value) : name(n) {
        // Copied into a string before the variable is changed, since setenv may invalidate the
        // pointer that getenv returned.
        if (const char* v = std::getenv(n)) old = v;
        set(value);
    }
    // Runs also when a failed ASSERT leaves the test early, so a changed variable does not reach
    // later tests in the same process.
    ~Env() { set(old); }
    void set(const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
};

void write(const std::filesystem::path& path, std::string_view bytes) {
    // Binary mode keeps the bytes exactly as the tables give them, including "\r\n" and invalid
    // UTF-8. The temporary stream closes at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ServerAddress, VariableThenFileThenDefault) {
    struct Case { std::optional<std::string> variable; std::optional<std::string> file; std::string expected; };
    const Case cases[] = {
        {"http://a:1", "http://b:2\n", "http://a:1"},
        {" http://a:1 ", std::nullopt, " http://a:1 "},
        {"", "http://b:2\n", ""},
        {std::nullopt, "http://b:2\n", "http://b:2"},
        {std::nullopt, "\xe3\x80\x80 http://b:2 \r\n", "http://b:2"},
        {std::nullopt, " \n\t", "http://127.0.0.1:9008"},
        {std::nullopt, std::nullopt, "http://127.0.0.1:9008"},
        {"\xff", std::nullopt, "http://127.0.0.1:9008"},
    };
    for (const auto& c : cases) {
        // A new folder for each row, so the server.txt of one row cannot answer for the next.
        TempFolder folder;
        if (c.file) write(folder.path / "server.txt", *c.file);
        Env env("ZORV_SERVER", c.variable);
        EXPECT_EQ(install::server_url(folder.path), c.expected) << c.variable.value_or("(unset)");
    }
}

// Invalid bytes make the whole text count as absent; they are not replaced by "?" as in a server's
// reply.
TEST(BundleText, BlankOrNotUtf8GivesNone) {
    struct Case { std::optional<std::string> bytes; std::optional<std::string> expected; };
    const Case cases[] = {
        {"1.4.2\n", "1.4.2"},
        {" \r\n\t\n", std::nullopt},
        {"1.4\xff", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // Skipped for the last row, so a missing file is tested apart from the empty one in the
        // row above it.
        if (c.bytes) write(folder.path / "version.txt", *c.bytes);
        EXPECT_EQ(install::bundle_text(folder.path, "version.txt"), c.expected);
    }
}

TEST(UnicodeTrim, WhiteSpaceOfEveryWidthAtBothEnds) {
    struct Case { std::string text, expected; };
    // Trimming has to go by whole characters: U+00A0 and U+00A9 share the first byte \xc2, yet
    // only the former is white space. Removing single bytes would break the latter.
    const Case cases[] = {
        {"\xe3\x80\x80x y\xe3\x80\x80", "x y"},           // U+3000
        {"\xc2\x85x\xc2\x85", "x"},                        // U+0085
        {"\xc2\xa0x\xc2\xa0", "x"},                        // U+00A0
        {"\xe2\x80\xa8\xe1\x9a\x80 \t\r\n\v\f", ""},       // only white space
        {"\xc2\xa9x\xc2\xa9", "\xc2\xa9x\xc2\xa9"},        // U+00A9 is not white space
        {"x\xe3\x80", "x\xe3\x80"},                        // a cut-off sequence stays
    };
    for (const auto& c : cases) EXPECT_EQ(unicode::trim(c.text), c.expected) << c.text;
    // Each invalid byte gives one "?": one for \xff, two for the overlong \xc0\x80 and three for
    // the surrogate \xed\xa0\x80, six in all. The valid four-byte character at the end stays.
    EXPECT_EQ(unicode::replace_invalid("a\xff\xc0\x80\xed\xa0\x80z\xf0\x9f\x98\x80"), "a??????z\xf0\x9f\x98\x80");
}

TEST(TokenPath, SessionNamesThatStayInTheFolder) {
    TempFolder folder;
    // Points the data folder at the temporary one, so the expected paths do not depend on the
    // user's own.
    Env data("XDG_DATA_HOME", folder.path.string());
    const auto sessions = folder.path / "ZORV" / "sessions";
    struct Case { std::optional<std::string> variable; std::optional<std::filesystem::path> expected; };
    // A name that holds a separator, "/" or "\", or is ".." gives no path at all instead of a
    // corrected one. An empty name is still a name and gives ".token"; only an unset variable or
    // one that is not UTF-8 falls back to "default".
    const Case cases[] = {
        {std::nullopt, sessions / "default.token"},
        {"alice", sessions / "alice.token"},
        {"", sessions / ".token"},
        {"../x", std::nullopt},
        {"..", std::nullopt},
        {"a\\b", std::nullopt},
        {"\xff", sessions / "default.token"},
    };
    for (const auto& c : cases) {
        // Must be set before settings_from_environment() runs below, which is why the settings are
        // read again in each turn.
        Env session("ZORV_SESSION", c.variable);
        EXPECT_EQ(token_path(settings_from_environment()), c.expected) << c.variable.value_or("(unset)");
    }
    ClientSettings none;
    none.data_dir.reset();
    EXPECT_EQ(token_path(none), std::nullopt);
}

TEST_F(ClientTest, NoTextCarriesTheTokenOrThePassword) {
    // Created before any client call, so that it is in place for whatever the calls log.
    engine::log::Capture capture;
    const auth_api::EmailCredentials credentials{"ann@example.com", auth_api::Secret(kPassword)};
    const auto body = erased::record(credentials);
    std::vector<NetError> errors;
    // One reply for each of the four sends: an error record, JSON that stops early, a body cut
    // short and a stall. Each fails in a different way, and so builds its error text differently.
    server.script("POST", "/v1/auth/email/login",
                  {Reply::error(400, "bad", "Bad."), Reply::json("{\"x\":"), Reply::cut_short("{", 9), Reply::stall()});
    Client quick(settings_for(server.base_url(), folder.path, std::chrono::milliseconds(300)));
    for (int i = 0; i < 4; ++i) {
        // Body and token both go into the call, so both secrets are at hand whenever an error text
        // is made.
        auto got = quick.send<auth_api::AuthenticatedSession>("POST", "/v1/auth/email/login", &body, &kToken);
        ASSERT_FALSE(got.has_value());
        errors.push_back(got.error());
    }
    // These addresses fail before anything is sent, which adds two errors to the four above.
    for (const char* base : {"http://example.invalid", "nope"}) {
        Client other(settings_for(base, folder.path));
        errors.push_back(other.send<Lobby>("POST", "/x", &body, &kToken).error());
    }
    server.release();
    for (const auto& e : errors) {
        // Both secrets are looked for in both texts of each error, since the log text and the
        // player's message are built separately.
        for (const std::string& secret : {kToken.reveal(), kPassword}) {
            EXPECT_EQ(e.log_text().find(secret), std::string::npos) << e.log_text();
            EXPECT_EQ(e.message().find(secret), std::string::npos);
        }
    }
    EXPECT_FALSE(capture.contains(kToken.reveal()));
    EXPECT_FALSE(capture.contains(kPassword));
}

}  // namespace
}  // namespace zorv_game::net::client::test
