#include "account_records/replay.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

constexpr auto kMatchReplayStep = record<MatchReplayStep>("MatchReplayStep",
    required("command", &MatchReplayStep::command),
    required("state", &MatchReplayStep::state));

constexpr auto kMatchReplay = record<MatchReplay>("MatchReplay",
    required("initialState", &MatchReplay::initialState),
    required("match", &MatchReplay::match),
    required("steps", &MatchReplay::steps));

}  // namespace

void MatchReplayStep::serialize(std::string& out) const { write_record(out, *this, kMatchReplayStep); }
void MatchReplay::serialize(std::string& out) const { write_record(out, *this, kMatchReplay); }

bool read_json(Reader& in, MatchReplayStep& out) { return read_record(in, out, kMatchReplayStep); }
bool read_json(Reader& in, MatchReplay& out) { return read_record(in, out, kMatchReplay); }

}  // namespace zorv_server_api
