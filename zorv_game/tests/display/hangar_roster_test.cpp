// A roster column of an owned, a drafted and a locked robot under the open sort menu, compared
// with the reviewed hangar_roster.png.

#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/widgets/controls.hpp"

namespace zorv_game::screen {
namespace {

namespace api = zorv_server_api;

// Draws four roster rows in a panel under a sort control and compares the window with the golden
// image. The helper gives each robot the same health, move and damage, so the rows differ only in
// id, name, stars, price and the arguments passed to bot_row. An empty price is distinct from a
// price of 0, and both occur here.
api::BotDefinition bot(std::string id, std::string name, double stars, std::optional<std::int32_t> price) {
    api::BotDefinition d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.stars = stars;
    d.health = 4;
    d.move = 3;
    d.attack.damage = 2;
    d.price = price;
    return d;
}

TEST(HangarRosterPicture, RowsUnderTheOpenSortMenu) {
    testing::WindowHarness window(420, 560);
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();
    const auto colours = palette::scheme_of("sky", "lilac");
    hangar::Hangar page;
    page.menu = hangar::Menu::Sort;
    // This affects nothing about the row order, which is simply the order of the calls below. With
    // every robot's move at 3, the key could not tell them apart anyway.
    page.sort = {hangar::SortKey::Move, true};
    window.build([&](engine::ChildSpawner& screen) {
        engine::ui::Node column;
        column.width = engine::layout::px(330);
        column.padding = engine::layout::Sides::all(engine::layout::px(20));
        column.direction = engine::layout::FlexDirection::Column;
        column.row_gap = engine::layout::px(14);
        hud::spawn_panel(screen, column, PANEL_BEVEL).with_children([&](engine::ChildSpawner& inside) {
            hangar::menu_control(inside, page, hangar::Menu::Sort, sprites);
            hangar::bot_row(inside, 0, 0, bot("punch", "Punch bot", 3.5, 0), true, true, colours, sprites);
            // The drafted robot: the only row whose third argument is not 0.
            hangar::bot_row(inside, 1, 2, bot("cannon", "Cannon bot", 2.0, 0), true, false, colours, sprites);
            // This locked robot has a price of 260, while the next one is locked with no price at
            // all, so both cases are in the picture.
            hangar::bot_row(inside, 2, 0, bot("laser", "Laser bot", 4.5, 260), false, false, colours, sprites);
            hangar::bot_row(inside, 3, 0, bot("air", "Air bot", 1.0, std::nullopt), false, false, colours, sprites);
        });
    });
    const auto picture = window.capture("hangar_roster.png");
    testing::expect_golden(picture, 0, 0, 420, 560, "hangar_roster.png");
}

}  // namespace
}  // namespace zorv_game::screen
