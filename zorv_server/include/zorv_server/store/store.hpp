#pragma once
// Storage behind one interface: a handler works in one Tx and never sees SQL. Each backend
// implements Store and Tx with prepared statements only; no statement text is ever built from
// input. A database fault is thrown as Failure and answered 500 by the front.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "account_records/hangar.hpp"
#include "account_records/profile.hpp"

namespace zorv_server::store {

// The database failed (I/O, corruption, a broken constraint the handlers did not expect).
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another writer held the database past the wait; the request may be tried again.
class Busy : public Failure {
public:
    using Failure::Failure;
};

struct Account {
    std::string id;
    std::string email;      // trimmed, as registered
    std::string email_key;  // the e-mail folded to lower case: unique
    std::string password_hash;  // Argon2id, libsodium's string form
    std::string created_at;     // RFC 3339
    friend bool operator==(const Account&, const Account&) = default;
};

// One sign-in: the chain of token pairs a login starts and every refresh continues.
struct SignIn {
    std::string id;
    std::string account_id;
    std::int64_t created_at = 0;  // unix seconds
    std::optional<std::int64_t> revoked_at;
    friend bool operator==(const SignIn&, const SignIn&) = default;
};

// Tokens are kept only as the SHA-256 of their text, in lower-case hex.
struct AccessToken {
    std::string hash;
    std::string sign_in_id;
    std::string account_id;
    std::int64_t expires_at = 0;  // unix seconds
    friend bool operator==(const AccessToken&, const AccessToken&) = default;
};

struct RefreshToken {
    std::string hash;
    std::string sign_in_id;
    std::string account_id;
    std::int64_t expires_at = 0;  // unix seconds
    std::optional<std::int64_t> used_at;  // set when it was rotated
    friend bool operator==(const RefreshToken&, const RefreshToken&) = default;
};

// Where a match's state stands in a text made with it: its first byte and its length.
struct StatePlace {
    std::size_t at = 0;
    std::size_t size = 0;
    friend bool operator==(const StatePlace&, const StatePlace&) = default;
};

// A hosted match as stored: its record and the runner's own state, each as JSON text. The
// record holds the current state and version; the runtime what the record cannot say (the
// seats' controllers and difficulties, the undo stack, who watched the round).
struct MatchRow {
    std::string id;
    bool finished = false;
    std::int64_t version = 0;
    std::string record;   // the zorv_server_api::Match as written
    std::string runtime;  // the runner's state, its own JSON
    // Where the record's state stands when it is the one storage keeps for the row's version
    // (its command's, or the first state at 0): stored once, there, and read back in its place.
    // None keeps the record whole.
    std::optional<StatePlace> state;
    friend bool operator==(const MatchRow&, const MatchRow&) = default;
};

// One accepted command: its sequence (the version it produced), the command and the state
// after it, as JSON text.
struct CommandRow {
    std::int64_t sequence = 0;
    std::string command;
    std::string state;
    friend bool operator==(const CommandRow&, const CommandRow&) = default;
};

// One finished match in a profile's history; `cursor` orders a profile's entries, newest
// highest, and never changes.
struct HistoryRow {
    std::int64_t cursor = 0;
    std::string match_id;
    std::string entry;  // the zorv_server_api::MatchHistoryEntry as written
    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// A lobby as stored: the columns its lookups need beside its record. The record is the
// zorv_server_api::Lobby as written; its status, code, host and version are the columns'.
struct LobbyRow {
    std::string id;
    std::string code;
    std::string status;  // "open", "match_in_progress" or "closed"
    std::string host_profile_id;
    std::int64_t version = 0;
    std::string record;
    friend bool operator==(const LobbyRow&, const LobbyRow&) = default;
};

// One live event kept for every server instance to fan out: its place in its channel's order.
struct EventRow {
    std::int64_t sequence = 0;
    std::string text;
    friend bool operator==(const EventRow&, const EventRow&) = default;
};

// A due timer as a claim hands it over: its name, its due time, and its generation, which
// every schedule_timer of it raises.
struct TimerRow {
    std::string name;
    std::int64_t due_at = 0;  // unix ms
    std::int64_t generation = 0;
    friend bool operator==(const TimerRow&, const TimerRow&) = default;
};

// Who holds a timer schedule_and_claim moved: the call's own claim, the owner it claimed for
// under an earlier claim still running, or another owner.
enum class TimerHold : std::uint8_t { Claimed, Owner, Other };

// A timer as schedule_and_claim left it.
struct WokenTimer {
    TimerRow timer;
    TimerHold hold = TimerHold::Other;
    friend bool operator==(const WokenTimer&, const WokenTimer&) = default;
};

// One player's matchmaking search as its playlist's line keeps it: one per account, the lines
// in the order the searches came.
struct SearchRow {
    std::string account_id;
    std::string playlist_id;
    std::string seeker;      // the player as the matchmaker keeps them, its own JSON
    std::int64_t since = 0;  // unix ms on the injected clock: when the wait began
    std::string started_at;  // RFC 3339, as the search record says
    friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

// A match matchmaking made, kept for a player whose live link joins only after it was made.
struct AnnouncementRow {
    std::string match_id;
    std::int64_t sequence = 0;  // of the live event that tells of it, in the player's channel
    std::int64_t ends_at = 0;   // unix ms: told to no link that joins from then on
    friend bool operator==(const AnnouncementRow&, const AnnouncementRow&) = default;
};

// One instance's live links of one account on one channel: held while one is open there, and
// when one was last seen open (unix ms on the injected clock), refreshed now and then while
// held and set to the close once none is.
struct PresenceRow {
    std::string channel;
    std::string account_id;
    std::string instance;
    bool held = false;
    std::int64_t seen_at = 0;
    friend bool operator==(const PresenceRow&, const PresenceRow&) = default;
};

enum class Mode : std::uint8_t {
    Read,   // a snapshot; writes are refused
    Write,  // takes the write lock at once, so the transaction never fails half-way on it
    // A write beside the others, for one match's own rows: its row (lock_match first), its
    // commands, its timer, claims of due timers and live events. Each of those is locked as it
    // is written; a database with one writer at a time takes the write lock as for Write.
    MatchWrite,
};

// The live event of one stored command, its command and the state after it as JSON text:
// {"command":…,"state":…,"type":"match_command","version":<sequence>}.
std::string command_event_text(std::string_view command, std::string_view state, std::int64_t sequence);

// One transaction. Nothing is kept unless commit() is called; dropping it rolls back.
class Tx {
public:
    virtual ~Tx() = default;
    virtual void commit() = 0;

