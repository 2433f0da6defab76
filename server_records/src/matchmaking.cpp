/*
 * Converts a matchmaking search to and from JSON text, with one key table used for both
 * directions.
 */
#include "server_records/matchmaking.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// matchId may be missing from the text; a search without playlistId, searching or startedAt fails
// to read.
constexpr auto kSearch = record<MatchmakingSearch>("MatchmakingSearch",
    optional("matchId", &MatchmakingSearch::matchId),
    required("playlistId", &MatchmakingSearch::playlistId),
    required("searching", &MatchmakingSearch::searching),
    required("startedAt", &MatchmakingSearch::startedAt));

}  // namespace

void MatchmakingSearch::serialize(std::string& out) const { write_record(out, *this, kSearch); }

bool read_json(Reader& in, MatchmakingSearch& out) { return read_record(in, out, kSearch); }

std::expected<MatchmakingSearch, std::string> read_matchmaking_search_json(std::string_view text) { return json::read<MatchmakingSearch>(text); }

}  // namespace zorv_server_api
