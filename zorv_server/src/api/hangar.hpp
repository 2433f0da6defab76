#pragma once
// The hangar: the catalogue, the robots the player owns, the profile and the squads; and
// buying a robot with coins.

#include "zorv_server/api/routes.hpp"

namespace zorv_server::hangar {

Reply read(Call& call);
Reply purchase(Call& call);

}  // namespace zorv_server::hangar
