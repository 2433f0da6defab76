// Two server instances on one database, each on its own loopback port: a lobby made on one and
// joined on the other, its match played through both, every live event reaching the links of
// both once and in order, and the match finished by one instance once the other stops, its
// timers taken over when their lease runs out; players searching through both instances meet,
// each in one match, and a matchmaking wait outlives the instance that held it.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "../src/api/matchmaking.hpp"
#include "../src/play/match_play.hpp"
#include "account_records/profile.hpp"
#include "front_client.hpp"
#include "heard.hpp"
#include "served.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/matchmaking.hpp"
#include "store_backends.hpp"
#include "temp_folder.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server {
namespace {

namespace api = zorv_server_api;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;
using front_test::Client;
using front_test::LiveClient;
using front_test::WireReply;
using namespace std::chrono_literals;

struct Player {
    std::string header;  // "authorization: Bearer …\r\n"
    std::string bearer;
    api::Profile profile;
};

// On SQLite the instances share one Store, the supported set-up of one file; on PostgreSQL each
// opens its own, so notifications really cross connections.
class Cluster : public ::testing::TestWithParam<test_support::Backend> {
protected:
    void SetUp() override {
        const std::string where = test_support::fresh_place(GetParam(), folder.path());
        store = test_support::opened_store(GetParam(), where);
        for (auto& server : servers) {
            ServerOptions o;
            o.port = 0;
            o.threads = 2;
            o.hashing_threads = 1;
            o.matches.workers = 2;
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

    WireReply call(Server& through, std::string_view method, const std::string& target, const Player& who,
                   std::string_view body = {}) {
        return front_test::call(through.port(), method, target, who.header, body);
    }

    Player player(const std::string& id) {
        const auto token = test_support::sign_in(*store, *clock, id);
        Player p;
        p.bearer = "Bearer " + token;
        p.header = "authorization: " + p.bearer + "\r\n";
        const auto made = call(*servers[0], "POST", "/v1/api/profiles", p,
                               R"({"handle":")" + id + R"(","primaryColor":"coral","secondaryColor":"mint"})");
        EXPECT_EQ(made.result_int(), 201) << made.body();
        p.profile = *api::read_profile_json(made.body());
        return p;
    }

    // Both instances settled at once: a timer one of them hands back may go to the other, so
    // rounds go on until one changes nothing. Bounded.
    void settle() {
        std::optional<std::pair<std::uint64_t, std::optional<std::int64_t>>> last;
        for (int round = 0; round < 500; ++round) {
            std::uint64_t made = 0;
            for (auto& server : servers) {
                ASSERT_TRUE(server->runner().settle(10min));
                made += server->runner().counts().commands;
            }
            const auto now = std::make_pair(made, store->begin(store::Mode::Read)->next_timer_at());
            if (last == now) return;
            last = now;
        }
        FAIL() << "the instances never settled";
    }

    std::vector<store::CommandRow> commands(const std::string& id) {
        return store->begin(store::Mode::Read)->commands(id);
    }

    test_support::TempFolder folder{"zorv-cluster"};
    std::shared_ptr<store::Store> store;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Server> servers[2];
};

using front_test::expect_each_once;
using front_test::Heard;
using front_test::hear_until;

TEST_P(Cluster, ALobbysMatchPlaysThroughBothInstancesAndOneFinishesItAlone) {
    Server& a = *servers[0];
    Server& b = *servers[1];
    const auto ann = player("ann"), bo = player("bo");
    const auto made = api::read_lobby_json(call(a, "POST", "/v1/api/lobbies", ann, R"({"leaveCurrentLobby":false})").body());
    ASSERT_TRUE(made.has_value());
    const std::string path = "/v1/api/lobbies/" + made->id;
    const auto joined = call(b, "POST", path + ":join", bo,
                             R"({"code":")" + made->code + R"(","leaveCurrentLobby":false})");
    ASSERT_EQ(joined.result_int(), 200) << joined.body();
    LiveClient ann_link(a.port(), "/v1/app/lobbies/" + made->id + "/live", ann.bearer);
    LiveClient bo_link(b.port(), "/v1/app/lobbies/" + made->id + "/live", bo.bearer);
    ASSERT_EQ(ann_link.status(), 101);
    ASSERT_EQ(bo_link.status(), 101);
    ASSERT_EQ(call(a, "PATCH", path, ann, R"({"turnSeconds":30})").result_int(), 200);
    // A change made on one instance is heard on the other's link.
    bool heard_change = false;
    for (int frame = 0; frame < 20 && !heard_change; ++frame) {
        const auto text = bo_link.next_text(front_test::kHearBound);
        if (!text) break;
        const auto event = api::read_live_event_json(*text);
        heard_change = event && event->lobby && event->lobby->turnSeconds == 30;
    }
    ASSERT_TRUE(heard_change) << "bo's link on B hears the host's change made on A";

    const auto started = call(a, "POST", path + ":start", ann);
    ASSERT_EQ(started.result_int(), 201) << started.body();
    const auto first = api::read_match_json(started.body());
    ASSERT_TRUE(first.has_value());
    const std::string id = first->id;
    std::map<std::int32_t, std::string> player_of;  // by squad
    for (const auto& seat : first->seats) player_of[seat.team] = seat.controllerProfileId;

    // Commands alternate between the instances; a stale version sent to the other instance is
    // refused as the API says.
    Server* through[] = {&a, &b};
    int sent = 0;
    bool refused_stale = false;
    api::Match m;
    for (int guard = 0; guard < 400; ++guard) {
        settle();
        m = *a.runner().read(id, ann.profile.id);
        if (m.version >= 14 || m.state.phase == "finished") break;
        auto match = *wire::from_state(m.state);
        Server& now = *through[sent++ % 2];
        if (match.phase == rules::Phase::Deploy || match.phase == rules::Phase::Command) {
            const auto team = static_cast<std::int32_t>(match.active_team());
            auto c = play::computer_command(match, static_cast<rules::Team>(team), play::Difficulty::Expert, 0);
            if (!c) c = play::timeout_command(match);
            if (!refused_stale && m.version > 0) {
                Server& other = now.port() == a.port() ? b : a;
                const auto stale = other.runner().submit(id, player_of[team], *c, m.version - 1);
                ASSERT_FALSE(stale.has_value());
                EXPECT_EQ(stale.error().code, "version_mismatch");
                refused_stale = true;
            }
            const auto done = now.runner().submit(id, player_of[team], *c, m.version);
            ASSERT_TRUE(done.has_value()) << done.error().message;
        } else {
            for (const auto& [team, profile] : player_of) {
                const auto ready = through[sent++ % 2]->runner().ready(id, profile, std::nullopt);
                ASSERT_TRUE(ready.has_value() || ready.error().code == "not_waiting") << ready.error().message;
            }
        }
    }
    ASSERT_GE(m.version, 6) << "the match moved on through both instances";
    ASSERT_TRUE(refused_stale);
    const std::int64_t played = m.version;
    Heard ann_heard, bo_heard;
    hear_until(ann_link, ann_heard, played);
    hear_until(bo_link, bo_heard, played);
    expect_each_once(ann_heard, played, "ann on A");

    // A stops. Its timers are B's: the turn deadline of a squad whose player sends nothing.
    servers[0]->stop();
    settle();
    m = *b.runner().read(id, bo.profile.id);
    ASSERT_NE(m.state.phase, "finished");
    auto match = *wire::from_state(m.state);
    if (match.phase == rules::Phase::Deploy || match.phase == rules::Phase::Command) {
        ASSERT_TRUE(m.turnDeadline.has_value()) << "a player's turn runs on the clock";
        // As if A had died while firing it: claimed for A as of the deadline, before the clock
        // gets there, so B never had it; held until A's lease runs out.
        const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
                             (clock->now() + 31s).time_since_epoch()).count();
        {
            auto tx = store->begin(store::Mode::Write);
            ASSERT_EQ(tx->claim_timers(a.runner().instance(), due, due + 5'000, 10).size(), 1u);
            tx->commit();
        }
        clock->advance(31s);
        b.runner().poke();
        settle();
        EXPECT_EQ(b.runner().read(id, bo.profile.id)->version, m.version) << "held by A's lease";
        clock->advance(6s);
        b.runner().poke();
        settle();
        const auto after = *b.runner().read(id, bo.profile.id);
        EXPECT_EQ(after.version, m.version + 1) << "B fired the deadline once A's lease was over";
        const auto last = commands(id).back();
        EXPECT_NE(last.command.find("the turn ran out"), std::string::npos) << last.command;
    }
    // The players give up through B; B settles the match and reopens the lobby.
    ASSERT_TRUE(b.runner().surrender(id, ann.profile.id).has_value());
    const auto second = b.runner().surrender(id, bo.profile.id);
    EXPECT_TRUE(second.has_value() || second.error().code == "match_finished");
    settle();
    const auto row = store->begin(store::Mode::Read)->match(id);
    ASSERT_TRUE(row && row->finished);
    const auto stored = commands(id);
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(row->version));
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].sequence, static_cast<std::int64_t>(i + 1)) << "gap-free";
    hear_until(bo_link, bo_heard, row->version, true);
    expect_each_once(bo_heard, row->version, "bo on B");
    EXPECT_TRUE(bo_heard.finished);
    bool reopened = false;
    for (int frame = 0; frame < 20 && !reopened; ++frame) {
        const auto text = bo_link.next_text(front_test::kHearBound);
        if (!text) break;
        const auto event = api::read_live_event_json(*text);
        reopened = event && event->lobby && event->lobby->status == "open";
    }
    EXPECT_TRUE(reopened) << "the lobby reopens when B ends its match";
}

// A match made on A whose player's link is held by B: B keeps the join with the match, so the
// computer moves without waiting out the grace, and B's link hears every command A makes.
TEST_P(Cluster, ALinkOnTheOtherInstanceLetsTheComputerMoveAndHearsIt) {
    const auto ann = player("ann");
    const std::uint64_t seed = 5;
    const play::Setup setup{rules::Mode::Elimination, rules::Map{}, 8, 8, 2};
    const std::vector<std::array<rules::Kind, 3>> kinds{play::computer_squad(seed, 0), play::computer_squad(seed, 1)};
    matches::NewMatch plan;
    plan.kind = "matchmaking";
    plan.seed = seed;
    plan.match = play::build(setup, seed, kinds);
    plan.turn_seconds = 60;
    for (std::int32_t t = 0; t < 2; ++t) {
        matches::NewSeat s;
        s.record.team = t;
        s.record.name = t == 0 ? "ann" : "Computer";
        s.record.ai = t == 1;
        s.record.controllerProfileId = t == 0 ? ann.profile.id : "computer";
        if (t == 0) s.record.profileId = ann.profile.id;
        s.record.primaryColor = t == 0 ? "coral" : "sky";
        s.record.secondaryColor = t == 0 ? "mint" : "orange";
        s.computer = t == 1;
        plan.seats.push_back(std::move(s));
    }
    const auto made = servers[0]->runner().create(std::move(plan));
    ASSERT_TRUE(made.has_value()) << made.error().message;

    std::mutex mutex;
    std::vector<std::int64_t> heard;
    auto sub = std::make_shared<live::Subscriber>();
    sub->send = [&](std::string text) {
        const auto event = api::read_live_event_json(text);
        std::lock_guard lock(mutex);
        if (event && event->type == "match_command") heard.push_back(*event->version);
    };
    const auto handle = servers[1]->hub().subscribe(matches::Runner::channel(made->id), sub);
    settle();
    const auto row = store->begin(store::Mode::Read)->match(made->id);
    ASSERT_TRUE(row.has_value());
    EXPECT_NE(row->runtime.find("\"joined\":true"), std::string::npos) << row->runtime;
    auto m = *servers[0]->runner().read(made->id, ann.profile.id);
    if (wire::from_state(m.state)->active_team() == 0) {
        auto match = *wire::from_state(m.state);
        const auto c = play::computer_command(match, 0, play::Difficulty::Expert, 0);
        ASSERT_TRUE(c.has_value());
        ASSERT_TRUE(servers[0]->runner().submit(made->id, ann.profile.id, *c, m.version).has_value());
        settle();
        m = *servers[0]->runner().read(made->id, ann.profile.id);
    }
    EXPECT_GE(m.version, 2) << "the computer moved with the clock standing still";
    // PostgreSQL delivers to the other instance on its own thread: wait, bounded.
    for (int guard = 0; guard < 6000; ++guard) {
        {
            std::lock_guard lock(mutex);
            if (heard.size() >= static_cast<std::size_t>(m.version)) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    servers[1]->hub().unsubscribe(handle);
    std::vector<std::int64_t> expected;
    for (std::int64_t v = 1; v <= m.version; ++v) expected.push_back(v);
    std::lock_guard lock(mutex);
    EXPECT_EQ(heard, expected) << "every command once, in order, on the other instance's link";
}

// Computer matches made on both instances: each timer fires on one of them, so every match
// plays out with each command stored once, and the two runners together count every command.
TEST_P(Cluster, ComputerMatchesPlayOutWithEveryTimerFiredOnce) {
    std::vector<std::string> ids;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const play::Setup setup{rules::Mode::Elimination, static_cast<rules::Map>(seed % 4), 8, 8, 2};
        matches::NewMatch plan;
        plan.kind = "matchmaking";
        plan.seed = seed;
        const std::vector<std::array<rules::Kind, 3>> kinds{play::computer_squad(seed, 0), play::computer_squad(seed, 1)};
        plan.match = play::build(setup, seed, kinds);
        plan.match.settings.round_limit = 6;
        for (std::int32_t t = 0; t < 2; ++t) {
            matches::NewSeat s;
            s.record.team = t;
            s.record.name = "Computer";
            s.record.ai = true;
            s.record.controllerProfileId = "computer";
            s.record.primaryColor = t == 0 ? "coral" : "sky";
            s.record.secondaryColor = t == 0 ? "mint" : "orange";
            s.computer = true;
            plan.seats.push_back(std::move(s));
        }
        const auto made = servers[seed % 2]->runner().create(std::move(plan));
        ASSERT_TRUE(made.has_value()) << made.error().message;
        ids.push_back(made->id);
    }
    settle();
    settle();
    std::int64_t stored = 0;
    for (const auto& id : ids) {
        const auto row = store->begin(store::Mode::Read)->match(id);
        ASSERT_TRUE(row && row->finished) << id;
        const auto rows = commands(id);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(row->version)) << id;
        for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i].sequence, static_cast<std::int64_t>(i + 1));
        stored += row->version;
    }
    EXPECT_EQ(static_cast<std::int64_t>(servers[0]->runner().counts().commands + servers[1]->runner().counts().commands),
              stored);
    EXPECT_EQ(servers[0]->runner().counts().finished + servers[1]->runner().counts().finished, ids.size())
        << "each match settled once";
    EXPECT_FALSE(store->begin(store::Mode::Read)->next_timer_at().has_value()) << "no timer left behind";
}

