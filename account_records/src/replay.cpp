/*
 * Turns match replays and their single steps into JSON and back, using one key table per record
 * for both directions. A step can also be read or written by itself, without the replay around it.
 */
#include "account_records/replay.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

constexpr auto kMatchReplayStep = record<MatchReplayStep>("MatchReplayStep",
    required("command", &MatchReplayStep::command),
    required("state", &MatchReplayStep::state));

// Each key is required, so a replay that lacks one is refused whole.
constexpr auto kMatchReplay = record<MatchReplay>("MatchReplay",
    required("initialState", &MatchReplay::initialState),
    required("match", &MatchReplay::match),
    required("steps", &MatchReplay::steps));

}  // namespace

void MatchReplayStep::serialize(std::string& out) const { write_record(out, *this, kMatchReplayStep); }
void MatchReplay::serialize(std::string& out) const { write_record(out, *this, kMatchReplay); }

// Reader and read_record resolve here without a json prefix because the using directive inside the
// unnamed namespace reaches the enclosing one.
bool read_json(Reader& in, MatchReplayStep& out) { return read_record(in, out, kMatchReplayStep); }
bool read_json(Reader& in, MatchReplay& out) { return read_record(in, out, kMatchReplay); }

std::expected<MatchReplayStep, std::string> read_match_replay_step_json(std::string_view text) { return json::read<MatchReplayStep>(text); }
std::expected<MatchReplay, std::string> read_match_replay_json(std::string_view text) { return json::read<MatchReplay>(text); }

}  // namespace zorv_server_api
