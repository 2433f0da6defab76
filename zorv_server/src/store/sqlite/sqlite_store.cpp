// The SQLite backend: one database file in WAL mode, a pool of connections (one per open
// transaction), and every statement a constant text prepared once per connection.

#include <fcntl.h>
#include <sys/file.h>
#include <fmt/core.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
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
// Step N is kSteps[N - 1]. A step is never edited once released: a change is a new step.
constexpr std::string_view kSteps[] = {
    // 1: accounts, sign-ins and their tokens.
    R"sql(
CREATE TABLE accounts (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL,
    email_key TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    created_at TEXT NOT NULL
) STRICT;
CREATE TABLE sign_ins (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    revoked_at INTEGER
) STRICT;
CREATE INDEX sign_ins_by_account ON sign_ins (account_id);
CREATE TABLE access_tokens (
    hash TEXT PRIMARY KEY,
    sign_in_id TEXT NOT NULL REFERENCES sign_ins (id) ON DELETE CASCADE,
    account_id TEXT NOT NULL,
    expires_at INTEGER NOT NULL
) STRICT;
CREATE INDEX access_tokens_by_sign_in ON access_tokens (sign_in_id);
CREATE INDEX access_tokens_by_expiry ON access_tokens (expires_at);
CREATE TABLE refresh_tokens (
    hash TEXT PRIMARY KEY,
    sign_in_id TEXT NOT NULL REFERENCES sign_ins (id) ON DELETE CASCADE,
    account_id TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    used_at INTEGER
) STRICT;
CREATE INDEX refresh_tokens_by_sign_in ON refresh_tokens (sign_in_id);
CREATE INDEX refresh_tokens_by_expiry ON refresh_tokens (expires_at);
)sql",
    // 2: profiles, the robots they own and their squads.
    R"sql(
CREATE TABLE profiles (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL UNIQUE REFERENCES accounts (id) ON DELETE CASCADE,
    handle TEXT NOT NULL,
    handle_key TEXT NOT NULL UNIQUE,
    coins INTEGER NOT NULL CHECK (coins >= 0),
    primary_color TEXT NOT NULL,
    secondary_color TEXT NOT NULL,
    avatar_bot TEXT NOT NULL,
    avatar_map TEXT NOT NULL,
    default_ai_difficulty TEXT NOT NULL,
    default_ai_squad TEXT NOT NULL,
    effects_volume INTEGER NOT NULL,
    music_volume INTEGER NOT NULL,
    show_tutorial INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
) STRICT;
CREATE TABLE bots (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    definition_id TEXT NOT NULL,
    granted_at TEXT NOT NULL,
    UNIQUE (profile_id, definition_id)
) STRICT;
CREATE TABLE squads (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    bot_definition_ids TEXT NOT NULL,
    is_default INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
) STRICT;
CREATE INDEX squads_by_profile ON squads (profile_id);
CREATE UNIQUE INDEX squads_one_default ON squads (profile_id) WHERE is_default = 1;
)sql",
    // 3: ratings and last maps, hosted matches with their seats and commands, and history.
    R"sql(
ALTER TABLE profiles ADD COLUMN rating INTEGER NOT NULL DEFAULT 1200; -- kStartingRating
ALTER TABLE profiles ADD COLUMN last_map TEXT;
CREATE TABLE matches (
    id TEXT PRIMARY KEY,
    finished INTEGER NOT NULL CHECK (finished IN (0, 1)),
    version INTEGER NOT NULL CHECK (version >= 0),
    record TEXT NOT NULL,
    runtime TEXT NOT NULL,
    initial_state TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
) STRICT;
CREATE INDEX matches_unfinished ON matches (created_at) WHERE finished = 0;
CREATE TABLE match_seats (
    match_id TEXT NOT NULL REFERENCES matches (id) ON DELETE CASCADE,
    profile_id TEXT NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    PRIMARY KEY (match_id, profile_id)
) STRICT;
CREATE INDEX match_seats_by_profile ON match_seats (profile_id);
CREATE TABLE match_commands (
    match_id TEXT NOT NULL REFERENCES matches (id) ON DELETE CASCADE,
    sequence INTEGER NOT NULL CHECK (sequence > 0),
    command TEXT NOT NULL,
    state TEXT NOT NULL,
    PRIMARY KEY (match_id, sequence)
) STRICT;
CREATE TABLE history (
    cursor INTEGER PRIMARY KEY AUTOINCREMENT,
    profile_id TEXT NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    match_id TEXT NOT NULL REFERENCES matches (id) ON DELETE CASCADE,
    entry TEXT NOT NULL,
    UNIQUE (profile_id, match_id)
) STRICT;
CREATE INDEX history_by_profile ON history (profile_id, cursor);
)sql",
    // 4: lobbies and who sits in them.
    R"sql(
CREATE TABLE lobbies (
    id TEXT PRIMARY KEY,
    code TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('open', 'match_in_progress', 'closed')),
    host_profile_id TEXT NOT NULL REFERENCES profiles (id) ON DELETE CASCADE,
    version INTEGER NOT NULL CHECK (version >= 0),
    record TEXT NOT NULL
) STRICT;
CREATE UNIQUE INDEX lobbies_live_code ON lobbies (code) WHERE status <> 'closed';
CREATE TABLE lobby_members (
    profile_id TEXT PRIMARY KEY REFERENCES profiles (id) ON DELETE CASCADE,
    lobby_id TEXT NOT NULL REFERENCES lobbies (id) ON DELETE CASCADE
) STRICT;
CREATE INDEX lobby_members_by_lobby ON lobby_members (lobby_id);
)sql",
    // 5: what several server instances share: live events for each to fan out, and timers.
    R"sql(
CREATE TABLE live_channels (
    channel TEXT PRIMARY KEY,
    last_sequence INTEGER NOT NULL CHECK (last_sequence > 0)
) STRICT;
CREATE TABLE live_events (
    channel TEXT NOT NULL,
    sequence INTEGER NOT NULL,
    text TEXT NOT NULL,
    made_at INTEGER NOT NULL,
    PRIMARY KEY (channel, sequence)
) STRICT;
CREATE INDEX live_events_by_age ON live_events (made_at);
CREATE TABLE timers (
    name TEXT PRIMARY KEY,
    due_at INTEGER NOT NULL,
    generation INTEGER NOT NULL DEFAULT 1,
    owner TEXT,
    lease_until INTEGER,
    CHECK ((owner IS NULL) = (lease_until IS NULL))
) STRICT;
CREATE INDEX timers_by_due ON timers (due_at);
CREATE INDEX timers_by_owner ON timers (owner) WHERE owner IS NOT NULL;
)sql",
    // 6: matchmaking, which every instance shares: each playlist's line of searches in the
    // order they came, and the matches made for players whose link was not there to hear.
    R"sql(
CREATE TABLE matchmaking_searches (
    place INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id TEXT NOT NULL UNIQUE REFERENCES accounts (id) ON DELETE CASCADE,
    playlist_id TEXT NOT NULL,
    seeker TEXT NOT NULL,
    since INTEGER NOT NULL,
    started_at TEXT NOT NULL
) STRICT;
CREATE INDEX matchmaking_searches_by_line ON matchmaking_searches (playlist_id, place);
CREATE TABLE matchmaking_announcements (
    account_id TEXT PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
    match_id TEXT NOT NULL,
    sequence INTEGER NOT NULL,
    ends_at INTEGER NOT NULL
) STRICT;
CREATE INDEX matchmaking_announcements_by_end ON matchmaking_announcements (ends_at);
)sql",
    // 7: who holds a live link on which channel, by instance, so every instance can tell a
    // player who has gone from a match from one whose link another instance serves.
    R"sql(
CREATE TABLE live_presence (
    channel TEXT NOT NULL,
    account_id TEXT NOT NULL,
    instance TEXT NOT NULL,
    held INTEGER NOT NULL CHECK (held IN (0, 1)),
    seen_at INTEGER NOT NULL,
    PRIMARY KEY (channel, account_id, instance)
) STRICT;
CREATE INDEX live_presence_held ON live_presence (instance) WHERE held = 1;
CREATE INDEX live_presence_by_age ON live_presence (seen_at);
)sql",
    // 8: the timers a claim may take, and the time of the next, found without a walk past
    // every timer held meanwhile: free ones by when they are due, held ones by when their
    // lease lets another take them.
    R"sql(
