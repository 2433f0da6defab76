// The per-frame synchronisation: the first requests, replies and live events applied to the
// session, the page rule, the waiting intent, lobbies and coins.

#include "server_records/json.hpp"
#include "zorv_game/screen/sync/sync.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "match_fixture.hpp"
#include "net/net_fixture.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_game/testing/fixtures.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace fixtures = ::zorv_game::testing::fixtures;
using net::client::NetError;
using net::client::test::TempFolder;
using title::Screen;

// Parses a fixture's text into its record type; a parse failure is reported as a test failure
// carrying the parser's own message.
template <class T>
T read(const std::string& text) {
    auto r = api::json::read<T>(text);
    EXPECT_TRUE(r) << r.error();
    return *r;
}

// Sets nothing but the type. The caller fills in the field that belongs to that type, such as
// lobby, search, match or command.
api::LiveEvent of_type(std::string type) {
    api::LiveEvent e;
    e.type = std::move(type);
    return e;
}

// Status and text are the same for each refusal built here, so where two cases behave differently
// the cause is the code or the label, not the wording.
NetError server_error(std::string code) { return {NetError::Server{409, std::move(code), "no"}}; }
const NetError kSignedOut{NetError::SignedOut{}};

// A headless app running sync; the test holds the job receiver and the reply sender.
struct Rig {
    // The two references below bind to members of t, so t has to stay declared before them:
    // members are initialised in declaration order.
    Online::ForTests t = Online::for_tests();
    engine::Receiver<Job>& jobs = t.jobs;
    engine::Sender<Reply>& replies = t.replies;
    engine::App app;
    TempFolder folder;

    // The bundle folder is set before t.online is moved into the app. After the move the live
    // record is the app's resource, so tests reach it through online() and not through t.
    Rig() {
        t.online.bundle_folder = folder.path;
        app.insert_resource(std::move(t.online));
        app.insert_resource(State{});
        app.insert_resource(Screen::Title);
        app.insert_resource(Next{});
        app.insert_resource(audio::Mixer{});
        app.insert_resource(lobby::Lobby{});
        app.insert_resource(history::History{});
        // sync is the sole system added, so one app.update() is one pass of the synchronisation
        // and nothing else consumes what it queues.
        app.add_systems(engine::Update, sync);
    }
    Online& online() { return *app.world().resource_mut<Online>(); }
    State& state() { return *app.world().resource_mut<State>(); }
    Screen page() { return app.world().resource<Screen>(); }
    void show(Screen s) { *app.world().resource_mut<Screen>() = s; }
    Next& next() { return *app.world().resource_mut<Next>(); }
    lobby::Lobby& lobby() { return *app.world().resource_mut<lobby::Lobby>(); }
    const audio::Mixer& mixer() { return app.world().resource<audio::Mixer>(); }

    // Gives the variant index of each job queued since the last call, in sending order. Draining
    // empties the queue, so a second call straight after the first returns nothing.
    std::vector<std::size_t> sent() {
        std::vector<std::size_t> out;
        for (const auto& j : jobs.drain()) out.push_back(j.value.index());
        return out;
    }
    // Puts the whole batch in the channel, first argument first, and then runs a single update.
    // Called with no arguments it is a frame without new replies.
    template <class... R>
    void frame(R&&... batch) {
        (replies.send(Reply{std::forward<R>(batch)}), ...);
        app.update();
    }
    // Hands the event straight to apply_event, without a link and without running a frame.
    // Whatever sync checks at the end of a frame has therefore not happened yet when this returns.
    void event(api::LiveEvent e) {
        apply_event(online(), {state(), *app.world().resource_mut<Screen>(), next(),
                               *app.world().resource_mut<audio::Mixer>(), lobby(),
                               *app.world().resource_mut<history::History>()},
                    std::move(e));
    }
    // The fixture session with its profile id replaced. The fixture also names a lobby, which is
    // why tests that want no lobby lookup reset lobbyId themselves.
    static Reply session(std::string account = "acct-1", std::string profile = "prof-1") {
        auto s = read<api::GameSession>(fixtures::game_session(account));
        s.profile->id = profile;
        return {Reply::Session{s}};
    }
    // Resumed and signed in with prof-1, first requests drained.
    void signed_in() {
        // This first frame sends the resume request as well as the session's follow-ups. They are
        // drained below, so a later sent() shows just the jobs the test itself caused.
        frame(session());
        (void)sent();
    }
};

