// The match runner: matches cached in memory, each behind its own lock and checked against
// its stored row before it is used; a store write per accepted command, its events kept in the
// same transaction; a small pool that plays computer seats and fires the waits through the
// stored timers, which one server instance at a time holds.

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

#include "account_records/history.hpp"
#include "engine/log.hpp"
#include "live/presence.hpp"
#include "play/match_play.hpp"
#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::matches {

namespace api = zorv_server_api;
namespace json = zorv_server_api::json;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;
using play::Controller;
using rules::Phase;

namespace {

constexpr std::string_view kLogTarget = "zorv_server::matches";
// Steps a worker takes in one match before that match goes to the back of the line.
constexpr int kStepsPerTurn = 4;
constexpr std::string_view kDifficulties[] = {"novice", "intermediate", "expert"};
// A match's timer, and the notification that tells every instance a timer is due now.
constexpr std::string_view kTimerPrefix = "match ";
constexpr std::string_view kTimersDue = "timers";
// Timers one claim takes at most.
constexpr std::size_t kClaimBatch = 16;
// Tries of one change that another instance's write keeps overtaking.
constexpr int kMovedRetries = 3;

// Storage no longer holds what the cached match was made from: another instance wrote it.
struct Moved : std::runtime_error {
    Moved() : std::runtime_error("the match moved on in storage") {}
};

const ApiError kNotYours{403, "forbidden", "That match is not yours."};
const ApiError kFinished{409, "match_finished", "The match is over."};
const ApiError kNotWaiting{409, "not_waiting", "The match is not waiting for players to be ready."};
const ApiError kSurrendered{409, "surrendered", "You surrendered this match."};

ApiError stale(std::int64_t expected, std::int64_t version) {
    return {409, "version_mismatch",
            fmt::format("The match has moved on: it is at version {}, not {}.", version, expected)};
}
ApiError refused(const std::string& sentence) { return {422, "command_refused", sentence}; }
ApiError not_your_squad(std::int32_t team) {
    return {403, "not_your_squad", fmt::format("You do not command squad {}.", team)};
}

// ---- the runner's stored state ---------------------------------------------------------------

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
    std::vector<api::MatchState> undo;         // states before each command of the current run
    std::vector<std::string> watched;
    std::optional<std::int64_t> watchUntil;  // unix ms
    void serialize(std::string& out) const;
};

constexpr auto kSeatRuntime =
    json::record<SeatRuntime>("SeatRuntime", json::optional("accountId", &SeatRuntime::accountId),
                              json::required("controller", &SeatRuntime::controller),
                              json::required("difficulty", &SeatRuntime::difficulty),
                              json::required("surrendered", &SeatRuntime::surrendered));

constexpr auto kRuntime = json::record<Runtime>(
    "Runtime", json::optional("actDeadline", &Runtime::actDeadline),
    json::empty_when_absent("bought", &Runtime::bought),
    json::optional("deploySince", &Runtime::deploySince),
    json::empty_when_absent("deploySpent", &Runtime::deploySpent),
    json::optional("gateUntil", &Runtime::gateUntil),
    json::required("joined", &Runtime::joined), json::optional("readyCap", &Runtime::readyCap),
    json::empty_when_absent("seats", &Runtime::seats), json::optional("startedAt", &Runtime::startedAt),
    json::optional("turnDeadline", &Runtime::turnDeadline), json::empty_when_absent("undo", &Runtime::undo),
    json::empty_when_absent("watched", &Runtime::watched),
    json::optional("watchUntil", &Runtime::watchUntil));

void SeatRuntime::serialize(std::string& out) const { json::write_record(out, *this, kSeatRuntime); }
void Runtime::serialize(std::string& out) const { json::write_record(out, *this, kRuntime); }

}  // namespace
}  // namespace zorv_server::matches

namespace zorv_server::matches {
namespace {
bool read_json(json::Reader& in, SeatRuntime& out) { return json::read_record(in, out, kSeatRuntime); }
bool read_json(json::Reader& in, Runtime& out) { return json::read_record(in, out, kRuntime); }

Time from_ms(std::int64_t ms) { return Time(std::chrono::milliseconds(ms)); }

std::string_view controller_name(Controller c) {
    return c == Controller::Player ? "player" : c == Controller::Computer ? "computer" : "trainer";
}
Controller controller_of(std::string_view name) {
    return name == "computer"  ? Controller::Computer
           : name == "trainer" ? Controller::Trainer
                               : Controller::Player;
}

// One match in memory.
struct Live {
    std::mutex mutex;
    api::Match record;  // state, version, deadlines and ready list kept current
    rules::Match match;
    std::vector<play::Seat> seats;
    Runtime rt;
    store::MatchRow stored;  // the row as last read or written; a write expects storage to hold it
    bool advancing = false;  // a worker moves it on, under its timer's claim
    std::vector<store::TimerRow> claimed;  // taken by the last wake, for the workers once kept
    bool done = false;       // finished and settled
    // The accounts of the player seats' profiles, as looked up.
    std::map<std::string, std::string, std::less<>> accounts;
    // The soonest a player the match waits on may count as gone, as last looked at.
    std::optional<std::int64_t> away_next;

    bool tutorial() const { return record.kind == "tutorial"; }

    // The seat of a squad, or null.
    play::Seat* seat_of(std::size_t team) {
        for (auto& s : seats)
            if (static_cast<std::size_t>(s.record.team) == team) return &s;
        return nullptr;
    }
    // Whether the profile plays the squad.
    bool controls(std::string_view profile, std::size_t team) {
        const play::Seat* s = seat_of(team);
        return s && s->controller == Controller::Player && s->record.controllerProfileId == profile;
    }
    bool has_player_seat(std::string_view profile) const {
        return std::any_of(seats.begin(), seats.end(), [&](const play::Seat& s) {
            return s.controller == Controller::Player && s.record.controllerProfileId == profile;
        });
    }
    // Whether the profile has given the match up.
    bool surrendered(std::string_view profile) const {
        return std::any_of(seats.begin(), seats.end(), [&](const play::Seat& s) {
            return s.controller == Controller::Player && s.surrendered &&
                   s.record.controllerProfileId == profile;
        });
    }
    // Players still in the match who have not surrendered, each once.
    std::vector<std::string> waiting_on() const {
        std::vector<std::string> out;
        for (const auto& s : seats) {
            if (s.controller != Controller::Player || s.surrendered) continue;
            if (!play::standing(match, static_cast<rules::Team>(s.record.team))) continue;
            if (std::find(out.begin(), out.end(), s.record.controllerProfileId) == out.end())
                out.push_back(s.record.controllerProfileId);
        }
        return out;
    }
    bool any_player() const {
        return std::any_of(seats.begin(), seats.end(),
                           [](const play::Seat& s) { return s.controller == Controller::Player; });
    }
};

std::string event_text(std::string_view type, const api::Match& record) {
    std::string out = "{\"match\":";
    record.serialize(out);
    out += ",\"type\":";
    json::write_string(out, type);
    out += '}';
    return out;
}

std::string command_event_text(const std::string& command_json, const std::string& state_json,
                               std::int64_t version) {
    std::string out;
    out.reserve(command_json.size() + state_json.size() + 64);
    out += "{\"command\":";
    out += command_json;
    out += ",\"state\":";
    out += state_json;
    out += ",\"type\":\"match_command\",\"version\":";
    json::write_i64(out, version);
    out += '}';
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
        if (i < l.rt.seats.size()) l.rt.seats[i].surrendered = true;
        if (!team) team = seat.record.team;
    }
    auto& marks = l.record.readyProfileIds;
    std::erase(marks, std::string(profile_id));
    // A ready wait that only their mark started waits for the first mark of those who stay.
    if (marks.empty() && l.match.phase == Phase::AwaitAct) l.rt.actDeadline.reset();
    rules::Match after = l.match;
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
    l.rt.undo.clear();
    return {std::move(command), std::move(after)};
}

}  // namespace

struct Runner::Impl {
    Impl(std::shared_ptr<store::Store> store_, std::shared_ptr<const Clock> clock_, live::Hub& hub_,
         RunnerOptions options_)
        : store(std::move(store_)), clock(std::move(clock_)), hub(hub_), options(options_),
          relay(*store, hub, clock) {
        listening = store->listen([this](std::string_view payload) {
            if (payload == kTimersDue) ask_claim();
        });
    }
    ~Impl() { store->unlisten(listening); }