    // ---- accounts -------------------------------------------------------------------------
    // False when the e-mail key is taken; nothing is written then.
    virtual bool insert_account(const Account& account) = 0;
    virtual std::optional<Account> account_by_email_key(std::string_view email_key) = 0;
    virtual std::optional<Account> account_by_id(std::string_view id) = 0;

    // ---- sign-ins and tokens --------------------------------------------------------------
    virtual void insert_sign_in(const SignIn& sign_in) = 0;
    virtual std::optional<SignIn> sign_in(std::string_view id) = 0;
    // Revokes the sign-in and so every token of it; a revoked one keeps its first time.
    virtual void revoke_sign_in(std::string_view id, std::int64_t at) = 0;
    virtual void insert_access_token(const AccessToken& token) = 0;
    virtual std::optional<AccessToken> access_token(std::string_view hash) = 0;
    virtual void insert_refresh_token(const RefreshToken& token) = 0;
    virtual std::optional<RefreshToken> refresh_token(std::string_view hash) = 0;
    // Marks an unused refresh token used; false when it was used already (or is unknown).
    virtual bool use_refresh_token(std::string_view hash, std::int64_t at) = 0;
    // Drops tokens that expired before `now` and sign-ins that have no token left.
    virtual void delete_expired(std::int64_t now) = 0;

