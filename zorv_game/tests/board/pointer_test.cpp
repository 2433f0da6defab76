// The pointer on the board and the buttons: cells under points, event streams, the click road
// and the match keys.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "match_fixture.hpp"
#include "navigation_resources.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/title/pointer_input.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/title/navigation.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
namespace input = engine::input;
using rules::Pos;

// The local frame point (relative to the field node's centre) of a board pixel offset from
// cell (x, y)'s centre.
ui::Vec2 local_of(rules::Size board, Pos cell, ui::Vec2 offset = {}) {
    // Origin and cell centre count from the field's top left corner; taking off half the field
    // size moves the point into the frame whose zero is the node's centre, which is what the
    // node's transform expects.
    const ui::Vec2 size = field_size(board), origin = board_origin(board), c = cell_centre(cell.x, cell.y);
    return {origin.x + c.x + offset.x - size.x * 0.5f, origin.y + c.y + offset.y - size.y * 0.5f};
}

TEST(PointerCell, ThroughAFittedField) {
    const rules::Size board{8, 6};
    const ui::Vec2 size = field_size(board);
    // With this transform the field's centre lands at (613, 402), and a local offset of 10 becomes
    // 7 window pixels.
    const ui::Affine2 fitted = ui::Affine2::scale_rotation_translation({0.7f, 0.7f}, 0.0f, {613.0f, 402.0f});
    // A round trip: the local point is carried to the window by the same transform that cell_under
    // has to undo, so the expected cell is simply the one the point was made from.
    const auto at = [&](Pos cell, ui::Vec2 offset) { return cell_under(size, fitted, board, fitted.apply(local_of(board, cell, offset))); };
    struct Case { Pos cell; ui::Vec2 offset; std::optional<Pos> expected; };
    const Case kCases[] = {
        {{0, 0}, {}, Pos{0, 0}},          {{7, 5}, {}, Pos{7, 5}},           {{3, 2}, {}, Pos{3, 2}},
        // Just inside the tile's four corners.
        {{3, 2}, {40, 0}, Pos{3, 2}},     {{3, 2}, {-40, 0}, Pos{3, 2}},     {{3, 2}, {0, 20.5f}, Pos{3, 2}},
        {{3, 2}, {0, -20.5f}, Pos{3, 2}},
        // Off the board: beyond the last column, above the first row, and inside the field's
        // picture but in no tile.
        {{8, 2}, {}, std::nullopt},       {{3, -1}, {}, std::nullopt},       {{0, 5}, {-60, 0}, std::nullopt},
    };
    for (const Case& c : kCases) EXPECT_EQ(at(c.cell, c.offset), c.expected) << c.cell.name() << " " << c.offset.x << "," << c.offset.y;

    // Past the node's own rectangle there is no cell, whatever the geometry would say.
    EXPECT_EQ(cell_under(size, fitted, board, fitted.apply({size.x * 0.51f, 0.0f})), std::nullopt);
    // A zero-sized node and a singular transform give none.
    EXPECT_EQ(cell_under({0, 0}, fitted, board, fitted.apply({})), std::nullopt);
    EXPECT_EQ(cell_under(size, ui::Affine2::scale_rotation_translation({0, 0}, 0, {}), board, {}), std::nullopt);
}

TEST(PointerCell, SharedEdgesGoToTheRoundedCell) {
    // An exact transform, so the edge point stays on the edge.
    const rules::Size board{6, 6};
    const ui::Vec2 size = field_size(board);
    // A whole-number shift with no scaling adds no rounding of its own; with 0.7 the point could
    // fall to either side of the edge.
    const ui::Affine2 moved = ui::Affine2::translation({400.0f, 300.0f});
    const auto at = [&](Pos cell, ui::Vec2 offset) { return cell_under(size, moved, board, moved.apply(local_of(board, cell, offset))); };
    // The edge between (2, 3) and (3, 3): halves round away from zero, to column 3.
    EXPECT_EQ(at({2, 3}, {21, 11}), (Pos{3, 3}));
    // The edge between (2, 3) and (2, 4): to row 4.
    EXPECT_EQ(at({2, 3}, {-21, 11}), (Pos{2, 4}));
}

// A headless screen: the 8 x 8 practice board's field at scale 0.7, and the pointer systems.
struct Screen {
    testing::UiHarness ui;
    online::Online::ForTests session = online::Online::for_tests();
    engine::Entity field{};
    // The same id goes into PrimaryWindow and into the events made by the helpers below, so the
    // two must stay equal.
    static constexpr input::WindowId kWindow = 3;

