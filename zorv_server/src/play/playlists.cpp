/*
 * Serves a fixed table of playlists and turns a playlist into a playable match. A table row first
 * becomes a wire playlist carrying two settings files, one for the map and one for the mode.
 * Reading it back as Rules passes both through the settings-file parser and validation, and a seed
 * with the squads then makes the match from those Rules. A random map or mode stays open in the
 * Rules and is drawn only when the match is built. Refused input comes back as an error text.
 */
#include "play/playlists.hpp"

#include <algorithm>
#include <stdexcept>

#include "server_records/json.hpp"
#include "zorv_rules/rules/random.hpp"
#include "zorv_rules/settings_file.hpp"

namespace zorv_server::playlists {

namespace api = zorv_server_api;
namespace files = zorv_rules::settings_file;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;

namespace {

// Every mode at least once, two to four squads; the clock runs in each, as players wait on
// one another.
constexpr Row kPlaylists[] = {
    {.id = "duel",
     .title = "Duel",
     .description = "One squad against another: the last one standing wins.",
     .players = 2,
     .map = "evergreen_forest",
     .mode = "elimination",
     .width = 8,
     .height = 8},
    {.id = "flag_run",
     .title = "Flag Run",
     .description = "Two squads, two flags: carry the other side's flag home.",
     .players = 2,
     .map = "volcanic_edge",
     .mode = "capture_the_flag",
     .width = 10,
     .height = 8},
    {.id = "brawl",
     .title = "Four-Way Brawl",
     .description = "Four squads, every one for itself, until one is left.",
     .players = 4,
     .map = "wild_tundra",
     .mode = "elimination",
     .creatures = 3},
    {.id = "hold_the_zone",
     .title = "Hold the Zone",
     .description = "Three squads fight over a capture area that moves.",
     .players = 3,
     .map = "void_stage",
     .mode = "area_capture"},
    {.id = "payload_push",
     .title = "Payload Push",
     .description = "Two squads push the payload towards the other side.",
     .players = 2,
     .map = "evergreen_forest",
     .mode = "payload",
     .width = 10,
     .height = 8},
    {.id = "tower_siege",
     .title = "Tower Siege",
     .description = "Two squads, two towers, a map drawn at random: bring the other tower down.",
     .players = 2,
     .map = "random",
     .mode = "tower_defense",
     .width = 9,
     .height = 9,
     .terrain = "heavy"},
};

// Stands in for a negative player count only; zero is passed on as it is.
constexpr std::size_t kFallbackSquads = 2;
// A draw modulo these is cast straight to the enum, giving maps 0 to 3 and modes 0 to 4, so a
// value added beyond them is not drawn until its count is raised.
constexpr std::uint64_t kMaps = 4, kModes = 5;  // for a random draw

// Goes through JSON text, so a wire copy meets the same parsing and validation as a settings file.
// Copy and File are linked only by that text, so their field names and forms must agree. The first
// step to fail gives the error.
template <class File, class Copy>
std::expected<File, std::string> as_settings_file(const Copy& copy) {
    std::string json;
    copy.serialize(json);
    const auto document = files::Document::parse(json);
    if (!document) return std::unexpected(document.error());
    const auto file = File::from_json_value(*document);
    if (!file) return std::unexpected(file.error());
    return file->validated();
}

// A choice without a value is a random map, not known until build() draws it. Its fields are then
// checked with Evergreen Forest in the map's place, and the resulting board is used whichever map
// is drawn.
std::expected<wire::BoardChoices, std::string> board_of(rules::MapChoice choice,
                                                        const wire::BoardFields& fields) {
    if (!choice.value) return fields.for_random_map().board(rules::Map::EvergreenForest);
    return fields.board(*choice.value);
}

// Sends the match through its wire state and back, so the server plays the same match that a
// reader of the state rebuilds.
rules::Match canonical(const rules::Match& m) {
    auto back = wire::from_state(wire::to_state(m));
    // A state the rules just made always reads back; a miss is a fault of the rules' wire form.
    if (!back) throw std::logic_error("a new match does not read back from its state: " + back.error());
    return std::move(*back);
}

}  // namespace

std::span<const Row> table() { return kPlaylists; }

// Null for an unknown id; otherwise a pointer into the constant table, which the caller may keep
// but does not own.
const Row* find(std::string_view id) {
    const auto found =
        std::find_if(std::begin(kPlaylists), std::end(kPlaylists), [&](const Row& r) { return r.id == id; });
    return found == std::end(kPlaylists) ? nullptr : found;
}

api::Playlist record(const Row& row) {
    api::Playlist p;
    p.id = std::string(row.id);
    p.title = std::string(row.title);
    p.description = std::string(row.description);
    p.players = row.players;

    api::MapSettingsFile& map = p.mapSettings;
    // The schema and kind texts come from the classes rules_of() reads with, so what is written
    // here and what is accepted there stay in step.
    map.schema = std::string(files::MapSettingsFile::schema_id());
    map.kind = std::string(files::kind_text(files::SettingsFileKind::Map));
    map.version = 1;
    map.map = std::string(row.map);
    // Only a row with both sides set fixes the size; otherwise rules_of() keeps the recommended
    // square.
    map.autoSize = !(row.width && row.height);
    map.width = row.width;
    map.height = row.height;
    map.stream = std::string(row.stream);
    map.terrain = std::string(row.terrain);
    map.creatures = row.creatures;

    api::ModeSettingsFile& mode = p.modeSettings;
    mode.schema = std::string(files::ModeSettingsFile::schema_id());
    mode.kind = std::string(files::kind_text(files::SettingsFileKind::Mode));
    mode.version = 1;
    mode.mode = std::string(row.mode);
    mode.scoreToWin = row.score_to_win;
    mode.roundLimit = row.round_limit;
    mode.respawns = row.respawns;
    mode.turnSeconds = row.turn_seconds;
    mode.actWaitSeconds = row.act_wait_seconds;
    mode.upgradeWaitSeconds = row.upgrade_wait_seconds;
    return p;
}

// Checks the mode file before the map file and returns the first error alone, so a playlist wrong
// in both reports its mode.
std::expected<Rules, std::string> rules_of(const api::Playlist& playlist) {
    const auto mode_file = as_settings_file<files::ModeSettingsFile>(playlist.modeSettings);
    if (!mode_file) return std::unexpected(mode_file.error());
    const auto map_file = as_settings_file<files::MapSettingsFile>(playlist.mapSettings);
    if (!map_file) return std::unexpected(map_file.error());

    Rules out;
    // A cast of -1 would give an enormous unsigned count, so negatives are caught first.
    out.squads = playlist.players < 0 ? kFallbackSquads : static_cast<std::size_t>(playlist.players);
    const auto mode = mode_file->parsed_mode();
    if (!mode) return std::unexpected(mode.error());
    const auto map = map_file->parsed_map();
    if (!map) return std::unexpected(map.error());
    out.mode = *mode;
    out.map = *map;
    out.fields = mode_file->settings_fields();
    // The preview reads the rules before the creatures join them; both must pass.
    const auto settings =
        out.fields.settings_for(*mode, mode->value.value_or(rules::Mode::Elimination), out.squads);
    // Only the check counts here, with Elimination in place of a random mode. build() makes the
    // settings again, creatures included, once the mode is fixed, and can still fail there.
    if (!settings) return std::unexpected(settings.error());
    out.fields.creatures = map_file->creatures;
    const auto board = board_of(*map, map_file->board_fields());
    if (!board) return std::unexpected(board.error());
    out.board = *board;

    const auto side = static_cast<std::int8_t>(rules::Size::recommended(out.squads));
    out.width = out.height = side;
    // The square gives way only when auto_size is false and both sides are present: flag_run
    // becomes 10 wide and 8 high.
    if (map_file->auto_size == false && map_file->width && map_file->height) {
        out.width = *map_file->width;
        out.height = *map_file->height;
    }
    // Waits the mode file leaves out get these values, not those of play::Timing. Zero means no
    // turn clock, as the runner starts one only for a positive turnSeconds.
    out.turn_seconds = static_cast<std::int32_t>(mode_file->turn_seconds.value_or(0));
    out.act_wait_seconds = static_cast<std::int32_t>(mode_file->act_wait_seconds.value_or(4));
    out.upgrade_wait_seconds = static_cast<std::int32_t>(mode_file->upgrade_wait_seconds.value_or(120));
    return out;
}

std::expected<rules::Match, std::string> build(const Rules& r, std::uint64_t seed,
                                               std::span<const std::array<rules::Kind, 3>> squads) {
    // Draws of their own, apart from the board generator's streams.
    rules::SplitMix64 draws{seed ^ 0x5be0cd19137e2179ull};
    // Map before mode, and a fixed choice uses no draw: with both random the mode takes the second
    // number, with a fixed map the first. Changing this order changes the match a seed gives. A
    // draw of 10 picks map 2, or mode 0.
    const rules::Map map = r.map.value ? *r.map.value : static_cast<rules::Map>(draws.next() % kMaps);
    const rules::Mode mode = r.mode.value ? *r.mode.value : static_cast<rules::Mode>(draws.next() % kModes);
    const auto settings = r.fields.settings_for(rules::ModeChoice::one(mode), mode, r.squads);
    if (!settings) return std::unexpected(settings.error());
    rules::Match m = rules::Match::generate(map, r.width, r.height, seed, r.squads, *settings, r.board);
    m = rules::Match::with_mode(rules::Match::with_squads(std::move(m), squads), mode);
    return canonical(m);
}

// Reads nothing from the call: the answer is the whole table, in table order, built anew each
// time.
Reply list(Call&) {
    api::PlaylistList out;
    for (const auto& row : kPlaylists) out.playlists.push_back(record(row));
    return Response::json(api::json::write(out));
}

}  // namespace zorv_server::playlists
