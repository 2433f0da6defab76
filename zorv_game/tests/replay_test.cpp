// Replay playback: steps and their pauses, the controls and keys, advancing on a manual clock
// with rounds animated locally, starting from either source, and the control bar's captions.

#include "zorv_game/screen/replay/replay.hpp"
#include "zorv_game/screen/history/watch.hpp"

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/text_case.hpp"
#include "match_fixture.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::replay {
namespace {

namespace api = zorv_server_api;
namespace wire = zorv_rules::wire;
using rules::Phase;

// A step with only its kind set; tests that need a team, robot or upgrade use designated
// initialisers instead.
Step step(std::string kind) { return Step{.kind = std::move(kind)}; }

// States in rounds 0, 0, 0, 1, 1, 1, 2, 2; paused at `index`.
State fixture(std::size_t index = 0) {
    State s;
    Playback p;
    for (std::uint32_t round : {0u, 0u, 0u, 1u, 1u, 1u, 2u, 2u}) {
        rules::Match m = testing::deployed();
        m.round = round;
        p.states.push_back(m);
    }
    // Step i leads from state i to state i + 1, so there is one step fewer than there are states:
    // seven steps for eight states, with 7 as the last index.
    p.steps.assign(p.states.size() - 1, step("pass"));
    p.index = index;
    // Set to a value on purpose, so the control tests can see that a jump clears it.
    p.shown_at = 1.0f;
    // The match on show mirrors the state at the index. Tests compare the two after each jump, so
    // a fixture that broke this would start out wrong.
    s.match = p.states[index];
    s.playback = std::move(p);
    return s;
}

TEST(ReplayStep, OfACommandAndItsPause) {
    api::MatchCommand c;
    c.kind = "upgrade";
    c.robot = 4;
    c.team = 1;
    c.upgrade = "armour";
    c.aiSummary = "Shields up";
    EXPECT_EQ(Step::of(c), (Step{"upgrade", 4, 1, "armour", "Shields up"}));
    // A negative robot number means no robot and becomes an empty optional.
    c.robot = -1;
    c.team = 300;  // does not fit the byte: absent, never wrapped to 44
    EXPECT_EQ(Step::of(c).robot, std::nullopt);
    EXPECT_EQ(Step::of(c).team, std::nullopt);
    c.team = -2;
    EXPECT_EQ(Step::of(c).team, std::nullopt);

    struct Case { const char* kind; float pause; };
    // Kinds are matched with case: "ACT" does not get the 0.8 s of "act" but falls back to the 0.6
    // s that "pass" also has.
    constexpr Case kPauses[] = {{"act", 0.8f}, {"next_round", 0.8f}, {"upgrade", 0.35f}, {"pass", 0.6f}, {"ACT", 0.6f}};
    for (const auto& k : kPauses) EXPECT_EQ(Step::pause(k.kind), k.pause) << k.kind;
}

TEST(ReplayControls, JumpsByStepRoundAndRound) {
    struct Case { const char* what; std::size_t from; Action control; std::size_t to; bool jumps; };
    // Rounds start at indices 0, 3 and 6. Going back from 4 first reaches its own round's start at
    // 3, and from 3 the previous start at 0. Going forward from the last round ends on the last
    // state, 7. A step back at 0 stays there but still counts as a jump.
    const Case kCases[] = {
        {"step back at 0", 0, Action::ReplayStep(-1), 0, true},
        {"step forward", 2, Action::ReplayStep(1), 3, true},
        {"round back inside a round", 4, Action::ReplayRound(-1), 3, true},
        {"round back at a round's start", 3, Action::ReplayRound(-1), 0, true},
        {"round back at round 0", 0, Action::ReplayRound(-1), 0, true},
        {"round forward", 1, Action::ReplayRound(1), 3, true},
        {"round forward in the last round", 6, Action::ReplayRound(1), 7, true},
        {"to a round no state has", 4, Action::ReplayToRound(5), 4, false},
        {"home", 5, Action::ReplayToRound(0), 0, true},
    };
    for (const auto& c : kCases) {
        State s = fixture(c.from);
        // Playing and a selection are set beforehand, so the checks below can tell what the jump
        // clears and what it keeps.
        s.playback->playing = true;
        s.selected = 1;
        s.control_replay(c.control);
        const Playback& p = *s.playback;
        EXPECT_EQ(p.index, c.to) << c.what;
        EXPECT_EQ(p.jumps, c.jumps ? 1u : 0u) << c.what;
        // A round that no state has leaves the index and the jump count alone, and the remaining
        // checks describe jumps only.
        if (!c.jumps) continue;
        EXPECT_FALSE(p.shown_at) << c.what;
        EXPECT_EQ(s.match, p.states[c.to]) << c.what;
        EXPECT_FALSE(s.selected) << c.what;
        EXPECT_EQ(p.playing, c.to != 7) << c.what;  // a jump to the end pauses
    }
}

TEST(ReplayControls, PlayPauseAndSpeed) {
    State s = fixture(7);
    s.control_replay(Action::ReplayPlay());  // paused on the last state: from the start
    EXPECT_EQ(s.playback->index, 0u);
    EXPECT_TRUE(s.playback->playing);
    EXPECT_EQ(s.playback->jumps, 1u);
    s.playback->shown_at = 2.0f;
    s.control_replay(Action::ReplayPlay());  // a plain pause is not a jump
    EXPECT_FALSE(s.playback->playing);
    // Pausing drops the time the state was first shown, so resuming begins a full pause again
    // instead of counting the time spent paused.
    EXPECT_FALSE(s.playback->shown_at);
    EXPECT_EQ(s.playback->jumps, 1u);
    // Speed is an index that wraps after 2: from 0 it goes to 1, 2 and back to 0.
    for (std::uint8_t expected : {1, 2, 0}) {
        s.control_replay(Action::ReplaySpeed());
        EXPECT_EQ(s.playback->speed, expected);
    }
    EXPECT_EQ(s.playback->jumps, 1u);

    State live;  // no playback: nothing
    live.control_replay(Action::ReplayStep(1));
    // Equal to a default state, so the control neither changed a field nor created a playback.
    EXPECT_EQ(live, State{});
}

TEST(ReplayKeys, OneControlAFrame) {
    using engine::input::Key;
    struct Case { std::vector<Key> keys; std::optional<Action> control; };
    // Several keys held together yield one control by precedence. Right beats left, an arrow beats
    // Space, Home beats S, and S beats Space. Either Shift turns an arrow from a step into a
    // round.
    const Case kCases[] = {
        {{Key::ShiftLeft, Key::ArrowRight}, Action::ReplayRound(1)},
        {{Key::ArrowLeft, Key::ArrowRight}, Action::ReplayStep(1)},
        {{Key::ArrowLeft}, Action::ReplayStep(-1)},
        {{Key::ShiftRight, Key::ArrowLeft, Key::Space}, Action::ReplayRound(-1)},
        {{Key::Home, Key::KeyS}, Action::ReplayToRound(0)},
        {{Key::KeyS, Key::Space}, Action::ReplaySpeed()},
        {{Key::Space}, Action::ReplayPlay()},
        {{Key::Escape}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        // Fresh keys for each case, because keys pressed in one case would otherwise still count
        // in the next.
        engine::Keys keys;
        for (Key k : kCases[i].keys) keys.press(k);
        EXPECT_EQ(key_control(keys), kCases[i].control) << i;
    }
}

TEST(ReplayAdvance, PausesByKindFromTheFirstFrameShown) {
    State s = fixture(0);
    Playback& p = *s.playback;
    // The first four kinds line up with the four pauses in the loop below. The rest fill up to
    // seven steps, so index 4 is not yet the end and playback does not pause itself.
    p.steps = {step("act"), step("next_round"), step("upgrade"), step("pass"), step("pass"), step("pass"), step("pass")};
    p.shown_at.reset();
    p.playing = true;
    // Not an AwaitAct match: the act step copies its state.
    float now = 10.0f;
    for (const float pause : {0.8f, 0.8f, 0.35f, 0.6f}) {
        const std::size_t at = p.index;
        // This call only records the time. Without it the pause would have no start to be measured
        // from.
        advance(s, now);  // the first frame starts the pause
        EXPECT_EQ(p.shown_at, now);
        // A hundredth of a second short of the pause must not move the index; the call below, at
        // the full pause, must.
        advance(s, now + pause - 0.01f);
        EXPECT_EQ(p.index, at) << pause;
        advance(s, now + pause);
        EXPECT_EQ(p.index, at + 1) << pause;
        EXPECT_EQ(s.match, p.states[at + 1]);
        now += pause;
        // Cleared by hand so that the next pass begins with a first frame of its own. The clock
        // then reads 10, 10.8, 11.6 and 11.95 at the starts of the four pauses.
        p.shown_at.reset();
    }
}

TEST(ReplayAdvance, AReplayWithoutStepsPausesAndPlayStartsItAgain) {
    State s;
    // One state and no steps: index 0 is both the first and the last state, so the first advance
    // has nothing to play and stops.
    s.playback = Playback{.states = {testing::deployed()}, .playing = true};
    advance(s, 0.0f);
    EXPECT_FALSE(s.playback->playing);
    // Play on the last state starts again from index 0, which is the same state here. It does set
    // playing, and the next advance clears it again.
    s.control_replay(Action::ReplayPlay());
    EXPECT_TRUE(s.playback->playing);
    EXPECT_EQ(s.playback->index, 0u);
    advance(s, 1.0f);
    EXPECT_FALSE(s.playback->playing);
}

TEST(ReplayAdvance, AnActStepPlaysTheRoundAndTheRecordingCorrectsIt) {
    for (const bool recording_differs : {false, true}) {
        const rules::Match before = testing::awaiting_act();
        rules::Match after = before;
        api::MatchCommand act;
        act.kind = "act";
        // Only proves that the act command is valid in this state. The recording used below comes
        // from the probe, not from `after`.
        ASSERT_TRUE(zorv_rules::replay::apply_command(after, act));
        // The local animation resolves event by event; the recording is its end.
        State probe = testing::showing(before);
        // Resolves the round the way playback will, down to its last event. The result is exactly
        // where the local animation ends, so the recording can be made to agree with it or not.
        probe.begin_local_resolution();
        while (probe.match.phase == Phase::Resolving) (void)probe.match.resolve_next();
        rules::Match recorded = probe.match;
        // A changed round number is enough to make the recorded state unequal to the one the
        // animation reaches.
        if (recording_differs) recorded.round += 5;

        State s = testing::showing(before);
        s.playback = Playback{.states = {before, recorded}, .steps = {step("act")}, .playing = true};
        // Two frames are needed: the first starts the pause at 0, and the second, 0.8 s later,
        // begins the act step.
        advance(s, 0.0f);
        advance(s, 0.8f);
        // The index moves on as soon as the round starts to play, while the match on show is still
        // resolving towards that state.
        EXPECT_EQ(s.playback->index, 1u);
        EXPECT_TRUE(s.staged());  // the first combat event
        advance(s, 5.0f);          // waits while it plays
        EXPECT_EQ(s.playback->jumps, 0u);
        // Stands in for the animation running its course: the staged event is cleared and the
        // remaining events are resolved without being shown.
        s.clear_staged();
        while (s.match.phase == Phase::Resolving) (void)s.match.resolve_next();
        advance(s, 6.0f);
        // Once the round has ended, the recorded state replaces the local one in both cases. It
        // counts as a jump only if the two differ, as the picture then changes abruptly.
        EXPECT_EQ(s.match, recorded);
        EXPECT_EQ(s.playback->jumps, recording_differs ? 1u : 0u);
        EXPECT_FALSE(s.playback->playing);  // the last state
    }
}

// ---- starting ----

api::MatchReplay replay_of(const rules::Match& m) {
    api::MatchReplay r;
    r.initialState = wire::to_state(m);
    r.match.id = "m1";
    r.match.kind = "tutorial";
    r.match.state = r.initialState;
    api::MatchSeat human, bot;
    human.team = 0;
    human.controllerProfileId = "ann";
    human.name = "Ann";
    bot.team = 1;
    bot.ai = true;
    bot.name = "Bot";
    r.match.seats = {human, bot};
    return r;
}

// The four objects that start() reads and changes, by default on the history page, from which a
// replay may be started.
struct Starting {
    history::History history;
    saved::SavedMatches saved;
    State state;
    title::Screen page = title::Screen::MatchHistory;
};

TEST(ReplayStart, AGoodStartShowsTheFirstStateAsASpectator) {
    Starting t;
    // Preset so that the new number, 5, shows that starting a replay moves on from the previous
    // match's number.
    t.state.number = 4;
    const auto replay = std::make_shared<api::MatchReplay>(replay_of(testing::deployed()));
    // Building the states can fail, so the result is checked before it is dereferenced.
    auto states = zorv_rules::replay::stored_states(*replay);
    ASSERT_TRUE(states);
    t.history.replays["m1"] = {history::Checked::Playable{replay, *states}};
    // The request is the key of an entry in `replays`. Starting clears it, so a later frame does
    // not start the same replay again.
    t.history.watch = "m1";
    start(t.history, t.saved, t.state, t.page);
    EXPECT_FALSE(t.history.watch);
    EXPECT_EQ(t.page, title::Screen::Replay);
    ASSERT_TRUE(t.state.playback);
    EXPECT_EQ(t.state.number, 5u);
    EXPECT_FALSE(t.state.online);
    EXPECT_FALSE(t.state.tutorial);
    EXPECT_EQ(t.state.autoplay, Seats{});  // no viewer seat
    // One flag for each of six seats, by team number: only team 1 is played by the computer.
    EXPECT_EQ(t.state.playback->ai_seats, (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_TRUE(t.state.playback->playing);
    EXPECT_EQ(t.state.playback->speed, 0u);
    EXPECT_EQ(t.state.match, t.state.playback->states[0]);
    // Whoever's turn the recorded state shows, the viewer holds no seat and so can give no orders.
    EXPECT_FALSE(t.state.player_turn());
}

TEST(ReplayStart, RequestsThatCannotStartAreConsumed) {
    // A replay still being fetched and one that failed are handled alike: the request is dropped,
    // nothing plays and the page stays.
    for (const history::Checked& status :
         {history::Checked{history::Checked::Waiting{}}, history::Checked{history::Checked::Failed{"no"}}}) {
        Starting t;
        t.history.replays["m1"] = status;
        t.history.watch = "m1";
        start(t.history, t.saved, t.state, t.page);
        EXPECT_FALSE(t.history.watch);
        EXPECT_FALSE(t.state.playback);
        EXPECT_EQ(t.page, title::Screen::MatchHistory);
    }
    // A file opened after leaving the page: consumed, no start and no failure.
    Starting late;
    // The file itself is good. Only the page differs, which is what keeps the replay from
    // starting.
    late.page = title::Screen::Title;
    late.history.opening = "/saved/a.json";
    late.saved.opened = std::make_shared<const zorv_rules::replay::ReplayFile>(
        zorv_rules::replay::ReplayFile::make({}, replay_of(testing::deployed())));
    start(late.history, late.saved, late.state, late.page);
    EXPECT_FALSE(late.saved.opened);
    EXPECT_FALSE(late.history.opening);
    EXPECT_FALSE(late.history.open_failure);
    EXPECT_FALSE(late.state.playback);

    // A file that did not open: its path and sentence for the history page.
    Starting failed;
    failed.history.opening = "/saved/b.json";
    // An opened file arrives either as a replay or as a sentence saying why not; this is the
    // second form.
    failed.saved.opened = std::unexpected(std::string("the file is not a replay"));
    start(failed.history, failed.saved, failed.state, failed.page);
    ASSERT_TRUE(failed.history.open_failure);
    EXPECT_EQ(failed.history.open_failure->second, "the file is not a replay");
    EXPECT_EQ(failed.page, title::Screen::MatchHistory);
}

// ---- the bar ----

TEST(ReplayCaption, ByKind) {
    // The caption describes the step that led to the state on show, so at index 1 it reads
    // steps[0], which the loop below replaces.
    State s = fixture(1);
    // Team 0 has an empty name and team 9 lies beyond the list; both fall back to SQUAD with the
    // team number plus one, giving SQUAD 1 and SQUAD 10.
    s.names = {"", "Bea"};
    Playback& p = *s.playback;
    const std::string robot0 = robot_name(p.states[0], 0);
    struct Case { Step step; std::string caption; };
    // Unknown references shorten the caption instead of failing. Robot 99 does not exist, so its
    // name is empty and the space before it remains; an upgrade id the robot's kind lacks leaves
    // out the colon and title.
    const Case kCases[] = {
        {Step{.kind = "pass", .team = 0}, "SQUAD 1 PASSES"},
        {Step{.kind = "pass", .team = 1}, "Bea PASSES"},
        {Step{.kind = "pass", .team = 9}, "SQUAD 10 PASSES"},
        {Step{.kind = "place", .robot = 99, .team = 1}, "Bea DEPLOYS "},
        {Step{.kind = "order", .robot = 0, .team = 1}, "Bea ORDERS " + robot0},
        {Step{.kind = "upgrade", .robot = 0, .team = 1, .upgrade = "no such node"}, "Bea UPGRADES " + robot0},
        {Step{.kind = "act"}, "THE ROUND'S ACTIONS PLAY"},
        {Step{.kind = "surrender"}, "THE LAST PLAYER SURRENDERS"},
        {Step{.kind = "time_out"}, "TIME OUT"},
        {Step{.kind = "undo", .team = 0}, "SQUAD 1 TAKES BACK A COMMAND"},
    };
    for (const auto& c : kCases) {
        p.steps[0] = c.step;
        EXPECT_EQ(caption(s), c.caption) << c.step.kind;
    }
    // An upgrade the robot's kind knows names its node.
    const rules::Kind kind = p.states[0].robots[0].kind;
    // The id is taken from the kind of robot 0 itself, because an upgrade is looked up among that
    // kind's nodes.
    p.steps[0] = Step{.kind = "upgrade", .robot = 0, .team = 1, .upgrade = std::string(rules::node(kind, 0).id)};
    EXPECT_EQ(caption(s), "Bea UPGRADES " + robot0 + ": " + engine::text::to_upper(rules::node(kind, 0).title));

    State round = fixture(3);
    // State 3 is the first of round 1 and steps[2] leads to it. The caption shows the round as
    // stored, without adding one.
    round.playback->steps[2] = step("next_round");
    EXPECT_EQ(caption(round), "ROUND 1 BEGINS");
    // No step leads to the first state, so it has a caption of its own.
    EXPECT_EQ(caption(fixture(0)), "THE MATCH BEGINS");
}

struct Bar {
    engine::World world;
    // Must be declared after the world, since members are initialised in that order and this one
    // spawns into it.
    engine::Entity parent = world.spawn(engine::ui::Node{});
    explicit Bar(const State& s, std::uint8_t compact) {
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        engine::ChildSpawner spawner(commands, parent);
        controls(spawner, s, compact);
        // The bar exists only as queued commands until this runs; afterwards its rows can be read
        // as children of the parent.
        queue.apply(world);
    }
    std::vector<engine::Entity> children(engine::Entity e) {
        const auto c = world.children(e);
        return {c.begin(), c.end()};
    }
    // Every text under the node, depth first.
    void texts(engine::Entity e, std::vector<const engine::ui::Text*>& out) {
        // Collects pointers into the world, which hold only as long as the bar lives and its
        // entities are left unchanged.
        if (const auto* t = world.get<engine::ui::Text>(e)) out.push_back(t);
        for (engine::Entity c : children(e)) texts(c, out);
    }
    std::vector<std::string> words(engine::Entity e) {
        std::vector<const engine::ui::Text*> found;
        texts(e, found);
        std::vector<std::string> out;
        // Reads the first span of each text and throws if a text has none, which fails the test.
        for (const auto* t : found) out.push_back(t->spans.at(0).text);
        return out;
    }
};

TEST(ReplayBar, RowsCounterStripAndTheCompactForm) {
    State s = fixture(0);
    // The summary belongs to steps[0], so it is due at index 1, the state that step leads to, and
    // not at index 0.
    s.playback->steps[0].summary = "The computer holds its ground.";
    {
        Bar bar(s, 0);
        const auto rows = bar.children(bar.parent);
        ASSERT_EQ(rows.size(), 3u);  // no summary at index 0
        EXPECT_EQ(bar.words(rows[0]), (std::vector<std::string>{"REPLAY", "THE MATCH BEGINS", "STEP", "0 / 7"}));
        const auto segments = bar.children(rows[1]);
        // One segment for each round in the recording, 0 to 2, each carrying the control that
        // jumps to its round.
        ASSERT_EQ(segments.size(), 3u);
        EXPECT_EQ(*bar.world.get<Action>(segments[2]), Action::ReplayToRound(2));
    }
    s.control_replay(Action::ReplayStep(4));  // round 1
    for (const std::uint8_t compact : {0, 1}) {
        // Sets the index directly, back to the state whose step has the summary, without going
        // through a control.
        s.playback->index = 1;
        Bar bar(s, compact);
        const auto rows = bar.children(bar.parent);
        // The summary adds a fourth row to the full bar, while the compact bar leaves it out and
        // stays at three.
        ASSERT_EQ(rows.size(), compact ? 3u : 4u);
        std::vector<const engine::ui::Text*> caption;
        // The caption is the second child of the top row, after the REPLAY label.
        bar.texts(bar.children(rows[0])[1], caption);
        EXPECT_EQ(caption.at(0)->spans.at(0).size, compact ? 14.0f : 16.0f);
        const auto buttons = bar.words(rows.back());
        const bool keycaps = std::find(buttons.begin(), buttons.end(), "SPACE") != buttons.end() &&
                             std::find(buttons.begin(), buttons.end(), "ESC") != buttons.end();
        // The compact form drops the key hints but keeps the buttons themselves, so PLAY is
        // expected in both.
        EXPECT_EQ(keycaps, compact == 0);
        EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "PLAY") != buttons.end(), true);
    }
    s.playback->index = 4;
    Bar bar(s, 0);
    const auto rows = bar.children(bar.parent);
    // Counted from the end, because a summary row may or may not come before the strip; the
    // buttons are last.
    const auto segments = bar.children(rows[rows.size() - 2]);
    const auto fill = [&](std::size_t i) { return bar.world.get<engine::ui::BackgroundColor>(segments[i])->color; };
    // Index 4 is in round 1, so the strip shows a finished round in translucent green, the current
    // one in gold and the coming one in opaque dark green.
    EXPECT_EQ(fill(0), (engine::ui::Color{0.635f, 0.859f, 0.486f, 0.55f}));
    EXPECT_EQ(fill(1), GOLD_INK);
    EXPECT_EQ(fill(2), (engine::ui::Color{0.141f, 0.325f, 0.275f, 1.0f}));

    State one;
    rules::Match first = testing::deployed();
    first.round = 0;
    // One state and no steps still gives a strip with a single segment, marked as current. It is
    // the second row, as there is no summary.
    one.playback = Playback{.states = {first}};
    Bar single(one, 0);
    const auto one_rows = single.children(single.parent);
    const auto only = single.children(one_rows[1]);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(single.world.get<engine::ui::BackgroundColor>(only[0])->color, GOLD_INK);
}

}  // namespace
}  // namespace zorv_game::screen::replay
