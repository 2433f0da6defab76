// Orders through the real worker, a match link and the loopback peer: a failed or cut-off
// submit loses no command and hangs nothing. Every wait has a hang guard; nothing is timed.

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "match_fixture.hpp"
#include "net/net_fixture.hpp"
#include "server_records/json.hpp"
#include "zorv_game/net/paths.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_game/screen/sync/sync.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace wire = zorv_rules::wire;
using net::client::test::eventually;
using net::client::test::LoopbackServer;
using net::client::test::settings_for;
using net::client::test::TempFolder;
using Served = ::zorv_game::testing::Reply;
using namespace std::chrono_literals;

using net::client::test::kEmail;
constexpr std::string_view kLive = "/v1/app/matches/m1/live";
constexpr std::string_view kPass = "/v1/api/matches/m1:pass";

api::MatchSeat seat(std::int32_t team) {
    api::MatchSeat s;
    s.team = team;
    s.controllerProfileId = "me";
    s.name = "Ann";
    return s;
}

// The peer's copy of match m1, both squads this player's.
struct Peer {
    std::mutex mutex;
    rules::Match match = testing::deployed();
    std::int64_t version = 10;

    api::Match record() {
        api::Match r;
        r.id = "m1";
        r.kind = "custom";
        r.version = version;
        r.state = wire::to_state(match);
        r.seats = {seat(0), seat(1)};
        return r;
    }
    // Applies a pass and gives the command result's JSON and the live event's.
    std::pair<std::string, std::string> pass() {
        api::MatchCommand c;
        c.kind = "pass";
        EXPECT_TRUE(zorv_rules::replay::apply_command(match, c));
        c.sequence = ++version;
        const std::string tail = R"(,"command":)" + api::json::write(c) + R"(,"state":)" +
                                 api::json::write(wire::to_state(match)) + R"(,"version":)" + std::to_string(version) + "}";
        return {"{" + tail.substr(1), R"({"type":"match_command")" + tail};
    }
};

struct SyncLinkTest : ::testing::Test {
    const int threads_before = net::client::test::thread_count();
    TempFolder folder;
    LoopbackServer server;
    Peer peer;
    std::optional<engine::App> app{std::in_place};

    // The worker's time limit only guards against a hang: no test waits it out.
    void start() {
        server.enable_auth({kEmail, net::client::test::kPassword});
        Online online = start_online_worker(settings_for(server.base_url(), folder.path, 10s));
        ASSERT_TRUE(online.client->login(kEmail, auth_api::Secret(net::client::test::kPassword)));
        online.started = online.resumed = true;
        online.account_id = "acct-1";
        online.profile = api::Profile{};
        online.profile->id = "me";
        online.hangar = api::Hangar{};
        online.link_timing = net::live::LiveTiming{.ping = 10s};
        online.match_link = net::live::LiveLink::follow(online.client, net::client::paths::match_live("m1"),
                                                        online.link_timing);
        auto opened = match_state(peer.record(), "me", 0, false);
        ASSERT_TRUE(opened);
        app->insert_resource(engine::TimeStep{500ms});  // past every pace
        app->insert_resource(std::move(online));
        app->insert_resource(std::move(*opened));
        app->insert_resource(title::Screen::Online);
        app->insert_resource(Next{});
        app->insert_resource(audio::Mixer{});
        app->insert_resource(lobby::Lobby{});
        app->insert_resource(history::History{});
        app->add_systems(engine::Update, engine::chain(sync, replay_commands, track_wait, send_match_commands));
        server.handle("GET", "/v1/api/matches/m1", [this](const auto&) {
            std::lock_guard lock(peer.mutex);
            std::string out;
            peer.record().serialize(out);
            return Served::json(out);
        });
        ASSERT_TRUE(server.wait_for_links(kLive, 1));
    }
    void TearDown() override {
        app.reset();  // the worker and the link end on their own
        EXPECT_TRUE(eventually([&] { return net::client::test::thread_count() <= threads_before + 1; }));
    }
    State& state() { return *app->world().resource_mut<State>(); }
    Online& online() { return *app->world().resource_mut<Online>(); }
    title::Screen page() { return app->world().resource<title::Screen>(); }
    void recovers_from(Served answer);
    // The peer answers passes in sequence; the first `failing` get `answer` instead.
    void answer_passes(int failing, Served answer) {
        // The server may copy its handlers: the count lives outside.
        auto submits = std::make_shared<int>(0);
        server.handle("POST", kPass, [this, failing, answer, submits](const auto&) {
            std::lock_guard lock(peer.mutex);
            if (++*submits <= failing) return answer;
            return Served::json(peer.pass().first);
        });
    }
    // Frames until the client's match is the peer's at `version`, with nothing left to send.
    bool settles_at(std::int64_t version) {
        return eventually([&] {
            app->update();
            const State& s = state();
            std::lock_guard lock(peer.mutex);
            return s.online->version == version && !s.online->sent && s.online->pending.empty() &&
                   s.online->incoming.empty() && wire::to_state(s.match) == wire::to_state(peer.match);
        });
    }
};

