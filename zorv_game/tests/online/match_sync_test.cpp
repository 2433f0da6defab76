// An online match kept in step with the server: one command in flight, server commands in
// version order and pace, the server's state winning, and the small per-frame systems.

#include "zorv_game/screen/online/match_sync.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/app.hpp"
#include "engine/log.hpp"
#include "match_fixture.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace wire = zorv_rules::wire;
using rules::Phase;

// A sixtieth of a second in nanoseconds. The 40-frame loops below therefore cover about 0.67 s,
// longer than the 0.5 s after which the applier test sees a second paced command land.
constexpr engine::Duration kFrame{16'666'667};

// The controller id is copied into both id fields, so unlike the name it must not be moved into
// the first of them.
api::MatchSeat seat(std::int32_t team, std::string controller, std::string name, bool ai = false) {
    api::MatchSeat s;
    s.team = team;
    s.controllerProfileId = controller;
    s.profileId = controller;
    s.name = std::move(name);
    s.ai = ai;
    s.primaryColor = "sky";
    s.secondaryColor = "lemon";
    return s;
}

// The state goes through the same wire form the client reads back. Tests take the result as a
// plain base record and overwrite the seats, kind or phase they are about.
api::Match record_of(const rules::Match& m, std::int64_t version) {
    api::Match r;
    r.id = "m1";
    r.kind = "custom";
    r.version = version;
    r.creatureColor = "#336699";
    r.state = wire::to_state(m);
    // Both squads are this player's, so every squad's turn is his.
    r.seats = {seat(0, "me", "Ann"), seat(1, "me", "Ann")};
    return r;
}

// The server's copy of the match, answering each command with its state and version.
struct Server {
    rules::Match match;
    // Equal to the default version in opened(), so a client opened from this match expects 11 as
    // the server's first command. Change both together.
    std::int64_t version = 10;

    // The command is applied before the state is written out, so the returned state is the one
    // after the command. Sequence and version are the same number: the first call from 10 returns
    // 11 for both.
    Incoming command(std::string kind) {
        api::MatchCommand c;
        c.kind = std::move(kind);
        EXPECT_TRUE(zorv_rules::replay::apply_command(match, c)) << c.kind;
        ++version;
        c.sequence = version;
        return {c, wire::to_state(match), version};
    }
};

// Takes its own copy and moves out of that, so a test can queue the same Incoming twice and still
// compare against its state afterwards.
void accept(State& s, Incoming i) { s.online->accept(std::move(i.command), std::move(i.state), i.version); }

// Opens the record as "me" with match number 0 and autoplay off. The resync test relies on that 0
// to tell a kept State from a new one.
State opened(const rules::Match& m, std::int64_t version = 10) {
    auto s = match_state(record_of(m, version), "me", 0, false);
    EXPECT_TRUE(s.has_value());
    return std::move(*s);
}

// Other kinds of job may travel on the same channel, so the tests count commands rather than take
// the size of the whole list.
std::size_t commands_in(const std::vector<Job>& jobs) {
    return static_cast<std::size_t>(std::count_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.is<Job::Command>(); }));
}

// ---- match_state ----

