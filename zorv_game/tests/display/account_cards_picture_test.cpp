// The sign-in card, the profile card and the settings sidebar of a signed-in player side by
// side, written as account_cards.png and compared with the reviewed picture.

#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/account/cards.hpp"
#include "zorv_game/screen/title/settings.hpp"

namespace zorv_game::screen {
namespace {

TEST(AccountCardsPicture, CardsAndSidebar) {
    testing::WindowHarness window;
    ASSERT_TRUE(window.opened());
    // The reference below points into the session, which therefore has to stay alive until the
    // picture is taken.
    auto session = online::Online::for_tests();
    online::Online& online = session.online;
    online.notice = "That email and password do not match an account.";
    // The profile is optional and starts empty, so it has to be created before its fields can be
    // set.
    online.profile.emplace();
    online.profile->defaultAiDifficulty = "expert";
    online.profile->defaultAiSquad = "own";
    online.profile->showTutorial = true;
    account::Form form;
    form.email = "pilot@example.org";
    form.password = auth_api::Secret("hunter2");
    form.handle = "Night_Owl";
    form.focus = account::PASSWORD;
    form.primary = 1;
    form.secondary = 3;
    // Built with their defaults here instead of being loaded, so the sidebar does not depend on
    // preferences stored on the machine.
    const audio::Mixer mixer;
    const demo::Demo demo;
    const device::BoardLabels labels;
    window.build([&](engine::ChildSpawner& screen) {
        engine::ui::Node row;
        row.padding = engine::layout::Sides::all(engine::layout::px(32));
        row.column_gap = engine::layout::px(24);
        // Start alignment leaves each card at its own height. Stretching would pull them all to
        // the tallest and hide a change in a card's own layout.
        row.align_items = engine::layout::Align::Start;
        screen.spawn(row).with_children([&](engine::ChildSpawner& inside) {
            account::sign_in_card(inside, form, online);
            account::profile_card(inside, form, online);
            title::settings_sidebar(inside, mixer, online, demo, labels);
        });
    });
    const testing::Picture picture = window.capture("account_cards.png");
    // Only the top left 1300 by 560 pixels are compared, while the written file holds the whole
    // capture.
    testing::expect_golden(picture, 0, 0, 1300, 560, "account_cards.png");
}

}  // namespace
}  // namespace zorv_game::screen
