#pragma once
// A two-player elimination playlist on the volcanic edge, for the matchmaking tests.

#include "server_records/playlist.hpp"

namespace zorv_game::screen::matchmaking::testing {

inline zorv_server_api::Playlist duel() {
    zorv_server_api::Playlist p;
    p.id = "duel";
    p.title = "Ranked duel";
    p.description = "One on one.";
    p.players = 2;
    p.mapSettings.kind = "zorv.map_settings";
    p.mapSettings.version = 1;
    p.mapSettings.map = "volcanic_edge";
    p.modeSettings.kind = "zorv.mode_settings";
    p.modeSettings.version = 1;
    p.modeSettings.mode = "elimination";
    return p;
}

}  // namespace zorv_game::screen::matchmaking::testing
