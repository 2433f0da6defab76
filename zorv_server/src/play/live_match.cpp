// The match in memory: its runtime's stored form, reading it back from a row and writing it to
// one, its live events, and a player's surrender.

#include "play/live_match.hpp"

#include <algorithm>

#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::matches::running {

namespace json = zorv_server_api::json;
namespace wire = zorv_rules::wire;

namespace {

// Controller and difficulty are kept as names, not numbers; load turns them back into enum values
// and falls back to a default for a name it does not know.
constexpr auto kSeatRuntime =
    json::record<SeatRuntime>("SeatRuntime", json::optional("accountId", &SeatRuntime::accountId),
                              json::required("controller", &SeatRuntime::controller),
                              json::required("difficulty", &SeatRuntime::difficulty),
                              json::required("surrendered", &SeatRuntime::surrendered));

// Only "joined" is marked required here. A key added later should be optional or empty when
// absent, so that rows stored without it still read back.
constexpr auto kRuntime = json::record<Runtime>(
    "Runtime", json::optional("actDeadline", &Runtime::actDeadline),
    json::empty_when_absent("bought", &Runtime::bought),
    json::optional("deploySince", &Runtime::deploySince),
    json::empty_when_absent("deploySpent", &Runtime::deploySpent),
    json::optional("gateUntil", &Runtime::gateUntil),
    json::required("joined", &Runtime::joined), json::optional("readyCap", &Runtime::readyCap),
    json::empty_when_absent("seats", &Runtime::seats), json::optional("startedAt", &Runtime::startedAt),
    json::optional("turnDeadline", &Runtime::turnDeadline), json::empty_when_absent("undo", &Runtime::undo),
    json::empty_when_absent("undoVersions", &Runtime::undoVersions),
    json::empty_when_absent("watched", &Runtime::watched),
    json::optional("watchUntil", &Runtime::watchUntil));

// Any name but the two tested becomes Player, so a seat with an unknown name waits for a person
// instead of being played by the computer.
Controller controller_of(std::string_view name) {
    return name == "computer"  ? Controller::Computer
           : name == "trainer" ? Controller::Trainer
                               : Controller::Player;
}

}  // namespace

bool read_json(json::Reader& in, SeatRuntime& out) { return json::read_record(in, out, kSeatRuntime); }
bool read_json(json::Reader& in, Runtime& out) { return json::read_record(in, out, kRuntime); }

void SeatRuntime::serialize(std::string& out) const { json::write_record(out, *this, kSeatRuntime); }
void Runtime::serialize(std::string& out) const { json::write_record(out, *this, kRuntime); }

// Must stay the inverse of controller_of: a name changed here alone would read back as Player.
std::string_view controller_name(Controller c) {
    return c == Controller::Player ? "player" : c == Controller::Computer ? "computer" : "trainer";
}

// Null when no seat holds the team, which step takes as a squad the server plays. The pointer goes
// into `seats`, so it does not outlive a load, which rebuilds that vector.
play::Seat* Live::seat_of(std::size_t team) {
    for (auto& s : seats)
        if (static_cast<std::size_t>(s.record.team) == team) return &s;
    return nullptr;
}

// Surrender is not looked at: a profile still controls the squad it gave up, and a caller that
// cares must ask surrendered as well.
bool Live::controls(std::string_view profile, std::size_t team) {
    const play::Seat* s = seat_of(team);
    return s && s->controller == Controller::Player && s->record.controllerProfileId == profile;
}

bool Live::has_player_seat(std::string_view profile) const {
    return std::any_of(seats.begin(), seats.end(), [&](const play::Seat& s) {
        return s.controller == Controller::Player && s.record.controllerProfileId == profile;
    });
}

bool Live::surrendered(std::string_view profile) const {
    return std::any_of(seats.begin(), seats.end(), [&](const play::Seat& s) {
        return s.controller == Controller::Player && s.surrendered && s.record.controllerProfileId == profile;
    });
}

// Each profile is listed once, in seat order, however many squads it holds: standing seats of A, B
// and A give A, B. One standing squad not given up is enough to keep its player listed.
std::vector<std::string> Live::waiting_on() const {
    std::vector<std::string> out;
    for (const auto& s : seats) {
        if (s.controller != Controller::Player || s.surrendered) continue;
        if (!play::standing(match, static_cast<rules::Team>(s.record.team))) continue;
        if (std::find(out.begin(), out.end(), s.record.controllerProfileId) == out.end())
            out.push_back(s.record.controllerProfileId);
    }
    return out;
}

bool Live::any_player() const {
    return std::any_of(seats.begin(), seats.end(),
                       [](const play::Seat& s) { return s.controller == Controller::Player; });
}

// All three parses come before the first assignment, so a row that does not read back returns
// false with `l` unchanged.
bool load(Live& l, const store::MatchRow& row) {
    auto record = api::read_match_json(row.record);
    auto rt = json::read<Runtime>(row.runtime);
    if (!record || !rt) return false;
    auto m = wire::from_state(record->state);
    if (!m) return false;
    l.stored = row;
    l.record = std::move(*record);
    // Cleared first, so that a row with no state place does not keep the text of the state loaded
    // before it.
    l.state_json.clear();
    if (row.state) l.state_json = row.record.substr(row.state->at, row.state->size);
    l.rt = std::move(*rt);
    l.match = std::move(*m);
    l.done = row.finished;
    l.seats.clear();
    for (std::size_t i = 0; i < l.record.seats.size(); ++i) {
        play::Seat seat;
        seat.record = l.record.seats[i];
        // Runtime seats pair with record seats by index, so both lists must keep the same order. A
        // record seat beyond the runtime's list keeps the defaults of play::Seat.
        if (i < l.rt.seats.size()) {
            seat.controller = controller_of(l.rt.seats[i].controller);
            seat.surrendered = l.rt.seats[i].surrendered;
            const auto d =
                std::find(std::begin(kDifficulties), std::end(kDifficulties), l.rt.seats[i].difficulty);
            // The position in kDifficulties is cast straight to the enum, so the two must be in
            // the same order. An unknown name gets 1.
            seat.difficulty = static_cast<play::Difficulty>(
                d == std::end(kDifficulties) ? 1 : d - std::begin(kDifficulties));
        }
        l.seats.push_back(std::move(seat));
    }
    return true;
}

