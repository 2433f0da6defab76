// The match screen's frame and its panel rebuild, laid out without a window.

#include "zorv_game/screen/hud/frame.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "hud_fixture.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/board/viewport.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/hud/squads.hpp"
#include "zorv_game/screen/online/link.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using engine::layout::Sides;
using testing::HudScreen;

// Changes only the list of turns, whose length the fixture hands to spawn_screen as the number of
// squads. Robots and order stay those of the deployed match, which is enough for tests that only
// count rosters, and 0 gives a frame without any.
rules::Match with_squads(std::size_t squads) {
    rules::Match m = testing::deployed();
    m.turns.resize(squads);
    for (std::size_t i = 0; i < squads; ++i) m.turns[i] = static_cast<rules::Team>(i);
    return m;
}

// The expected numbers follow from the fixture's default window of 1540 by 980, so changing that
// size means working them out again.
TEST(HudFrame, LayoutOfTheColumnsPanelsAndLayers) {
    HudScreen h(testing::showing(testing::deployed()));
    const auto& root = h.get<ui::Node>(h.screen);
    EXPECT_EQ(root.padding, Sides::all(px(14)));
    EXPECT_EQ(root.column_gap, px(12));
    EXPECT_EQ(h.get<ui::BackgroundColor>(h.screen).color, SCREEN_FILL);

    const auto columns = h.children(h.screen);
    ASSERT_GE(columns.size(), 2u);
    EXPECT_EQ(h.left(columns[0]), 14.0f);
    EXPECT_EQ(h.size(columns[0]).x, 256.0f);
    // The second column starts after the padding, the first column and the gap: 14 + 256 + 12 =
    // 282.
    EXPECT_EQ(h.left(columns[1]), 282.0f);
    EXPECT_EQ(h.right(columns[1]), 1540.0f - 14.0f);

    // The strip and the dock have fixed heights, and the board gets the remainder: 980 less 28 of
    // padding, 116, 166 and the last two amounts leaves 646.
    EXPECT_EQ(h.size(h.panel<OrderPanel>()).y, 116.0f);
    EXPECT_EQ(h.size(h.panel<ControlsPanel>()).y, 166.0f);
    // The board frame takes what the strip and the dock leave.
    EXPECT_EQ(h.size(h.panel<BoardViewport>()).y, 980.0f - 28.0f - 116.0f - 166.0f - 20.0f - 4.0f);

    // The layer covers the second column exactly, from 282 to 1526, over the full height inside
    // the padding, and so leaves the rosters on the left uncovered. Its index of 5 stays below the
    // menu's 10, so an open menu lies above it.
    const engine::Entity layer = h.panel<UpgradeLayer>();
    EXPECT_EQ(h.left(layer), 282.0f);
    EXPECT_EQ(h.right(layer), 1526.0f);
    EXPECT_EQ(h.size(layer).y, 980.0f - 28.0f);
    EXPECT_EQ(h.get<ui::GlobalZIndex>(layer).value, 5);
    const engine::Entity menu = h.panel<MenuPanel>();
    // Read from the style and not from the layout: the menu is closed here, so its panel has no
    // content to measure.
    EXPECT_EQ(h.get<ui::Node>(menu).inset.left, px(14));
    EXPECT_EQ(h.get<ui::Node>(menu).inset.top, px(78));
    EXPECT_EQ(h.get<ui::GlobalZIndex>(menu).value, 10);

    // Board viewport: ground, overlay image, field, the two corners, the end overlay.
    const auto board = h.children(h.panel<BoardViewport>());
    // The checks below address the children by position, so the count must be exact first. A child
    // added in the middle shifts the ones after it.
    ASSERT_EQ(board.size(), 6u);
    const auto& ground = h.get<ui::ImageNode>(board[0]);
    EXPECT_EQ(ground.mode, ui::ImageMode::Tiled);
    EXPECT_EQ(ground.tile_scale, 2.0f);
    EXPECT_TRUE(h.world().has<Battlefield>(board[2]));
    EXPECT_TRUE(h.world().has<ui::UiTransform>(board[2])) << "the board fitting scales the field through it";
    EXPECT_TRUE(h.world().has<TurnPanel>(board[3]) && h.world().has<OverBoard>(board[3]));
    EXPECT_TRUE(h.world().has<online::LinkSlot>(board[4]) && h.world().has<OverBoard>(board[4]));
    EXPECT_EQ(h.get<ui::Node>(board[4]).inset.right, px(10));
    EXPECT_TRUE(h.world().has<BoardOverlay>(board[5]));
}