    // ---- profiles, robots and squads ------------------------------------------------------
    // One profile per account. False when the handle key (the handle in lower case) is taken;
    // nothing is written then.
    virtual bool insert_profile(const zorv_server_api::Profile& profile, std::string_view handle_key) = 0;
    virtual std::optional<zorv_server_api::Profile> profile(std::string_view id) = 0;
    virtual std::optional<zorv_server_api::Profile> profile_of_account(std::string_view account_id) = 0;
    // Stores every field but the id, the account, the coins and the creation time; false when
    // the handle key is another profile's.
    virtual bool update_profile(const zorv_server_api::Profile& profile, std::string_view handle_key) = 0;
    // Takes `amount` coins in one statement when the balance holds them; false, and nothing
    // taken, when it does not.
    virtual bool spend_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) = 0;
    // False when the profile owns a robot of that definition already.
    virtual bool insert_bot(std::string_view profile_id, const zorv_server_api::Bot& bot) = 0;
    // In the order granted.
    virtual std::vector<zorv_server_api::Bot> bots(std::string_view profile_id) = 0;
    virtual void insert_squad(std::string_view profile_id, const zorv_server_api::Squad& squad) = 0;
    // In the order made.
    virtual std::vector<zorv_server_api::Squad> squads(std::string_view profile_id) = 0;
    virtual std::optional<zorv_server_api::Squad> squad(std::string_view profile_id, std::string_view id) = 0;
    // Stores the name, the robots and the change time.
    virtual void update_squad(std::string_view profile_id, const zorv_server_api::Squad& squad) = 0;
    virtual void delete_squad(std::string_view profile_id, std::string_view id) = 0;
    // Makes `id` the profile's one default squad.
    virtual void set_default_squad(std::string_view profile_id, std::string_view id, std::string_view updated_at) = 0;
    // Adds coins (never below 0) and stamps the change time.
    virtual void add_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) = 0;
    // The profile's rating; kStartingRating until a rated match sets it.
    virtual std::int32_t rating(std::string_view profile_id) = 0;
    virtual void set_rating(std::string_view profile_id, std::int32_t rating) = 0;
    // The map wire name of the profile's last match, once it has played one.
    virtual std::optional<std::string> last_map(std::string_view profile_id) = 0;
    virtual void set_last_map(std::string_view profile_id, std::string_view map) = 0;

    // ---- matches ------------------------------------------------------------------------
    // A new match with its state before the first command and the profiles seated in it (each
    // once; they may read it, its replay and follow its link). False when the id is taken.
    virtual bool insert_match(const MatchRow& row, std::string_view initial_state,
                              std::span<const std::string> profile_ids) = 0;
    // Stores the row when the stored version is `expected_version`; false, and nothing
    // written, when it is not (another writer got there first) or the match is unknown.
    virtual bool update_match(const MatchRow& row, std::int64_t expected_version) = 0;
    virtual std::optional<MatchRow> match(std::string_view id) = 0;
    // Whether storage holds the match's row as `row`, as match() would read it back, without
    // reading it; in a write transaction the row is then locked as lock_match locks it.
    virtual bool holds_match(const MatchRow& row) = 0;
    // holds_match(held) and, when it holds, `row` stored in its place, in one step; false, and
    // nothing written, when it does not.
    virtual bool replace_match(const MatchRow& row, const MatchRow& held) = 0;
    virtual std::optional<std::string> initial_state(std::string_view match_id) = 0;
    // Whether the profile was seated in the match when it was made.
    virtual bool seated(std::string_view match_id, std::string_view profile_id) = 0;
    // The ids of every match not finished, oldest first: the ones a restart resumes.
    virtual std::vector<std::string> unfinished_matches() = 0;
    // The same for the matches the profile was seated in.
    virtual std::vector<std::string> unfinished_matches_of(std::string_view profile_id) = 0;
    // False when the match holds a command of that sequence already; nothing written then.
    virtual bool insert_command(std::string_view match_id, const CommandRow& row) = 0;
    // Every command of the match, in sequence order.
    virtual std::vector<CommandRow> commands(std::string_view match_id) = 0;
    // The state the match held at `version`: the initial one for 0, else the one its command
    // of that sequence made.
    virtual std::optional<std::string> state_at(std::string_view match_id, std::int64_t version) = 0;
    // update_match and insert_command for a writer holding the match's lock (lock_match) that
    // found the row it expected, where being overtaken is a fault: it fails the transaction,
    // at the latest when it commits. Nothing comes back, so a database may send these on with
    // what follows.
    virtual void store_match(const MatchRow& row, std::int64_t expected_version) {
        if (!update_match(row, expected_version)) throw Failure("a locked match moved on while it was stored");
    }
    virtual void store_command(std::string_view match_id, const CommandRow& row) {
        if (!insert_command(match_id, row)) throw Failure("a locked match had its next command already");
    }

