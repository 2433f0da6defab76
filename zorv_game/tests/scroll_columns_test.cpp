// What the lobby page's scrolling column holds in each state, compared with the page's own
// builders called directly.

#include <gtest/gtest.h>

#include <functional>

#include "bank_fixture.hpp"
#include "lobby/lobby_fixture.hpp"
#include "zorv_game/screen/scroll/columns.hpp"

namespace zorv_game::screen::scroll {
namespace {

namespace lt = lobby::testing;
using screen::testing::UiHarness;

// Builds into a harness of its own and returns only the labels, so two builds count as equal when
// their texts match, whatever their layout.
std::vector<std::string> built(const std::function<void(engine::ChildSpawner&)>& build) {
    UiHarness h;
    h.build(build);
    return lt::labels(h);
}

TEST(LobbyColumn, PicksTheCardsForThePageState) {
    const Sprites sprites = screen::testing::numbered_sprites();
    // A session without a lobby: the column must then hold the waiting card alone.
    auto waiting = lt::session("host", std::nullopt);
    lobby::Lobby page;
    EXPECT_EQ(built([&](auto& c) { lobby_content(c, page, waiting.online, sprites); }),
              built([&](auto& c) { lobby::waiting_card(c, waiting.online); }));

    auto in = lt::session("host", lt::hosted(3));
    const lobby::View view = *lobby::View::of(in.online);
    // Refers into in.online, so that session must stay alive and its seats unchanged while the
    // cases run.
    const zorv_server_api::Seat& second = in.online.lobby->seats[1];
    struct Case {
        std::optional<std::string> editing;
        std::optional<lobby::LobbyPanel> panel;
        // Builds what is expected beneath the players card, which comes first in each case.
        std::function<void(engine::ChildSpawner&, const lobby::Lobby&)> below;
    };
    // Shared by the cases where the settings show; an open panel is added after these buttons.
    const auto settings = [&](engine::ChildSpawner& c, const lobby::Lobby& p) { lobby::settings_buttons(c, view, p, sprites); };
    const Case cases[] = {
        {std::nullopt, std::nullopt, settings},
        {std::nullopt, lobby::LobbyPanel::Mode,
         [&](auto& c, const lobby::Lobby& p) { settings(c, p), lobby::mode_panel(c, view, p, sprites); }},
        {std::nullopt, lobby::LobbyPanel::Map,
         [&](auto& c, const lobby::Lobby& p) { settings(c, p), lobby::map_panel(c, view, p, sprites); }},
        // The squad card of the edited seat replaces the settings and their panel.
        {second.id, lobby::LobbyPanel::Mode, [&](auto& c, const lobby::Lobby&) { lobby::squad_card(c, second, in.online, sprites); }},
        // An edited seat the lobby no longer has shows the settings again.
        {"gone", lobby::LobbyPanel::Map,
         [&](auto& c, const lobby::Lobby& p) { settings(c, p), lobby::map_panel(c, view, p, sprites); }},
    };
    for (const Case& c : cases) {
        // One page serves all cases, so both fields are set each time, or the last case's seat or
        // panel would carry over.
        page.editing = c.editing;
        page.panel = c.panel;
        const auto want = built([&](auto& p) {
            lobby::players_card(p, view, page, in.online, sprites);
            c.below(p, page);
        });
        // On a mismatch the message names the case by its edited seat and panel number; "-" and -1
        // stand for none.
        EXPECT_EQ(built([&](auto& p) { lobby_content(p, page, in.online, sprites); }), want)
            << c.editing.value_or("-") << " " << (c.panel ? int(*c.panel) : -1);
    }
}

}  // namespace
}  // namespace zorv_game::screen::scroll
