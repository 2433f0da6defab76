/*
 * Builds the button that opens and closes the upgrades, showing a label, the energy to spend and
 * its key. The upgrade screen itself spawns nothing here.
 */
#include "zorv_game/screen/upgrades.hpp"

#include "zorv_game/screen/hud.hpp"
#include "zorv_game/screen/hud/squads.hpp"

namespace zorv_game::screen::upgrades {
namespace ui = engine::ui;
using engine::layout::px;

void upgrade_screen(engine::ChildSpawner&, const State&, const Sprites&) {}

// The fixed height allows zero vertical padding, since the contents are centred.
void upgrade_button(engine::ChildSpawner& parent, const Sprites& sprites, std::uint32_t energy, float height) {
    ui::Node n;
    n.height = px(height);
    n.padding = engine::layout::Sides::axes(px(12), px(0));
    n.border = engine::layout::Sides::all(px(2));
    n.column_gap = px(8);
    // Keeps a crowded row from squeezing the button.
    n.shrink = 0.0f;
    n.align_items = engine::layout::Align::Center;
    constexpr Color DARK_GOLD = Color::srgb(0.22f, 0.16f, 0.05f);
    // The action component is also what the tutorial looks for: control_rect finds this button
    // through it when the hint says to click Upgrade.
    parent
        .spawn(n, ui::BackgroundColor{Color::srgb(0.38f, 0.3f, 0.1f)}, ui::BorderColor{GOLD_INK, DARK_GOLD, DARK_GOLD, GOLD_INK},
               ui::BorderRadius::all(3.0f), Button{}, Action::ToggleUpgrades())
        .with_children([&](engine::ChildSpawner& inside) {
            inside.spawn(ui::Node{}, ui::Text::plain("UPGRADE", 14.0f, CREAM_INK, DISPLAY_FONT));
            ui::Node amount;
            amount.column_gap = px(3.9f);
            amount.shrink = 0.0f;
            amount.align_items = engine::layout::Align::Center;
            inside.spawn(amount).with_children([&](engine::ChildSpawner& a) { hud::energy_amount(a, sprites, 13.0f, energy); });
            hud::keycap(inside, "U");
        });
}

}  // namespace zorv_game::screen::upgrades