// Deriving from Rig lets a test body use its members directly. Tests that loop over cases build a
// local Rig for each case instead, so no state carries over from one case to the next.
struct SyncTest : ::testing::Test, Rig {};

// Positions of the alternatives in the job variant, matching what sent() returns. Inserting or
// reordering alternatives there shifts these numbers.
constexpr std::size_t kResume = 0, kCheckUpdate = 1, kLoadHangar = 9, kCreateLobby = 18, kFindSessionLobby = 20,
                      kLoadPlaylists = 27, kLoadMatch = 32;

// An empty label and one of blanks and a newline both count as no label, so just "1.4.2" leads to
// an update check.
TEST_F(SyncTest, TheFirstFrameResumesAndChecksForUpdatesOnlyWithALabel) {
    for (const char* label : {"", "  \n", "1.4.2"}) {
        Rig t;
        std::ofstream(t.folder.path / "version.txt") << label;
        t.show(Screen::Hangar);
        t.frame();
        // The second frame shows that the requests go out once: the job list below would hold
        // repeats otherwise. No reply has come, so in_flight still counts what was sent.
        t.frame();
        const bool has_label = std::string_view(label) == "1.4.2";
        EXPECT_EQ(t.sent(), has_label ? (std::vector{kResume, kCheckUpdate}) : (std::vector{kResume})) << label;
        EXPECT_EQ(t.online().in_flight, has_label ? 2u : 1u);
        EXPECT_EQ(t.page(), Screen::Hangar);  // nothing forced before the resume reply
    }
}

TEST_F(SyncTest, ASessionSetsTheMixerAndSendsItsFollowUps) {
    frame();
    (void)sent();
    auto s = read<api::GameSession>(fixtures::game_session("acct-1"));
    // A signed byte ends at 127, so 300 cannot be held and becomes 0, while the 7 below passes
    // through unchanged.
    s.profile->musicVolume = 300;  // no signed byte: 0
    s.profile->effectsVolume = 7;
    s.lastMap = "wild_tundra";
    frame(Reply{Reply::Session{s}});
    EXPECT_EQ(mixer(), (audio::Mixer{.music = 0, .effects = 7}));
    // The profile leads to the hangar request and the session's lobby id to the lobby lookup, in
    // that order.
    EXPECT_EQ(sent(), (std::vector{kLoadHangar, kFindSessionLobby}));
    EXPECT_EQ(online().account_id, "acct-1");
    EXPECT_EQ(online().last_map, rules::Map::WildTundra);
    EXPECT_EQ(page(), Screen::Title);
}

TEST_F(SyncTest, TheIntentWaitsForAProfile) {
    frame();
    (void)sent();
    show(Screen::SignIn);
    next().intent = Intent{Intent::Matchmaking{}};
    auto bare = read<api::GameSession>(fixtures::game_session("acct-1"));
    // Without a profile the session cannot serve the intent, so the page asks for one and the
    // intent stays stored. Removing the lobby id keeps a lobby lookup out of the job list.
    bare.profile.reset();
    bare.lobbyId.reset();
    frame(Reply{Reply::Session{bare}});
    EXPECT_EQ(page(), Screen::CompleteProfile);
    EXPECT_TRUE(next().intent);
    EXPECT_TRUE(sent().empty());

    // The profile's arrival releases the intent: the page moves to matchmaking, the intent is used
    // up, and the playlists are requested right after the hangar.
    frame(Reply{Reply::Profile{read<api::Profile>(fixtures::profile("prof-1"))}});
    EXPECT_EQ(page(), Screen::Matchmaking);
    EXPECT_FALSE(next().intent);
    EXPECT_EQ(sent(), (std::vector{kLoadHangar, kLoadPlaylists}));
}

