// Matchmaking through the real front on a loopback port, the clock moved by hand, on SQLite and
// on PostgreSQL: players of a playlist are paired, the wait fills a lone player's match with
// computer squads, a cancelled search leaves nothing behind, and the searches the server
// refuses change nothing.

#include "../src/api/matchmaking.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "account_records/auth.hpp"
#include "account_records/history.hpp"
#include "account_records/profile.hpp"
#include "front_client.hpp"
#include "served.hpp"
#include "server_records/live.hpp"
#include "server_records/match.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"
#include "store_backends.hpp"
#include "temp_folder.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server {
namespace {

namespace api = zorv_server_api;
using front_test::Client;
using front_test::LiveClient;
using front_test::code_of;
using front_test::WireReply;
using front_test::with_body;

using test_support::kJson;
// Every server in these tests waits this long before computers fill a match. The tests step around
// it in whole seconds: 19 s and then 1 more for the edge, 10 s for half way, 40 s for well past
// it.
constexpr std::chrono::seconds kWait{20};

// A player's matchmaking link.
class Link {
public:
    // The upgrade is not checked here. The caller reads status(), where 101 means the link is
    // open.
    Link(std::uint16_t port, const std::string& token)
        : live_(port, "/v1/app/matchmaking/live", "Bearer " + token) {}
    int status() const { return live_.status(); }

    // Reads up to the answer of a ping sent now, keeping the events before it: once it is back,
    // everything sent to the link earlier has arrived.
    bool sync() {
        // The nonce is not compared when the pong comes back, so a sync takes the first pong it
        // reads as its own. Pings are therefore sent one at a time, each read to its answer before
        // the next.
        if (!live_.send_text(R"({"nonce":"7","type":"ping"})")) return false;
        // The bound makes a link that keeps sending other events fail the test instead of hanging
        // it. Text that cannot be read as an event also uses up a round.
        for (int i = 0; i < 16; ++i) {
            const auto text = live_.next_text();
            if (!text) return false;
            auto event = api::read_live_event_json(*text);
            if (!event) continue;
            if (event->type == "pong") return true;
            // Kept in order of arrival, so that next_event() can still hand it out. Dropping it
            // here would lose an announcement that came before the pong, such as a match_started
            // sent when the link joined.
            early_.push_back(std::move(*event));
        }
        return false;
    }
    // Nothing came but the answer to the ping.
    bool quiet() { return sync() && early_.empty(); }

    // Events kept by an earlier sync() go out before anything new is read, so the caller sees them
    // in the order the server sent them. No value means the link gave no more text, or sixteen
    // messages held nothing but pongs and unreadable text.
    std::optional<api::LiveEvent> next_event() {
        if (!early_.empty()) {
            auto event = std::move(early_.front());
            early_.erase(early_.begin());
            return event;
        }
        for (int i = 0; i < 16; ++i) {
            const auto text = live_.next_text();
            if (!text) return std::nullopt;
            auto event = api::read_live_event_json(*text);
            if (event && event->type != "pong") return std::move(*event);
        }
        return std::nullopt;
    }

    // The next event of the type, those of others passed over.
    std::optional<api::LiveEvent> next_of(std::string_view type) {
        // Events passed over are gone for good: they do not return to early_, so a later
        // next_event() or quiet() will not see them.
        for (int i = 0; i < 16; ++i) {
            auto event = next_event();
            if (!event || event->type == type) return event;
        }
        return std::nullopt;
    }

private:
    LiveClient live_;
    // Events read by sync() and not yet handed out. quiet() demands that this is empty, so an
    // event the test has not taken makes it fail even if it came long before the ping.
    std::vector<api::LiveEvent> early_;
};

// What a test needs to act as one player. The bearer is a whole header line with its line ending,
// so it can be joined directly to kJson or to the end of a request.
struct Seeker {
    std::string account;
    std::string bearer;  // "authorization: Bearer …\r\n"
    std::string token;
    // The profile as it was when created. It does not follow later changes in the store, which is
    // why a test can use its coins as the value from before.
    api::Profile profile;
};

// The fixture runs a real server over the backend given as the test's parameter, and its helpers
// go through HTTP, the live link or the server's own counters. Each test gets a fresh store and
// server from SetUp().
class Matchmaking : public test_support::Served, public ::testing::WithParamInterface<test_support::Backend> {
protected:
    Matchmaking() : Served("zorv-matchmaking") {}

