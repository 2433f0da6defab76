// PostgreSQL's schema steps: the same steps as SQLite's, in PostgreSQL's words. The identity
// columns keep the order rows were made in, which SQLite reads from its rowids. Every text is
// BYTEA: the store keeps any bytes, which a TEXT column in UTF-8 would refuse.

#include "store/postgres/schema.hpp"

#include <iterator>

#include "zorv_server/store/store.hpp"

namespace zorv_server::store::postgres {
namespace {

// Step N is kSteps[N - 1]. A step is never edited once released: a change is a new step.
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
    // 9
    R"sql(
ALTER TABLE live_events ADD COLUMN match_id BYTEA, ADD COLUMN command_sequence BIGINT;
)sql",
    // 10
    R"sql(
ALTER TABLE live_events ADD COLUMN state_version BIGINT, ADD COLUMN state_place BIGINT;
)sql",
    // 11
    R"sql(
ALTER TABLE matches ADD COLUMN state_place BIGINT;
)sql",
    // 12
    R"sql(
DROP INDEX timers_by_due;
)sql",
    // 13: SQLite's numbering of its live events; here live_channels still counts every one,
    // for the writers that share the database at once.
    R"sql(
SELECT 1;
)sql",
};
static_assert(std::size(kSteps) == kSchemaSteps, "kSchemaSteps counts the entries of kSteps");

}  // namespace

std::span<const std::string_view> schema_steps() { return kSteps; }

}  // namespace zorv_server::store::postgres
