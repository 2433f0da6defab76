#pragma once
// Reply bodies for the loopback server, as the game server writes them. Records with a writer
// of their own are written by it; the read-only ones are built here with nlohmann-json, and a
// self-test reads every one back through the record's reader, so a fixture that drifts from
// the schema fails there and not in a network test.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/replay.hpp"
#include "server_records/match.hpp"

namespace zorv_game::testing::fixtures {

std::string lobby(std::string_view id = "lobby-1", std::string_view code = "ABC234");
std::string lobby_list(const std::vector<std::string>& lobby_ids);
std::string seat(std::string_view id = "seat-1");
std::string playlist_list();
std::string matchmaking_search(std::string_view playlist_id = "duel");
std::string match_command_result(std::int64_t version = 13);
std::string game_session(std::string_view account_id = "acct-1");
std::string profile(std::string_view id = "prof-1");
std::string squad(std::string_view id = "squad-1");
std::string hangar(std::string_view profile_id = "prof-1");
std::string bot_purchase_result();
std::string latest(std::string_view version);
std::string live_event(std::string_view type);
std::string authenticated_session(std::string_view access, std::string_view refresh);
std::string error_record(std::string_view code, std::string_view message);

// Records with writers.
zorv_server_api::Match match_record(std::string_view id = "match-1");
std::string match(std::string_view id = "match-1");
std::string match_history_list(std::size_t entries);
// A replay whose text is close to, and not over, `bytes`.
std::string match_replay_of_size(std::size_t bytes);

}  // namespace zorv_game::testing::fixtures
