#pragma once
// Saved replay files, the rules matches a replay stands for, and server commands replayed on a
// rules match.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "account_records/history.hpp"
#include "account_records/replay.hpp"
#include "server_records/json_fwd.hpp"
#include "server_records/match.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::replay {

template <class T>
using Parsed = std::expected<T, std::string>;

// The largest replay file read; files come from users.
inline constexpr std::size_t kMaxReplayFileBytes = std::size_t{64} << 20;

// One finished match kept for good: the envelope, its history entry and its replay. Written
// compact, keys in the order of the members.
struct ReplayFile {
    static std::string_view schema_id();

    std::string schema{schema_id()};  // absent on read: the schema id
    std::string kind{};
    std::uint32_t version = 0;
    zorv_server_api::MatchHistoryEntry summary{};
    zorv_server_api::MatchReplay replay{};

    friend bool operator==(const ReplayFile&, const ReplayFile&) = default;

    // A file holding them, kind "zorv.match_replay", version 1. Checks nothing.
    static ReplayFile make(zorv_server_api::MatchHistoryEntry summary, zorv_server_api::MatchReplay replay);
    // For a whole file and for a listing's heading alike.
    static Parsed<std::monostate> check(std::string_view kind, std::uint32_t version);
    // The same file when its kind and version pass.
    Parsed<ReplayFile> validated() const;

    // Syntax and record faults carry their line and column.
    static Parsed<ReplayFile> from_json(std::string_view text);
    // Reads a saved file; one larger than kMaxReplayFileBytes, or one that is not a regular file,
    // is refused before it is read, with platform::read_file's messages.
    static Parsed<ReplayFile> from_file(const std::filesystem::path& path);
    void serialize(std::string& out) const;
    std::string serialize() const;
};

bool read_json(zorv_server_api::json::Reader& in, ReplayFile& out);

// The initial state, then the state after each step, as rules matches; the first state that
// does not convert ends the call with its sentence.
Parsed<std::vector<rules::Match>> stored_states(const zorv_server_api::MatchReplay& replay);

// Applies one server command; false leaves the match unchanged.
bool apply_command(rules::Match& match, const zorv_server_api::MatchCommand& command);

}  // namespace zorv_rules::replay
