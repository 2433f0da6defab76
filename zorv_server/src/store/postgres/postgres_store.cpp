// The PostgreSQL backend through libpq: a small pool of connections (one per open transaction),
// every statement a constant text prepared once per connection, every value sent and read in
// binary. Several servers may share one database:
// - a write transaction takes one database-wide advisory lock first, so writers follow each
//   other as they do on SQLite's single file, and a handler's read-then-write needs no retry;
//   a match's own write (Mode::MatchWrite) takes only the locks of the rows it writes;
// - a read transaction is a REPEATABLE READ READ ONLY snapshot and never waits for a writer;
// - the version checks in update_match and update_lobby stay in the statement, as on SQLite;
// - a write whose answer nobody waits for (a timer, a kept event, a notification) is sent at
//   once and read with the next statement that is waited for or with the COMMIT, so a write
//   holds the lock for fewer round trips.
// Every text is BYTEA: the store keeps any bytes, which a TEXT column in UTF-8 would refuse.

#include <arpa/inet.h>
#include <poll.h>
#include <fmt/core.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log.hpp"
#include "server_records/json.hpp"
#include "store/listeners.hpp"
#include "store/write_turns.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {
namespace {

// ---- schema -------------------------------------------------------------------------------
// Step N is kSteps[N - 1], the same steps as the SQLite backend's in PostgreSQL's words. A step
// is never edited once released: a change is a new step. The identity columns keep the order
// rows were made in, which SQLite reads from its rowids.
constexpr std::string_view kSteps[] = {
    // 1: accounts, sign-ins and their tokens.
    R"sql(
CREATE TABLE accounts (
    id BYTEA PRIMARY KEY,
    email BYTEA NOT NULL,
    email_key BYTEA NOT NULL UNIQUE,
    password_hash BYTEA NOT NULL,
    created_at BYTEA NOT NULL
);
CREATE TABLE sign_ins (
    id BYTEA PRIMARY KEY,
    account_id BYTEA NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    created_at BIGINT NOT NULL,
    revoked_at BIGINT
);
CREATE INDEX sign_ins_by_account ON sign_ins (account_id);
CREATE TABLE access_tokens (
    hash BYTEA PRIMARY KEY,
    sign_in_id BYTEA NOT NULL REFERENCES sign_ins (id) ON DELETE CASCADE,
    account_id BYTEA NOT NULL,
    expires_at BIGINT NOT NULL
);
CREATE INDEX access_tokens_by_sign_in ON access_tokens (sign_in_id);
CREATE INDEX access_tokens_by_expiry ON access_tokens (expires_at);
CREATE TABLE refresh_tokens (
    hash BYTEA PRIMARY KEY,
    sign_in_id BYTEA NOT NULL REFERENCES sign_ins (id) ON DELETE CASCADE,
    account_id BYTEA NOT NULL,
    expires_at BIGINT NOT NULL,
    used_at BIGINT
);
CREATE INDEX refresh_tokens_by_sign_in ON refresh_tokens (sign_in_id);
CREATE INDEX refresh_tokens_by_expiry ON refresh_tokens (expires_at);
)sql",
    // 2: profiles, the robots they own and their squads.
    R"sql(
CREATE TABLE profiles (
    id BYTEA PRIMARY KEY,
    account_id BYTEA NOT NULL UNIQUE REFERENCES accounts (id) ON DELETE CASCADE,
    handle BYTEA NOT NULL,
    handle_key BYTEA NOT NULL UNIQUE,
    coins BIGINT NOT NULL CHECK (coins >= 0),
    primary_color BYTEA NOT NULL,
    secondary_color BYTEA NOT NULL,
    avatar_bot BYTEA NOT NULL,
    avatar_map BYTEA NOT NULL,
    default_ai_difficulty BYTEA NOT NULL,
    default_ai_squad BYTEA NOT NULL,
    effects_volume BIGINT NOT NULL,
    music_volume BIGINT NOT NULL,
    show_tutorial BOOLEAN NOT NULL,
    created_at BYTEA NOT NULL,
    updated_at BYTEA NOT NULL
);
CREATE TABLE bots (
    id BYTEA PRIMARY KEY,
    profile_id BYTEA NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    definition_id BYTEA NOT NULL,
    granted_at BYTEA NOT NULL,
    made BIGINT GENERATED ALWAYS AS IDENTITY,
    UNIQUE (profile_id, definition_id)
);
CREATE TABLE squads (
    id BYTEA PRIMARY KEY,
    profile_id BYTEA NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    name BYTEA NOT NULL,
    bot_definition_ids BYTEA NOT NULL,
    is_default BOOLEAN NOT NULL,
    created_at BYTEA NOT NULL,
    updated_at BYTEA NOT NULL,
    made BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE INDEX squads_by_profile ON squads (profile_id, made);
CREATE UNIQUE INDEX squads_one_default ON squads (profile_id) WHERE is_default;
)sql",
    // 3: ratings and last maps, hosted matches with their seats and commands, and history.
    R"sql(
ALTER TABLE profiles ADD COLUMN rating BIGINT NOT NULL DEFAULT 1200; -- kStartingRating
ALTER TABLE profiles ADD COLUMN last_map BYTEA;
CREATE TABLE matches (
    id BYTEA PRIMARY KEY,
    finished BOOLEAN NOT NULL,
    version BIGINT NOT NULL CHECK (version >= 0),
    record BYTEA NOT NULL,
    runtime BYTEA NOT NULL,
    initial_state BYTEA NOT NULL,
    made BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE INDEX matches_unfinished ON matches (made) WHERE NOT finished;
CREATE TABLE match_seats (
    match_id BYTEA NOT NULL REFERENCES matches (id) ON DELETE CASCADE,
    profile_id BYTEA NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    PRIMARY KEY (match_id, profile_id)
);
CREATE INDEX match_seats_by_profile ON match_seats (profile_id);
CREATE TABLE match_commands (
    match_id BYTEA NOT NULL REFERENCES matches (id) ON DELETE CASCADE,
    sequence BIGINT NOT NULL CHECK (sequence > 0),
    command BYTEA NOT NULL,
    state BYTEA NOT NULL,
    PRIMARY KEY (match_id, sequence)
);
CREATE TABLE history (
    cursor BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    profile_id BYTEA NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    match_id BYTEA NOT NULL REFERENCES matches (id) ON DELETE CASCADE,
    entry BYTEA NOT NULL,
    UNIQUE (profile_id, match_id)
);
CREATE INDEX history_by_profile ON history (profile_id, cursor);
)sql",
    // 4: lobbies and who sits in them.
    R"sql(
CREATE TABLE lobbies (
    id BYTEA PRIMARY KEY,
    code BYTEA NOT NULL,
    status BYTEA NOT NULL CHECK (status IN ('open', 'match_in_progress', 'closed')),
    host_profile_id BYTEA NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    version BIGINT NOT NULL CHECK (version >= 0),
    record BYTEA NOT NULL
);
CREATE UNIQUE INDEX lobbies_live_code ON lobbies (code) WHERE status <> 'closed';
CREATE TABLE lobby_members (
    profile_id BYTEA PRIMARY KEY REFERENCES profiles (id) ON DELETE CASCADE,
    lobby_id BYTEA NOT NULL REFERENCES lobbies (id) ON DELETE CASCADE
);
CREATE INDEX lobby_members_by_lobby ON lobby_members (lobby_id);
)sql",
    // 5: what several server instances share: live events for each to fan out, and timers.
    R"sql(
CREATE TABLE live_channels (
    channel BYTEA PRIMARY KEY,
    last_sequence BIGINT NOT NULL CHECK (last_sequence > 0)
);
CREATE TABLE live_events (
    channel BYTEA NOT NULL,
    sequence BIGINT NOT NULL,
    text BYTEA NOT NULL,
    made_at BIGINT NOT NULL,
    PRIMARY KEY (channel, sequence)
);
CREATE INDEX live_events_by_age ON live_events (made_at);
CREATE TABLE timers (
    name BYTEA PRIMARY KEY,
    due_at BIGINT NOT NULL,
    generation BIGINT NOT NULL DEFAULT 1,
    owner BYTEA,
    lease_until BIGINT,
    CHECK ((owner IS NULL) = (lease_until IS NULL))
);
CREATE INDEX timers_by_due ON timers (due_at);
CREATE INDEX timers_by_owner ON timers (owner) WHERE owner IS NOT NULL;
)sql",
    // 6: matchmaking, which every instance shares: each playlist's line of searches in the
    // order they came, and the matches made for players whose link was not there to hear.
    R"sql(
CREATE TABLE matchmaking_searches (
    place BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    account_id BYTEA NOT NULL UNIQUE REFERENCES accounts (id) ON DELETE CASCADE,
    playlist_id BYTEA NOT NULL,
    seeker BYTEA NOT NULL,
    since BIGINT NOT NULL,
    started_at BYTEA NOT NULL
);
CREATE INDEX matchmaking_searches_by_line ON matchmaking_searches (playlist_id, place);
CREATE TABLE matchmaking_announcements (
    account_id BYTEA PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
    match_id BYTEA NOT NULL,
    sequence BIGINT NOT NULL,
    ends_at BIGINT NOT NULL
);
CREATE INDEX matchmaking_announcements_by_end ON matchmaking_announcements (ends_at);
)sql",
    // 7: who holds a live link on which channel, by instance, so every instance can tell a
    // player who has gone from a match from one whose link another instance serves.
    R"sql(
CREATE TABLE live_presence (
    channel BYTEA NOT NULL,
    account_id BYTEA NOT NULL,
    instance BYTEA NOT NULL,
    held BOOLEAN NOT NULL,
    seen_at BIGINT NOT NULL,
    PRIMARY KEY (channel, account_id, instance)
);
CREATE INDEX live_presence_held ON live_presence (instance) WHERE held;
CREATE INDEX live_presence_by_age ON live_presence (seen_at);
)sql",
    // 8
    R"sql(
CREATE INDEX timers_free_by_due ON timers (due_at, name) WHERE owner IS NULL;
CREATE INDEX timers_held_until ON timers (greatest(due_at, lease_until)) WHERE owner IS NOT NULL;
)sql",
};
static_assert(std::size(kSteps) == kSchemaSteps, "kSchemaSteps counts the entries of kSteps");