CREATE INDEX timers_free_by_due ON timers (due_at, name) WHERE owner IS NULL;
CREATE INDEX timers_held_until ON timers (max(due_at, lease_until)) WHERE owner IS NOT NULL;
)sql",
};
static_assert(std::size(kSteps) == kSchemaSteps, "kSchemaSteps counts the entries of kSteps");

// Five seconds: long enough for any other writer's transaction, short enough to answer.
constexpr int kBusyMilliseconds = 5'000;

// A statement and what it does, the words its error sentence uses.
struct Sql {
    std::string_view text;
    std::string_view doing;
    bool writes = false;
};

constexpr Sql kBeginRead{"BEGIN", "begin a transaction"};
constexpr Sql kBeginWrite{"BEGIN IMMEDIATE", "begin a transaction"};
constexpr Sql kCommit{"COMMIT", "commit a transaction"};
constexpr Sql kRollback{"ROLLBACK", "roll back a transaction"};

constexpr Sql kWalMode{"PRAGMA journal_mode = WAL", "switch the database to WAL"};
// Pages freed by pruning go back to the system, not only to later rows: a file made before the
// mode was set is rewritten once to take it.
constexpr Sql kVacuumMode{"PRAGMA auto_vacuum", "read the vacuum mode"};
constexpr Sql kIncrementalMode{"PRAGMA auto_vacuum = INCREMENTAL", "set the vacuum mode", true};
constexpr Sql kVacuum{"VACUUM", "compact the database", true};
constexpr Sql kFreePages{"PRAGMA incremental_vacuum", "give back the pages of pruned events", true};
constexpr Sql kStepsTable{
    "CREATE TABLE IF NOT EXISTS schema_steps (step INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)",
    "create the schema step table", true};
