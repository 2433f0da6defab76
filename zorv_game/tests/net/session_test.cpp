// Sign-in against the loopback sign-in module, for what only a scripted peer shows: the requests
// that go out or do not, the lock between two clients of one session, renewal on 401, one
// refresh at a time, refreshes that stall or fail, odd replies, and secrets in no text. The
// token file against the real server is in game_server_test.cpp.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "account_records/hangar.hpp"
#include "engine/log.hpp"
#include "net_fixture.hpp"
#include "platform/files.hpp"
#include "platform/protect.hpp"
#include "server_records/lobby.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::net::client::test {
namespace {

namespace fs = std::filesystem;
namespace fixtures = testing::fixtures;
using testing::RefreshFault;
using zorv_server_api::Hangar;
using zorv_server_api::Lobby;

// Drives a client's sign-in, renewal and sign-out over loopback HTTP, where each test decides how
// the server answers. A typical test signs in, arranges a fault or a scripted reply, makes a call,
// then checks three places: the typed error that comes back, the requests the server recorded, and
// the token file on disk. Expected errors pass through the fixture's error helper, which keeps
// them so that tear-down can search them for secrets. The clients of one test share a folder and a
// server, so two with the same session name compete for one token file.
const NetError kSignedOut{NetError::SignedOut{}};

// Member order matters. The client is built from the server's address and the folder's path, so
// both are declared before it, and it is destroyed before either of them goes.
struct SessionTest : ::testing::Test {
    engine::log::Capture capture;
    TempFolder folder;
    LoopbackServer server;
    std::unique_ptr<Client> client = make_client();

    void SetUp() override {
        server.enable_auth({kEmail, kPassword});
        // The hangar route is the one most tests call to exercise a signed-in request; once the
        // access token is expired, the server answers it with 401 despite this standing reply.
        server.always("GET", "/v1/app/hangar", Reply::json(fixtures::hangar()));
    }

    // No captured text and no error text of the test carries the password or an issued token.
    void TearDown() override {
        server.release();
        // Only tokens the server itself issued are searched for, plus the password; a token a test
        // makes up and hands to the client is not covered.
        std::vector<std::string> secrets = server.issued_tokens();
        secrets.push_back(kPassword);
        for (const auto& secret : secrets) {
            EXPECT_FALSE(capture.contains(secret));
            for (const auto& e : errors) {
                EXPECT_EQ(e.log_text().find(secret), std::string::npos) << e.log_text();
                EXPECT_EQ(e.message().find(secret), std::string::npos) << e.message();
            }
        }
    }

    // Building a client does not claim the session; signing in does. That is why a test can create
    // a second client of the same name and have it refused only when it is used.
    std::unique_ptr<Client> make_client(std::string session = "test",
                                        std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        auto settings = settings_for(server.base_url(), folder.path, timeout);
        settings.session = std::move(session);
        return std::make_unique<Client>(settings);
    }

    // Must match the data folder that settings_for derives from the same path, or the file checks
    // would look in the wrong place.
    fs::path data() const { return folder.path / "ZORV"; }
    fs::path token_file(std::string_view session = "test") const {
        return data() / "sessions" / (std::string(session) + ".token");
    }
    std::string saved_token() const {
        // The file is stored protected, so it is opened with the keys folder beside the sessions.
        // A missing or unreadable file yields a marker that equals no token, and the comparison
        // fails instead of throwing.
        return platform::unprotect_for_user(bytes_of(token_file()), data() / "keys").value_or("<unreadable>");
    }

    // ASSERT_TRUE returns from this helper only, so the calling test carries on after a failed
    // login and its later checks fail too.
    void sign_in(Client& c) { ASSERT_TRUE(c.login(kEmail, auth_api::Secret(kPassword))) << "login"; }

    // Keeps the error for the secrets check, and hands it back.
    template <class T>
    NetError failed(const Result<T>& result) {
        // EXPECT rather than ASSERT, because an ASSERT needs a function that returns void. On an
        // unexpected success the next line returns a made-up error, so error() is read only when
        // there is one.
        EXPECT_FALSE(result.has_value());
        if (result) return unexpected_answer("succeeded");
        errors.push_back(result.error());
        return result.error();
    }

