#pragma once
// Lobbies: a host's room of up to six seats (players, guests and computer seats) with the
// settings of the match it starts. A profile sits in at most one lobby. The host alone changes
// the settings, adds computer seats and starts; a seated player may add a guest, who plays
// from that player's machine, and change or remove the seats they control. Every change is
// published whole on the lobby's channel once its transaction is kept.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorv_server/api/routes.hpp"

namespace zorv_server::live {
class Relay;
}
namespace zorv_server::matches {
class Runner;
}

namespace zorv_server::lobbies {

// The lobby the profile sits in, closed ones never.
std::optional<std::string> current(store::Tx& tx, std::string_view profile_id);

// Takes the profile out of its lobby in the call's transaction: its seat goes, or the whole
// lobby closes when the profile hosts it. The events are queued with call.after_commit.
// Nothing to do when the profile sits in no lobby.
std::expected<void, ApiError> leave_current(Call& call, std::string_view profile_id);

// Registers the runner's end-of-match hook: a lobby's player seats are away once its match
// ends, until each returns. Called once, as the server starts.
void install(matches::Runner& runner, store::Store& store, live::Relay& relay);

// A new lobby's join code: six characters of the client's join alphabet, less the letters
// that read as digits in the game's font.
std::string fresh_code();
// A typed join code as codes are drawn: S, Z and B as the 5, 2 and 8 they look like.
std::string as_drawn(std::string_view typed);

// The channel a lobby's events go to.
std::string channel(std::string_view lobby_id);

Reply find(Call& call);    // GET /v1/api/lobbies?code=&status=open
Reply create(Call& call);  // POST /v1/api/lobbies
Reply read(Call& call);    // GET /v1/api/lobbies/{}
Reply update(Call& call);  // PATCH /v1/api/lobbies/{}
Reply remove(Call& call);  // DELETE /v1/api/lobbies/{}
// POST /v1/api/lobbies/{}:{verb}: join, leave, exit, return. Leave (from the lobby page) and
// exit (from the end of the lobby's match) both take the caller out; the host's closes it.
Reply act(Call& call);
// POST /v1/api/lobbies/{}:start, on a read-only route: the match's own write marks the lobby.
Reply start(Call& call);
Reply add_seat(Call& call);     // POST /v1/api/lobbies/{}/seats
Reply update_seat(Call& call);  // PATCH /v1/api/lobbies/{}/seats/{}
Reply remove_seat(Call& call);  // DELETE /v1/api/lobbies/{}/seats/{}

// The lobby's live channel for a profile seated in it or hosting it; 403 otherwise.
std::expected<std::string, ApiError> live_channel(store::Tx& tx, const Caller& caller,
                                                  const std::vector<std::string>& params);

}  // namespace zorv_server::lobbies
