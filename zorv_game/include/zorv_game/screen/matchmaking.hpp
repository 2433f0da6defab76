#pragma once
// The matchmaking page's state: the chosen playlist and squad, the squad picker, and the
// preview's open sections and panel.
//
// The menus' least form of it, until the matchmaking page lands.

#include <optional>
#include <string>

#include <cstdint>
#include <vector>

#include "engine/commands.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"
#include "zorv_game/screen/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::matchmaking {

// The page's snapshot; the page is rebuilt when it differs.
struct MatchmakingView {
    std::vector<std::uint8_t> sections;
    std::optional<std::string> chosen_playlist;
    std::optional<std::string> chosen_squad;
    std::optional<std::vector<zorv_server_api::Playlist>> playlists;
    std::optional<std::string> search_playlist;
    std::optional<zorv_server_api::MatchmakingSearch> search;
    std::optional<zorv_server_api::Profile> profile;
    std::optional<lobby::LobbyPanel> panel;
    bool ai_requested = false;
    bool squad_editor_open = false;
    friend bool operator==(const MatchmakingView&, const MatchmakingView&) = default;
};

struct Matchmaking {
    lobby::Lobby preview_state;  // only its sections and panel are used
    std::optional<std::string> chosen_playlist;
    std::optional<std::string> chosen_squad;
    bool squad_editor_open = false;
    friend bool operator==(const Matchmaking&, const Matchmaking&) = default;

    // The session's playlist with the chosen id; none without a choice or when it is not listed.
    const zorv_server_api::Playlist* playlist(const online::Online& online) const;
    MatchmakingView view(const online::Online& online) const;
};

// The matchmaking page; builds nothing until the matchmaking page lands.
void matchmaking_page(engine::ChildSpawner& parent, const Matchmaking& page, const online::Online& online);

}  // namespace zorv_game::screen::matchmaking