    // The server is built here and not in the constructor because options() is virtual: during the
    // base constructor a derived fixture's override would not be reached yet, and its settings
    // would be lost.
    void SetUp() override {
        store = test_support::fresh_store(GetParam(), folder.path());
        server = std::make_unique<Server>(options(), store, clock);
        ASSERT_TRUE(server->start().has_value());
    }

    ServerOptions options() const override {
        ServerOptions o = Served::options();
        o.matches.workers = 1;
        o.matchmaking_wait = kWait;
        return o;
    }

    // A signed-in account with a profile, its starter robots and its default squad.
    Seeker player(const std::string& id) {
        // The id serves as account name and as handle. It is put into the JSON body unescaped, so
        // it must hold no quotes or backslashes.
        Seeker p{id, {}, sign_in(id, 86'400), {}};
        p.bearer = "authorization: Bearer " + p.token + "\r\n";
        const auto made = ask(with_body(
            "POST", "/v1/api/profiles", p.bearer + std::string(kJson),
            fmt::format(R"({{"handle":"{}","primaryColor":"coral","secondaryColor":"mint"}})", id)));
        // EXPECT and not ASSERT, since a GoogleTest ASSERT returns without a value and so cannot
        // be used in a function that returns one. After a failure the caller goes on with an empty
        // profile.
        EXPECT_TRUE(made && made->result_int() == 201) << (made ? made->body() : "no reply");
        if (made) p.profile = api::read_profile_json(made->body()).value_or(api::Profile{});
        return p;
    }

    // Gives back the raw reply with nothing checked, so tests of refusals can look at its status
    // and error code. searched() builds on it for searches that must succeed.
    std::optional<WireReply> search(const Seeker& p, std::string_view body) {
        return ask(with_body("PUT", "/v1/app/matchmaking", p.bearer + std::string(kJson), body));
    }
    // The search record of a PUT that must succeed.
    api::MatchmakingSearch searched(const Seeker& p, std::string_view playlist) {
        const auto reply =
            search(p, fmt::format(R"({{"leaveCurrentLobby":false,"playlistId":"{}"}})", playlist));
        EXPECT_TRUE(reply && reply->result_int() == 200) << (reply ? reply->body() : "no reply");
        if (!reply) return {};
        const auto record = api::read_matchmaking_search_json(reply->body());
        EXPECT_TRUE(record.has_value()) << reply->body();
        return record.value_or(api::MatchmakingSearch{});
    }
    // Zero stands for no reply at all, which no HTTP status can be confused with.
    int cancel(const Seeker& p) {
        const auto reply =
            ask("DELETE /v1/app/matchmaking HTTP/1.1\r\nHost: 127.0.0.1\r\n" + p.bearer + "\r\n");
        return reply ? reply->result_int() : 0;
    }

    // The link, followed by the time it returns: the answer to a ping comes only after that.
    std::unique_ptr<Link> link(const Seeker& p) {
        // Whatever the server sent on joining may be read during the sync below. It is kept in the
        // link, so the caller still gets it from next_event().
        auto live = std::make_unique<Link>(server->port(), p.token);
        EXPECT_EQ(live->status(), 101);
        EXPECT_TRUE(live->sync());
        return live;
    }

    // The order matters: the clock moves first, then the matchmaker is woken to look at the new
    // time, and only when it has settled may the test look at the result. The ASSERT here ends
    // this helper and not the calling test, which goes on with the failure recorded.
    void pass(std::chrono::seconds by) {
        clock->advance(by);
        server->matchmaker().poke();
        ASSERT_TRUE(server->matchmaker().settle());
    }

    std::size_t searching(std::string_view playlist) { return server->matchmaker().searching(playlist); }
    // Counts the matches live now and not all that were ever made. In the test of older matches
    // being ended, a duel, two computer matches and two tutorials make five, two of them are ended
    // by their successors, and the count is 3.
    std::size_t matches_made() { return server->runner().counts().live; }

    // POST /v1/api/matches of the kind, which must make the match.
    api::Match made(const Seeker& p, std::string_view kind) {
        // The kind alone is sent, with no playlist or squad. What a "matchmaking" match is played
        // with then depends on the player's running search, if there is one.
        const auto reply = ask(with_body("POST", "/v1/api/matches", p.bearer + std::string(kJson),
                                         fmt::format(R"({{"kind":"{}"}})", kind)));
        EXPECT_TRUE(reply && reply->result_int() == 201) << (reply ? reply->body() : "no reply");
        if (!reply) return {};
        return api::read_match_json(reply->body()).value_or(api::Match{});
    }
    api::Match read(const Seeker& p, const std::string& match_id) {
        const auto reply = ask(front_test::get("/v1/api/matches/" + match_id, p.bearer));
        EXPECT_TRUE(reply && reply->result_int() == 200) << (reply ? reply->body() : "no reply");
        if (!reply) return {};
        return api::read_match_json(reply->body()).value_or(api::Match{});
    }

};


std::size_t players_in(const api::Match& m) {
    return static_cast<std::size_t>(
        std::count_if(m.seats.begin(), m.seats.end(), [](const api::MatchSeat& s) { return !s.ai; }));
}

// A computer's seat without a profile id never matches, as an empty optional is unequal to any
// string.
bool seated(const api::Match& m, const Seeker& p) {
    return std::any_of(m.seats.begin(), m.seats.end(),
                       [&](const api::MatchSeat& s) { return s.profileId == p.profile.id; });
}

TEST_P(Matchmaking, ThePlaylistsAreServedToASignedInPlayer) {
    const auto ann = player("ann");
    const auto reply = ask(front_test::get("/v1/api/playlists", ann.bearer));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->result_int(), 200) << reply->body();
    const auto list = api::read_playlist_list_json(reply->body());
    ASSERT_TRUE(list.has_value()) << list.error();
    // The sizes must agree before the loop, which uses one index for both lists. The order is
    // compared as well as the content, so the reply has to follow the table row by row.
    ASSERT_EQ(list->playlists.size(), playlists::table().size());
    for (std::size_t i = 0; i < list->playlists.size(); ++i)
        EXPECT_EQ(list->playlists[i], playlists::record(playlists::table()[i])) << i;

    const auto anonymous = ask(front_test::get("/v1/api/playlists"));
    ASSERT_TRUE(anonymous.has_value());
    EXPECT_EQ(anonymous->result_int(), 401);
}

TEST_P(Matchmaking, TwoPlayersOfAPlaylistArePairedAtOnce) {
    const auto ann = player("ann"), bo = player("bo");
    // As the client does: the link once the search is taken.
    const auto first = searched(ann, "duel");
    // Opened after the search on purpose. A link that finds no search is first sent a
    // "matchmaking" event saying so, and that would be read below in place of match_started.
    const auto ann_link = link(ann);
    EXPECT_EQ(first.playlistId, "duel");
    EXPECT_EQ(first.searching, 1);
    EXPECT_FALSE(first.matchId.has_value());
    // Exact equality holds because the clock only moves when a test advances it, and nothing has
    // since the search.
    EXPECT_EQ(first.startedAt, rfc3339(clock->now()));

    const auto second = searched(bo, "duel");
    ASSERT_TRUE(second.matchId.has_value()) << "the line filled: the match is made in the same request";
    EXPECT_EQ(searching("duel"), 0u);

    // Ann waited on her link; Bo's joins after his reply and still hears of it.
    const auto heard = ann_link->next_event();
    ASSERT_TRUE(heard && heard->match) << "ann's match_started";
    EXPECT_EQ(heard->type, "match_started");
    const auto bo_link = link(bo);
    const auto told = bo_link->next_event();
    ASSERT_TRUE(told && told->match) << "bo's match_started";
    EXPECT_EQ(told->type, "match_started");

    // Both links must have been told of the same match with the same seats, so one set of checks
    // runs over the two events.
    for (const auto* m : {&*heard->match, &*told->match}) {
        EXPECT_EQ(m->id, *second.matchId);
        EXPECT_EQ(m->kind, "matchmaking");
        EXPECT_EQ(m->playlistId, std::optional<std::string>("duel"));
        ASSERT_EQ(m->seats.size(), 2u);
        EXPECT_EQ(players_in(*m), 2u);
        EXPECT_TRUE(seated(*m, ann));
        EXPECT_TRUE(seated(*m, bo));
        // player() gives every profile coral and mint, so these two arrive with identical colours
        // and the seats differ only because the server changed one.
        EXPECT_NE(m->seats[0].primaryColor, m->seats[1].primaryColor) << "two players in the same colours";
    }
    EXPECT_EQ(matches_made(), 1u);
    // Once each: no second announcement follows on either link.
    EXPECT_TRUE(ann_link->quiet());
    EXPECT_TRUE(bo_link->quiet());
    for (const auto& p : {ann, bo}) {
        const auto read = ask(front_test::get("/v1/api/matches/" + *second.matchId, p.bearer));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->result_int(), 200) << p.account << ": " << read->body();
    }
}

TEST_P(Matchmaking, ALonePlayerGetsComputerSquadsOnceTheWaitIsOver) {
    const auto ann = player("ann");
    EXPECT_FALSE(searched(ann, "brawl").matchId.has_value());
    const auto live = link(ann);
    // 19 of the 20 seconds have passed: the search must still stand, with no match made.
    pass(kWait - std::chrono::seconds(1));
    EXPECT_EQ(matches_made(), 0u);
    EXPECT_EQ(searching("brawl"), 1u);
    EXPECT_TRUE(live->quiet()) << "nothing was announced before the wait was over";

    // This reaches exactly 20 seconds, so the wait counts as over when it is equalled and not only
    // when it is exceeded.
    pass(std::chrono::seconds(1));
    const auto event = live->next_event();
    ASSERT_TRUE(event && event->match);
    EXPECT_EQ(event->type, "match_started");
    const api::Match& m = *event->match;
    EXPECT_EQ(m.playlistId, std::optional<std::string>("brawl"));
    // Four seats with one player among them leaves three computer squads.
    ASSERT_EQ(m.seats.size(), 4u);
    EXPECT_EQ(players_in(m), 1u);
    EXPECT_TRUE(seated(m, ann));
    // The search named no squad, so the player's first squad in the store is expected, the default
    // one made with the profile.
    EXPECT_EQ(m.seats[0].squadId,
              std::optional<std::string>(store->begin(store::Mode::Read)->squads(ann.profile.id).front().id));
    EXPECT_EQ(searching("brawl"), 0u);
    EXPECT_EQ(matches_made(), 1u);
}

TEST_P(Matchmaking, CancellingMidWaitLeavesNothingBehind) {
    const auto ann = player("ann"), bo = player("bo");
    searched(ann, "duel");
    const auto live = link(ann);
    pass(kWait / 2);
    EXPECT_EQ(cancel(ann), 204);
    EXPECT_EQ(cancel(ann), 204) << "a search already ended ends again";
    EXPECT_EQ(searching("duel"), 0u);

    // Far beyond the point where the cancelled search would have been filled with computers: 10
    // seconds before the cancel and 40 after it, against a wait of 20.
    pass(kWait * 2);
    EXPECT_EQ(matches_made(), 0u);
    // quiet() fails on any event, so this also shows that cancelling sent nothing to the player's
    // own link.
    EXPECT_TRUE(live->quiet()) << "no match was announced";
    // Nobody is left in line to meet the next player.
    EXPECT_FALSE(searched(bo, "duel").matchId.has_value());
    EXPECT_EQ(searching("duel"), 1u);
}

// PLAY AGAINST AI while searching plays the playlist searched, with the squad searched with;
// the client ends its search without a word, so the match ends it, and the line never seats
// the player again.
TEST_P(Matchmaking, PlayingTheComputerMidSearchPlaysThePlaylistWithItsSquad) {
    // Collects a new player for each playlist. Its size numbers the accounts p0, p1 and so on, and
    // at the end it is the number of matches expected.
    std::vector<Seeker> players;
    for (const auto& row : playlists::table()) {
        SCOPED_TRACE(row.id);
        const auto p = player(fmt::format("p{}", players.size()));
        players.push_back(p);
        // A squad of the last starter robot alone, not the default one.
        const auto robot = store->begin(store::Mode::Read)->squads(p.profile.id).front().botDefinitionIds.back();
        const auto squad = ask(with_body("POST", "/v1/api/profiles/" + p.profile.id + "/squads",
                                         p.bearer + std::string(kJson),
                                         fmt::format(R"({{"botDefinitionIds":["{}"],"name":"Solo"}})", robot)));
        ASSERT_TRUE(squad && squad->result_int() == 201) << (squad ? squad->body() : "no reply");
        const auto squad_id = api::json::read<api::Squad>(squad->body())->id;
        // The call needs this-> because the local variable of the same name is already in scope in
        // its own initializer and hides the method.
        const auto search = this->search(
            p, fmt::format(R"({{"leaveCurrentLobby":false,"playlistId":"{}","squadId":"{}"}})", row.id, squad_id));
        ASSERT_TRUE(search && search->result_int() == 200) << (search ? search->body() : "no reply");

        const api::Match m = made(p, "matchmaking");
        // The expected board and number of squads come from the playlist's own record and not from
        // fixed numbers, so a row added to the table is tested without a change here.
        const auto rules = playlists::rules_of(playlists::record(row));
        ASSERT_TRUE(rules.has_value());
        EXPECT_EQ(m.kind, "matchmaking");
        EXPECT_EQ(m.playlistId, std::optional<std::string>(std::string(row.id)));
        // A row may leave its mode or its map as "random". The match then holds whichever was
        // drawn, which cannot be predicted, so only fixed values are compared.
        if (row.mode != "random") {
            EXPECT_EQ(m.state.mode, row.mode);
        }
        if (row.map != "random") {
            EXPECT_EQ(m.state.map, row.map);
        }
        EXPECT_EQ(m.state.width, rules->width);
        EXPECT_EQ(m.state.height, rules->height);
        ASSERT_EQ(m.seats.size(), rules->squads);
        EXPECT_EQ(players_in(m), 1u);
        EXPECT_EQ(m.turnSeconds, row.turn_seconds);
        EXPECT_EQ(m.actWaitSeconds, row.act_wait_seconds);
        EXPECT_EQ(m.upgradeWaitSeconds, row.upgrade_wait_seconds);
        EXPECT_EQ(m.seats[0].profileId, std::optional<std::string>(p.profile.id));
        EXPECT_EQ(m.seats[0].squadId, std::optional<std::string>(squad_id));
        const auto board = zorv_rules::wire::from_state(m.state);
        ASSERT_TRUE(board.has_value());
        // Team 0 belongs to seat 0, the player's. All its robots must be of the one kind in the
        // Solo squad, where the default squad would have brought others.
        for (const auto& bot : board->robots)
            if (bot.team == 0) {
                EXPECT_EQ(bot.kind, *zorv_rules::wire::bot_kind(robot));
            }
        EXPECT_EQ(searching(row.id), 0u) << "the search ended with the match's write";
    }
    // Twice the wait, so any search still in line would by now have been given a match with
    // computers and raised the count above one for each player.
    pass(kWait * 2);
    EXPECT_EQ(matches_made(), players.size()) << "no second match for a player who is playing";
    // Nobody who played the computer is left in a line to meet.
    const auto late = player("late");
    EXPECT_FALSE(searched(late, "duel").matchId.has_value());
    EXPECT_EQ(searching("duel"), 1u);
}

// A player keeps one match against the computer and one tutorial: a new one ends the older one
// as a surrender would, with no coin, and a match against another player is no such match.
TEST_P(Matchmaking, ANewMatchAgainstTheComputerEndsTheOlderOne) {
    const auto ann = player("ann"), bo = player("bo");
    searched(ann, "duel");
    const auto duel = searched(bo, "duel");
    ASSERT_TRUE(duel.matchId.has_value());
    // Taken from the profile as created, before any match was played, and compared with the store
    // at the end.
    const std::int32_t coins = ann.profile.coins;

    // The two kinds are replaced separately. The tutorials of the second pass must leave the last
    // computer match of the first pass live, or the final count would be too low.
    for (const std::string_view kind : {"matchmaking", "tutorial"}) {
        SCOPED_TRACE(kind);
        const api::Match first = made(ann, kind);
        const api::Match second = made(ann, kind);
        const api::Match ended = read(ann, first.id);
        EXPECT_EQ(ended.status, "finished");
        EXPECT_EQ(ended.state.phase, "finished");
        EXPECT_EQ(ended.seats[0].coinsAwarded, 0) << "a surrender earns nothing";
        EXPECT_EQ(read(ann, second.id).status, "active");
        // The front entry has to be the match ended last. On the second pass that is the tutorial,
        // although the surrendered computer match is in the history too.
        const auto history = store->begin(store::Mode::Read)->history(ann.profile.id, std::nullopt, 10);
        ASSERT_FALSE(history.empty());
        const auto entry = api::json::read<api::MatchHistoryEntry>(history.front().entry);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->matchId, first.id);
        EXPECT_EQ(entry->result, "surrendered");
    }
    EXPECT_EQ(read(ann, *duel.matchId).status, "active") << "bo's match goes on";
    // Read anew from the store after two matches were surrendered, so a coin paid without showing
    // in the seat's coinsAwarded would still be caught.
    EXPECT_EQ(store->begin(store::Mode::Read)->profile(ann.profile.id)->coins, coins);
    // The last match against the computer and the last tutorial, and the duel.
    EXPECT_EQ(matches_made(), 3u);
}