    std::shared_ptr<store::Store> store;
    std::shared_ptr<const Clock> clock;
    live::Hub& hub;
    RunnerOptions options;
    live::Relay relay;
    // This instance, as the owner of the timers it claims.
    const std::string instance = new_id();
    std::uint64_t listening = 0;
    // The live links this instance holds, for every instance to tell who has gone from a match.
    presence::Presence presence{clock, instance};

    // A cache: every use checks a match against storage first.
    mutable std::mutex lives_mutex;
    std::unordered_map<std::string, std::shared_ptr<Live>> lives;

    // Work: the claimed timers to fire, and when storage next has one to claim.
    std::mutex work_mutex;
    std::condition_variable work_changed;
    std::deque<store::TimerRow> queue;
    std::set<std::string> queued;  // in the queue or being fired
    // Claimed again while queued or being fired: fired once more after that, under this claim.
    std::map<std::string, store::TimerRow> claimed_again;
    // A worker claims when asked (another instance's timers are due, a poke), or once storage
    // next has one due, at most a second on; not each time it wakes.
    bool claim_asked = true;
    std::chrono::steady_clock::time_point claim_at{};
    bool claiming = false;
    unsigned busy = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
    std::thread keeper;  // renews the leases and drops old live events

    std::mutex hook_mutex;
    std::vector<std::function<void(const api::Match&)>> finished_hooks;
    std::vector<std::pair<std::string, TimerHook>> timer_hooks;  // by name prefix
    // Matches that ended while a lock was held; told to the hook once it is let go.
    std::mutex ended_mutex;
    std::vector<api::Match> ended;

    void tell_finished() {
        std::vector<api::Match> out;
        {
            std::lock_guard lock(ended_mutex);
            out.swap(ended);
        }
        if (out.empty()) return;
        std::vector<std::function<void(const api::Match&)>> hooks;
        {
            std::lock_guard lock(hook_mutex);
            hooks = finished_hooks;
        }
        for (const auto& m : out)
            for (const auto& hook : hooks) hook(m);
    }

    std::atomic<std::uint64_t> commands{0};
    std::atomic<std::uint64_t> finished{0};

    std::int64_t now_ms() const { return unix_ms(clock->now()); }

    // A match's events go to its own channel and, for a lobby's match, to the lobby's link,
    // which its players follow instead; kept in the transaction that makes them.
    void tell(store::Tx& tx, const Live& l, const std::string& text) {
        relay.post(tx, channel(l.record.id), text);
        if (l.record.lobbyId) relay.post(tx, "lobby/" + *l.record.lobbyId, text);
    }

    static std::string timer_name(std::string_view id) { return std::string(kTimerPrefix) + std::string(id); }

    // After a player's write. A match that waits on its players alone has its timer set to its
    // next wait's end. Any other has work now: its timer comes due, and this instance claims it
    // in the same transaction, so its own workers go on at once; one held by another instance
    // goes to whoever claims it next. Other due timers are left to the workers' claims, so
    // writers of different matches never meet on them.
    void wake(store::Tx& tx, Live& l) {
        const std::string name = timer_name(l.record.id);
        if (const auto idle = idle_until(tx, l)) {
            if (*idle)
                tx.schedule_timer(name, **idle);
            else
                tx.cancel_timer(name);
            return;
        }
        const std::int64_t now = now_ms();
        tx.schedule_timer(name, now);
        l.claimed.clear();
        // Taken here, it needs no other instance woken.
        if (auto mine = tx.claim_timer(name, instance, now, now + lease_ms()))
            l.claimed.push_back(std::move(*mine));
        else
            tx.notify(kTimersDue);
    }

    // The timers the last wake claimed, once its transaction is kept.
    void take_claimed(Live& l) {
        auto got = std::move(l.claimed);
        l.claimed.clear();
        if (got.empty()) return;
        {
            std::lock_guard lock(work_mutex);
            for (auto& t : got) enqueue(std::move(t));
        }
        work_changed.notify_all();
    }

    std::shared_ptr<Live> find(std::string_view id) {
        std::lock_guard lock(lives_mutex);
        const auto it = lives.find(std::string(id));
        return it == lives.end() ? nullptr : it->second;
    }

    // The cached match, or the stored one, cached while it is not finished; null when storage
    // has no such match.
    std::shared_ptr<Live> find_or_load(std::string_view id) {
        if (auto l = find(id)) return l;
        std::optional<store::MatchRow> row;
        {
            auto tx = store->begin(store::Mode::Read);
            row = tx->match(id);
        }
        if (!row) return nullptr;
        auto loaded = std::make_shared<Live>();
        if (!load(*loaded, *row)) throw store::Failure(fmt::format("match {} does not read back", id));
        if (loaded->done) return loaded;
        std::lock_guard lock(lives_mutex);
        return lives.emplace(std::string(id), std::move(loaded)).first->second;
    }

    // Brings the cached match up to what storage holds. Under the match's lock.
    void refresh(Live& l) {
        std::optional<store::MatchRow> row;
        {
            auto tx = store->begin(store::Mode::Read);
            row = tx->match(l.record.id);
        }
        if (row && *row != l.stored && !load(l, *row))
            throw store::Failure(fmt::format("match {} does not read back", l.record.id));
    }

    // In a write: storage still holds the row the cached match was made from.
    void check_stored(store::Tx& tx, const Live& l) {
        const auto current = tx.lock_match(l.record.id);
        if (!current || *current != l.stored) throw Moved();
    }

    // Runs `work` on the match, brought up to date first, under its lock; when another
    // instance's write overtakes it, it runs again on what storage then holds.
    template <class F>
    auto locked(Live& l, F&& work) -> decltype(work()) {
        for (int attempt = 0;; ++attempt) {
            std::lock_guard lock(l.mutex);
            try {
                refresh(l);
                // Finished, here or on another instance: read from storage from now on.
                if (l.done) {
                    std::lock_guard lives_lock(lives_mutex);
                    const auto it = lives.find(l.record.id);
                    if (it != lives.end() && it->second.get() == &l) lives.erase(it);
                }
                return work();
            } catch (const Moved&) {
                reload(l);
                if (attempt + 1 >= kMovedRetries) throw store::Busy("match " + l.record.id + " kept moving on");
            }
        }
    }

    // ---- storage ----------------------------------------------------------------------------

    template <class F>
    void with_write(F&& work) {
        store::with_write(*store, std::forward<F>(work));
    }
    // For a write of the match's own rows alone: a player's goes beside other writes; the
    // workers' (computers, clocks, claims) take their turns at the write lock, behind requests,
    // so a match against the computer moves at the pace the lock allows.
    template <class F>
    void with_match_write(F&& work) {
        store::with_write(*store, std::forward<F>(work),
                          store::writes_in_background() ? store::Mode::Write : store::Mode::MatchWrite);
    }

    store::MatchRow row_of(const Live& l) const {
        store::MatchRow row;
        row.id = l.record.id;
        row.finished = l.done;
        row.version = l.record.version;
        l.record.serialize(row.record);
        l.rt.serialize(row.runtime);
        return row;
    }

    // Refreshes the record's clock fields from the runtime.
    void stamp(Live& l) {
        l.record.updatedAt = rfc3339(clock->now());
        l.record.turnDeadline.reset();
        l.record.actDeadline.reset();
        if (l.rt.turnDeadline) l.record.turnDeadline = rfc3339(from_ms(*l.rt.turnDeadline));
        if (l.rt.actDeadline) l.record.actDeadline = rfc3339(from_ms(*l.rt.actDeadline));
    }

    // Stores the runtime and record without a command (ready marks, deadlines), with the
    // event of that type when one is given.
    void save(Live& l, std::optional<std::string_view> event = std::nullopt) {
        stamp(l);
        const store::MatchRow row = row_of(l);
        const std::optional<std::string> text =
            event ? std::optional<std::string>(event_text(*event, l.record)) : std::nullopt;
        l.claimed.clear();
        with_match_write([&](store::Tx& tx) {
            check_stored(tx, l);
            tx.store_match(row, l.stored.version);
            if (!l.advancing) wake(tx, l);
            if (text) tell(tx, l, *text);
        });
        l.stored = row;
        take_claimed(l);
    }