constexpr Sql kHasStepsTable{
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'schema_steps'", "read the schema"};
constexpr Sql kObjectCount{"SELECT count(*) FROM sqlite_schema", "read the schema"};
constexpr Sql kLastStep{"SELECT coalesce(max(step), 0) FROM schema_steps", "read the schema step"};
constexpr Sql kRecordStep{
    "INSERT INTO schema_steps (step, applied_at) VALUES (?1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))",
    "record a schema step", true};

// The unique e-mail key is the one conflict answered with false; any other one still fails.
constexpr Sql kInsertAccount{
    "INSERT INTO accounts (id, email, email_key, password_hash, created_at) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (email_key) DO NOTHING",
    "insert an account", true};
constexpr Sql kAccountByEmailKey{
    "SELECT id, email, email_key, password_hash, created_at FROM accounts WHERE email_key = ?1",
    "read an account"};
constexpr Sql kAccountById{
    "SELECT id, email, email_key, password_hash, created_at FROM accounts WHERE id = ?1", "read an account"};

constexpr Sql kInsertSignIn{
    "INSERT INTO sign_ins (id, account_id, created_at, revoked_at) VALUES (?1, ?2, ?3, ?4)",
    "insert a sign-in", true};
constexpr Sql kSignIn{"SELECT id, account_id, created_at, revoked_at FROM sign_ins WHERE id = ?1",
                      "read a sign-in"};
constexpr Sql kRevokeSignIn{"UPDATE sign_ins SET revoked_at = ?2 WHERE id = ?1 AND revoked_at IS NULL",
                            "revoke a sign-in", true};

constexpr Sql kInsertAccessToken{
    "INSERT INTO access_tokens (hash, sign_in_id, account_id, expires_at) VALUES (?1, ?2, ?3, ?4)",
    "insert an access token", true};
constexpr Sql kAccessToken{
    "SELECT hash, sign_in_id, account_id, expires_at FROM access_tokens WHERE hash = ?1",
    "read an access token"};
constexpr Sql kInsertRefreshToken{
    "INSERT INTO refresh_tokens (hash, sign_in_id, account_id, expires_at, used_at) VALUES (?1, ?2, ?3, ?4, "
    "?5)",
    "insert a refresh token", true};
constexpr Sql kRefreshToken{
    "SELECT hash, sign_in_id, account_id, expires_at, used_at FROM refresh_tokens WHERE hash = ?1",
    "read a refresh token"};
constexpr Sql kUseRefreshToken{"UPDATE refresh_tokens SET used_at = ?2 WHERE hash = ?1 AND used_at IS NULL",
                               "use a refresh token", true};

constexpr Sql kDeleteExpiredAccess{"DELETE FROM access_tokens WHERE expires_at < ?1", "delete expired tokens",
                                   true};
constexpr Sql kDeleteExpiredRefresh{"DELETE FROM refresh_tokens WHERE expires_at < ?1",
                                    "delete expired tokens", true};
constexpr Sql kDeleteEmptySignIns{
    "DELETE FROM sign_ins WHERE NOT EXISTS (SELECT 1 FROM access_tokens WHERE sign_in_id = sign_ins.id) "
    "AND NOT EXISTS (SELECT 1 FROM refresh_tokens WHERE sign_in_id = sign_ins.id)",
    "delete finished sign-ins", true};

// A Failure that keeps SQLite's code, so opening can tell a foreign file from a broken one.
class CodedFailure : public Failure {
public:
    CodedFailure(const std::string& sentence, int code) : Failure(sentence), code(code) {}
    int code;
};

// SQLite's own message names the statement's tables and columns, never a bound value.
[[noreturn]] void fail(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw Busy(fmt::format("the database stayed locked past {} ms while trying to {}", kBusyMilliseconds,
                               doing));
    const char* why =
        db != nullptr && sqlite3_extended_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw CodedFailure(fmt::format("the database could not {}: {}", doing, why), primary);
}

constexpr Sql kInsertProfile{
    "INSERT INTO profiles (id, account_id, handle, handle_key, coins, primary_color, secondary_color, avatar_bot, "
    "avatar_map, default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
    "ON CONFLICT (handle_key) DO NOTHING",
    "insert a profile", true};
constexpr Sql kProfile{
    "SELECT id, account_id, handle, coins, primary_color, secondary_color, avatar_bot, avatar_map, "
    "default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, updated_at "
    "FROM profiles WHERE id = ?1",
    "read a profile"};
constexpr Sql kProfileOfAccount{
    "SELECT id, account_id, handle, coins, primary_color, secondary_color, avatar_bot, avatar_map, "
    "default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, updated_at "
    "FROM profiles WHERE account_id = ?1",
    "read a profile"};
constexpr Sql kHandleHolder{"SELECT id FROM profiles WHERE handle_key = ?1", "read a profile"};
constexpr Sql kUpdateProfile{
    "UPDATE profiles SET handle = ?2, handle_key = ?3, primary_color = ?4, secondary_color = ?5, avatar_bot = ?6, "
    "avatar_map = ?7, default_ai_difficulty = ?8, default_ai_squad = ?9, effects_volume = ?10, music_volume = ?11, "
    "show_tutorial = ?12, updated_at = ?13 WHERE id = ?1",
    "change a profile", true};
constexpr Sql kSpendCoins{
    "UPDATE profiles SET coins = coins - ?2, updated_at = ?3 WHERE id = ?1 AND ?2 >= 0 AND coins >= ?2",
    "spend coins", true};

constexpr Sql kInsertBot{
    "INSERT INTO bots (id, profile_id, definition_id, granted_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (profile_id, definition_id) DO NOTHING",
    "grant a robot", true};
constexpr Sql kBots{"SELECT definition_id, granted_at, id FROM bots WHERE profile_id = ?1 ORDER BY rowid",
                    "read the robots"};

constexpr Sql kInsertSquad{
    "INSERT INTO squads (id, profile_id, name, bot_definition_ids, is_default, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "insert a squad", true};
constexpr Sql kSquads{
    "SELECT bot_definition_ids, created_at, is_default, id, name, updated_at FROM squads WHERE profile_id = ?1 "
    "ORDER BY rowid",
    "read the squads"};
constexpr Sql kSquad{
    "SELECT bot_definition_ids, created_at, is_default, id, name, updated_at FROM squads "
    "WHERE profile_id = ?1 AND id = ?2",
    "read a squad"};
constexpr Sql kUpdateSquad{
    "UPDATE squads SET name = ?3, bot_definition_ids = ?4, updated_at = ?5 WHERE profile_id = ?1 AND id = ?2",
    "change a squad", true};
constexpr Sql kDeleteSquad{"DELETE FROM squads WHERE profile_id = ?1 AND id = ?2", "delete a squad", true};
// Two statements: the one-default index is checked row by row, so the old default goes first.
constexpr Sql kClearDefault{"UPDATE squads SET is_default = 0 WHERE profile_id = ?1 AND is_default = 1",
                            "change the default squad", true};
constexpr Sql kSetDefault{
    "UPDATE squads SET is_default = 1, updated_at = ?3 WHERE profile_id = ?1 AND id = ?2",
    "change the default squad", true};

// max(0, ...) in the statement: a fine can empty a balance but never take it below zero. The
// top is the largest balance a profile record carries.
constexpr Sql kAddCoins{
    "UPDATE profiles SET coins = max(0, min(coins + ?2, 2147483647)), updated_at = ?3 WHERE id = ?1",
    "add coins", true};
constexpr Sql kRating{"SELECT rating FROM profiles WHERE id = ?1", "read a rating"};
constexpr Sql kSetRating{"UPDATE profiles SET rating = ?2 WHERE id = ?1", "change a rating", true};
constexpr Sql kLastMap{"SELECT last_map FROM profiles WHERE id = ?1", "read the last map"};
constexpr Sql kSetLastMap{"UPDATE profiles SET last_map = ?2 WHERE id = ?1", "change the last map", true};

constexpr Sql kInsertMatch{
    "INSERT INTO matches (id, finished, version, record, runtime, initial_state) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id) DO NOTHING",
    "insert a match", true};
constexpr Sql kInsertSeat{"INSERT INTO match_seats (match_id, profile_id) VALUES (?1, ?2)", "seat a profile",
                          true};
// The version in the WHERE clause makes the check and the write one step: two runners holding
// the same version cannot both store theirs.
constexpr Sql kUpdateMatch{
    "UPDATE matches SET finished = ?2, version = ?3, record = ?4, runtime = ?5 "
    "WHERE id = ?1 AND version = ?6",
    "change a match", true};
constexpr Sql kMatch{"SELECT id, finished, version, record, runtime FROM matches WHERE id = ?1",
                     "read a match"};
constexpr Sql kInitialState{"SELECT initial_state FROM matches WHERE id = ?1", "read a match"};
constexpr Sql kSeated{"SELECT 1 FROM match_seats WHERE match_id = ?1 AND profile_id = ?2",
                      "read a match's seats"};
// Matches made in one millisecond keep the order they were inserted in.
constexpr Sql kUnfinishedMatches{"SELECT id FROM matches WHERE finished = 0 ORDER BY created_at, rowid",
                                 "read the unfinished matches"};
constexpr Sql kUnfinishedMatchesOf{
    "SELECT m.id FROM matches m JOIN match_seats s ON s.match_id = m.id "
    "WHERE s.profile_id = ?1 AND m.finished = 0 ORDER BY m.created_at, m.rowid",
    "read the unfinished matches"};
constexpr Sql kInsertCommand{
    "INSERT INTO match_commands (match_id, sequence, command, state) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (match_id, sequence) DO NOTHING",
    "insert a command", true};
constexpr Sql kCommands{
    "SELECT sequence, command, state FROM match_commands WHERE match_id = ?1 ORDER BY sequence",
    "read a match's commands"};

constexpr Sql kInsertHistory{
    "INSERT INTO history (profile_id, match_id, entry) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (profile_id, match_id) DO NOTHING",
    "insert a history entry", true};
constexpr Sql kHistory{
    "SELECT cursor, match_id, entry FROM history WHERE profile_id = ?1 ORDER BY cursor DESC LIMIT ?2",
    "read the history"};
constexpr Sql kHistoryBefore{
    "SELECT cursor, match_id, entry FROM history WHERE profile_id = ?1 AND cursor < ?2 "
    "ORDER BY cursor DESC LIMIT ?3",
    "read the history"};

// A clash of the id or of a live code is answered with false; any other fault still fails.
constexpr Sql kInsertLobby{
    "INSERT INTO lobbies (id, code, status, host_profile_id, version, record) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT DO NOTHING",
    "insert a lobby", true};
constexpr Sql kLiveCodeHolder{"SELECT id FROM lobbies WHERE code = ?1 AND status <> 'closed'", "read a lobby"};
constexpr Sql kUpdateLobby{
    "UPDATE lobbies SET code = ?2, status = ?3, host_profile_id = ?4, version = ?5, record = ?6 "
    "WHERE id = ?1 AND version = ?7",
    "change a lobby", true};
constexpr Sql kLobby{"SELECT id, code, status, host_profile_id, version, record FROM lobbies WHERE id = ?1",
                     "read a lobby"};
constexpr Sql kLobbyByCode{
    "SELECT id, code, status, host_profile_id, version, record FROM lobbies WHERE code = ?1 AND status <> 'closed'",
    "read a lobby"};
constexpr Sql kSeatInLobby{
    "INSERT INTO lobby_members (profile_id, lobby_id) VALUES (?1, ?2) ON CONFLICT (profile_id) DO NOTHING",
    "seat a profile in a lobby", true};
constexpr Sql kUnseatFromLobby{"DELETE FROM lobby_members WHERE profile_id = ?1", "take a profile out of a lobby",
                               true};
constexpr Sql kEmptyLobby{"DELETE FROM lobby_members WHERE lobby_id = ?1", "empty a lobby", true};
constexpr Sql kLobbyOf{"SELECT lobby_id FROM lobby_members WHERE profile_id = ?1", "read a profile's lobby"};

constexpr Sql kNextSequence{
    "INSERT INTO live_channels (channel, last_sequence) VALUES (?1, 1) "
    "ON CONFLICT (channel) DO UPDATE SET last_sequence = last_sequence + 1 RETURNING last_sequence",
    "number a live event", true};
constexpr Sql kInsertEvent{"INSERT INTO live_events (channel, sequence, text, made_at) VALUES (?1, ?2, ?3, ?4)",
                           "keep a live event", true};
constexpr Sql kEvents{
    "SELECT sequence, text FROM live_events WHERE channel = ?1 AND sequence > ?2 AND sequence <= ?3 "
    "ORDER BY sequence",
    "read live events"};
constexpr Sql kDeleteEvents{"DELETE FROM live_events WHERE made_at < ?1", "delete old live events", true};

constexpr Sql kScheduleTimer{
    "INSERT INTO timers (name, due_at) VALUES (?1, ?2) "
    "ON CONFLICT (name) DO UPDATE SET due_at = ?2, generation = generation + 1",
    "schedule a timer", true};
constexpr Sql kCancelTimer{"DELETE FROM timers WHERE name = ?1", "cancel a timer", true};
constexpr Sql kClaimTimers{
    "UPDATE timers SET owner = ?1, lease_until = ?3 WHERE name IN (SELECT name FROM ("
    "SELECT name, due_at FROM (SELECT name, due_at FROM timers WHERE owner IS NULL AND due_at <= ?2 "
    "ORDER BY due_at, name LIMIT ?4) UNION ALL "
    "SELECT name, due_at FROM (SELECT name, due_at FROM timers "
    "WHERE owner IS NOT NULL AND max(due_at, lease_until) <= ?2 ORDER BY due_at, name LIMIT ?4)) "
    "ORDER BY due_at, name LIMIT ?4) RETURNING name, due_at, generation",
    "claim timers", true};
constexpr Sql kClaimTimer{
    "UPDATE timers SET owner = ?2, lease_until = ?4 WHERE name = ?1 AND due_at <= ?3 "
    "AND (owner IS NULL OR lease_until <= ?3) RETURNING name, due_at, generation",
    "claim a timer", true};
constexpr Sql kRenewLeases{"UPDATE timers SET lease_until = ?2 WHERE owner = ?1", "renew timer leases", true};
constexpr Sql kTimerHolder{"SELECT owner, generation FROM timers WHERE name = ?1", "read a timer"};
constexpr Sql kRescheduleFinished{
    "UPDATE timers SET due_at = ?2, owner = NULL, lease_until = NULL WHERE name = ?1", "move a timer on", true};
constexpr Sql kReleaseTimer{"UPDATE timers SET owner = NULL, lease_until = NULL WHERE name = ?1",
                            "let go of a timer", true};
constexpr Sql kReleaseTimers{"UPDATE timers SET owner = NULL, lease_until = NULL WHERE owner = ?1",
                             "let go of timers", true};
constexpr Sql kFreeTimers{"UPDATE timers SET owner = NULL, lease_until = NULL WHERE owner IS NOT NULL",
                          "free the timers of a process gone", true};
constexpr Sql kNextTimerAt{
    "SELECT min(at) FROM (SELECT min(due_at) AS at FROM timers WHERE owner IS NULL UNION ALL "
    "SELECT min(max(due_at, lease_until)) FROM timers WHERE owner IS NOT NULL)",
    "read the timers"};

constexpr Sql kInsertSearch{
    "INSERT INTO matchmaking_searches (account_id, playlist_id, seeker, since, started_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (account_id) DO NOTHING",
    "insert a matchmaking search", true};
constexpr Sql kUpdateSearch{"UPDATE matchmaking_searches SET seeker = ?2 WHERE account_id = ?1",
                            "change a matchmaking search", true};
constexpr Sql kDeleteSearch{"DELETE FROM matchmaking_searches WHERE account_id = ?1",
                            "end a matchmaking search", true};
constexpr Sql kSearch{
    "SELECT account_id, playlist_id, seeker, since, started_at FROM matchmaking_searches WHERE account_id = ?1",
    "read a matchmaking search"};
constexpr Sql kSearches{
    "SELECT account_id, playlist_id, seeker, since, started_at FROM matchmaking_searches "
    "WHERE playlist_id = ?1 ORDER BY place",
    "read a matchmaking line"};
constexpr Sql kPutAnnouncement{
    "INSERT INTO matchmaking_announcements (account_id, match_id, sequence, ends_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (account_id) DO UPDATE SET match_id = excluded.match_id, sequence = excluded.sequence, "
    "ends_at = excluded.ends_at",
    "keep a matchmaking announcement", true};
constexpr Sql kTakeAnnouncement{
    "DELETE FROM matchmaking_announcements WHERE account_id = ?1 RETURNING match_id, sequence, ends_at",
    "take a matchmaking announcement", true};
constexpr Sql kAnnouncement{
    "SELECT match_id, sequence, ends_at FROM matchmaking_announcements WHERE account_id = ?1 AND ends_at > ?2",
    "read a matchmaking announcement"};
constexpr Sql kDeleteAnnouncements{"DELETE FROM matchmaking_announcements WHERE ends_at <= ?1",
                                   "delete old matchmaking announcements", true};

constexpr Sql kPutPresence{
    "INSERT INTO live_presence (channel, account_id, instance, held, seen_at) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (channel, account_id, instance) DO UPDATE SET held = excluded.held, seen_at = excluded.seen_at",
    "keep a live link's presence", true};
constexpr Sql kRefreshPresence{"UPDATE live_presence SET seen_at = ?2 WHERE instance = ?1 AND held = 1",
                               "refresh the live links' presence", true};
constexpr Sql kPresence{
    "SELECT channel, account_id, instance, held, seen_at FROM live_presence WHERE channel = ?1 AND account_id = ?2",
    "read a live link's presence"};
constexpr Sql kDeletePresence{"DELETE FROM live_presence WHERE seen_at < ?1", "delete old live link presence",
                              true};

// ---- connections --------------------------------------------------------------------------

class Connection {
public:
    // Opens the file, which exists already, with the settings every transaction relies on.
    static std::unique_ptr<Connection> open(const std::filesystem::path& file) {
        sqlite3* db = nullptr;
        const int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        auto connection = std::unique_ptr<Connection>(new Connection(db));
        if (rc != SQLITE_OK) fail(db, rc, "open the database");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyMilliseconds);
        // A reply the server sent must survive a crash or a power cut, yet an fsync per commit
        // under the write lock holds up every other writer: NORMAL leaves the WAL unsynced at
        // COMMIT, and each commit then syncs it itself (sync_wal, through GroupSync) before it
        // returns, one sync for every commit made meanwhile. Foreign keys are per connection,
        // so every connection turns them on.
        connection->exec_all("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON", "set up the connection");
        return connection;
    }

    ~Connection() {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close_v2(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }

    sqlite3_stmt* statement(const Sql& sql) {
        auto& slot = statements_[&sql];
        if (slot == nullptr) {
            const int rc = sqlite3_prepare_v3(db_, sql.text.data(), static_cast<int>(sql.text.size()),
                                              SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
            if (rc != SQLITE_OK) {
                slot = nullptr;
                statements_.erase(&sql);
                fail(db_, rc, sql.doing);
            }
        }
        return slot;
    }

    // Runs constant text of one or more statements (schema steps, pragmas); nothing is bound.
    void exec_all(std::string_view text, std::string_view doing) {
        while (!text.empty()) {
            sqlite3_stmt* statement = nullptr;
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &statement, &tail);
            if (rc != SQLITE_OK) fail(db_, rc, doing);
            text.remove_prefix(static_cast<std::size_t>(tail - text.data()));
            if (statement == nullptr) continue;  // only blanks or a comment were left
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            sqlite3_finalize(statement);
            if (rc != SQLITE_DONE) fail(db_, rc, doing);
        }
    }

    bool in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

private:
    explicit Connection(sqlite3* db) : db_(db) {}

    sqlite3* db_;
    std::unordered_map<const Sql*, sqlite3_stmt*> statements_;
};

// One run of a cached statement; the statement is reset for its next use however this ends.
class Query {
public:
    template <class... Args>
    Query(Connection& connection, const Sql& sql, const Args&... args)
        : connection_(connection), sql_(sql), statement_(connection.statement(sql)) {
        int index = 0;
        (bind(++index, args), ...);
    }
    ~Query() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // True while there is a row to read.
    bool step() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(connection_.db(), rc, sql_.doing);
    }
    void run() {
        while (step()) {
        }
    }
    int changes() const { return sqlite3_changes(connection_.db()); }

    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes == nullptr
                   ? std::string()
                   : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::optional<std::int64_t> maybe_integer(int column) const {
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
        return integer(column);
    }
    std::optional<std::string> maybe_text(int column) const {
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
        return text(column);
    }

private:
    void bind(int index, std::string_view value) {
        check(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    }
    void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
    void bind(int index, std::int64_t value) { check(sqlite3_bind_int64(statement_, index, value)); }
    void bind(int index, int value) { check(sqlite3_bind_int64(statement_, index, value)); }
    void bind(int index, const std::optional<std::int64_t>& value) {
        if (value) return bind(index, *value);
        check(sqlite3_bind_null(statement_, index));
    }
    void check(int rc) {
        if (rc != SQLITE_OK) fail(connection_.db(), rc, sql_.doing);
    }

    Connection& connection_;
    const Sql& sql_;
    sqlite3_stmt* statement_;
};

// Syncs the WAL through the connection's own handle on it, as SQLite does at COMMIT with
// synchronous = FULL; it holds every frame written to the file so far, by any connection.
void sync_wal(Connection& connection) {
    sqlite3_file* wal = nullptr;
    int rc = sqlite3_file_control(connection.db(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
    if (rc == SQLITE_OK && (wal == nullptr || wal->pMethods == nullptr)) rc = SQLITE_IOERR_FSYNC;
    if (rc == SQLITE_OK) rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) fail(connection.db(), rc, "sync the write-ahead log");
}

// Group commit. Writers commit in turn, and each then waits until the WAL holds its commit on
// disk: one waiter syncs while the others wait for that sync, or the next one, which covers
// every commit made before it began. Another transaction may read a commit before its sync
// ends; anything that depends on it is written after it and synced with it. The
// notifications of each commit go out once it is on disk, in commit order, one batch at a
// time.
class GroupSync {
public:
    using Deliver = std::function<void(const std::vector<std::string>&)>;

    // Under the write turn, just before COMMIT.
    std::uint64_t issue() {
        std::lock_guard lock(mutex_);
        in_flight_.insert(++issued_);
        return issued_;
    }
    // The COMMIT of `ticket` ended, still under the write turn; `payloads` go out once it is
    // on disk (none when it failed).
    void made(std::uint64_t ticket, std::vector<std::string> payloads) {
        {
            std::lock_guard lock(mutex_);
            in_flight_.erase(ticket);
            if (!payloads.empty()) pending_.emplace(ticket, std::move(payloads));
        }
        changed_.notify_all();
    }
    // Returns once the commit of `ticket` is on disk, syncing through `connection` when no
    // other thread is syncing; the thread that syncs then delivers the notifications of the
    // commits its sync covered. A failed sync leaves no way to know what reached the disk, so
    // from then on every commit not synced before fails.
    void wait(std::uint64_t ticket, Connection& connection, const Deliver& deliver) {
        std::unique_lock lock(mutex_);
        while (synced_ < ticket) {
            if (broken_) throw Failure("the database could not sync the write-ahead log earlier");
            if (syncing_ || made_upto() <= synced_) {
                changed_.wait(lock);
                continue;
            }
            syncing_ = true;
            const std::uint64_t target = made_upto();
            lock.unlock();
            std::exception_ptr fault;
            try {
                sync_wal(connection);
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            syncing_ = false;
            if (fault) {
                broken_ = true;
                pending_.clear();
                changed_.notify_all();
                std::rethrow_exception(fault);
            }
            synced_ = target;
            std::vector<std::string> batch;
            for (auto it = pending_.begin(); it != pending_.end() && it->first <= target; it = pending_.erase(it))
                std::move(it->second.begin(), it->second.end(), std::back_inserter(batch));
            const std::uint64_t turn = ++batches_;
            changed_.notify_all();
            // The batches go out in the order their syncs ended, each whole before the next.
            changed_.wait(lock, [&] { return delivered_ + 1 == turn; });
            lock.unlock();
            std::exception_ptr fault_of_listener;
            try {
                deliver(batch);
            } catch (...) {
                fault_of_listener = std::current_exception();
            }
            lock.lock();
            ++delivered_;
            changed_.notify_all();
            if (fault_of_listener) std::rethrow_exception(fault_of_listener);
        }
    }

private:
    // Every ticket up to this one has ended its COMMIT.
    std::uint64_t made_upto() const { return in_flight_.empty() ? issued_ : *in_flight_.begin() - 1; }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t issued_ = 0, synced_ = 0;
    std::uint64_t batches_ = 0, delivered_ = 0;
    bool syncing_ = false, broken_ = false;
    std::set<std::uint64_t> in_flight_;
    std::map<std::uint64_t, std::vector<std::string>> pending_;
};

// Moves the WAL's pages into the database on a thread of its own. SQLite's own checkpoint
// runs inside the COMMIT that fills the WAL past its mark, two fsyncs long, while that writer
// still holds the write turn and every other writer waits; a passive checkpoint beside them
// takes no write lock. Commits past the mark wake it (the WAL hook, which replaces the
// automatic checkpoint on every connection that has it).
class Checkpointer {
public:
    static constexpr int kMarkPages = 1000;  // SQLite's own default mark

    explicit Checkpointer(std::filesystem::path file) : file_(std::move(file)) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    void watch(Connection& connection) { sqlite3_wal_hook(connection.db(), &Checkpointer::committed, this); }

private:
    static int committed(void* self, sqlite3*, const char*, int pages) {
        if (pages >= kMarkPages) static_cast<Checkpointer*>(self)->ask();
        return SQLITE_OK;
    }
    void ask() {
        {
            std::lock_guard lock(mutex_);
            asked_ = true;
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }
    void run() {
        std::unique_ptr<Connection> connection;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            changed_.wait(lock, [&] { return asked_ || stopping_; });
            if (stopping_) break;
            asked_ = false;
            lock.unlock();
            try {
                if (connection == nullptr) connection = Connection::open(file_);
                // Busy (a reader still on old pages) leaves the rest to the next one.
                const int rc = sqlite3_wal_checkpoint_v2(connection->db(), "main", SQLITE_CHECKPOINT_PASSIVE,
                                                         nullptr, nullptr);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail(connection->db(), rc, "checkpoint the WAL");
            } catch (const std::exception& e) {
                engine::log::error("zorv_server::store", "the WAL could not be checkpointed: {}", e.what());
                connection.reset();
            }
            lock.lock();
        }
    }

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false, stopping_ = false;
    std::thread thread_;
};

// Who hears the notifications committed through this Store. A single server process is the
// supported SQLite set-up, so the listeners of this one object are every listener there is. The
// thread whose sync covered a batch of commits delivers their notifications (GroupSync), so
// deliveries keep commit order and never overlap.
using Listeners = ListenerSet;

// The file and its idle connections. Transactions hold it too, so one that outlives the
// Store still has somewhere to return its connection.
class Pool {
public:
    WriteTurns& gate() { return gate_; }
    Listeners& listeners() { return listeners_; }
    GroupSync& syncs() { return syncs_; }

    explicit Pool(std::filesystem::path file) : file_(std::move(file)), checkpoints_(file_) {}

    std::unique_ptr<Connection> take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
        }
        auto connection = Connection::open(file_);
        checkpoints_.watch(*connection);
        return connection;
    }
    // Also takes in a connection opened elsewhere.
    void give_back(std::unique_ptr<Connection> connection) {
        checkpoints_.watch(*connection);
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }

private:
    std::filesystem::path file_;
    // Before the connections, which point at it, so it outlives them.
    Checkpointer checkpoints_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    // This process's writers take turns here rather than in SQLite's busy handler, which sleeps
    // up to 100 ms between tries; other processes on the same file still meet that wait.
    WriteTurns gate_;
    Listeners listeners_;
    GroupSync syncs_;
};

// A connection out of the pool, given back when this ends unless it is left broken.
class Lease {
public:
    explicit Lease(std::shared_ptr<Pool> pool) : pool_(std::move(pool)), connection_(pool_->take()) {}
    ~Lease() {
        // A connection still inside a transaction here could not be rolled back: it is closed,
        // which drops what it held, rather than handed to the next caller.
        if (connection_ != nullptr && !connection_->in_transaction())
            pool_->give_back(std::move(connection_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Connection& operator*() const { return *connection_; }

private:
    std::shared_ptr<Pool> pool_;
    std::unique_ptr<Connection> connection_;
};

// ---- transactions -------------------------------------------------------------------------

Account account_from(const Query& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)};
}

zorv_server_api::Profile profile_from(const Query& row) {
    zorv_server_api::Profile p;
    p.id = row.text(0);
    p.accountId = row.text(1);
    p.handle = row.text(2);
    p.coins = static_cast<std::int32_t>(row.integer(3));
    p.primaryColor = row.text(4);
    p.secondaryColor = row.text(5);
    p.avatarBot = row.text(6);
    p.avatarMap = row.text(7);
    p.defaultAiDifficulty = row.text(8);
    p.defaultAiSquad = row.text(9);
    p.effectsVolume = static_cast<std::int32_t>(row.integer(10));
    p.musicVolume = static_cast<std::int32_t>(row.integer(11));
    p.showTutorial = row.integer(12) != 0;
    p.createdAt = row.text(13);
    p.updatedAt = row.text(14);
    return p;
}

// A squad's robots are kept as the JSON list the records write.
std::string id_list(const std::vector<std::string>& ids) { return zorv_server_api::json::write(ids); }

zorv_server_api::Squad squad_from(const Query& row) {
    zorv_server_api::Squad s;
    auto ids = zorv_server_api::json::read<std::vector<std::string>>(row.text(0));
    if (!ids) throw Failure("the database holds a squad whose robot list does not read");
    s.botDefinitionIds = std::move(*ids);
    s.createdAt = row.text(1);
    s.default_ = row.integer(2) != 0;
    s.id = row.text(3);
    s.name = row.text(4);
    s.updatedAt = row.text(5);
    return s;
}

class SqliteTx final : public Tx {
public:
    SqliteTx(std::shared_ptr<Pool> pool, Mode mode) : gate_(mode != Mode::Read ? &pool->gate() : nullptr),
                                                      listeners_(pool->listeners()), syncs_(pool->syncs()),
                                                      lease_(std::move(pool)), mode_(mode) {
        if (gate_ && !gate_->enter(writes_in_background())) gate_ = nullptr;
        try {
            Query(*lease_, mode != Mode::Read ? kBeginWrite : kBeginRead).run();
        } catch (...) {
            leave_gate();
            throw;
        }
        open_ = true;
    }
    ~SqliteTx() override {
        end();
        leave_gate();
    }
    void end() {
        if (!open_) return;
        // Never throws: a failed rollback leaves the connection in a transaction, and the lease
        // then closes it instead of pooling it.
        sqlite3_stmt* rollback = nullptr;
        try {
            rollback = (*lease_).statement(kRollback);
        } catch (const Failure&) {
            return;
        }
        sqlite3_step(rollback);
        sqlite3_reset(rollback);
    }
    SqliteTx(const SqliteTx&) = delete;
    SqliteTx& operator=(const SqliteTx&) = delete;

    void commit() override {
        if (!open_) throw Failure("cannot commit a transaction that has ended");
        if (mode_ == Mode::Read) {
            Query(*lease_, kCommit).run();
            open_ = false;
            return;
        }
        // The next writer may begin as soon as this COMMIT is made; the reply waits for the sync.
        const std::uint64_t ticket = syncs_.issue();
        try {
            Query(*lease_, kCommit).run();
        } catch (...) {
            syncs_.made(ticket, {});
            throw;
        }
        open_ = false;
        auto payloads = std::move(notifications_);
        notifications_.clear();
        syncs_.made(ticket, std::move(payloads));
        leave_gate();
        syncs_.wait(ticket, *lease_, [this](const std::vector<std::string>& batch) { listeners_.deliver(batch); });
    }
    void leave_gate() {
        if (gate_) gate_->leave();
        gate_ = nullptr;
    }

    bool insert_account(const Account& a) override {
        auto q = query(kInsertAccount, a.id, a.email, a.email_key, a.password_hash, a.created_at);
        q.run();
        return q.changes() == 1;
    }
    std::optional<Account> account_by_email_key(std::string_view email_key) override {
        auto q = query(kAccountByEmailKey, email_key);
        if (!q.step()) return std::nullopt;
        return account_from(q);
    }
    std::optional<Account> account_by_id(std::string_view id) override {
        auto q = query(kAccountById, id);
        if (!q.step()) return std::nullopt;
        return account_from(q);
    }

    void insert_sign_in(const SignIn& s) override {
        query(kInsertSignIn, s.id, s.account_id, s.created_at, s.revoked_at).run();
    }
    std::optional<SignIn> sign_in(std::string_view id) override {
        auto q = query(kSignIn, id);
        if (!q.step()) return std::nullopt;
        return SignIn{q.text(0), q.text(1), q.integer(2), q.maybe_integer(3)};
    }
    void revoke_sign_in(std::string_view id, std::int64_t at) override { query(kRevokeSignIn, id, at).run(); }

    void insert_access_token(const AccessToken& t) override {
        query(kInsertAccessToken, t.hash, t.sign_in_id, t.account_id, t.expires_at).run();
    }
    std::optional<AccessToken> access_token(std::string_view hash) override {
        auto q = query(kAccessToken, hash);
        if (!q.step()) return std::nullopt;
        return AccessToken{q.text(0), q.text(1), q.text(2), q.integer(3)};
    }
    void insert_refresh_token(const RefreshToken& t) override {
        query(kInsertRefreshToken, t.hash, t.sign_in_id, t.account_id, t.expires_at, t.used_at).run();
    }
    std::optional<RefreshToken> refresh_token(std::string_view hash) override {
        auto q = query(kRefreshToken, hash);
        if (!q.step()) return std::nullopt;
        return RefreshToken{q.text(0), q.text(1), q.text(2), q.integer(3), q.maybe_integer(4)};
    }
    // One statement, so two refreshes racing with the same token cannot both win.
    bool use_refresh_token(std::string_view hash, std::int64_t at) override {
        auto q = query(kUseRefreshToken, hash, at);
        q.run();
        return q.changes() == 1;
    }
    void delete_expired(std::int64_t now) override {
        query(kDeleteExpiredAccess, now).run();
        query(kDeleteExpiredRefresh, now).run();
        query(kDeleteEmptySignIns).run();
    }

    bool insert_profile(const zorv_server_api::Profile& p, std::string_view handle_key) override {
        auto q = query(kInsertProfile, p.id, p.accountId, p.handle, handle_key, p.coins, p.primaryColor,
                       p.secondaryColor, p.avatarBot, p.avatarMap, p.defaultAiDifficulty, p.defaultAiSquad,
                       p.effectsVolume, p.musicVolume, p.showTutorial ? 1 : 0, p.createdAt, p.updatedAt);
        q.run();
        return q.changes() == 1;
    }
    std::optional<zorv_server_api::Profile> profile(std::string_view id) override {
        auto q = query(kProfile, id);
        if (!q.step()) return std::nullopt;
        return profile_from(q);
    }
    std::optional<zorv_server_api::Profile> profile_of_account(std::string_view account_id) override {
        auto q = query(kProfileOfAccount, account_id);
        if (!q.step()) return std::nullopt;
        return profile_from(q);
    }
    bool update_profile(const zorv_server_api::Profile& p, std::string_view handle_key) override {
        {
            auto holder = query(kHandleHolder, handle_key);
            if (holder.step() && holder.text(0) != p.id) return false;
        }
        query(kUpdateProfile, p.id, p.handle, handle_key, p.primaryColor, p.secondaryColor, p.avatarBot, p.avatarMap,
              p.defaultAiDifficulty, p.defaultAiSquad, p.effectsVolume, p.musicVolume, p.showTutorial ? 1 : 0,
              p.updatedAt)
            .run();
        return true;
    }
    bool spend_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) override {
        auto q = query(kSpendCoins, profile_id, amount, updated_at);
        q.run();
        return q.changes() == 1;
    }
    bool insert_bot(std::string_view profile_id, const zorv_server_api::Bot& bot) override {
        auto q = query(kInsertBot, bot.id, profile_id, bot.definitionId, bot.grantedAt);
        q.run();
        return q.changes() == 1;
    }
    std::vector<zorv_server_api::Bot> bots(std::string_view profile_id) override {
        std::vector<zorv_server_api::Bot> out;
        auto q = query(kBots, profile_id);
        while (q.step()) out.push_back({q.text(0), q.text(1), q.text(2)});
        return out;
    }
    void insert_squad(std::string_view profile_id, const zorv_server_api::Squad& s) override {
        query(kInsertSquad, s.id, profile_id, s.name, id_list(s.botDefinitionIds), s.default_ ? 1 : 0, s.createdAt,
              s.updatedAt)
            .run();
    }
    std::vector<zorv_server_api::Squad> squads(std::string_view profile_id) override {
        std::vector<zorv_server_api::Squad> out;
        auto q = query(kSquads, profile_id);
        while (q.step()) out.push_back(squad_from(q));
        return out;
    }
    std::optional<zorv_server_api::Squad> squad(std::string_view profile_id, std::string_view id) override {
        auto q = query(kSquad, profile_id, id);
        if (!q.step()) return std::nullopt;
        return squad_from(q);
    }
    void update_squad(std::string_view profile_id, const zorv_server_api::Squad& s) override {
        query(kUpdateSquad, profile_id, s.id, s.name, id_list(s.botDefinitionIds), s.updatedAt).run();
    }
    void delete_squad(std::string_view profile_id, std::string_view id) override {
        query(kDeleteSquad, profile_id, id).run();
    }
    void set_default_squad(std::string_view profile_id, std::string_view id, std::string_view updated_at) override {
        query(kClearDefault, profile_id).run();
        query(kSetDefault, profile_id, id, updated_at).run();
    }
    void add_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) override {
        query(kAddCoins, profile_id, amount, updated_at).run();
    }
    std::int32_t rating(std::string_view profile_id) override {
        auto q = query(kRating, profile_id);
        if (!q.step()) return kStartingRating;
        return static_cast<std::int32_t>(q.integer(0));
    }
    void set_rating(std::string_view profile_id, std::int32_t rating) override {
        query(kSetRating, profile_id, rating).run();
    }
    std::optional<std::string> last_map(std::string_view profile_id) override {
        auto q = query(kLastMap, profile_id);
        if (!q.step()) return std::nullopt;
        return q.maybe_text(0);
    }
    void set_last_map(std::string_view profile_id, std::string_view map) override {
        query(kSetLastMap, profile_id, map).run();
    }

    bool insert_match(const MatchRow& row, std::string_view initial_state,
                      std::span<const std::string> profile_ids) override {
        {
            auto q = query(kInsertMatch, row.id, row.finished ? 1 : 0, row.version, row.record, row.runtime,
                           initial_state);
            q.run();
            if (q.changes() != 1) return false;
        }
        for (const auto& profile_id : profile_ids) query(kInsertSeat, row.id, profile_id).run();
        return true;
    }
    bool update_match(const MatchRow& row, std::int64_t expected_version) override {
        auto q = query(kUpdateMatch, row.id, row.finished ? 1 : 0, row.version, row.record, row.runtime,
                       expected_version);
        q.run();
        return q.changes() == 1;
    }
    std::optional<MatchRow> match(std::string_view id) override {
        auto q = query(kMatch, id);
        if (!q.step()) return std::nullopt;
        return MatchRow{q.text(0), q.integer(1) != 0, q.integer(2), q.text(3), q.text(4)};
    }
    std::optional<std::string> initial_state(std::string_view match_id) override {
        auto q = query(kInitialState, match_id);
        if (!q.step()) return std::nullopt;
        return q.text(0);
    }
    bool seated(std::string_view match_id, std::string_view profile_id) override {
        return query(kSeated, match_id, profile_id).step();
    }
    std::vector<std::string> unfinished_matches() override {
        std::vector<std::string> out;
        auto q = query(kUnfinishedMatches);
        while (q.step()) out.push_back(q.text(0));
        return out;
    }
    std::vector<std::string> unfinished_matches_of(std::string_view profile_id) override {
        std::vector<std::string> out;
        auto q = query(kUnfinishedMatchesOf, profile_id);
        while (q.step()) out.push_back(q.text(0));
        return out;
    }
    bool insert_command(std::string_view match_id, const CommandRow& row) override {
        auto q = query(kInsertCommand, match_id, row.sequence, row.command, row.state);
        q.run();
        return q.changes() == 1;
    }
    std::vector<CommandRow> commands(std::string_view match_id) override {
        std::vector<CommandRow> out;
        auto q = query(kCommands, match_id);
        while (q.step()) out.push_back({q.integer(0), q.text(1), q.text(2)});
        return out;
    }

    bool insert_history(std::string_view profile_id, std::string_view match_id,
                        std::string_view entry) override {
        auto q = query(kInsertHistory, profile_id, match_id, entry);
        q.run();
        return q.changes() == 1;
    }
    std::vector<HistoryRow> history(std::string_view profile_id, std::optional<std::int64_t> before,
                                    std::size_t limit) override {
        const auto most = row_limit(limit);
        std::vector<HistoryRow> out;
        auto read = [&out](Query&& q) {
            while (q.step()) out.push_back({q.integer(0), q.text(1), q.text(2)});
        };
        if (before)
            read(query(kHistoryBefore, profile_id, *before, most));
        else
            read(query(kHistory, profile_id, most));
        return out;
    }

    bool insert_lobby(const LobbyRow& row) override {
        auto q = query(kInsertLobby, row.id, row.code, row.status, row.host_profile_id, row.version, row.record);
        q.run();
        return q.changes() == 1;
    }
    bool update_lobby(const LobbyRow& row, std::int64_t expected_version) override {
        if (row.status != "closed") {
            auto holder = query(kLiveCodeHolder, row.code);
            if (holder.step() && holder.text(0) != row.id) return false;
        }
        auto q = query(kUpdateLobby, row.id, row.code, row.status, row.host_profile_id, row.version, row.record,
                       expected_version);
        q.run();
        return q.changes() == 1;
    }
    std::optional<LobbyRow> lobby(std::string_view id) override {
        auto q = query(kLobby, id);
        if (!q.step()) return std::nullopt;
        return lobby_from(q);
    }
    std::optional<LobbyRow> lobby_by_code(std::string_view code) override {
        auto q = query(kLobbyByCode, code);
        if (!q.step()) return std::nullopt;
        return lobby_from(q);
    }
    bool seat_in_lobby(std::string_view profile_id, std::string_view lobby_id) override {
        auto q = query(kSeatInLobby, profile_id, lobby_id);
        q.run();
        return q.changes() == 1;
    }
    void unseat_from_lobby(std::string_view profile_id) override { query(kUnseatFromLobby, profile_id).run(); }
    void empty_lobby(std::string_view lobby_id) override { query(kEmptyLobby, lobby_id).run(); }
    std::optional<std::string> lobby_of(std::string_view profile_id) override {
        auto q = query(kLobbyOf, profile_id);
        if (!q.step()) return std::nullopt;
        return q.text(0);
    }

    bool insert_search(const SearchRow& row) override {
        auto q = query(kInsertSearch, row.account_id, row.playlist_id, row.seeker, row.since, row.started_at);
        q.run();
        return q.changes() == 1;
    }
    bool update_search(std::string_view account_id, std::string_view seeker) override {
        auto q = query(kUpdateSearch, account_id, seeker);
        q.run();
        return q.changes() == 1;
    }
    bool delete_search(std::string_view account_id) override {
        auto q = query(kDeleteSearch, account_id);
        q.run();
        return q.changes() == 1;
    }
    std::optional<SearchRow> search(std::string_view account_id) override {
        auto q = query(kSearch, account_id);
        if (!q.step()) return std::nullopt;
        return search_from(q);
    }
    std::vector<SearchRow> searches(std::string_view playlist_id) override {
        std::vector<SearchRow> out;
        auto q = query(kSearches, playlist_id);
        while (q.step()) out.push_back(search_from(q));
        return out;
    }
    void put_announcement(std::string_view account_id, const AnnouncementRow& row) override {
        query(kPutAnnouncement, account_id, row.match_id, row.sequence, row.ends_at).run();
    }
    std::optional<AnnouncementRow> take_announcement(std::string_view account_id, std::int64_t now) override {
        std::optional<AnnouncementRow> out;
        auto q = query(kTakeAnnouncement, account_id);
        if (q.step() && q.integer(2) > now) out = AnnouncementRow{q.text(0), q.integer(1), q.integer(2)};
        q.run();
        return out;
    }
    std::optional<AnnouncementRow> announcement(std::string_view account_id, std::int64_t now) override {
        auto q = query(kAnnouncement, account_id, now);
        if (!q.step()) return std::nullopt;
        return AnnouncementRow{q.text(0), q.integer(1), q.integer(2)};
    }
    void delete_announcements_before(std::int64_t now) override { query(kDeleteAnnouncements, now).run(); }

    void notify(std::string_view payload) override {
        if (!open_) throw Failure("cannot notify in a transaction that has ended");
        if (mode_ == Mode::Read) throw Failure("a read transaction cannot notify");
        notifications_.emplace_back(payload);
    }
    // The write transaction holds the whole file already.
    std::optional<MatchRow> lock_match(std::string_view id) override {
        if (mode_ == Mode::Read) throw Failure("a read transaction cannot lock a match");
        return match(id);
    }
    std::int64_t append_event(std::string_view channel, std::string_view text, std::int64_t at) override {
        std::int64_t sequence = 0;
        {
            auto q = query(kNextSequence, channel);
            if (!q.step()) throw Failure("a live event got no sequence");
            sequence = q.integer(0);
            q.run();
        }
        query(kInsertEvent, channel, sequence, text, at).run();
        return sequence;
    }
    std::vector<EventRow> events(std::string_view channel, std::int64_t after, std::int64_t upto) override {
        std::vector<EventRow> out;
        auto q = query(kEvents, channel, after, upto);
        while (q.step()) out.push_back({q.integer(0), q.text(1)});
        return out;
    }
    void delete_events_before(std::int64_t at) override {
        query(kDeleteEvents, at).run();
        query(kFreePages).run();
    }

    void schedule_timer(std::string_view name, std::int64_t due_at) override {
        query(kScheduleTimer, name, due_at).run();
    }
    void cancel_timer(std::string_view name) override { query(kCancelTimer, name).run(); }
    std::vector<TimerRow> claim_timers(std::string_view owner, std::int64_t now, std::int64_t lease_until,
                                       std::size_t limit) override {
        const auto most = row_limit(limit);
        std::vector<TimerRow> out;
        auto q = query(kClaimTimers, owner, now, lease_until, most);
        while (q.step()) out.push_back({q.text(0), q.integer(1), q.integer(2)});
        sort_soonest_first(out);
        return out;
    }
    std::optional<TimerRow> claim_timer(std::string_view name, std::string_view owner, std::int64_t now,
                                        std::int64_t lease_until) override {
        auto q = query(kClaimTimer, name, owner, now, lease_until);
        if (!q.step()) return std::nullopt;
        return TimerRow{q.text(0), q.integer(1), q.integer(2)};
    }
    std::size_t renew_leases(std::string_view owner, std::int64_t lease_until) override {
        auto q = query(kRenewLeases, owner, lease_until);
        q.run();
        return static_cast<std::size_t>(q.changes());
    }
    bool finish_timer(std::string_view name, std::string_view owner, std::int64_t generation,
                      std::optional<std::int64_t> next) override {
        std::optional<std::int64_t> stored;
        {
            auto q = query(kTimerHolder, name);
            if (!q.step() || q.maybe_text(0) != std::optional<std::string>(owner)) return false;
            stored = q.integer(1);
        }
        if (*stored != generation)
            query(kReleaseTimer, name).run();
        else if (next)
            query(kRescheduleFinished, name, *next).run();
        else
            query(kCancelTimer, name).run();
        return true;
    }
    void release_timers(std::string_view owner) override { query(kReleaseTimers, owner).run(); }
    std::optional<std::int64_t> next_timer_at() override {
        auto q = query(kNextTimerAt);
        if (!q.step()) return std::nullopt;
        return q.maybe_integer(0);
    }

    void put_presence(const PresenceRow& row) override {
        query(kPutPresence, row.channel, row.account_id, row.instance, row.held ? 1 : 0, row.seen_at).run();
    }
    void refresh_presence(std::string_view instance, std::int64_t seen_at) override {
        query(kRefreshPresence, instance, seen_at).run();
    }
    std::vector<PresenceRow> presence(std::string_view channel, std::string_view account_id) override {
        std::vector<PresenceRow> out;
        auto q = query(kPresence, channel, account_id);
        while (q.step()) out.push_back({q.text(0), q.text(1), q.text(2), q.integer(3) != 0, q.integer(4)});
        return out;
    }
    void delete_presence_before(std::int64_t at) override { query(kDeletePresence, at).run(); }

private:
    static SearchRow search_from(const Query& q) {
        return {q.text(0), q.text(1), q.text(2), q.integer(3), q.text(4)};
    }
    static LobbyRow lobby_from(const Query& q) {
        return {q.text(0), q.text(1), q.text(2), q.text(3), q.integer(4), q.text(5)};
    }

    template <class... Args>
    Query query(const Sql& sql, const Args&... args) {
        if (!open_) throw Failure(fmt::format("cannot {} in a transaction that has ended", sql.doing));
        if (sql.writes && mode_ == Mode::Read)
            throw Failure(fmt::format("a read transaction cannot {}", sql.doing));
        return Query(*lease_, sql, args...);
    }

    WriteTurns* gate_;  // held from the start of a write until it ends
    Listeners& listeners_;
    GroupSync& syncs_;
    std::vector<std::string> notifications_;  // sent once the commit is on disk
    Lease lease_;
    Mode mode_;
    bool open_ = false;
};

// An exclusive lock on the database file; the system drops it with the process.
class FileLock {
public:
    explicit FileLock(int fd = -1) : fd_(fd) {}
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileLock& operator=(FileLock&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

class SqliteStore final : public Store {
public:
    SqliteStore(std::shared_ptr<Pool> pool, FileLock lock) : lock_(std::move(lock)), pool_(std::move(pool)) {}

    std::unique_ptr<Tx> begin(Mode mode) override { return std::make_unique<SqliteTx>(pool_, mode); }
    std::uint64_t listen(std::function<void(std::string_view payload)> listener) override {
        return pool_->listeners().add(std::move(listener));
    }
    void unlisten(std::uint64_t handle) override { pool_->listeners().remove(handle); }

    int schema_version() override {
        Lease lease(pool_);
        Query q(*lease, kLastStep);
        q.step();
        return static_cast<int>(q.integer(0));
    }

private:
    // Let go after the connections close: closing a descriptor of the file ends the process's
    // fcntl locks on it, SQLite's among them.
    FileLock lock_;
    std::shared_ptr<Pool> pool_;
};

// ---- opening ------------------------------------------------------------------------------

std::int64_t single_integer(Connection& connection, const Sql& sql) {
    Query q(connection, sql);
    q.step();
    return q.integer(0);
}

// Each step in its own write transaction, the last step read again inside it, so two servers
// starting on one file never apply a step twice.
std::expected<void, std::string> migrate(Connection& connection, const std::string& name) {
    {
        Query(connection, kBeginWrite).run();
        Query(connection, kStepsTable).run();
        const auto last = single_integer(connection, kLastStep);
        Query(connection, kCommit).run();
        sync_wal(connection);
        if (last > kSchemaSteps)
            return std::unexpected(fmt::format(
                "{} was made by a newer zorv-server (schema step {}; this one knows steps up to {})", name,
                last, kSchemaSteps));
    }
    for (int step = 1; step <= kSchemaSteps; ++step) {
        Query(connection, kBeginWrite).run();
        try {
            if (single_integer(connection, kLastStep) < step) {
                connection.exec_all(kSteps[step - 1], fmt::format("apply schema step {}", step));
                Query(connection, kRecordStep, step).run();
            }
            Query(connection, kCommit).run();
            sync_wal(connection);
        } catch (...) {
            if (connection.in_transaction())
                sqlite3_exec(connection.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    return {};
}

std::expected<void, std::string> check_place(const std::filesystem::path& file, const std::string& name) {
    std::error_code error;
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, error))
        return std::unexpected(fmt::format("{} cannot be opened: its folder does not exist", name));
    // The WAL and its index are files beside the database, so the folder must take new files.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::unexpected(fmt::format("{} cannot be opened: its folder is not writable", name));

    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        // Created here, not by SQLite, so that it is the owner's alone from its first byte.
        const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return std::unexpected(fmt::format("{} cannot be created", name));
        if (fd >= 0) ::close(fd);
        return {};
    }
    if (status.type() != std::filesystem::file_type::regular)
        return std::unexpected(fmt::format("{} is not a zorv-server database", name));
    if (::access(file.c_str(), R_OK) != 0) return std::unexpected(fmt::format("{} cannot be read", name));
    if (::access(file.c_str(), W_OK) != 0) return std::unexpected(fmt::format("{} cannot be written", name));
    return {};
}

// The database file itself is locked, not a name beside it: a symbolic or hard link reaches the
// same file and so the same lock. SQLite's own locks are of another kind (fcntl), which flock
// leaves alone.
std::expected<FileLock, std::string> sole_lock(const std::filesystem::path& file, const std::string& name) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(fmt::format("{} cannot be opened: it cannot be locked", name));
    FileLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno == EWOULDBLOCK)
        return std::unexpected(fmt::format(
            "{} is in use by another zorv-server; a SQLite file serves one server, so run several on one "
            "PostgreSQL database (--database postgresql://USER@HOST:PORT/NAME)",
            name));
    return std::unexpected(fmt::format("{} cannot be opened: it cannot be locked", name));
}

}  // namespace

