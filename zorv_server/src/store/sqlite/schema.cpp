// SQLite's schema steps, in SQLite's words.

#include "store/sqlite/schema.hpp"

#include <iterator>

#include "zorv_server/store/store.hpp"

namespace zorv_server::store::sqlite {
namespace {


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
    // 9: a match command's live event names its command's row instead of holding a third copy
    // of the state.
    R"sql(
ALTER TABLE live_events ADD COLUMN match_id TEXT;
ALTER TABLE live_events ADD COLUMN command_sequence INTEGER;
)sql",
    // 10: an event of a match's record names the state of its version (its command's row, or the
    // first state at 0) instead of holding another copy; state_place is where it stood.
    R"sql(
ALTER TABLE live_events ADD COLUMN state_version INTEGER;
ALTER TABLE live_events ADD COLUMN state_place INTEGER;
)sql",
    // 11: so does a match's row, its record left without the state where state_place says.
    R"sql(
ALTER TABLE matches ADD COLUMN state_place INTEGER;
)sql",
    // 12: no statement reads the timers by due time alone, and every write of a timer's time
    // would keep the index.
    R"sql(
DROP INDEX timers_by_due;
)sql",
    // 13: a live event is numbered from its channel's newest one and pruned in the order the
    // rows were made; live_channels keeps the last number of a channel pruned, no longer each.
    R"sql(
DROP INDEX live_events_by_age;
)sql",
};
static_assert(std::size(kSteps) == kSchemaSteps, "kSchemaSteps counts the entries of kSteps");

}  // namespace

std::span<const std::string_view> schema_steps() { return kSteps; }

}  // namespace zorv_server::store::sqlite