    // A command made the match's next one in memory, as a write then stores it.
    struct Taken {
        api::MatchCommand command;
        std::string command_json, state_json;
        std::int64_t before = 0;  // the version it was made against
        bool ends = false;
    };

    // Makes `command` the match's next command and `after` its match, in memory only.
    Taken take(Live& l, api::MatchCommand command, rules::Match after) {
        Taken t;
        t.before = l.record.version;
        command.sequence = t.before + 1;
        command.createdAt = rfc3339(clock->now());
        api::MatchState state = wire::to_state(after);
        state.serialize(t.state_json);
        command.serialize(t.command_json);

        l.match = std::move(after);
        l.record.state = std::move(state);
        l.record.version = t.before + 1;
        l.rt.turnDeadline.reset();
        stamp(l);
        t.ends = l.match.phase == Phase::Finished;
        if (t.ends) {
            l.record.status = "finished";
            l.rt.actDeadline.reset();
            l.rt.readyCap.reset();
            l.record.readyProfileIds.clear();
            stamp(l);
        }
        t.command = std::move(command);
        return t;
    }

    // Stores in `tx` what take() made: the command, the row and its event, and for the end the
    // results and the end's event. The row as stored.
    store::MatchRow write_taken(store::Tx& tx, Live& l, const Taken& t) {
        std::vector<play::Result> results;
        std::vector<std::int32_t> changes;
        std::vector<std::string> profiles;
        if (t.ends) settle_results(l, tx, results, changes, profiles);
        l.done = t.ends;
        store::MatchRow row = row_of(l);
        tx.store_command(l.record.id, {t.command.sequence, t.command_json, t.state_json});
        tx.store_match(row, t.before);
        tell(tx, l, command_event_text(t.command_json, t.state_json, l.record.version));
        if (t.ends) {
            tell(tx, l, event_text(api::live_type::match_finished, l.record));
            tx.cancel_timer(timer_name(l.record.id));
        }
        return row;
    }

    // Records one command: stored with its state and version, then sent. The match and the
    // runtime are already the ones after it.
    api::MatchCommand record(Live& l, api::MatchCommand command, rules::Match after) {
        const Taken t = take(l, std::move(command), std::move(after));
        store::MatchRow row;
        l.claimed.clear();
        // The end's results reach profiles and history, which other writes share.
        const auto write = [&](store::Tx& tx) {
            check_stored(tx, l);
            row = write_taken(tx, l, t);
            if (!t.ends && !l.advancing) wake(tx, l);
        };
        if (t.ends)
            with_write(write);
        else
            with_match_write(write);
        l.stored = row;
        take_claimed(l);
        commands.fetch_add(1, std::memory_order_relaxed);
        if (t.ends) {
            finished.fetch_add(1, std::memory_order_relaxed);
            std::lock_guard lock(ended_mutex);
            ended.push_back(l.record);
        }
        return t.command;
    }

    // Coins, ratings, history and the last map of every player seat, in the transaction that
    // stores the last command.
    void settle_results(Live& l, store::Tx& tx, std::vector<play::Result>& results,
                        std::vector<std::int32_t>& changes, std::vector<std::string>& profiles) {
        results = play::results(l.match, l.seats);
        std::vector<std::int32_t> ratings(l.seats.size(), store::kStartingRating);
        for (std::size_t i = 0; i < l.seats.size(); ++i)
            if (l.seats[i].controller == Controller::Player)
                ratings[i] = tx.rating(l.seats[i].record.controllerProfileId);
        changes = play::rating_changes(l.seats, ratings, results);
        const bool rated = std::count_if(l.seats.begin(), l.seats.end(), [](const play::Seat& s) {
                               return s.controller == Controller::Player;
                           }) >= 2;
        const std::string now = rfc3339(clock->now());
        for (std::size_t i = 0; i < l.seats.size(); ++i) {
            auto& seat = l.seats[i];
            seat.record.coinsAwarded = results[i].coins;
            if (rated && seat.controller == Controller::Player) seat.record.ratingChange = changes[i];
            l.record.seats[i] = seat.record;
        }
        for (std::size_t i = 0; i < l.seats.size(); ++i) {
            const auto& seat = l.seats[i];
            if (seat.controller != Controller::Player) continue;
            const std::string& profile = seat.record.controllerProfileId;
            if (results[i].coins > 0) tx.add_coins(profile, results[i].coins, now);
            if (rated) tx.set_rating(profile, ratings[i] + changes[i]);
            tx.set_last_map(profile, rules::wire_name(l.match.map));
            if (std::find(profiles.begin(), profiles.end(), profile) != profiles.end()) continue;
            profiles.push_back(profile);
            const auto entry = play::history_entry(l.record, l.match, l.seats, results, i, now);
            tx.insert_history(profile, l.record.id, json::write(entry));
        }
    }

    // ---- the match moving by itself --------------------------------------------------------

    // Plays the computer moves and due waits, a few per turn in line; returns when the match
    // next has work, none when it waits on its players alone.
    std::optional<std::int64_t> advance(Live& l) {
        for (int steps = 0; !l.done; ++steps) {
            // Computers alone would hold the worker to their match's end while the matches
            // queued behind it, a player's opponents among them, wait.
            if (steps == kStepsPerTurn) return now_ms();
            if (!step(l)) break;
        }
        if (l.done) return std::nullopt;
        return next_wait_end(l);
    }

    // The soonest of the match's waits still ahead; none when it waits with no end.
    std::optional<std::int64_t> next_wait_end(const Live& l) const {
        std::optional<std::int64_t> due;
        const std::int64_t now = now_ms();
        const auto consider = [&](std::optional<std::int64_t> t) {
            if (t && *t > now && (!due || *t < *due)) due = *t;
        };
        consider(l.rt.turnDeadline);
        consider(deploy_deadline(l));
        consider(l.rt.actDeadline);
        consider(l.rt.readyCap);
        consider(l.away_next);
        if (!l.rt.actDeadline) consider(l.rt.watchUntil);
        if (!l.rt.joined) consider(l.rt.gateUntil);
        return due;
    }

    // When step() would find nothing to do (players alone to act, and each wait it sets already
    // set and not over), what advance() would then return; empty when it has work. Errs towards
    // work: a worker finding none costs a transaction, a match left waiting costs its players.
    // `tx` is the write it is asked in.
    std::optional<std::optional<std::int64_t>> idle_until(store::Tx& tx, Live& l) {
        if (l.done) return std::nullopt;
        l.away_next.reset();
        const std::int64_t now = now_ms();
        const auto set_and_ahead = [&](const std::optional<std::int64_t>& t) { return t && *t > now; };
        const rules::Match& m = l.match;
        bool idle = false;
        switch (m.phase) {
            case Phase::Deploy:
            case Phase::Command: {
                const play::Seat* seat = l.seat_of(m.active_team());
                if (!seat || seat->controller != Controller::Player || seat->surrendered) return std::nullopt;
                if (!gone_of(&tx, l, {seat->record.controllerProfileId}).empty()) return std::nullopt;
                if (m.phase == Phase::Deploy)
                    idle = !deploy_deadline(l) || set_and_ahead(deploy_deadline(l));
                else
                    idle = l.record.turnSeconds <= 0 || set_and_ahead(l.rt.turnDeadline);
                break;
            }
            case Phase::AwaitAct:
                if (unmarked(&tx, l, l.record.readyProfileIds).empty()) return std::nullopt;
                if (!l.record.readyProfileIds.empty())
                    idle = l.record.actWaitSeconds <= 0 || set_and_ahead(l.rt.actDeadline);
                else
                    idle = l.record.turnSeconds <= 0 || set_and_ahead(l.rt.readyCap);
                break;
            case Phase::Upgrade:
                for (const auto& seat : l.seats)
                    if (seat.controller != Controller::Player) return std::nullopt;
                if (unmarked(&tx, l, l.record.readyProfileIds).empty()) return std::nullopt;
                idle = l.record.upgradeWaitSeconds <= 0 || set_and_ahead(l.rt.actDeadline);
                break;
            case Phase::Resolving:
            case Phase::Finished:
                return std::nullopt;
        }
        if (!idle) return std::nullopt;
        return next_wait_end(l);
    }

