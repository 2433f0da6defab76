#pragma once
// One hosted match as the runner holds it in memory: its record, rules match and seats, the
// runtime stored beside them (deadlines, marks, the undo stack), and the row as last read or
// written, which a write expects storage still to hold.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "play/match_play.hpp"
#include "server_records/match.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::matches::running {

namespace api = zorv_server_api;
namespace rules = zorv_rules::rules;
using play::Controller;
using rules::Phase;

inline constexpr std::string_view kLogTarget = "zorv_server::matches";
inline constexpr std::string_view kDifficulties[] = {"novice", "intermediate", "expert"};
// A match's timer, and the notification that tells every instance a timer is due now.
inline constexpr std::string_view kTimerPrefix = "match ";
inline constexpr std::string_view kTimersDue = "timers";
// Tries of one change that another instance's write keeps overtaking.
inline constexpr int kMovedRetries = 3;

inline std::string timer_name(std::string_view id) { return std::string(kTimerPrefix) + std::string(id); }
inline Time from_ms(std::int64_t ms) { return Time(std::chrono::milliseconds(ms)); }

std::string_view controller_name(Controller c);

// Storage no longer holds what the cached match was made from: another instance wrote it.
struct Moved : std::runtime_error {
    Moved() : std::runtime_error("the match moved on in storage") {}
};

struct SeatRuntime {
    std::optional<std::string> accountId;
    std::string controller;  // "player", "computer", "trainer"
    std::string difficulty;
    bool surrendered = false;
    void serialize(std::string& out) const;
};

struct Runtime {
    std::optional<std::int64_t> actDeadline;  // unix ms, the ready wait and the upgrade wait
    std::vector<std::int32_t> bought;         // computer upgrades this phase, by team
    // In a match with a turn clock, while the squads deploy: since when the squad deploying now
    // has been at it (unix ms), and what each squad has spent of its allowance (ms, by team).
    std::optional<std::int64_t> deploySince;
    std::vector<std::int64_t> deploySpent;
    std::optional<std::int64_t> gateUntil;    // unix ms
    bool joined = false;
    // unix ms: the longest a ready wait lasts while nobody has marked ready, in a match with a
    // turn clock; none once somebody has.
    std::optional<std::int64_t> readyCap;
    std::vector<SeatRuntime> seats;            // in seat order
    std::optional<std::int64_t> startedAt;     // unix ms; none in a match stored before it was kept
    std::optional<std::int64_t> turnDeadline;  // unix ms
    // The versions before each command of the current run, whose states storage keeps; a
    // runtime stored before kept the states themselves in `undo`, and its run goes on so.
    std::vector<std::int64_t> undoVersions;
    std::vector<api::MatchState> undo;
    std::vector<std::string> watched;
    std::optional<std::int64_t> watchUntil;  // unix ms
    void serialize(std::string& out) const;

    bool can_undo() const { return !undo.empty() || !undoVersions.empty(); }
    void forget_undo() {
        undo.clear();
        undoVersions.clear();
    }
};

// A command made the match's next one in memory, as a write then stores it.
struct Taken {
    api::MatchCommand command;
    std::string command_json, state_json;
    std::int64_t before = 0;  // the version it was made against
    bool ends = false;
};

// A live event of the match's record, and where its state stands in it when that is the state
// stored for the record's version, which storage then names rather than copies.
struct RecordEvent {
    std::string text;
    std::int64_t version = 0;
    std::optional<store::StatePlace> state;
};

// A save's event that waits for a request's write, told before the command `before` of that
// write's commands (after them all at their count).
struct Told {
    RecordEvent event;
    std::size_t before = 0;
};

// One match in memory.
struct Live {
    std::mutex mutex;
    api::Match record;  // state, version, deadlines and ready list kept current
    // The record's state as JSON, as storage keeps it for the record's version: made once by the
    // command that made the state, or read back with the row, and written from here into the
    // row and the events; empty for a row stored whole, until its next command.
    std::string state_json;
    rules::Match match;
    std::vector<play::Seat> seats;
    Runtime rt;
    store::MatchRow stored;  // the row as last read or written; a write expects storage to hold it
    // While a worker moves it on: the claim of its timer it works under, once that went back
    // in one of its writes the due time it went back with, and the commands its turn made and
    // has not stored yet, which go in one write at the turn's end. While a player's request
    // changes it, the same with no timer: what the match then does by itself at once goes in
    // the request's one write, with the saves made meanwhile and their events.
    struct Advancing {
        const store::TimerRow* timer = nullptr;
        std::optional<std::optional<std::int64_t>> back;
        std::vector<Taken> unwritten;
        bool saved = false;       // a save waits for the write
        std::vector<Told> told;   // the saves' events
    };
    std::optional<Advancing> advancing;
    bool answering() const { return advancing && !advancing->timer; }
    // The version at which no computer seat had more to buy in the upgrade phase.
    std::optional<std::int64_t> bought_up;
    std::vector<store::TimerRow> claimed;  // taken by the last wake, for the workers once kept
    // The generation the last wake gave the timer while a worker of this instance held it, and
    // the newest such generation kept. That worker moves the match on after the wake's write,
    // having seen it, so its hand-back goes by that generation rather than leave the timer due.
    std::optional<std::int64_t> woke_held;
    std::int64_t held_generation = 0;
    // Before a write: what a wake of an earlier write that failed left is not the next one's.
    void forget_wake() {
        claimed.clear();
        woke_held.reset();
    }
    bool done = false;       // finished and settled
    // The accounts of the player seats' profiles, as looked up.
    std::map<std::string, std::string, std::less<>> accounts;
    // The soonest a player the match waits on may count as gone, as last looked at.
    std::optional<std::int64_t> away_next;

    bool tutorial() const { return record.kind == "tutorial"; }

    // The seat of a squad, or null.
    play::Seat* seat_of(std::size_t team);
    // Whether the profile plays the squad.
    bool controls(std::string_view profile, std::size_t team);
    bool has_player_seat(std::string_view profile) const;
    // Whether the profile has given the match up.
    bool surrendered(std::string_view profile) const;
    // Players still in the match who have not surrendered, each once.
    std::vector<std::string> waiting_on() const;
    bool any_player() const;
};

// For a write of the match's own rows alone: a player's goes beside other writes; the
// workers' (computers, clocks, claims) take their turns at the write lock, behind requests,
// so a match against the computer moves at the pace the lock allows.
template <class F>
void with_match_write(store::Store& store, F&& work) {
    store::with_write(store, std::forward<F>(work),
                      store::writes_in_background() ? store::Mode::Write : store::Mode::MatchWrite);
}

// Fills `l` from a stored row; false when the row does not read back.
bool load(Live& l, const store::MatchRow& row);
// The row that stores `l` as it stands.
store::MatchRow row_of(const Live& l);
// Refreshes the record's clock fields from the runtime.
void stamp(Live& l, const Clock& clock);

RecordEvent record_event(std::string_view type, const Live& l);
// The channels a match's players follow it on: its own, and a lobby's.
std::vector<std::string> channels_of(const Live& l);

// The profile's surrender: its seats marked in `l`, and the command with the match it leaves.
std::pair<api::MatchCommand, rules::Match> surrendered(Live& l, std::string_view profile_id);

}  // namespace zorv_server::matches::running
