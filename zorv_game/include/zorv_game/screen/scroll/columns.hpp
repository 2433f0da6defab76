#pragma once
// What the menu pages put into their scrolling column (slot 0): each builds into the column's
// content node and decides which of the page's builders are shown.

#include "engine/commands.hpp"
#include "zorv_game/screen/audio.hpp"
#include "zorv_game/screen/demo.hpp"
#include "zorv_game/screen/device.hpp"
#include "zorv_game/screen/lobby.hpp"
#include "zorv_game/screen/matchmaking.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/sprites.hpp"

namespace zorv_game::screen::scroll {

// A row of the playlists card and, once a listed playlist is chosen, that playlist's cards.
void matchmaking_content(engine::ChildSpawner& content, const matchmaking::Matchmaking& page,
                         const online::Online& online, const Sprites& sprites);

// The waiting card until the lobby is there; then a 660 px column of the players card and
// either the squad card of the seat being edited or the settings buttons with their open panel.
void lobby_content(engine::ChildSpawner& content, const lobby::Lobby& page, const online::Online& online,
                   const Sprites& sprites);

// The settings page's sidebar.
void settings_content(engine::ChildSpawner& content, const audio::Mixer& mixer, const online::Online& online,
                      const demo::Demo& demo, const device::BoardLabels& labels);

}  // namespace zorv_game::screen::scroll