    // Filled by failed() alone; an error a test reads straight from a result is not searched for
    // secrets.
    std::vector<NetError> errors;
};

// The real server's refusals are GameServerTest.RefusalsAsTheSignInFormShowsThem; these are the
// replies it never gives.
TEST_F(SessionTest, OddSignInRepliesAndTheirSentences) {
    // A separate server without enable_auth, so the scripted replies answer login and register.
    auto blank_server = std::make_unique<LoopbackServer>();
    blank_server->script("POST", "/v1/auth/email/login", {Reply::json(" \n"), Reply::error(403, "email_not_verified", "x")});
    // Replies are used up in order, one for each register call below, so adding or moving a call
    // shifts what the later ones receive.
    blank_server->script("POST", "/v1/auth/email/register",
                         {Reply::json("{\"id\":1}"), Reply::blank(204), Reply::error(422, "invalid", "email: bad"),
                          Reply::blank(401), Reply::json("<p>")});
    auto settings = settings_for(blank_server->base_url(), folder.path);
    settings.session = "second";
    Client other(settings);
    // Login needs the token pair from the body, so a whitespace-only reply is an error, while
    // register below accepts both a JSON body and an empty 204.
    EXPECT_EQ(failed(other.login(kEmail, auth_api::Secret(kPassword))), unexpected_answer("login had no body"));
    EXPECT_EQ(failed(other.login(kEmail, auth_api::Secret(kPassword))).message(),
              "Verify your email with the link we sent, then sign in.");
    EXPECT_TRUE(other.register_(kEmail, auth_api::Secret(kPassword)));
    EXPECT_TRUE(other.register_(kEmail, auth_api::Secret(kPassword)));
    // The server's "email: bad" is replaced by a sentence for the form.
    EXPECT_EQ(failed(other.register_(kEmail, auth_api::Secret(kPassword))).message(),
              "Enter an email address, like name@example.com.");
    EXPECT_EQ(failed(other.register_(kEmail, auth_api::Secret(kPassword))), kSignedOut);
    // "<p>" is sent as JSON but does not parse, so a successful status alone is not enough for
    // register.
    EXPECT_TRUE(failed(other.register_(kEmail, auth_api::Secret(kPassword))).is<NetError::Unexpected>());
    // Email and password go out unchanged.
    EXPECT_EQ(blank_server->requests().front().body, R"({"email":"ann@example.com","password":")" + kPassword + "\"}");
}

TEST(ReadableCredentials, OnlyServerMessagesAreReworded) {
    struct Case { NetError in; std::string message; };
    const std::string prompt = "Enter an email address, like name@example.com.";
    // The rewording is case-sensitive: "body.email: not an address" becomes the prompt, while
    // "Email: not an address" already reads as a sentence and passes through unchanged.
    const Case cases[] = {
        {{NetError::Server{403, "email_not_verified", "email: unverified"}}, "Verify your email with the link we sent, then sign in."},
        {{NetError::Server{422, "invalid", "body.email: not an address"}}, prompt},
        {{NetError::Server{422, "invalid", "Email: not an address"}}, "Email: not an address"},
        {{NetError::Server{409, "taken", "That account exists."}}, "That account exists."},
        {offline("refused"), "Can't reach the game server."},
        {unexpected_answer("x"), "The game server sent something unexpected."},
    };
    for (const auto& c : cases) {
        const NetError out = readable_credentials(c.in);
        EXPECT_EQ(out.message(), c.message);
        // Rewording must keep the kind of error, since callers branch on it. For a server error
        // the status and code stay as well and only the text may differ; other kinds come back
        // equal.
        EXPECT_EQ(out.value.index(), c.in.value.index());
        if (const auto* s = out.get<NetError::Server>()) {
            EXPECT_EQ(s->status, c.in.get<NetError::Server>()->status);
            EXPECT_EQ(s->code, c.in.get<NetError::Server>()->code);
        } else {
            EXPECT_EQ(out, c.in);
        }
    }
}

