#pragma once
// The player's running matchmaking search, as the server reports it: the client reads it, the
// server writes it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

struct MatchmakingSearch {
    std::optional<std::string> matchId;  // the match found, once there is one
    std::string playlistId;
    std::int32_t searching = 0;  // players searching
    std::string startedAt;
    friend bool operator==(const MatchmakingSearch&, const MatchmakingSearch&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, MatchmakingSearch& out);

std::expected<MatchmakingSearch, std::string> read_matchmaking_search_json(std::string_view text);

}  // namespace zorv_server_api
