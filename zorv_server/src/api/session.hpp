#pragma once
// The game session: who is signed in, and what the player has going.

#include "zorv_server/api/routes.hpp"

namespace zorv_server::session {

Reply read(Call& call);

}  // namespace zorv_server::session