// Five seconds, as on SQLite: long enough for any other writer's transaction, short enough to
// answer.
constexpr int kBusyMilliseconds = 5'000;
// Connections one server holds at most; a transaction waits for one as a writer waits its turn.
constexpr std::size_t kMostConnections = 32;

// A statement and what it does, the words its error sentence uses.
struct Sql {
    std::string_view text;
    std::string_view doing;
    bool writes = false;
};

// Whole texts sent as they are, without parameters: transaction control and schema steps. A
// transaction's begin is a list of single statements: it goes out with the transaction's first
// statement, in the same round trip.
using Begin = std::span<const char* const>;
constexpr const char* kBeginRead[] = {"BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"};
// Every writer of every server on the database queues on this one lock before it reads, so
// each statement of a write sees everything committed before it began. The key is this
// program's own constant. Its COMMIT does not wait for the disk, so the lock goes to the next
// writer at once; commit() then waits with kFlushCommits.
constexpr const char* kBeginWrite[] = {"BEGIN ISOLATION LEVEL READ COMMITTED", "SET LOCAL synchronous_commit = off",
                                       "SELECT pg_advisory_xact_lock(7301652249177047297)"};
// A match's own write takes no such lock: READ COMMITTED with its rows locked as it writes them,
// the match row first, so two writes of one match follow each other and any others go beside.
constexpr const char* kBeginMatchWrite[] = {"BEGIN ISOLATION LEVEL READ COMMITTED",
                                            "SET LOCAL synchronous_commit = off"};
// A transaction with an id of its own commits only once its commit record is on disk, and that
// record follows every commit before it in the log: when it returns, they are on disk too.
// Writers waiting together share one flush.
constexpr std::string_view kFlushCommits = "BEGIN; SELECT pg_current_xact_id(); COMMIT";
constexpr const char* kSavepointText = "SAVEPOINT zorv_call";
constexpr const char* kReleaseText = "RELEASE SAVEPOINT zorv_call";
constexpr std::string_view kSavepoint = kSavepointText;
constexpr std::string_view kReleaseSavepoint = kReleaseText;
constexpr std::string_view kUndoCall = "ROLLBACK TO SAVEPOINT zorv_call; RELEASE SAVEPOINT zorv_call";
constexpr const char* kCommitText = "COMMIT";
constexpr std::string_view kCommit = kCommitText;
constexpr std::string_view kRollback = "ROLLBACK";
// Servers starting on one database take turns at the schema; the wait is longer than a
// writer's, since the other one may be applying every step.
constexpr std::string_view kLockSchema =
    "SET lock_timeout = '60s'; SELECT pg_advisory_lock(7301652249177047298); SET lock_timeout = '5s'";
constexpr std::string_view kUnlockSchema = "SELECT pg_advisory_unlock(7301652249177047298)";
constexpr std::string_view kSetUp = "SET lock_timeout = '5s'";

constexpr Sql kStepsTable{
    "CREATE TABLE IF NOT EXISTS schema_steps (step BIGINT PRIMARY KEY, applied_at TEXT NOT NULL)",
    "create the schema step table", true};
constexpr Sql kHasStepsTable{"SELECT count(*) FROM pg_catalog.pg_tables "
                             "WHERE schemaname = current_schema() AND tablename = 'schema_steps'",
                             "read the schema"};
constexpr Sql kTableCount{"SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                          "ON n.oid = c.relnamespace WHERE n.nspname = current_schema()",
                          "read the schema"};
constexpr Sql kLastStep{"SELECT coalesce(max(step), 0) FROM schema_steps", "read the schema step"};
constexpr Sql kRecordStep{
    "INSERT INTO schema_steps (step, applied_at) "
    "VALUES ($1, to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'))",
    "record a schema step", true};

// The unique e-mail key is the one conflict answered with false; any other one still fails.
constexpr Sql kInsertAccount{
    "INSERT INTO accounts (id, email, email_key, password_hash, created_at) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (email_key) DO NOTHING",
    "insert an account", true};
constexpr Sql kAccountByEmailKey{
    "SELECT id, email, email_key, password_hash, created_at FROM accounts WHERE email_key = $1",
    "read an account"};
constexpr Sql kAccountById{
    "SELECT id, email, email_key, password_hash, created_at FROM accounts WHERE id = $1", "read an account"};

constexpr Sql kInsertSignIn{
    "INSERT INTO sign_ins (id, account_id, created_at, revoked_at) VALUES ($1, $2, $3, $4)",
    "insert a sign-in", true};
constexpr Sql kSignIn{"SELECT id, account_id, created_at, revoked_at FROM sign_ins WHERE id = $1",
                      "read a sign-in"};
constexpr Sql kRevokeSignIn{"UPDATE sign_ins SET revoked_at = $2 WHERE id = $1 AND revoked_at IS NULL",
                            "revoke a sign-in", true};

constexpr Sql kInsertAccessToken{
    "INSERT INTO access_tokens (hash, sign_in_id, account_id, expires_at) VALUES ($1, $2, $3, $4)",
    "insert an access token", true};
constexpr Sql kAccessToken{
    "SELECT hash, sign_in_id, account_id, expires_at FROM access_tokens WHERE hash = $1",
    "read an access token"};
constexpr Sql kInsertRefreshToken{
    "INSERT INTO refresh_tokens (hash, sign_in_id, account_id, expires_at, used_at) VALUES ($1, $2, $3, $4, $5)",
    "insert a refresh token", true};
constexpr Sql kRefreshToken{
    "SELECT hash, sign_in_id, account_id, expires_at, used_at FROM refresh_tokens WHERE hash = $1",
    "read a refresh token"};
constexpr Sql kUseRefreshToken{"UPDATE refresh_tokens SET used_at = $2 WHERE hash = $1 AND used_at IS NULL",
                               "use a refresh token", true};

constexpr Sql kDeleteExpiredAccess{"DELETE FROM access_tokens WHERE expires_at < $1", "delete expired tokens",
                                   true};
constexpr Sql kDeleteExpiredRefresh{"DELETE FROM refresh_tokens WHERE expires_at < $1",
                                    "delete expired tokens", true};
constexpr Sql kDeleteEmptySignIns{
    "DELETE FROM sign_ins WHERE NOT EXISTS (SELECT 1 FROM access_tokens WHERE sign_in_id = sign_ins.id) "
    "AND NOT EXISTS (SELECT 1 FROM refresh_tokens WHERE sign_in_id = sign_ins.id)",
    "delete finished sign-ins", true};

constexpr Sql kInsertProfile{
    "INSERT INTO profiles (id, account_id, handle, handle_key, coins, primary_color, secondary_color, avatar_bot, "
    "avatar_map, default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16) "
    "ON CONFLICT (handle_key) DO NOTHING",
    "insert a profile", true};
constexpr Sql kProfile{
    "SELECT id, account_id, handle, coins, primary_color, secondary_color, avatar_bot, avatar_map, "
    "default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, updated_at "
    "FROM profiles WHERE id = $1",
    "read a profile"};
constexpr Sql kProfileOfAccount{
    "SELECT id, account_id, handle, coins, primary_color, secondary_color, avatar_bot, avatar_map, "
    "default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, updated_at "
    "FROM profiles WHERE account_id = $1",
    "read a profile"};
constexpr Sql kHandleHolder{"SELECT id FROM profiles WHERE handle_key = $1", "read a profile"};
constexpr Sql kUpdateProfile{
    "UPDATE profiles SET handle = $2, handle_key = $3, primary_color = $4, secondary_color = $5, avatar_bot = $6, "
    "avatar_map = $7, default_ai_difficulty = $8, default_ai_squad = $9, effects_volume = $10, music_volume = $11, "
    "show_tutorial = $12, updated_at = $13 WHERE id = $1",
    "change a profile", true};
constexpr Sql kSpendCoins{
    "UPDATE profiles SET coins = coins - $2, updated_at = $3 WHERE id = $1 AND $2 >= 0 AND coins >= $2",
    "spend coins", true};

constexpr Sql kInsertBot{
    "INSERT INTO bots (id, profile_id, definition_id, granted_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (profile_id, definition_id) DO NOTHING",
    "grant a robot", true};
constexpr Sql kBots{"SELECT definition_id, granted_at, id FROM bots WHERE profile_id = $1 ORDER BY made",
                    "read the robots"};

constexpr Sql kInsertSquad{
    "INSERT INTO squads (id, profile_id, name, bot_definition_ids, is_default, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)",
    "insert a squad", true};
constexpr Sql kSquads{
    "SELECT bot_definition_ids, created_at, is_default, id, name, updated_at FROM squads WHERE profile_id = $1 "
    "ORDER BY made",
    "read the squads"};
constexpr Sql kSquad{
    "SELECT bot_definition_ids, created_at, is_default, id, name, updated_at FROM squads "
    "WHERE profile_id = $1 AND id = $2",
    "read a squad"};
constexpr Sql kUpdateSquad{
    "UPDATE squads SET name = $3, bot_definition_ids = $4, updated_at = $5 WHERE profile_id = $1 AND id = $2",
    "change a squad", true};
constexpr Sql kDeleteSquad{"DELETE FROM squads WHERE profile_id = $1 AND id = $2", "delete a squad", true};
// Two statements: the one-default index is checked row by row, so the old default goes first.
constexpr Sql kClearDefault{"UPDATE squads SET is_default = false WHERE profile_id = $1 AND is_default",
                            "change the default squad", true};
constexpr Sql kSetDefault{
    "UPDATE squads SET is_default = true, updated_at = $3 WHERE profile_id = $1 AND id = $2",
    "change the default squad", true};

// A fine can empty a balance but never take it below zero; the top is the largest balance a
// profile record carries.
constexpr Sql kAddCoins{
    "UPDATE profiles SET coins = greatest(0, least(coins + $2, 2147483647)), updated_at = $3 WHERE id = $1",
    "add coins", true};
constexpr Sql kRating{"SELECT rating FROM profiles WHERE id = $1", "read a rating"};
constexpr Sql kSetRating{"UPDATE profiles SET rating = $2 WHERE id = $1", "change a rating", true};
constexpr Sql kLastMap{"SELECT last_map FROM profiles WHERE id = $1", "read the last map"};
constexpr Sql kSetLastMap{"UPDATE profiles SET last_map = $2 WHERE id = $1", "change the last map", true};

constexpr Sql kInsertMatch{
    "INSERT INTO matches (id, finished, version, record, runtime, initial_state) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (id) DO NOTHING",
    "insert a match", true};