// The match's own live link keeps its player's seat: a deployment waits for them with no
// turn clock while the link is open (up to the phase's allowance), and a minute after it closes
// the server places for them.
TEST_P(Matchmaking, AnOpenLinkKeepsTheSeatAndAClosedOneLetsTheServerPlay) {
    const auto ann = player("ann");
    const api::Match m = made(ann, "matchmaking");
    const std::string channel = matches::Runner::channel(m.id);
    auto live = std::make_unique<front_test::LiveClient>(server->port(), "/v1/app/matches/" + m.id + "/live",
                                                         "Bearer " + ann.token);
    ASSERT_EQ(live->status(), 101);
    // The computers deploy until the player's turn, once the link has joined.
    api::Match now = m;
    // Each round lets the runner finish, reads the match, and moves the clock one second if it is
    // not yet team 0's turn. The bound of 50 rounds keeps a match that never gets there from
    // looping forever.
    for (int guard = 0; guard < 50; ++guard) {
        ASSERT_TRUE(server->runner().settle());
        now = read(ann, m.id);
        const auto board = *zorv_rules::wire::from_state(now.state);
        if (board.active_team() == 0) break;
        pass(std::chrono::seconds(1));
    }
    ASSERT_EQ(now.state.phase, "deploy");
    // The version serves as the sign of any move: unchanged means nobody placed anything, higher
    // means the server acted.
    const std::int64_t v = now.version;
    // Longer than the minute allowed after a link closes, so it shows that the open link and not a
    // short wait is what keeps the seat.
    pass(std::chrono::seconds(90));
    EXPECT_EQ(read(ann, m.id).version, v) << "no turn clock, and the player is there";

    live->close();
    live.reset();
    // The server notices the closed link on its own threads in real time, so this sleeps for up to
    // 500 times 10 ms, 5 seconds. The test clock must stand still until the follower is gone,
    // otherwise the 59 and 60 seconds below would not be measured from the close.
    for (int guard = 0; guard < 500 && server->hub().followers(channel) > 0; ++guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server->hub().followers(channel), 0u);
    // One second short of the minute, then the last second below: the pair pins the limit at 60
    // seconds.
    pass(std::chrono::seconds(59));
    EXPECT_EQ(read(ann, m.id).version, v);
    pass(std::chrono::seconds(1));
    // pass() waits only for the matchmaker. The placing is the runner's work, so it has to settle
    // as well before the match is read.
    ASSERT_TRUE(server->runner().settle());
    const api::Match after = read(ann, m.id);
    EXPECT_GT(after.version, v) << "a minute after the link closed";
}

