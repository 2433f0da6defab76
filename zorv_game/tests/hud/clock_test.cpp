// The turn clock, the ready button with its draining stroke, and the strip measurement.

#include "zorv_game/screen/hud/clock.hpp"

#include <gtest/gtest.h>

#include "hud_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using testing::UiHarness;

// Time stands still at this value, so each deadline is an exact number of seconds away and no test
// depends on how fast it runs.
constexpr double NOW = 1'800'000'000.0;

// Builds a banner with its clock and runs one frame of tick_turn_clock, so a test starts with the
// clock already settled at 30 s left.
struct ClockScreen : UiHarness {
    engine::Entity clock{};

    explicit ClockScreen(rules::Phase phase = rules::Phase::Command) {
        State s = testing::showing(testing::deployed());
        s.match.phase = phase;
        s.online.emplace();
        s.online->version = 7;
        // The deadline counts while its version equals that of the match. Equal numbers here make
        // it current; a test makes it stale by changing one of them.
        s.online->turn_version = 7;
        s.online->turn_deadline = NOW + 30.0;
        app.insert_resource(WallClock{[] { return NOW; }});
        // The banner creates a clock node just in Command, so it is built from a copy forced into
        // that phase. The resource keeps the phase asked for, which lets a test see an existing
        // clock being hidden in another phase.
        State built = s;
        built.match.phase = rules::Phase::Command;
        build([&](engine::ChildSpawner& p) { turn_banner(p, 1, GOLD_INK, "T", "", built.match, built); });
        clock = with<TurnClock>(root).at(0);
        app.insert_resource(std::move(s));
        app.add_systems(engine::Update, tick_turn_clock);
        app.update();
    }
    online::OnlineMatch& online() { return *world().resource_mut<State>().write().online; }
    // Moves the deadline, not the time, and runs a frame so that the clock has caught up on
    // return.
    void left(double seconds) {
        online().turn_deadline = NOW + seconds;
        app.update();
    }
    bool shown() { return get<ui::Node>(clock).display == engine::layout::Display::Flex; }
    // The tick of the last write to the clock's text; an unchanged value means that no system
    // wrote it in between.
    engine::Tick changed() { return world().storage<ui::Text>().ticks(clock)->changed; }
};

TEST(TurnClock, SecondsAndLook) {
    struct Case {
        double left;
        const char* label;
        bool warning;
    };
    // Seconds round up, so 0.4 s left reads 1 s, and a passed deadline stops at 0 s. The warning
    // look covers 5 s and below: 5.2 s reads 6 s and is still plain.
    const Case cases[] = {{5.0, "5 s", true}, {5.2, "6 s", false}, {0.4, "1 s", true},
                          {-3.0, "0 s", true}, {12.3, "13 s", false}};
    for (const Case& c : cases) {
        ClockScreen h;
        h.left(c.left);
        ASSERT_TRUE(h.shown());
        EXPECT_EQ(h.span(h.clock).text, c.label);
        EXPECT_EQ(h.span(h.clock).color, c.warning ? DARK_INK : CREAM_INK) << c.left;
        EXPECT_EQ(h.get<ui::BackgroundColor>(h.clock).color, c.warning ? SALMON : DARK_INK.with_alpha(0.4f)) << c.left;
        EXPECT_EQ(h.get<ui::BorderColor>(h.clock), ui::BorderColor::all(c.warning ? SALMON : SAGE_INK.with_alpha(0.6f)));
    }
}

TEST(TurnClock, ShownOnlyForTheCurrentMarkerInCommand) {
    ClockScreen h;
    EXPECT_TRUE(h.shown());
    h.online().turn_version = 6;  // stale
    h.app.update();
    EXPECT_FALSE(h.shown());
    h.online().turn_version = 7;
    h.app.update();
    EXPECT_TRUE(h.shown());
    h.online().turn_deadline.reset();
    h.app.update();
    EXPECT_FALSE(h.shown());

    ClockScreen waiting(rules::Phase::AwaitAct);
    EXPECT_FALSE(waiting.shown());
}

