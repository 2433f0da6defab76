#pragma once
// The matchmaking page's state: the chosen playlist and squad, the squad picker, and the
// preview's open sections and panel.
//
// The menus' least form of it, until the matchmaking page lands.

#include <optional>
#include <string>

#include "server_records/playlist.hpp"
#include "zorv_game/screen/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::matchmaking {

struct Matchmaking {
    lobby::Lobby preview_state;  // only its sections and panel are used
    std::optional<std::string> chosen_playlist;
    std::optional<std::string> chosen_squad;
    bool squad_editor_open = false;
    friend bool operator==(const Matchmaking&, const Matchmaking&) = default;

    // The session's playlist with the chosen id; none without a choice or when it is not listed.
    const zorv_server_api::Playlist* playlist(const online::Online& online) const;
};

}  // namespace zorv_game::screen::matchmaking
