// Live links lose what they follow with the right that let them in: a sign-in ended by sign-out
// or by a reused refresh token, a player taken out of a lobby, a lobby closed. Held on another
// instance of the same database, they close all the same; an access token running out alone
// ends nothing. An account holds a bounded number of links, and a close frame with a code no
// endpoint may send is answered as a protocol error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../src/api/accounts.hpp"
#include "account_records/auth.hpp"
#include "account_records/profile.hpp"
#include "front_client.hpp"
#include "served.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "store_backends.hpp"
#include "temp_folder.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"

namespace zorv_server {
namespace {

namespace api = zorv_server_api;
using front_test::LiveClient;
using front_test::WireReply;

constexpr std::uint16_t kPolicyClose = 1008;
constexpr std::uint16_t kNormalClose = 1000;
constexpr std::uint16_t kProtocolError = 1002;

// One sign-in's tokens, made straight in the database.
struct SignIn {
    std::string bearer;  // "Bearer …"
    std::string header;  // "authorization: Bearer …\r\n"
    std::string refresh;
};

SignIn sign_in_again(store::Store& store, const Clock& clock, const std::string& account, const std::string& id) {
    const auto access = random_token(), refresh = random_token();
    const auto at = unix_seconds(clock.now());
    auto tx = store.begin(store::Mode::Write);
    tx->insert_sign_in({id, account, at, std::nullopt});
    tx->insert_access_token({token_hash(access), id, account, at + accounts::kAccessLife.count()});
    tx->insert_refresh_token({token_hash(refresh), id, account, at + accounts::kRefreshLife.count(), {}});
    tx->commit();
    return {"Bearer " + access, "authorization: Bearer " + access + "\r\n", refresh};
}

// Whether the link still answers: a ping gets its pong.
bool answers(LiveClient& link, const std::string& nonce) {
    if (!link.send_text(R"({"type":"ping","nonce":")" + nonce + "\"}")) return false;
    for (int frame = 0; frame < 20; ++frame) {
        const auto text = link.next_text();
        if (!text) return false;
        if (*text == R"({"nonce":")" + nonce + R"(","type":"pong"})") return true;
    }
    return false;
}

// The texts until the link closes; none past the bound.
std::vector<api::LiveEvent> until_closed(LiveClient& link) {
    std::vector<api::LiveEvent> heard;
    for (int frame = 0; frame < 40; ++frame) {
        const auto text = link.next_text();
        if (!text) break;
        if (auto event = api::read_live_event_json(*text)) heard.push_back(std::move(*event));
    }
    return heard;
}

// Two instances on one database, as in the cluster tests: on SQLite one shared Store, on
// PostgreSQL one each, so the ends cross connections.
class Links : public ::testing::TestWithParam<test_support::Backend> {
protected:
    void SetUp() override {
        const std::string where = test_support::fresh_place(GetParam(), folder.path());
        store = test_support::opened_store(GetParam(), where);
        for (auto& server : servers) {
            ServerOptions o;
            o.port = 0;
            o.threads = 2;
            o.hashing_threads = 1;
            const auto own =
                GetParam() == test_support::Backend::Sqlite ? store : test_support::opened_store(GetParam(), where);
            server = std::make_unique<Server>(o, own, clock);
            ASSERT_TRUE(server->start().has_value());
        }
    }
    void TearDown() override {
        for (auto& server : servers) server.reset();
        store.reset();
    }

    WireReply call(Server& through, std::string_view method, const std::string& target, const std::string& header,
                   std::string_view body = {}) {
        return front_test::call(through.port(), method, target, header, body);
    }
    WireReply refresh(const std::string& token) {
        return call(*servers[0], "POST", "/v1/auth/token/refresh", "", R"({"refreshToken":")" + token + "\"}");
    }

    struct Player {
        std::string bearer;
        std::string header;
        api::Profile profile;
    };
    // A player with a profile.
    Player player(const std::string& id) {
        const auto token = test_support::sign_in(*store, *clock, id);
        Player p{"Bearer " + token, "authorization: Bearer " + token + "\r\n", {}};
        const auto made = call(*servers[0], "POST", "/v1/api/profiles", p.header,
                               R"({"handle":")" + id + R"(","primaryColor":"coral","secondaryColor":"mint"})");
        EXPECT_EQ(made.result_int(), 201) << made.body();
        p.profile = *api::read_profile_json(made.body());
        return p;
    }