namespace {
thread_local bool background_writes = false;
}

BackgroundWrites::BackgroundWrites() : was_(background_writes) { background_writes = true; }
BackgroundWrites::~BackgroundWrites() { background_writes = was_; }
bool writes_in_background() { return background_writes; }

std::expected<std::unique_ptr<Store>, std::string> open_sqlite(const std::filesystem::path& file, SqliteHold hold) {
    const std::string name = file.string();
    if (auto placed = check_place(file, name); !placed) return std::unexpected(placed.error());
    if (sqlite3_threadsafe() == 0)
        return std::unexpected(
            fmt::format("{} cannot be opened: this SQLite was built without threads", name));
    FileLock lock;
    if (hold == SqliteHold::Sole) {
        auto held = sole_lock(file, name);
        if (!held) return std::unexpected(held.error());
        lock = std::move(*held);
    }

    auto pool = std::make_shared<Pool>(file);
    try {
        auto connection = Connection::open(file);
        // Looked at before anything is written, so a file of some other program stays as it was.
        if (single_integer(*connection, kHasStepsTable) == 0 &&
            single_integer(*connection, kObjectCount) != 0)
            return std::unexpected(fmt::format("{} is not a zorv-server database", name));
        // WAL lets readers keep their snapshot while one writer commits; the mode is kept in the
        // file, so later connections find it set.
        if (Query mode(*connection, kWalMode); !mode.step() || mode.text(0) != "wal")
            return std::unexpected(fmt::format("{} cannot be opened: it refused the WAL journal", name));
        constexpr std::int64_t kIncremental = 2;
        if (single_integer(*connection, kVacuumMode) != kIncremental) {
            Query(*connection, kIncrementalMode).run();
            Query(*connection, kVacuum).run();
        }
        if (auto migrated = migrate(*connection, name); !migrated) return std::unexpected(migrated.error());
        // No other process can hold a lease now: the ones left are a dead process's.
        if (hold == SqliteHold::Sole) {
            Query(*connection, kBeginWrite).run();
            Query(*connection, kFreeTimers).run();
            Query(*connection, kCommit).run();
        }
        pool->give_back(std::move(connection));
    } catch (const CodedFailure& failure) {
        if (failure.code == SQLITE_NOTADB)
            return std::unexpected(fmt::format("{} is not a zorv-server database", name));
        return std::unexpected(fmt::format("{} cannot be opened: {}", name, failure.what()));
    } catch (const Failure& failure) {
        return std::unexpected(fmt::format("{} cannot be opened: {}", name, failure.what()));
    }
    return std::make_unique<SqliteStore>(std::move(pool), std::move(lock));
}

}  // namespace zorv_server::store
