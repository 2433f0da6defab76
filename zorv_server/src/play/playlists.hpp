#pragma once
// Playlists: the kinds of match matchmaking fills, kept as one table. Each carries its board and
// rules as copies of the map and mode settings files, and a match of the playlist is built from
// those copies read and validated exactly as the client reads them for its preview, so what the
// matchmaking page shows is what is played.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "server_records/playlist.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/api/routes.hpp"

namespace zorv_server::playlists {

// One row of the table. Settings left none are left to the settings files' own defaults.
struct Row {
    std::string_view id;
    std::string_view title;
    std::string_view description;
    std::int32_t players;                           // squads in a match
    std::string_view map;                           // a map wire name or "random"
    std::string_view mode;                          // a mode wire name or "random"
    std::optional<std::int32_t> width{}, height{};  // none: the board sizes itself for the squads
    std::string_view stream = "random";
    std::string_view terrain = "light";
    std::int32_t creatures = 2;
    std::optional<std::int32_t> score_to_win{};
    std::int32_t round_limit = 15;
    std::optional<bool> respawns{};
    std::int32_t turn_seconds = 60;
    std::int32_t act_wait_seconds = 30;
    std::int32_t upgrade_wait_seconds = 45;
};

std::span<const Row> table();
// The row with that id, or null.
const Row* find(std::string_view id);
// The record the client reads.
zorv_server_api::Playlist record(const Row& row);

// The rules and board of a playlist's match, from its copies validated as settings files.
struct Rules {
    std::size_t squads = 2;
    zorv_rules::rules::ModeChoice mode;
    zorv_rules::rules::MapChoice map;
    zorv_rules::wire::SettingsFields fields;  // the mode file's, with the map file's creatures
    zorv_rules::wire::BoardChoices board;
    std::int8_t width = 0, height = 0;  // the recommended side when the board sizes itself
    std::int32_t turn_seconds = 0, act_wait_seconds = 0, upgrade_wait_seconds = 0;
};
// The sentence of the first check that fails, as the client's preview would show it.
std::expected<Rules, std::string> rules_of(const zorv_server_api::Playlist& playlist);

// A seeded match of the playlist with one squad of kinds per seat; a random map or mode is
// drawn from the seed. Canonical as the wire carries it.
std::expected<zorv_rules::rules::Match, std::string> build(
    const Rules& rules, std::uint64_t seed, std::span<const std::array<zorv_rules::rules::Kind, 3>> squads);

Reply list(Call& call);  // GET /v1/api/playlists

}  // namespace zorv_server::playlists