TEST(HudFrame, FieldSizeOfAnEightByEightBoard) {
    rules::Match m = testing::deployed();
    // The sizes below hold for this board only. If the test match got another size, the test stops
    // here and does not report a wrong field.
    ASSERT_EQ(m.size, (rules::Size{8, 8}));
    HudScreen h(testing::showing(m));
    const engine::Entity field = h.panel<Battlefield>();
    EXPECT_EQ(h.get<ui::Node>(field).width, px(760.0f));
    EXPECT_EQ(h.get<ui::Node>(field).height, px(519.4f));
}

TEST(HudFrame, RosterLevelsFixedAtSpawn) {
    struct Case {
        std::size_t squads;
        std::uint8_t level;
    };
    // Two squads give level 0, three give 1, and from four on it stays at 2, as the row with six
    // shows. Without squads there are no rosters, so there the count is the whole check.
    for (const Case c : {Case{2, 0}, Case{3, 1}, Case{4, 2}, Case{6, 2}, Case{0, 0}}) {
        HudScreen h(testing::showing(with_squads(c.squads)));
        const auto rosters = h.panels<RosterPanel>();
        ASSERT_EQ(rosters.size(), c.squads);
        for (std::size_t i = 0; i < rosters.size(); ++i)
            EXPECT_EQ(h.get<RosterPanel>(rosters[i]), (RosterPanel{c.level, static_cast<std::uint8_t>(i)})) << c.squads;
    }
    HudScreen h(testing::showing(with_squads(3)));
    // Two squads would mean level 0 for a new frame, but the panels already spawned keep their
    // number, three, and their level, 1.
    h.state().match.turns.pop_back();  // a squad leaves
    h.app.update();
    const auto rosters = h.panels<RosterPanel>();
    ASSERT_EQ(rosters.size(), 3u);
    for (const auto e : rosters) EXPECT_EQ(h.get<RosterPanel>(e).level, 1);
}

TEST(HudRebuild, DockRoomByStripWidth) {
    struct Case {
        float width;
        dock::DockRoom room;
    };
    // Each limit is tested from both sides: widths from 1 up to 900 are Narrow, from 900 up to
    // 1320 Regular, and from 1320 on Wide. Anything below 1, negative values included, counts as
    // not yet measured and gives Regular. NaN compares false with every number and must come out
    // as Wide, so rewriting the comparisons can change that row.
    const Case cases[] = {{0.0f, dock::DockRoom::Regular},    {0.99f, dock::DockRoom::Regular},
                          {1.0f, dock::DockRoom::Narrow},     {899.9f, dock::DockRoom::Narrow},
                          {900.0f, dock::DockRoom::Regular},  {1319.9f, dock::DockRoom::Regular},
                          {1320.0f, dock::DockRoom::Wide},    {std::nanf(""), dock::DockRoom::Wide},
                          {-5.0f, dock::DockRoom::Regular}};
    for (const Case& c : cases) EXPECT_EQ(dock_room(c.width), c.room) << c.width;
}