// A refused refresh is GameServerTest.AnExpiredAccessTokenIsRenewedOnceAndTheClientGoesOn.
TEST_F(SessionTest, ABlankRefreshSignsOut) {
    sign_in(*client);
    // A refresh that is answered but holds no new pair counts as signed out, unlike the failures
    // in the next test, which keep the old pair.
    server.fault_next(1, Reply::json(""));
    EXPECT_EQ(failed(client->refresh()), kSignedOut);
    EXPECT_FALSE(fs::exists(token_file()));
    EXPECT_EQ(client->access_token(), std::nullopt);
}

TEST_F(SessionTest, AFailedRefreshThatIsNotARefusalKeepsThePair) {
    auto quick = std::move(client);
    sign_in(*quick);
    // The raw bytes are compared later, so a failed refresh may neither delete the token file nor
    // write different content to it.
    const std::string file = bytes_of(token_file());
    const auto access = quick->access_token();
    // Offline, as a stalled refresh is once the time limit passes (TheRefreshsOwnErrorEndsTheCall).
    server.fault_next(1, Reply::cut_short("{", 9));
    // A reply that breaks off midway counts as offline, not as an unexpected answer.
    EXPECT_TRUE(failed(quick->refresh()).is<NetError::Offline>());
    server.script_refreshes(RefreshFault::ServerError, 1);
    EXPECT_EQ(failed(quick->refresh()), (NetError{NetError::Server{500, "internal_error", "The server answered 500."}}));
    EXPECT_EQ(quick->access_token(), access);
    EXPECT_EQ(bytes_of(token_file()), file);
    // Succeeds only because the refresh token that was kept is still the one the server accepts.
    EXPECT_TRUE(quick->refresh());
}

// The resume itself is GameServerTest.TheNextRunResumesFromTheTokenFile.
TEST_F(SessionTest, ResumeWithoutATokenFileSendsNothing) {
    // No saved session is an ordinary result, false, and not an error.
    EXPECT_EQ(client->resume(), false);
    EXPECT_EQ(server.request_count(), 0);
}

TEST_F(SessionTest, SessionFoldersThatCannotBeUsed) {
    fs::create_directories(data());
    // The sessions folder leads, through a link, to a folder other users can write.
    fs::create_directory(folder.path / "elsewhere");
    // create_directory is subject to the umask, so the mode is set explicitly; it is the 777
    // quoted in the expected message.
    fs::permissions(folder.path / "elsewhere", fs::perms::all);
    fs::create_directory_symlink(folder.path / "elsewhere", data() / "sessions");
    const auto sessions = (data() / "sessions").string();
    // The message names the link inside the data folder, not the folder it leads to, and its
    // second text is the command that moves that link out of the way.
    const NetError refused{NetError::SessionUnavailable{sessions + " can be changed by other users (mode 777)",
                                                        "mv " + sessions + " " + sessions + ".old"}};
    EXPECT_EQ(failed(client->resume()), refused);
    EXPECT_EQ(failed(client->login(kEmail, auth_api::Secret(kPassword))), refused);

    // Names that would lead out of the sessions folder or into a subfolder. The sessions link is
    // still unusable here, yet the error carries no folder text, so the name is refused before the
    // folder is examined.
    for (const char* name : {"../x", "..", "a/b"}) {
        auto named = make_client(name);
        EXPECT_EQ(failed(named->resume()), (NetError{NetError::SessionUnavailable{}})) << name;
    }
    auto settings = settings_for(server.base_url(), folder.path);
    // With no data folder there is nowhere to keep a session, so claiming one fails.
    settings.data_dir.reset();
    Client homeless(settings);
    EXPECT_EQ(failed(homeless.claim_session()), (NetError{NetError::SessionUnavailable{}}));
    EXPECT_EQ(server.request_count(), 0);
}