    // ---- history ------------------------------------------------------------------------
    // One entry per profile and match; false when the profile has one for the match already.
    virtual bool insert_history(std::string_view profile_id, std::string_view match_id, std::string_view entry) = 0;
    // The profile's entries newest first: at most `limit`, only those with a cursor below
    // `before` when it is given.
    virtual std::vector<HistoryRow> history(std::string_view profile_id, std::optional<std::int64_t> before,
                                            std::size_t limit) = 0;

    // ---- lobbies ------------------------------------------------------------------------
    // False when the id is taken, or the code is that of another lobby that is not closed;
    // nothing is written then.
    virtual bool insert_lobby(const LobbyRow& row) = 0;
    // Stores the row when the stored version is `expected_version`; false, and nothing
    // written, when it is not or the lobby is unknown. Also false when the code would clash.
    virtual bool update_lobby(const LobbyRow& row, std::int64_t expected_version) = 0;
    virtual std::optional<LobbyRow> lobby(std::string_view id) = 0;
    // The lobby of that code among those not closed.
    virtual std::optional<LobbyRow> lobby_by_code(std::string_view code) = 0;
    // Who sits where: one lobby per profile. False when the profile sits in a lobby already
    // (this one or another); nothing is written then.
    virtual bool seat_in_lobby(std::string_view profile_id, std::string_view lobby_id) = 0;
    virtual void unseat_from_lobby(std::string_view profile_id) = 0;
    // Everyone out of the lobby (it closed).
    virtual void empty_lobby(std::string_view lobby_id) = 0;
    virtual std::optional<std::string> lobby_of(std::string_view profile_id) = 0;

    // ---- matchmaking ----------------------------------------------------------------------
    // Puts the search at the back of its playlist's line; false, and nothing written, when the
    // account has a search already.
    virtual bool insert_search(const SearchRow& row) = 0;
    // Stores a new seeker for the account's search, which keeps its place and its start; false
    // when the account has none.
    virtual bool update_search(std::string_view account_id, std::string_view seeker) = 0;
    // False when the account had no search.
    virtual bool delete_search(std::string_view account_id) = 0;
    virtual std::optional<SearchRow> search(std::string_view account_id) = 0;
    // The playlist's line, first come first. A write transaction holds the write lock, so the
    // line it reads stays as read until it ends.
    virtual std::vector<SearchRow> searches(std::string_view playlist_id) = 0;
    // Keeps the account's announcement in place of any before it.
    virtual void put_announcement(std::string_view account_id, const AnnouncementRow& row) = 0;
    // The account's announcement, taken: none is left of it. None when there was none or it
    // ended by `now` (unix ms).
    virtual std::optional<AnnouncementRow> take_announcement(std::string_view account_id, std::int64_t now) = 0;
    // The account's announcement as it stands at `now`, left in place.
    virtual std::optional<AnnouncementRow> announcement(std::string_view account_id, std::int64_t now) = 0;
    // Drops the announcements that ended by `now` (unix ms).
    virtual void delete_announcements_before(std::int64_t now) = 0;