// A matchmaking link, read until an event of the type; the events before it passed over.
std::optional<api::LiveEvent> next_of(LiveClient& link, std::string_view type) {
    for (int frame = 0; frame < 20; ++frame) {
        const auto text = link.next_text(front_test::kHearBound);
        if (!text) return std::nullopt;
        auto event = api::read_live_event_json(*text);
        if (event && event->type == type) return std::move(*event);
    }
    return std::nullopt;
}

// The profiles seated in each unfinished match.
std::vector<std::vector<std::string>> seated_players(store::Store& store) {
    auto tx = store.begin(store::Mode::Read);
    std::vector<std::vector<std::string>> out;
    for (const auto& id : tx->unfinished_matches()) {
        const auto m = api::read_match_json(tx->match(id)->record);
        out.emplace_back();
        for (const auto& seat : m->seats)
            if (!seat.ai) out.back().push_back(seat.controllerProfileId);
    }
    return out;
}

// Six players search one playlist at once, through both instances: three matches, each player
// seated in exactly one of them, whichever instance took the search that filled it; a link held
// by the other instance hears its player's match.
TEST_P(Cluster, PlayersSearchingThroughBothInstancesMeetEachInOneMatch) {
    std::vector<Player> players;
    for (int i = 0; i < 6; ++i) players.push_back(player("p" + std::to_string(i)));
    // p0 searches through A and follows through B; p1 the other way round.
    LiveClient p0_link(servers[1]->port(), "/v1/app/matchmaking/live", players[0].bearer);
    LiveClient p1_link(servers[0]->port(), "/v1/app/matchmaking/live", players[1].bearer);
    ASSERT_EQ(p0_link.status(), 101);
    ASSERT_EQ(p1_link.status(), 101);
    for (auto* link : {&p0_link, &p1_link}) {
        const auto none = next_of(*link, "matchmaking");
        ASSERT_TRUE(none.has_value());
        EXPECT_FALSE(none->search.has_value()) << "no search yet, so told there is none";
    }

    std::vector<WireReply> replies(players.size());
    {
        std::vector<std::jthread> searching;
        for (std::size_t i = 0; i < players.size(); ++i)
            searching.emplace_back([&, i] {
                replies[i] = call(*servers[i % 2], "PUT", "/v1/app/matchmaking", players[i],
                                  R"({"leaveCurrentLobby":false,"playlistId":"duel"})");
            });
    }
    std::set<std::string> replied;
    for (const auto& reply : replies) {
        ASSERT_EQ(reply.result_int(), 200) << reply.body();
        const auto search = api::read_matchmaking_search_json(reply.body());
        ASSERT_TRUE(search.has_value()) << reply.body();
        if (search->matchId) replied.insert(*search->matchId);
    }
    settle();
    EXPECT_EQ(servers[0]->matchmaker().searching("duel") + servers[1]->matchmaker().searching("duel"), 0u);
    const auto matches = seated_players(*store);
    ASSERT_EQ(matches.size(), 3u) << "one match per pair";
    std::multiset<std::string> seated;
    for (const auto& m : matches) {
        EXPECT_EQ(m.size(), 2u) << "two players, no computer";
        seated.insert(m.begin(), m.end());
    }
    std::multiset<std::string> everyone;
    for (const auto& p : players) everyone.insert(p.profile.id);
    EXPECT_EQ(seated, everyone) << "each player in exactly one match";
    EXPECT_FALSE(replied.empty()) << "the search that filled a line got its match in the reply";

    for (auto* link : {&p0_link, &p1_link}) {
        const auto started = next_of(*link, "match_started");
        ASSERT_TRUE(started && started->match) << "heard on the link the other instance holds";
        EXPECT_EQ(started->match->playlistId, std::optional<std::string>("duel"));
    }
}

