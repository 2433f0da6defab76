/*
 * Keeps the SQL of both backends as compile-time constants, each with its text or texts, a phrase
 * for what it does and whether it writes. Parameters go by number, so a number's meaning is a
 * contract with the code that binds it, and the two texts of a pair share it. Races are settled
 * inside the statements: an insert can give way to a row already there, and an update can name the
 * old value it expects, so the count of changed rows tells who won. Match, command and event rows
 * share state texts, which ties their writes together.
 */
#pragma once
// The statements both databases run, each written once with ?N placeholders; where a
// database's words differ, its own text stands beside the shared one. Those only one database
// has live in its backend. One whose words differ reads {"", doing, writes, SQLite's text,
// PostgreSQL's text}.

#include "store/sql.hpp"

namespace zorv_server::store::sql {

// ---- schema steps -------------------------------------------------------------------------
inline constexpr Sql kStepsTable{
    "", "create the schema step table", true,
    "CREATE TABLE IF NOT EXISTS schema_steps (step INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS schema_steps (step BIGINT PRIMARY KEY, applied_at TEXT NOT NULL)"};
// Asks the catalog, so it works on a database without the table, where kLastStep would fail. The
// answer is 0 or 1; on PostgreSQL a table of that name in another schema does not count.
inline constexpr Sql kHasStepsTable{
    "", "read the schema", false, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'schema_steps'",
    "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = 'schema_steps'"};
// Counts whatever the schema holds, indexes as well as tables; 0 means nothing has been made in
// it.
inline constexpr Sql kObjectCount{"", "read the schema", false, "SELECT count(*) FROM sqlite_schema",
                                  "SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                  "ON n.oid = c.relnamespace WHERE n.nspname = current_schema()"};
// max over no rows is NULL, which coalesce turns into 0: steps 1, 2 and 3 give 3, an empty table
// gives 0.
inline constexpr Sql kLastStep{"SELECT coalesce(max(step), 0) FROM schema_steps", "read the schema step"};
// Both texts store UTC with milliseconds and a closing Z, so the two databases hold the same form.
// A step recorded twice fails on the primary key instead of passing unseen.
inline constexpr Sql kRecordStep{
    "", "record a schema step", true,
    "INSERT INTO schema_steps (step, applied_at) VALUES (?1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))",
    "INSERT INTO schema_steps (step, applied_at) "
    "VALUES (?1, to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'))"};

// ---- accounts, sign-ins and tokens --------------------------------------------------------
// The unique e-mail key is the one conflict answered with false; any other one still fails.
inline constexpr Sql kInsertAccount{
    "INSERT INTO accounts (id, email, email_key, password_hash, created_at) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (email_key) DO NOTHING",
    "insert an account", true};
inline constexpr Sql kAccountByEmailKey{
    "SELECT id, email, email_key, password_hash, created_at FROM accounts WHERE email_key = ?1", "read an account"};
// Reads the same columns in the same order as kAccountByEmailKey, so a change to one list belongs
// in both.
inline constexpr Sql kAccountById{"SELECT id, email, email_key, password_hash, created_at FROM accounts WHERE id = ?1",
                                  "read an account"};

// A NULL in ?4 marks a sign-in that is not revoked; kRevokeSignIn looks for exactly that.
inline constexpr Sql kInsertSignIn{
    "INSERT INTO sign_ins (id, account_id, created_at, revoked_at) VALUES (?1, ?2, ?3, ?4)", "insert a sign-in", true};
inline constexpr Sql kSignIn{"SELECT id, account_id, created_at, revoked_at FROM sign_ins WHERE id = ?1",
                             "read a sign-in"};
// Only the first revocation counts: a second one finds revoked_at set, changes no row and leaves
// the first time in place.
inline constexpr Sql kRevokeSignIn{"UPDATE sign_ins SET revoked_at = ?2 WHERE id = ?1 AND revoked_at IS NULL",
                                   "revoke a sign-in", true};

// The row names the account beside the sign-in, so kAccessToken answers with both from one row
// without a join.
inline constexpr Sql kInsertAccessToken{
    "INSERT INTO access_tokens (hash, sign_in_id, account_id, expires_at) VALUES (?1, ?2, ?3, ?4)",
    "insert an access token", true};
// Tests neither expiry nor revocation: an expired row comes back until kDeleteExpiredAccess
// removes it, and a revoked sign-in shows only in its own row.
inline constexpr Sql kAccessToken{"SELECT hash, sign_in_id, account_id, expires_at FROM access_tokens WHERE hash = ?1",
                                  "read an access token"};
inline constexpr Sql kInsertRefreshToken{
    "INSERT INTO refresh_tokens (hash, sign_in_id, account_id, expires_at, used_at) VALUES (?1, ?2, ?3, ?4, "
    "?5)",
    "insert a refresh token", true};
// A used token still comes back, with its used_at, which tells a second use from a hash that was
// never stored.
inline constexpr Sql kRefreshToken{
    "SELECT hash, sign_in_id, account_id, expires_at, used_at FROM refresh_tokens WHERE hash = ?1",
    "read a refresh token"};
// The test and the mark are one step, so of two requests with the same token one changes a row and
// the other changes none.
inline constexpr Sql kUseRefreshToken{"UPDATE refresh_tokens SET used_at = ?2 WHERE hash = ?1 AND used_at IS NULL",
                                      "use a refresh token", true};

// The limit itself stays: with ?1 at 1000, a token that expires at 999 goes and one at 1000 is
// kept.
inline constexpr Sql kDeleteExpiredAccess{"DELETE FROM access_tokens WHERE expires_at < ?1", "delete expired tokens",
                                          true};
inline constexpr Sql kDeleteExpiredRefresh{"DELETE FROM refresh_tokens WHERE expires_at < ?1", "delete expired tokens",
                                           true};
// Finds work only after the two deletes above have taken a sign-in's last tokens. A sign-in that
// has no token yet matches too, so it and its first token have to be committed together.
inline constexpr Sql kDeleteEmptySignIns{
    "DELETE FROM sign_ins WHERE NOT EXISTS (SELECT 1 FROM access_tokens WHERE sign_in_id = sign_ins.id) "
    "AND NOT EXISTS (SELECT 1 FROM refresh_tokens WHERE sign_in_id = sign_ins.id)",
    "delete finished sign-ins", true};

// A taken handle changes no row; a clash on the id is not covered by the conflict clause and still
// fails.
inline constexpr Sql kInsertProfile{
    "INSERT INTO profiles (id, account_id, handle, handle_key, coins, primary_color, secondary_color, avatar_bot, "
    "avatar_map, default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
    "ON CONFLICT (handle_key) DO NOTHING",
    "insert a profile", true};
// Shares its column list and order with kProfileOfAccount, so both can be read the same way. The
// rating and the last map are not in it; they have statements of their own.
inline constexpr Sql kProfile{
    "SELECT id, account_id, handle, coins, primary_color, secondary_color, avatar_bot, avatar_map, "
    "default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, updated_at "
    "FROM profiles WHERE id = ?1",
    "read a profile"};
inline constexpr Sql kProfileOfAccount{
    "SELECT id, account_id, handle, coins, primary_color, secondary_color, avatar_bot, avatar_map, "
    "default_ai_difficulty, default_ai_squad, effects_volume, music_volume, show_tutorial, created_at, updated_at "
    "FROM profiles WHERE account_id = ?1",
    "read a profile"};
// Gives the holder's id, not just a yes, so a profile that asks for the handle it already has can
// be told from one that asks for another's.
inline constexpr Sql kHandleHolder{"SELECT id FROM profiles WHERE handle_key = ?1", "read a profile"};
// Leaves coins, rating and last_map out, so saving settings cannot write back an old balance over
// a concurrent change. An UPDATE has no conflict clause: a handle_key held by another profile is
// an error here, not a zero count.
inline constexpr Sql kUpdateProfile{
    "UPDATE profiles SET handle = ?2, handle_key = ?3, primary_color = ?4, secondary_color = ?5, avatar_bot = ?6, "
    "avatar_map = ?7, default_ai_difficulty = ?8, default_ai_squad = ?9, effects_volume = ?10, music_volume = ?11, "
    "show_tutorial = ?12, updated_at = ?13 WHERE id = ?1",
    "change a profile", true};
// The balance is tested and lowered in one step, so two purchases cannot both spend the same
// coins. From 100, spending 30 leaves 70, while spending 120 changes no row. A negative ?2 is
// refused because subtracting it would add coins. An unknown profile also changes no row, so the
// count alone does not tell the two apart.
inline constexpr Sql kSpendCoins{
    "UPDATE profiles SET coins = coins - ?2, updated_at = ?3 WHERE id = ?1 AND ?2 >= 0 AND coins >= ?2", "spend coins",
    true};

// Granting a robot the profile already has changes no row and keeps the first id and granted_at.
inline constexpr Sql kInsertBot{
    "INSERT INTO bots (id, profile_id, definition_id, granted_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (profile_id, definition_id) DO NOTHING",
    "grant a robot", true};
// SQLite keeps the order rows were made in as rowids, PostgreSQL as identity columns.
inline constexpr Sql kBots{"", "read the robots", false,
                           "SELECT definition_id, granted_at, id FROM bots WHERE profile_id = ?1 ORDER BY rowid",
                           "SELECT definition_id, granted_at, id FROM bots WHERE profile_id = ?1 ORDER BY made"};

// is_default is bound like the rest, so a squad inserted as the default meets the one-default
// index; an older default has to be cleared before it.
inline constexpr Sql kInsertSquad{
    "INSERT INTO squads (id, profile_id, name, bot_definition_ids, is_default, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "insert a squad", true};
inline constexpr Sql kSquads{
    "", "read the squads", false,
    "SELECT bot_definition_ids, created_at, is_default, id, name, updated_at FROM squads WHERE profile_id = ?1 "
    "ORDER BY rowid",
    "SELECT bot_definition_ids, created_at, is_default, id, name, updated_at FROM squads WHERE profile_id = ?1 "
    "ORDER BY made"};
// Takes the profile as well as the id, so another profile's squad reads as missing. The update,
// the delete and the change of default test both in the same way.
inline constexpr Sql kSquad{
    "SELECT bot_definition_ids, created_at, is_default, id, name, updated_at FROM squads "
    "WHERE profile_id = ?1 AND id = ?2",
    "read a squad"};
// Does not touch is_default: renaming or refilling a squad never moves the default, which goes
// through the two statements further down.
inline constexpr Sql kUpdateSquad{
    "UPDATE squads SET name = ?3, bot_definition_ids = ?4, updated_at = ?5 WHERE profile_id = ?1 AND id = ?2",
    "change a squad", true};
// Deleting the default squad does not pass the default on; the profile has none until kSetDefault
// names another.
inline constexpr Sql kDeleteSquad{"DELETE FROM squads WHERE profile_id = ?1 AND id = ?2", "delete a squad", true};
// Two statements: the one-default index is checked row by row, so the old default goes first.
inline constexpr Sql kClearDefault{"", "change the default squad", true,
                                   "UPDATE squads SET is_default = 0 WHERE profile_id = ?1 AND is_default = 1",
                                   "UPDATE squads SET is_default = false WHERE profile_id = ?1 AND is_default"};
// Runs after kClearDefault in the same transaction. When ?2 names no squad of this profile it
// changes no row, and the default already cleared comes back only if the transaction is rolled
// back.
inline constexpr Sql kSetDefault{
    "", "change the default squad", true,
    "UPDATE squads SET is_default = 1, updated_at = ?3 WHERE profile_id = ?1 AND id = ?2",
    "UPDATE squads SET is_default = true, updated_at = ?3 WHERE profile_id = ?1 AND id = ?2"};

// max(0, ...) in the statement: a fine can empty a balance but never take it below zero. The
// top is the largest balance a profile record carries.
inline constexpr Sql kAddCoins{
    "", "add coins", true,
    "UPDATE profiles SET coins = max(0, min(coins + ?2, 2147483647)), updated_at = ?3 WHERE id = ?1",
    "UPDATE profiles SET coins = greatest(0, least(coins + ?2, 2147483647)), updated_at = ?3 WHERE id = ?1"};
inline constexpr Sql kRating{"SELECT rating FROM profiles WHERE id = ?1", "read a rating"};
// Stores a finished value, not a difference, so a rating worked out from kRating needs the read
// and this write in one transaction, or a change made between them is lost.
inline constexpr Sql kSetRating{"UPDATE profiles SET rating = ?2 WHERE id = ?1", "change a rating", true};
inline constexpr Sql kLastMap{"SELECT last_map FROM profiles WHERE id = ?1", "read the last map"};
inline constexpr Sql kSetLastMap{"UPDATE profiles SET last_map = ?2 WHERE id = ?1", "change the last map", true};

// initial_state is written here and by no update below, which is why version 0 can always be read
// back from it. A match whose id is already stored changes no row.
inline constexpr Sql kInsertMatch{
    "INSERT INTO matches (id, finished, version, record, runtime, initial_state, state_place) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (id) DO NOTHING",
    "insert a match", true};
// Seats are rows of their own so that a profile's matches can be found with a join, as
// kUnfinishedMatchesOf does.
inline constexpr Sql kInsertSeat{"INSERT INTO match_seats (match_id, profile_id) VALUES (?1, ?2)", "seat a profile",
                                 true};
// A match row's write, and the same for a match that was and stays unfinished: setting no
// `finished` leaves the index of unfinished matches as it is, where SQLite rewrites a partial
// index's entry whenever its condition's columns are set, even to what they held.
#define ZORV_SET_MATCH "UPDATE matches SET finished = ?2, version = ?3, record = ?4, runtime = ?5, state_place = ?7 "
// Keeps the numbers of ZORV_SET_MATCH although ?2 is not set here: the statements built on it test
// finished = ?2 at their end, so both forms take the same bindings.
#define ZORV_SET_UNFINISHED "UPDATE matches SET version = ?3, record = ?4, runtime = ?5, state_place = ?7 "
// The version in the WHERE clause makes the check and the write one step: two runners holding
// the same version cannot both store theirs.
inline constexpr Sql kUpdateMatch{ZORV_SET_MATCH "WHERE id = ?1 AND version = ?6", "change a match", true};
// With ?6 = 7 and ?3 = 8, a row at version 7 moves to 8; a second runner that still holds 7 then
// changes nothing. The test on ?2 makes the skipped column safe to skip: a row whose `finished`
// differs from the bound value is left alone.
inline constexpr Sql kUpdateUnfinishedMatch{ZORV_SET_UNFINISHED "WHERE id = ?1 AND version = ?6 AND finished = ?2",
                                            "change a match", true};
// A row whose record leaves its state out (state_place) takes it from its version's command,
// or at version 0 from the first state.
#define ZORV_MATCH_ROW                                                                               \
    "SELECT m.id, m.finished, m.version, m.record, m.runtime, m.state_place, "                        \
    "CASE WHEN m.state_place IS NULL THEN NULL WHEN m.version = 0 THEN m.initial_state ELSE c.state END " \
    "FROM matches m LEFT JOIN match_commands c "                                                     \
    "ON m.state_place IS NOT NULL AND c.match_id = m.id AND c.sequence = m.version WHERE m.id = ?1"
// The last column is the state only when state_place is set: at version 5 it comes from command 5,
// at version 0 from initial_state. With state_place NULL it is NULL, as the record then holds its
// own state. The LEFT JOIN keeps the match row even when no command joins it.
inline constexpr Sql kMatch{ZORV_MATCH_ROW, "read a match"};
// A write transaction on SQLite holds the whole file already.
inline constexpr Sql kLockMatch{"", "lock a match", true, ZORV_MATCH_ROW, ZORV_MATCH_ROW " FOR UPDATE OF m"};
#undef ZORV_MATCH_ROW
// The row compared where it is kept: a state it names is its version's, which never changes.
#define ZORV_HELD_MATCH \
    "SELECT 1 FROM matches WHERE id = ?1 AND version = ?2 AND finished = ?3 AND record = ?4 AND runtime = ?5 "
// Answers with one row or none, so the stored record and runtime are compared without being sent
// back. state_place may be NULL, and `=` is never true for NULL, hence IS on SQLite and IS NOT
// DISTINCT FROM on PostgreSQL.
inline constexpr Sql kHoldsMatch{"", "read a match", false, ZORV_HELD_MATCH "AND state_place IS ?6",
                                 ZORV_HELD_MATCH "AND state_place IS NOT DISTINCT FROM ?6"};
// The same comparison made inside a write. SQLite's text is that of kHoldsMatch, with only the
// write mark differing; on PostgreSQL the matching row stays locked until the transaction ends.
inline constexpr Sql kLockHeldMatch{"", "lock a match", true, ZORV_HELD_MATCH "AND state_place IS ?6",
                                    ZORV_HELD_MATCH "AND state_place IS NOT DISTINCT FROM ?6 FOR UPDATE"};
#undef ZORV_HELD_MATCH
// The held row's check and the write in one statement: the row is stored only where it reads
// back as the held one (?6 and ?8 to ?11), as kLockHeldMatch compares it.
#define ZORV_HELD_AS "WHERE id = ?1 AND version = ?6 AND finished = ?8 AND record = ?9 AND runtime = ?10 "
// ?2 to ?5 and ?7 are the new values, ?6 and ?8 to ?11 the held ones. If any held value no longer
// fits, no row changes and nothing of the new record is stored.
inline constexpr Sql kReplaceMatch{"", "change a match", true, ZORV_SET_MATCH ZORV_HELD_AS "AND state_place IS ?11",
                                   ZORV_SET_MATCH ZORV_HELD_AS "AND state_place IS NOT DISTINCT FROM ?11"};
// As kUpdateUnfinishedMatch, for a match that was and stays unfinished.
inline constexpr Sql kReplaceUnfinishedMatch{
    "", "change a match", true, ZORV_SET_UNFINISHED ZORV_HELD_AS "AND state_place IS ?11 AND finished = ?2",
    ZORV_SET_UNFINISHED ZORV_HELD_AS "AND state_place IS NOT DISTINCT FROM ?11 AND finished = ?2"};
#undef ZORV_HELD_AS
#undef ZORV_SET_UNFINISHED
#undef ZORV_SET_MATCH
// Reads the first state whatever version the match is at, where kMatch hands it out only at
// version 0.
inline constexpr Sql kInitialState{"SELECT initial_state FROM matches WHERE id = ?1", "read a match"};
inline constexpr Sql kSeated{"SELECT 1 FROM match_seats WHERE match_id = ?1 AND profile_id = ?2",
                             "read a match's seats"};
// Matches made in one millisecond keep the order they were inserted in.
inline constexpr Sql kUnfinishedMatches{"", "read the unfinished matches", false,
                                        "SELECT id FROM matches WHERE finished = 0 ORDER BY created_at, rowid",
                                        "SELECT id FROM matches WHERE NOT finished ORDER BY made"};
// Lists in the same order as kUnfinishedMatches. The rowid is written m.rowid because both joined
// tables have one.
inline constexpr Sql kUnfinishedMatchesOf{"", "read the unfinished matches", false,
                                          "SELECT m.id FROM matches m JOIN match_seats s ON s.match_id = m.id "
                                          "WHERE s.profile_id = ?1 AND m.finished = 0 ORDER BY m.created_at, m.rowid",
                                          "SELECT m.id FROM matches m JOIN match_seats s ON s.match_id = m.id "
                                          "WHERE s.profile_id = ?1 AND NOT m.finished ORDER BY m.made"};
// A command's sequence is the match version it leads to, which is how kMatch finds its state. The
// row therefore belongs in the same transaction as the match's new version; otherwise a reader
// could meet version 8 with no command 8 and get a NULL state. A sequence already taken changes no
// row.
inline constexpr Sql kInsertCommand{
    "INSERT INTO match_commands (match_id, sequence, command, state) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (match_id, sequence) DO NOTHING",
    "insert a command", true};
inline constexpr Sql kCommandState{"SELECT state FROM match_commands WHERE match_id = ?1 AND sequence = ?2",
                                  "read a command's state"};
// Ordered by sequence, so the commands come in the order the match went through them.
inline constexpr Sql kCommands{
    "SELECT sequence, command, state FROM match_commands WHERE match_id = ?1 ORDER BY sequence",
    "read a match's commands"};

// One entry for a profile and match: storing a result again changes no row and keeps the first
// entry. The cursor is not bound here; the table gives it.
inline constexpr Sql kInsertHistory{
    "INSERT INTO history (profile_id, match_id, entry) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (profile_id, match_id) DO NOTHING",
    "insert a history entry", true};
// The first page, newest entry first; kHistoryBefore reads the pages after it.
inline constexpr Sql kHistory{
    "SELECT cursor, match_id, entry FROM history WHERE profile_id = ?1 ORDER BY cursor DESC LIMIT ?2",
    "read the history"};
// Goes on from the last cursor seen, which is itself left out. With cursors 9, 7 and 4 and two to
// a page, the first page is 9 and 7, and ?2 = 7 then gives 4. An entry added in between does not
// shift the pages, as it would with an offset.
inline constexpr Sql kHistoryBefore{
    "SELECT cursor, match_id, entry FROM history WHERE profile_id = ?1 AND cursor < ?2 "
    "ORDER BY cursor DESC LIMIT ?3",
    "read the history"};

// A clash of the id or of a live code is answered with false; any other fault still fails.
inline constexpr Sql kInsertLobby{
    "INSERT INTO lobbies (id, code, status, host_profile_id, version, record) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT DO NOTHING",
    "insert a lobby", true};
// Closed lobbies are passed over, so a code is free for a new lobby once its old one closes.
inline constexpr Sql kLiveCodeHolder{"SELECT id FROM lobbies WHERE code = ?1 AND status <> 'closed'", "read a lobby"};
// ?7 is the version the caller read and ?5 the new one: a lobby changed in the meantime has
// another version and no row is written.
inline constexpr Sql kUpdateLobby{
    "UPDATE lobbies SET code = ?2, status = ?3, host_profile_id = ?4, version = ?5, record = ?6 "
    "WHERE id = ?1 AND version = ?7",
    "change a lobby", true};
// Finds a closed lobby too, unlike kLobbyByCode, which returns the same columns for live ones
// only.
inline constexpr Sql kLobby{"SELECT id, code, status, host_profile_id, version, record FROM lobbies WHERE id = ?1",
                            "read a lobby"};
inline constexpr Sql kLobbyByCode{
    "SELECT id, code, status, host_profile_id, version, record FROM lobbies WHERE code = ?1 AND status <> 'closed'",
    "read a lobby"};
// A profile has at most one seat across all lobbies. One that is already seated changes no row,
// even if the seat is in this same lobby.
inline constexpr Sql kSeatInLobby{
    "INSERT INTO lobby_members (profile_id, lobby_id) VALUES (?1, ?2) ON CONFLICT (profile_id) DO NOTHING",
    "seat a profile in a lobby", true};
inline constexpr Sql kUnseatFromLobby{"DELETE FROM lobby_members WHERE profile_id = ?1",
                                      "take a profile out of a lobby", true};
// Seats block kSeatInLobby wherever they are, so a lobby that ends has to be emptied before its
// members can be seated in another.
inline constexpr Sql kEmptyLobby{"DELETE FROM lobby_members WHERE lobby_id = ?1", "empty a lobby", true};
inline constexpr Sql kLobbyOf{"SELECT lobby_id FROM lobby_members WHERE profile_id = ?1", "read a profile's lobby"};

// An event that names its command's row is made of that row's texts; one that names the state
// of its match's version takes it from that version's command, or at 0 from the first state.
inline constexpr Sql kEvents{
    "SELECT e.sequence, e.text, e.command_sequence, c.command, c.state, e.state_place, m.initial_state "
    "FROM live_events e "
    "LEFT JOIN match_commands c ON c.match_id = e.match_id "
    "AND c.sequence = coalesce(e.command_sequence, e.state_version) "
    "LEFT JOIN matches m ON e.state_version = 0 AND m.id = e.match_id "
    "WHERE e.channel = ?1 AND e.sequence > ?2 AND e.sequence <= ?3 ORDER BY e.sequence",
    "read live events"};
// An event made exactly at ?1 stays. After a delete, kEvents gives a reader who was further behind
// just the rows that are left; the gap shows only in their sequence numbers.
inline constexpr Sql kDeleteEvents{"DELETE FROM live_events WHERE made_at < ?1", "delete old live events", true};

// Setting a timer that exists moves its time and raises its generation but leaves owner and lease
// alone, so a holder is not pushed out. Claims return the generation, which tells a timer set anew
// from the one that was taken. PostgreSQL needs timers.generation, because the bare name could
// also mean EXCLUDED's column.
inline constexpr Sql kScheduleTimer{
    "", "schedule a timer", true,
    "INSERT INTO timers (name, due_at) VALUES (?1, ?2) "
    "ON CONFLICT (name) DO UPDATE SET due_at = ?2, generation = generation + 1",
    "INSERT INTO timers (name, due_at) VALUES (?1, ?2) "
    "ON CONFLICT (name) DO UPDATE SET due_at = EXCLUDED.due_at, generation = timers.generation + 1"};
// Removes the row whoever holds it, lease included. Scheduling the same name afterwards inserts a
// fresh row.
inline constexpr Sql kCancelTimer{"DELETE FROM timers WHERE name = ?1", "cancel a timer", true};
// On PostgreSQL, SKIP LOCKED: a claimer passes over rows another one is taking instead of waiting
// for them.
inline constexpr Sql kClaimTimers{
    "", "claim timers", true,
    "UPDATE timers SET owner = ?1, lease_until = ?3 WHERE name IN (SELECT name FROM ("
    "SELECT name, due_at FROM (SELECT name, due_at FROM timers WHERE owner IS NULL AND due_at <= ?2 "
    "ORDER BY due_at, name LIMIT ?4) UNION ALL "
    "SELECT name, due_at FROM (SELECT name, due_at FROM timers "
    "WHERE owner IS NOT NULL AND max(due_at, lease_until) <= ?2 ORDER BY due_at, name LIMIT ?4)) "
    "ORDER BY due_at, name LIMIT ?4) RETURNING name, due_at, generation",
    "WITH free AS (SELECT name, due_at FROM timers WHERE owner IS NULL AND due_at <= ?2 "
    "ORDER BY due_at, name LIMIT ?4 FOR UPDATE SKIP LOCKED), "
    "lapsed AS (SELECT name, due_at FROM timers WHERE owner IS NOT NULL "
    "AND greatest(due_at, lease_until) <= ?2 ORDER BY due_at, name LIMIT ?4 FOR UPDATE SKIP LOCKED), "
    "due AS (SELECT name, due_at FROM free UNION ALL SELECT name, due_at FROM lapsed "
    "ORDER BY due_at, name LIMIT ?4) "
    "UPDATE timers SET owner = ?1, lease_until = ?3 WHERE name IN (SELECT name FROM due) "
    "RETURNING name, due_at, generation"};
// The SET reads the row as it was: a hold whose lease is over is taken, one still running stays.
// The hold the row is left with is the claim's only when the claim took it: 0 claimed, 1 held by
// the same owner before, 2 by another.
inline constexpr Sql kScheduleAndClaim{
    "", "schedule and claim a timer", true,
    "INSERT INTO timers (name, due_at, owner, lease_until) VALUES (?1, ?3, ?2, ?4) "
    "ON CONFLICT (name) DO UPDATE SET due_at = ?3, generation = generation + 1, "
    "owner = CASE WHEN owner IS NULL OR lease_until <= ?3 THEN ?2 ELSE owner END, "
    "lease_until = CASE WHEN owner IS NULL OR lease_until <= ?3 THEN ?4 ELSE lease_until END "
    "RETURNING name, due_at, generation, "
    "CASE WHEN owner = ?2 AND lease_until = ?4 THEN 0 WHEN owner = ?2 THEN 1 ELSE 2 END",
    "INSERT INTO timers (name, due_at, owner, lease_until) VALUES (?1, ?3, ?2, ?4) "
    "ON CONFLICT (name) DO UPDATE SET due_at = EXCLUDED.due_at, generation = timers.generation + 1, "
    "owner = CASE WHEN timers.owner IS NULL OR timers.lease_until <= EXCLUDED.due_at THEN EXCLUDED.owner "
    "ELSE timers.owner END, "
    "lease_until = CASE WHEN timers.owner IS NULL OR timers.lease_until <= EXCLUDED.due_at "
    "THEN EXCLUDED.lease_until ELSE timers.lease_until END "
    "RETURNING name, due_at, generation, "
    "CASE WHEN owner = ?2 AND lease_until = ?4 THEN 0 WHEN owner = ?2 THEN 1 ELSE 2 END"};
// Moves the leases of all timers the owner still has. One that another claimer took after its
// lease ran out has a new owner and is not touched, so a late renewal cannot take it back.
inline constexpr Sql kRenewLeases{"UPDATE timers SET lease_until = ?2 WHERE owner = ?1", "renew timer leases", true};
// Clears both columns, so a due timer can be claimed at once instead of after its lease runs out.
inline constexpr Sql kReleaseTimers{"UPDATE timers SET owner = NULL, lease_until = NULL WHERE owner = ?1",
                                    "let go of timers", true};
// Follows the rule of kClaimTimers: a free timer counts from due_at, a held one from the later of
// due_at and lease_until. A free one due at 500 and a held one due at 300 with a lease to 450 give
// 450. min and least pass over the NULL of an empty side; with no timers at all the answer is
// NULL. In SQLite, max with two arguments compares values within a row, while min with one works
// across rows.
inline constexpr Sql kNextTimerAt{
    "", "read the timers", false,
    "SELECT min(at) FROM (SELECT min(due_at) AS at FROM timers WHERE owner IS NULL UNION ALL "
    "SELECT min(max(due_at, lease_until)) FROM timers WHERE owner IS NOT NULL)",
    "SELECT least((SELECT min(due_at) FROM timers WHERE owner IS NULL), "
    "(SELECT min(greatest(due_at, lease_until)) FROM timers WHERE owner IS NOT NULL))"};

// An account can search in one playlist at a time: a second search changes no row, and the first
// goes on. `place`, which orders the line, is not bound here.
inline constexpr Sql kInsertSearch{
    "INSERT INTO matchmaking_searches (account_id, playlist_id, seeker, since, started_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (account_id) DO NOTHING",
    "insert a matchmaking search", true};
// Changes the seeker alone, so the account keeps its playlist, its times and its place in line.
inline constexpr Sql kUpdateSearch{"UPDATE matchmaking_searches SET seeker = ?2 WHERE account_id = ?1",
                                   "change a matchmaking search", true};
inline constexpr Sql kDeleteSearch{"DELETE FROM matchmaking_searches WHERE account_id = ?1", "end a matchmaking search",
                                   true};
inline constexpr Sql kSearch{
    "SELECT account_id, playlist_id, seeker, since, started_at FROM matchmaking_searches WHERE account_id = ?1",
    "read a matchmaking search"};
// Gives the whole line of one playlist, ordered by `place` and not by the bound times, which may
// be equal.
inline constexpr Sql kSearches{
    "SELECT account_id, playlist_id, seeker, since, started_at FROM matchmaking_searches "
    "WHERE playlist_id = ?1 ORDER BY place",
    "read a matchmaking line"};
// An account has one announcement, and a newer one replaces it whole. Both databases accept this
// form of `excluded`, so one text serves them.
inline constexpr Sql kPutAnnouncement{
    "INSERT INTO matchmaking_announcements (account_id, match_id, sequence, ends_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (account_id) DO UPDATE SET match_id = excluded.match_id, sequence = excluded.sequence, "
    "ends_at = excluded.ends_at",
    "keep a matchmaking announcement", true};
// Reads and removes in one step, so of two takers only one gets the row. It does not look at
// ends_at: an announcement that is over but not yet deleted is still handed out, with its end
// time.
inline constexpr Sql kTakeAnnouncement{
    "DELETE FROM matchmaking_announcements WHERE account_id = ?1 RETURNING match_id, sequence, ends_at",
    "take a matchmaking announcement", true};
// Looks without taking: the row stays for kTakeAnnouncement, and one that ends at ?2 or before is
// passed over.
inline constexpr Sql kAnnouncement{
    "SELECT match_id, sequence, ends_at FROM matchmaking_announcements WHERE account_id = ?1 AND ends_at > ?2",
    "read a matchmaking announcement"};
// The exact opposite of kAnnouncement's test: at 1000, a row with ends_at 1000 is no longer shown
// and may be deleted, so no row that is still shown is lost.
inline constexpr Sql kDeleteAnnouncements{"DELETE FROM matchmaking_announcements WHERE ends_at <= ?1",
                                          "delete old matchmaking announcements", true};

// The key includes the instance, so one account can have several rows on a channel, and an
// instance overwrites only its own.
inline constexpr Sql kPutPresence{
    "INSERT INTO live_presence (channel, account_id, instance, held, seen_at) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (channel, account_id, instance) DO UPDATE SET held = excluded.held, seen_at = excluded.seen_at",
    "keep a live link's presence", true};
// Refreshes only links still held. A row that was let go keeps the time it was last written and
// grows old until kDeletePresence removes it.
inline constexpr Sql kRefreshPresence{"", "refresh the live links' presence", true,
                                      "UPDATE live_presence SET seen_at = ?2 WHERE instance = ?1 AND held = 1",
                                      "UPDATE live_presence SET seen_at = ?2 WHERE instance = ?1 AND held"};
// Returns the rows of all instances, held or not, so the account is present if any one of them is
// held and recent enough.
inline constexpr Sql kPresence{
    "SELECT channel, account_id, instance, held, seen_at FROM live_presence WHERE channel = ?1 AND account_id = ?2",
    "read a live link's presence"};
// Also removes held rows that are no longer refreshed, such as those of an instance that stopped,
// so the limit has to lie further back than the time between two refreshes.
inline constexpr Sql kDeletePresence{"DELETE FROM live_presence WHERE seen_at < ?1", "delete old live link presence",
                                     true};

}  // namespace zorv_server::store::sql
