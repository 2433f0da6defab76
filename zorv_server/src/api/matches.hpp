#pragma once
// The match routes: starting a match against the computer or the tutorial, reading it, the
// players' commands and marks, the replay, and a profile's history. The runner does the work.

#include <expected>
#include <string>
#include <vector>

#include "zorv_server/api/routes.hpp"

namespace zorv_server::matches {

Reply create(Call& call);
Reply read(Call& call);
// POST /v1/api/matches/{id}:{verb}: place, order, pass, undo, upgrade, ready, watched, surrender.
Reply act(Call& call);
Reply replay(Call& call);
Reply history(Call& call);

// The live channel of a match the caller has a seat in; 403 otherwise, whether or not it exists.
std::expected<std::string, ApiError> live_channel(store::Tx& tx, const Caller& caller,
                                                  const std::vector<std::string>& params);

}  // namespace zorv_server::matches