constexpr Sql kInsertSeat{"INSERT INTO match_seats (match_id, profile_id) VALUES ($1, $2)", "seat a profile",
                          true};
// The version in the WHERE clause makes the check and the write one step: two runners holding
// the same version cannot both store theirs, whichever server they run in.
constexpr Sql kUpdateMatch{
    "UPDATE matches SET finished = $2, version = $3, record = $4, runtime = $5 "
    "WHERE id = $1 AND version = $6",
    "change a match", true};
constexpr Sql kMatch{"SELECT id, finished, version, record, runtime FROM matches WHERE id = $1",
                     "read a match"};
constexpr Sql kInitialState{"SELECT initial_state FROM matches WHERE id = $1", "read a match"};
constexpr Sql kSeated{"SELECT 1 FROM match_seats WHERE match_id = $1 AND profile_id = $2",
                      "read a match's seats"};
constexpr Sql kUnfinishedMatches{"SELECT id FROM matches WHERE NOT finished ORDER BY made",
                                 "read the unfinished matches"};
constexpr Sql kUnfinishedMatchesOf{
    "SELECT m.id FROM matches m JOIN match_seats s ON s.match_id = m.id "
    "WHERE s.profile_id = $1 AND NOT m.finished ORDER BY m.made",
    "read the unfinished matches"};
constexpr Sql kInsertCommand{
    "INSERT INTO match_commands (match_id, sequence, command, state) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (match_id, sequence) DO NOTHING",
    "insert a command", true};
constexpr Sql kCommands{
    "SELECT sequence, command, state FROM match_commands WHERE match_id = $1 ORDER BY sequence",
    "read a match's commands"};

constexpr Sql kInsertHistory{
    "INSERT INTO history (profile_id, match_id, entry) VALUES ($1, $2, $3) "
    "ON CONFLICT (profile_id, match_id) DO NOTHING",
    "insert a history entry", true};
constexpr Sql kHistory{
    "SELECT cursor, match_id, entry FROM history WHERE profile_id = $1 ORDER BY cursor DESC LIMIT $2",
    "read the history"};
constexpr Sql kHistoryBefore{
    "SELECT cursor, match_id, entry FROM history WHERE profile_id = $1 AND cursor < $2 "
    "ORDER BY cursor DESC LIMIT $3",
    "read the history"};

// A clash of the id or of a live code is answered with false; any other fault still fails.
constexpr Sql kInsertLobby{
    "INSERT INTO lobbies (id, code, status, host_profile_id, version, record) VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT DO NOTHING",
    "insert a lobby", true};
constexpr Sql kLiveCodeHolder{"SELECT id FROM lobbies WHERE code = $1 AND status <> 'closed'", "read a lobby"};
constexpr Sql kUpdateLobby{
    "UPDATE lobbies SET code = $2, status = $3, host_profile_id = $4, version = $5, record = $6 "
    "WHERE id = $1 AND version = $7",
    "change a lobby", true};
constexpr Sql kLobby{"SELECT id, code, status, host_profile_id, version, record FROM lobbies WHERE id = $1",
                     "read a lobby"};
constexpr Sql kLobbyByCode{
    "SELECT id, code, status, host_profile_id, version, record FROM lobbies WHERE code = $1 AND status <> 'closed'",
    "read a lobby"};
constexpr Sql kSeatInLobby{
    "INSERT INTO lobby_members (profile_id, lobby_id) VALUES ($1, $2) ON CONFLICT (profile_id) DO NOTHING",
    "seat a profile in a lobby", true};
constexpr Sql kUnseatFromLobby{"DELETE FROM lobby_members WHERE profile_id = $1", "take a profile out of a lobby",
                               true};
constexpr Sql kEmptyLobby{"DELETE FROM lobby_members WHERE lobby_id = $1", "empty a lobby", true};
constexpr Sql kLobbyOf{"SELECT lobby_id FROM lobby_members WHERE profile_id = $1", "read a profile's lobby"};

// Every instance LISTENs on this one channel; the payload is text, as NOTIFY wants it.
constexpr std::string_view kListen = "LISTEN zorv_live";
constexpr Sql kNotify{"SELECT pg_notify('zorv_live', convert_from($1, 'UTF8'))", "send a notification", true};
constexpr Sql kLockMatch{"SELECT id, finished, version, record, runtime FROM matches WHERE id = $1 FOR UPDATE",
                         "lock a match", true};
// The counter row's lock makes two writers to one channel take turns until the first commits.
constexpr Sql kAppendEvent{
    "WITH numbered AS (INSERT INTO live_channels (channel, last_sequence) VALUES ($1, 1) ON CONFLICT (channel) "
    "DO UPDATE SET last_sequence = live_channels.last_sequence + 1 RETURNING last_sequence) "
    "INSERT INTO live_events (channel, sequence, text, made_at) SELECT $1, last_sequence, $2, $3 FROM numbered "
    "RETURNING sequence",
    "keep a live event", true};
// append_event and its notification in one statement, "<prefix><sequence> <channel>".
constexpr Sql kKeepEvent{
    "WITH numbered AS (INSERT INTO live_channels (channel, last_sequence) VALUES ($1, 1) ON CONFLICT (channel) "
    "DO UPDATE SET last_sequence = live_channels.last_sequence + 1 RETURNING last_sequence), "
    "kept AS (INSERT INTO live_events (channel, sequence, text, made_at) SELECT $1, last_sequence, $2, $3 "
    "FROM numbered RETURNING sequence) "
    "SELECT pg_notify('zorv_live', convert_from($4, 'UTF8') || sequence::text || ' ' || convert_from($1, 'UTF8')) "
    "FROM kept",
    "keep a live event", true};
constexpr Sql kEvents{
    "SELECT sequence, text FROM live_events WHERE channel = $1 AND sequence > $2 AND sequence <= $3 "
    "ORDER BY sequence",
    "read live events"};
constexpr Sql kDeleteEvents{"DELETE FROM live_events WHERE made_at < $1", "delete old live events", true};

constexpr Sql kScheduleTimer{
    "INSERT INTO timers (name, due_at) VALUES ($1, $2) "
    "ON CONFLICT (name) DO UPDATE SET due_at = EXCLUDED.due_at, generation = timers.generation + 1",
    "schedule a timer", true};
constexpr Sql kCancelTimer{"DELETE FROM timers WHERE name = $1", "cancel a timer", true};
// SKIP LOCKED: a claimer passes over rows another one is taking instead of waiting for them.
constexpr Sql kClaimTimers{
    "WITH free AS (SELECT name, due_at FROM timers WHERE owner IS NULL AND due_at <= $2 "
    "ORDER BY due_at, name LIMIT $4 FOR UPDATE SKIP LOCKED), "
    "lapsed AS (SELECT name, due_at FROM timers WHERE owner IS NOT NULL "
    "AND greatest(due_at, lease_until) <= $2 ORDER BY due_at, name LIMIT $4 FOR UPDATE SKIP LOCKED), "
    "due AS (SELECT name, due_at FROM free UNION ALL SELECT name, due_at FROM lapsed "
    "ORDER BY due_at, name LIMIT $4) "
    "UPDATE timers SET owner = $1, lease_until = $3 WHERE name IN (SELECT name FROM due) "
    "RETURNING name, due_at, generation",
    "claim timers", true};
// One timer by its key: no scan, and no wait on the others.
constexpr Sql kClaimTimer{
    "UPDATE timers SET owner = $2, lease_until = $4 WHERE name = $1 AND due_at <= $3 "
    "AND (owner IS NULL OR lease_until <= $3) RETURNING name, due_at, generation",
    "claim a timer", true};
constexpr Sql kRenewLeases{"UPDATE timers SET lease_until = $2 WHERE owner = $1", "renew timer leases", true};
// The owner's hold ends in one statement: a timer scheduled again meanwhile (its generation
// moved) is only let go; otherwise it moves to $4 unheld, or goes when $4 is null. The count
// is 0, and nothing changed, when $2 does not hold it.
constexpr Sql kFinishTimer{
    "WITH held AS (SELECT name, generation <> $3 AS moved FROM timers WHERE name = $1 AND owner = $2 FOR UPDATE), "
    "let_go AS (UPDATE timers SET owner = NULL, lease_until = NULL, "
    "due_at = CASE WHEN held.moved THEN timers.due_at ELSE $4 END FROM held "
    "WHERE timers.name = held.name AND (held.moved OR $4 IS NOT NULL) RETURNING 1), "
    "gone AS (DELETE FROM timers USING held WHERE timers.name = held.name AND NOT held.moved AND $4 IS NULL "
    "RETURNING 1) "
    "SELECT count(*) FROM held",
    "finish a timer", true};
constexpr Sql kReleaseTimers{"UPDATE timers SET owner = NULL, lease_until = NULL WHERE owner = $1",
                             "let go of timers", true};
constexpr Sql kNextTimerAt{
    "SELECT least((SELECT min(due_at) FROM timers WHERE owner IS NULL), "
    "(SELECT min(greatest(due_at, lease_until)) FROM timers WHERE owner IS NOT NULL))",
    "read the timers"};

constexpr Sql kInsertSearch{
    "INSERT INTO matchmaking_searches (account_id, playlist_id, seeker, since, started_at) "
    "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id) DO NOTHING",
    "insert a matchmaking search", true};
constexpr Sql kUpdateSearch{"UPDATE matchmaking_searches SET seeker = $2 WHERE account_id = $1",
                            "change a matchmaking search", true};
constexpr Sql kDeleteSearch{"DELETE FROM matchmaking_searches WHERE account_id = $1",
                            "end a matchmaking search", true};
constexpr Sql kSearch{
    "SELECT account_id, playlist_id, seeker, since, started_at FROM matchmaking_searches WHERE account_id = $1",
    "read a matchmaking search"};
constexpr Sql kSearches{
    "SELECT account_id, playlist_id, seeker, since, started_at FROM matchmaking_searches "
    "WHERE playlist_id = $1 ORDER BY place",
    "read a matchmaking line"};
constexpr Sql kPutAnnouncement{
    "INSERT INTO matchmaking_announcements (account_id, match_id, sequence, ends_at) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (account_id) DO UPDATE SET match_id = EXCLUDED.match_id, sequence = EXCLUDED.sequence, "
    "ends_at = EXCLUDED.ends_at",
    "keep a matchmaking announcement", true};