// What each scripted change rebuilds, from the snapshots of the State before and after.
TEST(HudRebuild, PanelsRebuiltPerChange) {
    using Room = dock::DockRoom;
    const State base = testing::showing(testing::deployed());
    // A second starting point with a pass in flight. The "busy cleared" row needs something to
    // clear, and the coins row needs an online match to change.
    State online = base;
    online.online.emplace();
    online.online->sent = online::MatchJob::pass();

    struct Case {
        const char* name;
        // A reference to base or online above, both of which outlive the table. The loop copies it
        // before changing anything, so rows sharing a starting point do not affect each other.
        const State& before;
        std::function<void(State&)> change;
        std::function<void(UiSnapshot&)> staged;  // a change the clock makes, not the State
        bool width, mixer;
        std::optional<Room> old_room;
        Room room;
        Rebuilds expected;
    };
    const auto none = [](State&) {};
    const auto as_is = [](UiSnapshot&) {};
    // The flags show what each panel depends on. A new strip width rebuilds the order strip, and
    // the dock only if the room changes with it. A change in the match reaches all panels but the
    // menu, and a new match number reaches that one too.
    const Case cases[] = {
        {"unchanged", base, none, as_is, false, false, Room::Regular, Room::Regular, {}},
        {"strip width, same room", base, none, as_is, true, false, Room::Regular, Room::Regular, {.order = true}},
        {"strip width, new room", base, none, as_is, true, false, Room::Regular, Room::Wide, {.order = true, .dock = true}},
        {"mixer", base, none, as_is, false, true, Room::Regular, Room::Regular, {.menu = true}},
        {"menu toggle", base, [](State& s) { s.menu_open = true; }, as_is, false, false, Room::Regular, Room::Regular,
         {.dock = true, .menu = true}},
        {"selection", base, [](State& s) { s.select(testing::first_free(s.match)); }, as_is, false, false, Room::Regular,
         Room::Regular, {.rosters = true, .dock = true}},
        {"passed moment", base, none, [](UiSnapshot& s) { ++s.moments; }, false, false, Room::Regular, Room::Regular,
         {.rosters = true, .dock = true}},
        {"coins", online, [](State& s) { s.online->coins = 40; }, as_is, false, false, Room::Regular, Room::Regular,
         {.banner = true, .dock = true}},
        {"busy cleared", online, [](State& s) { s.online->sent.reset(); }, as_is, false, false, Room::Regular,
         Room::Regular, {.rosters = true, .dock = true, .upgrades = true}},
        {"match", base, [](State& s) { s.match.round += 1; }, as_is, false, false, Room::Regular, Room::Regular,
         {.order = true, .banner = true, .rosters = true, .dock = true, .upgrades = true}},
        {"new match number", base, [](State& s) { s.number += 1; }, as_is, false, false, Room::Regular, Room::Regular,
         {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        State after = c.before;
        c.change(after);
        UiSnapshot now = UiSnapshot::from_state(after);
        // Applied to the finished snapshot, because from_state would not pick up a change that is
        // not in the State.
        c.staged(now);
        EXPECT_EQ(plan_rebuilds(UiSnapshot::from_state(c.before), now, c.width, c.mixer, c.old_room, c.room), c.expected)
            << c.name;
    }
    // Without a stored snapshot or room everything is built.
    EXPECT_EQ(plan_rebuilds(std::nullopt, UiSnapshot::from_state(base), false, false, std::nullopt, Room::Regular),
              (Rebuilds{true, true, true, true, true, true}));
}

TEST(HudRebuild, FirstMeasurementKeepsTheRegularRoom) {
    // One snapshot serves as both before and after, so only the width and the room can cause a
    // rebuild. The dock first built for the unmeasured strip is Regular: 1000 keeps that room and
    // the dock, while 1400 is Wide and needs a new one.
    const UiSnapshot s = UiSnapshot::from_state(testing::showing(testing::deployed()));
    using Room = dock::DockRoom;
    EXPECT_FALSE(plan_rebuilds(s, s, true, false, Room::Regular, dock_room(1000.0f)).dock);
    EXPECT_TRUE(plan_rebuilds(s, s, true, false, Room::Regular, dock_room(1400.0f)).dock);
}

TEST(HudRebuild, SystemRebuildsOnlyWhatChanged) {
    HudScreen h(testing::showing(testing::deployed()));
    // Entities serve as proof here: a rebuild despawns a panel's content and spawns new entities,
    // so equal lists mean the panel was left alone and different ones that it was built again.
    const auto banner = h.content<TurnPanel>();
    const auto roster = h.children(h.panels<RosterPanel>()[0]);
    ASSERT_EQ(banner.size(), 1u);
    ASSERT_EQ(h.panels<RosterPanel>().size(), 2u);
    EXPECT_TRUE(h.content<MenuPanel>().empty());
    EXPECT_TRUE(h.content<BoardOverlay>().empty());

    h.app.update();  // nothing changed: the same nodes
    EXPECT_EQ(h.content<TurnPanel>(), banner);

    h.state().menu_open = true;
    h.app.update();
    EXPECT_EQ(h.content<MenuPanel>().size(), 1u);
    EXPECT_EQ(h.content<TurnPanel>(), banner);

    // Selecting a robot must renew the rosters, which changes their entities, and must still leave
    // the banner as it was.
    h.state().select(testing::first_free(h.world().resource<State>().match));
    h.app.update();
    EXPECT_EQ(h.content<TurnPanel>(), banner);
    EXPECT_NE(h.children(h.panels<RosterPanel>()[0]), roster);
}

// A panel plan made from snapshots alone would find nothing to do here, since the State stays the
// same. The panels of the new screen start empty and have to be filled anyway.
TEST(HudRebuild, ANewScreenIsBuiltWhollyWithTheStateUnchanged) {
    HudScreen h(testing::showing(testing::deployed()));
    engine::CommandQueue queue;
    engine::Commands commands(h.world(), queue);
    commands.entity(h.screen).despawn();
    // Commands only collect work, and the old screen goes away when the queue is applied. The
    // update after it runs the rebuild once with no screen present.
    queue.apply(h.world());
    h.app.update();
    h.open();
    EXPECT_EQ(h.content<TurnPanel>().size(), 1u);
    EXPECT_EQ(h.children(h.panels<RosterPanel>()[1]).size(), 1u);
}

TEST(HudRebuild, TheEndPanelWaitsForTheLastStage) {
    State s = testing::showing(testing::deployed());
    s.match.phase = rules::Phase::Finished;
    s.match.winner = 1;
    // A round end still being shown holds the panel back although the match is finished and has a
    // winner. Resetting it is the only change made before the panel appears.
    s.round_end = rules::RoundEndEvent{};
    HudScreen h(std::move(s));
    EXPECT_TRUE(h.content<BoardOverlay>().empty());
    h.state().round_end.reset();
    h.app.update();
    ASSERT_EQ(h.content<BoardOverlay>().size(), 1u);
    const engine::Entity veil = h.content<BoardOverlay>()[0];
    EXPECT_EQ(h.get<ui::BackgroundColor>(veil).color, DARK_INK.with_alpha(0.45f));
    // The winner is stored as 1, and squads without a name are counted from one, so this reads
    // SQUAD 2.
    EXPECT_TRUE(h.shows("SQUAD 2 WINS"));
}

TEST(HudRebuild, RosterBoxSummaryAndTurnBorder) {
    State s = testing::showing(testing::deployed());
    // Read before the State is moved into the screen, since s must not be relied on afterwards.
    const rules::Team acting = s.match.active_team();
    HudScreen h(std::move(s));
    const auto rosters = h.panels<RosterPanel>();
    for (const engine::Entity panel : rosters) {
        const auto box = h.children(panel);
        ASSERT_EQ(box.size(), 1u);
        const auto& node = h.get<ui::Node>(box[0]);
        EXPECT_EQ(node.padding, Sides::all(px(10)));
        EXPECT_EQ(node.row_gap, px(6));
        const bool turn = h.get<RosterPanel>(panel).squad == acting;
        // Only the acting squad's box takes the squad's own colour as its border. The others keep
        // the common bevel, so exactly that difference tells whose turn it is.
        const Color colour = squad_colour(h.world().resource<State>(), h.get<RosterPanel>(panel).squad);
        EXPECT_EQ(h.get<ui::BorderColor>(box[0]), turn ? ui::BorderColor::all(colour) : PANEL_BEVEL);
    }
}

}  // namespace
}  // namespace zorv_game::screen::hud

