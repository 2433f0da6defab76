#pragma once
// Request paths with ids in them. Every id goes through zorv_server_api::fill_path, so an id
// holding "/", "?", "#", "%" or ".." can never turn an authorised request into another one;
// a refused id is NetError::Unexpected with fill_path's sentence, and nothing is sent.

#include <string>
#include <string_view>

#include "zorv_game/net/error.hpp"

namespace zorv_game::net::client::paths {

Result<std::string> fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// The job steps that go straight to call_json or call.
Result<std::string> lobby(std::string_view lobby_id);        // read lobby
Result<std::string> leave_lobby(std::string_view lobby_id);  // POST, no body
Result<std::string> exit_lobby(std::string_view lobby_id);   // POST, no body
Result<std::string> start_lobby(std::string_view lobby_id);  // POST, no body
Result<std::string> profile(std::string_view profile_id);    // update profile
Result<std::string> squads(std::string_view profile_id);     // create squad
Result<std::string> match(std::string_view match_id);        // read match
Result<std::string> surrender(std::string_view match_id);    // POST, no body
inline constexpr std::string_view matchmaking = "/v1/app/matchmaking";  // cancel search: DELETE

// The live links.
inline constexpr std::string_view matchmaking_live = "/v1/app/matchmaking/live";
Result<std::string> lobby_live(std::string_view lobby_id);
Result<std::string> match_live(std::string_view match_id);

}  // namespace zorv_game::net::client::paths
