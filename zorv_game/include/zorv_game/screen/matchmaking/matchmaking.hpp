#pragma once
// The matchmaking page: the chosen playlist and squad, the preview's open sections and panel,
// the page's part of the menu snapshot, the search clock, and the system that cancels a search
// when the page is left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::matchmaking {

namespace api = zorv_server_api;

struct MatchmakingView {
    std::vector<std::uint8_t> sections;
    std::optional<std::string> chosen_playlist;
    std::optional<std::string> chosen_squad;
    std::optional<std::vector<api::Playlist>> playlists;
    std::optional<std::string> search_playlist;
    std::optional<api::MatchmakingSearch> search;
    std::optional<api::Profile> profile;
    std::optional<lobby::LobbyPanel> panel;
    bool ai_requested = false;
    bool squad_editor_open = false;
    friend bool operator==(const MatchmakingView&, const MatchmakingView&) = default;
};

struct Matchmaking {
    lobby::Lobby preview_state;  // only its sections and panel are used
    std::optional<std::string> chosen_playlist;
    std::optional<std::string> chosen_squad;  // none: the hangar's default squad
    bool squad_editor_open = false;
    friend bool operator==(const Matchmaking&, const Matchmaking&) = default;

    MatchmakingView view(const online::Online& online) const;
    // The session's first playlist with the chosen id; none without a choice or a list.
    const api::Playlist* playlist(const online::Online& online) const;
};

// The seat that stands for the player in a playlist's preview lobby.
api::Seat player_seat(const api::Profile& profile, const api::Squad* squad);

// The chosen squad while the hangar still holds it, else its first default squad, else none.
const api::Squad* seat_squad(const Matchmaking& matchmaking, const online::Online& online);

// ---- The page builders ----

void playlists_card(engine::ChildSpawner& parent, const Matchmaking& matchmaking, const online::Online& online);
// The chosen playlist's column; nothing without a signed-in profile.
void playlist_cards(engine::ChildSpawner& parent, const api::Playlist& playlist, const Matchmaking& matchmaking,
                    const online::Online& online, const Sprites& sprites);
void player_card(engine::ChildSpawner& parent, const api::Seat& seat, const online::Online& online,
                 const Sprites& sprites);
// Only while a search is under way.
void search_card(engine::ChildSpawner& parent, const online::Online& online);

// "{minutes}:{seconds:02}" of the time since `start`; 0:00 without a start or before it.
std::string clock_text(double now, std::optional<double> start);

// Marks the one text that shows the search's elapsed time.
struct SearchClock {
    friend constexpr bool operator==(SearchClock, SearchClock) = default;
};

// Writes the clock's texts only when they read differently.
void show_search_time(const online::Online& online, double now,
                      engine::Query<engine::ui::Text&, engine::With<SearchClock>>& clocks);
// Reads the wall clock the online deadlines read, which tests replace.
void tick_search_clock(engine::Res<online::Online> online, engine::Res<hud::WallClock> clock,
                       engine::Query<engine::ui::Text&, engine::With<SearchClock>> clocks);
// Leaving the page during a search cancels it, once, on the frame the page changed.
void leave_matchmaking(engine::Res<title::Screen> page, engine::ResMut<online::Online> online);

// The content of the matchmaking page's scrolling column: one row of the playlists card and,
// when the chosen playlist is in the list, its column.
void matchmaking_page(engine::ChildSpawner& parent, const Matchmaking& page, const online::Online& online,
                      const Sprites& sprites);

}  // namespace zorv_game::screen::matchmaking
