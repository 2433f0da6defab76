// The in-match menu over a lobby match, normal and confirmation views, beside the match bar,
// written as in_match_menu.png; and a settings-style column of a star row, a segmented row and
// a rail, written as sliders.png; each compared with its reviewed picture.

#include <gtest/gtest.h>

#include "match_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/menu.hpp"
#include "zorv_game/screen/widgets/slider.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

// Draws hand-placed panels of match and settings widgets and compares each capture with a stored
// picture. Every panel gets an absolutely positioned layout, is spawned with the bevelled panel
// look and is then filled by a callback, so panels do not push one another about. The coordinates
// are part of the expected pictures: moving or resizing a panel changes the comparison.
ui::Node box(float left, float top, float width, float gap, bool column) {
    ui::Node n;
    n.position = engine::layout::PositionType::Absolute;
    n.inset.left = px(left);
    n.inset.top = px(top);
    n.width = px(width);
    n.padding = engine::layout::Sides::all(px(10));
    n.direction = column ? engine::layout::FlexDirection::Column : engine::layout::FlexDirection::Row;
    n.align_items = column ? engine::layout::Align::Stretch : engine::layout::Align::Center;
    n.row_gap = px(gap);
    n.column_gap = px(gap);
    return n;
}

// The callback runs while the panel's children are being spawned, so what it captures by reference
// need only outlive the build call.
void panel(engine::ChildSpawner& screen, ui::Node layout, const std::function<void(engine::ChildSpawner&)>& fill) {
    const hud::Panel p = hud::panel_with(layout, PANEL_BEVEL);
    screen.spawn(p.node, p.fill, p.borders, p.radius, p.shadow).with_children(fill);
}

TEST(MenuPicture, NormalAndConfirmationViews) {
    testing::WindowHarness window(900, 600);
    ASSERT_TRUE(window.opened());
    State s = testing::showing(testing::deployed());
    s.online = online::OnlineMatch{};
    s.online->lobby_match = true;
    s.match.round = 3;
    s.match.settings.round_limit = 12;
    s.match.settings.score_to_win = 5;
    // Copied once the round and score settings are in place, so the two menus' states differ only
    // in the surrender question.
    State asked = s;
    asked.surrender_asked = true;
    window.build([&](engine::ChildSpawner& screen) {
        panel(screen, box(40, 30, 300, 12, false), [&](engine::ChildSpawner& bar) { hud::match_bar(bar, s.match); });
        panel(screen, box(40, 110, 256, 10, true),
              [&](engine::ChildSpawner& menu) { hud::match_menu(menu, s, true, false, audio::Mixer{.music = 7, .effects = 0}); });
        // Starts at 420 and is 256 wide, ending at 676, within the 700 pixels that are compared.
        panel(screen, box(420, 110, 256, 10, true),
              [&](engine::ChildSpawner& menu) { hud::match_menu(menu, asked, true, false, audio::Mixer{}); });
    });
    const testing::Picture picture = window.capture("in_match_menu.png");
    testing::expect_golden(picture, 0, 0, 700, 360, "in_match_menu.png");
}

TEST(MenuPicture, SliderKinds) {
    testing::WindowHarness window(700, 400);
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();
    window.build([&](engine::ChildSpawner& screen) {
        panel(screen, box(40, 40, 420, 14, true), [&](engine::ChildSpawner& column) {
            slider::Slider::stars("MINIMUM RATING", 7, 0, 10, Action::SetRows, sprites.icons.stars).spawn(column);
            slider::Slider rows;
            rows.label = "ROWS";
            // Eleven stops, 0 to 10 with both ends included.
            for (std::int32_t v = 0; v <= 10; ++v) rows.stops.push_back(v);
            rows.action = Action::SetRows;
            rows.value = 3;
            // Spawning consumes the slider, so every field has to be set before this.
            std::move(rows).spawn(column);
            slider::Slider timer;
            timer.label = "TURN TIMER";
            // Steps of 30 up to and including 600 make 21 stops; the value 90 below is the fourth,
            // after 0, 30 and 60.
            for (std::int32_t v = 0; v <= 600; v += 30) timer.stops.push_back(v);
            timer.format = slider::Slider::seconds;
            // All three sliders share one action, which does not matter here because the test
            // sends no input.
            timer.action = Action::SetRows;
            timer.value = 90;
            std::move(timer).with_note("AUTO").spawn(column);
        });
    });
    const testing::Picture picture = window.capture("sliders.png");
    testing::expect_golden(picture, 0, 0, 480, 240, "sliders.png");
}

}  // namespace
}  // namespace zorv_game::screen