    // When the squad deploying now has spent its allowance, in a match with a turn clock.
    std::optional<std::int64_t> deploy_deadline(const Live& l) const {
        if (!l.rt.deploySince || l.match.phase != Phase::Deploy) return std::nullopt;
        const std::size_t team = l.match.active_team();
        const std::int64_t spent = team < l.rt.deploySpent.size() ? l.rt.deploySpent[team] : 0;
        const auto allowance = std::chrono::duration_cast<std::chrono::milliseconds>(options.deploy_allowance);
        return *l.rt.deploySince + allowance.count() - spent;
    }

    bool gate_open(const Live& l) const {
        return !l.any_player() || l.rt.joined || (l.rt.gateUntil && *l.rt.gateUntil <= now_ms());
    }

    // ---- players who have gone ---------------------------------------------------------------

    // The channels a match's players follow it on: its own, and a lobby's.
    static std::vector<std::string> link_channels(const Live& l) {
        std::vector<std::string> out{channel(l.record.id)};
        if (l.record.lobbyId) out.push_back("lobby/" + *l.record.lobbyId);
        return out;
    }

    // The account of a player seat's profile; none for a profile storage no longer has.
    std::optional<std::string> account_of(store::Tx& tx, Live& l, const std::string& profile) {
        if (const auto known = l.accounts.find(profile); known != l.accounts.end()) return known->second;
        const auto found = tx.profile(profile);
        if (!found) return std::nullopt;
        l.accounts.emplace(profile, found->accountId);
        return found->accountId;
    }

    // Of `profiles`, players the match waits on, those gone from it: no live link of theirs open
    // on it, on any instance, for presence::kGoneAfter. The soonest another of them may count as
    // gone goes to l.away_next. The tutorial waits for its player however long they are away:
    // nobody else waits on them. Read in `tx`, or in a read of its own.
    std::vector<std::string> gone_of(store::Tx* tx, Live& l, const std::vector<std::string>& profiles) {
        std::vector<std::string> out;
        if (l.tutorial() || profiles.empty()) return out;
        // A link held here needs no read.
        std::unique_ptr<store::Tx> own;
        const auto read = [&]() -> store::Tx& {
            if (!tx) {
                own = store->begin(store::Mode::Read);
                tx = own.get();
            }
            return *tx;
        };
        const auto channels = link_channels(l);
        const std::int64_t now = now_ms();
        const std::int64_t since = l.rt.startedAt.value_or(0);
        for (const auto& profile : profiles) {
            const auto known = l.accounts.find(profile);
            const auto account = known != l.accounts.end() ? std::optional<std::string>(known->second)
                                                           : account_of(read(), l, profile);
            if (account && presence.open_here(channels, *account)) continue;
            const auto at = account ? presence.gone_at(read(), channels, *account, since) : std::optional<std::int64_t>(now);
            if (!at) continue;
            if (*at <= now)
                out.push_back(profile);
            else if (!l.away_next || *at < *l.away_next)
                l.away_next = *at;
        }
        return out;
    }