// A waits on a lone player's search and stops while holding its timer; B fills the seats with
// computer squads once the wait ends and A's lease has run out, and the player's link on B
// hears the match.
TEST_P(Cluster, AMatchmakingWaitHeldByAStoppedInstanceEndsOnTheOther) {
    Server& a = *servers[0];
    Server& b = *servers[1];
    const auto ann = player("ann");
    const auto searched = call(a, "PUT", "/v1/app/matchmaking", ann, R"({"leaveCurrentLobby":false,"playlistId":"brawl"})");
    ASSERT_EQ(searched.result_int(), 200) << searched.body();
    EXPECT_FALSE(api::read_matchmaking_search_json(searched.body())->matchId.has_value());
    LiveClient link(b.port(), "/v1/app/matchmaking/live", ann.bearer);
    ASSERT_EQ(link.status(), 101);

    servers[0]->stop();
    EXPECT_EQ(b.matchmaker().searching("brawl"), 1u) << "the search outlives the instance that took it";
    // As if A had died while firing the wait: claimed for A as of its end, before the clock
    // gets there, so B never had it; held until A's lease runs out.
    const auto ends = unix_ms(clock->now() + kDefaultMatchmakingWait);
    {
        auto tx = store->begin(store::Mode::Write);
        const auto claimed = tx->claim_timers(a.runner().instance(), ends, ends + 5'000, 10);
        ASSERT_EQ(claimed.size(), 1u);
        EXPECT_EQ(claimed[0].name, matchmaking::Matchmaker::timer_name("brawl"));
        tx->commit();
    }
    clock->advance(kDefaultMatchmakingWait);
    b.runner().poke();
    settle();
    EXPECT_EQ(b.matchmaker().searching("brawl"), 1u) << "held by A's lease";
    EXPECT_TRUE(seated_players(*store).empty());

    clock->advance(6s);
    b.runner().poke();
    settle();
    EXPECT_EQ(b.matchmaker().searching("brawl"), 0u);
    const auto matches = seated_players(*store);
    ASSERT_EQ(matches.size(), 1u) << "B made the match once A's lease was over";
    EXPECT_EQ(matches[0], std::vector<std::string>{ann.profile.id});
    const auto started = next_of(link, "match_started");
    ASSERT_TRUE(started && started->match);
    EXPECT_EQ(started->match->seats.size(), 4u) << "three computer squads beside the player";
    EXPECT_EQ(started->match->playlistId, std::optional<std::string>("brawl"));
}

// A player's link on one instance keeps their seat in a match the other moves on: the
// deployment waits with no clock while it is open, and a minute after it closes the server
// places for them.
TEST_P(Cluster, ALinkOnOneInstanceKeepsTheSeatOfAMatchTheOtherMovesOn) {
    Server& a = *servers[0];
    Server& b = *servers[1];
    const auto ann = player("ann");
    const auto made = call(a, "POST", "/v1/api/matches", ann, R"({"kind":"matchmaking"})");
    ASSERT_EQ(made.result_int(), 201) << made.body();
    const std::string id = api::read_match_json(made.body())->id;
    auto link = std::make_unique<LiveClient>(b.port(), "/v1/app/matches/" + id + "/live", ann.bearer);
    ASSERT_EQ(link->status(), 101);
    const auto pass = [&](std::chrono::seconds by) {
        clock->advance(by);
        for (auto& server : servers) server->runner().poke();
        settle();
    };
    api::Match m;
    for (int guard = 0; guard < 30; ++guard) {
        settle();
        m = *a.runner().read(id, ann.profile.id);
        if (wire::from_state(m.state)->active_team() == 0) break;
        pass(1s);
    }
    ASSERT_EQ(m.state.phase, "deploy");
    const std::int64_t v = m.version;
    // Within the lease of the other instance's link: its refresh comes every second of real
    // time, which a clock moved by hand outruns.
    pass(90s);
    EXPECT_EQ(a.runner().read(id, ann.profile.id)->version, v);

    link->close();
    link.reset();
    const std::string channel = matches::Runner::channel(id);
    for (int guard = 0; guard < 500 && b.hub().followers(channel) > 0; ++guard) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(b.hub().followers(channel), 0u);
    settle();
    pass(59s);
    EXPECT_EQ(a.runner().read(id, ann.profile.id)->version, v);
    pass(1s);
    const auto after = *a.runner().read(id, ann.profile.id);
    ASSERT_GT(after.version, v);
    const auto placed = api::read_match_command_json(commands(id).at(static_cast<std::size_t>(v)).command);
    EXPECT_EQ(placed->actorProfileId, ann.profile.id);
    EXPECT_EQ(placed->aiSummary, std::optional<std::string>("the player has gone"));
}

ON_BOTH_BACKENDS(Cluster);

}  // namespace
}  // namespace zorv_server