    explicit Screen(State state = testing::showing(rules::Match::make())) {
        auto& w = ui.world();
        w.insert_resource(std::move(state));
        testing::insert_pointer_input_resources(ui.app, std::move(session.online));
        // Starts on the default page; a test that needs another page replaces this resource after
        // construction.
        w.init_resource<title::Screen>();
        engine::PrimaryWindow window;
        window.state.id = kWindow;
        w.insert_resource(window);
        ui.app.add_message<input::WindowEvent>();
        // The chain makes the outline run after the pointer has been handled, so one update is
        // enough for a move to show up as an outline.
        ui.app.add_systems(engine::Update, engine::chain(pointer_input, outline_hovered_button));
        // The size is read back from the world because the state parameter has already been moved
        // into it.
        const ui::Vec2 size = field_size(w.resource<State>().match.size);
        ui::UiTransform fit;
        fit.scale = {0.7f, 0.7f};
        field = ui.build([&](engine::ChildSpawner& root) {
            return root.spawn(placed_node(40, 20, size.x, size.y), fit, Battlefield{}).id();
        });
    }

    // A node at (left, top), 100 by 40, with the given components.
    template <class... Cs>
    engine::Entity node(float left, float top, Cs... components) {
        // Spawn order is stacking order for overlapping nodes: the one added later lies above the
        // earlier one, and the blocking tests depend on this.
        return ui.build([&](engine::ChildSpawner& root) { return root.spawn(placed_node(left, top, 100, 40), components...).id(); });
    }
    engine::Entity button(float left, float top, Action action) { return node(left, top, Button{}, action); }

    State& state() { return ui.world().resource_mut<State>().write(); }
    const State& shown() { return ui.world().resource<State>(); }

    // The window point over a cell's centre.
    ui::Vec2 over(Pos cell) {
        // Going through the field's global transform includes both its placement and its 0.7
        // scale, so tests can name cells and never work out window coordinates themselves.
        const auto& global = ui.world().get<ui::UiGlobalTransform>(field)->value;
        return global.apply(local_of(shown().match.size, cell));
    }

    // All the given events fall into a single frame, in list order. An empty list still runs a
    // frame, which lets layout and hover catch up without pointer news.
    void send(std::initializer_list<input::WindowEvent> events) {
        auto messages = ui.world().resource_mut<engine::Messages<input::WindowEvent>>();
        for (const auto& e : events) messages.write().write(e);
        ui.app.update();
    }
    static input::WindowEvent move(ui::Vec2 p) { return input::CursorMoved{kWindow, p, p}; }
    // A press carries no position, so it counts where the latest move before it put the pointer.
    // That is why tests send a move first.
    static input::WindowEvent press() { return input::MouseButtonInput{kWindow, input::MouseButton::Left, input::ButtonState::Pressed}; }
    static input::WindowEvent left() { return input::CursorLeft{kWindow}; }
};

TEST(PointerInput, PressesResolveWhereThePointerWasThen) {
    Screen s;
    // Picks a robot kind to deploy, so that a click on a free tile has something to place.
    s.state().default_kind();
    const auto open = s.shown().match.placeable();
    ASSERT_GE(open.size(), 2u);
    const ui::Vec2 a = s.over(open[0]), b = s.over(open[1]);

    // The three events share one frame. Using only the frame's final position would put the
    // placement on open[1]; the press has to resolve at a, while the hover ends at b.
    s.send({s.move(a), s.press(), s.move(b)});
    EXPECT_EQ(s.shown().placement_tile, open[0]);
    EXPECT_EQ(s.ui.world().resource<Hover>().cell, open[1]);

    // After the cursor left, a press does nothing; the hover is gone.
    s.send({s.left(), s.press()});
    // The earlier placement is kept: a press without a pointer neither moves nor clears it.
    EXPECT_EQ(s.shown().placement_tile, open[0]);
    EXPECT_FALSE(s.ui.world().resource<Hover>().cell);
}

TEST(PointerInput, APressBeforeAnyMovementDoesNothing) {
    Screen s;
    s.state().default_kind();
    const State before = s.shown();
    s.send({s.press()});
    // Comparing the whole state catches a side effect anywhere in it, not just in the placement.
    EXPECT_EQ(s.shown(), before);
}

