/*
 * Builds the request paths that carry an id by putting it into a fixed pattern; each one goes
 * through fill, so an id that cannot be filled in comes back as an error instead of a path.
 */
#include "zorv_game/net/paths.hpp"

#include "server_records/requests.hpp"

namespace zorv_game::net::client::paths {

// Pattern "/v1/api/lobbies/{}:leave" with id "42" gives "/v1/api/lobbies/42:leave". A failure is
// turned into a NetError, so callers handle it like a failed request.
Result<std::string> fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    auto path = zorv_server_api::fill_path(pattern, values);
    if (!path) return std::unexpected(unexpected_answer(std::move(path.error())));
    return std::move(*path);
}

Result<std::string> lobby(std::string_view id) { return fill("/v1/api/lobbies/{}", {id}); }
Result<std::string> leave_lobby(std::string_view id) { return fill("/v1/api/lobbies/{}:leave", {id}); }
Result<std::string> exit_lobby(std::string_view id) { return fill("/v1/api/lobbies/{}:exit", {id}); }
Result<std::string> start_lobby(std::string_view id) { return fill("/v1/api/lobbies/{}:start", {id}); }
Result<std::string> profile(std::string_view id) { return fill(zorv_server_api::request_path::profile, {id}); }
Result<std::string> squads(std::string_view id) { return fill(zorv_server_api::request_path::squads, {id}); }
Result<std::string> match(std::string_view id) { return fill("/v1/api/matches/{}", {id}); }
Result<std::string> surrender(std::string_view id) { return fill("/v1/api/matches/{}:surrender", {id}); }
Result<std::string> lobby_live(std::string_view id) { return fill("/v1/app/lobbies/{}/live", {id}); }
Result<std::string> match_live(std::string_view id) { return fill("/v1/app/matches/{}/live", {id}); }

}  // namespace zorv_game::net::client::paths