    // ---- several server instances on one database ---------------------------------------
    // Sends `payload` (short: well under 8000 bytes) to every listener of every instance on
    // the database, this one's included, once and only if this transaction commits; the
    // notifications of one transaction arrive in the order sent, those of transactions in
    // commit order.
    virtual void notify(std::string_view payload) = 0;
    // The match row, locked against every other writer until this transaction ends (a write
    // transaction only).
    virtual std::optional<MatchRow> lock_match(std::string_view id) = 0;
    // Keeps a live event of `channel` and returns its sequence: the channel's last one plus
    // one, starting at 1 and never reused, even once old events are deleted. Two
    // transactions adding to one channel take turns, so sequence order is commit order.
    // `at` (unix ms) is when it was made, for delete_events_before.
    virtual std::int64_t append_event(std::string_view channel, std::string_view text, std::int64_t at) = 0;
    // append_event, then notify of "<note_prefix><sequence> <channel>"; nothing comes back, so
    // a database may send it on with what follows.
    virtual void keep_event(std::string_view channel, std::string_view text, std::int64_t at,
                            std::string_view note_prefix) {
        const std::int64_t sequence = append_event(channel, text, at);
        notify(std::string(note_prefix) + std::to_string(sequence) + " " + std::string(channel));
    }
    // keep_event for the live event of the match's command `sequence`, kept in this transaction
    // before it: command_event_text of the command's row, which the event names rather than
    // copies. `command` and `state` are that row's texts, for a database that keeps a copy.
    virtual void keep_command_event(std::string_view channel, std::string_view /*match_id*/, std::int64_t sequence,
                                    std::string_view command, std::string_view state, std::int64_t at,
                                    std::string_view note_prefix) {
        keep_event(channel, command_event_text(command, state, sequence), at, note_prefix);
    }
    // keep_event for an event of the match's record at `version`, whose state stands at `place`
    // in `text` and is the one storage keeps for that version (as a MatchRow's may be): the
    // event names it rather than copies it.
    virtual void keep_record_event(std::string_view channel, std::string_view /*match_id*/,
                                   std::int64_t /*version*/, std::string_view text, StatePlace /*place*/,
                                   std::int64_t at, std::string_view note_prefix) {
        keep_event(channel, text, at, note_prefix);
    }
    // The channel's events with a sequence above `after` and at most `upto`, in sequence order.
    virtual std::vector<EventRow> events(std::string_view channel, std::int64_t after, std::int64_t upto) = 0;
    // Drops the events made before `at` (unix ms); the channels keep counting from where they were.
    virtual void delete_events_before(std::int64_t at) = 0;