TEST(TurnClock, TheSameSecondWritesNothing) {
    ClockScreen h;
    h.left(20.5);
    const engine::Tick text = h.changed();
    const engine::Tick node = h.world().storage<ui::Node>().ticks(h.clock)->changed;
    // Both 20.5 and 20.1 round up to 21, so neither the text nor the node may be written, which
    // would mark them as changed for nothing. At 19.9 the label becomes 20 s and the text must
    // change.
    h.left(20.1);  // still "21 s"
    EXPECT_EQ(h.changed(), text);
    EXPECT_EQ(h.world().storage<ui::Node>().ticks(h.clock)->changed, node);
    h.left(19.9);
    EXPECT_NE(h.changed(), text);
}

struct ReadyScreen : UiHarness {
    explicit ReadyScreen(State s) {
        app.insert_resource(WallClock{[] { return NOW; }});
        // Copied before the state is moved into the resource, since the button is built from it
        // afterwards.
        const State built = s;
        app.insert_resource(std::move(s));
        app.add_systems(engine::Update, drain_ready_stroke);
        build([&](engine::ChildSpawner& p) { ready_button(p, built); });
        app.update();
    }
    // Left, top, width and height of the stroke node of a side.
    std::array<float, 4> edge(std::uint8_t side) {
        // Finds a stroke by its side number: 0 top, 1 right, 2 bottom, 3 left. A missing side
        // fails the test but returns zeros, so the remaining checks still run.
        for (const engine::Entity e : with<ReadyEdge>(root))
            if (get<ReadyEdge>(e).side == side) {
                const auto& n = get<ui::Node>(e);
                return {n.inset.left.value, n.inset.top.value, n.width.value, n.height.value};
            }
        ADD_FAILURE() << "no edge " << int(side);
        return {};
    }
};

State online_wait(std::optional<double> started, std::optional<double> deadline) {
    State s = testing::showing(testing::deployed());
    s.online.emplace();
    s.online->wait_started = started;
    s.online->act_deadline = deadline;
    return s;
}

TEST(ReadyStroke, DrainsClockwiseFromTheTopLeft) {
    using Edges = std::array<std::array<float, 4>, 4>;
    struct Case {
        const char* name;
        std::optional<double> started, deadline;
        Edges edges;
    };
    // The outline of the 200 by 44 button is 488 long. With 15 of 60 s left a quarter remains,
    // 122, all on the top edge. With three quarters, 366 covers the top (200), the right (44) and
    // 122 of the bottom, which starts at 200 - 122 = 78 because it runs from right to left. With
    // no usable span of time the stroke stays full; after the deadline it is gone.
    const Case cases[] = {
        {"15 s of 60 left", NOW - 45.0, NOW + 15.0,
         {{{0, 0, 122, 3}, {197, 0, 3, 0}, {200, 41, 0, 3}, {0, 44, 3, 0}}}},
        {"three quarters left", NOW - 15.0, NOW + 45.0,
         {{{0, 0, 200, 3}, {197, 0, 3, 44}, {78, 41, 122, 3}, {0, 44, 3, 0}}}},
        {"no act deadline", NOW - 15.0, std::nullopt,
         {{{0, 0, 200, 3}, {197, 0, 3, 44}, {0, 41, 200, 3}, {0, 0, 3, 44}}}},
        {"deadline not after the start", NOW, NOW,
         {{{0, 0, 200, 3}, {197, 0, 3, 44}, {0, 41, 200, 3}, {0, 0, 3, 44}}}},
        {"deadline passed", NOW - 60.0, NOW - 1.0,
         {{{0, 0, 0, 3}, {197, 0, 3, 0}, {200, 41, 0, 3}, {0, 44, 3, 0}}}},
    };
    for (const Case& c : cases) {
        ReadyScreen h(online_wait(c.started, c.deadline));
        for (std::uint8_t side = 0; side < 4; ++side) EXPECT_EQ(h.edge(side), c.edges[side]) << c.name << " side " << int(side);
    }
    // The lengths are in the order top, right, bottom, left. Fractions outside 0 to 1 are clamped,
    // so 2 gives the full outline and -1 none.
    EXPECT_EQ(stroke_for(0.75f), (Stroke{200, 44, 122, 0}));
    EXPECT_EQ(stroke_for(2.0f), (Stroke{200, 44, 200, 44}));
    EXPECT_EQ(stroke_for(-1.0f), (Stroke{}));
}

