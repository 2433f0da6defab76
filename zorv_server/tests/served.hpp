#pragma once
// A server on a loopback port over a fresh SQLite file and a clock moved by hand, for tests that
// call it as a client does; signed-in accounts are made straight in the database.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "front_client.hpp"
#include "temp_folder.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::test_support {

inline constexpr std::string_view kJson = "Content-Type: application/json\r\n";

// A signed-in account `id` made in `store`, its access token valid for `lifetime` seconds from
// the clock's now; the token.
inline std::string sign_in(store::Store& store, const Clock& clock, const std::string& id,
                           std::int64_t lifetime = 3600) {
    const auto token = random_token();
    const auto at = unix_seconds(clock.now());
    auto tx = store.begin(store::Mode::Write);
    EXPECT_TRUE(tx->insert_account({id, id + "@example.com", id + "@example.com", "-", "2027-01-15T08:00:00.000Z"}));
    tx->insert_sign_in({"s-" + id, id, at, std::nullopt});
    tx->insert_access_token({token_hash(token), "s-" + id, id, at + lifetime});
    tx->commit();
    return token;
}

class Served : public ::testing::Test {
protected:
    explicit Served(std::string_view folder_prefix) : folder(folder_prefix) {}

    // The options a suite starts its server with.
    virtual ServerOptions options() const {
        ServerOptions o;
        o.port = 0;
        o.threads = 2;
        o.hashing_threads = 1;
        return o;
    }
    void SetUp() override {
        auto opened = store::open_sqlite(folder.path() / "zorv.db");
        ASSERT_TRUE(opened.has_value()) << opened.error();
        store = std::move(*opened);
        server = std::make_unique<Server>(options(), store, clock);
        ASSERT_TRUE(server->start().has_value());
    }
    void TearDown() override {
        server.reset();
        store.reset();
    }

    std::optional<front_test::WireReply> ask(const std::string& request) {
        front_test::Client client(server->port());
        if (!client.connected() || !client.send(request)) return std::nullopt;
        return client.reply();
    }

    // A signed-in account `id` made in the database, its access token valid for `lifetime`
    // seconds; the token.
    std::string sign_in(const std::string& id, std::int64_t lifetime = 3600) {
        return test_support::sign_in(*store, *clock, id, lifetime);
    }
    static std::string header_of(const std::string& token) { return "authorization: Bearer " + token + "\r\n"; }

    TempFolder folder;
    std::shared_ptr<store::Store> store;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Server> server;
};

}  // namespace zorv_server::test_support
