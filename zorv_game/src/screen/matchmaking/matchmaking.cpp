/*
 * Finds the chosen playlist and gathers the page's own choices and the online state into one view.
 */
#include "zorv_game/screen/matchmaking.hpp"

namespace zorv_game::screen::matchmaking {

// The pointer leads into online.playlists and must not outlive that list. It is null when nothing
// is chosen, no list is there or the id is not in it.
const zorv_server_api::Playlist* Matchmaking::playlist(const online::Online& online) const {
    if (!chosen_playlist || !online.playlists) return nullptr;
    for (const auto& entry : *online.playlists)
        if (entry.id == *chosen_playlist) return &entry;
    return nullptr;
}

MatchmakingView Matchmaking::view(const online::Online& online) const {
    return {preview_state.sections, chosen_playlist, chosen_squad,   online.playlists, online.search_playlist,
            online.search,          online.profile,  preview_state.panel, online.ai_requested, squad_editor_open};
}

void matchmaking_page(engine::ChildSpawner&, const Matchmaking&, const online::Online&) {}

}  // namespace zorv_game::screen::matchmaking
