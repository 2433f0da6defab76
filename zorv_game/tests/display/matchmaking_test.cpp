// The matchmaking page while searching, with a playlist's preview and the clock, drawn in a
// window and written as matchmaking.png.

#include <gtest/gtest.h>

#include "lobby/lobby_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/matchmaking.hpp"

namespace zorv_game::screen::matchmaking {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

TEST(MatchmakingPicture, SearchingWithAPreviewAndTheClock) {
    screen::testing::WindowHarness window(1100, 640);
    ASSERT_TRUE(window.opened());
    auto s = online::Online::for_tests();
    s.online.profile = lobby::testing::profile("me", "Wren");
    api::Playlist duel;
    duel.id = "duel";
    duel.title = "Ranked duel";
    duel.description = "One on one, first to five.";
    duel.players = 2;
    duel.mapSettings.kind = "zorv.map_settings";
    duel.mapSettings.version = 1;
    duel.mapSettings.map = "wild_tundra";
    duel.modeSettings.kind = "zorv.mode_settings";
    duel.modeSettings.version = 1;
    duel.modeSettings.mode = "elimination";
    s.online.playlists = std::vector<api::Playlist>{duel};
    s.online.search_playlist = "duel";
    s.online.search_started = online::wall_seconds() - 754.0;
    s.online.search = api::MatchmakingSearch{std::nullopt, "duel", 12, ""};
    Matchmaking page;
    page.chosen_playlist = "duel";
    const Sprites sprites;
    window.build([&](engine::ChildSpawner& screen) {
        ui::Node row;
        row.position = engine::layout::PositionType::Absolute;
        row.inset.left = px(30);
        row.inset.top = px(30);
        row.column_gap = px(16);
        row.align_items = engine::layout::Align::Start;
        screen.spawn(row).with_children([&](engine::ChildSpawner& r) {
            playlists_card(r, page, s.online);
            playlist_cards(r, *page.playlist(s.online), page, s.online, sprites);
        });
    });
    window.capture("matchmaking.png");

    // One clock, in the number face; its text is the clock function's, tested on its own.
    const auto clocks = window.world().storage<SearchClock>().entities();
    ASSERT_EQ(clocks.size(), 1u);
    EXPECT_EQ(window.world().get<ui::Text>(clocks[0])->spans.front().font, MONO_FONT);
}

}  // namespace
}  // namespace zorv_game::screen::matchmaking