    // Timers, one per name, each fired by one instance: claim_timers hands a due one to one
    // owner under a lease, which its owner renews while it lives; once the lease runs out,
    // another instance may claim it. Times are unix ms on the injected clock.
    //
    // Creates the timer (generation 1), or moves it to `due_at` and raises its generation by
    // one, even when the time is the same. A claim on it stays; its finish_timer then sees
    // the generation moved and leaves the timer for the next claim.
    virtual void schedule_timer(std::string_view name, std::int64_t due_at) = 0;
    virtual void cancel_timer(std::string_view name) = 0;
    // Takes up to `limit` timers due at `now` (due_at <= now) that nobody holds or whose lease
    // ended (lease_until <= now), soonest due first: each is held by `owner` until
    // `lease_until`. Two instances claiming at once never get the same timer.
    virtual std::vector<TimerRow> claim_timers(std::string_view owner, std::int64_t now, std::int64_t lease_until,
                                               std::size_t limit) = 0;
    // Schedules the timer `name` at `now`, as schedule_timer does, and in the same step claims
    // it for `owner` as claim_timers would, which no other timer is held up by, unless it stays
    // held under a lease that runs past `now`: the timer as it then stands, and who holds it.
    virtual WokenTimer schedule_and_claim(std::string_view name, std::string_view owner, std::int64_t now,
                                          std::int64_t lease_until) = 0;
    // Extends every lease `owner` holds to `lease_until`; how many it holds.
    virtual std::size_t renew_leases(std::string_view owner, std::int64_t lease_until) = 0;
    // The owner is done with a timer it claimed at `generation`. When the generation is still
    // that one, the timer moves to `next` unheld (its generation unchanged), or goes when there
    // is no next; when it was scheduled again meanwhile, it is only let go, due as scheduled.
    // False, and nothing changed, when `owner` does not hold it.
    virtual bool finish_timer(std::string_view name, std::string_view owner, std::int64_t generation,
                              std::optional<std::int64_t> next) = 0;
    // Lets go of every timer `owner` holds, leaving them due as they were.
    virtual void release_timers(std::string_view owner) = 0;
    // The earliest time some timer can be claimed: its due time, or the end of its lease when
    // held; none when there is no timer.
    virtual std::optional<std::int64_t> next_timer_at() = 0;

    // Who holds a live link where, one row per channel, account and instance.
    // Keeps the row in place of the one of its channel, account and instance.
    virtual void put_presence(const PresenceRow& row) = 0;
    // Moves every held row of the instance to `seen_at`.
    virtual void refresh_presence(std::string_view instance, std::int64_t seen_at) = 0;
    // Every instance's row of the account on the channel.
    virtual std::vector<PresenceRow> presence(std::string_view channel, std::string_view account_id) = 0;
    // Drops the rows last seen before `at` (unix ms).
    virtual void delete_presence_before(std::int64_t at) = 0;
};

// Marks the writes of the calling thread, while it lives, as background work (the match
// runner's): a request that waits to write goes first.
class BackgroundWrites {
public:
    BackgroundWrites();
    ~BackgroundWrites();
    BackgroundWrites(const BackgroundWrites&) = delete;
    BackgroundWrites& operator=(const BackgroundWrites&) = delete;

private:
    bool was_;
};
// Whether the calling thread's writes are background work.
bool writes_in_background();

class Store;
class Remembered;

// While one lives, the calling thread's writes commit without waiting for the disk, and done()
// (or the end) waits once for all of them: for background work that answers nobody on each of
// its commits. Their notifications still go out only once they are on disk. leave() instead
// leaves them to the store, and the thread goes on without waiting.
class DeferredSyncs {
public:
    explicit DeferredSyncs(Store& store);
    ~DeferredSyncs();  // done(), a failure left to the next commit to meet
    DeferredSyncs(const DeferredSyncs&) = delete;
    DeferredSyncs& operator=(const DeferredSyncs&) = delete;
    void done();
    void leave();

private:
    Store* store_;
    bool was_;
};
// Whether the calling thread's commits leave their sync for later.
bool syncs_deferred();

// The work of one write, as with_write hands it to the store: a reference to the caller's
// callable, which outlives the call it is handed to.
class WriteWork {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cv_t<F>, WriteWork>)
    explicit WriteWork(F& work)
        : work_(const_cast<void*>(static_cast<const void*>(std::addressof(work)))),
          call_([](void* w, Tx& tx) { (*static_cast<F*>(w))(tx); }) {}
    void operator()(Tx& tx) const { call_(work_, tx); }

private:
    void* work_;
    void (*call_)(void*, Tx&);
};