// A server told the seed of matches against the computer plays that one board for everyone:
// the seed picks the first computer setup, elimination on an 8 by 8 evergreen forest.
class PinnedComputerSeed : public Matchmaking {
protected:
    // Builds on the parent's options, so the single worker and the wait of kWait stay in force and
    // only the seed is added.
    ServerOptions options() const override {
        ServerOptions o = Matchmaking::options();
        o.matches.computer_seed = 8;
        return o;
    }
};

TEST_P(PinnedComputerSeed, EveryMatchAgainstTheComputerGetsThatSeedAndItsBoard) {
    // Two different players, so that a seed depending on the player or on the number of matches
    // already made would show as a difference.
    for (const std::string name : {"ann", "bo"}) {
        const auto p = player(name);
        const auto made =
            ask(with_body("POST", "/v1/api/matches", p.bearer + std::string(kJson), R"({"kind":"matchmaking"})"));
        ASSERT_TRUE(made && made->result_int() == 201) << (made ? made->body() : "no reply");
        const auto match = api::read_match_json(made->body());
        ASSERT_TRUE(match.has_value()) << match.error();
        // The match record carries the seed as text, hence "8" where the option holds the number
        // 8.
        EXPECT_EQ(match->seed, "8") << name;
        EXPECT_EQ(match->state.mode, "elimination") << name;
        EXPECT_EQ(match->state.map, "evergreen_forest") << name;
        EXPECT_EQ(match->state.width, 8) << name;
        EXPECT_EQ(match->state.height, 8) << name;
        EXPECT_EQ(match->seats.size(), 2u) << name;
    }
}

