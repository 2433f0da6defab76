#pragma once
// The match history page: the server's pages of finished matches and the replays fetched for
// them.

#include <cstdint>
#include <memory>
#include <string>

#include "account_records/history.hpp"
#include "account_records/replay.hpp"
#include "zorv_game/net/error.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::history {

struct History {
    // The answer to the page request numbered `request`; an older request's answer is dropped.
    void receive(online::Online& online, std::int32_t request,
                 net::client::Result<zorv_server_api::MatchHistoryList> result);
    // The replay asked for under that match id.
    void receive_replay(std::string match_id,
                        net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>> result);
};

}  // namespace zorv_game::screen::history