class Store {
public:
    virtual ~Store() = default;
    // Throws Busy when the write lock cannot be had in time.
    virtual std::unique_ptr<Tx> begin(Mode mode) = 0;
    // Runs `work` on a write transaction of `mode` and commits it, as begin() and commit() do;
    // Busy as they throw it. A store may run it on the thread writing at the time, for one
    // that waits: the calling thread then waits for it, and for its commit's sync.
    virtual void write(Mode mode, WriteWork work) {
        auto tx = begin(mode);
        work(*tx);
        tx->commit();
    }
    // The highest schema step recorded in the database.
    virtual int schema_version() = 0;
    // Calls `listener` with every notification committed on the database from now on, by any
    // instance; never inside the caller's own transaction, never two at once for one
    // listener. A listener must not write. Returns a handle for unlisten.
    virtual std::uint64_t listen(std::function<void(std::string_view payload)> listener) = 0;
    // No call of that listener runs once this returns.
    virtual void unlisten(std::uint64_t handle) = 0;
    // Returns once every commit the calling thread left unsynced (DeferredSyncs) is on disk.
    virtual void sync_deferred() {}
    // Leaves those commits to the store, which sends their notifications once they are on
    // disk; the calling thread does not wait for it.
    virtual void sync_deferred_later() { sync_deferred(); }
    // Returns once every commit left to the store before the call is on disk and heard.
    virtual void await_deferred() {}
    // Whether its write transactions take turns, one at a time, whatever rows they write: work
    // then goes faster in fewer of them.
    virtual bool one_writer() const { return false; }
    // Whether nothing but this store writes its database, no other process and no other store
    // of this one: what this process last wrote of a row is then what storage holds.
    virtual bool sole() const { return false; }
    // What its reads found that it keeps (remembered.hpp), none for a store that keeps nothing.
    virtual Remembered* remembered() { return nullptr; }
};

// Runs `work` on a write transaction and commits it, beginning again while another writer holds
// the database (Busy), up to a few times; Busy after that.
template <class F>
void with_write(Store& store, F&& work, Mode mode = Mode::Write) {
    constexpr int kBusyRetries = 3;
    for (int attempt = 0;; ++attempt) {
        try {
            store.write(mode, WriteWork(work));
            return;
        } catch (const Busy&) {
            if (attempt >= kBusyRetries) throw;
        }
    }
}

// The schema steps every backend applies, in order; schema_version() is the last one applied.
inline constexpr int kSchemaSteps = 13;

// The rating of a profile that has played no rated match.
inline constexpr std::int32_t kStartingRating = 1200;

// How a server holds its SQLite file. A SQLite database's notifications reach only the process
// that commits them, so a serving process holds it Sole: an exclusive lock on the file itself,
// kept while the store lives and dropped with the process however it ends, refuses a second
// server, and the timers a process gone before it held are free at once instead of once their
// leases run out. Shared, for tests, stands several instances of one process on one file.
enum class SqliteHold : std::uint8_t { Shared, Sole };

// Opens (creating when missing) the SQLite database at `file` and applies the schema steps it
// lacks, each in its own transaction. The error is one sentence naming the file.
std::expected<std::unique_ptr<Store>, std::string> open_sqlite(const std::filesystem::path& file,
                                                               SqliteHold hold = SqliteHold::Shared);

// Whether `text` is a PostgreSQL URL (postgresql:// or postgres://) rather than a file path.
bool is_postgresql_url(std::string_view text);

// The URL as it may be shown: its user, host, port and database, never its password. The error
// is one sentence that quotes none of it.
std::expected<std::string, std::string> postgresql_name(std::string_view url);

// Whether the URL gives a password (in its user part or as a parameter), which would then
// stand in every process list; the server takes it from PGPASSWORD or ~/.pgpass instead.
bool holds_password(std::string_view url);

// Connects to the PostgreSQL database at `url` (libpq's URL form; the password is best left to
// PGPASSWORD or ~/.pgpass) and applies the schema steps it lacks, each in its own transaction,
// while holding a lock that makes servers starting together take turns. The error is one
// sentence naming the database without its password.
std::expected<std::unique_ptr<Store>, std::string> open_postgresql(std::string_view url);

}  // namespace zorv_server::store