    // The players the match waits on who have not marked themselves in `marks`, less those gone:
    // a player gone counts as marked.
    std::vector<std::string> unmarked(store::Tx* tx, Live& l, const std::vector<std::string>& marks) {
        std::vector<std::string> out;
        for (auto& p : l.waiting_on())
            if (std::find(marks.begin(), marks.end(), p) == marks.end()) out.push_back(std::move(p));
        if (out.empty()) return out;
        const auto gone = gone_of(tx, l, out);
        std::erase_if(out, [&](const std::string& p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); });
        return out;
    }

    // A closed link's channel: the match followed on it, if one is under way, looks again at once
    // at who has gone.
    void wake_followed(store::Tx& tx, std::string_view link_channel, std::int64_t now) {
        std::optional<std::string> id;
        if (link_channel.starts_with("match/")) {
            id = std::string(link_channel.substr(6));
        } else if (link_channel.starts_with("lobby/")) {
            const auto lobby = tx.lobby(link_channel.substr(6));
            if (!lobby || lobby->status != "match_in_progress") return;
            const auto record = api::read_lobby_json(lobby->record);
            if (!record || !record->matchId) return;
            id = *record->matchId;
        }
        if (!id) return;
        const auto row = tx.match(*id);
        if (row && !row->finished) tx.schedule_timer(timer_name(*id), now);
    }

    // What this instance's links changed, written in `tx` with the matches they may move on
    // woken.
    void write_presence(store::Tx& tx, const presence::Batch& batch, std::int64_t now) {
        presence.write(tx, batch);
        for (const auto& row : batch.rows)
            if (!row.held) wake_followed(tx, row.channel, now);
    }

    // What this instance's links changed, written now in a transaction of its own.
    void flush_presence() {
        const std::int64_t now = now_ms();
        const auto links = presence.batch();
        if (links.rows.empty()) return;
        with_write([&](store::Tx& tx) { write_presence(tx, links, now); });
        presence.written(links);
    }

    // One thing the match does by itself; false when it waits.
    bool step(Live& l) {
        const std::int64_t now = now_ms();
        l.away_next.reset();
        rules::Match& m = l.match;
        switch (m.phase) {
            case Phase::Deploy:
            case Phase::Command: {
                const rules::Team team = m.active_team();
                play::Seat* seat = l.seat_of(team);
                // A squad given up is played by the computer, as the surrender prompt tells its player.
                const bool by_server = !seat || seat->controller != Controller::Player || seat->surrendered;
                if (by_server) {
                    if (!gate_open(l)) return false;
                    auto command = seat && seat->controller == Controller::Trainer
                                       ? play::trainer_command(m, team)
                                       : play::computer_command(
                                             m, team, seat ? seat->difficulty : play::Difficulty::Novice, 0);
                    if (!command) command = play::timeout_command(m);
                    return run_automatic(l, std::move(*command), seat, "the computer plays");
                }
                if (!gone_of(nullptr, l, {seat->record.controllerProfileId}).empty())
                    return run_automatic(l, play::timeout_command(m), seat, "the player has gone");
                // The turn clock runs only while commanding: a deployment waits for its player,
                // in a match with a clock as long as the phase's allowance.
                if (m.phase == Phase::Deploy) {
                    if (const auto due = deploy_deadline(l); !due || *due > now) return false;
                    return run_automatic(l, play::timeout_command(m), seat, "the deployment ran out");
                }
                if (l.record.turnSeconds <= 0) return false;
                if (!l.rt.turnDeadline) {
                    l.rt.turnDeadline = now + std::int64_t{l.record.turnSeconds} * 1000;
                    save(l, api::live_type::match_turn);
                    return false;
                }
                if (*l.rt.turnDeadline > now) return false;
                return run_automatic(l, play::timeout_command(m), seat, "the turn ran out");
            }
            case Phase::AwaitAct: {
                if (unmarked(nullptr, l, l.record.readyProfileIds).empty()) return server_command(l, "act");
                if (!l.record.readyProfileIds.empty()) {
                    // The wait runs from the first mark, which sets it; a mark kept by an older
                    // server set none.
                    if (l.record.actWaitSeconds <= 0) return false;
                    if (!l.rt.actDeadline) {
                        l.rt.actDeadline = now + std::int64_t{l.record.actWaitSeconds} * 1000;
                        save(l, api::live_type::match_ready);
                        return false;
                    }
                    if (*l.rt.actDeadline > now) return false;
                    return server_command(l, "act");
                }
                // Nobody is ready: with a turn clock, the players wait one turn for each other.
                if (l.record.turnSeconds <= 0) return false;
                if (!l.rt.readyCap) {
                    l.rt.readyCap = now + std::int64_t{l.record.turnSeconds} * 1000;
                    save(l);
                    return false;
                }
                if (*l.rt.readyCap > now) return false;
                return server_command(l, "act");
            }
            case Phase::Upgrade: {
                // Computer squads buy first, in squad order.
                if (l.rt.bought.size() < m.turns.size()) l.rt.bought.resize(m.turns.size(), 0);
                for (auto& seat : l.seats) {
                    if (seat.controller == Controller::Player) continue;
                    const auto team = static_cast<rules::Team>(seat.record.team);
                    if (!m.in_match(team)) continue;
                    auto command = seat.controller == Controller::Trainer
                                       ? play::trainer_command(m, team)
                                       : play::computer_command(m, team, seat.difficulty,
                                                                static_cast<std::size_t>(l.rt.bought[team]));
                    if (!command) continue;
                    ++l.rt.bought[team];
                    if (run_automatic(l, std::move(*command), &seat, "the computer upgrades")) return true;
                }
                if (unmarked(nullptr, l, l.record.readyProfileIds).empty()) return server_command(l, "next_round");
                if (l.record.upgradeWaitSeconds <= 0) return false;
                if (!l.rt.actDeadline) {
                    const bool watched = unmarked(nullptr, l, l.rt.watched).empty() ||
                                         (l.rt.watchUntil && *l.rt.watchUntil <= now);
                    if (!watched) return false;
                    l.rt.actDeadline = now + std::int64_t{l.record.upgradeWaitSeconds} * 1000;
                    save(l, api::live_type::match_ready);
                    return false;
                }
                if (*l.rt.actDeadline > now) return false;
                return server_command(l, "next_round");
            }
            case Phase::Resolving:  // never held between requests: the act resolves the round whole
            case Phase::Finished:
                return false;
        }
        return false;
    }

    // A command the server makes for a seat; a refusal is the opponent's fault, so the seat
    // passes or places instead, and the match never sticks.
    bool run_automatic(Live& l, api::MatchCommand command, const play::Seat* seat, std::string_view summary) {
        command.actorProfileId = seat && seat->controller == Controller::Player
                                     ? seat->record.controllerProfileId
                                     : std::string(play::kComputerId);
        if (seat && seat->controller == Controller::Player) command.aiSummary = std::string(summary);
        auto applied = play::apply(l.match, command);
        if (!applied && l.match.phase != Phase::Upgrade) {
            engine::log::warn(kLogTarget, "match {}: the computer's {} was refused ({}); it passes",
                              l.record.id, command.kind, applied.error());
            applied = play::apply(l.match, play::timeout_command(l.match));
        }
        if (!applied) {
            engine::log::warn(kLogTarget, "match {}: the computer's {} was refused: {}", l.record.id,
                              command.kind, applied.error());
            return false;
        }
        applied->command.actorProfileId = command.actorProfileId;
        applied->command.aiSummary = command.aiSummary;
        note_command(l, applied->command, applied->match);
        record(l, std::move(applied->command), std::move(applied->match));
        return true;
    }

    bool server_command(Live& l, std::string_view kind) {
        api::MatchCommand command;
        command.kind = std::string(kind);
        command.actorProfileId = std::string(play::kServerId);
        auto applied = play::apply(l.match, command);
        if (!applied) {
            engine::log::error(kLogTarget, "match {}: {} refused: {}", l.record.id, kind, applied.error());
            return false;
        }
        note_command(l, applied->command, applied->match);
        record(l, std::move(applied->command), std::move(applied->match));
        return true;
    }

    // The runtime's bookkeeping for a command about to be recorded.
    void note_command(Live& l, const api::MatchCommand& c, const rules::Match& after) {
        const rules::Match& before = l.match;
        if (c.kind == "act") {
            l.record.readyProfileIds.clear();
            l.rt.actDeadline.reset();
            l.rt.watched.clear();
            l.rt.watchUntil =
                now_ms() +
                std::chrono::duration_cast<std::chrono::milliseconds>(options.watch_allowance).count();
            l.rt.bought.assign(after.turns.size(), 0);
        } else if (c.kind == "next_round") {
            l.record.readyProfileIds.clear();
            l.rt.actDeadline.reset();
            l.rt.watched.clear();
            l.rt.watchUntil.reset();
        }
        // The undo stack holds the states of the running squad's run in this command phase.
        if ((c.kind == "place" || c.kind == "order" || c.kind == "pass") && before.phase == Phase::Command) {
            const std::size_t slot = before.slot, length = before.order.size();
            const bool starts_run =
                slot == 0 || slot >= length || before.order[slot] != before.order[slot - 1];
            if (starts_run) l.rt.undo.clear();
            l.rt.undo.push_back(wire::to_state(before));
        } else if (c.kind != "undo") {
            l.rt.undo.clear();
        }
        if (after.phase != Phase::Command) l.rt.undo.clear();
        // Each squad's deployment spends its own allowance, from the phase's start.
        if (before.phase == Phase::Deploy && l.rt.deploySince) {
            const std::size_t team = before.active_team();
            if (team >= l.rt.deploySpent.size()) l.rt.deploySpent.resize(team + 1, 0);
            const std::int64_t now = now_ms();
            l.rt.deploySpent[team] += now - *l.rt.deploySince;
            l.rt.deploySince = now;
        }
        if (after.phase != Phase::Deploy) {
            l.rt.deploySince.reset();
            l.rt.deploySpent.clear();
        }
        // A round that comes to its ready wait: with a turn clock, nobody's lack of a mark holds
        // it past one turn.
        if (after.phase != Phase::AwaitAct)
            l.rt.readyCap.reset();
        else if (before.phase != Phase::AwaitAct && l.record.turnSeconds > 0)
            l.rt.readyCap = now_ms() + std::int64_t{l.record.turnSeconds} * 1000;
    }

    // A player's command recorded; a failed write puts the match back as storage holds it.
    api::MatchCommand record_or_reload(Live& l, api::MatchCommand command, rules::Match after) {
        try {
            return record(l, std::move(command), std::move(after));
        } catch (...) {
            reload(l);
            throw;
        }
    }

    // Runs `work` under the lock of a match the profile has a seat in, brought up to date
    // first; then tells who waits on ended matches. `open` refuses a finished match, and a
    // seat the profile does not play.
    template <class F>
    auto for_player(std::string_view match_id, std::string_view profile_id, bool open, F&& work)
        -> decltype(work(*this, std::declval<Live&>())) {
        auto found = seated(match_id, profile_id);
        if (!found) return std::unexpected(found.error());
        Live& l = **found;
        using Out = decltype(work(*this, l));
        Out out = locked(l, [&]() -> Out {
            if (open && (l.done || l.match.phase == Phase::Finished)) return std::unexpected(kFinished);
            if (open && !l.has_player_seat(profile_id)) return std::unexpected(kNotYours);
            return work(*this, l);
        });
        tell_finished();
        return out;
    }

    // Ends, as its player's surrender would, each unfinished match of the profile of the kind
    // `kind` that no other player plays, in `tx`: the write that makes its new one. Their
    // final records go to `out`.
    void end_older(store::Tx& tx, const std::string& profile, std::string_view kind, std::vector<api::Match>& out) {
        for (const auto& id : tx.unfinished_matches_of(profile)) {
            const auto row = tx.lock_match(id);
            if (!row || row->finished) continue;
            Live old;
            if (!load(old, *row)) {
                engine::log::error(kLogTarget, "match {} does not read back; a new one does not end it", id);
                continue;
            }
            if (old.record.kind != kind || old.match.phase == Phase::Finished || !old.has_player_seat(profile))
                continue;
            const bool alone = std::all_of(old.seats.begin(), old.seats.end(), [&](const play::Seat& seat) {
                return seat.controller != Controller::Player || seat.record.controllerProfileId == profile;
            });
            if (!alone) continue;
            auto [command, after] = surrendered(old, profile);
            write_taken(tx, old, take(old, std::move(command), std::move(after)));
            out.push_back(old.record);
        }
    }

    // ---- the worker threads -----------------------------------------------------------------

    // Takes the timers due now that nobody holds, and notes when the next can be had. A fired
    // timer given as `back` is handed back first, with its next due time, in the same write.
    void claim(const store::TimerRow* back = nullptr, std::optional<std::int64_t> back_due = std::nullopt) {
        std::vector<store::TimerRow> got;
        std::optional<std::int64_t> next;
        try {
            const std::int64_t now = now_ms();
            with_match_write([&](store::Tx& tx) {
                if (back) tx.finish_timer(back->name, instance, back->generation, back_due);
                got = tx.claim_timers(instance, now, now + lease_ms(), kClaimBatch);
                next = tx.next_timer_at();
            });
        } catch (const std::exception& e) {
            if (back)
                engine::log::error(kLogTarget, "the timer {} could not be handed back: {}", back->name, e.what());
            else
                engine::log::error(kLogTarget, "the timers could not be claimed: {}", e.what());
            // A timer not handed back is claimed again once its claim runs out; the rest are
            // claimed again at once after a hand-back, a second on after a failed claim.
            std::lock_guard lock(work_mutex);
            if (back)
                claim_asked = true;
            else
                claim_next(std::nullopt);
            return;
        }
        std::lock_guard lock(work_mutex);
        claim_next(next);
        for (auto& t : got) enqueue(std::move(t));
    }

    // Under work_mutex: the next claim's time, from storage's next due timer.
    void claim_next(std::optional<std::int64_t> due) {
        const std::int64_t wait = std::clamp<std::int64_t>(due ? *due - now_ms() : 1000, 1, 1000);
        claim_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    }

    void ask_claim() {
        {
            std::lock_guard lock(work_mutex);
            claim_asked = true;
        }
        work_changed.notify_all();
    }

    // Under work_mutex. A timer claimed while its last claim is still queued or firing would
    // otherwise be held with nobody to fire it until its lease ran out.
    void enqueue(store::TimerRow t) {
        if (queued.insert(t.name).second)
            queue.push_back(std::move(t));
        else
            claimed_again.insert_or_assign(t.name, std::move(t));
    }

    std::int64_t lease_ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(options.timer_lease).count();
    }

    void work() {
        // A player's request that waits to write goes before the computers' moves.
        const store::BackgroundWrites background;
        std::unique_lock lock(work_mutex);
        while (!stopping) {
            if (queue.empty() && !claiming && (claim_asked || std::chrono::steady_clock::now() >= claim_at)) {
                claim_asked = false;
                claiming = true;
                lock.unlock();
                claim();
                lock.lock();
                claiming = false;
                // Only work is worth waking the others for: an empty claim woke one to claim again.
                if (!queue.empty()) work_changed.notify_all();
            }
            if (queue.empty()) {
                // While another claims, it is the one to wake the rest if it finds work.
                if (claiming)
                    work_changed.wait_for(lock, std::chrono::milliseconds(1000));
                else
                    work_changed.wait_until(lock, claim_at);
                continue;
            }
            store::TimerRow timer = std::move(queue.front());
            queue.pop_front();
            ++busy;
            lock.unlock();
            const bool again = fire(timer);
            lock.lock();
            // More to do at once, or claimed again meanwhile: to the back of the line, still held.
            if (auto it = claimed_again.find(timer.name); it != claimed_again.end()) {
                if (!stopping) queue.push_back(std::move(it->second));
                else queued.erase(timer.name);
                claimed_again.erase(it);
            } else if (again && !stopping) {
                queue.push_back(std::move(timer));
            } else {
                queued.erase(timer.name);
            }
            --busy;
            if (!queue.empty()) work_changed.notify_all();
        }
    }

    TimerHook timer_hook(std::string_view name) {
        std::lock_guard lock(hook_mutex);
        for (const auto& [prefix, hook] : timer_hooks)
            if (name.starts_with(prefix)) return hook;
        return {};
    }

    // Another part's timer: fired by its hook, then handed back with its next due time.
    void fire_hooked(const store::TimerRow& timer, const TimerHook& hook) {
        std::optional<std::int64_t> next;
        try {
            next = hook(timer);
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "the timer {} could not be fired: {}", timer.name, e.what());
            next = now_ms() + 1000;
        }
        claim(&timer, next);
    }

    // Moves a match on under its timer's claim, then hands the timer back with the match's
    // next due time; true, and the timer kept, when the match has more to do at once.
    bool fire(const store::TimerRow& timer) {
        if (!timer.name.starts_with(kTimerPrefix)) {
            if (const auto hook = timer_hook(timer.name)) {
                fire_hooked(timer, hook);
                return false;
            }
        }
        std::optional<std::int64_t> next;
        bool done = true;
        std::string id;
        try {
            if (timer.name.starts_with(kTimerPrefix)) id = timer.name.substr(kTimerPrefix.size());
            if (auto l = id.empty() ? nullptr : find_or_load(id)) {
                {
                    std::lock_guard match_lock(l->mutex);
                    l->advancing = true;
                    for (int attempt = 0; attempt < kMovedRetries; ++attempt) {
                        try {
                            refresh(*l);
                            next = advance(*l);
                            break;
                        } catch (const Moved&) {
                            reload(*l);
                            next = now_ms();
                        } catch (const std::exception& e) {
                            engine::log::error(kLogTarget, "match {} could not move on: {}", id, e.what());
                            reload(*l);
                            next = now_ms() + 1000;
                            break;
                        }
                    }
                    l->advancing = false;
                    done = l->done;
                }
                tell_finished();
                // A finished match is read from storage from now on.
                if (done) {
                    std::lock_guard lives_lock(lives_mutex);
                    lives.erase(id);
                }
            }
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "match {} does not read back; it stays stopped: {}", id, e.what());
            next.reset();
            done = true;
        }
        if (!done && next && *next <= now_ms()) return true;
        claim(&timer, done ? std::nullopt : next);
        return false;
    }

    // While the runner runs: its leases renewed well before they end, and the live events
    // every instance has read long since dropped.
    void keep() {
        std::int64_t pruned = 0;
        auto renewed = std::chrono::steady_clock::now();
        std::unique_lock lock(work_mutex);
        while (!stopping) {
            work_changed.wait_for(lock, std::chrono::milliseconds(250));
            if (stopping) break;
            // Woken by pokes and new work too: a renewal a second is plenty against the lease.
            if (std::chrono::steady_clock::now() - renewed < std::chrono::seconds(1)) continue;
            renewed = std::chrono::steady_clock::now();
            lock.unlock();
            try {
                const std::int64_t now = now_ms();
                const auto links = presence.batch();
                bool prune = false;
                with_write([&](store::Tx& tx) {
                    tx.renew_leases(instance, now + lease_ms());
                    write_presence(tx, links, now);
                    prune = now - pruned >= 60'000;
                    if (prune) {
                        const std::int64_t before =
                            now - std::chrono::duration_cast<std::chrono::milliseconds>(live::Relay::kKeepFor).count();
                        tx.delete_events_before(before);
                        tx.delete_presence_before(before);
                    }
                });
                if (prune) pruned = now;
                presence.written(links);
            } catch (const std::exception& e) {
                engine::log::error(kLogTarget, "the timer leases could not be renewed: {}", e.what());
            }
            lock.lock();
        }
    }

    // Puts a match back as storage holds it, after a failed write.
    void reload(Live& l) {
        try {
            auto tx = store->begin(store::Mode::Read);
            const auto row = tx->match(l.record.id);
            if (row) load(l, *row);
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "match {} could not be read back: {}", l.record.id, e.what());
        }
    }

    static bool load(Live& l, const store::MatchRow& row) {
        auto record = api::read_match_json(row.record);
        auto rt = json::read<Runtime>(row.runtime);
        if (!record || !rt) return false;
        auto m = wire::from_state(record->state);
        if (!m) return false;
        l.stored = row;
        l.record = std::move(*record);
        l.rt = std::move(*rt);
        l.match = std::move(*m);
        l.done = row.finished;
        l.seats.clear();
        for (std::size_t i = 0; i < l.record.seats.size(); ++i) {
            play::Seat seat;
            seat.record = l.record.seats[i];
            if (i < l.rt.seats.size()) {
                seat.controller = controller_of(l.rt.seats[i].controller);
                seat.surrendered = l.rt.seats[i].surrendered;
                const auto d =
                    std::find(std::begin(kDifficulties), std::end(kDifficulties), l.rt.seats[i].difficulty);
                seat.difficulty = static_cast<play::Difficulty>(
                    d == std::end(kDifficulties) ? 1 : d - std::begin(kDifficulties));
            }
            l.seats.push_back(std::move(seat));
        }
        return true;
    }

    // The match the profile has a seat in, or 403.
    std::expected<std::shared_ptr<Live>, ApiError> seated(std::string_view id, std::string_view profile) {
        auto l = find(id);
        if (l) {
            std::lock_guard lock(l->mutex);
            if (std::any_of(l->seats.begin(), l->seats.end(), [&](const play::Seat& s) {
                    return s.record.controllerProfileId == profile ||
                           s.record.profileId == std::optional<std::string>(profile);
                }))
                return l;
            return std::unexpected(kNotYours);
        }
        // Finished, or made by another instance: read from storage.
        {
            auto tx = store->begin(store::Mode::Read);
            if (!tx->seated(id, profile)) return std::unexpected(kNotYours);
        }
        l = find_or_load(id);
        if (!l) return std::unexpected(kNotYours);
        return l;
    }
};