// The same error is sent under three labels, and the label decides the outcome: "update" is merely
// logged, "hangar" ends the session, and "resume" leads to the sign-in page without a notice.
TEST_F(SyncTest, SignedOutErrorsForgetTheAccountExceptFromTheUpdateCheck) {
    signed_in();
    show(Screen::Hangar);
    {
        // The capture lives in its own block, so it covers the update failure and ends before the
        // next frame.
        engine::log::Capture log;
        frame(Reply{Reply::Failed{"update", kSignedOut}});
        EXPECT_TRUE(online().account_id);
        EXPECT_EQ(page(), Screen::Hangar);
        EXPECT_FALSE(online().notice);
        EXPECT_TRUE(log.contains("server call (update) failed: "));
    }
    frame(Reply{Reply::Failed{"hangar", kSignedOut}});
    EXPECT_FALSE(online().account_id);
    EXPECT_EQ(page(), Screen::SignIn);  // the same frame

    // A new Rig is needed because the fixture has already resumed. A refused resume still counts
    // as an answer, so resumed is set.
    Rig quiet;
    quiet.frame(Reply{Reply::Failed{"resume", kSignedOut}});
    EXPECT_TRUE(quiet.online().resumed);
    EXPECT_FALSE(quiet.online().notice);
    EXPECT_EQ(quiet.page(), Screen::SignIn);
}

// The stored intent holds both the match id and the profile that played it. A sign-in as prof-1
// asks for match m1 again; a sign-in as prof-2 does not.
TEST_F(SyncTest, ASessionEndingOnTheMatchComesBackOnlyForTheSameProfile) {
    for (const char* profile : {"prof-1", "prof-2"}) {
        Rig t;
        t.signed_in();
        t.state().online = OnlineMatch{.id = "m1", .me = "prof-1"};
        t.state().selected = 0;
        t.show(Screen::Online);
        t.frame(Reply{Reply::SignedOut{}});
        EXPECT_FALSE(t.state().online);
        EXPECT_FALSE(t.state().selected);
        EXPECT_EQ(t.online().notice, "Your session ended. Sign in again to return to the match.");
        EXPECT_EQ(t.next().intent, (Intent{Intent::ReturnToMatch{"m1", "prof-1"}}));
        EXPECT_EQ(t.page(), Screen::SignIn);

        t.online().hangar = read<api::Hangar>(fixtures::hangar(profile));  // no hangar job in the way
        auto s = read<api::GameSession>(fixtures::game_session("acct-1"));
        s.profile->id = profile;
        // Without a lobby id there is no lookup of the session's lobby to mix with the job being
        // counted.
        s.lobbyId.reset();
        t.frame(Reply{Reply::Session{s}});
        const auto jobs = t.sent();
        const bool same = std::string_view(profile) == "prof-1";
        EXPECT_EQ(std::count(jobs.begin(), jobs.end(), kLoadMatch), same ? 1 : 0) << profile;
        // Both cases show the title page here. For prof-1 the match has just been requested, and
        // no reply has opened it yet.
        EXPECT_EQ(t.page(), Screen::Title);
    }
}