constexpr Sql kTakeAnnouncement{
    "DELETE FROM matchmaking_announcements WHERE account_id = $1 RETURNING match_id, sequence, ends_at",
    "take a matchmaking announcement", true};
constexpr Sql kAnnouncement{
    "SELECT match_id, sequence, ends_at FROM matchmaking_announcements WHERE account_id = $1 AND ends_at > $2",
    "read a matchmaking announcement"};
constexpr Sql kDeleteAnnouncements{"DELETE FROM matchmaking_announcements WHERE ends_at <= $1",
                                   "delete old matchmaking announcements", true};

constexpr Sql kPutPresence{
    "INSERT INTO live_presence (channel, account_id, instance, held, seen_at) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (channel, account_id, instance) DO UPDATE SET held = EXCLUDED.held, seen_at = EXCLUDED.seen_at",
    "keep a live link's presence", true};
constexpr Sql kRefreshPresence{"UPDATE live_presence SET seen_at = $2 WHERE instance = $1 AND held",
                               "refresh the live links' presence", true};
constexpr Sql kPresence{
    "SELECT channel, account_id, instance, held, seen_at FROM live_presence WHERE channel = $1 AND account_id = $2",
    "read a live link's presence"};
constexpr Sql kDeletePresence{"DELETE FROM live_presence WHERE seen_at < $1", "delete old live link presence",
                              true};

// ---- errors -------------------------------------------------------------------------------

// The first line of a libpq message, without its trailing blanks.
std::string first_line(const char* message) {
    std::string_view text = message == nullptr ? std::string_view() : std::string_view(message);
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '.')) text.remove_suffix(1);
    return std::string(text);
}

// Serialization failures, deadlocks, lock and statement timeouts: another writer was in the way.
bool busy_state(std::string_view sqlstate) {
    return sqlstate == "40001" || sqlstate == "40P01" || sqlstate == "55P03" || sqlstate == "57014";
}

// Only the primary message is quoted: PostgreSQL's detail line repeats the offending values.
[[noreturn]] void fail(PGconn* pg, const PGresult* result, std::string_view doing) {
    const char* state = result == nullptr ? nullptr : PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state != nullptr && busy_state(state))
        throw Busy(fmt::format("the database stayed locked past {} ms while trying to {}", kBusyMilliseconds,
                               doing));
    const char* primary = result == nullptr ? nullptr : PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    std::string why = first_line(primary != nullptr ? primary : PQerrorMessage(pg));
    if (PQstatus(pg) != CONNECTION_OK) why = "the connection to the database was lost";
    if (why.empty()) why = "no reason was given";
    throw Failure(fmt::format("the database could not {}: {}", doing, why));
}

// A write sent unread changed other than the rows it was to.
[[noreturn]] void moved_on(std::string_view doing) {
    throw Failure(fmt::format("the database could not {}: the row it was to change had moved on", doing));
}

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// ---- parameters ---------------------------------------------------------------------------

constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kBoolOid = 16;

// The values of one statement in PostgreSQL's binary form, pointing into the callers' strings.
template <std::size_t N>
class Params {
public:
    template <class... Args>
    explicit Params(const Args&... args) {
        (add(args), ...);
    }
    int count() const { return static_cast<int>(used_); }
    const Oid* types() const { return types_.data(); }
    const char* const* values() const { return values_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    void put(Oid type, const char* value, std::size_t length) {
        if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw Failure("the database could not take a value longer than 2 GiB");
        types_[used_] = type;
        values_[used_] = value;
        lengths_[used_] = static_cast<int>(length);
        formats_[used_] = 1;
        ++used_;
    }
    void add(std::string_view value) {
        // A null pointer would be NULL; an empty value must stay an empty one.
        put(kByteaOid, value.empty() ? "" : value.data(), value.size());
    }
    void add(const std::string& value) { add(std::string_view(value)); }
    void add(std::int64_t value) {
        auto& slot = numbers_[used_];
        const auto bits = static_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) slot[i] = static_cast<char>((bits >> (56 - 8 * i)) & 0xff);
        put(kInt8Oid, slot.data(), slot.size());
    }
    void add(std::int32_t value) { add(static_cast<std::int64_t>(value)); }
    void add(bool value) {
        auto& slot = numbers_[used_];
        slot[0] = value ? 1 : 0;
        put(kBoolOid, slot.data(), 1);
    }
    void add(const std::optional<std::int64_t>& value) {
        if (value) return add(*value);
        put(kInt8Oid, nullptr, 0);
    }

    std::size_t used_ = 0;
    std::array<Oid, N> types_{};
    std::array<const char*, N> values_{};
    std::array<int, N> lengths_{};
    std::array<int, N> formats_{};
    std::array<std::array<char, 8>, N> numbers_{};
};

// ---- rows ---------------------------------------------------------------------------------

// The rows of one statement, in binary form.
class Rows {
public:
    explicit Rows(Result result) : result_(std::move(result)) {}

    int size() const { return PQntuples(result_.get()); }
    bool empty() const { return size() == 0; }
    // The rows the statement wrote.
    int changes() const {
        const char* count = PQcmdTuples(result_.get());
        return count == nullptr || *count == '\0' ? 0 : std::atoi(count);
    }

    bool null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(result_.get(), row, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
    }
    // BIGINT, INTEGER, SMALLINT or BOOLEAN, by the width PostgreSQL sent.
    std::int64_t integer(int row, int column) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row, column));
        const int length = PQgetlength(result_.get(), row, column);
        if (length != 1 && length != 2 && length != 4 && length != 8)
            throw Failure("the database sent a number of an unknown width");
        std::uint64_t bits = (bytes[0] & 0x80) != 0 && length > 1 ? ~std::uint64_t{0} : 0;
        for (int i = 0; i < length; ++i) bits = (bits << 8) | bytes[i];
        return static_cast<std::int64_t>(bits);
    }
    bool boolean(int row, int column) const { return integer(row, column) != 0; }
    std::optional<std::int64_t> maybe_integer(int row, int column) const {
        if (null(row, column)) return std::nullopt;
        return integer(row, column);
    }
    std::optional<std::string> maybe_text(int row, int column) const {
        if (null(row, column)) return std::nullopt;
        return text(row, column);
    }

private:
    Result result_;
};

// ---- connections --------------------------------------------------------------------------

