// The robot details of one robot, owned and locked, and the unlock celebration card at its
// last star step, compared with the reviewed hangar_details.png and unlock_celebration.png.

#include <gtest/gtest.h>

#include "engine/time.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/hangar/details.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace api = zorv_server_api;
namespace ui = engine::ui;
using engine::layout::px;

// Draws one robot's details side by side as owned and locked, then its unlock celebration, and
// compares each with a golden image. Both tests take their robot from frost_cannon and share these
// colours. Each sets a time step of zero, so the app's updates do not move the animations and the
// pictures repeat; the celebration test then advances the time itself.
const palette::ColorScheme kColours{zorv_rules::palette::PRIMARY[1], zorv_rules::palette::SECONDARY[2]};

// A freezing lane cannon at 3.5 stars for 6 coins, owned or not.
api::Hangar frost_cannon(bool owned) {
    api::BotDefinition d;
    d.id = "frost_cannon";
    d.name = "Frost Cannon Bot";
    d.stars = 3.5;
    d.price = 6;
    d.health = 4;
    d.move = 3;
    d.attack.damage = 2;
    d.attack.push = 1;
    d.attack.debuff = "frozen";
    d.attack.pattern.type = "directional";
    d.attack.pattern.maxRange = 3;
    api::Hangar h;
    h.catalog = {d};
    // Ownership is an entry in bots, separate from the catalogue. The locked record has the same
    // definition and an empty bots list.
    if (owned) h.bots.push_back(api::Bot{"frost_cannon", "", "b1"});
    return h;
}

// Only the width is fixed; the height follows from the content.
ui::Node column_of(float width) {
    ui::Node n;
    n.width = px(width);
    n.direction = engine::layout::FlexDirection::Column;
    return n;
}

TEST(HangarShopPicture, OwnedAndLockedDetails) {
    screen::testing::WindowHarness window(1200, 940);
    ASSERT_TRUE(window.opened());
    window.app.insert_resource(engine::TimeStep{engine::Duration{0}});  // a stopped clock
    const Sprites sprites = window.sprites();
    auto session = online::Online::for_tests();
    // The profile has to exist before its coins can be written.
    session.online.profile.emplace();
    // Two coins short of the robot's price of 6, so the locked panel shows a robot the player
    // cannot afford.
    session.online.profile->coins = 4;
    const api::Hangar owned = frost_cannon(true), locked = frost_cannon(false);
    const Hangar page;
    window.build([&](engine::ChildSpawner& screen) {
        ui::Node row;
        row.padding = engine::layout::Sides::all(px(20));
        row.column_gap = px(20);
        // Keeps each panel at its own height; stretching would make the shorter one as tall as the
        // other.
        row.align_items = engine::layout::Align::Start;
        screen.spawn(row).with_children([&](engine::ChildSpawner& inside) {
            inside.spawn(column_of(560)).with_children([&](engine::ChildSpawner& c) {
                details_panel(c, owned, session.online, kColours, page, sprites, false);
            });
            inside.spawn(column_of(560)).with_children([&](engine::ChildSpawner& c) {
                details_panel(c, locked, session.online, kColours, page, sprites, false);
            });
        });
    });
    const auto picture = window.capture("hangar_details.png");
    screen::testing::expect_golden(picture, 0, 0, 1200, 940, "hangar_details.png");
}

TEST(HangarShopPicture, CelebrationAtItsLastStarStep) {
    screen::testing::WindowHarness window(400, 560);
    ASSERT_TRUE(window.opened());
    window.app.insert_resource(engine::TimeStep{engine::Duration{0}});  // moved by hand below
    // The sprites go into the world here because the card below borrows them from there, so this
    // has to come before the build.
    window.world().insert_resource(window.sprites());
    const auto record = frost_cannon(true);
    Hangar page;
    page.celebration = Celebration{"frost_cannon", 10, 4, 0.0f};
    // Inserted once the celebration is set, so that animate_unlock finds it from its first run.
    window.world().insert_resource(page);
    window.app.add_systems(engine::Update, engine::chain(animate_unlock));
    window.build([&](engine::ChildSpawner& screen) {
        ui::Node card;
        card.direction = engine::layout::FlexDirection::Column;
        card.align_items = engine::layout::Align::Center;
        card.padding = engine::layout::Sides::all(px(20));
        card.row_gap = px(12);
        hud::spawn_panel(screen, card, PANEL_BEVEL).with_children([&](engine::ChildSpawner& inside) {
            celebration(inside, record.catalog[0], *page.celebration, kColours, window.world().resource<Sprites>());
        });
    });
    // One update at time zero, with the card already spawned, before the clock is moved.
    window.app.update();
    // Midway into the step 19/12, where the last star has settled at full scale.
    window.world().resource_mut<engine::Time>().write().advance(engine::from_seconds(19.0 / 12.0 + 0.04));
    // The clock now stands near 1.583 + 0.04 = 1.623 seconds. The next twelfth begins at 1.667, so
    // the moment is about 0.04 from either edge and a rounding error cannot tip it into a
    // neighbouring step. The zero time step holds it there while the picture is taken.
    const auto picture = window.capture("unlock_celebration.png");
    screen::testing::expect_golden(picture, 0, 0, 400, 560, "unlock_celebration.png");
}

}  // namespace
}  // namespace zorv_game::screen::hangar