TEST(MatchState, NamesColoursSeatsAndCoins) {
    api::Match r = record_of(testing::deployed(), 4);
    // Team 1 is listed before team 0 on purpose: names, schemes and flags must be placed by the
    // seat's team, not by its position in the record.
    r.seats = {seat(1, "bot", "Bot", true), seat(0, "me", "Ann")};
    r.seats[0].tag = "XX";
    r.seats[1].tag = "ZX";
    // Neither this name nor the empty one below is a usable colour, so team 1 ends up with coral
    // and mint, while team 0 keeps its own sky.
    r.seats[0].primaryColor = "no such colour";
    r.seats[0].secondaryColor = "";
    r.creatureColor = "#12345";  // five digits: not a colour
    r.state.phase = "finished";
    // "me" controls teams 0 and 2, and their coins are added up. The largest 32-bit value plus the
    // 5 below would overflow, so the sum has to stop at the maximum.
    r.seats[1].coinsAwarded = std::numeric_limits<std::int32_t>::max();
    r.seats.push_back(seat(2, "me", "Ann too"));
    r.seats.back().coinsAwarded = 5;
    r.seats[1].ratingChange = 12;
    r.lobbyId = "lobby-1";
    r.kind = "matchmaking";
    // Three seats on a two-squad state still read: only the record's seats are listed.
    const auto s = match_state(r, "me", 6, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->names, (std::vector<std::string>{"Ann (ZX)", "Bot", "Ann too"}));
    EXPECT_EQ(s->schemes[1].primary.id, "coral");
    EXPECT_EQ(s->schemes[1].secondary.id, "mint");
    EXPECT_EQ(s->schemes[0].primary.id, "sky");
    EXPECT_EQ(s->number, 6u);
    ASSERT_TRUE(s->online);
    const OnlineMatch& o = *s->online;
    // Only team 1 has another controller. Team 2 belongs to "me" and teams 3 to 5 have no seat, so
    // their entries stay false.
    EXPECT_EQ(o.remote, (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_EQ(o.ai, (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_EQ(o.coins, std::numeric_limits<std::int32_t>::max());  // clamped, not wrapped
    EXPECT_EQ(o.rating_change, 12);
    EXPECT_EQ(o.version, 4);
    EXPECT_TRUE(o.lobby_match);
    EXPECT_TRUE(o.matchmaking);

    // The fallback creature colour and the contrast colour stand apart from every team colour.
    std::vector<zorv_rules::palette::Oklab> taken;
    // Collects both colours of each scheme, so the expected fallback is worked out from the
    // schemes this match really got instead of being a fixed colour.
    for (const auto& scheme : s->schemes) {
        taken.push_back(zorv_rules::palette::oklab(scheme.primary.rgb[0], scheme.primary.rgb[1], scheme.primary.rgb[2]));
        taken.push_back(
            zorv_rules::palette::oklab(scheme.secondary.rgb[0], scheme.secondary.rgb[1], scheme.secondary.rgb[2]));
    }
    const auto bytes = zorv_rules::palette::farthest(taken);
    // The palette returns bytes from 0 to 255 while the colour is built from fractions of one,
    // hence the divisions.
    EXPECT_EQ(s->creature_color, engine::ui::Color::srgb(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f));
    EXPECT_NE(s->second_creature_color, s->creature_color);
}

TEST(MatchState, ReadsHexCreatureColoursAndCoinsOnlyWhenFinished) {
    api::Match r = record_of(testing::deployed(), 4);
    // Four spellings of one colour. The hash is optional, a single digit stands for a doubled one
    // (3 becomes 33), and a fourth digit leaves red, green and blue as they are.
    for (const char* text : {"#336699", "336699", "#369", "369f"}) {
        r.creatureColor = text;
        const auto s = match_state(r, "me", 0, false);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->creature_color, engine::ui::Color::srgb(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f)) << text;
        // The deployed match is not finished, so there are no coins to show yet.
        EXPECT_FALSE(s->online->coins) << text;
    }
}

TEST(MatchState, AutoplayOnlyForTheLowestHumanSeat) {
    struct Case { const char* lowest_human; bool switched_on; bool expected; };
    constexpr Case kCases[] = {{"me", true, true}, {"other", true, false}, {"me", false, false}};
    for (const auto& c : kCases) {
        api::Match r = record_of(testing::deployed(), 1);
        // The computer on team 0 does not count as a human seat. In the second case "other" holds
        // team 0, so "me" on team 1 is not the lowest human and autoplay stays off even with the
        // switch on.
        r.seats = {seat(1, "me", "Ann"), seat(0, "bot", "Bot", true), seat(0, c.lowest_human, "Low")};
        const auto s = match_state(r, "me", 0, c.switched_on);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->online->autoplay, c.expected) << c.lowest_human << c.switched_on;
    }
}

TEST(MatchState, AnUnreadableStateGivesNone) {
    api::Match r = record_of(testing::deployed(), 1);
    r.state.map = "nowhere";
    // The capture has to exist before the call whose message it checks.
    engine::log::Capture log;
    EXPECT_FALSE(match_state(r, "me", 0, false));
    EXPECT_TRUE(log.contains("the server sent a match this client cannot read: "));
}

// ---- one command in flight, through the frame's systems ----

struct Frames {
    engine::App app;
    // Must stay declared after app: members are initialised in declaration order, and init()
    // inserts resources into app while producing this receiver.
    engine::Receiver<Job> jobs;
    std::vector<Job> sent;
    // The highest number of unanswered commands seen after any frame. A final value of 1 shows
    // that two were never in flight together.
    std::size_t most_outstanding = 0;
    std::size_t outstanding = 0;

    explicit Frames(State state) : jobs(init(app, std::move(state))) {
        app.insert_resource(engine::TimeStep{kFrame});
        // Chained so that answers are replayed before orders are sent: the frame that applies an
        // answer can also release the next waiting order.
        app.add_systems(engine::Update, engine::chain(replay_commands, track_wait, send_match_commands));
    }
    // Splits the test session in two: Online goes into the app, and the receiving end of its job
    // channel stays with the test, which plays the worker's part. Static because it runs while
    // Frames is still being built.
    static engine::Receiver<Job> init(engine::App& app, State state) {
        auto t = Online::for_tests();
        app.insert_resource(std::move(state));
        app.insert_resource(std::move(t.online));
        return std::move(t.jobs);
    }
    State& state() { return *app.world().resource_mut<State>(); }
    // Runs one update, then drains what the systems sent. Each command raises the outstanding
    // count, and only answer() lowers it.
    void frame() {
        app.update();
        for (auto& j : jobs.drain()) {
            if (j.is<Job::Command>()) ++outstanding;
            sent.push_back(std::move(j));
        }
        most_outstanding = std::max(most_outstanding, outstanding);
    }
    // The server answers the command in flight.
    void answer(Incoming i) {
        // The order counts as answered here, but accept() only queues the result; the match itself
        // changes in a later frame().
        --outstanding;
        accept(state(), std::move(i));
    }
};

TEST(CommandSender, OneOrderInFlightAndNoneShownBeforeTheServerAnswers) {
    Server server{testing::deployed()};
    Frames f(opened(server.match));
    // Kept to show that neither the queued passes nor the sent one touch the local match before
    // the server has answered.
    const rules::Match before = f.state().match;
    f.state().pass();
    f.state().pass();
    f.frame();
    ASSERT_EQ(f.sent.size(), 1u);
    const auto& first = std::get<Job::Command>(f.sent[0].value);
    EXPECT_EQ(first.match_id, "m1");
    // The command names the version the client held when it left, here the 10 it was opened at.
    EXPECT_EQ(first.expected_version, 10);
    EXPECT_EQ(f.state().online->sent, MatchJob::pass());
    // Two passes were ordered: the first has moved to sent, and this is the second, still waiting.
    EXPECT_EQ(f.state().online->pending, (std::vector{MatchJob::pass()}));
    EXPECT_EQ(f.state().match, before);
    for (int i = 0; i < 5; ++i) f.frame();
    EXPECT_EQ(commands_in(f.sent), 1u);  // the second waits for the answer
    EXPECT_EQ(f.state().match, before);

    f.answer(server.command("pass"));
    // Pacing may hold the answer back for some frames, so the loop runs until the second command
    // leaves, with 40 frames as the limit.
    for (int i = 0; i < 40 && commands_in(f.sent) < 2; ++i) f.frame();
    EXPECT_EQ(commands_in(f.sent), 2u);
    // The first answer moved the client from 10 to 11, and the second order has to be based on
    // that.
    EXPECT_EQ(std::get<Job::Command>(f.sent.back().value).expected_version, 11);
    EXPECT_EQ(wire::to_state(f.state().match), wire::to_state(server.match));
    f.answer(server.command("pass"));
    for (int i = 0; i < 40; ++i) f.frame();
    EXPECT_EQ(f.most_outstanding, 1u);
    EXPECT_FALSE(f.state().online->sent);
    EXPECT_EQ(f.state().online->version, 12);
    EXPECT_EQ(wire::to_state(f.state().match), wire::to_state(server.match));
}

// ---- the applier ----

TEST(CommandApplier, VersionOrderPaceAndOnePerFrame) {
    Server server{testing::deployed()};
    State s = opened(server.match);
    // Both commands are made before the client hears of either, so they can be delivered in the
    // wrong order below.
    const Incoming v11 = server.command("pass");
    const Incoming v12 = server.command("pass");
    accept(s, v12);
    accept(s, v11);
    accept(s, v11);  // as reply and as event: queued once
    // Version 10 is what the client was opened at, so this entry is not newer and does not join
    // the queue.
    accept(s, {{}, {}, 10});  // already applied: dropped
    ASSERT_EQ(s.online->incoming.size(), 2u);

    // The second argument is the time in seconds. Version 11 goes at 1.0, version 12 is still held
    // at 1.25 and goes at 1.5, half a second after the one before.
    apply_incoming(s, 1.0f);
    EXPECT_EQ(s.online->version, 11);
    EXPECT_EQ(s.match, *wire::from_state(v11.state));
    apply_incoming(s, 1.25f);  // paced: not yet
    EXPECT_EQ(s.online->version, 11);
    apply_incoming(s, 1.5f);
    EXPECT_EQ(s.online->version, 12);
    EXPECT_EQ(s.match, *wire::from_state(v12.state));
    // Both commands were replayed by the local rules; the server's state was not copied in for
    // either.
    EXPECT_EQ(s.online->takes, 0u);
}

TEST(CommandApplier, AGapTakesTheServersStateAndReleasesTheCommandInFlight) {
    Server server{testing::deployed()};
    State s = opened(server.match);
    // Set by hand, as if an order had left and another were waiting, so that the release can be
    // checked at the end.
    s.online->sent = MatchJob::pass();
    s.online->pending = {MatchJob::pass()};
    // Versions 11 and 12 happen on the server but are never passed to the client, which then finds
    // 13 at the front of its queue while it holds 10.
    server.command("pass");
    server.command("pass");
    const Incoming v13 = server.command("pass");
    accept(s, v13);
    engine::log::Capture log;
    apply_incoming(s, 0.0f);
    EXPECT_TRUE(log.contains("missed match commands; taking the server's state at version 13"));
    EXPECT_EQ(s.online->version, 13);
    EXPECT_EQ(wire::to_state(s.match), v13.state);
    EXPECT_EQ(s.online->takes, 1u);
    EXPECT_FALSE(s.online->sent);  // the next order may leave
}

TEST(CommandApplier, ARefusedCommandTakesTheServersState) {
    Server server{testing::deployed()};
    State s = opened(server.match);
    Incoming odd = server.command("pass");
    // Renamed only after the server applied it as a pass, so the state that comes with it is
    // valid. Version 11 directly follows 10, so it is the failed replay, not a gap, that makes the
    // client take the state.
    odd.command.kind = "dance";
    accept(s, odd);
    engine::log::Capture log;
    apply_incoming(s, 0.0f);
    EXPECT_TRUE(log.contains("could not replay command 11 (dance); taking the server's state"));
    EXPECT_EQ(wire::to_state(s.match), odd.state);
    EXPECT_EQ(s.online->takes, 1u);
}

// An act is not compared at once: the server's state after the round is held while the resolution
// is staged, and checked once the local match has played the round out. Both runs take this path
// and differ only in the outcome of the check.
TEST(CommandApplier, ActPlaysTheRoundAndComparesOnlyAfterIt) {
    for (const bool server_differs : {false, true}) {
        Server server{testing::awaiting_act()};
        State s = opened(server.match);
        // A ready mark from the wait before the act, which applying the act must clear.
        s.online->ready = {"me"};
        Incoming act = server.command("act");
        // Changes only the copy sent along, so the local rules still play the round properly and
        // the comparison is bound to find a difference.
        if (server_differs) act.state.round += 1;
        accept(s, act);
        engine::log::Capture log;
        apply_incoming(s, 0.0f);
        EXPECT_TRUE(s.staged());
        EXPECT_TRUE(s.online->ready.empty());
        ASSERT_TRUE(s.online->held_state);
        // While the resolution plays, nothing is compared.
        apply_incoming(s, 1.0f);
        EXPECT_TRUE(s.online->held_state);
        // The presentation ends: the local match finishes the round the same way.
        s.clear_staged();
        while (s.match.phase == Phase::Resolving) (void)s.match.resolve_next();
        // Copied before the comparison, so the last check can tell whether the match was left
        // alone or overwritten.
        const rules::Match played = s.match;
        apply_incoming(s, 2.0f);
        EXPECT_FALSE(s.online->held_state);
        EXPECT_EQ(log.contains("this client's rules state differs from the server's"), server_differs);
        // With equal states the held state is just dropped. With a changed round number the
        // server's state replaces the local match and counts as one take.
        EXPECT_EQ(s.online->takes, server_differs ? 1u : 0u);
        EXPECT_EQ(s.match == played, !server_differs);
    }
}

// ---- start_or_resync and resync ----

struct Opening {
    // Only the session is kept. The receiver is dropped with the rest of the temporary, so tests
    // built on Opening cannot look at the jobs sent.
    Online online = std::move(Online::for_tests().online);
    State state;
    title::Screen page = title::Screen::Online;
    Opening() {
        // start_or_resync is passed no player id, so the signed-in profile has to carry the "me"
        // that controls the record's seats.
        online.profile = api::Profile{};
        online.profile->id = "me";
    }
};

TEST(StartOrResync, OpensALobbyMatchWithoutALinkAndShowsIt) {
    Opening o;
    o.page = title::Screen::Lobby;
    // The state holds no online match yet, so the record opens a new one, numbered one above the 3
    // set here.
    o.state.number = 3;
    rules::Match m = testing::deployed();
    m.map = rules::Map::WildTundra;
    api::Match r = record_of(m, 10);
    r.lobbyId = "lobby-1";
    start_or_resync(o.online, o.state, o.page, r);
    EXPECT_EQ(o.page, title::Screen::Online);
    EXPECT_EQ(o.state.number, 4u);
    ASSERT_TRUE(o.state.online);
    EXPECT_EQ(o.state.online->id, "m1");
    // The record carries a lobby id, and such a match is opened without a link of its own.
    EXPECT_FALSE(o.online.match_link);
    EXPECT_EQ(o.online.last_map, rules::Map::WildTundra);
}

TEST(StartOrResync, ANewerRecordWaitsWhileCommandsQueueOrTheRoundPlays) {
    Server server{testing::deployed()};
    Opening o;
    o.state = opened(server.match);
    o.state.online->sent = MatchJob::pass();
    // The client will know of version 11 through its queue, while the record made below is already
    // at 12.
    const Incoming queued = server.command("pass");
    server.command("pass");
    api::Match newer = record_of(server.match, server.version);
    // Sixty seconds after the Unix epoch, which reads as 60.0 below.
    newer.turnDeadline = "1970-01-01T00:01:00Z";
    const rules::Match before = o.state.match;

    accept(o.state, queued);
    // With version 11 still queued, the match is left alone. The turn deadline is taken at once
    // all the same, marked with version 12 while the client itself is still at 10.
    start_or_resync(o.online, o.state, o.page, newer);
    EXPECT_EQ(o.state.match, before);
    EXPECT_EQ(o.state.online->turn_deadline, 60.0);
    EXPECT_EQ(o.state.online->turn_version, 12);

    // Empties the queue, so that the resolving phase is the only thing left holding the record
    // back.
    o.state.online->incoming.clear();
    o.state.match.phase = Phase::Resolving;  // busy
    start_or_resync(o.online, o.state, o.page, newer);
    EXPECT_EQ(o.state.online->version, 10);

    // Restores the phase as well. Nothing is in the way any more, so the same record is now taken
    // and the order in flight is released.
    o.state.match = before;
    start_or_resync(o.online, o.state, o.page, newer);
    EXPECT_EQ(wire::to_state(o.state.match), newer.state);
    EXPECT_EQ(o.state.online->version, 12);
    EXPECT_FALSE(o.state.online->sent);
    EXPECT_EQ(o.state.online->takes, 1u);
    EXPECT_EQ(o.state.number, 0u);  // the same State, not a new one
}

TEST(Resync, AnUnreadableServerStateLeavesTheLocalMatch) {
    rules::Match local = testing::deployed();
    const rules::Match before = local;
    api::MatchState server = wire::to_state(local);
    // Equal states: there is nothing to take, so the result is false, just as for the unreadable
    // state below. Only the log tells the two apart.
    EXPECT_FALSE(resync(local, server));
    server.map = "nowhere";
    engine::log::Capture log;
    EXPECT_FALSE(resync(local, server));
    EXPECT_EQ(local, before);
    EXPECT_TRUE(log.contains("the server's state cannot be read: "));
}

// ---- the wait tracker and the volume saver ----

TEST(WaitTracker, WatchedOnEnteringUpgradeOnlyWhenAllFourHold) {
    // Each row after the first breaks exactly one of the four conditions, so a failure points to
    // the check that was lost.
    struct Case { const char* what; bool plays; bool out; bool ready; bool ready_queued; bool expected; };
    constexpr Case kCases[] = {
        {"all hold", true, false, false, false, true},
        {"plays no squad", false, false, false, false, false},
        {"out of the match", true, true, false, false, false},
        {"already ready", true, false, true, false, false},
        {"ready queued", true, false, false, true, false},
    };
    for (const auto& c : kCases) {
        State s = opened(testing::deployed());
        s.match.phase = Phase::Upgrade;
        // Marks all six teams as played elsewhere, which leaves this player without a squad.
        if (!c.plays) s.online->remote = {true, true, true, true, true, true};
        if (c.out)
            for (auto& bot : s.match.robots) bot.hp = 0;
        if (c.ready) s.online->ready = {"me"};
        if (c.ready_queued) s.online->pending = {MatchJob::ready(std::nullopt)};
        // The "ready queued" row starts with one entry already pending, so only the growth is
        // compared.
        const std::size_t before = s.online->pending.size();
        // The start is noted on entering the phase in every row, whether or not anything is
        // queued, and a time below zero is recorded as 0.0.
        follow_wait(s, -5.0);
        EXPECT_EQ(s.online->wait_started, 0.0) << c.what;
        EXPECT_EQ(s.online->pending.size() - before, c.expected ? 1u : 0u) << c.what;
        // The phase is the same as at the last call, so the start stays at 0.0 instead of moving
        // to 10.0, and nothing more is queued.
        follow_wait(s, 10.0);  // no change: nothing more
        EXPECT_EQ(s.online->wait_started, 0.0) << c.what;
        s.match.phase = Phase::Command;
        follow_wait(s, 11.0);
        // Leaving the upgrade phase clears the start, so the next wait begins afresh.
        EXPECT_FALSE(s.online->wait_started) << c.what;
    }
}

TEST(VolumeSaver, FiveMovesWithinASecondSaveOnceAndRestoringSavesNothing) {
    auto t = Online::for_tests();
    t.online.profile = api::Profile{};
    t.online.profile->id = "me";
    t.online.profile->musicVolume = 7;
    t.online.profile->effectsVolume = 7;
    VolumeSaver saver;
    audio::Mixer mixer;
    double now = 0.0;
    // Moves at 0.0, 0.2, 0.4, 0.6 and 0.8 s. Each one restarts the one-second wait, so the save is
    // due at 1.8 s: not yet at 1.79.
    for (std::int8_t level : {6, 5, 4, 3, 2}) {
        mixer.music = level;
        saver.step(true, now, mixer, t.online);
        now += 0.2;
    }
    // The last move was at 0.8 s.
    saver.step(false, 1.79, mixer, t.online);
    EXPECT_TRUE(t.jobs.drain().empty());
    saver.step(false, 1.8, mixer, t.online);
    auto jobs = t.jobs.drain();
    ASSERT_EQ(jobs.size(), 1u);
    const auto& save = std::get<Job::SaveVolumes>(jobs[0].value);
    EXPECT_EQ(save.music_volume, 2);
    // Both volumes travel in one save, the untouched effects level included.
    EXPECT_EQ(save.effects_volume, 7);
    // The held profile is updated as the save is sent, without waiting for a reply. The next part
    // depends on it, since later levels are compared with this 2.
    EXPECT_EQ(t.online.profile->musicVolume, 2);

    mixer.music = 4;
    saver.step(true, 2.0, mixer, t.online);
    // Back at the saved level before the second is up. By 4.0 s the wait is long over, but mixer
    // and profile agree, so no job is sent.
    mixer.music = 2;
    saver.step(true, 2.5, mixer, t.online);
    saver.step(false, 4.0, mixer, t.online);
    EXPECT_TRUE(t.jobs.drain().empty());
}

TEST(VolumeSaver, FollowsTheMixersChangesButNotItsCreation) {
    engine::App app;
    app.insert_resource(engine::TimeStep{std::chrono::milliseconds(250)});
    auto t = Online::for_tests();
    t.online.profile = api::Profile{};
    t.online.profile->id = "me";
    app.insert_resource(std::move(t.online));
    app.insert_resource(audio::Mixer{.music = 3, .effects = 3});
    app.add_systems(engine::Update, save_volumes);
    // Eight updates of 250 ms make two seconds, twice the saver's wait, so a save caused by
    // inserting the mixer would have shown up by now.
    for (int i = 0; i < 8; ++i) app.update();
    EXPECT_TRUE(t.jobs.drain().empty());
    // Going through write() marks the resource as changed, which is what the system reacts to. Two
    // more seconds then bring exactly one save.
    app.world().resource_mut<audio::Mixer>().write().music = 9;
    for (int i = 0; i < 8; ++i) app.update();
    EXPECT_EQ(t.jobs.drain().size(), 1u);
}

}  // namespace
}  // namespace zorv_game::screen::online