Runner::Runner(std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock, live::Hub& hub,
               RunnerOptions options)
    : impl_(std::make_unique<Impl>(std::move(store), std::move(clock), hub, options)) {}

Runner::~Runner() { stop(); }

std::string Runner::channel(std::string_view match_id) { return "match/" + std::string(match_id); }

void Runner::start() {
    Impl& s = *impl_;
    // Every unfinished match gets looked at once: a database from before the stored timers
    // holds matches that have none.
    s.with_write([&](store::Tx& tx) {
        const std::int64_t now = s.now_ms();
        for (const auto& id : tx.unfinished_matches()) tx.schedule_timer(Impl::timer_name(id), now);
    });
    unsigned n = s.options.workers ? s.options.workers : std::max(1u, std::thread::hardware_concurrency());
    std::lock_guard lock(s.work_mutex);
    if (!s.threads.empty()) return;
    s.stopping = false;
    for (unsigned i = 0; i < n; ++i) s.threads.emplace_back([&s] { s.work(); });
    s.keeper = std::thread([&s] { s.keep(); });
}

void Runner::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.work_mutex);
        s.stopping = true;
    }
    s.work_changed.notify_all();
    for (auto& t : s.threads)
        if (t.joinable()) t.join();
    const bool ran = !s.threads.empty();
    s.threads.clear();
    if (s.keeper.joinable()) s.keeper.join();
    std::lock_guard lock(s.work_mutex);
    s.queue.clear();
    s.queued.clear();
    s.claimed_again.clear();
    if (!ran) return;
    // What this instance held is for the others to claim at once, not when the leases end; the
    // links it served are closed for them.
    s.presence.close_all();
    try {
        const auto links = s.presence.batch();
        s.with_write([&](store::Tx& tx) {
            tx.release_timers(s.instance);
            s.write_presence(tx, links, s.now_ms());
        });
        s.presence.written(links);
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "the timers held could not be let go: {}", e.what());
    }
}

