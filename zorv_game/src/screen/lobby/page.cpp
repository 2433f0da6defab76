// The lobby page in its scrolling column: the players card, then the open seat's squad picker
// or the settings tabs with the open panel; the waiting card until the lobby arrives.

#include <algorithm>

#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::lobby {

namespace ui = engine::ui;
using engine::layout::FlexDirection;
using engine::layout::px;

void lobby_page(engine::ChildSpawner& parent, const online::Online& online, const Lobby& page, const Sprites& sprites) {
    const std::optional<View> view = View::of(online);
    if (!view) {
        waiting_card(parent, online);
        return;
    }
    ui::Node column;
    column.width = px(PAGE_WIDTH);
    column.direction = FlexDirection::Column;
    column.row_gap = px(12);
    parent.spawn(column).with_children([&](engine::ChildSpawner& col) {
        players_card(col, *view, page, online, sprites);
        // A picker left open for a seat that has since gone shows the settings again.
        const auto& seats = view->lobby.seats;
        const auto edited = std::ranges::find_if(seats, [&](const api::Seat& s) { return page.editing == s.id; });
        if (edited != seats.end()) {
            squad_card(col, *edited, online, sprites);
            return;
        }
        settings_buttons(col, *view, page, sprites);
        if (page.panel == LobbyPanel::Mode) mode_panel(col, *view, page, sprites);
        if (page.panel == LobbyPanel::Map) map_panel(col, *view, page, sprites);
    });
}

}  // namespace zorv_game::screen::lobby
