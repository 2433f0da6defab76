// The kit's panel, buttons, chip and label drawn in a window and written as kit.png.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "window_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using hud::ButtonTone;

using testing::byte;

// Draws a panel of controls, writes the picture, then checks one pixel of each button against the
// fill of its tone. The build keeps the entities of the three buttons, and after the capture their
// computed size and position tell where to look. The buttons have to be stored in the order of
// hud::TONES, because one index serves both.
TEST(KitPicture, PanelWithThreeButtonTonesChipAndLabel) {
    testing::WindowHarness window;
    ASSERT_TRUE(window.opened());
    // Filled inside the build callback and read after the capture, so the array has to outlive
    // both.
    std::array<engine::Entity, 3> buttons;
    window.build([&](engine::ChildSpawner& screen) {
        ui::Node layout;
        layout.position = engine::layout::PositionType::Absolute;
        layout.inset.left = px(80);
        layout.inset.top = px(80);
        layout.direction = engine::layout::FlexDirection::Column;
        layout.row_gap = px(12);
        layout.padding = engine::layout::Sides::all(px(16));
        layout.align_items = engine::layout::Align::Start;
        const hud::Panel panel = hud::panel_with(layout, PANEL_BEVEL);
        // panel_with only returns the panel's parts; they have to be spawned together here for the
        // fill, borders, radius and shadow to show.
        screen.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
            .with_children([&](engine::ChildSpawner& inside) {
                hud::title_text(inside, "ROUND 3 / 10", 18.0f, GOLD_INK);
                buttons[0] = hud::spawn_button(inside, "SEARCH FOR MATCH", std::nullopt, Action::SearchForMatch(),
                                               ButtonTone::Primary, "RETURN", 44.0f);
                buttons[1] = hud::spawn_button(inside, "BACK", std::nullopt, Action::Cancel(), ButtonTone::Secondary,
                                               "ESC", 36.0f);
                buttons[2] = hud::spawn_button(inside, "DELETE 2 SQUADS", std::nullopt, Action::ConfirmDelete(),
                                               ButtonTone::Danger, "DEL", 36.0f);
                hud::chip(inside, "HOST", READY_GREEN);
                hud::disabled_button(inside, "LOADING...", 36.0f);
                text(inside, "Labels come in capitals; explanations are sentences.", 12.0f, SAGE_INK);
            });
    });
    const testing::Picture picture = window.capture("kit.png");

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto* computed = window.world().get<ui::ComputedNode>(buttons[i]);
        const auto* global = window.world().get<ui::UiGlobalTransform>(buttons[i]);
        // Stops the test before a missing component is dereferenced. The sizes are read only after
        // the capture, when the layout has been computed.
        ASSERT_TRUE(computed && global);
        // Inside the border, left of the label: the tone's fill.
        const auto x = static_cast<std::uint32_t>(global->value.tx - computed->size.x / 2 + 5);
        // The transform gives the button's centre. A button 200 wide and centred at x 180 is
        // therefore sampled at 180 - 100 + 5 = 85, on its middle row.
        const auto y = static_cast<std::uint32_t>(global->value.ty);
        const Color fill = hud::TONES[i].fill;
        const std::uint8_t* p = picture.at(x, y);
        // The bytes are widened to int before the subtraction, so a darker pixel gives a negative
        // difference and does not wrap. One step of difference is allowed for rounding.
        EXPECT_LE(std::abs(p[0] - byte(fill.r)), 1) << "tone " << i;
        EXPECT_LE(std::abs(p[1] - byte(fill.g)), 1) << "tone " << i;
        EXPECT_LE(std::abs(p[2] - byte(fill.b)), 1) << "tone " << i;
    }
}

}  // namespace
}  // namespace zorv_game::screen