namespace {

// Where the state stands in `out`, when it is the one stored for the record's version.
std::optional<store::StatePlace> write_record(std::string& out, const Live& l) {
    if (l.state_json.empty()) {
        l.record.serialize(out);
        return std::nullopt;
    }
    // The stored text is handed over for the state, sparing a second serialization. It has to
    // belong to the record's current state: code that changes the state must clear or replace
    // state_json too.
    return store::StatePlace{l.record.serialize(out, l.state_json), l.state_json.size()};
}

}  // namespace

store::MatchRow row_of(const Live& l) {
    store::MatchRow row;
    row.id = l.record.id;
    row.finished = l.done;
    row.version = l.record.version;
    // Room for the last stored size and an eighth more, so 8000 bytes reserve 9000 and a record
    // that grew a little needs no reallocation.
    row.record.reserve(l.stored.record.size() + l.stored.record.size() / 8);
    row.state = write_record(row.record, l);
    l.rt.serialize(row.runtime);
    return row;
}

// The record's deadlines are only copies of the runtime's, reset first so that one the runtime
// dropped disappears here too. Text serialized before this call carries the old times.
void stamp(Live& l, const Clock& clock) {
    l.record.updatedAt = rfc3339(clock.now());
    l.record.turnDeadline.reset();
    l.record.actDeadline.reset();
    if (l.rt.turnDeadline) l.record.turnDeadline = rfc3339(from_ms(*l.rt.turnDeadline));
    if (l.rt.actDeadline) l.record.actDeadline = rfc3339(from_ms(*l.rt.actDeadline));
}

RecordEvent record_event(std::string_view type, const Live& l) {
    RecordEvent out{"{\"match\":", l.record.version, std::nullopt};
    out.state = write_record(out.text, l);
    out.text += ",\"type\":";
    json::write_string(out.text, type);
    out.text += '}';
    return out;
}

std::vector<std::string> channels_of(const Live& l) {
    std::vector<std::string> out{Runner::channel(l.record.id)};
    if (l.record.lobbyId) out.push_back("lobby/" + *l.record.lobbyId);
    return out;
}

// The profile's surrender: its seats marked in `l`, and the command with the match it leaves.
// With no player left to play on, or one squad alone left standing, the match ends; otherwise
// the server plays the squads' turns as passes until it ends.
std::pair<api::MatchCommand, rules::Match> surrendered(Live& l, std::string_view profile_id) {
    std::optional<std::int32_t> team;
    for (std::size_t i = 0; i < l.seats.size(); ++i) {
        auto& seat = l.seats[i];
        if (seat.controller != Controller::Player || seat.record.controllerProfileId != profile_id) continue;
        seat.surrendered = true;
        // The runtime's copy is the one row_of stores and load reads; without it the surrender
        // would be lost at the next reload.
        if (i < l.rt.seats.size()) l.rt.seats[i].surrendered = true;
        if (!team) team = seat.record.team;
    }
    auto& marks = l.record.readyProfileIds;
    std::erase(marks, std::string(profile_id));
    // A ready wait that only their mark started waits for the first mark of those who stay.
    if (marks.empty() && l.match.phase == Phase::AwaitAct) l.rt.actDeadline.reset();
    // The match is changed in a copy and left to the caller to record, while the seats, marks and
    // runtime in `l` are already changed.
    rules::Match after = l.match;
    // Computer squads count here but not in waiting_on. A lone player who surrenders against two
    // computers leaves two squads, yet the match ends because no player is left.
    const auto stays = std::count_if(l.seats.begin(), l.seats.end(), [&](const play::Seat& seat) {
        return !seat.surrendered && play::standing(after, static_cast<rules::Team>(seat.record.team));
    });
    if (l.waiting_on().empty() || stays <= 1) {
        std::optional<rules::Team> winner;
        std::uint32_t best = 0;
        bool shared = false;
        for (const auto& seat : l.seats) {
            if (seat.surrendered) continue;
            const auto t = static_cast<rules::Team>(seat.record.team);
            if (!play::standing(after, t)) continue;
            const std::uint32_t score = t < after.scores.size() ? after.scores[t] : 0;
            // Testing for no winner yet lets a first squad with score 0 lead. Scores 7, 7, 9 end
            // with the third as winner, since a higher score clears the tie; 5, 7, 7 end shared,
            // with no winner.
            if (!winner || score > best) {
                winner = t;
                best = score;
                shared = false;
            } else if (score == best) {
                shared = true;
            }
        }
        after.finish(shared ? std::nullopt : winner, rules::Ending::Surrender);
    }
    api::MatchCommand command;
    command.kind = "surrender";
    command.actorProfileId = std::string(profile_id);
    command.team = team;
    // The kept undo states date from before the surrender, so none may be returned to after it.
    l.rt.forget_undo();
    return {std::move(command), std::move(after)};
}

}  // namespace zorv_server::matches::running
