#pragma once
// The profile's finished matches, a page at a time: the client reads them, the server writes
// them. An entry is also the summary of every saved replay file. Texts stay as the server sent
// them: only the screens give `result`, `map`, `mode` and the colours meaning.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

struct MatchHistorySquad {
    bool isWinner = false;
    bool isYou = false;
    std::string name;
    std::int32_t placement = 0;  // 1 for first
    std::string primaryColor;
    std::int32_t score = 0;
    std::string seatKind;  // "player", "guest" or "ai"
    std::string secondaryColor;
    std::optional<std::string> tag;
    friend bool operator==(const MatchHistorySquad&, const MatchHistorySquad&) = default;
    void serialize(std::string& out) const;
};

struct MatchHistoryEntry {
    std::optional<std::string> ending;
    std::string finishedAt;  // RFC 3339
    std::int32_t height = 0;
    std::string kind;  // "tutorial" is told apart
    std::string map;
    std::string matchId;
    std::string mode;
    std::int32_t placement = 0;
    bool replayAvailable = false;
    std::string result;  // "win", "loss", "draw", "surrendered", or shown as it comes
    std::int32_t rounds = 0;
    std::int32_t scoreToWin = 0;  // 0: no score to win
    std::vector<MatchHistorySquad> squads;  // always written
    std::int32_t width = 0;
    friend bool operator==(const MatchHistoryEntry&, const MatchHistoryEntry&) = default;
    void serialize(std::string& out) const;
};

struct MatchHistoryList {
    std::vector<MatchHistoryEntry> matches;
    std::optional<std::string> nextPageToken;  // none on the last page
    friend bool operator==(const MatchHistoryList&, const MatchHistoryList&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, MatchHistorySquad& out);
bool read_json(json::Reader& in, MatchHistoryEntry& out);
bool read_json(json::Reader& in, MatchHistoryList& out);

std::expected<MatchHistorySquad, std::string> read_match_history_squad_json(std::string_view text);
std::expected<MatchHistoryEntry, std::string> read_match_history_entry_json(std::string_view text);
std::expected<MatchHistoryList, std::string> read_match_history_list_json(std::string_view text);

}  // namespace zorv_server_api
