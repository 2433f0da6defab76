// The client against the real game server, in-process on a loopback port with a fresh
// database and a clock moved by hand: sign-up, sign-in, the session, token renewal and
// rotation, sign-out, the refusals the sign-in form shows, and the protected token file a
// sign-in leaves for the next run. Accounts are made straight in the database, so only the
// tests of a sign-up or a sign-in pay for a password hash.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/log.hpp"
#include "game_server_fixture.hpp"
#include "platform/files.hpp"
#include "platform/protect.hpp"

namespace zorv_game::net::client::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

unsigned mode_of(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// The refresh token in the client's file, opened with the client's own key.
std::optional<auth_api::Secret> saved_token(const Client& c) {
    const auto opened = platform::unprotect_for_user(bytes_of(*c.token_path()), *c.settings().data_dir / "keys");
    if (!opened) return std::nullopt;
    return auth_api::Secret(*opened);
}

TEST_F(GameServerTest, SignUpSignInSessionRefreshAndSignOut) {
    auto c = client();
    ASSERT_TRUE(c->register_("  Ann@Example.com ", auth_api::Secret(kPassword)).has_value());
    // The e-mail is trimmed when registered and matched without regard to case.
    const auto login = c->login("ann@example.COM", auth_api::Secret(kPassword));
    ASSERT_TRUE(login.has_value()) << login.error().log_text();
    ASSERT_TRUE(c->token_path() && std::filesystem::exists(*c->token_path()));

    const auto session = c->game_session();
    ASSERT_TRUE(session.has_value()) << session.error().log_text();
    EXPECT_FALSE(session->accountId.empty());
    EXPECT_FALSE(session->profile.has_value());
    EXPECT_FALSE(session->lobbyId.has_value());

    const auto first = c->access_token();
    ASSERT_TRUE(c->refresh().has_value());
    ASSERT_TRUE(c->access_token().has_value());
    EXPECT_NE(*c->access_token(), *first);
    EXPECT_EQ(c->game_session()->accountId, session->accountId);

    c->sign_out();
    EXPECT_FALSE(c->access_token().has_value());
    EXPECT_FALSE(std::filesystem::exists(*c->token_path()));
    EXPECT_TRUE(c->game_session().error().is<NetError::SignedOut>());
    // The access token of the signed-out pair is refused too.
    EXPECT_TRUE(session_with(*c, *first).error().is<NetError::SignedOut>());
}

TEST_F(GameServerTest, ASignInWritesTheProtectedTokenFile) {
    engine::log::Capture capture;
    const auto account = seeded_account("fay@example.com", true);
    auto c = client();
    ASSERT_TRUE(c->login("fay@example.com", auth_api::Secret(kPassword)).has_value());
    const fs::path file = *c->token_path();
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(file.parent_path()), 0700u);
    // The file holds the refresh token the server handed out, sealed: its text is not in it.
    const auto saved = saved_token(*c);
    expect_live_refresh(saved, account, "after the sign-in");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(bytes_of(file).find(saved->reveal()), std::string::npos);
    ASSERT_TRUE(c->access_token().has_value());
    const auto access = stored_access(*c->access_token());
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->account_id, account);

    // A refresh saves the rotated token in its place.
    ASSERT_TRUE(c->refresh().has_value());
    const auto rotated = saved_token(*c);
    expect_live_refresh(rotated, account, "after the refresh");
    EXPECT_NE(rotated, saved);
    EXPECT_TRUE(stored_refresh(*saved).value().used_at.has_value());
    // No log line of the client's or the server's carries a secret.
    ASSERT_TRUE(rotated.has_value() && c->access_token().has_value());
    for (const std::string& secret : {kPassword, saved->reveal(), rotated->reveal(), c->access_token()->reveal()})
        EXPECT_FALSE(capture.contains(secret));
}

TEST_F(GameServerTest, AnInterruptedTokenWriteKeepsTheOldFile) {
    auto c = seeded_client("gil@example.com");
    const std::string before = bytes_of(*c->token_path());
    platform::testing::fail_next_rename();
    ASSERT_TRUE(c->refresh().has_value());
    EXPECT_EQ(bytes_of(*c->token_path()), before);
    // The session goes on in memory, on the rotated pair.
    const auto session = c->game_session();
    EXPECT_TRUE(session.has_value()) << session.error().log_text();
}

TEST_F(GameServerTest, SavedFilesThatDoNotOpenStayInPlace) {
    fs::path file, keys;
    std::optional<auth_api::Secret> token;
    {
        auto signed_in = seeded_client("hal@example.com");
        file = *signed_in->token_path();
        keys = *signed_in->settings().data_dir / "keys";
        token = saved_token(*signed_in);
    }
    ASSERT_TRUE(token.has_value());
    auto c = client();
    const std::string good = bytes_of(file);
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
    const std::string foreign = *platform::protect_for_user(token->reveal(), folder.path / "other-keys");
    for (const std::string& bytes : {std::string(), flipped, foreign}) {
        ASSERT_TRUE(platform::write_file_atomically(file, bytes));
        const auto got = c->resume();
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), (NetError{NetError::SessionUnavailable{}}));
        EXPECT_EQ(bytes_of(file), bytes);
    }
    // A file that opens to text that is no token's is no saved sign-in.
    ASSERT_TRUE(platform::write_file_atomically(file, *platform::protect_for_user("\xff\xfe", keys)));
    EXPECT_EQ(c->resume(), false);
    // The token that was in the file is still the server's: nothing above reached it.
    EXPECT_FALSE(stored_refresh(*token).value().used_at.has_value());
}