TEST(PointerInput, ButtonsTracksAndBlockers) {
    struct Case {
        const char* what;
        // Each case gets a function rather than ready nodes, because its nodes must be spawned
        // into the fresh Screen made for that case.
        std::function<void(Screen&)> build;
        bool menu_open_after;
    };
    // Every press lands at (150, 700), below the board; ToggleMenu shows whether a button acted.
    const Case kCases[] = {
        {"a button acts", [](Screen& s) { s.button(100, 680, Action::ToggleMenu()); }, true},
        {"a button above a track acts",
         [](Screen& s) {
             // The track goes in first and so lies underneath; the next case swaps the two lines,
             // and with them the result.
             s.node(100, 680, slider::SliderTrack{});
             s.button(100, 680, Action::ToggleMenu());
         },
         true},
        {"a track above a button takes the press",
         [](Screen& s) {
             s.button(100, 680, Action::ToggleMenu());
             s.node(100, 680, slider::SliderTrack{});
         },
         false},
        {"a blocker above a button", [](Screen& s) {
             s.button(100, 680, Action::ToggleMenu());
             s.node(100, 680, BlocksPointer{});
         }, false},
        {"an overlay does not block", [](Screen& s) {
             s.button(100, 680, Action::ToggleMenu());
             s.node(100, 680, OverBoard{});
         }, true},
        {"a hidden button", [](Screen& s) {
             // Built with node() because button() has no room for the extra Visibility component.
             s.node(100, 680, Button{}, Action::ToggleMenu(), ui::Visibility::Hidden);
         }, false},
    };
    for (const Case& c : kCases) {
        Screen s;
        c.build(s);
        // A node at (100, 680) measuring 100 by 40 has its centre at (150, 700), so the press hits
        // every node stacked there.
        s.send({s.move({150, 700}), s.press()});
        EXPECT_EQ(s.shown().menu_open, c.menu_open_after) << c.what;
    }
}

TEST(PointerInput, NudgeSliderIsLeftToTheSliders) {
    Screen s;
    // The pointer system passes this action over, so a press on the button must leave the state as
    // it was.
    s.button(100, 680, Action::NudgeSlider(ActionVariant::SetColumns, 1));
    const State before = s.shown();
    s.send({s.move({150, 700}), s.press()});
    EXPECT_EQ(s.shown(), before);
}

TEST(PointerInput, TheOpenMenuOnlyClosesOnTheBoardOrAnOrderButton) {
    // Both kinds of press are tried: one on a free tile that would otherwise take a placement, one
    // on an order button.
    for (const bool on_board : {true, false}) {
        Screen s;
        s.state().default_kind();
        s.state().menu_open = true;
        // The surrender question is set along with the menu to show that one press clears both
        // flags.
        s.state().surrender_asked = true;
        s.button(100, 680, Action::NextBot());
        const auto open = s.shown().match.placeable();
        s.send({s.move(on_board ? s.over(open[0]) : ui::Vec2{150, 700}), s.press()});
        EXPECT_FALSE(s.shown().menu_open);
        EXPECT_FALSE(s.shown().surrender_asked);
        // The press is used up by closing the menu, so the tile under it is not chosen as well.
        EXPECT_FALSE(s.shown().placement_tile);
    }
}

TEST(PointerInput, TheTutorialWaitingForATileLetsOnlyTheSixThrough) {
    Screen s;
    s.state().default_kind();
    const auto open = s.shown().match.placeable();
    // Hint tiles hold bytes, while board positions use another type, hence the casts; a placeable
    // cell lies on the board, so its coordinates are not negative.
    const tutorial::Tile tile{static_cast<std::uint8_t>(open[1].x), static_cast<std::uint8_t>(open[1].y)};
    // The hint is what shuts the gate: while the card names a tile, other tiles and the Ready
    // button are refused.
    s.ui.world().resource_mut<tutorial::Coach>().write().card = tutorial::CardText{"T", "B", tutorial::Hint{tile, "Click the lit tile."}};
    const auto ready = s.button(100, 680, Action::Ready());
    const auto menu = s.button(300, 680, Action::ToggleMenu());

    // Moving without pressing checks the hover on its own: a button that would refuse the press
    // must not light up either.
    s.send({s.move({150, 700})});
    EXPECT_FALSE(s.ui.world().resource<HoveredButton>().entity);  // refused, so not outlined
    EXPECT_FALSE(s.ui.world().has<ui::Outline>(ready));
    s.send({s.press()});
    EXPECT_FALSE(s.shown().menu_open);

    // A tile other than the awaited one is ignored; the awaited one is clicked.
    s.send({s.move(s.over(open[0])), s.press()});
    EXPECT_FALSE(s.shown().placement_tile);
    s.send({s.move(s.over(open[1])), s.press()});
    EXPECT_EQ(s.shown().placement_tile, open[1]);

    // ToggleMenu is among the actions the gate lets through, so it is hovered, outlined and
    // pressed as usual.
    s.send({s.move({350, 700})});
    EXPECT_EQ(s.ui.world().resource<HoveredButton>().entity, menu);
    EXPECT_EQ(*s.ui.world().get<ui::Outline>(menu), kHoverOutline);
    s.send({s.press()});
    EXPECT_TRUE(s.shown().menu_open);
}