    test_support::TempFolder folder{"zorv-links"};
    std::shared_ptr<store::Store> store;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Server> servers[2];
};

TEST_P(Links, ASignInsEndClosesItsLinksOnEveryInstanceAndAnExpiredAccessTokenDoesNot) {
    {
        auto tx = store->begin(store::Mode::Write);
        ASSERT_TRUE(tx->insert_account({"ann", "ann@example.com", "ann@example.com", "-", "2027-01-15T08:00:00.000Z"}));
        tx->commit();
    }
    const auto first = sign_in_again(*store, *clock, "ann", "s-first");
    const auto second = sign_in_again(*store, *clock, "ann", "s-second");
    LiveClient first_link(servers[1]->port(), "/v1/app/matchmaking/live", first.bearer);
    LiveClient second_link(servers[1]->port(), "/v1/app/matchmaking/live", second.bearer);
    ASSERT_EQ(first_link.status(), 101);
    ASSERT_EQ(second_link.status(), 101);

    // The access tokens run out: the links they opened go on.
    clock->advance(accounts::kAccessLife + std::chrono::minutes(1));
    EXPECT_TRUE(answers(first_link, "after-expiry"));
    EXPECT_EQ(call(*servers[0], "GET", "/v1/app/session", first.header).result_int(), 401);

    // Signed out through the other instance: that sign-in's link closes, the other's stays.
    EXPECT_EQ(call(*servers[0], "POST", "/v1/auth/logout", "", R"({"refreshToken":")" + first.refresh + "\"}")
                  .result_int(),
              204);
    EXPECT_TRUE(until_closed(first_link).empty());
    EXPECT_TRUE(first_link.closed());
    EXPECT_EQ(first_link.close_code(), kPolicyClose);
    EXPECT_TRUE(answers(second_link, "other-sign-in"));

    // A rotated refresh token presented again ends its sign-in, and its links with it.
    const auto rotated = refresh(second.refresh);
    ASSERT_EQ(rotated.result_int(), 200) << rotated.body();
    const auto renewed = auth_api::read_authenticated_session_json(rotated.body());
    ASSERT_TRUE(renewed.has_value());
    LiveClient renewed_link(servers[0]->port(), "/v1/app/matchmaking/live",
                            "Bearer " + renewed->accessToken.reveal());
    ASSERT_EQ(renewed_link.status(), 101);
    EXPECT_TRUE(answers(second_link, "rotated"));
    EXPECT_EQ(refresh(second.refresh).result_int(), 401);
    for (auto* link : {&second_link, &renewed_link}) {
        until_closed(*link);
        EXPECT_TRUE(link->closed());
        EXPECT_EQ(link->close_code(), kPolicyClose);
    }
    LiveClient again(servers[1]->port(), "/v1/app/matchmaking/live", "Bearer " + renewed->accessToken.reveal());
    EXPECT_EQ(again.status(), 401);
}

