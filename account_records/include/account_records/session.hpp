#pragma once
// The reply of the session call: who is signed in, the profile if one exists, the lobby the
// player sits in and the map of the last match. The client reads it, the server writes it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "account_records/profile.hpp"
#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

struct GameSession {
    std::string accountId;
    std::optional<std::string> lastMap;  // a map wire name
    std::optional<std::string> lobbyId;
    std::optional<Profile> profile;  // none until the account has created one
    friend bool operator==(const GameSession&, const GameSession&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, GameSession& out);

std::expected<GameSession, std::string> read_game_session_json(std::string_view text);

}  // namespace zorv_server_api
