/*
 * Converts playlists, and the settings files for maps and modes, to and from JSON. Each record has
 * one key table that both serialize and read_json use, so writing and reading stay in step. The
 * read_..._json functions parse a complete text and return the record or an error string, while
 * the read_json overloads read one value at the Reader's current place, which lets records nest.
 */
#include "server_records/playlist.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

using Map = MapSettingsFile;
// The key $schema is bound to the member schema, since $ is not part of a standard C++ name.
// disabledCreatures reads as an empty list when its key is absent, and an empty list is written as
// no key at all.
constexpr auto kMap = record<Map>("MapSettingsFile",
    optional("autoSize", &Map::autoSize),
    optional("creatures", &Map::creatures),
    empty_when_absent("disabledCreatures", &Map::disabledCreatures),
    optional("height", &Map::height),
    required("kind", &Map::kind),
    required("map", &Map::map),
    optional("$schema", &Map::schema),
    optional("stream", &Map::stream),
    optional("terrain", &Map::terrain),
    required("version", &Map::version),
    optional("width", &Map::width));

using Mode = ModeSettingsFile;
// kind, mode and version must be present; the other 19 entries are optional, so a file can state
// just the settings it cares about.
constexpr auto kMode = record<Mode>("ModeSettingsFile",
    optional("actWaitSeconds", &Mode::actWaitSeconds),
    optional("areaMoveRounds", &Mode::areaMoveRounds),
    optional("areaMoves", &Mode::areaMoves),
    optional("areaSize", &Mode::areaSize),
    optional("flagHomeToScore", &Mode::flagHomeToScore),
    optional("flagResetRounds", &Mode::flagResetRounds),
    optional("flagsResetWithTime", &Mode::flagsResetWithTime),
    required("kind", &Mode::kind),
    optional("maxSquadHalfStars", &Mode::maxSquadHalfStars),
    optional("minSquadHalfStars", &Mode::minSquadHalfStars),
    required("mode", &Mode::mode),
    optional("respawnRounds", &Mode::respawnRounds),
    optional("respawns", &Mode::respawns),
    optional("roundLimit", &Mode::roundLimit),
    optional("$schema", &Mode::schema),
    optional("scoreToWin", &Mode::scoreToWin),
    optional("stepResetsFlag", &Mode::stepResetsFlag),
    optional("towerEliminates", &Mode::towerEliminates),
    optional("towerHealth", &Mode::towerHealth),
    optional("turnSeconds", &Mode::turnSeconds),
    optional("upgradeWaitSeconds", &Mode::upgradeWaitSeconds),
    required("version", &Mode::version));

// Guards both tables against an entry dropped or added unnoticed: 11 keys for map settings, 22 for
// mode settings. Change the number together with the table.
static_assert(decltype(kMap)::size == 11 && decltype(kMode)::size == 22);

// All six keys are required, so a playlist lacking even its description is refused.
constexpr auto kPlaylist = record<Playlist>("Playlist",
    required("description", &Playlist::description),
    required("id", &Playlist::id),
    required("mapSettings", &Playlist::mapSettings),
    required("modeSettings", &Playlist::modeSettings),
    required("players", &Playlist::players),
    required("title", &Playlist::title));

// A text without the playlists key fails to read instead of passing as an empty list.
constexpr auto kList = record<PlaylistList>("PlaylistList",
    required("playlists", &PlaylistList::playlists));

}  // namespace

void MapSettingsFile::serialize(std::string& out) const { write_record(out, *this, kMap); }
void ModeSettingsFile::serialize(std::string& out) const { write_record(out, *this, kMode); }
void Playlist::serialize(std::string& out) const { write_record(out, *this, kPlaylist); }
void PlaylistList::serialize(std::string& out) const { write_record(out, *this, kList); }

bool read_json(Reader& in, MapSettingsFile& out) { return read_record(in, out, kMap); }
bool read_json(Reader& in, ModeSettingsFile& out) { return read_record(in, out, kMode); }
bool read_json(Reader& in, Playlist& out) { return read_record(in, out, kPlaylist); }
bool read_json(Reader& in, PlaylistList& out) { return read_record(in, out, kList); }

std::expected<MapSettingsFile, std::string> read_map_settings_file_json(std::string_view text) { return json::read<MapSettingsFile>(text); }
std::expected<ModeSettingsFile, std::string> read_mode_settings_file_json(std::string_view text) { return json::read<ModeSettingsFile>(text); }
std::expected<Playlist, std::string> read_playlist_json(std::string_view text) { return json::read<Playlist>(text); }
std::expected<PlaylistList, std::string> read_playlist_list_json(std::string_view text) { return json::read<PlaylistList>(text); }

}  // namespace zorv_server_api