TEST(PointerInput, TheTutorialWaitingForAControlLetsItAndTheSixThrough) {
    Screen s;
    s.state().default_kind();
    // The starting kind must be neither Air nor Cannon. Otherwise a refused press on Air and an
    // accepted one on Cannon could look the same as no change.
    ASSERT_EQ(s.shown().deploy_kind, rules::Kind::Punch);
    const auto open = s.shown().match.placeable();
    s.ui.world().resource_mut<tutorial::Coach>().write().card =
        tutorial::CardText{"T", "B", tutorial::Hint{tutorial::Control::kind(rules::Kind::Cannon), "Click its card."}};
    // The three buttons start at 100, 300 and 500 and are 100 wide, so their centres are at x =
    // 150, 350 and 550 and none overlap.
    const auto air = s.button(100, 680, Action::Kind(rules::Kind::Air));
    const auto cannon = s.button(300, 680, Action::Kind(rules::Kind::Cannon));
    const auto menu = s.button(500, 680, Action::ToggleMenu());

    s.send({s.move({150, 700}), s.press()});  // another card: not hovered, not pressed
    EXPECT_FALSE(s.ui.world().resource<HoveredButton>().entity);
    EXPECT_EQ(s.shown().deploy_kind, rules::Kind::Punch);
    // A hint for a control closes the whole board, including tiles that could take a placement.
    s.send({s.move(s.over(open[0])), s.press()});  // the board waits too
    EXPECT_FALSE(s.shown().placement_tile);
    s.send({s.move({350, 700})});
    EXPECT_EQ(s.ui.world().resource<HoveredButton>().entity, cannon);
    s.send({s.press()});
    EXPECT_EQ(s.shown().deploy_kind, rules::Kind::Cannon);
    s.send({s.move({550, 700})});
    EXPECT_EQ(s.ui.world().resource<HoveredButton>().entity, menu);
    s.send({s.press()});
    EXPECT_TRUE(s.shown().menu_open);

    // With the menu open the gate is off: every button is hovered again.
    s.send({s.move({150, 700})});
    EXPECT_EQ(s.ui.world().resource<HoveredButton>().entity, air);
}

TEST(PointerInput, TheOutlineFollowsTheHoveredButton) {
    Screen s;
    const auto first = s.button(100, 680, Action::NextBot());
    const auto second = s.button(300, 680, Action::NextBot());
    s.send({s.move({150, 700})});
    EXPECT_TRUE(s.ui.world().has<ui::Outline>(first));
    // One update has to do both halves: take the outline off the old button and put it on the new
    // one.
    s.send({s.move({350, 700})});
    EXPECT_FALSE(s.ui.world().has<ui::Outline>(first));
    EXPECT_TRUE(s.ui.world().has<ui::Outline>(second));
    // A button that is gone is left alone when the pointer moves off it.
    s.ui.world().despawn(second);
    // The stored hover still names the despawned entity when this frame starts, so the outline
    // system must cope with an entity that no longer exists.
    s.send({s.move({600, 700})});
    EXPECT_FALSE(s.ui.world().resource<HoveredButton>().entity);
}

