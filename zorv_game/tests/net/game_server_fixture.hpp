#pragma once
// The real game server in-process for the client's tests: a loopback port, a fresh database in
// the test's folder, and a clock moved by hand.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "net_fixture.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_game::net::client::test {

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = zorv_server::store::open_sqlite(folder.path / "server.sqlite3");
        ASSERT_TRUE(store.has_value()) << store.error();
        zorv_server::ServerOptions options;
        options.port = 0;
        options.threads = 2;
        options.hashing_threads = 1;
        store_ = std::move(*store);
        server = std::make_unique<zorv_server::Server>(options, store_, clock);
        const auto started = server->start();
        ASSERT_TRUE(started.has_value()) << started.error();
    }

    // `data`: the client's own data folder; by default the test's.
    std::unique_ptr<Client> client(std::string session = "test", const std::filesystem::path& data = {}) {
        // A sign-up costs an Argon2id hash, which a loaded machine may take seconds over: the
        // time-out here only guards against a hang.
        auto settings = settings_for(server->base_url(), data.empty() ? folder.path : data, std::chrono::seconds(60));
        settings.session = std::move(session);
        return std::make_unique<Client>(settings);
    }

    // A sign-in made by hand, so a test can hold its refresh token.
    auth_api::AuthenticatedSession raw_login(Client& c, const std::string& email) {
        const auth_api::EmailCredentials credentials{email, auth_api::Secret(kPassword)};
        const auto body = erased::record(credentials);
        auto session = c.send<auth_api::AuthenticatedSession>("POST", "/v1/auth/email/login", &body, nullptr);
        EXPECT_TRUE(session.has_value() && session->has_value());
        return session && *session ? **session : auth_api::AuthenticatedSession{};
    }

    static Result<std::optional<auth_api::AuthenticatedSession>> raw_refresh(Client& c, const auth_api::Secret& token) {
        const auth_api::RefreshTokenRequest request{token};
        const auto body = erased::record(request);
        return c.send<auth_api::AuthenticatedSession>("POST", "/v1/auth/token/refresh", &body, nullptr);
    }

    static Result<std::optional<zorv_server_api::GameSession>> session_with(Client& c, const auth_api::Secret& token) {
        return c.send<zorv_server_api::GameSession>("GET", "/v1/app/session", nullptr, &token);
    }

    // An account made straight in the database, without the password hash a registration
    // costs; with `password`, its password is kPassword, hashed once for the process, for the
    // tests whose subject is a sign-in with it. Gives the account's id.
    std::string seeded_account(const std::string& email, bool password = false) {
        namespace store = zorv_server::store;
        auto tx = store_->begin(store::Mode::Write);
        auto account = tx->account_by_email_key(email);
        if (!account) {
            account = store::Account{zorv_server::new_id(), email, email, password ? password_hash() : "-",
                                     zorv_server::rfc3339(clock->now())};
            EXPECT_TRUE(tx->insert_account(*account));
        }
        tx->commit();
        return account->id;
    }

    static const std::string& password_hash() {
        static const std::string hash = zorv_server::hash_password(kPassword);
        return hash;
    }

    // A new sign-in of that account, its token pair made straight in the database as a login
    // would hand it out.
    auth_api::AuthenticatedSession seeded_session(const std::string& email) {
        namespace store = zorv_server::store;
        const auto account_id = seeded_account(email);
        const auto at = zorv_server::unix_seconds(clock->now());
        auto tx = store_->begin(store::Mode::Write);
        const store::SignIn sign_in{zorv_server::new_id(), account_id, at, {}};
        tx->insert_sign_in(sign_in);
        const auto access = zorv_server::random_token(), refresh = zorv_server::random_token();
        tx->insert_access_token({zorv_server::token_hash(access), sign_in.id, account_id, at + 900});
        tx->insert_refresh_token({zorv_server::token_hash(refresh), sign_in.id, account_id, at + 86'400, {}});
        tx->commit();
        auth_api::AuthenticatedSession session;
        session.accessToken = auth_api::Secret(access);
        session.refreshToken = auth_api::Secret(refresh);
        session.expiresIn = 900;
        session.account.id = account_id;
        return session;
    }

    // A client signed in to a new account made straight in the database, without the password
    // hash a registration costs.
    std::unique_ptr<Client> seeded_client(const std::string& email, std::string session = "test",
                                          const std::filesystem::path& data = {}) {
        auto c = client(std::move(session), data);
        c->keep(seeded_session(email));
        return c;
    }

    // What the server holds of a token the client was handed: none when it never issued it.
    std::optional<zorv_server::store::RefreshToken> stored_refresh(const auth_api::Secret& token) {
        auto tx = store_->begin(zorv_server::store::Mode::Read);
        return tx->refresh_token(zorv_server::token_hash(token.reveal()));
    }
    std::optional<zorv_server::store::AccessToken> stored_access(const auth_api::Secret& token) {
        auto tx = store_->begin(zorv_server::store::Mode::Read);
        return tx->access_token(zorv_server::token_hash(token.reveal()));
    }

    // The token is one the server handed out to `account` and would still take.
    void expect_live_refresh(const std::optional<auth_api::Secret>& token, const std::string& account,
                             const std::string& what) {
        ASSERT_TRUE(token.has_value()) << what << ": no token";
        const auto stored = stored_refresh(*token);
        ASSERT_TRUE(stored.has_value()) << what << ": the server never issued it";
        EXPECT_EQ(stored->account_id, account) << what;
        EXPECT_FALSE(stored->used_at.has_value()) << what << ": already rotated";
        EXPECT_GT(stored->expires_at, zorv_server::unix_seconds(clock->now())) << what;
    }

    TempFolder folder;
    std::shared_ptr<zorv_server::store::Store> store_;
    std::shared_ptr<zorv_server::ManualClock> clock = std::make_shared<zorv_server::ManualClock>();
    std::unique_ptr<zorv_server::Server> server;
};

}  // namespace zorv_game::net::client::test