TEST_F(SyncTest, FailuresByLabel) {
    signed_in();
    state().online = OnlineMatch{.id = "m1"};
    // Each row gives the jobs expected after the failure, whether a notice appears, and whether
    // the command marked as sent is released so that another can go out.
    struct Case { const char* label; NetError error; std::vector<std::size_t> jobs; bool notice; bool sent_released; };
    const Case kCases[] = {
        {"command", net::client::offline("cut"), {kLoadMatch}, false, true},
        {"ready", net::client::offline("cut"), {}, false, true},
        {"watched", server_error("conflict"), {}, false, true},
        {"purchase", server_error("too_poor"), {}, true, false},
        {"cancel", server_error("gone"), {}, false, false},
    };
    for (const auto& c : kCases) {
        // The notice is cleared and a sent command put back before each row, so a result cannot be
        // left over from the row before.
        online().notice.reset();
        state().online->sent = MatchJob::pass();
        frame(Reply{Reply::Failed{c.label, c.error}});
        EXPECT_EQ(sent(), c.jobs) << c.label;
        EXPECT_EQ(online().notice.has_value(), c.notice) << c.label;
        EXPECT_EQ(!state().online->sent, c.sent_released) << c.label;
    }
    // The lobby_closed code outranks the "command" label. The lobby is dropped with a notice, but
    // sent stays set and no match reload is requested, unlike the cut command in the first row.
    online().lobby = read<api::Lobby>(fixtures::lobby());
    state().online->sent = MatchJob::pass();
    frame(Reply{Reply::Failed{"command", server_error("lobby_closed")}});
    EXPECT_EQ(online().notice, "The host closed the lobby.");
    EXPECT_FALSE(online().lobby);
    EXPECT_TRUE(state().online->sent);  // nothing else
    EXPECT_TRUE(sent().empty());
}

// The refusal alone shows no error. It stores the create as pending and asks which lobby the
// session holds, and that answer decides whether the create is sent again.
TEST_F(SyncTest, ARefusedCreateWaitsForTheSessionsLobby) {
    struct Case { const char* what; std::string host; std::string status; bool enters; };
    const Case kCases[] = {
        {"hosts alone", "prof-1", "open", true},
        {"another host", "prof-2", "open", false},
        {"a match runs", "prof-1", "match_in_progress", false},
    };
    for (const auto& c : kCases) {
        Rig t;
        t.signed_in();
        t.show(Screen::Lobby);
        t.online().notice = "old";
        t.frame(Reply{Reply::Failed{"create", server_error("already_in_lobby")}});
        EXPECT_FALSE(t.online().notice) << c.what;
        EXPECT_EQ(t.lobby().pending, (lobby::Switch{lobby::Switch::Create{}})) << c.what;
        EXPECT_EQ(t.sent(), (std::vector{kFindSessionLobby})) << c.what;

        auto held = read<api::Lobby>(fixtures::lobby());
        held.hostProfileId = c.host;
        held.status = c.status;
        t.online().lobby_pending = true;  // the lobby is not followed here
        // When prof-1 hosts an open lobby the create goes out again and the page stays. When
        // another profile hosts, or a match is in progress, switch_ is set instead and the page
        // returns to the title. The pending create is cleared either way.
        t.frame(Reply{Reply::SessionLobby{held}});
        EXPECT_FALSE(t.lobby().pending) << c.what;
        EXPECT_EQ(t.sent(), c.enters ? std::vector{kCreateLobby} : std::vector<std::size_t>{}) << c.what;
        EXPECT_EQ(t.lobby().switch_.has_value(), !c.enters) << c.what;
        EXPECT_EQ(t.page(), c.enters ? Screen::Lobby : Screen::Title) << c.what;
    }
}

TEST_F(SyncTest, AnUnknownCodeSaysSoAndAsksForTheSessionsLobby) {
    signed_in();
    // Set by hand to stand for a join under way, so the test can see the reply end it.
    online().lobby_pending = true;
    frame(Reply{Reply::NoLobby{"ABC234"}});
    EXPECT_EQ(online().notice, "No open lobby uses ABC234.");
    EXPECT_FALSE(online().lobby_pending);
    EXPECT_EQ(sent(), (std::vector{kFindSessionLobby}));
}