class Connection {
public:
    // Throws Failure with libpq's own first line; the URL itself is never in it.
    static std::unique_ptr<Connection> open(const std::string& url) {
        // The URL's own connect_timeout, if it has one, comes after ours and wins.
        const char* keys[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
        const char* values[] = {"10", "zorv-server", url.c_str(), nullptr};
        auto connection = std::unique_ptr<Connection>(new Connection(PQconnectdbParams(keys, values, 1)));
        if (connection->pg_ == nullptr) throw Failure("the database could not be reached: libpq is out of memory");
        if (PQstatus(connection->pg_) != CONNECTION_OK) {
            std::string why = first_line(PQerrorMessage(connection->pg_));
            throw Failure(why.empty() ? std::string("the database could not be reached") : why);
        }
        // Notices (a table that exists already, say) are not the server's to print.
        PQsetNoticeProcessor(connection->pg_, [](void*, const char*) {}, nullptr);
        connection->exec(kSetUp, "set up the connection");
        return connection;
    }

    ~Connection() { PQfinish(pg_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The begin of a transaction, sent with its first statement; until then nothing of it has
    // reached the database.
    void begin_with_next(Begin begin) { begin_ = begin; }
    bool begun() const { return begin_.empty(); }
    void forget_begin() { begin_ = {}; }

    // Runs constant text of one or more statements (transaction control, schema steps), after
    // the waiting begin; nothing is bound. Returns the last statement's result.
    Result exec(std::string_view text, std::string_view doing) {
        if (piping_) settle(doing);
        std::string whole;
        for (const char* step : begin_) whole.append(step).append("; ");
        begin_ = {};
        whole.append(text);
        Result result(PQexec(pg_, whole.c_str()));
        const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(pg_, result.get(), doing);
        return result;
    }

    template <class... Args>
    Rows run(const Sql& sql, const Args&... args) {
        const Params<sizeof...(Args) == 0 ? 1 : sizeof...(Args)> params(args...);
        const std::string& name = prepared(sql, params.count(), params.types());
        if (!begin_.empty() || piping_) return piped(sql, name, params, false);
        Result result(PQexecPrepared(pg_, name.c_str(), params.count(), params.values(), params.lengths(),
                                     params.formats(), 1));
        if (!succeeded(result)) fail(pg_, result.get(), sql.doing);
        return Rows(std::move(result));
    }

    // Runs one statement inside a savepoint of its own: a statement that fails is undone
    // alone, as SQLite undoes a refused statement, and the transaction stays usable. The
    // savepoint, the statement and its release go out together, after the waiting begin.
    template <class... Args>
    Rows run_alone(const Sql& sql, const Args&... args) {
        const Params<sizeof...(Args) == 0 ? 1 : sizeof...(Args)> params(args...);
        return piped(sql, prepared(sql, params.count(), params.types()), params, true);
    }

    // Sends a write whose answer nobody waits for, inside a begun transaction: its result is
    // read with the next statement that is waited for, or with the COMMIT (before it, when it
    // has `changes`), and that one fails when it failed or changed other than `changes` rows.
    // A failed one breaks the transaction.
    template <class... Args>
    void send(const Sql& sql, std::optional<int> changes, const Args&... args) {
        const Params<sizeof...(Args) == 0 ? 1 : sizeof...(Args)> params(args...);
        const std::string& name = prepared(sql, params.count(), params.types());
        enter_pipeline(sql.doing);
        if (PQsendQueryPrepared(pg_, name.c_str(), params.count(), params.values(), params.lengths(),
                                params.formats(), 1) != 1) {
            leave_pipeline();
            fail(pg_, nullptr, sql.doing);
        }
        unread_.push_back({sql.doing, changes});
    }

    // Reads the results of what was sent unread; fails as the first that failed.
    void settle(std::string_view doing) {
        if (piping_) pipeline({}, doing);
    }

    // Sends the notifications, then COMMIT, in one round trip (after the waiting begin, for a
    // transaction that did nothing else), reading what was sent unread first. PostgreSQL holds a notification until COMMIT anyway.
    // Returns COMMIT's result: a transaction a statement broke answers with a rollback.
    Result commit_with(std::span<const std::string> payloads, std::string_view doing) {
        // A row count is only known once read, and a wrong one must stop the COMMIT.
        if (std::any_of(unread_.begin(), unread_.end(), [](const Unread& u) { return u.changes.has_value(); }))
            settle(doing);
        if (payloads.empty() && begin_.empty() && !piping_) return exec(kCommit, doing);
        using NotifyParams = Params<1>;
        std::vector<NotifyParams> params;
        params.reserve(payloads.size());
        for (const auto& payload : payloads) params.emplace_back(std::string_view(payload));
        const std::string* name = payloads.empty() ? nullptr : &prepared(kNotify, 1, params.front().types());
        std::vector<Step> steps;
        for (const char* text : begin_) steps.push_back({text});
        begin_ = {};
        for (const auto& p : params) steps.push_back(prepared_step(*name, p));
        steps.push_back({kCommitText});
        auto results = pipeline(steps, doing);
        for (std::size_t i = 0; i + 1 < results.size(); ++i)
            if (!succeeded(results[i])) fail(pg_, results[i].get(), kNotify.doing);
        if (!succeeded(results.back())) fail(pg_, results.back().get(), doing);
        return std::move(results.back());
    }

    // Fit for the next caller: connected and outside any transaction.
    bool idle() const {
        return !piping_ && PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) == PQTRANS_IDLE;
    }
    bool broken() const { return PQstatus(pg_) != CONNECTION_OK; }

    // For the listening connection: waits up to `ms` for input, reads it, and hands over the
    // notifications it brought. False when the connection is lost.
    bool wait_for_notifications(int ms, std::vector<std::string>& out) {
        pollfd poll_fd{PQsocket(pg_), POLLIN, 0};
        if (poll_fd.fd < 0) return false;
        const int ready = ::poll(&poll_fd, 1, ms);
        if (ready < 0) return errno == EINTR;
        if (ready > 0 && PQconsumeInput(pg_) == 0) return false;
        while (PGnotify* note = PQnotifies(pg_)) {
            out.emplace_back(note->extra);
            PQfreemem(note);
        }
        return !broken();
    }

private:
    explicit Connection(PGconn* pg) : pg_(pg) {}

    static bool succeeded(const Result& result) {
        const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result.get());
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

    // One statement of a pipeline: constant text, or a prepared statement with its values.
    struct Step {
        const char* text = nullptr;
        const std::string* name = nullptr;
        int count = 0;
        const char* const* values = nullptr;
        const int* lengths = nullptr;
        const int* formats = nullptr;
    };
    template <class P>
    static Step prepared_step(const std::string& name, const P& params) {
        return {nullptr, &name, params.count(), params.values(), params.lengths(), params.formats()};
    }

    // A statement sent without waiting for its answer.
    struct Unread {
        std::string_view doing;
        std::optional<int> changes;
    };

    void enter_pipeline(std::string_view doing) {
        if (piping_) return;
        if (PQenterPipelineMode(pg_) != 1) fail(pg_, nullptr, doing);
        piping_ = true;
    }
    void leave_pipeline() {
        PQexitPipelineMode(pg_);
        piping_ = false;
        unread_.clear();
    }

    // Sends every step, then reads every result, in one round trip through libpq's pipeline:
    // first those of the statements sent unread, then the steps'. Each result is followed by a
    // null, and the sync ends the whole; a statement after a failed one comes back aborted.
    // Fails when the pipeline itself broke or an unread statement failed; returns the steps'.
    std::vector<Result> pipeline(std::span<const Step> steps, std::string_view doing) {
        enter_pipeline(doing);
        bool sent = true;
        for (const Step& step : steps)
            sent = sent && (step.text != nullptr
                                ? PQsendQueryParams(pg_, step.text, 0, nullptr, nullptr, nullptr, nullptr, 1)
                                : PQsendQueryPrepared(pg_, step.name->c_str(), step.count, step.values,
                                                      step.lengths, step.formats, 1)) == 1;
        sent = sent && PQpipelineSync(pg_) == 1;
        const std::size_t unread = unread_.size();
        std::vector<Result> results(unread + steps.size());
        std::size_t at = 0;
        bool synced = false;
        while (sent && !synced) {
            Result result(PQgetResult(pg_));
            if (result == nullptr) {
                if (PQstatus(pg_) != CONNECTION_OK || ++at > results.size()) break;
                continue;
            }
            if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) {
                synced = true;
            } else if (at < results.size() && results[at] == nullptr) {
                results[at] = std::move(result);
            }
        }
        const std::vector<Unread> sent_unread = std::move(unread_);
        leave_pipeline();
        if (!synced) fail(pg_, nullptr, doing);
        for (std::size_t i = 0; i < unread; ++i) {
            if (!succeeded(results[i])) fail(pg_, results[i].get(), sent_unread[i].doing);
            const auto want = sent_unread[i].changes;
            if (want && Rows(std::move(results[i])).changes() != *want)
                moved_on(sent_unread[i].doing);
        }
        results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(unread));
        return results;
    }

    // The waiting begin, then the statement (in a savepoint of its own when `alone`), in one
    // round trip.
    template <class P>
    Rows piped(const Sql& sql, const std::string& name, const P& params, bool alone) {
        std::vector<Step> steps;
        for (const char* text : begin_) steps.push_back({text});
        begin_ = {};
        if (alone) steps.push_back({kSavepointText});
        const std::size_t statement = steps.size();
        steps.push_back(prepared_step(name, params));
        if (alone) steps.push_back({kReleaseText});
        auto results = pipeline(steps, sql.doing);
        for (std::size_t i = 0; i < statement; ++i)
            if (!succeeded(results[i])) fail(pg_, results[i].get(), sql.doing);
        if (!succeeded(results[statement])) {
            if (alone) {
                try {
                    exec(kUndoCall, sql.doing);
                } catch (const Failure&) {
                    // The transaction stays broken; its commit says so.
                }
            }
            fail(pg_, results[statement].get(), sql.doing);
        }
        for (std::size_t i = statement + 1; i < results.size(); ++i)
            if (!succeeded(results[i])) fail(pg_, results[i].get(), sql.doing);
        return Rows(std::move(results[statement]));
    }

    struct Prepared {
        std::string name;
        std::vector<Oid> types;
    };

    const std::string& prepared(const Sql& sql, int count, const Oid* types) {
        auto found = statements_.find(&sql);
        if (found != statements_.end()) {
            if (!std::equal(found->second.types.begin(), found->second.types.end(), types, types + count) ||
                found->second.types.size() != static_cast<std::size_t>(count))
                throw Failure(fmt::format("the database could not {}: its values changed type", sql.doing));
            return found->second.name;
        }
        // Preparing waits for its answer, which a pipeline cannot.
        if (piping_) settle(sql.doing);
        Prepared entry{fmt::format("z{}", statements_.size()), std::vector<Oid>(types, types + count)};
        const std::string text(sql.text);
        Result result(PQprepare(pg_, entry.name.c_str(), text.c_str(), count, types));
        if (result == nullptr || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            fail(pg_, result.get(), sql.doing);
        return statements_.emplace(&sql, std::move(entry)).first->second.name;
    }

    PGconn* pg_;
    Begin begin_;
    bool piping_ = false;  // in pipeline mode: unread_ holds what is sent and not yet read
    std::vector<Unread> unread_;
    std::unordered_map<const Sql*, Prepared> statements_;
};

// The database's address and the idle connections. Transactions hold it too, so one that
// outlives the Store still has somewhere to return its connection.
class Pool {
public:
    explicit Pool(std::string url) : url_(std::move(url)) {}

    WriteTurns& turns() { return turns_; }

    std::unique_ptr<Connection> take() {
        {
            std::unique_lock lock(mutex_);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
            if (!freed_.wait_until(lock, until, [&] { return !idle_.empty() || open_ < kMostConnections; }))
                throw Busy(fmt::format("every database connection stayed taken past {} ms", kBusyMilliseconds));
            if (!idle_.empty()) {
                auto connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
            ++open_;
        }
        try {
            return Connection::open(url_);
        } catch (const Failure& failure) {
            forget();
            throw Failure(fmt::format("the database could not be reached: {}", failure.what()));
        }
    }
    // A connection not fit for the next caller is closed instead.
    void give_back(std::unique_ptr<Connection> connection) {
        if (!connection->idle()) {
            connection.reset();
            forget();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        freed_.notify_one();
    }
    // Starts the count with the connection the opening used.
    void adopt(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            ++open_;
        }
        give_back(std::move(connection));
    }

    void drop_idle() {
        std::vector<std::unique_ptr<Connection>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(idle_);
            open_ -= dropped.size();
        }
        freed_.notify_all();
    }

private:
    void forget() {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        freed_.notify_one();
    }

