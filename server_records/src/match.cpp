/*
 * Turns the match records into JSON text and back. Each record type has one constexpr table
 * pairing JSON keys with members, and the writers and readers both go through that table, so a key
 * or presence rule changed there changes in both directions. The serialize methods hand the table
 * to the record writer, while the read_match functions enter through json::read, whose result is
 * either a whole record or an error text. Two accessors on the command filter its stored numbers
 * without altering them.
 */
#include "server_records/match.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// Table order matters, not just the names: fields are written in this order, and a record given as
// a JSON array is matched to it element by element. Inserting or moving an entry therefore changes
// both forms.
constexpr auto kSeat = record<MatchSeat>("MatchSeat",
    required("ai", &MatchSeat::ai),
    required("coinsAwarded", &MatchSeat::coinsAwarded),
    required("controllerProfileId", &MatchSeat::controllerProfileId),
    required("name", &MatchSeat::name),
    required("primaryColor", &MatchSeat::primaryColor),
    optional("profileId", &MatchSeat::profileId),
    optional("ratingChange", &MatchSeat::ratingChange),
    optional("seatId", &MatchSeat::seatId),
    required("secondaryColor", &MatchSeat::secondaryColor),
    optional("squadId", &MatchSeat::squadId),
    optional("tag", &MatchSeat::tag),
    required("team", &MatchSeat::team));

constexpr auto kMatch = record<Match>("Match",
    optional("actDeadline", &Match::actDeadline),
    required("actWaitSeconds", &Match::actWaitSeconds),
    required("createdAt", &Match::createdAt),
    required("creatureColor", &Match::creatureColor),
    required("id", &Match::id),
    required("kind", &Match::kind),
    optional("lobbyId", &Match::lobbyId),
    optional("playlistId", &Match::playlistId),
    required("readyProfileIds", &Match::readyProfileIds),
    required("seats", &Match::seats),
    required("seed", &Match::seed),
    required("state", &Match::state),
    required("status", &Match::status),
    optional("turnDeadline", &Match::turnDeadline),
    required("turnSeconds", &Match::turnSeconds),
    required("updatedAt", &Match::updatedAt),
    required("upgradeWaitSeconds", &Match::upgradeWaitSeconds),
    required("version", &Match::version));

// Only actorProfileId, createdAt, kind and sequence have to be present. The table ties no optional
// field to a kind, so code using a command must check that a field is there before relying on it.
constexpr auto kCommand = record<MatchCommand>("MatchCommand",
    required("actorProfileId", &MatchCommand::actorProfileId),
    optional("aiSummary", &MatchCommand::aiSummary),
    required("createdAt", &MatchCommand::createdAt),
    optional("direction", &MatchCommand::direction),
    optional("distance", &MatchCommand::distance),
    optional("followUp", &MatchCommand::followUp),
    required("kind", &MatchCommand::kind),
    optional("position", &MatchCommand::position),
    optional("repair", &MatchCommand::repair),
    optional("robot", &MatchCommand::robot),
    required("sequence", &MatchCommand::sequence),
    optional("target", &MatchCommand::target),
    optional("team", &MatchCommand::team),
    optional("upgrade", &MatchCommand::upgrade));

constexpr auto kResult = record<MatchCommandResult>("MatchCommandResult",
    required("command", &MatchCommandResult::command),
    required("state", &MatchCommandResult::state),
    required("version", &MatchCommandResult::version));

// Folds a negative number into "none": -1 gives nullopt, 0 stays 0, and an empty value stays
// empty.
std::optional<std::int32_t> non_negative(std::optional<std::int32_t> v) {
    // The presence test comes first because dereferencing an empty optional is undefined.
    if (v && *v < 0) return std::nullopt;
    return v;
}

}  // namespace

void MatchSeat::serialize(std::string& out) const { write_record(out, *this, kSeat); }
void Match::serialize(std::string& out) const { write_record(out, *this, kMatch); }
// Takes the state as JSON text from the caller, under the key "state". That key repeats the one in
// kMatch, so the two have to be renamed together.
std::size_t Match::serialize(std::string& out, std::string_view state_json) const {
    return write_record_with(out, *this, kMatch, "state", state_json);
}
void MatchCommand::serialize(std::string& out) const { write_record(out, *this, kCommand); }
void MatchCommandResult::serialize(std::string& out) const { write_record(out, *this, kResult); }
void MatchCommandResult::serialize(std::string& out, std::string_view state_json) const {
    write_record_with(out, *this, kResult, "state", state_json);
}

// Filters a copy, so the member keeps its raw value: with robot at -1 this returns nullopt, yet
// serialize still works from -1.
std::optional<std::int32_t> MatchCommand::acting_robot() const { return non_negative(robot); }
std::optional<std::int32_t> MatchCommand::acting_team() const { return non_negative(team); }

bool read_json(Reader& in, MatchSeat& out) { return read_record(in, out, kSeat); }
bool read_json(Reader& in, Match& out) { return read_record(in, out, kMatch); }
bool read_json(Reader& in, MatchCommand& out) { return read_record(in, out, kCommand); }
bool read_json(Reader& in, MatchCommandResult& out) { return read_record(in, out, kResult); }

std::expected<MatchSeat, std::string> read_match_seat_json(std::string_view text) { return json::read<MatchSeat>(text); }
std::expected<Match, std::string> read_match_json(std::string_view text) { return json::read<Match>(text); }
std::expected<MatchCommand, std::string> read_match_command_json(std::string_view text) { return json::read<MatchCommand>(text); }
std::expected<MatchCommandResult, std::string> read_match_command_result_json(std::string_view text) { return json::read<MatchCommandResult>(text); }

}  // namespace zorv_server_api
