// The link badge of a signed-in player in a lobby whose link is reconnecting, drawn in a
// window, written as link_badge.png and compared with the reviewed golden image.

#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/online/link.hpp"

namespace zorv_game::screen::online {
namespace {

TEST(LinkBadgePicture, SignedInOnTheLobbyPage) {
    testing::WindowHarness window(480, 120, {0.2f, 0.2f, 0.25f, 1.0f});
    ASSERT_TRUE(window.opened());
    auto& world = window.world();
    world.insert_resource(window.sprites());
    auto t = Online::for_tests();
    auto status = std::make_shared<net::live::StatusCell>();
    net::live::set(*status, net::live::LinkStatus::reconnecting(2));
    t.online.lobby_link = net::live::LiveLink::with_status(status);
    t.online.profile = zorv_server_api::Profile{};
    t.online.profile->handle = "straße élan";
    t.online.profile->coins = 1250;
    world.insert_resource(std::move(t.online));
    world.insert_resource(title::Screen::Lobby);
    window.app.add_systems(engine::Startup, spawn_indicator);
    window.app.add_systems(engine::Update, show_link);
    window.app.update();  // the badge is spawned; the capture lays it out and draws it
    const testing::Picture picture = window.capture("link_badge.png");
    testing::expect_golden(picture, 0, 0, 480, 80, "link_badge.png");
}

}  // namespace
}  // namespace zorv_game::screen::online
