#pragma once
// Hosted matches: the rules are the authority. Each live match is a rules match held in
// memory beside its stored row, checked against that row before each use, so several server
// instances may serve one match; every accepted command is stored with the state and version it
// made in one transaction, its live event with it, and sent on the match's live channel in
// version order by every instance. Computer seats, the waits and the turn clock run through
// the stored timers, each fired by the one instance that claims it, against the injected
// clock, so tests move time by hand.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/replay.hpp"
#include "server_records/match.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_server/base/api_error.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::play {
struct Seat;
struct Timing;
}  // namespace zorv_server::play

namespace zorv_server::matches {

struct RunnerOptions {
    unsigned workers = 0;  // threads for computer turns and timers; 0: 16, or one a core past 16
    // Computer seats hold their first move until a player's live link has joined, so the
    // player's client hears every command; past this they move anyway.
    std::chrono::seconds join_grace{10};
    // After the act, players watch the round play before the upgrade wait starts; past this
    // the wait starts without them.
    std::chrono::seconds watch_allowance{90};
    // In a match with a turn clock, what each squad may spend on its deployment's turns, from
    // the phase's start; past it the server places that squad's remaining robots, as a turn's
    // end would.
    std::chrono::seconds deploy_allowance{180};
    // A timer this instance claims is its own this long unless renewed; past it, another
    // instance takes the timer over.
    std::chrono::seconds timer_lease{5};
    // The seed of every match against the computer, which also picks its board; none: a
    // fresh one from the system's random source. Tests pin it to play one known board.
    std::optional<std::uint64_t> computer_seed{};
};

// A seat of a new match.
struct NewSeat {
    zorv_server_api::MatchSeat record;  // team, name, colours, controller
    bool computer = false;
    bool trainer = false;                   // the tutorial's scripted squad
    std::uint8_t difficulty = 1;            // 0 novice, 1 intermediate, 2 expert
    std::optional<std::string> account_id;  // a player's, for the channels that tell them
};

struct NewMatch {
    std::string kind;  // "matchmaking", "tutorial", "lobby"
    std::optional<std::string> lobby_id;
    std::optional<std::string> playlist_id;
    zorv_rules::rules::Match match;
    std::vector<NewSeat> seats;
    std::int32_t turn_seconds = 0, act_wait_seconds = 0, upgrade_wait_seconds = 0;  // 0: no clock
    std::uint64_t seed = 0;
    // Runs in the write transaction that stores the match, with the match's record, before it
    // is stored (matchmaking takes its players out of their line there); what it throws comes
    // out of create, and nothing is stored then.
    std::function<void(store::Tx&, const zorv_server_api::Match&)> in_same_write{};
    // The same, once the match is stored and told (a lobby marks itself in its match there).
    std::function<void(store::Tx&, const zorv_server_api::Match&)> after_stored{};
    // A profile that keeps one unfinished match of this kind against the computer alone (the
    // tutorial, a match against the computer): its older one, where no other player plays, ends
    // as its surrender would, in the write that stores this one.
    std::optional<std::string> one_per_player{};
};

// Fires a timer of another part of the server under the claim the runner took of it: when it
// is next due (unix ms), none when it is done.
using TimerHook = std::function<std::optional<std::int64_t>(const store::TimerRow&)>;

// What the runner did, for the tests and the benchmark.
struct Counts {
    std::uint64_t commands = 0;  // accepted and stored, computer and server ones included
    std::uint64_t finished = 0;
    std::size_t live = 0;  // matches held in memory
};

// What a player's command made, as its reply tells it: the state is the text storage keeps for
// the version, which the reply carries as it stands instead of writing the state again.
struct CommandResult {
    zorv_server_api::MatchCommand command;
    std::int64_t version = 0;
    std::string state_json;
    // The reply: a MatchCommandResult.
    std::string json() const;
};

// A match as a mark's reply tells it: the record, and its state as the text storage keeps for
// the version, which the reply carries as it stands. With the text given, `match` holds no
// state of its own; a record stored whole has no text, and `match` holds its state.
struct MatchReply {
    zorv_server_api::Match match;
    std::string state_json;
    // The reply: a Match.
    std::string json() const;
};

class Runner {
public:
    Runner(std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock, live::Hub& hub,
           RunnerOptions options = {});
    ~Runner();  // stops
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Resumes every unfinished match from storage, deadlines included, and starts the threads.
    void start();
    // Finishes the step in hand and joins the threads; matches stay stored. Safe twice.
    void stop();

    std::expected<zorv_server_api::Match, ApiError> create(NewMatch plan);
    // Each of these answers 403 for a match the profile has no seat in, whether or not it exists.
    std::expected<zorv_server_api::Match, ApiError> read(std::string_view match_id,
                                                         std::string_view profile_id);
    // A player's command: place, order, pass, undo or upgrade. `expected_version`, when given,
    // must be the match's version.
    std::expected<CommandResult, ApiError> submit(
        std::string_view match_id, std::string_view profile_id, zorv_server_api::MatchCommand command,
        std::optional<std::int64_t> expected_version);
    std::expected<MatchReply, ApiError> ready(std::string_view match_id, std::string_view profile_id,
                                              std::optional<std::int64_t> expected_version);
    std::expected<MatchReply, ApiError> watched(std::string_view match_id, std::string_view profile_id);
    std::expected<zorv_server_api::Match, ApiError> surrender(std::string_view match_id,
                                                              std::string_view profile_id);
    std::expected<zorv_server_api::MatchReplay, ApiError> replay(std::string_view match_id,
                                                                 std::string_view profile_id);

    // Adds a hook called once per match that ends, after its last command is stored, with the
    // final record; on the runner's or a request's thread, with no lock of the runner held.
    void on_finished(std::function<void(const zorv_server_api::Match&)> hook);

    // The stored timers whose names start with `prefix` (never "match ") are fired by `fire`
    // on the runner's threads, by whichever instance claims them. Set before start().
    void on_timer(std::string prefix, TimerHook fire);

    // A live link began to follow `channel` (the hub's hook).
    void joined(std::string_view channel);
    // A player's live link on `channel` opened and, with the handle it gave, closed: a player
    // with none open on their match for a minute, on any instance, has gone, and the server
    // plays their seat while the match waits on it. 0 for a channel of no match.
    std::uint64_t link_opened(std::string_view channel, std::string_view account_id);
    void link_closed(std::uint64_t handle);
    // Looks at the clock again at once: for tests that moved a ManualClock.
    void poke();
    // Blocks until no match has work that is due now (tests; bounded by `limit`).
    bool settle(std::chrono::milliseconds limit = std::chrono::milliseconds(30'000));
    Counts counts() const;
    const RunnerOptions& options() const;
    // The live events of this instance: kept with the change that makes them, sent to the
    // links of every instance.
    live::Relay& relay();
    // The owner name of the timers this instance claims.
    const std::string& instance() const;

    // The channel a match's events go to.
    static std::string channel(std::string_view match_id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A player's live link on a channel, counted by the runner while this lives (none counted
// without a runner).
class HeldLink {
public:
    HeldLink(Runner* runner, std::string_view channel, std::string_view account_id)
        : runner_(runner), handle_(runner ? runner->link_opened(channel, account_id) : 0) {}
    ~HeldLink() {
        if (runner_) runner_->link_closed(handle_);
    }
    HeldLink(const HeldLink&) = delete;
    HeldLink& operator=(const HeldLink&) = delete;

private:
    Runner* runner_;
    std::uint64_t handle_;
};

}  // namespace zorv_server::matches
