#pragma once
// One message of a live link, written by the server and read by the client. `type` decides which
// of the other keys matter; any type reads, and the session ignores types it does not know and
// events that lack a key they need.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "server_records/json_fwd.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/match_state.hpp"
#include "server_records/matchmaking.hpp"

namespace zorv_server_api {

// The event types the client acts on.
namespace live_type {
inline constexpr std::string_view pong = "pong";
inline constexpr std::string_view lobby = "lobby";
inline constexpr std::string_view lobby_closed = "lobby_closed";
inline constexpr std::string_view matchmaking = "matchmaking";
inline constexpr std::string_view match_started = "match_started";
inline constexpr std::string_view match_ready = "match_ready";
inline constexpr std::string_view match_turn = "match_turn";
inline constexpr std::string_view match_command = "match_command";
inline constexpr std::string_view match_finished = "match_finished";
}  // namespace live_type

struct LiveEvent {
    std::optional<MatchCommand> command;
    std::optional<Lobby> lobby;
    std::optional<Match> match;
    std::optional<std::string> nonce;
    std::optional<MatchmakingSearch> search;
    std::optional<MatchState> state;
    std::string type;
    std::optional<std::int64_t> version;
    friend bool operator==(const LiveEvent&, const LiveEvent&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, LiveEvent& out);

std::expected<LiveEvent, std::string> read_live_event_json(std::string_view text);

}  // namespace zorv_server_api