std::expected<api::Match, ApiError> Runner::create(NewMatch plan) {
    Impl& s = *impl_;
    auto l = std::make_shared<Live>();
    const std::string now = rfc3339(s.clock->now());
    api::Match& r = l->record;
    r.id = new_id();
    r.kind = plan.kind;
    r.lobbyId = plan.lobby_id;
    r.playlistId = plan.playlist_id;
    r.createdAt = r.updatedAt = now;
    r.seed = std::to_string(plan.seed);
    r.status = "active";
    r.turnSeconds = plan.turn_seconds;
    r.actWaitSeconds = plan.act_wait_seconds;
    r.upgradeWaitSeconds = plan.upgrade_wait_seconds;
    r.version = 0;
    r.state = wire::to_state(plan.match);
    // What the clients, storage and a restart rebuild is the match of the state, so that is
    // the one the rules play on: a field the state does not carry can never tell them apart.
    auto carried = wire::from_state(r.state);
    if (!carried)
        return std::unexpected(ApiError::bad_request("the match cannot be hosted: " + carried.error()));
    l->match = std::move(*carried);
    std::vector<std::string> profiles;
    for (auto& seat : plan.seats) {
        play::Seat p;
        p.record = seat.record;
        p.controller = seat.trainer    ? Controller::Trainer
                       : seat.computer ? Controller::Computer
                                       : Controller::Player;
        p.difficulty = static_cast<play::Difficulty>(std::min<std::uint8_t>(seat.difficulty, 2));
        r.seats.push_back(p.record);
        l->rt.seats.push_back({seat.account_id, std::string(controller_name(p.controller)),
                               std::string(kDifficulties[static_cast<std::size_t>(p.difficulty)]), false});
        if (p.controller == Controller::Player || seat.record.profileId) {
            const std::string profile =
                seat.record.profileId ? *seat.record.profileId : seat.record.controllerProfileId;
            if (!profile.empty() && std::find(profiles.begin(), profiles.end(), profile) == profiles.end())
                profiles.push_back(profile);
        }
        l->seats.push_back(std::move(p));
    }
    r.creatureColor = play::creature_color(l->seats);
    l->rt.startedAt = s.now_ms();
    if (plan.turn_seconds > 0 && l->match.phase == Phase::Deploy)
        l->rt.deploySince = l->rt.startedAt;
    l->rt.gateUntil =
        *l->rt.startedAt + std::chrono::duration_cast<std::chrono::milliseconds>(s.options.join_grace).count();
    // A lobby's players follow its link already, and that link carries the match.
    l->rt.joined = plan.lobby_id.has_value();
    std::string initial;
    r.state.serialize(initial);
    api::Match reply;
    std::vector<api::Match> replaced;
    {
        std::lock_guard lock(l->mutex);
        s.stamp(*l);
        const store::MatchRow row = s.row_of(*l);
        reply = l->record;
        // Told in the transaction that makes it, so no client hears a command of a match it
        // has not been told of; a lobby's players hear it on the lobby's link.
        const std::string started = event_text(api::live_type::match_started, reply);
        s.with_write([&](store::Tx& tx) {
            replaced.clear();
            if (plan.in_same_write) plan.in_same_write(tx, reply);
            if (plan.one_per_player) s.end_older(tx, *plan.one_per_player, plan.kind, replaced);
            if (!tx.insert_match(row, initial, profiles)) throw store::Failure("a match id came up twice");
            s.tell(tx, *l, started);
            for (const auto& seat : l->rt.seats)
                if (seat.accountId) s.relay.post(tx, "matchmaking/" + *seat.accountId, started);
            s.wake(tx, *l);
            if (plan.after_stored) plan.after_stored(tx, reply);
        });
        l->stored = row;
        s.take_claimed(*l);
    }
    {
        std::lock_guard lock(s.lives_mutex);
        s.lives.emplace(reply.id, l);
        // Read from storage from now on, as any finished match is.
        for (const auto& old : replaced) s.lives.erase(old.id);
    }
    if (!replaced.empty()) {
        s.commands.fetch_add(replaced.size(), std::memory_order_relaxed);
        s.finished.fetch_add(replaced.size(), std::memory_order_relaxed);
        {
            std::lock_guard lock(s.ended_mutex);
            s.ended.insert(s.ended.end(), replaced.begin(), replaced.end());
        }
        s.tell_finished();
    }
    return reply;
}

std::expected<api::Match, ApiError> Runner::read(std::string_view match_id, std::string_view profile_id) {
    auto l = impl_->seated(match_id, profile_id);
    if (!l) return std::unexpected(l.error());
    return impl_->locked(**l, [&] { return (*l)->record; });
}

