/*
 * Reads and writes pages of finished matches. The tables build on each other: a squad's line sits
 * in a match entry, and entries sit in a list with the token for the next page. Reading and
 * serialize use the same table for a type, so saved summaries and server replies share their key
 * texts.
 */
#include "account_records/history.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// Winner flag, placement and score are separate keys, and nothing here checks that they agree. An
// absent tag stays distinct from an empty one.
constexpr auto kMatchHistorySquad = record<MatchHistorySquad>("MatchHistorySquad",
    required("isWinner", &MatchHistorySquad::isWinner),
    required("isYou", &MatchHistorySquad::isYou),
    required("name", &MatchHistorySquad::name),
    required("placement", &MatchHistorySquad::placement),
    required("primaryColor", &MatchHistorySquad::primaryColor),
    required("score", &MatchHistorySquad::score),
    required("seatKind", &MatchHistorySquad::seatKind),
    required("secondaryColor", &MatchHistorySquad::secondaryColor),
    optional("tag", &MatchHistorySquad::tag));

// Only the ending may be absent. A match without a score to win must still send scoreToWin as 0.
// Kind, mode and result are plain texts, so a new word from the server reads without a change
// here.
constexpr auto kMatchHistoryEntry = record<MatchHistoryEntry>("MatchHistoryEntry",
    optional("ending", &MatchHistoryEntry::ending),
    required("finishedAt", &MatchHistoryEntry::finishedAt),
    required("height", &MatchHistoryEntry::height),
    required("kind", &MatchHistoryEntry::kind),
    required("map", &MatchHistoryEntry::map),
    required("matchId", &MatchHistoryEntry::matchId),
    required("mode", &MatchHistoryEntry::mode),
    required("placement", &MatchHistoryEntry::placement),
    required("replayAvailable", &MatchHistoryEntry::replayAvailable),
    required("result", &MatchHistoryEntry::result),
    required("rounds", &MatchHistoryEntry::rounds),
    required("scoreToWin", &MatchHistoryEntry::scoreToWin),
    required("squads", &MatchHistoryEntry::squads),
    required("width", &MatchHistoryEntry::width));

// The missing token marks the last page, so {"matches":[]} reads as an empty last page, while a
// reply without "matches" fails.
constexpr auto kMatchHistoryList = record<MatchHistoryList>("MatchHistoryList",
    required("matches", &MatchHistoryList::matches),
    optional("nextPageToken", &MatchHistoryList::nextPageToken));

}  // namespace

void MatchHistorySquad::serialize(std::string& out) const { write_record(out, *this, kMatchHistorySquad); }
void MatchHistoryEntry::serialize(std::string& out) const { write_record(out, *this, kMatchHistoryEntry); }
void MatchHistoryList::serialize(std::string& out) const { write_record(out, *this, kMatchHistoryList); }

// A new key needs a member and a table line, but no change to these functions.
bool read_json(Reader& in, MatchHistorySquad& out) { return read_record(in, out, kMatchHistorySquad); }
bool read_json(Reader& in, MatchHistoryEntry& out) { return read_record(in, out, kMatchHistoryEntry); }
bool read_json(Reader& in, MatchHistoryList& out) { return read_record(in, out, kMatchHistoryList); }

// A squad or an entry can also be read on its own, outside a page; a failure returns the error
// text in place of the record.
std::expected<MatchHistorySquad, std::string> read_match_history_squad_json(std::string_view text) { return json::read<MatchHistorySquad>(text); }
std::expected<MatchHistoryEntry, std::string> read_match_history_entry_json(std::string_view text) { return json::read<MatchHistoryEntry>(text); }
std::expected<MatchHistoryList, std::string> read_match_history_list_json(std::string_view text) { return json::read<MatchHistoryList>(text); }

}  // namespace zorv_server_api