TEST_F(SessionTest, TwoClientsOfOneSession) {
    sign_in(*client);
    const std::string file = bytes_of(token_file());
    const int before = server.request_count();
    auto second = make_client();
    const NetError in_use{NetError::SessionInUse{}};
    EXPECT_EQ(failed(second->resume()), in_use);
    EXPECT_EQ(failed(second->login(kEmail, auth_api::Secret(kPassword))), in_use);
    EXPECT_EQ(failed(second->register_(kEmail, auth_api::Secret(kPassword))), in_use);
    EXPECT_EQ(in_use.message(), "This session is open in another game window. Close that window, then sign in here.");
    // Signing out a client that never held the session must neither send a logout nor touch the
    // token file of the client that does.
    second->sign_out();
    EXPECT_EQ(server.request_count(), before);
    EXPECT_EQ(bytes_of(token_file()), file);

    // The lock goes by session name, so another name signs in beside the first and gets its own
    // file.
    auto alongside = make_client("other");
    EXPECT_TRUE(alongside->login(kEmail, auth_api::Secret(kPassword)));
    EXPECT_TRUE(fs::exists(token_file("other")));

    // The saved refresh token is the current one only if nobody rotated it since: sign the
    // first session in again to save a fresh one, then let it go.
    sign_in(*client);
    // Destroying the client releases the session, which lets the next one claim it and resume from
    // the file.
    client.reset();
    second = make_client();
    EXPECT_EQ(second->resume(), true);
}

TEST_F(SessionTest, SignOutForgetsEvenWhenOffline) {
    sign_in(*client);
    client->sign_out();
    EXPECT_EQ(server.count("POST", "/v1/auth/logout"), 1);
    EXPECT_EQ(server.requests().back().body, R"({"refreshToken":")" + server.refresh_token() + "\"}");
    EXPECT_FALSE(fs::exists(token_file()));
    sign_in(*client);
    // The connection closes without an answer to the logout, and the local pair and file must go
    // all the same.
    server.fault_next(1, Reply::close());
    client->sign_out();
    EXPECT_FALSE(fs::exists(token_file()));
    EXPECT_EQ(client->access_token(), std::nullopt);
}

TEST_F(SessionTest, A401IsRenewedOnceAndRetriedOnce) {
    sign_in(*client);
    server.clear_capture();
    server.expire_access();
    const auto hangar = client->call_json<Hangar>("GET", "/v1/app/hangar");
    ASSERT_TRUE(hangar.has_value()) << hangar.error().log_text();
    // The three are the call answered 401, the refresh, and the retry; index 2 is therefore the
    // retry, which must carry the new token.
    EXPECT_EQ(server.request_count(), 3);
    EXPECT_EQ(server.requests()[2].header("authorization"), "Bearer " + server.access_token());

    server.clear_capture();
    // The first 401 leads to a refresh and a retry; the second ends the call. Three requests
    // again, so there is no loop of renewals.
    server.script("GET", "/v1/app/session", {Reply::blank(401), Reply::blank(401)});
    EXPECT_EQ(failed(client->call_json<Lobby>("GET", "/v1/app/session")), kSignedOut);
    EXPECT_EQ(server.request_count(), 3);

    server.script("DELETE", "/v1/api/lobbies/l-1", {Reply::blank(401), Reply::blank(204)});
    // Renewal also covers calls that expect no JSON, and it still works after the previous call
    // ended as signed out.
    EXPECT_TRUE(client->call("/v1/api/lobbies/l-1"));
}

// A token from the server that is no header value never reaches a request: the call treats it
// as refused, renews it and, the renewal refused too, signs out, sending no header of its own.
TEST_F(SessionTest, AnAccessTokenThatIsNoHeaderValueIsNeverSent) {
    // Line breaks that would start a new header, with and without a carriage return, and a lone
    // carriage return at the end.
    for (const std::string bad : {"t-1\r\nx-injected: yes", "t-1\nx-injected: yes", "t-1\r"}) {
        server.clear_capture();
        auth_api::AuthenticatedSession session;
        session.accessToken = auth_api::Secret(bad);
        session.refreshToken = auth_api::Secret("r-unknown");
        // The pair is handed over directly, as the server's own login would not issue such a
        // token. The refresh token is one the server never issued, so the renewal is refused.
        client->keep(session);
        EXPECT_EQ(failed(client->call_json<Hangar>("GET", "/v1/app/hangar")), kSignedOut);
        EXPECT_EQ(server.count("GET", "/v1/app/hangar"), 0);
        for (const auto& request : server.requests()) {
            EXPECT_FALSE(request.header("x-injected").has_value()) << request.target;
            EXPECT_FALSE(request.header("authorization").has_value()) << request.target;
        }
        EXPECT_EQ(client->access_token(), std::nullopt);
    }
}

