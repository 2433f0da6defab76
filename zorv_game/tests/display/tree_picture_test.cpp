// The dock's attribute tree of a PUNCH BOT with one owned and one available node, at the dock's
// two scales and the upgrade screen's, and the tooltip panel of STORM BOT, written as
// attribute_tree.png.

#include <gtest/gtest.h>

#include "engine/assets.hpp"
#include "match_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"
#include "zorv_game/screen/widgets/tree.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

// Draws the attribute tree and the tooltip side by side in one window so that their looks can be
// judged from a single picture. The match state is edited first and the tree is then read from it.
// After that, five panels are spawned under the window's root, each an absolutely placed column
// from placed() with 8 px of padding. Three of them hold the same tree at scales 2, 3 and 0, and
// two hold tooltips. The test itself checks the window and the picture's width, not the pixels.
ui::Node placed(float left, float top, float width) {
    ui::Node n;
    n.position = engine::layout::PositionType::Absolute;
    n.inset.left = px(left);
    n.inset.top = px(top);
    n.width = px(width);
    n.padding = engine::layout::Sides::all(px(8));
    n.direction = engine::layout::FlexDirection::Column;
    return n;
}

TEST(TreePicture, DockScalesUpgradeScaleAndTooltip) {
    testing::WindowHarness window;
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();

    State s = testing::showing(testing::deployed());
    rules::Bot& bot = s.match.robots[0];
    bot.kind = rules::Kind::Punch;
    bot.upgrades = 1u << 0;  // +1 HEALTH owned; BRACE (cost 1) available
    // Gives the list one entry per squad before it is indexed by team below. The other squads stay
    // at 0, and the single point matches BRACE's cost of 1.
    s.match.energy.assign(s.match.turns.size(), 0);
    s.match.energy[bot.team] = 1;
    // Taken after the edits above, so the kind, the owned node and the energy are in place when
    // the match is read.
    const tree::AttributeTree tree = tree::AttributeTree::of_match(s, 0, true);

    window.build([&](engine::ChildSpawner& screen) {
        // Left edge and scale. Scale 2 gets 280 px starting at 40, so it ends short of the second
        // panel at 360.
        const std::pair<float, std::uint8_t> docks[] = {{40.0f, 2}, {360.0f, 3}};
        for (const auto& [left, scale] : docks) {
            const hud::Panel panel = hud::panel_with(placed(left, 40, scale == 2 ? 280.0f : 220.0f), PANEL_BEVEL);
            screen.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
                .with_children([&](engine::ChildSpawner& inside) { tree.spawn(inside, sprites, scale); });
        }
        // Sits below the dock panels and stops short of the tooltips: 40 + 760 = 800, and they
        // start at 900.
        const hud::Panel wide = hud::panel_with(placed(40, 320, 760), PANEL_BEVEL);
        screen.spawn(wide.node, wide.fill, wide.borders, wide.radius, wide.shadow)
            .with_children([&](engine::ChildSpawner& inside) { tree.spawn(inside, sprites, 0); });
        const hud::Panel tip = hud::panel_with(placed(900, 40, tooltip::PANEL_WIDTH), PANEL_BEVEL);
        screen.spawn(tip.node, tip.fill, tip.borders, tip.radius, tip.shadow).with_children([&](engine::ChildSpawner& inside) {
            tooltip::fill(inside, tooltip::Tooltip::kind(rules::Kind::Storm), sprites);
        });
        // The same panel filled from plain text, here the tip of the tree's node 3, to set beside
        // the tooltip made from a kind.
        const hud::Panel text_tip = hud::panel_with(placed(900, 220, tooltip::PANEL_WIDTH), PANEL_BEVEL);
        screen.spawn(text_tip.node, text_tip.fill, text_tip.borders, text_tip.radius, text_tip.shadow)
            .with_children([&](engine::ChildSpawner& inside) { tooltip::fill(inside, tooltip::Tooltip::text(tree.tip(3)), sprites); });
    });
    window.app.update();
    const testing::Picture picture = window.capture("attribute_tree.png");
    // 1540 is the harness's default width, so a change of that default has to be made here too.
    ASSERT_EQ(picture.width, 1540u);
}

}  // namespace
}  // namespace zorv_game::screen
