// The matchmaking page while searching, with a playlist's preview and the clock, drawn in a
// window as the menu's front card holds it (the scrolling column) and written as
// matchmaking.png; compared with the reviewed picture.

#include <gtest/gtest.h>

#include "lobby/lobby_fixture.hpp"
#include "matchmaking/playlist_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"

namespace zorv_game::screen::matchmaking {
namespace {

namespace ui = engine::ui;

TEST(MatchmakingPicture, SearchingWithAPreviewAndTheClock) {
    screen::testing::WindowHarness window(1100, 560);
    ASSERT_TRUE(window.opened());
    auto s = online::Online::for_tests();
    s.online.profile = lobby::testing::profile("me", "Wren");
    api::Playlist duel = testing::duel();
    duel.description = "One on one, first to five.";
    duel.mapSettings.map = "wild_tundra";
    s.online.playlists = std::vector<api::Playlist>{duel};
    // The hangar's default squad stands in the player's seat.
    api::Hangar hangar;
    api::Squad squad;
    squad.id = "sq";
    squad.name = "Hammers";
    squad.default_ = true;
    squad.botDefinitionIds = {"punch", "cannon", "air"};
    hangar.squads = {squad};
    s.online.hangar = hangar;
    s.online.search_playlist = "duel";
    s.online.search = api::MatchmakingSearch{std::nullopt, "duel", 12, ""};
    Matchmaking page;
    page.chosen_playlist = "duel";
    const Sprites sprites = window.sprites();
    // Started 12:34 ago, half a second off the tick, so the picture always reads 12:34.
    s.online.search_started = online::wall_seconds() - 754.5;
    window.build([&](engine::ChildSpawner& screen) {
        lobby::testing::in_front_card(screen, [&](engine::ChildSpawner& c) { matchmaking_page(c, page, s.online, sprites); });
    });
    const auto picture = window.capture("matchmaking.png");
    screen::testing::expect_golden(picture, 0, 0, 1100, 560, "matchmaking.png");

    // One clock, in the number face; its text is the clock function's, tested on its own.
    const auto clocks = window.world().storage<SearchClock>().entities();
    ASSERT_EQ(clocks.size(), 1u);
    EXPECT_EQ(window.world().get<ui::Text>(clocks[0])->spans.front().font, MONO_FONT);
}

}  // namespace
}  // namespace zorv_game::screen::matchmaking