// A link that finds no search of its player (cancelled through another client, say) is told so.
TEST_P(Matchmaking, ALinkWithoutASearchHearsThereIsNone) {
    const auto ann = player("ann");
    const auto live = link(ann);
    const auto event = live->next_event();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->type, "matchmaking");
    // The event has the same type as a count of searching players. The absent search is what tells
    // the client that it has none.
    EXPECT_FALSE(event->search.has_value());

    searched(ann, "duel");
    const auto again = link(ann);
    EXPECT_TRUE(again->quiet()) << "a link that finds the search hears nothing yet";
}

TEST_P(Matchmaking, TheCountOfSearchingPlayersIsTold) {
    const auto ann = player("ann"), bo = player("bo");
    searched(ann, "brawl");
    const auto live = link(ann);
    // A brawl has four seats, so two players do not fill it and both stay in line. The reply to
    // the second already counts him.
    EXPECT_EQ(searched(bo, "brawl").searching, 2);
    auto event = live->next_event();
    ASSERT_TRUE(event && event->search);
    EXPECT_EQ(event->type, "matchmaking");
    EXPECT_EQ(event->search->searching, 2);
    EXPECT_EQ(event->search->playlistId, "brawl");
    EXPECT_FALSE(event->search->matchId.has_value());

    // The count is announced when it falls as well as when it rises, so the link of the player
    // still waiting hears 1.
    EXPECT_EQ(cancel(bo), 204);
    event = live->next_event();
    ASSERT_TRUE(event && event->search);
    EXPECT_EQ(event->search->searching, 1);
}

