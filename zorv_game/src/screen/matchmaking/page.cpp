// The matchmaking page: the playlists, the chosen playlist's preview with the player's card,
// the squad picker or the preview's settings, and the running search.

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"

namespace zorv_game::screen::matchmaking {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;
using lobby::card_panel;

namespace {

ui::Node column(float gap) {
    ui::Node n;
    n.direction = FlexDirection::Column;
    n.row_gap = px(gap);
    return n;
}

}  // namespace

// Draws from whatever the online state holds at spawn time. Until the playlists arrive there is a
// LOADING line; a list that arrived empty gives no rows and no message; the MAIN MENU button is
// there in each case.
void playlists_card(engine::ChildSpawner& parent, const Matchmaking& matchmaking, const online::Online& online) {
    ui::Node layout = column(8);
    layout.width = px(340);
    // Zero shrink keeps the full 340 px when the row is narrower than 340 + 16 + 660 = 1016 px,
    // the room that both columns and the gap take.
    layout.shrink = 0.0f;
    layout.padding = Sides::all(px(16));
    card_panel(parent, layout, [&](engine::ChildSpawner& card) {
        text(card, "PLAYLISTS", 14.0f, GOLD_INK);
        if (!online.playlists) {
            text(card, "LOADING...", 13.0f, SAGE_INK);
        } else {
            for (std::size_t i = 0; i < online.playlists->size(); ++i) {
                const api::Playlist& p = (*online.playlists)[i];
                ui::Node n = column(4);
                n.width = percent(100);
                n.padding = Sides::axes(px(14), px(10));
                // The highlight compares ids while the row's action carries the index i, so i has
                // meaning only against this same list order. With no playlist chosen the empty
                // optional equals no id, and each row keeps the plain bevel.
                const bool chosen = matchmaking.chosen_playlist == p.id;
                const hud::Panel panel = hud::panel_with(n, chosen ? ui::BorderColor::all(GOLD_INK) : PANEL_BEVEL);
                card.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow, Button{},
                           Action::PickPlaylist(i))
                    .with_children([&](engine::ChildSpawner& b) {
                        text(b, engine::text::to_upper(p.title), 17.0f, CREAM_INK);
                        text(b, p.description, 12.0f, SAGE_INK);
                    });
            }
        }
        // playlist() is null with no choice, before the list loads, and for an id the list lacks.
        // Once it finds one, player_card has the line for the notice, so the two cards don't both
        // show it.
        if (matchmaking.playlist(online) == nullptr && online.notice) text(card, *online.notice, 12.0f, SALMON);
        ui::Node back = column(0);
        back.margin.top = px(6);
        card.spawn(back).with_children([&](engine::ChildSpawner& b) {
            hud::spawn_button(b, "MAIN MENU", std::nullopt, Action::ExitToMenu(), ButtonTone::Secondary, "ESC", 44.0f);
        });
    });
}

// The card has three states, taken from online: an AI match asked for, a search running, or
// neither. They decide which buttons are live; the seat's name and figures are drawn the same way
// in each.
void player_card(engine::ChildSpawner& parent, const api::Seat& seat, const online::Online& online,
                 const Sprites& sprites) {
    const bool searching = online.search_playlist.has_value();
    // When the seat gives no colours, the coral and mint scheme stands in, so the strip and the
    // figures still have a pair to draw with.
    const ColorScheme pair = lobby::seat_colours(seat).value_or(palette::scheme_of("coral", "mint"));
    ui::Node layout = column(8);
    layout.width = percent(100);
    layout.padding = Sides::all(px(16));
    card_panel(parent, layout, [&](engine::ChildSpawner& card) {
        const lobby::SeatStrip strip = lobby::seat_strip(lobby::rgb(pair.primary), 0.16f);
        card.spawn(strip.node, strip.fill, strip.border, strip.radius).with_children([&](engine::ChildSpawner& row) {
            text(row, engine::text::to_upper(seat.name), 21.0f, CREAM_INK);
            lobby::spacer(row);
            if (seat.squad) {
                if (const auto kinds = lobby::squad_kinds(seat.squad->botDefinitionIds)) {
                    ui::Node figures;
                    figures.column_gap = px(4);
                    row.spawn(figures).with_children([&](engine::ChildSpawner& f) {
                        for (const auto kind : *kinds) sprite(f, sprites, kind, pair, 40.0f);
                    });
                }
            }
            if (searching) {
                hud::disabled_button(row, "EDIT", 28.0f);
            } else {
                hud::spawn_button(row, "EDIT", std::nullopt, Action::EditPlaylistSquad(), ButtonTone::Secondary,
                                  std::nullopt, 28.0f);
            }
        });
        if (online.notice) text(card, *online.notice, 12.0f, SALMON);
        ui::Node buttons;
        buttons.width = percent(100);
        buttons.margin.top = px(6);
        buttons.column_gap = px(12);
        buttons.justify = Justify::End;
        card.spawn(buttons).with_children([&](engine::ChildSpawner& b) {
            // Tested before searching because search_playlist can still be set once an AI match is
            // requested. In the other order both buttons would stay live and the request could be
            // sent twice.
            if (online.ai_requested) {
                hud::disabled_button(b, "PLAY AGAINST AI...", 44.0f);
                hud::disabled_button(b, "CANCEL SEARCH", 44.0f);
            } else if (searching) {
                hud::spawn_button(b, "PLAY AGAINST AI", std::nullopt, Action::PlayAgainstAI(), ButtonTone::Secondary,
                                  std::nullopt, 44.0f);
                hud::spawn_button(b, "CANCEL SEARCH", std::nullopt, Action::CancelSearch(), ButtonTone::Secondary,
                                  std::nullopt, 44.0f);
            } else {
                hud::spawn_button(b, "SEARCH FOR MATCH", std::nullopt, Action::SearchForMatch(), ButtonTone::Primary,
                                  "RETURN", 44.0f);
            }
        });
    });
}