// Two orders queued; the first submit fails: it is logged, the match reloads, and the second
// order still leaves and is applied.
void SyncLinkTest::recovers_from(Served answer) {
    ASSERT_NO_FATAL_FAILURE(start());
    answer_passes(1, std::move(answer));
    state().pass();
    state().pass();
    engine::log::Capture log;
    ASSERT_TRUE(settles_at(11));
    EXPECT_TRUE(log.contains("server call (command) failed: "));
    EXPECT_EQ(server.count("POST", std::string(kPass)), 2);
    EXPECT_EQ(server.count("GET", "/v1/api/matches/m1"), 1);
}

TEST_F(SyncLinkTest, AFailedSubmitReloadsTheMatchAndTheNextOrderStillLeaves) {
    recovers_from(Served::error(500, "internal", "boom"));
}

// A submit the server never applied and whose answer never came whole: the client's offline
// failure, the one its time limit gives a stalled request (client_test's stall tests), without
// waiting the limit out. The answer breaks off after its head rather than never starting, since
// libcurl sends a request again by itself when a reused connection closes before any byte.
TEST_F(SyncLinkTest, ASubmitLeftUnansweredRecoversTheSameWay) { recovers_from(Served::cut_short("", 64)); }

TEST_F(SyncLinkTest, AnExpiredTokenIsRenewedOnceAndASecondRefusalEndsTheSession) {
    ASSERT_NO_FATAL_FAILURE(start());
    answer_passes(0, Served::blank());
    server.expire_access();
    state().pass();
    ASSERT_TRUE(settles_at(11));
    EXPECT_EQ(server.auth_counts().refreshes, 1);
    EXPECT_TRUE(online().account_id);

    server.expire_access();
    server.script_refreshes(::zorv_game::testing::RefreshFault::Refuse, 1);
    state().pass();
    ASSERT_TRUE(eventually([&] {
        app->update();
        return page() == title::Screen::SignIn;
    }));
    EXPECT_FALSE(online().account_id);
    EXPECT_FALSE(state().online);
    EXPECT_EQ(online().notice, "Your session ended. Sign in again to return to the match.");
}

TEST_F(SyncLinkTest, ACutOffAnswerArrivesOverTheLinkAndIsAppliedOnce) {
    ASSERT_NO_FATAL_FAILURE(start());
    server.handle("POST", kPass, [&](const auto&) {
        std::lock_guard lock(peer.mutex);
        auto [result, event] = peer.pass();
        server.push(kLive, event);
        return Served::cut_short(result, result.size() + 100);
    });
    state().pass();
    engine::log::Capture log;
    // The event or the reloaded record, whichever comes first, brings version 11; the other is
    // then not newer and changes nothing.
    ASSERT_TRUE(settles_at(11));
    EXPECT_TRUE(log.contains("server call (command) failed: offline"));
    for (int i = 0; i < 5; ++i) app->update();
    EXPECT_EQ(state().online->version, 11);
}

TEST_F(SyncLinkTest, AfterTheLinkReconnectsCommandsApplyInVersionOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    server.drop_links(kLive);
    ASSERT_TRUE(server.wait_for_links(kLive, 2));
    std::vector<std::string> events;
    {
        std::lock_guard lock(peer.mutex);
        for (int i = 0; i < 3; ++i) events.push_back(peer.pass().second);  // other squads' moves
    }
    // Version 11 went missing with the old connection: 12 is a gap, 13 follows in sequence.
    server.push(kLive, events[1]);
    server.push(kLive, events[2]);
    engine::log::Capture log;
    ASSERT_TRUE(settles_at(13));
    EXPECT_TRUE(log.contains("missed match commands; taking the server's state at version 12"));
    EXPECT_EQ(state().online->takes, 1u);
}

}  // namespace
}  // namespace zorv_game::screen::online
