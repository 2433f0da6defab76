#include "zorv_game/screen/history.hpp"

namespace zorv_game::screen::history {

// The history page fills these in; until then its answers are dropped.
void History::receive(online::Online&, std::int32_t, net::client::Result<zorv_server_api::MatchHistoryList>) {}
void History::receive_replay(std::string, net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>>) {}

}  // namespace zorv_game::screen::history