TEST_P(Matchmaking, ASecondSearchTakesThePlaceOfTheFirst) {
    const auto ann = player("ann"), bo = player("bo");
    searched(ann, "duel");
    searched(ann, "flag_run");
    EXPECT_EQ(searching("duel"), 0u);
    EXPECT_EQ(searching("flag_run"), 1u);
    // Bo stays in the duel line after this. Ann's searches below are all for flag_run, so the two
    // do not meet.
    EXPECT_FALSE(searched(bo, "duel").matchId.has_value()) << "ann's first search is gone";

    // The same playlist again keeps the place in line and its start.
    const auto before = searched(ann, "flag_run");
    // Without this step a restarted search would get the same time as the first, and the
    // comparison of startedAt would prove nothing.
    clock->advance(std::chrono::seconds(3));
    const auto again = searched(ann, "flag_run");
    EXPECT_EQ(again.startedAt, before.startedAt);
    EXPECT_EQ(searching("flag_run"), 1u);
}

TEST_P(Matchmaking, PlayersFarApartMeetOnceTheWindowHasWidened) {
    const auto ann = player("ann"), bo = player("bo");
    {
        // The rating is written straight to the store, and the block ends the transaction before
        // the server is asked for anything. It must be set before the searches, which are meant to
        // run with it.
        auto tx = store->begin(store::Mode::Write);
        tx->set_rating(bo.profile.id, store::kStartingRating + 400);
        tx->commit();
    }
    searched(ann, "duel");
    const auto live = link(ann);
    EXPECT_FALSE(searched(bo, "duel").matchId.has_value()) << "400 points apart at first";
    pass(std::chrono::seconds(5));
    EXPECT_EQ(matches_made(), 0u);
    // 13 seconds in all since the searches, still under the wait of 20. A match now can only come
    // from the widened window and not from computers filling the seats.
    pass(std::chrono::seconds(8));
    // Ann's link has already been sent the count that rose when Bo joined the line, so the
    // announcement is not the first event to read.
    const auto event = live->next_of("match_started");
    ASSERT_TRUE(event && event->match);
    EXPECT_EQ(event->type, "match_started");
    EXPECT_EQ(players_in(*event->match), 2u) << "paired with each other, not with the computer";
    EXPECT_TRUE(seated(*event->match, bo));
}