// The hit test remembers its answer while the pointer rests; every change it reads still
// reaches the hovered button, each laid out by one frame and seen by the next.
TEST(PointerInput, TheHoveredButtonFollowsEveryChangeUnderARestingPointer) {
    Screen s;
    auto& w = s.ui.world();
    const auto first = s.button(100, 680, Action::NextBot());
    // Reads the resource at each call, so a check sees the hover of the latest frame and not a
    // copy from the start.
    const auto hovered = [&] { return w.resource<HoveredButton>().entity; };
    s.send({s.move({150, 700})});
    ASSERT_EQ(hovered(), first);
    // Filled in by the steps below, which capture them by reference; both must therefore be
    // declared before the array and outlive it.
    engine::Entity blocker{}, second{};
    struct Step {
        const char* what;
        std::function<void()> change;
        // A function and not a value, because second is spawned only when its step runs; a plain
        // entity would be fixed while the array is being built.
        std::function<std::optional<engine::Entity>()> expected;
    };
    // The steps build on one another and must keep their order. For example, the button at (120,
    // 690) covers the resting point (150, 700), and the last step strips that same button to
    // reveal the first one again.
    const Step steps[] = {
        {"nothing changes", [] {}, [&] { return std::optional(first); }},
        {"a blocker above", [&] { blocker = s.node(100, 680, BlocksPointer{}); }, [] { return std::optional<engine::Entity>(); }},
        {"the blocker gone", [&] { w.despawn(blocker); }, [&] { return std::optional(first); }},
        {"hidden", [&] { w.insert(first, ui::Visibility::Hidden); }, [] { return std::optional<engine::Entity>(); }},
        {"shown", [&] { w.insert(first, ui::Visibility::Visible); }, [&] { return std::optional(first); }},
        {"moved away", [&] { w.insert(first, placed_node(400, 680, 100, 40)); }, [] { return std::optional<engine::Entity>(); }},
        {"moved back", [&] { w.insert(first, placed_node(100, 680, 100, 40)); }, [&] { return std::optional(first); }},
        {"another above", [&] { second = s.button(120, 690, Action::NextBot()); }, [&] { return std::optional(second); }},
        {"no longer a button", [&] { w.remove<Button>(second); }, [&] { return std::optional(first); }},
    };
    for (const Step& step : steps) {
        step.change();
        // No events are sent, so a new hover can come only from the changed nodes. The first frame
        // lays out the change and the second hit-tests it; with one frame the old answer could
        // still stand.
        s.send({});
        s.send({});
        EXPECT_EQ(hovered(), step.expected()) << step.what;
    }
}

TEST(PointerInput, ConfirmSurrenderOnlineGoesOnlyToTheSurrender) {
    Screen s(testing::showing(testing::deployed()));
    // Having an online match set is what turns the confirmation into an online surrender instead
    // of one played on the local match.
    s.state().online = online::OnlineMatch{};
    s.state().online->id = "m-1";
    s.state().menu_open = true;
    s.state().surrender_asked = true;
    s.button(100, 680, Action::ConfirmSurrender());
    // The expected state is copied before the press and differs in two flags only, so the
    // comparison also proves that the local match was not ended or altered.
    State expected = s.shown();
    expected.menu_open = false;
    expected.surrender_asked = false;
    s.send({s.move({150, 700}), s.press()});
    EXPECT_EQ(s.shown(), expected);
}