std::expected<api::MatchCommandResult, ApiError> Runner::submit(
    std::string_view match_id, std::string_view profile_id, api::MatchCommand command,
    std::optional<std::int64_t> expected_version) {
    return impl_->for_player(
        match_id, profile_id, true,
        [&](Impl& s, Live& l) -> std::expected<api::MatchCommandResult, ApiError> {
            if (l.surrendered(profile_id)) return std::unexpected(kSurrendered);
            if (expected_version && *expected_version != l.record.version)
                return std::unexpected(stale(*expected_version, l.record.version));
            constexpr std::string_view kVerbs[] = {"place", "order", "pass", "undo", "upgrade"};
            if (std::find(std::begin(kVerbs), std::end(kVerbs), command.kind) == std::end(kVerbs))
                return std::unexpected(
                    refused(fmt::format("players do not send {} commands", wire::quoted_form(command.kind))));
            command.actorProfileId = std::string(profile_id);
            const rules::Match& m = l.match;

            // The squad the command acts for, and that the caller plays it.
            std::optional<std::size_t> team;
            if (command.kind == "undo") {
                if (m.phase == Phase::Upgrade) {
                    const auto t = command.acting_team();
                    if (!t) return std::unexpected(refused("an undo in the upgrade phase names its squad"));
                    team = static_cast<std::size_t>(*t);
                } else {
                    team = m.active_team();
                }
            } else if (command.kind == "upgrade") {
                const auto robot = command.acting_robot();
                if (robot && static_cast<std::size_t>(*robot) < m.robots.size())
                    team = m.robots[static_cast<std::size_t>(*robot)].team;
            } else if (m.phase == Phase::Deploy || m.phase == Phase::Command) {
                team = m.active_team();
            }
            if (team && !l.controls(profile_id, *team))
                return std::unexpected(not_your_squad(static_cast<std::int32_t>(*team)));
            if (team) {
                if (const play::Seat* seat = l.seat_of(*team); seat && seat->surrendered)
                    return std::unexpected(refused(fmt::format("squad {} has surrendered", *team)));
            }

            std::optional<play::Applied> applied;
            if (command.kind == "undo" && m.phase != Phase::Upgrade) {
                // Takes back the last command of the squad's run in this command phase.
                const std::size_t slot = m.slot, length = m.order.size();
                const bool continues = m.phase == Phase::Command && slot > 0 &&
                                       (slot >= length || m.order[slot] == m.order[slot - 1]);
                if (!continues || l.rt.undo.empty())
                    return std::unexpected(refused("there is nothing of this turn to take back"));
                auto previous = wire::from_state(l.rt.undo.back());
                if (!previous) throw store::Failure("an undo state does not read back: " + previous.error());
                command.team = static_cast<std::int32_t>(*team);
                l.rt.undo.pop_back();
                // Copies: when another instance moved the match on first, this runs again.
                applied = play::Applied{command, std::move(*previous)};
            } else {
                auto result = play::apply(m, command);
                if (!result) return std::unexpected(refused(result.error()));
                applied = std::move(*result);
                applied->command.actorProfileId = std::string(profile_id);
                s.note_command(l, applied->command, applied->match);
            }
            api::MatchCommandResult out;
            out.command = s.record_or_reload(l, std::move(applied->command), std::move(applied->match));
            out.state = l.record.state;
            out.version = l.record.version;
            return out;
        });
}

std::expected<api::Match, ApiError> Runner::ready(std::string_view match_id, std::string_view profile_id,
                                                  std::optional<std::int64_t> expected_version) {
    return impl_->for_player(match_id, profile_id, true,
                             [&](Impl& s, Live& l) -> std::expected<api::Match, ApiError> {
                                 // A squad given up has no say in when the round plays.
                                 if (l.surrendered(profile_id)) return std::unexpected(kSurrendered);
                                 if (expected_version && *expected_version != l.record.version)
                                     return std::unexpected(stale(*expected_version, l.record.version));
                                 if (l.match.phase != Phase::AwaitAct && l.match.phase != Phase::Upgrade)
                                     return std::unexpected(kNotWaiting);
                                 auto& marks = l.record.readyProfileIds;
                                 if (std::find(marks.begin(), marks.end(), profile_id) == marks.end()) {
                                     // The ready wait runs from the first mark: until then the
                                     // others may still be watching the orders play.
                                     if (l.match.phase == Phase::AwaitAct && marks.empty()) {
                                         l.rt.readyCap.reset();
                                         if (l.record.actWaitSeconds > 0)
                                             l.rt.actDeadline =
                                                 s.now_ms() + std::int64_t{l.record.actWaitSeconds} * 1000;
                                     }
                                     marks.emplace_back(profile_id);
                                     s.save(l, api::live_type::match_ready);
                                 }
                                 return l.record;
                             });
}

std::expected<api::Match, ApiError> Runner::watched(std::string_view match_id, std::string_view profile_id) {
    return impl_->for_player(
        match_id, profile_id, false, [&](Impl& s, Live& l) -> std::expected<api::Match, ApiError> {
            if (!l.done && l.has_player_seat(profile_id) &&
                std::find(l.rt.watched.begin(), l.rt.watched.end(), profile_id) == l.rt.watched.end()) {
                l.rt.watched.emplace_back(profile_id);
                s.save(l);
            }
            return l.record;
        });
}

std::expected<api::Match, ApiError> Runner::surrender(std::string_view match_id,
                                                      std::string_view profile_id) {
    return impl_->for_player(
        match_id, profile_id, true, [&](Impl& s, Live& l) -> std::expected<api::Match, ApiError> {
            if (l.surrendered(profile_id)) return std::unexpected(kSurrendered);
            auto [command, after] = surrendered(l, profile_id);
            s.record_or_reload(l, std::move(command), std::move(after));
            return l.record;
        });
}

std::expected<api::MatchReplay, ApiError> Runner::replay(std::string_view match_id,
                                                         std::string_view profile_id) {
    Impl& s = *impl_;
    auto found = s.seated(match_id, profile_id);
    if (!found) return std::unexpected(found.error());
    api::MatchReplay out;
    out.match = s.locked(**found, [&] { return (*found)->record; });
    auto tx = s.store->begin(store::Mode::Read);
    const auto initial = tx->initial_state(match_id);
    if (!initial) return std::unexpected(kNotYours);
    auto state = api::read_match_state_json(*initial);
    if (!state)
        throw store::Failure(
            fmt::format("match {}'s first state does not read back: {}", match_id, state.error()));
    out.initialState = std::move(*state);
    for (const auto& row : tx->commands(match_id)) {
        if (row.sequence > out.match.version) break;  // made after the record was read
        auto command = api::read_match_command_json(row.command);
        auto after = api::read_match_state_json(row.state);
        if (!command || !after)
            throw store::Failure(
                fmt::format("match {}'s step {} does not read back", match_id, row.sequence));
        out.steps.push_back({std::move(*command), std::move(*after)});
    }
    return out;
}

void Runner::joined(std::string_view channel_name) {
    Impl& s = *impl_;
    constexpr std::string_view kPrefix = "match/";
    if (!channel_name.starts_with(kPrefix)) return;
    const std::string id(channel_name.substr(kPrefix.size()));
    // Kept with the match, so the instance that plays its computers knows, whichever it is.
    try {
        auto l = s.find_or_load(id);
        if (!l) return;
        s.locked(*l, [&] {
            if (l->rt.joined || l->done) return;
            l->rt.joined = true;
            s.save(*l);
        });
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "match {}: the join of a live link was not kept: {}", id, e.what());
    }
}

std::uint64_t Runner::link_opened(std::string_view channel_name, std::string_view account_id) {
    // Only the links a match's players follow it on tell whether they are still there.
    if (!channel_name.starts_with("match/") && !channel_name.starts_with("lobby/")) return 0;
    return impl_->presence.opened(channel_name, account_id);
}

void Runner::link_closed(std::uint64_t handle) {
    if (handle != 0) impl_->presence.closed(handle);
}

void Runner::on_finished(std::function<void(const api::Match&)> hook) {
    std::lock_guard lock(impl_->hook_mutex);
    impl_->finished_hooks.push_back(std::move(hook));
}

void Runner::on_timer(std::string prefix, TimerHook fire) {
    std::lock_guard lock(impl_->hook_mutex);
    impl_->timer_hooks.emplace_back(std::move(prefix), std::move(fire));
}

void Runner::poke() { impl_->ask_claim(); }

bool Runner::settle(std::chrono::milliseconds limit) {
    Impl& s = *impl_;
    // The links closed meanwhile wake their matches, as the keeper would within a second.
    s.flush_presence();
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(s.work_mutex);
    for (;;) {
        if (s.queue.empty() && s.busy == 0 && !s.claiming) {
            lock.unlock();
            std::optional<std::int64_t> next;
            {
                auto tx = s.store->begin(store::Mode::Read);
                next = tx->next_timer_at();
            }
            lock.lock();
            const bool due = next && *next <= s.now_ms();
            if (!due && s.queue.empty() && s.busy == 0 && !s.claiming) return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        s.claim_asked = true;
        s.work_changed.notify_all();
        s.work_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
}

const RunnerOptions& Runner::options() const { return impl_->options; }
live::Relay& Runner::relay() { return impl_->relay; }
const std::string& Runner::instance() const { return impl_->instance; }

Counts Runner::counts() const {
    Counts c;
    c.commands = impl_->commands.load();
    c.finished = impl_->finished.load();
    std::lock_guard lock(impl_->lives_mutex);
    c.live = impl_->lives.size();
    return c;
}

}  // namespace zorv_server::matches
