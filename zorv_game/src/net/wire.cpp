/*
 * Translates a match's setup between the server's lobby, with its text names and int32 numbers,
 * the typed rules values, and the settings files. Views of a lobby are lenient: what cannot be
 * read falls back to a default. Playlists and settings files are strict, and the first failure is
 * handed back as the error. The way out passes through the int32 helpers, the way in through count
 * and the byte helpers, so absent and out-of-range numbers are settled there. Nothing is kept
 * between calls; the reset functions alone change the lobby they are given.
 */
#include "zorv_game/net/wire.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

#include "engine/check.hpp"

namespace zorv_game::net::wire {

namespace {

namespace rules = zorv_rules::rules;
namespace rw = zorv_rules::wire;
namespace files = zorv_rules::settings_file;
using zorv_server_api::Lobby;
using zorv_server_api::LobbyUpdate;

// Used both for a lobby whose map id cannot be read and as the base that board_of builds random
// boards on, so a change here reaches both.
constexpr rules::Map kFallbackMap = rules::Map::EvergreenForest;
constexpr std::int8_t kFallbackSide = 6;
// Taken only when a playlist's player count is negative; a count of 0 is kept as 0.
constexpr std::size_t kFallbackSquads = 2;
constexpr std::uint64_t kDefaultCreatures = 2;

// The lobby's timing and rating defaults, which no rules value holds.
constexpr std::int32_t kDefaultActWait = 4;
constexpr std::int32_t kDefaultUpgradeWait = 120;

// Absent rather than wrapped: 200 is refused here, where a bare cast would turn it into -56.
// Negative values down to -128 pass.
std::optional<std::int8_t> signed_byte(std::int32_t value) {
    if (value < std::numeric_limits<std::int8_t>::min() || value > std::numeric_limits<std::int8_t>::max())
        return std::nullopt;
    return static_cast<std::int8_t>(value);
}

std::optional<std::uint8_t> unsigned_byte(std::optional<std::int32_t> value) {
    if (!value) return std::nullopt;
    // A failure to narrow becomes an absent value, so an area size that does not fit reads like
    // one that was not sent.
    const auto narrowed = rw::narrow<std::uint8_t>(*value, "areaSize");
    if (!narrowed) return std::nullopt;
    return *narrowed;
}

// A negative count is absent.
std::optional<std::uint32_t> count(std::int32_t value) {
    if (value < 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// A validated count always fits the wire's int32; anything else is a broken invariant.
std::int32_t int32(std::uint64_t value) {
    engine::ensure(value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()),
                   "a match's numbers fit the contract's int32");
    return static_cast<std::int32_t>(value);
}

// Keeps absent as absent, so an update leaves the field out instead of sending 0. Optionals of
// narrower unsigned types convert to this parameter too.
std::optional<std::int32_t> int32(std::optional<std::uint64_t> value) {
    if (!value) return std::nullopt;
    return int32(*value);
}

// Random boards are built as map 0's, with no creature left out.
rw::Parsed<rw::BoardChoices> board_of(rules::MapChoice choice, const rw::BoardFields& fields) {
    if (!choice.value) return fields.for_random_map().board(kFallbackMap);
    return fields.board(*choice.value);
}

// The lobby's rule fields from a rules value; none of score or round limit is 0.
void write_rules(Lobby& lobby, const rules::Settings& settings) {
    // areaSize and scoreToWinAuto are not written here; a caller has to set them itself, as
    // reset_mode_settings and preview both do.
    lobby.scoreToWin = int32(settings.score_to_win.value_or(0));
    lobby.roundLimit = int32(settings.round_limit.value_or(0));
    lobby.respawns = settings.respawns;
    lobby.respawnRounds = int32(settings.respawn_rounds);
    lobby.stepResetsFlag = settings.step_resets_flag;
    lobby.flagsResetWithTime = settings.flags_reset_with_time;
    lobby.flagResetRounds = int32(settings.flag_reset_rounds);
    lobby.flagHomeToScore = settings.flag_home_to_score;
    lobby.areaMoves = settings.area_moves;
    lobby.areaMoveRounds = int32(settings.area_move_rounds);
    lobby.towerHealth = int32(settings.tower_health);
    lobby.towerEliminates = settings.tower_eliminates;
}

// Only an unreadable mode name becomes Elimination; a random choice stays random, which
// mode_settings_file relies on.
rules::ModeChoice mode_choice_of(const Lobby& lobby) {
    const auto choice = rw::parse_mode_choice(lobby.mode);
    return choice ? *choice : rules::ModeChoice::one(rules::Mode::Elimination);
}

std::string text(std::string_view name) { return std::string(name); }

// Goes through JSON text so that a playlist's settings pass the same parsing and validation as a
// settings document. The first step to fail supplies the error.
template <class File, class Copy>
Result<File> as_settings_file(const Copy& copy) {
    std::string json;
    copy.serialize(json);
    const auto document = files::Document::parse(json);
    if (!document) return std::unexpected(document.error());
    const auto file = File::from_json_value(*document);
    if (!file) return std::unexpected(file.error());
    return file->validated();
}

// A whole number of exactly the bytes given, with an optional sign.
std::optional<std::int64_t> whole(std::string_view digits) {
    const bool plus = !digits.empty() && digits.front() == '+';
    if (plus) digits.remove_prefix(1);
    // from_chars takes a minus but no plus, hence the stripping above. The second test refuses
    // "+-5", which would otherwise be read as -5 once its plus is gone.
    if (digits.empty() || (plus && digits.front() == '-')) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first byte it cannot use, so "1x" is caught only by
    // comparing the end. A number past int64 comes back as an error.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> field(std::string_view text, std::size_t from, std::size_t length) {
    // Checked first because substr would shorten a field that runs past the end, and would throw
    // if the start lay beyond it.
    if (text.size() < from + length) return std::nullopt;
    return whole(text.substr(from, length));
}

// Days since 1970-01-01 in the proleptic Gregorian calendar. The fields are not range-checked:
// a month or day past its range runs on into the next year or month.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    using namespace std::chrono;
    // Month arithmetic carries into the year, and the day is added as a plain count from the first
    // of the month. For 2023, month 14, day 30, January 2023 plus 13 months is February 2024, and
    // 29 days after its first is 1 March 2024.
    const year_month first = year_month{std::chrono::year{static_cast<int>(year)}, January} + months{month - 1};
    return (sys_days{first / 1d} + days{day - 1}).time_since_epoch().count();
}

}  // namespace

// ---- lobby views --------------------------------------------------------------------------

std::pair<std::int8_t, std::int8_t> LobbyExt::board_size(const Lobby& lobby) {
    // Each side falls back by itself: a width of 300 with a height of 8 gives 6 by 8. Only the
    // signed byte's range is tested, so 0 passes through.
    return {signed_byte(lobby.map.width).value_or(kFallbackSide),
            signed_byte(lobby.map.height).value_or(kFallbackSide)};
}

// The result has no value for a random map, so callers must test it before use. An unreadable id
// becomes a definite map, not a random one.
rules::MapChoice LobbyExt::map_choice(const Lobby& lobby) {
    const auto choice = rw::parse_map_choice(lobby.map.id);
    return choice ? *choice : rules::MapChoice::one(kFallbackMap);
}

// True when the profile is the host and each seat is either an AI's or a player seat with this
// same profile id. A player seat with a different profile id, or a seat of another kind, makes it
// false. A lobby without seats passes, since all_of holds for an empty list.
bool LobbyExt::hosted_alone(const Lobby& lobby, std::string_view profile_id) {
    if (lobby.hostProfileId != profile_id) return false;
    return std::ranges::all_of(lobby.seats, [&](const zorv_server_api::Seat& seat) {
        if (seat.kind == zorv_server_api::wire_text(zorv_server_api::SeatKind::Ai)) return true;
        return seat.kind == zorv_server_api::wire_text(zorv_server_api::SeatKind::Player) &&
               seat.profileId == profile_id;
    });
}

rw::BoardChoices LobbyExt::board(const Lobby& lobby) {
    const rw::BoardFields fields{lobby.disabledCreatures, lobby.stream, lobby.terrain};
    // When board_of fails, the whole set is replaced by defaults, not just the field that could
    // not be read.
    return board_of(map_choice(lobby), fields).value_or(rw::BoardChoices{});
}

rules::Settings LobbyExt::settings(const Lobby& lobby, std::size_t squads) {
    const auto raw = rw::parse_mode_choice(lobby.mode);
    // A random or unreadable mode takes Elimination as its concrete mode, because defaults and
    // limits need one. The choice passed on further down still says random if the lobby did.
    const rules::Mode mode = raw && raw->value ? *raw->value : rules::Mode::Elimination;
    const auto defaults = rules::Settings::defaults(mode, squads);
    rw::SettingsFields fields;
    // Negative numbers are left absent here and in the count calls below, while 0 is passed on as
    // a real 0.
    if (lobby.creatures >= 0) fields.creatures = static_cast<std::uint64_t>(lobby.creatures);
    fields.score_to_win = count(lobby.scoreToWin);
    fields.round_limit = count(lobby.roundLimit);
    fields.respawns = lobby.respawns;
    fields.respawn_rounds = count(lobby.respawnRounds);
    fields.area_size = unsigned_byte(lobby.areaSize);
    fields.step_resets_flag = lobby.stepResetsFlag;
    fields.flags_reset_with_time = lobby.flagsResetWithTime;
    fields.flag_reset_rounds = count(lobby.flagResetRounds);
    fields.flag_home_to_score = lobby.flagHomeToScore;
    fields.area_moves = lobby.areaMoves;
    fields.area_move_rounds = count(lobby.areaMoveRounds);
    fields.tower_health = count(lobby.towerHealth);
    fields.tower_eliminates = lobby.towerEliminates;
    const auto choice = raw ? *raw : rules::ModeChoice::one(mode);
    // All or nothing: if the fields do not make valid settings, the lobby's other rule values are
    // dropped too and the mode's plain defaults are returned.
    return fields.settings_for(choice, mode, squads).value_or(defaults);
}

files::MapSettingsFile LobbyExt::map_settings_file(const Lobby& lobby) {
    const auto choice = map_choice(lobby);
    // Starts from the defaults of this map choice, then overwrites them with what the lobby holds.
    auto file = files::MapSettingsFile::defaults(choice);
    file.auto_size = lobby.map.autoSize;
    // A side that does not fit a signed byte is left absent, unlike in board_size, because a file
    // can go without it.
    file.width = signed_byte(lobby.map.width);
    file.height = signed_byte(lobby.map.height);
    const auto setup = board(lobby);
    file.stream = text(rules::wire_name(setup.stream));
    file.terrain = text(rules::wire_name(setup.terrain));
    file.creatures = lobby.creatures < 0 ? kDefaultCreatures : static_cast<std::uint64_t>(lobby.creatures);
    file.disabled_creatures.clear();
    // The file lists creatures that are switched off, while setup.creatures holds a flag for each
    // one taking part, in the order of map_creatures. Both must keep the same order, as index i
    // joins them. A random map has no natives to name, so its list stays empty.
    if (choice.value) {
        const auto natives = rw::map_creatures(*choice.value);
        for (std::size_t i = 0; i < natives.size(); ++i)
            if (!setup.creatures[i]) file.disabled_creatures.push_back(text(rules::wire_name(natives[i])));
    }
    return file;
}

files::ModeSettingsFile LobbyExt::mode_settings_file(const Lobby& lobby) {
    const auto choice = mode_choice_of(lobby);
    auto file = files::ModeSettingsFile::defaults(choice);
    // With an automatic score the lobby still carries a number, but the file leaves it out, so
    // that number is not saved as if it had been chosen.
    file.score_to_win = lobby.scoreToWinAuto ? std::nullopt : count(lobby.scoreToWin);
    file.round_limit = count(lobby.roundLimit);
    file.respawns = lobby.respawns;
    file.respawn_rounds = count(lobby.respawnRounds);
    file.act_wait_seconds = count(lobby.actWaitSeconds);
    file.upgrade_wait_seconds = count(lobby.upgradeWaitSeconds);
    file.turn_seconds = count(lobby.turnSeconds);
    file.min_squad_half_stars = count(lobby.minSquadHalfStars);
    file.max_squad_half_stars = count(lobby.maxSquadHalfStars);
    // For a random mode the flag, area and tower fields keep the values from defaults, whatever
    // the lobby says.
    if (choice.is_random()) return file;
    file.flag_reset_rounds = count(lobby.flagResetRounds);
    file.step_resets_flag = lobby.stepResetsFlag;
    file.flags_reset_with_time = lobby.flagsResetWithTime;
    file.flag_home_to_score = lobby.flagHomeToScore;
    file.area_size = unsigned_byte(lobby.areaSize);
    file.area_moves = lobby.areaMoves;
    file.area_move_rounds = count(lobby.areaMoveRounds);
    file.tower_health = count(lobby.towerHealth);
    file.tower_eliminates = lobby.towerEliminates;
    return file;
}

// Compares in file form, so what mode_settings_file leaves out cannot make a difference: the
// number behind an automatic score, or the flag, area and tower fields of a random mode.
bool LobbyExt::has_mode_defaults(const Lobby& lobby) {
    return mode_settings_file(lobby) == files::ModeSettingsFile::defaults(mode_choice_of(lobby));
}

// Changes the local lobby and returns the matching request. The update carries only the reset
// flag, not the values written here. The map's id, width and height stay as they are.
LobbyUpdate LobbyExt::reset_map_settings(Lobby& lobby) {
    lobby.map.autoSize = true;
    lobby.creatures = static_cast<std::int32_t>(kDefaultCreatures);
    lobby.stream = text(rules::wire_name(rules::StreamChoice::Enabled));
    lobby.terrain = text(rules::wire_name(rules::TerrainAmount::Heavy));
    lobby.disabledCreatures.clear();
    LobbyUpdate update;
    update.resetMapSettings = true;
    return update;
}

LobbyUpdate LobbyExt::reset_mode_settings(Lobby& lobby) {
    // The defaults depend on the number of seats, so the seat list has to be up to date before
    // this call. The mode itself is kept.
    const auto defaults = rules::Settings::lobby_defaults(mode_choice_of(lobby), lobby.seats.size());
    lobby.scoreToWinAuto = true;
    lobby.areaSize.reset();
    write_rules(lobby, defaults);
    lobby.actWaitSeconds = kDefaultActWait;
    lobby.turnSeconds = 0;
    lobby.upgradeWaitSeconds = kDefaultUpgradeWait;
    lobby.minSquadHalfStars = 0;
    lobby.maxSquadHalfStars = 0;
    LobbyUpdate update;
    update.resetModeSettings = true;
    return update;
}

// ---- seats, hangars, matches --------------------------------------------------------------

zorv_server_api::Seat SeatExt::open(std::size_t index) {
    // An unclaimed player seat: no profile is set on it. The index must fit an int32, or the check
    // in int32 fails.
    zorv_server_api::Seat seat;
    seat.kind = text(zorv_server_api::wire_text(zorv_server_api::SeatKind::Player));
    seat.index = int32(index);
    seat.away = false;
    seat.hangarMeetsBounds = true;
    seat.squadWithinBounds = true;
    return seat;
}

std::optional<std::int32_t> MatchInfoExt::rating_change_for(const zorv_server_api::Match& match,
                                                            std::string_view profile_id) {
    // Takes the first seat with this profile id and no other, whereas coins_for adds up several
    // seats and matches on the controller.
    const auto seat = std::ranges::find_if(
        match.seats, [&](const zorv_server_api::MatchSeat& s) { return s.profileId == profile_id; });
    if (seat == match.seats.end()) return std::nullopt;
    return seat->ratingChange;
}

// One profile may control several seats, so their awards are added; AI seats are skipped and no
// match gives 0. The sum is kept in 64 bits and clamped at the end: two awards of 2,000,000,000
// come back as 2,147,483,647 instead of overflowing.
std::int32_t MatchInfoExt::coins_for(const zorv_server_api::Match& match, std::string_view profile_id) {
    std::int64_t sum = 0;
    for (const auto& seat : match.seats)
        if (!seat.ai && seat.controllerProfileId == profile_id) sum += seat.coinsAwarded;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// ---- playlists ----------------------------------------------------------------------------

Result<Lobby> PlaylistExt::preview(const zorv_server_api::Playlist& playlist, zorv_server_api::Seat own_seat) {
    // Both files are read and checked before any part of the lobby is built, so a failure returns
    // an error and never a half-filled lobby.
    const auto mode_file = as_settings_file<files::ModeSettingsFile>(playlist.modeSettings);
    if (!mode_file) return std::unexpected(mode_file.error());
    const auto map_file = as_settings_file<files::MapSettingsFile>(playlist.mapSettings);
    if (!map_file) return std::unexpected(map_file.error());
    const std::size_t squads =
        playlist.players < 0 ? kFallbackSquads : static_cast<std::size_t>(playlist.players);

    const auto mode_choice = mode_file->parsed_mode();
    if (!mode_choice) return std::unexpected(mode_choice.error());
    const auto map_choice = map_file->parsed_map();
    if (!map_choice) return std::unexpected(map_choice.error());
    // As in LobbyExt::settings, a random mode is worked out with Elimination's values while the
    // choice itself stays random.
    const auto settings = mode_file->settings_fields().settings_for(
        *mode_choice, mode_choice->value.value_or(rules::Mode::Elimination), squads);
    if (!settings) return std::unexpected(settings.error());
    const auto setup = board_of(*map_choice, map_file->board_fields());
    if (!setup) return std::unexpected(setup.error());

    const auto recommended = static_cast<std::int32_t>(rules::Size::recommended(squads));
    zorv_server_api::LobbyMap map{.autoSize = true, .height = recommended, .id = map_file->map, .seed = "0",
                                  .width = recommended};
    // The recommended square stands unless the file turns auto size off and gives both sides. With
    // only one side given, autoSize becomes false but both sides keep the recommended value.
    if (map_file->auto_size) {
        map.autoSize = *map_file->auto_size;
        if (!map.autoSize && map_file->width && map_file->height) {
            map.width = *map_file->width;
            map.height = *map_file->height;
        }
    }

    Lobby lobby;
    lobby.id = playlist.id;
    lobby.hostPlaying = false;
    lobby.version = 0;
    lobby.status = text(zorv_server_api::wire_text(zorv_server_api::LobbyStatus::Open));
    lobby.map = std::move(map);
    lobby.mode = mode_file->mode;
    lobby.stream = text(rules::wire_name(setup->stream));
    lobby.terrain = text(rules::wire_name(setup->terrain));
    lobby.disabledCreatures = map_file->disabled_creatures;
    lobby.creatures = int32(map_file->creatures.value_or(kDefaultCreatures));
    lobby.areaSize = int32(mode_file->area_size);
    lobby.actWaitSeconds = int32(mode_file->act_wait_seconds.value_or(kDefaultActWait));
    lobby.upgradeWaitSeconds = int32(mode_file->upgrade_wait_seconds.value_or(kDefaultUpgradeWait));
    lobby.turnSeconds = int32(mode_file->turn_seconds.value_or(0));
    lobby.minSquadHalfStars = int32(mode_file->min_squad_half_stars.value_or(0));
    lobby.maxSquadHalfStars = int32(mode_file->max_squad_half_stars.value_or(0));
    // The flag records that the file named no score; write_rules then still fills in the number
    // worked out for this mode and squad count.
    lobby.scoreToWinAuto = !mode_file->score_to_win;
    write_rules(lobby, *settings);
    lobby.seats.push_back(std::move(own_seat));
    // Starts at 1 because own_seat takes the first place. With 0 or 1 squads the lobby therefore
    // has just that one seat.
    for (std::size_t index = 1; index < squads; ++index) lobby.seats.push_back(SeatExt::open(index));
    return lobby;
}

// ---- settings files into updates ----------------------------------------------------------

Result<LobbyUpdate> LobbyUpdateExt::applying_map_file(const files::MapSettingsFile& file) {
    const auto choice = file.parsed_map();
    if (!choice) return std::unexpected(choice.error());
    const auto setup = board_of(*choice, file.board_fields());
    if (!setup) return std::unexpected(setup.error());
    LobbyUpdate update;
    // Asks for a reset along with the file's values; a field the file lacks stays absent in the
    // update.
    update.resetMapSettings = true;
    update.map = text(rw::map_choice_name(*choice));
    update.stream = text(rules::wire_name(setup->stream));
    update.terrain = text(rules::wire_name(setup->terrain));
    update.autoSize = file.auto_size.value_or(true);
    // True only for an explicit false; an absent auto_size counts as automatic, and then no sides
    // are sent. Unlike in preview, one side may go out without the other.
    if (file.auto_size == false) {
        if (file.width) update.width = *file.width;
        if (file.height) update.height = *file.height;
    }
    update.creatures = int32(file.creatures);
    // Left out for a random map, which has no creature list of its own.
    if (choice->value) update.disabledCreatures = file.disabled_creatures;
    return update;
}

// Pass a file whose numbers are already validated: one above 2,147,483,647 trips the check in
// int32 instead of coming back as an error.
Result<LobbyUpdate> LobbyUpdateExt::applying_mode_file(const files::ModeSettingsFile& file) {
    const auto choice = file.parsed_mode();
    if (!choice) return std::unexpected(choice.error());
    LobbyUpdate update;
    update.resetModeSettings = true;
    update.mode = text(rw::mode_choice_name(*choice));
    update.scoreToWin = int32(file.score_to_win);
    update.roundLimit = int32(file.round_limit);
    update.respawnRounds = int32(file.respawn_rounds);
    update.flagResetRounds = int32(file.flag_reset_rounds);
    update.areaMoveRounds = int32(file.area_move_rounds);
    update.towerHealth = int32(file.tower_health);
    update.actWaitSeconds = int32(file.act_wait_seconds);
    update.upgradeWaitSeconds = int32(file.upgrade_wait_seconds);
    update.turnSeconds = int32(file.turn_seconds);
    update.minSquadHalfStars = int32(file.min_squad_half_stars);
    update.maxSquadHalfStars = int32(file.max_squad_half_stars);
    update.areaSize = int32(file.area_size);
    update.respawns = file.respawns;
    update.stepResetsFlag = file.step_resets_flag;
    update.flagsResetWithTime = file.flags_reset_with_time;
    update.flagHomeToScore = file.flag_home_to_score;
    update.areaMoves = file.area_moves;
    update.towerEliminates = file.tower_eliminates;
    return update;
}

// ---- timestamps ---------------------------------------------------------------------------

std::optional<double> unix_seconds(std::string_view text) {
    // Fields are read at fixed places, as in "2024-05-01T12:30:45.5+02:00": year at 0, month at 5,
    // day at 8, hour at 11, minute at 14.
    const auto year = field(text, 0, 4);
    const auto month = field(text, 5, 2);
    const auto day = field(text, 8, 2);
    const auto hour = field(text, 11, 2);
    const auto minute = field(text, 14, 2);
    // The minute needs only 16 characters, but substr(17) below throws on a shorter text, hence
    // the separate length test.
    if (!year || !month || !day || !hour || !minute || text.size() < 17) return std::nullopt;

    const std::string_view rest = text.substr(17);
    // The seconds may have a fraction of any length, so their end is found by the zone marker. A
    // time without a zone is refused.
    const auto marker = rest.find_first_of("Zz+-");
    if (marker == std::string_view::npos) return std::nullopt;
    const std::string_view seconds_text = rest.substr(0, marker);
    double seconds = 0;
    const auto [end, error] =
        std::from_chars(seconds_text.data(), seconds_text.data() + seconds_text.size(), seconds);
    if (seconds_text.empty() || error != std::errc{} || end != seconds_text.data() + seconds_text.size())
        return std::nullopt;

    const std::string_view zone = rest.substr(marker);
    std::int64_t offset = 0;
    if (zone != "Z" && zone != "z") {
        // The zone needs its colon form: in "+02:00" the minutes sit at 4, while "+0200" is too
        // short for that field and is refused.
        const auto zone_hours = field(zone, 1, 2);
        const auto zone_minutes = field(zone, 4, 2);
        if (!zone_hours || !zone_minutes) return std::nullopt;
        const std::int64_t span = *zone_hours * 3600 + *zone_minutes * 60;
        // A zone ahead of UTC is subtracted: 12:30 at +02:00 has a span of 7200 seconds and is
        // 10:30 UTC.
        offset = zone.front() == '-' ? span : -span;
    }
    // Whole seconds are summed as integers and the fraction joins last.
    // 1970-01-02T01:00:00.5+01:00 gives 86400 + 3600 - 3600, then 86400.5.
    const std::int64_t whole_seconds =
        days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + offset;
    return seconds + static_cast<double>(whole_seconds);
}

}  // namespace zorv_game::net::wire
