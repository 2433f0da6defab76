#pragma once
// The online session resource: everything the client knows about the signed-in player online.
// So far only the fields the menus' music reads; the session fills in the rest.

#include <optional>

#include "server_records/lobby.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::online {

struct Online {
    std::optional<zorv_server_api::Lobby> lobby{};                              // the lobby the player is in
    zorv_rules::rules::Map last_map = zorv_rules::rules::Map::EvergreenForest;  // the menus' map
};

}  // namespace zorv_game::screen::online