// The hangar's open sort menu on the Hangar page: a choice keeps it open, a press on another
// button closes it and still acts, a press on nothing closes it.
TEST(PointerInput, TheSortMenuClosesOnAPressOutsideIt) {
    // Each choice stores the sort in the device preferences: a data folder of the test's own.
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("zorv-sort-menu-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    std::filesystem::create_directories(folder);
    const char* old_home = std::getenv("XDG_DATA_HOME");
    // The text is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable. An empty optional records that it was not set at all.
    const std::optional<std::string> kept = old_home ? std::optional<std::string>(old_home) : std::nullopt;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);

    Screen s;
    // Replaces the default page put in by the constructor, so that presses are handled as on the
    // Hangar page.
    s.ui.world().insert_resource(title::Screen::Hangar);
    const Sprites sprites = s.ui.placeholder_bank();
    // The explicit return type makes this a reference into the world; without it each call would
    // copy the hangar.
    const auto hangar = [&]() -> const hangar::Hangar& { return s.ui.world().resource<hangar::Hangar>(); };
    const auto build = [&] {
        // Clearing the root makes entities from the previous build stale. The presses below
        // therefore look up their target by action or text each time instead of keeping its id.
        s.ui.world().despawn_descendants(s.ui.root);
        s.ui.build([&](engine::ChildSpawner& root) {
            root.spawn(placed_node(1000, 100, 292, 40)).with_children([&](engine::ChildSpawner& control) {
                // The control is drawn from the hangar as it is now, so the choices of an opened
                // menu can be found only after a rebuild.
                hangar::menu_control(control, hangar(), hangar::Menu::Sort, sprites);
            });
        });
        s.button(1000, 860, Action::HangarBot(2));  // a roster row
    };
    const auto centre = [&](engine::Entity e) {
        // A node's local frame has its zero at the centre, so the translation of its global
        // transform is the centre in window coordinates.
        const auto& at = s.ui.get<ui::UiGlobalTransform>(e).value;
        return ui::Vec2{at.tx, at.ty};
    };
    const auto press_on = [&](ui::Vec2 p) {
        // Move and press go in one frame, and the rebuild comes after it, so the press is judged
        // against the nodes that were on the page at that moment.
        s.send({s.move(p), s.press()});
        build();  // the page is rebuilt from the hangar, as the menu group does
    };

    build();
    press_on(centre(s.ui.button_with(Action::ToggleHangarMenu(hangar::Menu::Sort))));
    ASSERT_EQ(hangar().menu, hangar::Menu::Sort);
    press_on(centre(s.ui.button_with(Action::SortHangarBy(hangar::SortKey::Move))));
    EXPECT_EQ(hangar().sort.key, hangar::SortKey::Move);
    EXPECT_EQ(hangar().menu, hangar::Menu::Sort) << "a choice keeps the menu open";
    // The heading is not a button, so this shows that the menu's whole area counts as inside, not
    // just its choices.
    press_on(centre(s.ui.text_node("SORT BY")));
    EXPECT_EQ(hangar().menu, hangar::Menu::Sort) << "a press inside the menu";

    press_on(centre(s.ui.button_with(Action::OrderHangar(true))));
    EXPECT_TRUE(hangar().sort.highest_first);
    EXPECT_EQ(hangar().menu, hangar::Menu::Sort) << "the order is a choice too";

    // The menu closes without using up the press, unlike the match menu, where the first press
    // only closes.
    press_on(centre(s.ui.button_with(Action::HangarBot(2))));
    EXPECT_FALSE(hangar().menu) << "another button closes it";
    EXPECT_EQ(hangar().selected, 2u) << "and acts";

    press_on(centre(s.ui.button_with(Action::ToggleHangarMenu(hangar::Menu::Sort))));
    ASSERT_EQ(hangar().menu, hangar::Menu::Sort);
    // The point is right of the control, which ends at x = 1292, and above the roster row, which
    // starts at y = 860, so it hits neither.
    press_on({1400, 600});
    EXPECT_FALSE(hangar().menu) << "a press on nothing closes it";

    // The variable belongs to the whole process, so it is put back for the tests that run
    // afterwards, or removed if it was not set before.
    if (kept) ::setenv("XDG_DATA_HOME", kept->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zorv_game::screen

namespace zorv_game::screen {
namespace {

using engine::input::Key;

// Runs the match keys once over the state with those keys going down this frame (modifiers
// are held); gives back the state and the page.
std::pair<State, title::Screen> keyed(State state, std::initializer_list<Key> keys) {
    // The state is taken by value and moved into an app of its own, so a caller can run several
    // key combinations from the same starting state.
    engine::App app;
    app.insert_resource(std::move(state));
    // Starting on Online gives the page checks a known value: any other page in the result means
    // that a key changed it.
    app.insert_resource(title::Screen::Online);
    engine::Keys down;
    for (const Key k : keys) down.press(k);
    app.insert_resource(down);
    app.add_systems(engine::Update, engine::chain(board_keys));
    app.update();
    return {app.world().resource<State>(), app.world().resource<title::Screen>()};
}

TEST(BoardKeys, EscapeClearsTheFirstFlagElseCancels) {
    struct Case { bool surrender, menu, upgrades; bool surrender_after, menu_after, upgrades_after; };
    // One press clears one flag, in the order surrender, menu, upgrades. In the first row all
    // three are set and only the surrender question goes.
    constexpr Case kCases[] = {
        {true, true, true, false, true, true},
        {false, true, true, false, false, true},
        {false, false, true, false, false, false},
    };
    for (const Case c : kCases) {
        State s = testing::showing(testing::deployed());
        s.surrender_asked = c.surrender, s.menu_open = c.menu, s.upgrades_shown = c.upgrades;
        const State after = keyed(s, {Key::Escape}).first;
        EXPECT_EQ(after.surrender_asked, c.surrender_after);
        EXPECT_EQ(after.menu_open, c.menu_after);
        EXPECT_EQ(after.upgrades_shown, c.upgrades_after);
    }
    // With none of the three flags set, Escape falls through to cancelling, which here drops the
    // selected robot.
    State selected = testing::showing(testing::deployed());
    selected.select(testing::first_free(selected.match));
    EXPECT_FALSE(keyed(selected, {Key::Escape}).first.selected);
}

TEST(BoardKeys, EnterByPhase) {
    State deploy = testing::showing(rules::Match::make());
    deploy.default_kind();
    const Pos tile = deploy.match.placeable().front();
    // Enter in this phase confirms the chosen tile, so one has to be set for a unit to appear
    // there.
    deploy.placement_tile = tile;
    EXPECT_TRUE(keyed(deploy, {Key::Enter}).first.match.unit_at(tile.x, tile.y));

    State act = testing::showing(testing::deployed());
    while (act.match.phase == rules::Phase::Command) act.match.pass();
    ASSERT_EQ(act.match.phase, rules::Phase::AwaitAct);
    // Only leaving AwaitAct is checked, since the phase that follows depends on how the match
    // plays on.
    EXPECT_NE(keyed(act, {Key::Enter}).first.match.phase, rules::Phase::AwaitAct);

    State resolving = act;
    // The phase is forced rather than played to, and the full comparison shows that Enter changes
    // nothing while a turn resolves.
    resolving.match.phase = rules::Phase::Resolving;
    EXPECT_EQ(keyed(resolving, {Key::Enter}).first, resolving);
}

TEST(BoardKeys, UndoNeedsAModifierAndTakesBackAPurchaseInTheUpgradePhase) {
    State s = testing::showing(testing::deployed());
    s.match.phase = rules::Phase::Upgrade;
    // Enough energy for both squads that price should not be what stops a purchase.
    for (auto& e : s.match.energy) e = 100;
    bool bought = false;
    // Tries nodes robot by robot until one purchase succeeds, so the test does not depend on which
    // node is available first; both loops stop at that point.
    for (std::size_t r = 0; r < s.match.robots.size() && !bought; ++r)
        for (std::size_t n = 0; n < 12 && !bought; ++n) bought = s.buy(r, n);
    ASSERT_TRUE(bought);
    EXPECT_FALSE(keyed(s, {Key::KeyZ}).first.match.purchases.empty());
    // Each call starts again from s with its purchase intact, so Control and Super are tested
    // independently.
    EXPECT_TRUE(keyed(s, {Key::ControlLeft, Key::KeyZ}).first.match.purchases.empty());
    EXPECT_TRUE(keyed(s, {Key::SuperRight, Key::KeyZ}).first.match.purchases.empty());
}

TEST(BoardKeys, RepairOnlyUnderItsConditions) {
    State s = testing::showing(testing::deployed());
    s.select(testing::first_free(s.match));
    // The positive case comes first: without it, the unchanged matches below could just mean that
    // the key never works.
    EXPECT_NE(keyed(s, {Key::KeyR}).first.match, s.match);
    State off_turn = s;
    // Handing the active team to autoplay makes it a turn the player may not act in, although the
    // match itself is the same as in s.
    off_turn.autoplay.flags[off_turn.match.active_team()] = true;
    EXPECT_EQ(keyed(off_turn, {Key::KeyR}).first.match, s.match);
    State nothing_selected = s;
    nothing_selected.selected.reset();
    EXPECT_EQ(keyed(nothing_selected, {Key::KeyR}).first.match, s.match);
}

TEST(BoardKeys, EscapeLeavesAReplayOnlyWithTheMenuClosed) {
    State s = testing::showing(testing::deployed());
    // A recording with a single state is enough here, as Escape depends on a playback being
    // present and not on its length.
    s.playback = replay::Playback{.states = {s.match}};
    EXPECT_EQ(keyed(s, {Key::Escape}).second, title::Screen::MatchHistory);
    s.menu_open = true;
    const auto [after, page] = keyed(s, {Key::Escape});
    EXPECT_FALSE(after.menu_open);
    // The open menu takes the key first, so the replay stays on its page and leaving it needs a
    // second press.
    EXPECT_EQ(page, title::Screen::Online);
}

}  // namespace
}  // namespace zorv_game::screen
