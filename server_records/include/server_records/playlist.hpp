#pragma once
// Matchmaking playlists and the server's copies of the two settings files they carry. The
// copies share the files' keys, so writing one gives a text that the settings-file reader
// takes key for key; they are never validated here.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

// The map settings of a playlist. `$schema` sorts as "schema".
struct MapSettingsFile {
    std::optional<bool> autoSize;
    std::optional<std::int32_t> creatures;
    std::vector<std::string> disabledCreatures;  // absent reads empty; empty is not written
    std::optional<std::int32_t> height;
    std::string kind;
    std::string map;  // a map wire name or "random"
    std::optional<std::string> schema;  // key "$schema"
    std::optional<std::string> stream;
    std::optional<std::string> terrain;
    std::int32_t version = 0;
    std::optional<std::int32_t> width;
    friend bool operator==(const MapSettingsFile&, const MapSettingsFile&) = default;
    void serialize(std::string& out) const;
};

// The mode settings of a playlist, keys in alphabetical order. `$schema` sorts as "schema".
struct ModeSettingsFile {
    std::optional<std::int32_t> actWaitSeconds;
    std::optional<std::int32_t> areaMoveRounds;
    std::optional<bool> areaMoves;
    std::optional<std::int32_t> areaSize;
    std::optional<bool> flagHomeToScore;
    std::optional<std::int32_t> flagResetRounds;
    std::optional<bool> flagsResetWithTime;
    std::string kind;
    std::optional<std::int32_t> maxSquadHalfStars;
    std::optional<std::int32_t> minSquadHalfStars;
    std::string mode;  // a mode wire name or "random"
    std::optional<std::int32_t> respawnRounds;
    std::optional<bool> respawns;
    std::optional<std::int32_t> roundLimit;
    std::optional<std::string> schema;  // key "$schema"
    std::optional<std::int32_t> scoreToWin;
    std::optional<bool> stepResetsFlag;
    std::optional<bool> towerEliminates;
    std::optional<std::int32_t> towerHealth;
    std::optional<std::int32_t> turnSeconds;
    std::optional<std::int32_t> upgradeWaitSeconds;
    std::int32_t version = 0;
    friend bool operator==(const ModeSettingsFile&, const ModeSettingsFile&) = default;
    void serialize(std::string& out) const;
};

struct Playlist {
    std::string description;
    std::string id;  // what matchmaking requests name as `playlistId`
    MapSettingsFile mapSettings;
    ModeSettingsFile modeSettings;
    std::int32_t players = 0;
    std::string title;
    friend bool operator==(const Playlist&, const Playlist&) = default;
    void serialize(std::string& out) const;
};

struct PlaylistList {
    std::vector<Playlist> playlists;
    friend bool operator==(const PlaylistList&, const PlaylistList&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, MapSettingsFile& out);
bool read_json(json::Reader& in, ModeSettingsFile& out);
bool read_json(json::Reader& in, Playlist& out);
bool read_json(json::Reader& in, PlaylistList& out);

std::expected<MapSettingsFile, std::string> read_map_settings_file_json(std::string_view text);
std::expected<ModeSettingsFile, std::string> read_mode_settings_file_json(std::string_view text);
std::expected<Playlist, std::string> read_playlist_json(std::string_view text);
std::expected<PlaylistList, std::string> read_playlist_list_json(std::string_view text);

}  // namespace zorv_server_api
