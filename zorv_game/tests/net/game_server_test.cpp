// The client against the real game server, in-process on a loopback port with a fresh
// database and a clock moved by hand: sign-up, sign-in, the session, token renewal and
// rotation, sign-out, and the refusals the sign-in form shows.

#include <gtest/gtest.h>

#include "game_server_fixture.hpp"

namespace zorv_game::net::client::test {
namespace {

using namespace std::chrono_literals;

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

TEST_F(GameServerTest, ARotatedRefreshTokenPresentedAgainEndsTheWholeSignIn) {
    auto c = client();
    ASSERT_TRUE(c->register_("bo@example.com", auth_api::Secret(kPassword)).has_value());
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
    const auto other = raw_login(*c, "bo@example.com");
    EXPECT_TRUE(session_with(*c, other.accessToken).has_value());
}

TEST_F(GameServerTest, RefusalsAsTheSignInFormShowsThem) {
    auto c = client();
    ASSERT_TRUE(c->register_("cy@example.com", auth_api::Secret(kPassword)).has_value());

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
    // The form's own prompt replaces the server's sentence about the e-mail field.
    EXPECT_NE(cases[3].outcome.error().message().find("Enter an email address"), std::string::npos)
        << cases[3].outcome.error().message();
    EXPECT_FALSE(c->access_token().has_value());
}

TEST_F(GameServerTest, AnExpiredAccessTokenIsRenewedOnceAndTheClientGoesOn) {
    auto c = client();
    ASSERT_TRUE(c->register_("di@example.com", auth_api::Secret(kPassword)).has_value());
    ASSERT_TRUE(c->login("di@example.com", auth_api::Secret(kPassword)).has_value());
    const auto before = c->access_token();

    clock->advance(15min + 1s);
    const auto session = c->game_session();
    ASSERT_TRUE(session.has_value()) << session.error().log_text();
    EXPECT_NE(*c->access_token(), *before);
    EXPECT_TRUE(c->game_session().has_value());

    // Past the refresh token's 30 days nothing renews: the client signs out and drops the file.
    clock->advance(24h * 31);
    EXPECT_TRUE(c->game_session().error().is<NetError::SignedOut>());
    EXPECT_FALSE(c->access_token().has_value());
    EXPECT_FALSE(std::filesystem::exists(*c->token_path()));
}

TEST_F(GameServerTest, TheNextRunResumesFromTheTokenFile) {
    std::string account;
    {
        auto c = client();
        ASSERT_TRUE(c->register_("ed@example.com", auth_api::Secret(kPassword)).has_value());
        ASSERT_TRUE(c->login("ed@example.com", auth_api::Secret(kPassword)).has_value());
        account = c->game_session()->accountId;
    }
    auto next = client();
    const auto resumed = next->resume();
    ASSERT_TRUE(resumed.has_value()) << resumed.error().log_text();
    EXPECT_TRUE(*resumed);
    EXPECT_EQ(next->game_session()->accountId, account);
}

}  // namespace
}  // namespace zorv_game::net::client::test
