// The lobby page's composition: the waiting card until the lobby comes, then the players card
// with either the open seat's squad picker or the settings tabs and the open panel.

#include <gtest/gtest.h>

#include "lobby/lobby_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace fx = testing;
namespace rules = zorv_rules::rules;
using screen::testing::UiHarness;
using testing::shows;

TEST(LobbyPage, WaitingCardUntilTheLobbyArrives) {
    auto s = fx::session("host", std::nullopt);
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { lobby_page(p, s.online, Lobby{}, Sprites{}); });
    EXPECT_TRUE(shows(h, "OPENING LOBBY..."));
    EXPECT_FALSE(shows(h, "GAME MODE"));
}

TEST(LobbyPage, PlayersCardThenPickerOrSettings) {
    struct Case {
        const char* name;
        std::optional<std::string> editing;
        std::optional<LobbyPanel> panel;
        bool picker, tabs, mode_panel, map_panel;
    };
    const Case cases[] = {
        {"closed panels", std::nullopt, std::nullopt, false, true, false, false},
        {"mode panel", std::nullopt, LobbyPanel::Mode, false, true, true, false},
        {"map panel", std::nullopt, LobbyPanel::Map, false, true, false, true},
        {"picker on a seat", "seat-1", LobbyPanel::Mode, true, false, false, false},
        // A picker left open for a seat that has gone: the settings show again.
        {"picker on a gone seat", "seat-9", LobbyPanel::Mode, false, true, true, false},
    };
    for (const Case& c : cases) {
        auto s = fx::session("host", fx::hosted(2));
        Lobby page;
        page.editing = c.editing;
        page.panel = c.panel;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { lobby_page(p, s.online, page, Sprites{}); });
        EXPECT_TRUE(shows(h, "PLAYERS 2 / 6")) << c.name;
        EXPECT_EQ(shows(h, "EDIT GUEST 1"), c.picker) << c.name;
        EXPECT_EQ(fx::carries(h, Action::ToggleLobbyPanel(rules::SettingsFileKind::Mode)), c.tabs) << c.name;
        EXPECT_EQ(fx::carries(h, Action::PickGameMode(rules::ModeChoice::random())), c.mode_panel) << c.name;
        EXPECT_EQ(fx::carries(h, Action::PickMap(rules::MapChoice::random())), c.map_panel) << c.name;
    }
}

TEST(LobbyPage, ThePlayersCardComesFirstInAColumnOfThePageWidth) {
    auto s = fx::session("host", fx::hosted(2));
    Lobby page;
    page.panel = LobbyPanel::Map;
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { lobby_page(p, s.online, page, Sprites{}); });
    const engine::Entity column = h.only();
    EXPECT_FLOAT_EQ(h.size(column).x, PAGE_WIDTH);
    const auto cards = h.children(column);
    ASSERT_EQ(cards.size(), 3u);  // players card, the tabs, the map panel
    EXPECT_EQ(h.texts(cards[0]).front(), "PLAYERS 2 / 6");
    EXPECT_FLOAT_EQ(h.size(cards[0]).x, PAGE_WIDTH);
}

}  // namespace
}  // namespace zorv_game::screen::lobby
