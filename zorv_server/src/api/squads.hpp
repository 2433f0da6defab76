#pragma once
// Squads: at most three of the player's own robots under a name; always exactly one default.
// Deleting the default hands it to the oldest other squad; the last squad cannot be deleted.

#include <span>
#include <string>

#include "account_records/profile.hpp"
#include "zorv_server/api/routes.hpp"

namespace zorv_server::squads {

// The name a squad made without one takes: "Squad 2", "Squad 3"... the first that no squad
// of the player has, letters compared without regard to case.
std::string next_name(std::span<const zorv_server_api::Squad> squads);

Reply create(Call& call);
Reply update(Call& call);
Reply remove(Call& call);
Reply make_default(Call& call);

}  // namespace zorv_server::squads