    std::string url_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;
    WriteTurns turns_{std::chrono::milliseconds(kBusyMilliseconds)};
};

// A connection out of the pool, given back when this ends.
class Lease {
public:
    explicit Lease(std::shared_ptr<Pool> pool) : pool_(std::move(pool)), connection_(pool_->take()) {}
    ~Lease() {
        if (connection_ != nullptr) pool_->give_back(std::move(connection_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Connection& operator*() const { return *connection_; }
    // Swaps a connection found dead for a new one. The idle ones most likely died with it
    // (the database restarted), so they go too.
    void renew() {
        pool_->give_back(std::move(connection_));
        pool_->drop_idle();
        connection_ = pool_->take();
    }

private:
    std::shared_ptr<Pool> pool_;
    std::unique_ptr<Connection> connection_;
};

// ---- transactions -------------------------------------------------------------------------

Account account_from(const Rows& r) { return {r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3), r.text(0, 4)}; }

zorv_server_api::Profile profile_from(const Rows& r) {
    zorv_server_api::Profile p;
    p.id = r.text(0, 0);
    p.accountId = r.text(0, 1);
    p.handle = r.text(0, 2);
    p.coins = static_cast<std::int32_t>(r.integer(0, 3));
    p.primaryColor = r.text(0, 4);
    p.secondaryColor = r.text(0, 5);
    p.avatarBot = r.text(0, 6);
    p.avatarMap = r.text(0, 7);
    p.defaultAiDifficulty = r.text(0, 8);
    p.defaultAiSquad = r.text(0, 9);
    p.effectsVolume = static_cast<std::int32_t>(r.integer(0, 10));
    p.musicVolume = static_cast<std::int32_t>(r.integer(0, 11));
    p.showTutorial = r.boolean(0, 12);
    p.createdAt = r.text(0, 13);
    p.updatedAt = r.text(0, 14);
    return p;
}

// A squad's robots are kept as the JSON list the records write.
std::string id_list(const std::vector<std::string>& ids) { return zorv_server_api::json::write(ids); }

zorv_server_api::Squad squad_from(const Rows& r, int row) {
    zorv_server_api::Squad s;
    auto ids = zorv_server_api::json::read<std::vector<std::string>>(r.text(row, 0));
    if (!ids) throw Failure("the database holds a squad whose robot list does not read");
    s.botDefinitionIds = std::move(*ids);
    s.createdAt = r.text(row, 1);
    s.default_ = r.boolean(row, 2);
    s.id = r.text(row, 3);
    s.name = r.text(row, 4);
    s.updatedAt = r.text(row, 5);
    return s;
}

MatchRow match_from(const Rows& r) {
    return {r.text(0, 0), r.boolean(0, 1), r.integer(0, 2), r.text(0, 3), r.text(0, 4)};
}

SearchRow search_from(const Rows& r, int row) {
    return {r.text(row, 0), r.text(row, 1), r.text(row, 2), r.integer(row, 3), r.text(row, 4)};
}

LobbyRow lobby_from(const Rows& r) {
    return {r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3), r.integer(0, 4), r.text(0, 5)};
}

class PostgresTx final : public Tx {
public:
    PostgresTx(std::shared_ptr<Pool> pool, Mode mode) : mode_(mode) {
        if (mode == Mode::Write && pool->turns().enter(writes_in_background())) turns_ = &pool->turns();
        try {
            lease_.emplace(std::move(pool));
        } catch (...) {
            leave_turn();
            throw;
        }
        (**lease_).begin_with_next(begin_steps());
        open_ = true;
    }
    ~PostgresTx() override {
        end();
        leave_turn();
    }
    PostgresTx(const PostgresTx&) = delete;
    PostgresTx& operator=(const PostgresTx&) = delete;

    void commit() override {
        if (!open_) throw Failure("cannot commit a transaction that has ended");
        if (!(**lease_).begun() && notes_.empty()) {
            // Nothing of it reached the database.
            (**lease_).forget_begin();
            open_ = false;
            leave_turn();
            return;
        }
        auto result = using_connection(
            [&](Connection& c) { return c.commit_with(notes_, "commit a transaction"); });
        open_ = false;
        leave_turn();
        // PostgreSQL answers COMMIT of a transaction a statement broke with a rollback.
        if (std::string_view(PQcmdStatus(result.get())) != "COMMIT")
            throw Failure("the database could not commit a transaction: a statement in it had failed");
        if (mode_ != Mode::Read) (**lease_).exec(kFlushCommits, "wait for a commit to reach the disk");
    }

    bool insert_account(const Account& a) override {
        return writing(kInsertAccount, a.id, a.email, a.email_key, a.password_hash, a.created_at).changes() == 1;
    }
    std::optional<Account> account_by_email_key(std::string_view email_key) override {
        auto r = reading(kAccountByEmailKey, email_key);
        if (r.empty()) return std::nullopt;
        return account_from(r);
    }
    std::optional<Account> account_by_id(std::string_view id) override {
        auto r = reading(kAccountById, id);
        if (r.empty()) return std::nullopt;
        return account_from(r);
    }

    void insert_sign_in(const SignIn& s) override {
        writing(kInsertSignIn, s.id, s.account_id, s.created_at, s.revoked_at);
    }
    std::optional<SignIn> sign_in(std::string_view id) override {
        auto r = reading(kSignIn, id);
        if (r.empty()) return std::nullopt;
        return SignIn{r.text(0, 0), r.text(0, 1), r.integer(0, 2), r.maybe_integer(0, 3)};
    }
    void revoke_sign_in(std::string_view id, std::int64_t at) override { writing(kRevokeSignIn, id, at); }

    void insert_access_token(const AccessToken& t) override {
        writing(kInsertAccessToken, t.hash, t.sign_in_id, t.account_id, t.expires_at);
    }
    std::optional<AccessToken> access_token(std::string_view hash) override {
        auto r = reading(kAccessToken, hash);
        if (r.empty()) return std::nullopt;
        return AccessToken{r.text(0, 0), r.text(0, 1), r.text(0, 2), r.integer(0, 3)};
    }
    void insert_refresh_token(const RefreshToken& t) override {
        writing(kInsertRefreshToken, t.hash, t.sign_in_id, t.account_id, t.expires_at, t.used_at);
    }
    std::optional<RefreshToken> refresh_token(std::string_view hash) override {
        auto r = reading(kRefreshToken, hash);
        if (r.empty()) return std::nullopt;
        return RefreshToken{r.text(0, 0), r.text(0, 1), r.text(0, 2), r.integer(0, 3), r.maybe_integer(0, 4)};
    }
    // One statement, so two refreshes racing with the same token cannot both win.
    bool use_refresh_token(std::string_view hash, std::int64_t at) override {
        return writing(kUseRefreshToken, hash, at).changes() == 1;
    }
    void delete_expired(std::int64_t now) override {
        call(kDeleteExpiredAccess, [&](Connection& c) {
            c.run(kDeleteExpiredAccess, now);
            c.run(kDeleteExpiredRefresh, now);
            c.run(kDeleteEmptySignIns);
            return true;
        });
    }