TEST_F(SyncTest, RepliesThatNoLongerFitAreDropped) {
    signed_in();
    // None of the three has a taker: the hangar belongs to prof-9 while prof-1 is signed in, and
    // the test has set neither search_playlist nor lobby_pending. They are dropped without a
    // notice.
    frame(Reply{Reply::Hangar{read<api::Hangar>(fixtures::hangar("prof-9"))}},
           Reply{Reply::Search{read<api::MatchmakingSearch>(fixtures::matchmaking_search("duel"))}},
           Reply{Reply::Lobby{read<api::Lobby>(fixtures::lobby())}});
    EXPECT_FALSE(online().hangar);
    EXPECT_FALSE(online().search);
    EXPECT_FALSE(online().lobby);
    EXPECT_FALSE(online().notice);
}

TEST_F(SyncTest, LobbyAndMatchmakingEvents) {
    signed_in();
    show(Screen::Lobby);
    online().lobby = read<api::Lobby>(fixtures::lobby());
    api::LiveEvent moved = of_type("lobby");
    moved.lobby = *online().lobby;
    // Giving both the host's place and seat 0 to prof-2 leaves prof-1 without a seat, which is
    // what the end-of-frame check looks for.
    moved.lobby->hostProfileId = "prof-2";
    moved.lobby->seats[0].controllerProfileId = "prof-2";
    replies.send(Reply{Reply::Done{}});
    event(moved);
    EXPECT_TRUE(online().lobby);  // the seat check runs at the end of the frame
    frame();
    EXPECT_FALSE(online().lobby);
    EXPECT_EQ(online().notice, "You no longer have a seat in that lobby.");
    EXPECT_EQ(page(), Screen::Title);

    // The search is kept because its playlist is the one being searched for. Once the same search
    // carries a match id it is over, and both the record and the playlist are cleared.
    online().search_playlist = "duel";
    api::LiveEvent found = of_type("matchmaking");
    found.search = read<api::MatchmakingSearch>(fixtures::matchmaking_search("duel"));
    event(found);
    EXPECT_TRUE(online().search);
    found.search->matchId = "m1";
    event(found);
    EXPECT_FALSE(online().search_playlist);
    EXPECT_FALSE(online().search);
}

TEST_F(SyncTest, EventsComeFromTheLobbyThenTheMatchThenTheMatchmakingLink) {
    signed_in();
    // Builds a link that already holds its events, with a status cell of its own, so one frame can
    // drain all three.
    const auto link = [](std::vector<api::LiveEvent> events) {
        return net::live::LiveLink::with_status(std::make_shared<net::live::StatusCell>(), std::move(events));
    };
    api::LiveEvent first = of_type("lobby"), closed = of_type("lobby_closed"), last = of_type("lobby");
    first.lobby = read<api::Lobby>(fixtures::lobby("lobby-A"));
    last.lobby = read<api::Lobby>(fixtures::lobby("lobby-B"));
    // The expected path is lobby-A, then closed, then lobby-B. Were the match link read last, no
    // lobby would remain; were the lobby link read last, the id would be lobby-A.
    online().lobby_link = link({first});
    online().match_link = link({closed});
    online().search_link = link({last});
    frame();
    ASSERT_TRUE(online().lobby);
    EXPECT_EQ(online().lobby->id, "lobby-B");
    EXPECT_EQ(online().notice, "The host closed the lobby.");
}