TEST_F(SessionTest, TheRefreshsOwnErrorEndsTheCall) {
    // The short time limit keeps the stalled refresh brief. The fixture's own client has the same
    // session name but never signed in, so this one can claim it.
    auto quick = make_client("test", std::chrono::milliseconds(300));
    sign_in(*quick);
    const auto access = quick->access_token();
    // Expiring once is enough for the calls below: the failed refreshes keep the expired token, so
    // each call meets a 401 and tries to renew again.
    server.expire_access();
    // A refresh that never answers: offline, and the pair stays.
    server.script_refreshes(RefreshFault::Stall, 1);
    EXPECT_TRUE(failed(quick->call_json<Hangar>("GET", "/v1/app/hangar")).is<NetError::Offline>());
    EXPECT_EQ(quick->access_token(), access);

    server.script_refreshes(RefreshFault::ServerError, 1);
    // The caller gets the refresh's 500 rather than the 401 that led to it.
    EXPECT_EQ(failed(quick->call_json<Hangar>("GET", "/v1/app/hangar")),
              (NetError{NetError::Server{500, "internal_error", "The server answered 500."}}));
    EXPECT_EQ(quick->access_token(), access);
    EXPECT_TRUE(fs::exists(token_file()));

    server.script_refreshes(RefreshFault::Refuse, 1);
    EXPECT_EQ(failed(quick->call_json<Hangar>("GET", "/v1/app/hangar")), kSignedOut);
    EXPECT_FALSE(fs::exists(token_file()));
    EXPECT_EQ(quick->access_token(), std::nullopt);
}

TEST_F(SessionTest, BlankAndNonJsonRepliesToCalls) {
    sign_in(*client);
    server.always("POST", "/v1/api/lobbies", Reply::json("  \r\n"));
    // For a call that needs no data, an empty, blank or unneeded JSON body is success, but a 200
    // with plain text is still unexpected. The replies match the five calls below in order.
    server.script("DELETE", "/v1/api/lobbies/l-1", {Reply::json(""), Reply::json("  \r\n"), Reply::json("{\"ok\":true}"),
                                                     Reply::text(200, "deleted"), Reply::error(404, "not_found", "Gone.")});
    EXPECT_EQ(failed(client->call_json<Lobby>("POST", "/v1/api/lobbies")),
              unexpected_answer("POST /v1/api/lobbies had no body"));
    EXPECT_TRUE(client->call("/v1/api/lobbies/l-1"));
    EXPECT_TRUE(client->call("/v1/api/lobbies/l-1"));
    EXPECT_TRUE(client->call("/v1/api/lobbies/l-1"));
    EXPECT_TRUE(failed(client->call("/v1/api/lobbies/l-1")).is<NetError::Unexpected>());
    EXPECT_EQ(failed(client->call("/v1/api/lobbies/l-1")), (NetError{NetError::Server{404, "not_found", "Gone."}}));
}

TEST_F(SessionTest, TwoThreadsMeetA401AndOnlyOneRefreshes) {
    sign_in(*client);
    // Whether both threads meet the 401 together depends on scheduling, hence the many rounds.
    for (int round = 0; round < 50; ++round) {
        server.expire_access();
        const int refreshes = server.auth_counts().refreshes;
        std::atomic<int> ok{0};
        auto work = [&] {
            if (client->call_json<Hangar>("GET", "/v1/app/hangar")) ++ok;
        };
        std::thread a(work), b(work);
        a.join();
        b.join();
        // Both calls must succeed on a single refresh: the thread that does not renew has to go on
        // with the pair the other one obtained.
        ASSERT_EQ(ok.load(), 2) << "round " << round;
        ASSERT_EQ(server.auth_counts().refreshes - refreshes, 1) << "round " << round;
    }
    EXPECT_TRUE(fs::exists(token_file()));
    // After all the rotations the file must hold the newest refresh token, or the next run could
    // not resume.
    EXPECT_EQ(saved_token(), server.refresh_token());
}

}  // namespace
}  // namespace zorv_game::net::client::test