void search_card(engine::ChildSpawner& parent, const online::Online& online) {
    if (!online.search_playlist) return;
    ui::Node layout;
    layout.width = percent(100);
    layout.padding = Sides::axes(px(16), px(12));
    layout.justify = Justify::SpaceBetween;
    layout.align_items = Align::Center;
    card_panel(parent, layout, [&](engine::ChildSpawner& card) {
        card.spawn(column(2)).with_children([&](engine::ChildSpawner& c) {
            text(c, "SEARCHING", 12.0f, GOLD_INK);
            // The kit's number text, marked so the clock system finds it.
            c.spawn(ui::Node{},
                    ui::Text::plain(clock_text(online::wall_seconds(), online.search_started), 25.0f + 1.0f, CREAM_INK,
                                    MONO_FONT),
                    SearchClock{});
        });
        ui::Node right = column(2);
        right.align_items = Align::End;
        card.spawn(right).with_children([&](engine::ChildSpawner& c) {
            text(c, "PLAYERS SEARCHING", 12.0f, SAGE_INK);
            // search_playlist can be set while search is still empty, so the count shows a dash
            // until there is one.
            number(c, online.search ? std::to_string(online.search->searching) : "-", 25.0f, CREAM_INK);
        });
    });
}

// Builds the column right of the playlists, in order: the player's card, then either the squad
// picker or the settings and the search. Without a profile there is no seat to preview, so nothing
// is spawned.
void playlist_cards(engine::ChildSpawner& parent, const api::Playlist& playlist, const Matchmaking& matchmaking,
                    const online::Online& online, const Sprites& sprites) {
    if (!online.profile) return;
    const api::Squad* squad = seat_squad(matchmaking, online);
    // The preview is made from the playlist and a seat filled in from the profile; seat_squad may
    // give null, which leaves that seat without a squad. A playlist that cannot be read comes back
    // as an error, shown below in place of the cards.
    const auto preview = net::wire::PlaylistExt::preview(playlist, player_seat(*online.profile, squad));
    ui::Node layout = column(12);
    layout.width = px(660);
    parent.spawn(layout).with_children([&](engine::ChildSpawner& col) {
        if (!preview) {
            ui::Node n;
            n.width = percent(100);
            n.padding = Sides::axes(px(16), px(0));
            card_panel(col, n, [&](engine::ChildSpawner& card) {
                text(card, fmt::format("This playlist's settings could not be read: {}.", preview.error()), 13.0f, SALMON);
            });
            return;
        }
        // front() needs at least one seat, and this first seat is taken to be the player's own.
        const api::Seat& seat = preview->seats.front();
        player_card(col, seat, online, sprites);
        // An open editor takes the place of the settings, their panels and the search card;
        // nothing here stops a running search. Its close action is the same one the EDIT button
        // carries.
        if (matchmaking.squad_editor_open) {
            lobby::PickerSetup setup;
            setup.title = "EDIT SQUAD";
            setup.close = Action::EditPlaylistSquad();
            setup.colours = palette::scheme_of(online.profile->primaryColor, online.profile->secondaryColor);
            setup.current = seat.squad;
            lobby::squad_picker(col, setup, online, sprites);
            return;
        }
        const lobby::View view{*preview, online.profile->id, false};
        lobby::settings_buttons(col, view, matchmaking.preview_state, sprites);
        // panel holds one value, so at most one of these two opens; with any other value the
        // search card follows straight after the buttons.
        if (matchmaking.preview_state.panel == lobby::LobbyPanel::Mode)
            lobby::mode_panel(col, view, matchmaking.preview_state, sprites);
        if (matchmaking.preview_state.panel == lobby::LobbyPanel::Map)
            lobby::map_panel(col, view, matchmaking.preview_state, sprites);
        search_card(col, online);
    });
}

}  // namespace zorv_game::screen::matchmaking

namespace zorv_game::screen::matchmaking {

void matchmaking_page(engine::ChildSpawner& parent, const Matchmaking& page, const online::Online& online,
                      const Sprites& sprites) {
    ui::Node row;
    row.column_gap = px(16);
    // Keeps each card at its own height at the top; a stretching row would pull the playlists down
    // to the length of a taller column.
    row.align_items = Align::Start;
    parent.spawn(row).with_children([&](engine::ChildSpawner& r) {
        playlists_card(r, page, online);
        // A chosen playlist the list no longer holds leaves the playlists card alone.
        if (const api::Playlist* chosen = page.playlist(online)) playlist_cards(r, *chosen, page, online, sprites);
    });
}

}  // namespace zorv_game::screen::matchmaking