TEST_P(Links, APlayerOutOfALobbyHearsItAndLosesItsLinkAndAClosedLobbyClosesEveryLink) {
    const auto ann = player("ann"), bo = player("bo"), cy = player("cy");
    const auto made = call(*servers[0], "POST", "/v1/api/lobbies", ann.header, R"({"leaveCurrentLobby":false})");
    ASSERT_EQ(made.result_int(), 201) << made.body();
    const auto lobby = *api::read_lobby_json(made.body());
    const std::string path = "/v1/api/lobbies/" + lobby.id;
    const std::string live = "/v1/app/lobbies/" + lobby.id + "/live";
    for (const auto* who : {&bo, &cy})
        ASSERT_EQ(
            call(*servers[0], "POST", path + ":join", who->header, R"({"code":")" + lobby.code + "\"}").result_int(),
            200);
    LiveClient bo_link(servers[1]->port(), live, bo.bearer);
    LiveClient cy_link(servers[1]->port(), live, cy.bearer);
    LiveClient ann_link(servers[0]->port(), live, ann.bearer);
    for (auto* link : {&bo_link, &cy_link, &ann_link}) ASSERT_EQ(link->status(), 101);

    const auto seats = api::read_lobby_json(call(*servers[0], "GET", path, ann.header).body())->seats;
    std::string bo_seat;
    for (const auto& s : seats)
        if (s.profileId == bo.profile.id) bo_seat = s.id;
    ASSERT_EQ(call(*servers[0], "DELETE", path + "/seats/" + bo_seat, ann.header).result_int(), 200);

    // Bo hears the change that took him out, then the link closes; Cy's goes on.
    const auto heard = until_closed(bo_link);
    ASSERT_FALSE(heard.empty());
    ASSERT_TRUE(heard.back().lobby.has_value());
    EXPECT_EQ(heard.back().lobby->seats.size(), 2u);
    EXPECT_EQ(bo_link.close_code(), kPolicyClose);
    EXPECT_TRUE(answers(cy_link, "still-seated"));
    EXPECT_EQ(LiveClient(servers[1]->port(), live, bo.bearer).status(), 403);

    // Cy leaves: the same for his own link.
    ASSERT_EQ(call(*servers[1], "POST", path + ":leave", cy.header).result_int(), 200);
    until_closed(cy_link);
    EXPECT_EQ(cy_link.close_code(), kPolicyClose);

    // The host closes the lobby: its link hears it closed, then closes.
    ASSERT_EQ(call(*servers[1], "DELETE", path, ann.header).result_int(), 204);
    const auto last = until_closed(ann_link);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().type, "lobby_closed");
    EXPECT_EQ(ann_link.close_code(), kNormalClose);
}

ON_BOTH_BACKENDS(Links);

// One server; the bound is per instance.
class OneServer : public test_support::Served {
protected:
    OneServer() : Served("zorv-links") {}
};

TEST_F(OneServer, AnAccountHoldsABoundedNumberOfLinks) {
    const auto ann = "Bearer " + sign_in("ann");
    const auto bo = "Bearer " + sign_in("bo");
    std::vector<std::unique_ptr<LiveClient>> links;
    for (int i = 0; i < 16; ++i) {
        links.push_back(std::make_unique<LiveClient>(server->port(), "/v1/app/matchmaking/live", ann));
        ASSERT_EQ(links.back()->status(), 101) << i;
    }
    const auto refused = ask(front_test::get("/v1/app/matchmaking/live",
                                             "authorization: " + ann +
                                                 "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                                                 "Sec-WebSocket-Version: 13\r\n"
                                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 429);
    const auto error = auth_api::Error::from_reply(refused->result_int(), refused->body());
    EXPECT_EQ(error.code, "too_many_links");
    EXPECT_EQ(error.message, "This account has too many live links open. Close another game window first.");
    EXPECT_EQ(LiveClient(server->port(), "/v1/app/matchmaking/live", bo).status(), 101) << "another account";

    links.front()->close();
    links.erase(links.begin());
    // Its unsubscribing follows the close by a moment; bounded.
    int status = 0;
    for (int attempt = 0; attempt < 200 && status != 101; ++attempt)
        status = LiveClient(server->port(), "/v1/app/matchmaking/live", ann).status();
    EXPECT_EQ(status, 101) << "a closed link makes room";
}

TEST_F(OneServer, ACloseCodeNoEndpointMaySendIsAProtocolError) {
    const auto ann = "Bearer " + sign_in("ann");
    struct Case {
        std::uint16_t sent;
        std::uint16_t answered;
    };
    constexpr Case kCases[] = {{1000, 1000}, {4999, 4999}, {5000, kProtocolError}, {65535, kProtocolError}};
    for (const auto& c : kCases) {
        LiveClient link(server->port(), "/v1/app/matchmaking/live", ann);
        ASSERT_EQ(link.status(), 101);
        link.close(c.sent);
        EXPECT_EQ(link.close_code(), c.answered) << c.sent;
    }
}

}  // namespace
}  // namespace zorv_server