TEST_F(GameServerTest, ARotatedRefreshTokenPresentedAgainEndsTheWholeSignIn) {
    seeded_account("bo@example.com", true);
    auto c = client();
    const auto first = raw_login(*c, "bo@example.com");
    EXPECT_EQ(first.expiresIn, 900);

    const auto second = raw_refresh(*c, first.refreshToken);
    ASSERT_TRUE(second.has_value() && second->has_value());
    EXPECT_NE((*second)->refreshToken, first.refreshToken);
    EXPECT_EQ((*second)->account.id, first.account.id);
    ASSERT_TRUE(session_with(*c, (*second)->accessToken).has_value());

    // Presenting the old one again is refused, and revokes what the rotation handed out.
    EXPECT_TRUE(raw_refresh(*c, first.refreshToken).error().is<NetError::SignedOut>());
    EXPECT_TRUE(raw_refresh(*c, (*second)->refreshToken).error().is<NetError::SignedOut>());
    EXPECT_TRUE(session_with(*c, (*second)->accessToken).error().is<NetError::SignedOut>());

    // Another sign-in of the same account is untouched.
    const auto other = seeded_session("bo@example.com");
    EXPECT_TRUE(session_with(*c, other.accessToken).has_value());
}

TEST_F(GameServerTest, RefusalsAsTheSignInFormShowsThem) {
    seeded_account("cy@example.com", true);
    auto c = client();

    struct Case {
        const char* what;
        Result<void> outcome;
        std::uint16_t status;
        std::string_view code;
        std::string_view sentence;  // empty: only the code is checked
    };
    const Case cases[] = {
        {"taken e-mail", c->register_("CY@example.com", auth_api::Secret(kPassword)), 409, "email_taken", ""},
        {"wrong password", c->login("cy@example.com", auth_api::Secret("not-the-password")), 401,
         "invalid_credentials", "That email and password do not match an account."},
        {"unknown e-mail", c->login("nobody@example.com", auth_api::Secret(kPassword)), 401, "invalid_credentials",
         "That email and password do not match an account."},
        {"not an e-mail", c->register_("cy-at-example", auth_api::Secret(kPassword)), 400, "invalid_email", ""},
        {"short password", c->register_("dee@example.com", auth_api::Secret("short")), 400, "invalid_password", ""},
    };
    for (const auto& k : cases) {
        ASSERT_FALSE(k.outcome.has_value()) << k.what;
        const auto* server = k.outcome.error().get<NetError::Server>();
        ASSERT_NE(server, nullptr) << k.what << ": " << k.outcome.error().log_text();
        EXPECT_EQ(server->status, k.status) << k.what;
        EXPECT_EQ(server->code, k.code) << k.what;
        EXPECT_FALSE(server->message.empty()) << k.what;
        if (!k.sentence.empty()) {
            EXPECT_EQ(server->message, k.sentence) << k.what;
        }
        // No refusal quotes the password.
        EXPECT_EQ(server->message.find(kPassword), std::string::npos) << k.what;
    }
    // The log's text of a wrong password names the status and the code.
    EXPECT_EQ(cases[1].outcome.error().log_text(),
              "401 invalid_credentials: That email and password do not match an account.");
    // The form's own prompt replaces the server's sentence about the e-mail field.
    EXPECT_NE(cases[3].outcome.error().message().find("Enter an email address"), std::string::npos)
        << cases[3].outcome.error().message();
    EXPECT_FALSE(c->access_token().has_value());
}

TEST_F(GameServerTest, AnExpiredAccessTokenIsRenewedOnceAndTheClientGoesOn) {
    auto c = seeded_client("di@example.com");
    auto other = seeded_client("di@example.com", "other");
    const auto before = c->access_token();

    clock->advance(15min + 1s);
    const auto session = c->game_session();
    ASSERT_TRUE(session.has_value()) << session.error().log_text();
    EXPECT_NE(*c->access_token(), *before);
    EXPECT_TRUE(c->game_session().has_value());

    // Past the refresh token's life nothing renews: the client signs out and drops the file,
    // whether a call met the refusal or the refresh was asked for itself.
    clock->advance(24h * 31);
    EXPECT_TRUE(c->game_session().error().is<NetError::SignedOut>());
    EXPECT_FALSE(c->access_token().has_value());
    EXPECT_FALSE(std::filesystem::exists(*c->token_path()));
    EXPECT_TRUE(other->refresh().error().is<NetError::SignedOut>());
    EXPECT_FALSE(other->access_token().has_value());
    EXPECT_FALSE(std::filesystem::exists(*other->token_path()));
}

TEST_F(GameServerTest, TheNextRunResumesFromTheTokenFile) {
    std::string account;
    std::optional<auth_api::Secret> saved;
    fs::path file, keys;
    {
        auto c = seeded_client("ed@example.com");
        account = c->game_session()->accountId;
        file = *c->token_path();
        keys = *c->settings().data_dir / "keys";
        saved = saved_token(*c);
    }
    ASSERT_TRUE(saved.has_value());
    // A file whose text ends in a line break reads as the token.
    ASSERT_TRUE(platform::write_file_atomically(file, *platform::protect_for_user(saved->reveal() + "\n", keys)));
    auto next = client();
    const auto resumed = next->resume();
    ASSERT_TRUE(resumed.has_value()) << resumed.error().log_text();
    EXPECT_TRUE(*resumed);
    EXPECT_EQ(next->game_session()->accountId, account);
    // The resume rotated the saved token, and the file holds the new one.
    EXPECT_TRUE(stored_refresh(*saved).value().used_at.has_value());
    const auto rotated = saved_token(*next);
    expect_live_refresh(rotated, account, "after the resume");
    EXPECT_NE(rotated, saved);

    // Without a file there is nothing to resume.
    TempFolder empty;
    auto fresh = client("test", empty.path);
    EXPECT_EQ(fresh->resume(), false);
}

}  // namespace
}  // namespace zorv_game::net::client::test