    bool insert_profile(const zorv_server_api::Profile& p, std::string_view handle_key) override {
        return writing(kInsertProfile, p.id, p.accountId, p.handle, handle_key, p.coins, p.primaryColor,
                       p.secondaryColor, p.avatarBot, p.avatarMap, p.defaultAiDifficulty, p.defaultAiSquad,
                       p.effectsVolume, p.musicVolume, p.showTutorial, p.createdAt, p.updatedAt)
                   .changes() == 1;
    }
    std::optional<zorv_server_api::Profile> profile(std::string_view id) override {
        auto r = reading(kProfile, id);
        if (r.empty()) return std::nullopt;
        return profile_from(r);
    }
    std::optional<zorv_server_api::Profile> profile_of_account(std::string_view account_id) override {
        auto r = reading(kProfileOfAccount, account_id);
        if (r.empty()) return std::nullopt;
        return profile_from(r);
    }
    bool update_profile(const zorv_server_api::Profile& p, std::string_view handle_key) override {
        return call(kUpdateProfile, [&](Connection& c) {
            auto holder = c.run(kHandleHolder, handle_key);
            if (!holder.empty() && holder.text(0, 0) != p.id) return false;
            c.run(kUpdateProfile, p.id, p.handle, handle_key, p.primaryColor, p.secondaryColor, p.avatarBot,
                  p.avatarMap, p.defaultAiDifficulty, p.defaultAiSquad, p.effectsVolume, p.musicVolume,
                  p.showTutorial, p.updatedAt);
            return true;
        });
    }
    bool spend_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) override {
        return writing(kSpendCoins, profile_id, amount, updated_at).changes() == 1;
    }
    bool insert_bot(std::string_view profile_id, const zorv_server_api::Bot& bot) override {
        return writing(kInsertBot, bot.id, profile_id, bot.definitionId, bot.grantedAt).changes() == 1;
    }
    std::vector<zorv_server_api::Bot> bots(std::string_view profile_id) override {
        std::vector<zorv_server_api::Bot> out;
        auto r = reading(kBots, profile_id);
        for (int i = 0; i < r.size(); ++i) out.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2)});
        return out;
    }
    void insert_squad(std::string_view profile_id, const zorv_server_api::Squad& s) override {
        writing(kInsertSquad, s.id, profile_id, s.name, id_list(s.botDefinitionIds), s.default_, s.createdAt,
                s.updatedAt);
    }
    std::vector<zorv_server_api::Squad> squads(std::string_view profile_id) override {
        std::vector<zorv_server_api::Squad> out;
        auto r = reading(kSquads, profile_id);
        for (int i = 0; i < r.size(); ++i) out.push_back(squad_from(r, i));
        return out;
    }
    std::optional<zorv_server_api::Squad> squad(std::string_view profile_id, std::string_view id) override {
        auto r = reading(kSquad, profile_id, id);
        if (r.empty()) return std::nullopt;
        return squad_from(r, 0);
    }
    void update_squad(std::string_view profile_id, const zorv_server_api::Squad& s) override {
        writing(kUpdateSquad, profile_id, s.id, s.name, id_list(s.botDefinitionIds), s.updatedAt);
    }
    void delete_squad(std::string_view profile_id, std::string_view id) override {
        writing(kDeleteSquad, profile_id, id);
    }
    void set_default_squad(std::string_view profile_id, std::string_view id, std::string_view updated_at) override {
        call(kSetDefault, [&](Connection& c) {
            c.run(kClearDefault, profile_id);
            c.run(kSetDefault, profile_id, id, updated_at);
            return true;
        });
    }
    void add_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) override {
        writing(kAddCoins, profile_id, amount, updated_at);
    }
    std::int32_t rating(std::string_view profile_id) override {
        auto r = reading(kRating, profile_id);
        if (r.empty()) return kStartingRating;
        return static_cast<std::int32_t>(r.integer(0, 0));
    }
    void set_rating(std::string_view profile_id, std::int32_t rating) override {
        writing(kSetRating, profile_id, rating);
    }
    std::optional<std::string> last_map(std::string_view profile_id) override {
        auto r = reading(kLastMap, profile_id);
        if (r.empty()) return std::nullopt;
        return r.maybe_text(0, 0);
    }
    void set_last_map(std::string_view profile_id, std::string_view map) override {
        writing(kSetLastMap, profile_id, map);
    }

    bool insert_match(const MatchRow& row, std::string_view initial_state,
                      std::span<const std::string> profile_ids) override {
        return call(kInsertMatch, [&](Connection& c) {
            if (c.run(kInsertMatch, row.id, row.finished, row.version, row.record, row.runtime, initial_state)
                    .changes() != 1)
                return false;
            for (const auto& profile_id : profile_ids) c.run(kInsertSeat, row.id, profile_id);
            return true;
        });
    }
    void store_match(const MatchRow& row, std::int64_t expected_version) override {
        sending(kUpdateMatch, 1, row.id, row.finished, row.version, row.record, row.runtime, expected_version);
    }
    void store_command(std::string_view match_id, const CommandRow& row) override {
        sending(kInsertCommand, 1, match_id, row.sequence, row.command, row.state);
    }
    bool update_match(const MatchRow& row, std::int64_t expected_version) override {
        return writing(kUpdateMatch, row.id, row.finished, row.version, row.record, row.runtime, expected_version)
                   .changes() == 1;
    }
    std::optional<MatchRow> match(std::string_view id) override {
        auto r = reading(kMatch, id);
        if (r.empty()) return std::nullopt;
        return match_from(r);
    }
    std::optional<std::string> initial_state(std::string_view match_id) override {
        auto r = reading(kInitialState, match_id);
        if (r.empty()) return std::nullopt;
        return r.text(0, 0);
    }
    bool seated(std::string_view match_id, std::string_view profile_id) override {
        return !reading(kSeated, match_id, profile_id).empty();
    }
    std::vector<std::string> unfinished_matches() override {
        std::vector<std::string> out;
        auto r = reading(kUnfinishedMatches);
        for (int i = 0; i < r.size(); ++i) out.push_back(r.text(i, 0));
        return out;
    }
    std::vector<std::string> unfinished_matches_of(std::string_view profile_id) override {
        std::vector<std::string> out;
        auto r = reading(kUnfinishedMatchesOf, profile_id);
        for (int i = 0; i < r.size(); ++i) out.push_back(r.text(i, 0));
        return out;
    }
    bool insert_command(std::string_view match_id, const CommandRow& row) override {
        return writing(kInsertCommand, match_id, row.sequence, row.command, row.state).changes() == 1;
    }
    std::vector<CommandRow> commands(std::string_view match_id) override {
        std::vector<CommandRow> out;
        auto r = reading(kCommands, match_id);
        for (int i = 0; i < r.size(); ++i) out.push_back({r.integer(i, 0), r.text(i, 1), r.text(i, 2)});
        return out;
    }

    bool insert_history(std::string_view profile_id, std::string_view match_id,
                        std::string_view entry) override {
        return writing(kInsertHistory, profile_id, match_id, entry).changes() == 1;
    }
    std::vector<HistoryRow> history(std::string_view profile_id, std::optional<std::int64_t> before,
                                    std::size_t limit) override {
        const auto most = row_limit(limit);
        auto r = before ? reading(kHistoryBefore, profile_id, *before, most) : reading(kHistory, profile_id, most);
        std::vector<HistoryRow> out;
        for (int i = 0; i < r.size(); ++i) out.push_back({r.integer(i, 0), r.text(i, 1), r.text(i, 2)});
        return out;
    }

    bool insert_lobby(const LobbyRow& row) override {
        return writing(kInsertLobby, row.id, row.code, row.status, row.host_profile_id, row.version, row.record)
                   .changes() == 1;
    }
    bool update_lobby(const LobbyRow& row, std::int64_t expected_version) override {
        return call(kUpdateLobby, [&](Connection& c) {
            if (row.status != "closed") {
                auto holder = c.run(kLiveCodeHolder, row.code);
                if (!holder.empty() && holder.text(0, 0) != row.id) return false;
            }
            return c.run(kUpdateLobby, row.id, row.code, row.status, row.host_profile_id, row.version, row.record,
                         expected_version)
                       .changes() == 1;
        });
    }
    std::optional<LobbyRow> lobby(std::string_view id) override {
        auto r = reading(kLobby, id);
        if (r.empty()) return std::nullopt;
        return lobby_from(r);
    }
    std::optional<LobbyRow> lobby_by_code(std::string_view code) override {
        auto r = reading(kLobbyByCode, code);
        if (r.empty()) return std::nullopt;
        return lobby_from(r);
    }
    bool seat_in_lobby(std::string_view profile_id, std::string_view lobby_id) override {
        return writing(kSeatInLobby, profile_id, lobby_id).changes() == 1;
    }
    void unseat_from_lobby(std::string_view profile_id) override { writing(kUnseatFromLobby, profile_id); }
    void empty_lobby(std::string_view lobby_id) override { writing(kEmptyLobby, lobby_id); }
    std::optional<std::string> lobby_of(std::string_view profile_id) override {
        auto r = reading(kLobbyOf, profile_id);
        if (r.empty()) return std::nullopt;
        return r.text(0, 0);
    }

    bool insert_search(const SearchRow& row) override {
        return writing(kInsertSearch, row.account_id, row.playlist_id, row.seeker, row.since, row.started_at)
                   .changes() == 1;
    }
    bool update_search(std::string_view account_id, std::string_view seeker) override {
        return writing(kUpdateSearch, account_id, seeker).changes() == 1;
    }
    bool delete_search(std::string_view account_id) override {
        return writing(kDeleteSearch, account_id).changes() == 1;
    }
    std::optional<SearchRow> search(std::string_view account_id) override {
        auto r = reading(kSearch, account_id);
        if (r.empty()) return std::nullopt;
        return search_from(r, 0);
    }
    std::vector<SearchRow> searches(std::string_view playlist_id) override {
        auto r = reading(kSearches, playlist_id);
        std::vector<SearchRow> out;
        for (int i = 0; i < r.size(); ++i) out.push_back(search_from(r, i));
        return out;
    }
    void put_announcement(std::string_view account_id, const AnnouncementRow& row) override {
        writing(kPutAnnouncement, account_id, row.match_id, row.sequence, row.ends_at);
    }
    std::optional<AnnouncementRow> take_announcement(std::string_view account_id, std::int64_t now) override {
        auto r = writing(kTakeAnnouncement, account_id);
        if (r.empty() || r.integer(0, 2) <= now) return std::nullopt;
        return AnnouncementRow{r.text(0, 0), r.integer(0, 1), r.integer(0, 2)};
    }
    std::optional<AnnouncementRow> announcement(std::string_view account_id, std::int64_t now) override {
        auto r = reading(kAnnouncement, account_id, now);
        if (r.empty()) return std::nullopt;
        return AnnouncementRow{r.text(0, 0), r.integer(0, 1), r.integer(0, 2)};
    }
    void delete_announcements_before(std::int64_t now) override { writing(kDeleteAnnouncements, now); }

    // PostgreSQL holds the notification until COMMIT and drops it on rollback. Sent unread
    // with what follows; before the first statement, kept for it or for the COMMIT.
    void notify(std::string_view payload) override {
        check_open(kNotify);
        if ((**lease_).begun())
            (**lease_).send(kNotify, std::nullopt, payload);
        else
            notes_.emplace_back(payload);
    }
    std::optional<MatchRow> lock_match(std::string_view id) override {
        auto r = writing(kLockMatch, id);
        if (r.empty()) return std::nullopt;
        return match_from(r);
    }
    std::int64_t append_event(std::string_view channel, std::string_view text, std::int64_t at) override {
        auto numbered = writing(kAppendEvent, channel, text, at);
        if (numbered.empty()) throw Failure("a live event got no sequence");
        return numbered.integer(0, 0);
    }
    void keep_event(std::string_view channel, std::string_view text, std::int64_t at,
                    std::string_view note_prefix) override {
        sending(kKeepEvent, std::nullopt, channel, text, at, note_prefix);
    }
    std::vector<EventRow> events(std::string_view channel, std::int64_t after, std::int64_t upto) override {
        std::vector<EventRow> out;
        auto r = reading(kEvents, channel, after, upto);
        for (int i = 0; i < r.size(); ++i) out.push_back({r.integer(i, 0), r.text(i, 1)});
        return out;
    }
    void delete_events_before(std::int64_t at) override { writing(kDeleteEvents, at); }

    void schedule_timer(std::string_view name, std::int64_t due_at) override {
        sending(kScheduleTimer, std::nullopt, name, due_at);
    }
    void cancel_timer(std::string_view name) override { sending(kCancelTimer, std::nullopt, name); }
    std::vector<TimerRow> claim_timers(std::string_view owner, std::int64_t now, std::int64_t lease_until,
                                       std::size_t limit) override {
        const auto most = row_limit(limit);
        auto r = writing(kClaimTimers, owner, now, lease_until, most);
        std::vector<TimerRow> out;
        for (int i = 0; i < r.size(); ++i) out.push_back({r.text(i, 0), r.integer(i, 1), r.integer(i, 2)});
        // RETURNING keeps no order.
        sort_soonest_first(out);
        return out;
    }
    std::optional<TimerRow> claim_timer(std::string_view name, std::string_view owner, std::int64_t now,
                                        std::int64_t lease_until) override {
        auto r = writing(kClaimTimer, name, owner, now, lease_until);
        if (r.empty()) return std::nullopt;
        return TimerRow{r.text(0, 0), r.integer(0, 1), r.integer(0, 2)};
    }
    std::size_t renew_leases(std::string_view owner, std::int64_t lease_until) override {
        return static_cast<std::size_t>(writing(kRenewLeases, owner, lease_until).changes());
    }
    bool finish_timer(std::string_view name, std::string_view owner, std::int64_t generation,
                      std::optional<std::int64_t> next) override {
        return writing(kFinishTimer, name, owner, generation, next).integer(0, 0) > 0;
    }
    void release_timers(std::string_view owner) override { writing(kReleaseTimers, owner); }
    std::optional<std::int64_t> next_timer_at() override { return reading(kNextTimerAt).maybe_integer(0, 0); }

    void put_presence(const PresenceRow& row) override {
        writing(kPutPresence, row.channel, row.account_id, row.instance, row.held, row.seen_at);
    }
    void refresh_presence(std::string_view instance, std::int64_t seen_at) override {
        writing(kRefreshPresence, instance, seen_at);
    }
    std::vector<PresenceRow> presence(std::string_view channel, std::string_view account_id) override {
        std::vector<PresenceRow> out;
        auto r = reading(kPresence, channel, account_id);
        for (int i = 0; i < r.size(); ++i)
            out.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2), r.boolean(i, 3), r.integer(i, 4)});
        return out;
    }
    void delete_presence_before(std::int64_t at) override { writing(kDeletePresence, at); }