namespace zorv_game::screen::hud {
namespace {

TEST(HudRebuild, RosterSummaryByPhase) {
    rules::Match fresh = rules::Match::make();
    rules::Match command = testing::deployed();
    rules::Match fallen = command;
    // Indices into the match's robots for the three rows of squad 0. The cases below change robots
    // through them, so they affect the squad being summarised.
    const auto rows = panel_rows(command, 0);
    ASSERT_EQ(rows.size(), 3u);
    fallen.robots[rows[0]].hp = 0;
    fallen.robots[rows[0]].position.reset();
    fallen.robots[rows[0]].respawn_round = fallen.round;  // may come back now
    // This one comes back two rounds later, unlike the first. While commanding, it is left out of
    // both numbers and the first still counts as ready, which with the standing third gives "2 OF
    // 2 READY".
    fallen.robots[rows[1]].hp = 0;
    fallen.robots[rows[1]].position.reset();
    fallen.robots[rows[1]].respawn_round = fallen.round + 2;
    rules::Match used = command;
    // Sized to the number of robots first, so that the index written next is within range.
    used.used.assign(used.robots.size(), false);
    used.used[rows[2]] = true;
    // The same losses read differently in this phase: only the third robot stands, and the total
    // counts the whole squad, hence "1 OF 3 STANDING".
    rules::Match upgrade = fallen;
    upgrade.phase = rules::Phase::Upgrade;
    struct Case {
        const char* name;
        const rules::Match& match;
        const char* line;
    };
    const Case cases[] = {
        {"deploy", fresh, "3 TO DEPLOY"},          {"command", command, "3 OF 3 READY"},
        {"one commanded", used, "2 OF 3 READY"},   {"fallen", fallen, "2 OF 2 READY"},
        {"upgrade", upgrade, "1 OF 3 STANDING"},
    };
    for (const Case& c : cases) EXPECT_EQ(roster_summary(c.match, panel_rows(c.match, 0)), c.line) << c.name;
}

}  // namespace
}  // namespace zorv_game::screen::hud