TEST_P(Matchmaking, RefusedSearchesChangeNothing) {
    const auto ann = player("ann"), bo = player("bo");
    const auto bos_squad = store->begin(store::Mode::Read)->squads(bo.profile.id).front().id;
    const auto own_squad = store->begin(store::Mode::Read)->squads(ann.profile.id).front().id;
    // player() always makes a profile, so an account without one is written directly to the store,
    // with its sign-in and access token. Only the token's hash is stored, while the plain token
    // goes into the header.
    Seeker nobody{"cy", {}, random_token(), {}};
    {
        const auto at = unix_seconds(clock->now());
        auto tx = store->begin(store::Mode::Write);
        tx->insert_account({"cy", "cy@example.com", "cy@example.com", "-", "2027-01-15T08:00:00.000Z"});
        tx->insert_sign_in({"s-cy", "cy", at, std::nullopt});
        tx->insert_access_token({token_hash(nobody.token), "s-cy", "cy", at + 86'400});
        tx->commit();
        nobody.bearer = "authorization: Bearer " + nobody.token + "\r\n";
    }
    struct Case {
        const char* what;
        const Seeker* who;
        std::string body;
        int status;
        std::string_view code;
    };
    // The bodies leave out leaveCurrentLobby. That is not what gets them refused: the accepted
    // search at the end of the test leaves it out too.
    const Case cases[] = {
        {"another player's squad", &ann, R"({"playlistId":"duel","squadId":")" + bos_squad + "\"}", 403,
         "forbidden"},
        {"a squad that does not exist", &ann, R"({"playlistId":"duel","squadId":"nope"})", 403, "forbidden"},
        {"an unknown playlist", &ann, R"({"playlistId":"no_such_playlist"})", 404, "unknown_playlist"},
        {"no playlist named", &ann, R"({"squadId":")" + own_squad + "\"}", 400, "invalid_request"},
        {"no profile yet", &nobody, R"({"playlistId":"duel"})", 404, "no_profile"},
    };
    for (const auto& c : cases) {
        const auto reply = search(*c.who, c.body);
        ASSERT_TRUE(reply.has_value()) << c.what;
        EXPECT_EQ(reply->result_int(), c.status) << c.what << ": " << reply->body();
        // The status alone is not enough, since an unknown playlist and a missing profile both
        // answer 404 and differ only in the code.
        EXPECT_EQ(code_of(*reply), c.code) << c.what << ": " << reply->body();
        // Checked after every case, so a refused search that still entered the line is reported
        // under the case that caused it.
        EXPECT_EQ(searching("duel"), 0u) << c.what;
    }
    // The caller's own squad, named, is taken.
    const auto reply = search(ann, R"({"playlistId":"duel","squadId":")" + own_squad + "\"}");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result_int(), 200) << reply->body();
    EXPECT_EQ(searching("duel"), 1u);
}

