#include "zorv_game/screen/matchmaking.hpp"

namespace zorv_game::screen::matchmaking {

const zorv_server_api::Playlist* Matchmaking::playlist(const online::Online& online) const {
    if (!chosen_playlist || !online.playlists) return nullptr;
    for (const auto& entry : *online.playlists)
        if (entry.id == *chosen_playlist) return &entry;
    return nullptr;
}

}  // namespace zorv_game::screen::matchmaking
