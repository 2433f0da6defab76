// The match screen's frame of a local two-squad match in its Command phase, drawn in a window
// and written as match_frame.png.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "../match_fixture.hpp"
#include "match_screen.hpp"
#include "window_fixture.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/board/refresh.hpp"
#include "zorv_game/screen/match/driver.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/hud/frame.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;

using testing::byte;

// Every robot placed by the computer, as the fixture's practice board has it.
rules::Match placed(rules::Match m) {
    while (m.phase == rules::Phase::Deploy) {
        const auto p = zorv_rules::ai::fallback::placement(m);
        if (!p || !m.place(p->robot, p->x, p->y)) break;
    }
    return m;
}

// Opens the frame of the State's match with the board fitted and its panels built, and writes
// the picture.
testing::Picture draw_frame(State state, const std::string& file, std::uint32_t width = 1540) {
    testing::WindowHarness window(width, 980);
    EXPECT_TRUE(window.opened());
    if (!window.opened()) return {};
    auto& world = window.world();
    testing::open_match_screen(window, std::move(state));
    window.app.add_systems(engine::Update, engine::chain(fit_board, hud::measure_strip, hud::refresh_panels, paint_tiles));
    window.app.update();  // lays the frame out, so the board fits and the strip is measured next
    window.app.update();
    window.app.update();  // the dock in the measured room
    EXPECT_EQ(hud::dock_room(world.resource<hud::StripWidth>().value), hud::dock_room(static_cast<float>(width) - 324.0f));
    return window.capture(file);
}

TEST(MatchFramePicture, LocalTwoSquadMatchInCommand) {
    State state = testing::showing(testing::deployed());
    ASSERT_EQ(state.match.phase, rules::Phase::Command);
    const testing::Picture picture = draw_frame(std::move(state), "match_frame.png");
    ASSERT_FALSE(picture.rgba.empty());
    // Left of the order strip, inside the root's padding: the screen fill.
    const std::uint8_t* fill = picture.at(5, 500);
    EXPECT_EQ(fill[0], byte(hud::SCREEN_FILL.r));
    EXPECT_EQ(fill[1], byte(hud::SCREEN_FILL.g));
    EXPECT_EQ(fill[2], byte(hud::SCREEN_FILL.b));
    // Inside the order strip: panel green.
    const std::uint8_t* strip = picture.at(800, 20);
    EXPECT_LE(std::abs(strip[1] - byte(PANEL_GREEN.g)), 1);
}

TEST(MatchFramePicture, SixSquadRosters) {
    State state;
    state.match = placed(rules::Match::with_terrain(rules::Map::WildTundra, 12, 12, {}, 6));
    state.schemes = default_schemes(6);
    state.names = {"RUST", "", "TIDE"};
    state.match.energy = {3, 1, 4, 1, 5, 9};
    state.focused = rules::Unit::robot(4);
    const testing::Picture picture = draw_frame(std::move(state), "rosters.png");
    ASSERT_FALSE(picture.rgba.empty());
}

TEST(MatchFramePicture, DockAtTheThreeRooms) {
    const std::uint32_t widths[] = {1000, 1300, 1700};
    for (std::size_t room = 0; room < 3; ++room) {
        State state = testing::showing(testing::deployed());
        state.focused = rules::Unit::robot(testing::first_free(state.match));
        const testing::Picture picture = draw_frame(std::move(state), fmt::format("dock_room_{}.png", room), widths[room]);
        ASSERT_FALSE(picture.rgba.empty());
    }
}

TEST(MatchFramePicture, ActionQueueDuringResolution) {
    State state;
    state.match = placed(rules::Match::with_terrain(rules::Map::EvergreenForest, 10, 10, {}, 4));
    state.schemes = default_schemes(4);
    rules::Match& m = state.match;
    m.phase = rules::Phase::Resolving;
    m.order = {0, 1, 2, 3};
    m.slot = 4;
    m.commands.clear();
    m.actions.clear();
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const std::size_t robot = slot * 3;
        m.commands.push_back(rules::CommandSlot{.robot = robot, .action = rules::Ability::lane(rules::Direction::East)});
        m.actions.push_back(rules::QueuedAction{rules::Unit::robot(robot), rules::Ability::lane(rules::Direction::East), slot});
    }
    m.resolution = 3;
    combat::Volley volley;
    volley.attacker = rules::Unit::robot(6);
    volley.kind = rules::UnitKind{static_cast<std::uint8_t>(m.robots[6].kind)};
    volley.team = m.robots[6].team;
    volley.direction = rules::Direction::East;
    state.volley = volley;
    const testing::Picture picture = draw_frame(std::move(state), "action_queue.png");
    ASSERT_FALSE(picture.rgba.empty());
}

// A robot knocked out this round must redeploy: the callout over the board, clear of the turn
// banner, with its words on a fill. Written as redeploy_callout.png.
TEST(MatchFramePicture, RedeployCalloutOverTheBoard) {
    State state = testing::showing(testing::deployed());
    const rules::Team squad = state.match.active_team();
    std::size_t fallen = 0;
    while (state.match.robots[fallen].team != squad) ++fallen;
    rules::Bot& bot = state.match.robots[fallen];
    bot.hp = 0;
    bot.position.reset();
    bot.respawn_round = state.match.round;
    ASSERT_TRUE(state.match.can_redeploy(fallen));

    testing::WindowHarness window(1540, 980);
    ASSERT_TRUE(window.opened());
    testing::open_match_screen(window, std::move(state));
    window.app.add_message<RedeployCalled>();
    window.app.init_resource<Hover>();
    window.app.init_resource<AreaShown>();
    window.app.add_systems(engine::Update, engine::chain(lead_with_redeploy, fit_board, hud::measure_strip,
                                                         hud::refresh_panels, refresh_board, paint_tiles));
    window.app.update();
    window.app.update();
    window.app.update();
    const testing::Picture picture = window.capture("redeploy_callout.png");
    ASSERT_FALSE(picture.rgba.empty());
    auto& world = window.world();
    const auto callouts = engine::query<engine::Entity, const RedeployCallout&>(world);
    ASSERT_EQ(callouts.count(), 1u);
    for (auto [callout, marker] : callouts) {
        const auto& node = *world.get<ui::ComputedNode>(callout);
        const auto& at = world.get<ui::UiGlobalTransform>(callout)->value;
        // Inside the callout, beside its words: the panel's fill, not the board.
        const std::uint8_t* fill = picture.at(static_cast<std::uint32_t>(at.tx + node.size.x / 2.0f - 6.0f),
                                              static_cast<std::uint32_t>(at.ty + node.size.y / 2.0f - 6.0f));
        EXPECT_LE(std::abs(fill[0] - byte(PANEL_GREEN.r)), 1);
        EXPECT_LE(std::abs(fill[1] - byte(PANEL_GREEN.g)), 1);
        EXPECT_LE(std::abs(fill[2] - byte(PANEL_GREEN.b)), 1);
    }
}

}  // namespace
}  // namespace zorv_game::screen