TEST_P(Matchmaking, APlayerInALobbyLeavesItOnlyWhenAsked) {
    const auto ann = player("ann");
    const auto lobby = ask(with_body("POST", "/v1/api/lobbies", ann.bearer + std::string(kJson),
                                     R"({"leaveCurrentLobby":false})"));
    ASSERT_TRUE(lobby.has_value());
    ASSERT_LT(lobby->result_int(), 300) << lobby->body();

    const auto refused = search(ann, R"({"leaveCurrentLobby":false,"playlistId":"duel"})");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 409) << refused->body();
    EXPECT_EQ(code_of(*refused), "already_in_lobby");
    EXPECT_EQ(searching("duel"), 0u);

    // The same request as the refused one but for the flag, so the flag alone makes the
    // difference.
    const auto left = search(ann, R"({"leaveCurrentLobby":true,"playlistId":"duel"})");
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->result_int(), 200) << left->body();
    EXPECT_EQ(searching("duel"), 1u);
    // Out of the lobby now: a search without the flag is taken too.
    EXPECT_EQ(searched(ann, "duel").searching, 1);
}

// A TEST_P suite runs only once it is instantiated. The derived fixture is a suite of its own and
// needs its own line, and it does not run the tests of its parent again.
ON_BOTH_BACKENDS(Matchmaking);
ON_BOTH_BACKENDS(PinnedComputerSeed);

}  // namespace
}  // namespace zorv_server