TEST_F(SyncTest, CoinsOfAFinishedMatchAreAddedOnceAndClamped) {
    signed_in();
    online().profile->coins = std::numeric_limits<std::int32_t>::max() - 10;
    state().online = OnlineMatch{.id = "m1", .me = "prof-1"};
    api::LiveEvent finished = of_type("match_finished");
    finished.match = read<api::Match>(fixtures::match("m1"));
    for (auto& seat : finished.match->seats) {
        seat.controllerProfileId = "prof-1";
        seat.ai = false;
        // Half the int32 limit plus one is 1073741824, so two seats alone award 2147483648, one
        // more than the type holds. The total has to be clamped and not wrapped round to a
        // negative number.
        seat.coinsAwarded = std::numeric_limits<std::int32_t>::max() / 2 + 1;
    }
    event(finished);
    event(finished);
    EXPECT_EQ(online().profile->coins, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(state().online->coins);

    online().profile->coins = 100;
    // The coins field marks the award as already added, so it is reset to let the next event
    // count. Repeats cannot be seen at the limit, but from 100 a second addition of 7 a seat would
    // show.
    state().online->coins.reset();
    for (auto& seat : finished.match->seats) seat.coinsAwarded = 7;
    event(finished);
    event(finished);
    EXPECT_EQ(online().profile->coins, 100 + 7 * static_cast<std::int32_t>(finished.match->seats.size()));
}

TEST_F(SyncTest, AnUpdateEqualToTheLocalLabelClearsTheNewerBuild) {
    // The file ends in a newline that the reply lacks, so the second reply can match it only
    // because the label is trimmed.
    std::ofstream(folder.path / "version.txt") << "2.0\n";
    engine::log::Capture log;
    frame(Reply{Reply::LatestBuild{"2.1"}});
    EXPECT_EQ(online().newer_build, "2.1");
    EXPECT_TRUE(log.contains("build 2.1 is ready; this is 2.0"));
    frame(Reply{Reply::LatestBuild{"2.0"}});
    EXPECT_FALSE(online().newer_build);
}

TEST_F(SyncTest, MatchCommandsArriveAsReplyAndEventAndQueueOnce) {
    signed_in();
    auto record = read<api::Match>(fixtures::match("m1"));
    // The fixture's match state is replaced by the deployed board, so the opened match starts from
    // a known position.
    record.state = zorv_rules::wire::to_state(testing::deployed());
    const auto made = match_state(record, "prof-1", 0, false);
    ASSERT_TRUE(made);
    const State& opened = *made;
    state() = opened;
    show(Screen::Online);
    // One version past the opened match makes this the next command in line. The reply and the
    // event carry the same version, so whichever comes second must not be queued again.
    const auto result = read<api::MatchCommandResult>(fixtures::match_command_result(opened.online->version + 1));
    api::LiveEvent e = of_type("match_command");
    e.command = result.command;
    e.state = result.state;
    e.version = result.version;
    frame(Reply{Reply::CommandResult{result}});
    event(e);
    EXPECT_EQ(state().online->incoming.size(), 1u);
}

TEST_F(SyncTest, LiveEventsBeyondOneDrainWaitForTheNextFrame) {
    signed_in();
    auto record = read<api::Match>(fixtures::match("m1"));
    record.state = zorv_rules::wire::to_state(testing::deployed());
    const auto made = match_state(record, "prof-1", 0, false);
    ASSERT_TRUE(made);
    state() = *made;
    show(Screen::Online);
    // Versions run on from the opened match without gaps or repeats, so none of the events can be
    // refused as old or doubled.
    const std::int64_t first = state().online->version + 1;
    const std::size_t count = net::live::kMostPerDrain + 6;
    std::vector<api::LiveEvent> events;
    for (std::size_t i = 0; i < count; ++i) {
        const auto result = read<api::MatchCommandResult>(fixtures::match_command_result(first + static_cast<std::int64_t>(i)));
        api::LiveEvent e = of_type("match_command");
        e.command = result.command;
        e.state = result.state;
        e.version = result.version;
        events.push_back(std::move(e));
    }
    online().match_link = net::live::LiveLink::with_status(std::make_shared<net::live::StatusCell>(), std::move(events));
    frame();
    // The first frame stops at the drain limit and the second brings the remaining six. The last
    // version checked below shows that the tail arrived in order and nothing was lost.
    EXPECT_EQ(state().online->incoming.size(), net::live::kMostPerDrain);
    frame();
    ASSERT_EQ(state().online->incoming.size(), count);
    EXPECT_EQ(state().online->incoming.back().version, first + static_cast<std::int64_t>(count) - 1);
}

}  // namespace
}  // namespace zorv_game::screen::online
