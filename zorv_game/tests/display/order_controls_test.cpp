// The order controls of a PUSH BOT attacking and of a STORM BOT picking a tile, roomy and
// compact, drawn in a window and written as order_controls.png.

#include <gtest/gtest.h>

#include "../board/open_board.hpp"
#include "../match_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/phase_controls.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

// Prepares a match state with one robot selected and in attack mode, then draws its order controls
// in four panels: each of two robot kinds, first roomy and then compact. The states are built
// before the window's content and only read while it is spawned. The capture is checked for being
// non-empty, not against a stored picture.
State attacking(rules::Kind kind) {
    State s = testing::showing(testing::open_board(kind, {2, 2}, std::nullopt));
    s.match.phase = rules::Phase::Command;
    // The drawing below asks for robot 0 as well, so the selection and the robot passed in have to
    // stay the same.
    s.select(0);
    s.attack_mode = true;
    return s;
}

TEST(OrderControlsPicture, PushAndStormRoomyAndCompact) {
    testing::WindowHarness window(1100, 700);
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();
    const State push = attacking(rules::Kind::Push);
    const State storm = attacking(rules::Kind::Storm);
    window.build([&](engine::ChildSpawner& screen) {
        ui::Node list;
        list.direction = engine::layout::FlexDirection::Column;
        list.row_gap = px(12);
        list.padding = engine::layout::Sides::all(px(20));
        screen.spawn(list).with_children([&](engine::ChildSpawner& rows) {
            for (const State* s : {&push, &storm})
                for (const bool compact : {false, true}) {
                    ui::Node box;
                    box.width = px(compact ? 400 : 1000);
                    // Four such heights, three gaps of 12 and 20 of padding at both ends add up to
                    // 660 of the window's 700.
                    box.height = px(146);
                    box.padding = engine::layout::Sides::all(px(10));
                    const hud::Panel panel = hud::panel_with(box, PANEL_BEVEL);
                    rows.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
                        .with_children([&](engine::ChildSpawner& p) {
                            // Only the compact flag changes between panels; the dock room stays
                            // Regular even in the narrow one.
                            dock::order_controls(p, *s, sprites, s->match.robot(0), {compact, dock::DockRoom::Regular});
                        });
                }
        });
    });
    const testing::Picture picture = window.capture("order_controls.png");
    EXPECT_FALSE(picture.rgba.empty());
}

}  // namespace
}  // namespace zorv_game::screen
