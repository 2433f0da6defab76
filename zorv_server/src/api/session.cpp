/*
 * Answers with the caller's account id, the profile when there is one, and then also that
 * profile's last map and current lobby, so a caller without a profile gets neither.
 */
#include "api/session.hpp"

#include "account_records/session.hpp"
#include "api/lobbies/lobbies.hpp"

namespace zorv_server::session {

Reply read(Call& call) {
    zorv_server_api::GameSession reply;
    reply.accountId = call.caller->account_id;
    reply.profile = call.tx().profile_of_account(call.caller->account_id);
    if (reply.profile) {
        reply.lastMap = call.tx().last_map(reply.profile->id);
        reply.lobbyId = lobbies::current(call.tx(), reply.profile->id);
    }
    return Response::json(zorv_server_api::json::write(reply));
}

}  // namespace zorv_server::session
