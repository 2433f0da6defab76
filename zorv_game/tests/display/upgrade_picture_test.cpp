// The upgrade screen of a two-squad match in its Upgrade phase, before and after buying a node
// through the match screen's action handler, written as upgrade_screen.png and
// upgrade_screen_bought.png; and the dock's unit card beside it.

#include <gtest/gtest.h>

#include "match_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/dock/abilities.hpp"
#include "zorv_game/screen/dock/unit_card.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/match/orders.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/hud/upgrades.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

// Draws the upgrade screen beside a dock panel, lets a robot buy a node, and draws both again.
// show() empties the window's root and rebuilds everything from the state it is given, so it has
// to be called again after a change for the picture to follow. The purchase goes through
// apply_action, which alters the state in place. The energy and the tree are then checked on that
// state, while the two pictures are written without being compared.
void show(testing::WindowHarness& window, const State& state, const Sprites& sprites) {
    window.world().despawn_descendants(window.root);
    window.build([&](engine::ChildSpawner& screen) {
        ui::Node layer;
        layer.position = engine::layout::PositionType::Absolute;
        layer.inset.left = px(40);
        layer.inset.top = px(40);
        layer.width = px(1100);
        layer.height = px(900);
        screen.spawn(layer).with_children([&](engine::ChildSpawner& l) { upgrades::upgrade_screen(l, state, sprites); });
        ui::Node dock;
        dock.position = engine::layout::PositionType::Absolute;
        // The layer ends at 40 + 1100 = 1140, so the dock starts 30 px to its right and ends at
        // 1510, inside the 1540 px window.
        dock.inset.left = px(1170);
        dock.inset.top = px(40);
        dock.width = px(340);
        dock.padding = engine::layout::Sides::all(px(10));
        dock.direction = engine::layout::FlexDirection::Column;
        dock.row_gap = px(8);
        const hud::Panel panel = hud::panel_with(dock, PANEL_BEVEL);
        screen.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
            .with_children([&](engine::ChildSpawner& d) {
                // The card gets a box of fixed height. The ability rows are spawned straight into
                // the dock and follow it in the column, 8 px below.
                ui::Node card;
                card.height = px(110);
                d.spawn(card).with_children([&](engine::ChildSpawner& c) {
                    dock::unit_card(c, state, sprites, false, 0, dock::CardMode::Deploy);
                });
                dock::abilities(d, state, sprites, false, 0);
            });
    });
}

TEST(UpgradePicture, BeforeAndAfterAPurchase) {
    testing::WindowHarness window;
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();

    State s = testing::showing(testing::deployed());
    s.match.phase = rules::Phase::Upgrade;
    s.match.round = 2;
    // One entry per squad, so the lookup by squad below stays in range.
    s.match.energy.assign(s.match.turns.size(), 3);
    s.upgrades_shown = true;
    // Robot 0 is the one the dock shows, so its Shield gives the ability rows a status line to
    // draw.
    s.match.robots[0].buff = rules::Buff::Shield;
    // Starts at 1, which leaves squad 0 as the one squad whose autoplay flag isn't set here.
    for (std::size_t t = 1; t < s.match.turns.size(); ++t) s.autoplay.flags[t] = true;
    // Both results are dereferenced directly, so the setup above must leave a squad and a robot to
    // upgrade.
    const rules::Team squad = *s.upgrade_team();
    const std::size_t robot = *s.upgrade_robot(squad);

    show(window, s, sprites);
    window.capture("upgrade_screen.png");
    // Read before the action, because the purchase lowers this same entry.
    const std::uint32_t before = s.match.energy[squad];
    apply_action(s, Action::BuyUpgrade(robot, 0));
    // The cost is looked up for the robot's own kind. Starting from 3, a node that costs 1 would
    // leave 2.
    EXPECT_EQ(s.match.energy[squad], before - rules::node(s.match.robots[robot].kind, 0).cost);
    EXPECT_EQ(tree::AttributeTree::of_match(s, robot, true).nodes[0].state, tree::NodeState::Owned);
    show(window, s, sprites);
    window.capture("upgrade_screen_bought.png");
}

}  // namespace
}  // namespace zorv_game::screen
