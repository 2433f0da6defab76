// A settings-style menu column holding a picker, a checkbox, a tab bar with counts and the
// history back bar, scrolled by two wheel notches, written as menu_widgets.png.

#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/hud/pickers.hpp"
#include "zorv_game/screen/history/view.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/widgets/tabs.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

// Builds one scrollable column out of several menu widgets and checks that mouse wheel events move
// it. The widgets are spawned once, a first frame lays them out, and two wheel messages are then
// written for the next frame's scroll system to read. The offset is checked by number, while the
// picture is only written out.
TEST(WidgetsPicture, ScrolledMenuColumn) {
    testing::WindowHarness window(900, 600);
    ASSERT_TRUE(window.opened());
    // These resources go in before the first update, which is when scroll_menus first runs.
    window.app.init_resource<scroll::MenuScrolled>();
    window.app.insert_resource(title::Screen::Settings);
    window.app.insert_resource(hangar::Hangar{});
    window.app.add_systems(engine::Update, scroll::scroll_menus);
    window.build([&](engine::ChildSpawner& screen) {
        ui::Node column;
        column.width = px(480);
        column.padding.left = px(40);
        ui::Node content;
        content.row_gap = px(16);
        scroll::scroll_column(screen, 0, column, content, [](engine::ChildSpawner& c) {
            // No click is sent in this test, so the actions given to the widgets are never carried
            // out. LOCKED has none at all, which shows an option that can't be chosen.
            const hud::PickerOption sizes[] = {{"SMALL", Action::SetRows(7)}, {"MEDIUM", Action::SetRows(9)},
                                               {"LARGE", Action::SetRows(11)}, {"LOCKED", std::nullopt}};
            hud::picker(c, "BOARD SIZE", "Bigger boards suit more squads.", sizes, 1);
            hud::checkbox(c, "NEUTRAL CREATURES", true, Action::SetRows(1));
            hud::checkbox(c, "TOWERS", false, Action::SetRows(0));
            // The three tabs cover a tab without a count, one with a two-digit count and one whose
            // count is 0.
            tabs::page_tabs(c, {{std::nullopt, Action::SetRows(1), "BOTS", true},
                                {12, Action::SetRows(2), "SQUADS", false},
                                {0, Action::SetRows(3), "PILOT", false}});
            // Three default matches marked as listed are enough for the back bar, with no saved
            // files read.
            history::HistoryView three_saved;
            three_saved.saved.matches.resize(3);
            three_saved.saved.listed = true;
            hud::back_bar_with(c, three_saved);
            // Lengthens the column so there is something to scroll. Rows 0, 2 and 4 are ticked,
            // the others are not.
            for (int i = 0; i < 6; ++i) hud::checkbox(c, "MORE ROWS BELOW", i % 2 == 0, Action::SetRows(i));
        });
    });
    window.app.update();  // lay out
    // The messages are written straight into the world's queue, so no SDL event is needed.
    auto& wheel = window.world().resource_mut<engine::Messages<engine::input::MouseWheel>>().get();
    wheel.write({0, engine::input::ScrollUnit::Line, 0.0f, -1.0f});
    wheel.write({0, engine::input::ScrollUnit::Line, 0.0f, -1.0f});
    window.app.update();
    // Two notches of one line each add up to 96 px, which is 48 px a line. A negative wheel y
    // makes the offset grow.
    EXPECT_EQ(window.world().resource<scroll::MenuScrolled>().offsets[0], 96.0f);
    window.capture("menu_widgets.png");
}

}  // namespace
}  // namespace zorv_game::screen