private:
    void check_open(const Sql& sql) const {
        if (!open_) throw Failure(fmt::format("cannot {} in a transaction that has ended", sql.doing));
        if (sql.writes && mode_ == Mode::Read) throw Failure(fmt::format("a read transaction cannot {}", sql.doing));
    }

    Begin begin_steps() const {
        switch (mode_) {
        case Mode::Write:
            return Begin(kBeginWrite);
        case Mode::MatchWrite:
            return Begin(kBeginMatchWrite);
        case Mode::Read:
            break;
        }
        return Begin(kBeginRead);
    }

    // The transaction's first statement carries its begin. A pooled connection the database
    // dropped meanwhile (a restart) is no reason to fail the request: the transaction is begun
    // again on one new connection.
    template <class F>
    std::invoke_result_t<F&, Connection&> using_connection(F&& work) {
        if ((**lease_).begun()) return work(**lease_);
        try {
            return work(**lease_);
        } catch (const Failure&) {
            if (!(**lease_).broken()) throw;
            lease_->renew();
            (**lease_).begin_with_next(begin_steps());
            return work(**lease_);
        }
    }

    // Notifications asked for before the first statement go ahead of it, in their order.
    void notes_first() {
        if (notes_.empty() || (**lease_).begun()) return;
        using_connection([&](Connection& c) { return c.run(kNotify, std::string_view(notes_.front())); });
        for (std::size_t i = 1; i < notes_.size(); ++i)
            (**lease_).send(kNotify, std::nullopt, std::string_view(notes_[i]));
        notes_.clear();
    }

    template <class... Args>
    Rows reading(const Sql& sql, const Args&... args) {
        check_open(sql);
        notes_first();
        return using_connection([&](Connection& c) { return c.run(sql, args...); });
    }

    // A write whose answer nobody waits for (Connection::send). The first statement of a
    // transaction is still waited for, so that one on a dropped connection is begun again.
    template <class... Args>
    void sending(const Sql& sql, std::optional<int> changes, const Args&... args) {
        check_open(sql);
        notes_first();
        if ((**lease_).begun()) return (**lease_).send(sql, changes, args...);
        const int changed = writing(sql, args...).changes();
        if (changes && changed != *changes)
            moved_on(sql.doing);
    }

    template <class... Args>
    Rows writing(const Sql& sql, const Args&... args) {
        check_open(sql);
        notes_first();
        return using_connection([&](Connection& c) { return c.run_alone(sql, args...); });
    }

    // One write call, undone alone when it fails: PostgreSQL would otherwise refuse the rest
    // of the transaction, where SQLite goes on after a refused statement.
    template <class F>
    std::invoke_result_t<F&, Connection&> call(const Sql& sql, F&& work) {
        check_open(sql);
        notes_first();
        using_connection([&](Connection& c) { return c.exec(kSavepoint, sql.doing); });
        Connection& c = **lease_;
        try {
            auto out = work(c);
            c.exec(kReleaseSavepoint, sql.doing);
            return out;
        } catch (const Failure&) {
            try {
                c.exec(kUndoCall, sql.doing);
            } catch (const Failure&) {
                // The transaction stays broken; its commit says so.
            }
            throw;
        }
    }

    void end() noexcept {
        if (!open_) return;
        open_ = false;
        end_quietly();
    }
    // Never throws: a connection left inside a transaction is closed by the pool instead.
    void end_quietly() noexcept {
        if (!lease_) return;
        if (!(**lease_).begun()) {
            (**lease_).forget_begin();
            return;
        }
        try {
            (**lease_).settle("roll back a transaction");
        } catch (...) {
            // Undone with the rest.
        }
        try {
            (**lease_).exec(kRollback, "roll back a transaction");
        } catch (...) {
        }
    }
    void leave_turn() {
        if (turns_) turns_->leave();
        turns_ = nullptr;
    }

    WriteTurns* turns_ = nullptr;  // held from the start of a write until it ends
    std::vector<std::string> notes_;  // notifications asked for before the first statement
    std::optional<Lease> lease_;
    Mode mode_;
    bool open_ = false;
};

// The listeners of one Store and the connection that LISTENs for them. One thread reads the
// notifications and calls every listener with each, in the order PostgreSQL sends them:
// commit order, across every instance on the database. A lost connection is opened again;
// what was committed while it was down is not heard, which is why the relay and the runner
// read events and timers from the tables rather than from the payloads.
class Listeners {
public:
    explicit Listeners(std::string url) : url_(std::move(url)) {}
    ~Listeners() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    // The first listener waits for LISTEN to hold, so nothing committed after this returns is missed.
    std::uint64_t add(std::function<void(std::string_view)> listener) {
        {
            std::lock_guard start(starting_);
            if (!thread_.joinable()) {
                auto connection = listening_connection();
                thread_ = std::thread([this, c = std::move(connection)]() mutable { run(std::move(c)); });
            }
        }
        return set_.add(std::move(listener));
    }
    void remove(std::uint64_t handle) { set_.remove(handle); }

private:
    std::unique_ptr<Connection> listening_connection() {
        try {
            auto connection = Connection::open(url_);
            connection->exec(kListen, "listen for notifications");
            return connection;
        } catch (const Failure& failure) {
            throw Failure(fmt::format("the database could not be listened to: {}", failure.what()));
        }
    }

    void run(std::unique_ptr<Connection> connection) {
        std::vector<std::string> payloads;
        while (!stop_) {
            if (connection == nullptr) {
                try {
                    connection = listening_connection();
                    engine::log::info("zorv_server::store", "listening to the database again");
                } catch (const Failure& failure) {
                    engine::log::error("zorv_server::store", "{}", failure.what());
                    for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
            }
            // Bounded, so a stopping Store is seen within a fifth of a second.
            const bool alive = connection->wait_for_notifications(200, payloads);
            set_.deliver(payloads);
            payloads.clear();
            if (!alive) {
                engine::log::error("zorv_server::store",
                                   "the connection listening to the database was lost; opening it again");
                connection.reset();
            }
        }
    }

    std::string url_;
    std::atomic<bool> stop_ = false;
    std::mutex starting_;
    std::thread thread_;
    ListenerSet set_;
};

class PostgresStore final : public Store {
public:
    PostgresStore(std::shared_ptr<Pool> pool, std::string url)
        : pool_(std::move(pool)), listeners_(std::make_unique<Listeners>(std::move(url))) {}

    std::unique_ptr<Tx> begin(Mode mode) override { return std::make_unique<PostgresTx>(pool_, mode); }
    std::uint64_t listen(std::function<void(std::string_view payload)> listener) override {
        return listeners_->add(std::move(listener));
    }
    void unlisten(std::uint64_t handle) override { listeners_->remove(handle); }

    int schema_version() override {
        Lease lease(pool_);
        return static_cast<int>((*lease).run(kLastStep).integer(0, 0));
    }

private:
    std::shared_ptr<Pool> pool_;
    std::unique_ptr<Listeners> listeners_;
};

// ---- opening ------------------------------------------------------------------------------

std::int64_t single_integer(Connection& connection, const Sql& sql) { return connection.run(sql).integer(0, 0); }

// Each step in its own transaction, the last step read again inside it; the schema lock makes
// servers starting together take turns, so none applies a step twice.
std::expected<void, std::string> migrate(Connection& connection, const std::string& name) {
    // Looked at before anything is written, so a database of some other program stays as it was.
    if (single_integer(connection, kHasStepsTable) == 0 && single_integer(connection, kTableCount) != 0)
        return std::unexpected(fmt::format("{} is not a zorv-server database", name));
    connection.run(kStepsTable);
    const auto last = single_integer(connection, kLastStep);
    if (last > kSchemaSteps)
        return std::unexpected(fmt::format(
            "{} was made by a newer zorv-server (schema step {}; this one knows steps up to {})", name, last,
            kSchemaSteps));
    for (int step = 1; step <= kSchemaSteps; ++step) {
        connection.exec("BEGIN", "begin a transaction");
        try {
            if (single_integer(connection, kLastStep) < step) {
                connection.exec(kSteps[step - 1], fmt::format("apply schema step {}", step));
                connection.run(kRecordStep, std::int64_t{step});
            }
            connection.exec(kCommit, "commit a transaction");
        } catch (...) {
            try {
                connection.exec(kRollback, "roll back a transaction");
            } catch (const Failure&) {
            }
            throw;
        }
    }
    return {};
}

std::string option_value(const PQconninfoOption* options, std::string_view key) {
    for (const auto* o = options; o->keyword != nullptr; ++o)
        if (key == o->keyword && o->val != nullptr) return o->val;
    return {};
}

// libpq's reasons never quote the password; should one ever do, it is blotted out here.
std::string without_password(std::string sentence, std::string_view url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(url).c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) return sentence;
    const auto password = option_value(options, "password");
    PQconninfoFree(options);
    if (password.empty()) return sentence;
    for (auto at = sentence.find(password); at != std::string::npos; at = sentence.find(password, at + 3))
        sentence.replace(at, password.size(), "***");
    return sentence;
}

}  // namespace

bool is_postgresql_url(std::string_view text) {
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::expected<std::string, std::string> postgresql_name(std::string_view url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(url).c_str(), &error);
    // libpq's complaint may quote a piece of the URL, and that piece may be the password.
    PQfreemem(error);
    if (options == nullptr || !is_postgresql_url(url)) {
        if (options != nullptr) PQconninfoFree(options);
        return std::unexpected(std::string("the database URL is not a PostgreSQL URL libpq can read"));
    }
    const auto user = option_value(options, "user");
    auto host = option_value(options, "host");
    if (host.empty()) host = option_value(options, "hostaddr");
    const auto port = option_value(options, "port");
    const auto dbname = option_value(options, "dbname");
    PQconninfoFree(options);
    std::string name = "postgresql://";
    if (!user.empty()) name += user + "@";
    name += host;
    if (!port.empty()) name += ":" + port;
    if (!dbname.empty()) name += "/" + dbname;
    return name;
}

bool holds_password(std::string_view url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(url).c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) return false;
    const bool held = !option_value(options, "password").empty();
    PQconninfoFree(options);
    return held;
}

std::expected<std::unique_ptr<Store>, std::string> open_postgresql(std::string_view url) {
    auto named = postgresql_name(url);
    if (!named) return std::unexpected(named.error());
    const std::string& name = *named;
    auto pool = std::make_shared<Pool>(std::string(url));
    try {
        auto connection = Connection::open(std::string(url));
        connection->exec(kLockSchema, "wait for the schema");
        auto migrated = migrate(*connection, name);
        connection->exec(kUnlockSchema, "release the schema");
        if (!migrated) return std::unexpected(migrated.error());
        pool->adopt(std::move(connection));
    } catch (const Failure& failure) {
        return std::unexpected(
            without_password(fmt::format("{} cannot be opened: {}", name, failure.what()), url));
    }
    return std::make_unique<PostgresStore>(std::move(pool), std::string(url));
}

}  // namespace zorv_server::store
