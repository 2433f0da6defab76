// The main menu of a signed-in player seated in a lobby, with the lobby button focused,
// written as main_menu.png and compared with the reviewed picture.

#include <gtest/gtest.h>

#include "longest_menu.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/title/menu.hpp"

namespace zorv_game::screen::title {
namespace {

TEST(MainMenuPicture, SignedInWithALobby) {
    testing::WindowHarness window;
    ASSERT_TRUE(window.opened());
    auto session = online::Online::for_tests();
    online::Online& online = session.online;
    testing::show_everything_on_the_menu(online);
    MenuView view;
    view.focused = MenuItem::Lobby;
    window.build([&](engine::ChildSpawner& screen) {
        engine::ui::Node host = host_layout(Screen::Title);
        screen.spawn(host).with_children([&](engine::ChildSpawner& inside) { title_page(inside, view, online); });
    });
    const testing::Picture picture = window.capture("main_menu.png");
    testing::expect_golden(picture, 0, 100, 380, 860, "main_menu.png");
}

}  // namespace
}  // namespace zorv_game::screen::title