TEST(ReadyButton, FaceByWaitingAndStrokesOnlyOnline) {
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        bool wait;
        std::size_t edges;
    };
    // Waiting begins as soon as a ready command is queued or in flight, before the player appears
    // in the ready list. Another command in flight doesn't count, and a queued ready is found even
    // behind a pass.
    const Case cases[] = {
        {"local", [](State& s) { s.online.reset(); }, false, 0},
        {"online", [](State&) {}, false, 4},
        {"listed ready", [](State& s) { s.online->me = "p1"; s.online->ready = {"p0", "p1"}; }, true, 4},
        {"ready in flight", [](State& s) { s.online->sent = online::MatchJob::ready(3); }, true, 4},
        {"ready queued", [](State& s) { s.online->pending = {online::MatchJob::pass(), online::MatchJob::ready(3)}; },
         true, 4},
        {"other command in flight", [](State& s) { s.online->sent = online::MatchJob::pass(); }, false, 4},
    };
    for (const Case& c : cases) {
        State s = online_wait(NOW, NOW + 30.0);
        c.set(s);
        EXPECT_EQ(waiting(s), c.wait) << c.name;
        ReadyScreen h(s);
        const engine::Entity container = h.only();
        EXPECT_EQ(h.size(container), (ui::Vec2{200, 44}));
        const auto parts = h.children(container);
        ASSERT_EQ(parts.size(), 1 + c.edges) << c.name;
        const engine::Entity face = parts[0];
        // While waiting, the face carries neither a button nor an action, so a second press has
        // nothing to trigger.
        EXPECT_EQ(h.world().has<Button>(face), !c.wait) << c.name;
        EXPECT_EQ(h.world().has<Action>(face), !c.wait) << c.name;
        const auto label = h.children(face);
        ASSERT_EQ(label.size(), c.wait ? 1u : 2u) << c.name;
        EXPECT_EQ(h.span(label[0]).text, c.wait ? "WAITING..." : "READY");
        EXPECT_EQ(h.span(label[0]).size, 19.0f);
        EXPECT_EQ(h.get<ui::BackgroundColor>(face).color, c.wait ? MOSS_GREEN.with_alpha(0.5f) : TONES[0].fill);
    }
}

TEST(StripWidth, MeasuredWithAFourPixelThreshold) {
    UiHarness h;
    h.app.init_resource<StripWidth>();
    int changes = 0;
    // Chained so that the counter runs after the measurement and sees a change in the same frame.
    h.app.add_systems(engine::Update, engine::chain(measure_strip, [&changes](engine::Res<StripWidth> w) {
                          if (w.is_changed()) ++changes;
                      }));
    const engine::Entity strip = h.build([](engine::ChildSpawner& p) {
        ui::Node n;
        n.width = px(1000);
        n.height = px(20);
        return p.spawn(n, OrderPanel{}).id();
    });
    const auto lay = [&](float width) {
        h.world().get_mut<ui::Node>(strip).write().width = px(width);
        h.app.update();  // lays it out
        h.app.update();  // measures it
        return h.world().resource<StripWidth>().value;
    };
    // The measured value is the strip's width less 28, here 1000 - 28.
    EXPECT_EQ(lay(1000), 972.0f);
    const int before = changes;
    // 1003 would measure 975, 3 away from the stored 972, so the old value stays and nothing is
    // marked as changed. 1004 gives 976, a difference of exactly 4, which is enough.
    EXPECT_EQ(lay(1003), 972.0f);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(lay(1004), 976.0f);
    EXPECT_EQ(changes, before + 1);
    // 20 - 28 would be negative, so the value stops at zero.
    EXPECT_EQ(lay(20), 0.0f);

    // A second strip leaves the value alone.
    h.build([](engine::ChildSpawner& p) { p.spawn(ui::Node{}, OrderPanel{}); });
    // A width of 1000 would measure 972 with a single strip. The zero kept from the step before
    // shows that nothing is measured while there are two.
    EXPECT_EQ(lay(1000), 0.0f);
}

TEST(StripWidth, TheFrameAt1540PxMeasures1216) {
    testing::HudScreen h(testing::showing(testing::deployed()));
    h.app.add_systems(engine::Update, measure_strip);
    h.app.update();
    EXPECT_EQ(h.world().resource<StripWidth>().value, 1216.0f);
    // Ties the measured width to the dock's layout: a change to the frame that moves this number
    // may also move the dock out of its regular size.
    EXPECT_EQ(dock_room(1216.0f), dock::DockRoom::Regular);
}

}  // namespace
}  // namespace zorv_game::screen::hud
