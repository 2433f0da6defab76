#pragma once
// A finished match as the server kept it: the match, its state before the first command, and
// every command with the state that followed. The server writes it as the replay reply; the
// client reads that reply and saved files, and writes saved files. A replay holds a full state
// per step, so hand it on by owning pointer rather than by copy.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/json_fwd.hpp"
#include "server_records/match.hpp"
#include "server_records/match_state.hpp"

namespace zorv_server_api {

struct MatchReplayStep {
    MatchCommand command;
    MatchState state;  // after the command
    friend bool operator==(const MatchReplayStep&, const MatchReplayStep&) = default;
    void serialize(std::string& out) const;
};

struct MatchReplay {
    MatchState initialState;
    Match match;
    std::vector<MatchReplayStep> steps;  // always written
    friend bool operator==(const MatchReplay&, const MatchReplay&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, MatchReplayStep& out);
bool read_json(json::Reader& in, MatchReplay& out);

std::expected<MatchReplayStep, std::string> read_match_replay_step_json(std::string_view text);
std::expected<MatchReplay, std::string> read_match_replay_json(std::string_view text);

}  // namespace zorv_server_api
