// The match moving on its own: resolution steps paced by their durations, the computer's waits,
// the demonstration restarting, and the redeploy callout.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <variant>

#include "hud/hud_fixture.hpp"
#include "match_fixture.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/title/pointer_input.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/match/driver.hpp"
#include "zorv_game/screen/title/demo_board.hpp"
#include "zorv_game/screen/online/link.hpp"
#include "zorv_game/screen/replay/replay.hpp"

namespace zorv_game::screen {
namespace {

using rules::Phase;
using namespace std::chrono_literals;

// One sixtieth of a second in nanoseconds, rounded up. The rounding matters to the waits below: 54
// frames make 900,000,018 ns, just past 0.9 s, while 16,666,666 would stop at 899,999,964 and need
// a 55th frame.
constexpr engine::Duration kFrame{16'666'667};

TEST(Demo, DrawsFeedTheMixedValueBack) {
    // One state runs through all three draws, so the values pin what each draw leaves behind for
    // the next and not only how it mixes.
    std::uint64_t state = 0;
    EXPECT_EQ(demo::draw(state), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(demo::draw(state), 0xa706dd2f4d197e6fULL);
    EXPECT_EQ(demo::draw(state), 0x238275bc38fcbe91ULL);
}

TEST(Demo, KindsFromTheHangar) {
    // Names are matched exactly, so the capitals of PUNCH miss. With no name left, the first three
    // kinds stand in.
    const std::vector<std::string> unknown{"robot", "PUNCH", ""};
    EXPECT_EQ(demo::kinds_to_draw(unknown), (std::vector<rules::Kind>{rules::Kind{0}, rules::Kind{1}, rules::Kind{2}}));
    // One known name is enough to avoid the fallback: the unknown one is dropped and the others
    // keep their order.
    const std::vector<std::string> some{"laser", "nonsense", "yoyo"};
    EXPECT_EQ(demo::kinds_to_draw(some), (std::vector{rules::Kind::Laser, rules::Kind::Yoyo}));
    demo::Demo d{.counter = 41};
    // Building moves two numbers on: the counter from 41 to 42, and the match number from the
    // given 3 to 4, which the State and the Demo must share for the demonstration to count as
    // running.
    const State s = demo::build(d, 3, unknown, std::nullopt);
    for (const rules::Bot& b : s.match.robots) EXPECT_LE(static_cast<int>(b.kind), 2);
    EXPECT_EQ(d.counter, 42u);
    EXPECT_EQ(s.number, 4u);
    EXPECT_EQ(d.match_number, 4u);
    // The computer holds the first two seats, one for each squad; the other four stay off.
    EXPECT_EQ(s.autoplay.flags, (std::array<bool, 6>{true, true, false, false, false, false}));
    EXPECT_EQ(s.match.size, (rules::Size{8, 8}));
}

// The board told ahead (its ground is made while the window opens) is the one built next, with
// or without a trailer's set-up, its map drawn or fixed.
TEST(Demo, TheNextBoardIsTheOneBuilt) {
    trailer::DemoSetup wide;
    wide.columns = 12;
    wide.rows = 6;
    trailer::DemoSetup on_tundra = wide;
    on_tundra.map = rules::Map::WildTundra;
    for (const std::uint64_t counter : {0ull, 41ull, 977ull, 123456789ull})
        for (const std::optional<trailer::DemoSetup>& setup : {std::optional<trailer::DemoSetup>{}, std::optional{wide}, std::optional{on_tundra}}) {
            demo::Demo d{.counter = counter};
            // Asked before the build, because building advances the counter and the answer would
            // then be for the board after. Asking must leave the Demo's draws alone, or the build
            // would start from another value.
            const demo::NextBoard told = demo::next_board(d, setup);
            const State s = demo::build(d, 0, {}, setup);
            EXPECT_EQ(told, (demo::NextBoard{s.match.map, s.match.size.width, s.match.size.height})) << counter;
        }
}

TEST(Demo, RestartsAfterTheEndAndIsForgottenOnOtherPages) {
    demo::Demo d{.counter = 5};
    State s;
    // With no match number held, the first call builds match 1 at once, without any time passing,
    // and takes the counter from 5 to 6.
    demo::follow(d, s, title::Screen::Title, 0.0f, {}, std::nullopt);
    ASSERT_EQ(d.match_number, 1u);
    const std::uint64_t seed = s.match.seed;
    s.match.phase = Phase::Upgrade;
    float waited = 0.0f;
    // The limit of 3 s ends the loop should no restart come; the number check below then fails
    // instead of the test hanging.
    while (s.number == 1 && waited < 3.0f) {
        demo::follow(d, s, title::Screen::Title, 1.0f / 60.0f, {}, std::nullopt);
        waited += 1.0f / 60.0f;
    }
    EXPECT_EQ(s.number, 2u);
    // About 150 frames. Adding 1/60 as a float drifts a little, so the end may lie one and a half
    // frames to either side.
    EXPECT_NEAR(waited, 2.5f, 1.5f / 60.0f);
    EXPECT_EQ(d.counter, 7u);
    EXPECT_NE(s.match.seed, seed);

    // On the Hangar page the Demo lets go of its match number, but the State keeps match 2 until a
    // new one is built.
    demo::follow(d, s, title::Screen::Hangar, 0.1f, {}, std::nullopt);
    EXPECT_FALSE(d.match_number);
    EXPECT_EQ(s.number, 2u);
    demo::follow(d, s, title::Screen::Settings, 0.1f, {}, std::nullopt);
    EXPECT_EQ(s.number, 3u);  // a fresh one on coming back
    // Switched off, it forgets its match even on the title page, where it would otherwise play.
    d.switched_on = false;
    demo::follow(d, s, title::Screen::Title, 0.1f, {}, std::nullopt);
    EXPECT_FALSE(d.match_number);
}

// The restarter draws the squads from the robots of the hangar the session holds; a name that
// is no robot kind is skipped, and signing out brings back kinds 0, 1 and 2.
TEST(Demo, TheRestarterPlaysTheHeldHangarsRobots) {
    engine::App app;
    app.insert_resource(State{});
    app.insert_resource(demo::Demo{.counter = 77});
    app.insert_resource(title::Screen::Title);
    app.init_resource<digitize::SceneFrames>();
    auto session = online::Online::for_tests();
    // Filled before the session's online part is moved into the app below.
    session.online.hangar.emplace();
    for (const char* kind : {"laser", "robot", "yoyo"}) session.online.hangar->bots.emplace_back().definitionId = kind;
    app.insert_resource(std::move(session.online));
    app.add_systems(engine::Update, start_local_match);
    const auto kinds = [&] {
        std::set<rules::Kind> seen;
        for (const rules::Bot& b : app.world().resource<State>().match.robots) seen.insert(b.kind);
        return seen;
    };
    app.update();
    ASSERT_EQ(app.world().resource<State>().number, 1u);
    EXPECT_EQ(app.world().resource<State>().match.robots.size(), 6u);
    // Six robots drawn from two kinds: either kind may be missing, so each robot is checked for
    // being one of them and not the set for holding both.
    for (const rules::Kind k : kinds()) EXPECT_TRUE(k == rules::Kind::Laser || k == rules::Kind::Yoyo) << int(k);

    // Forgetting the account leaves the running match alone. The new squads show only in the next
    // match, which the visit to another page brings about.
    app.world().resource_mut<online::Online>()->forget_account();
    app.world().resource_mut<title::Screen>().write() = title::Screen::Hangar;  // forgotten, then a new one
    app.update();
    app.world().resource_mut<title::Screen>().write() = title::Screen::Title;
    app.update();
    ASSERT_EQ(app.world().resource<State>().number, 2u);
    for (const rules::Kind k : kinds()) EXPECT_LE(static_cast<int>(k), 2);
}

// The demonstration group on an app without a window, each frame stepped by a fixed 1/60 s.
struct Recording {
    std::vector<std::string> problems;
    std::vector<std::size_t> move_frames;  // frames on which the computer changed the match
    std::size_t frame = 0;
    std::optional<rules::Match> last;
    bool reached_upgrade = false;
    std::size_t steps = 0, volleys = 0, pauses = 0;
};

// Runs last in the chain, so it sees the match as the frame leaves it.
void check_frame(engine::Res<State> state, engine::ResMut<Recording> rec) {
    Recording& r = *rec;
    ++r.frame;
    const State& s = *state;
    const float k = combat::clock(s);
    // A timer still at zero was set on this frame. Without this a step would be counted again on
    // every frame it is shown.
    const bool fresh = s.step_timer.elapsed() == engine::Duration{0} && !s.step_timer.finished();
    // A running timer with nothing staged during the resolution is a pause. Those before the first
    // step are left out, since they separate no two units.
    if (fresh && !s.staged() && s.match.phase == Phase::Resolving && r.steps > 0) ++r.pauses;
    if (fresh && s.step_start && k == 0.0f && s.staged()) {
        ++r.steps;
        r.volleys += s.volley.has_value();
        // The expected time of each sort of step, later cases overruling earlier ones: 0.5 s for a
        // plain step, 0.9 s for a repair, and for a round end 1.75 s with both burns and scorers,
        // 0.8 s with burns alone, 1.12 s with scorers alone. A volley's length depends on the
        // match and is asked of the combat code.
        float want = 0.5f;
        if (s.repair) want = 0.9f;
        if (s.round_end) {
            const bool hits = !s.round_end->burns.empty(), scores = !s.round_end->scorers.empty();
            want = hits && scores ? 1.75f : hits ? 0.8f : scores ? 1.12f : 0.5f;
        }
        if (s.volley) want = combat::volley_seconds(s.match, *s.volley);
        // Both ways of turning seconds into a duration are accepted, since they may round the same
        // float differently.
        if (s.step_timer.duration() != engine::from_seconds(want) &&
            s.step_timer.duration() != engine::Timer::from_seconds(want, engine::TimerMode::Once).duration())
            r.problems.push_back(fmt::format("frame {}: step shown for the wrong time", r.frame));
    }
    const bool choosing = s.match.phase == Phase::Deploy || s.match.phase == Phase::Command ||
                          s.match.phase == Phase::AwaitAct;
    // A move is a difference from the frame before, within the phases where a squad chooses.
    // Changes coming out of Resolving are not moves, and one that leads into it is not counted
    // either, as the phase seen here is then Resolving. The first frame has nothing to compare
    // with.
    if (r.last && choosing && *r.last != s.match && r.last->phase != Phase::Resolving) r.move_frames.push_back(r.frame);
    r.last = s.match;
    if (s.match.phase == Phase::Upgrade) r.reached_upgrade = true;
}

TEST(Driver, HeadlessDemonstrationPlaysToTheFirstUpgrade) {
    engine::App app;
    app.insert_resource(engine::TimeStep{kFrame});
    app.insert_resource(State{});
    app.insert_resource(demo::Demo{.counter = 12345});
    app.insert_resource(title::Screen::Title);
    app.init_resource<digitize::SceneFrames>();
    app.insert_resource(std::move(online::Online::for_tests().online));
    app.init_resource<Recording>();
    // While the numbers differ, the State holds a match other than the demonstration's, and
    // neither the computer nor the resolution may move it.
    const auto demonstration = [](engine::Res<demo::Demo> d, engine::Res<State> s) {
        return d->switched_on && d->match_number == s->number;
    };
    // Relies on the order of the phases: those listed before Upgrade are played by the computer,
    // and Upgrade itself is not.
    const auto computer_turn = [](engine::Res<State> s) { return s->match.phase < Phase::Upgrade; };
    // The order matters: a new match is in place before the computer looks at it, a move is made
    // before the resolution steps, and the recorder comes after both.
    app.add_systems(engine::Update,
                    engine::chain(start_local_match,
                                  engine::chain(engine::system(run_bot_turn).run_if(computer_turn), step_resolution)
                                      .run_if(demonstration),
                                  check_frame));
    // At most 20,000 frames, about 333 s of play, so a demonstration that gets stuck ends in a
    // failed assertion and not in an endless loop.
    for (int i = 0; i < 20000 && !app.world().resource<Recording>().reached_upgrade; ++i) app.update();
    const Recording& r = app.world().resource<Recording>();
    ASSERT_TRUE(r.reached_upgrade);
    EXPECT_EQ(app.world().resource<State>().match.round, 1u);
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_GE(r.steps, 1u) << r.volleys << " " << r.pauses;
    // A 0.5 s pause separates two acting units.
    if (r.volleys >= 2) {
        // Three volleys need at least two pauses between them. The condition above also keeps the
        // subtraction from wrapping round: with no volleys, the unsigned 0 - 1 would be a huge
        // number.
        EXPECT_GE(r.pauses, r.volleys - 1);
    }
    // Each computer move comes on the first frame its wait reaches 0.9 s: 54 frames of 1/60 s.
    ASSERT_GT(r.move_frames.size(), 6u);
    // Begins at 1 because each move is measured from the one before. The assertion above makes
    // sure that at least six gaps are compared.
    for (std::size_t i = 1; i < r.move_frames.size(); ++i)
        EXPECT_EQ(r.move_frames[i] - r.move_frames[i - 1], 54u) << i;
    // In the Upgrade phase the demonstration stops moving.
    const rules::Match at_upgrade = app.world().resource<State>().match;
    // 120 frames are 2 s, less than the 2.5 s after which the demonstration starts a new match.
    // With 150 or more the comparison below would meet that new match.
    for (int i = 0; i < 120; ++i) app.update();
    EXPECT_EQ(app.world().resource<State>().match, at_upgrade);
}

// The board and the HUD rebuild when the State is marked changed, so a frame that only waits
// must leave it unmarked: the computer's wait, a player's turn, a paused replay without a key.
TEST(Driver, OnlyAFrameThatActsMarksTheState) {
    const auto paused_replay = [] {
        State s = testing::command_phase();
        // The playback holds a single state, the one already shown.
        s.playback = replay::Playback{.states = {s.match}};
        return s;
    };
    State computer = testing::command_phase();
    // The flag goes to the squad whose turn it is; with another squad's flag the computer would
    // have nothing to do.
    computer.autoplay.flags[computer.match.active_team()] = true;
    struct Case {
        const char* what;
        State state;
        int space_at;  // the frame Space is pressed on, or -1
        std::vector<int> marked;
    };
    const std::vector<Case> cases{
        {"a player's turn", testing::command_phase(), -1, {}},
        {"the computer's turn", computer, -1, {53}},  // its 54th frame: 0.9 s
        {"a paused replay", paused_replay(), -1, {}},
        {"a paused replay played by Space", paused_replay(), 10, {10}},
    };
    for (const Case& c : cases) {
        engine::App app;
        app.insert_resource(engine::TimeStep{kFrame});
        app.insert_resource(State(c.state));
        app.insert_resource(title::Screen::Online);
        app.insert_resource(engine::Keys{});
        std::vector<int> marked;
        int frame = 0;
        app.add_systems(engine::Update, engine::chain(run_bot_turn, board_keys, [&](engine::Res<State> state) {
                            // Frame 0 is left out, since the State has only just been put into the
                            // app then.
                            if (state.is_changed() && frame > 0) marked.push_back(frame);
                        }));
        // Frames 0 to 60 take in the computer's first move on frame 53. A second would come 54
        // frames later, on frame 107, so one mark is expected.
        for (; frame <= 60; ++frame) {
            // Fresh keys for each frame, so Space is pressed on a single frame and not held on the
            // following ones.
            engine::Keys keys;
            if (frame == c.space_at) keys.press(engine::input::Key::Space);
            app.insert_resource(std::move(keys));
            app.update();
        }
        EXPECT_EQ(marked, c.marked) << c.what;
    }
}

TEST(Driver, PacingOfARound) {
    // A round in which nobody acts goes straight to the round end.
    State quiet = testing::showing(testing::deployed());
    while (quiet.match.phase == Phase::Command) ASSERT_TRUE(quiet.match.pass());
    ASSERT_EQ(quiet.match.phase, Phase::AwaitAct);
    // With no actions chosen there is nothing to resolve, so the phase Resolving is passed over
    // and no volley is staged, yet the start of the next round is.
    quiet.ready();
    EXPECT_NE(quiet.match.phase, Phase::Resolving);
    EXPECT_FALSE(quiet.volley);
    EXPECT_TRUE(quiet.round_start);

    // A repair is shown once: the next step stages none.
    State s = testing::showing(testing::deployed());
    s.match.phase = Phase::Resolving;
    // Points past the last action, so no action is left that could stage something in place of the
    // repair.
    s.match.resolution = s.match.actions.size();
    s.repair = rules::RepairEvent{};
    s.step_timer = engine::Timer::from_seconds(0.9f, engine::TimerMode::Once);
    // One second outlasts the 0.9 s of the repair, so this call ends it and chooses what comes
    // next.
    driver::step(s, 1s);
    EXPECT_FALSE(s.repair);

    // A match to restore waits until nothing is staged.
    State r = testing::showing(testing::deployed());
    r.match.phase = Phase::Upgrade;
    r.volley = combat::Volley{};
    r.step_timer = engine::Timer::from_seconds(0.5f, engine::TimerMode::Once);
    rules::Match server = r.match;
    // Sets the server's match apart from the local one, so that the comparisons below can tell
    // whether it was taken over.
    server.round = 9;
    r.restore = server;
    // After 0.1 s of 0.5 s the volley is still on show and the restore must wait.
    driver::step(r, 100ms);
    EXPECT_TRUE(r.restore);
    EXPECT_NE(r.match, server);
    // Now 0.6 s have passed: the volley is cleared, and the same call puts the waiting match in
    // place.
    driver::step(r, 500ms);
    EXPECT_FALSE(r.volley);
    EXPECT_FALSE(r.restore);
    EXPECT_EQ(r.match, server);

    // The order timer runs out by itself.
    r.order_timer = engine::Timer::from_seconds(0.28f, engine::TimerMode::Once);
    // 0.2 s of 0.28 s leave the timer running; the next 0.1 s take it past its end, and it is
    // removed, not just finished.
    driver::step(r, 200ms);
    EXPECT_TRUE(r.order_timer);
    driver::step(r, 100ms);
    EXPECT_FALSE(r.order_timer);
}

TEST(Driver, TheUpgradeScreenOpensOncePerRound) {
    State s = testing::showing(testing::deployed());
    s.match.phase = Phase::Upgrade;
    s.match.energy = {50, 50};
    // Kept by the caller from call to call. It remembers what the screen was last opened for, so
    // closing it by hand does not bring it back in the same round.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> handled;
    driver::pending_upgrades(s, handled);
    EXPECT_TRUE(s.upgrades_shown);
    s.upgrades_shown = false;
    driver::pending_upgrades(s, handled);
    EXPECT_FALSE(s.upgrades_shown);
    s.autoplay.flags = {true, true, false, false, false, false};  // no seat of the player's
    // A new round, which would open the screen again if a seat were the player's. Without this
    // line the check below would pass just because the round was already handled.
    s.match.round = 2;
    driver::pending_upgrades(s, handled);
    EXPECT_FALSE(s.upgrades_shown);
}

struct Called {
    std::size_t count = 0;
};

// Knocks out the acting squad's first robot this round, so it must redeploy; its index.
std::size_t knock_out_first(State& s) {
    // The search below has no end check: the squad on turn must have a robot in the match.
    const rules::Team squad = s.match.active_team();
    std::size_t fallen = 0;
    while (s.match.robots[fallen].team != squad) ++fallen;
    rules::Bot& bot = s.match.robots[fallen];
    bot.hp = 0;
    bot.position.reset();
    // The current round, so the redeploy is due now.
    bot.respawn_round = s.match.round;
    return fallen;
}

TEST(Driver, RedeployIsCalledOncePerForcedRedeploy) {
    engine::App app;
    app.add_message<RedeployCalled>();
    State s = testing::showing(testing::deployed());
    const std::size_t fallen = knock_out_first(s);
    ASSERT_TRUE(s.match.can_redeploy(fallen));
    app.insert_resource(std::move(s));
    app.init_resource<Called>();
    // The callout is placed in the board's viewport, so one has to exist before the first update.
    app.add_systems(engine::Startup, [](engine::Commands c) { c.spawn(BoardViewport{}); });
    // Chained so that the message is counted on the same update that sends it.
    app.add_systems(engine::Update,
                    engine::chain(lead_with_redeploy,
                                  [](engine::MessageReader<RedeployCalled> m, engine::ResMut<Called> called) {
                                      called->count += m.read().size();
                                  }));
    app.update();
    EXPECT_EQ(engine::query<const RedeployCallout&>(app.world()).count(), 1u);
    EXPECT_EQ(app.world().resource<Called>().count, 1u);
    EXPECT_EQ(app.world().resource<State>().selected, fallen);
    // Two more frames with the robot still fallen: the callout stays but must not call again.
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<Called>().count, 1u);
    State& live = *app.world().resource_mut<State>();
    live.match.robots[fallen].respawn_round.reset();  // back on the board
    live.match.robots[fallen].hp = 3;
    live.match.robots[fallen].position = rules::Pos{0, 0};
    // This update has to see the robot back on the board. It removes the callout and makes the
    // next knock-out count as a new one, even though it hits the same robot.
    app.update();
    EXPECT_EQ(engine::query<const RedeployCallout&>(app.world()).count(), 0u);
    knock_out_first(*app.world().resource_mut<State>());
    app.update();
    EXPECT_EQ(app.world().resource<Called>().count, 2u);
}

// An area in window units, with y growing downwards. Touching edges do not overlap: 0 to 10 and 10
// to 20 are clear of each other. For holds, equal edges still count as inside.
struct Box {
    float left, top, right, bottom;
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool holds(const Box& o) const { return left <= o.left && o.right <= right && top <= o.top && o.bottom <= bottom; }
};

// The global transform gives the middle of the entity, so half the height is taken off for the
// top: a middle at 50 with a height of 20 gives 40 to 60.
Box box_of(testing::HudScreen& h, engine::Entity e) {
    const engine::ui::Vec2 size = h.size(e);
    const float top = h.get<engine::ui::UiGlobalTransform>(e).value.ty - size.y / 2.0f;
    return {h.left(e), top, h.right(e), top + size.y};
}

// The callout stands over the board with a fill behind its words, clear of the turn banner in
// the upper left and of the link badge in the upper right, in a wide and a small window.
TEST(Driver, TheRedeployCalloutStandsClearOfTheCornerPanels) {
    for (const engine::ui::Vec2 window : {engine::ui::Vec2{1540, 980}, engine::ui::Vec2{1000, 700}}) {
        State s = testing::showing(testing::deployed());
        // A long name makes the turn banner wide, which leaves the callout the least room.
        s.names = {"THE LONGEST SQUAD NAME", "RIVALS"};
        // Done before the State is moved into the screen, so the redeploy is already due on the
        // first update.
        knock_out_first(s);
        testing::HudScreen h(std::move(s), window);
        h.app.add_message<RedeployCalled>();
        h.app.add_systems(engine::Update, lead_with_redeploy);
        // A badge with a trouble label, as wide as the link badge grows.
        engine::ui::Node badge;
        badge.width = engine::layout::px(260);
        badge.height = engine::layout::px(44);
        h.world().add_child(h.panel<online::LinkSlot>(), h.world().spawn(badge));
        h.app.update();
        h.app.update();
        const std::string at = fmt::format("{}x{}", window.x, window.y);
        const auto callouts = h.panels<RedeployCallout>();
        ASSERT_EQ(callouts.size(), 1u) << at;
        const engine::Entity callout = callouts[0];
        // Being a child of the viewport places the callout over the board and not among the
        // panels.
        EXPECT_EQ(h.world().parent(callout), h.panel<BoardViewport>()) << at;
        const auto* fill = h.world().get<engine::ui::BackgroundColor>(callout);
        ASSERT_NE(fill, nullptr) << at;
        // Fully opaque, so the board does not show through behind the words.
        EXPECT_EQ(fill->color.a, 1.0f) << at;
        ASSERT_GE(h.texts(callout).size(), 2u) << at;
        EXPECT_EQ(h.texts(callout)[1], "CHOOSE A LIT TILE") << at;

        const Box shown = box_of(h, callout);
        // An entity without a real size could pass the overlap checks below without proving
        // anything, so the callout's width is checked first, and the banner's height likewise.
        EXPECT_GT(shown.right - shown.left, 100.0f) << at;
        EXPECT_TRUE(box_of(h, h.panel<BoardViewport>()).holds(shown)) << at;
        const Box banner = box_of(h, h.panel<hud::TurnPanel>());
        EXPECT_GT(banner.bottom - banner.top, 40.0f) << at << ": the banner is built";
        EXPECT_FALSE(shown.overlaps(banner)) << at;
        // Measured on the badge inside the slot, whose size was set above, and not on the slot
        // around it.
        EXPECT_FALSE(shown.overlaps(box_of(h, h.children(h.panel<online::LinkSlot>()).at(0)))) << at;
    }
}

}  // namespace
}  // namespace zorv_game::screen
