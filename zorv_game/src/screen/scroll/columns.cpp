/*
 * Fills the scrolling area of the matchmaking, lobby and settings pages by choosing which cards to
 * show and handing the drawing to each page's own functions. The choices come from the page state
 * and the online state passed in; nothing is kept between calls.
 */
#include "zorv_game/screen/scroll/columns.hpp"

#include <algorithm>

#include "zorv_game/screen/title/settings.hpp"

namespace zorv_game::screen::scroll {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

}  // namespace

void matchmaking_content(engine::ChildSpawner& content, const matchmaking::Matchmaking& page,
                         const online::Online& online, const Sprites& sprites) {
    ui::Node row;
    row.column_gap = px(16);
    row.align_items = engine::layout::Align::Start;
    content.spawn(row).with_children([&](engine::ChildSpawner& inside) {
        matchmaking::playlists_card(inside, page, online);
        // Without a chosen playlist the row holds the playlists card alone.
        if (const zorv_server_api::Playlist* chosen = page.playlist(online))
            matchmaking::playlist_cards(inside, *chosen, page, online, sprites);
    });
}

void lobby_content(engine::ChildSpawner& content, const lobby::Lobby& page, const online::Online& online,
                   const Sprites& sprites) {
    const auto view = lobby::View::of(online);
    // The view is empty when the online state gives no lobby to show; the waiting card then takes
    // the place of the whole column.
    if (!view) {
        lobby::waiting_card(content, online);
        return;
    }
    ui::Node column;
    column.width = px(660);
    column.direction = engine::layout::FlexDirection::Column;
    column.row_gap = px(12);
    content.spawn(column).with_children([&](engine::ChildSpawner& inside) {
        lobby::players_card(inside, *view, page, online, sprites);
        if (page.editing) {
            const auto& seats = view->lobby.seats;
            const auto seat = std::find_if(seats.begin(), seats.end(), [&](const zorv_server_api::Seat& s) { return s.id == *page.editing; });
            // A seat being edited replaces the settings below, and the return leaves only this
            // lambda. If the seat id is no longer in the lobby, the column falls through to the
            // settings buttons.
            if (seat != seats.end()) {
                lobby::squad_card(inside, *seat, online, sprites);
                return;
            }
        }
        lobby::settings_buttons(inside, *view, page, sprites);
        if (page.panel == lobby::LobbyPanel::Mode) lobby::mode_panel(inside, *view, page, sprites);
        if (page.panel == lobby::LobbyPanel::Map) lobby::map_panel(inside, *view, page, sprites);
    });
}

void settings_content(engine::ChildSpawner& content, const audio::Mixer& mixer, const online::Online& online,
                      const demo::Demo& demo, const device::BoardLabels& labels) {
    title::settings_sidebar(content, mixer, online, demo, labels);
}

}  // namespace zorv_game::screen::scroll
