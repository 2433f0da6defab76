/*
 * Runs lobbies from their first code to the match they start, each stored as one JSON record with
 * a version. A handler reads the body, loads the caller's profile and the lobby, checks what the
 * caller may do, changes the record in memory and hands it to save, which works out the derived
 * fields, raises the version and queues the news for the lobby's channel. Membership is stored
 * apart from the record's seats, so a join or a leave has to change both. The start and the end of
 * a match are written outside the call's transaction and check there that the lobby has not moved
 * on.
 */
#include "api/lobbies.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "account_records/auth.hpp"
#include "limits/code_tries.hpp"
#include "engine/log.hpp"
#include "play/match_play.hpp"
#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/requests.hpp"
#include "zorv_rules/settings_file.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/play/catalogue.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::lobbies {

namespace api = zorv_server_api;
namespace json = zorv_server_api::json;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;
namespace files = zorv_rules::settings_file;

namespace {

constexpr std::string_view kLogTarget = "zorv_server::lobbies";

// The client's join alphabet less S, Z and B, which the game's font draws like 5, 2 and 8.
constexpr std::string_view kAlphabet = "ACDEFGHJKLMNPQRTUVWXY23456789";
// Each look-alike letter as typed, and the digit a drawn code holds instead.
constexpr std::pair<char, char> kLookAlikes[] = {{'S', '5'}, {'Z', '2'}, {'B', '8'}};
constexpr std::size_t kCodeLength = 6;
// A draw that meets a live code is drawn again; 29^6 codes make a second miss rare already.
constexpr int kCodeDraws = 16;
// The seats a match takes. The same bounds clamp the count behind the automatic board and score,
// so a lobby with one seat is sized as if it had two.
constexpr std::size_t kFewestSeats = 2, kMostSeats = 6;
// Sides within this range also fit the int8_t that the map file and the match narrow them to.
constexpr std::int32_t kSmallestSide = 6, kLargestSide = 18;
// Stands in for an unset area size in out_of_reach, so that an automatic area passes the check.
constexpr std::int32_t kSmallestArea = 2;
constexpr std::size_t kMostRobots = 3;
// Random squads are drawn again until they meet the lobby's bounds, this many times at most.
constexpr int kSquadDraws = 64;

// A new lobby's settings, as the lobby page's own reset buttons restore them.
constexpr std::string_view kFirstMode = "elimination";
// The number of creatures has its own default here, while the mode's numbers come from the rules;
// the two waits below are in seconds.
constexpr std::int32_t kDefaultCreatures = 2;
constexpr std::int32_t kDefaultActWait = 4;
constexpr std::int32_t kDefaultUpgradeWait = 120;
// One word for three choices: a random mode, a random map, and a profile whose computer seats get
// a random squad.
constexpr std::string_view kRandom = "random";
constexpr std::string_view kRandomSquadName = "Random";
// The texts update_seat accepts for a computer seat's difficulty.
constexpr std::string_view kDifficulties[] = {"novice", "intermediate", "expert"};

const ApiError kNoProfile{404, "no_profile", "Create a profile first."};
const ApiError kNoLobby{404, "not_found", "There is no such lobby."};
const ApiError kNotSeated{403, "forbidden", "You have no seat in that lobby."};
const ApiError kNotHost{403, "not_host", "Only the host can do that."};
const ApiError kNotYourSeat{403, "not_your_seat",
                            "Only the host or the seat's own player can change that seat."};
const ApiError kElsewhere{409, "already_in_lobby", "You already sit in another lobby. Leave it first."};
const ApiError kClosed{409, "lobby_closed", "The host closed the lobby."};
const ApiError kInMatch{409, "match_in_progress", "A match is being played in that lobby."};
const ApiError kFull{409, "lobby_full", "That lobby has no free seat."};
const ApiError kWrongCode{403, "wrong_code", "That code does not open this lobby."};
const ApiError kNoSeat{404, "no_seat", "That lobby has no such seat."};
const ApiError kNotTheirSquad{403, "forbidden", "That squad does not belong to the seat's player."};
const ApiError kNoCode = ApiError::bad_request("Look a lobby up by its six-character code.");
const ApiError kOnlyOpen = ApiError::bad_request("Lobbies are looked up only among open ones.");
const ApiError kBadKind = ApiError::bad_request("A new seat is a \"guest\" or an \"ai\" seat.");
const ApiError kBadDifficulty = ApiError::bad_request("The difficulty is novice, intermediate or expert.");
const ApiError kNotComputer{409, "not_computer", "Only a computer seat has a difficulty."};
const ApiError kOneChange =
    ApiError::bad_request("Change a seat's squad, random squad or difficulty, one at a time.");
const ApiError kNoCodeLeft{503, "busy", "No lobby code is free right now. Try again."};
// Shares its status and code with kInMatch and differs in the sentence alone, so a client that
// goes by the code treats both alike.
const ApiError kNotReturning{409, "match_in_progress", "The lobby's match is still being played."};
const ApiError kTooManyCodes{429, "too_many_requests",
                             "Too many wrong lobby codes; wait a moment before trying another."};

// ---- bodies ---------------------------------------------------------------------------------

struct LobbyCreate {
    std::optional<bool> leaveCurrentLobby;
};
struct LobbyJoin {
    std::string code;
    std::optional<bool> leaveCurrentLobby;
};
struct SeatCreate {
    std::string kind;
};
// The fields are optional so that "not sent" differs from a value: update_seat counts the ones
// present and wants exactly one. Here randomSquad sent as false still counts as sent.
struct SeatChange {
    std::optional<std::string> aiDifficulty;
    std::optional<bool> randomSquad;
    std::optional<std::string> squadId;
};

constexpr auto kLobbyCreate = json::record<LobbyCreate>(
    "LobbyCreate", json::optional("leaveCurrentLobby", &LobbyCreate::leaveCurrentLobby));
constexpr auto kLobbyJoin =
    json::record<LobbyJoin>("LobbyJoin", json::required("code", &LobbyJoin::code),
                            json::optional("leaveCurrentLobby", &LobbyJoin::leaveCurrentLobby));
constexpr auto kSeatCreate =
    json::record<SeatCreate>("SeatCreate", json::required("kind", &SeatCreate::kind));
constexpr auto kSeatChange = json::record<SeatChange>(
    "SeatChange", json::optional("aiDifficulty", &SeatChange::aiDifficulty),
    json::optional("randomSquad", &SeatChange::randomSquad), json::optional("squadId", &SeatChange::squadId));

bool read_json(json::Reader& in, LobbyCreate& out) { return json::read_record(in, out, kLobbyCreate); }
bool read_json(json::Reader& in, LobbyJoin& out) { return json::read_record(in, out, kLobbyJoin); }
bool read_json(json::Reader& in, SeatCreate& out) { return json::read_record(in, out, kSeatCreate); }
bool read_json(json::Reader& in, SeatChange& out) { return json::read_record(in, out, kSeatChange); }

// ---- the stored lobby -----------------------------------------------------------------------

bool is(const api::Lobby& lobby, api::LobbyStatus status) { return lobby.status == api::wire_text(status); }
// The record holds statuses and kinds as their wire texts, so comparisons go through wire_text
// instead of the enum's number.
bool is(const api::Seat& seat, api::SeatKind kind) { return seat.kind == api::wire_text(kind); }

// Empty means there is no such row. A row whose record does not parse throws instead, so a damaged
// lobby is not mistaken for a missing one.
std::optional<api::Lobby> load(store::Tx& tx, std::string_view id) {
    const auto row = tx.lobby(id);
    if (!row) return std::nullopt;
    auto lobby = json::read<api::Lobby>(row->record);
    if (!lobby) throw store::Failure(fmt::format("lobby {} does not read back: {}", row->id, lobby.error()));
    return std::move(*lobby);
}

// The code, status, host and version are stored beside the record that also holds them, for
// lookups that do not parse the JSON. Building the row from the lobby in one place keeps the two
// copies equal; a row written any other way could let them drift apart.
store::LobbyRow row_of(const api::Lobby& lobby) {
    return {lobby.id, lobby.code, lobby.status, lobby.hostProfileId, lobby.version, json::write(lobby)};
}

// The event carries the whole lobby, not the change, so a follower needs no earlier event to make
// sense of it.
std::string event(std::string_view type, const api::Lobby& lobby) {
    api::LiveEvent e;
    e.type = std::string(type);
    e.lobby = lobby;
    return json::write(e);
}

// Sent once the call's transaction is kept.
void tell(Call& call, std::string_view lobby_id, std::string text) {
    // For changes made in the call's own transaction. The start and the end of a match write in
    // other transactions and post through the relay there instead.
    call.publish_after_commit(channel(lobby_id), std::move(text));
}

// ---- bounds ---------------------------------------------------------------------------------

// A squad's combined rating: the mean of its robots' stars, in half stars.
std::optional<std::int32_t> combined(const std::vector<std::string>& ids) {
    // No rating for an empty squad, for more than three robots or for an id the catalogue does not
    // know; squad_within takes each of these as out of bounds.
    if (ids.empty() || ids.size() > kMostRobots) return std::nullopt;
    double stars = 0;
    for (const auto& id : ids) {
        const auto* definition = catalogue::find(id);
        if (definition == nullptr) return std::nullopt;
        stars += definition->stars;
    }
    // Robots of 3 and 4 stars add up to 7, a mean of 3.5 stars, which is a rating of 7 half stars.
    return api::half_stars(stars / static_cast<double>(ids.size()));
}

// Both ends are included, and a bound of 0 or less is switched off. With a minimum of 6 and a
// maximum of 0, a rating of 6 or more passes and 5 does not.
bool within(const api::Lobby& lobby, std::int32_t half_stars) {
    return (lobby.minSquadHalfStars <= 0 || half_stars >= lobby.minSquadHalfStars) &&
           (lobby.maxSquadHalfStars <= 0 || half_stars <= lobby.maxSquadHalfStars);
}

bool squad_within(const api::Lobby& lobby, const std::optional<api::SeatSquad>& squad) {
    if (!squad) return false;
    const auto rating = combined(squad->botDefinitionIds);
    return rating && within(lobby, *rating);
}

// Whether some squad of one to three of the owned robots (a robot may stand in it more than
// once) meets the bounds.
bool hangar_within(const api::Lobby& lobby, const std::vector<api::Bot>& bots) {
    // Robots the catalogue no longer knows are left out. An empty list ends in false even when the
    // lobby sets no bounds.
    std::vector<double> stars;
    for (const auto& bot : bots)
        if (const auto* definition = catalogue::find(bot.definitionId)) stars.push_back(definition->stars);
    const auto fits = [&](double sum, int robots) { return within(lobby, api::half_stars(sum / robots)); };
    const std::size_t n = stars.size();
    // Starting b at a and c at b lets a robot repeat but tries each combination once, whatever its
    // order. Four robots need at most 4 + 10 + 20 = 34 checks; with no bounds set, the first robot
    // already answers.
    for (std::size_t a = 0; a < n; ++a) {
        if (fits(stars[a], 1)) return true;
        for (std::size_t b = a; b < n; ++b) {
            if (fits(stars[a] + stars[b], 2)) return true;
            for (std::size_t c = b; c < n; ++c)
                if (fits(stars[a] + stars[b] + stars[c], 3)) return true;
        }
    }
    return false;
}

// The whole text has to be one number that fits 64 bits: "12x", an empty text and an overflowing
// number all give none. match_of then plays from seed 0.
std::optional<std::uint64_t> seed_of(std::string_view text) {
    std::uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

// Draws three robots at a time, each on its own, so one may come up twice. When none of the 64
// draws meets the bounds the last one is kept, and refresh marks the seat as out of bounds, which
// holds up the start. The catalogue must not be empty, since the drawn number indexes it.
api::SeatSquad random_squad(const api::Lobby& lobby) {
    const auto& definitions = catalogue::definitions();
    api::SeatSquad squad;
    squad.name = std::string(kRandomSquadName);
    for (int draw = 0; draw < kSquadDraws; ++draw) {
        squad.botDefinitionIds.clear();
        for (std::size_t i = 0; i < kMostRobots; ++i)
            squad.botDefinitionIds.push_back(
                definitions[randombytes_uniform(static_cast<std::uint32_t>(definitions.size()))].id);
        if (squad_within(lobby, squad)) break;
    }
    return squad;
}

// The values go in by position, so their order has to follow the fields of SeatSquad. The seat
// gets its own copy of the robot ids: a later edit of the stored squad does not change a seat
// already filled.
api::SeatSquad seat_squad(const api::Squad& squad) { return {squad.botDefinitionIds, squad.id, squad.name}; }

// The first squad marked as default, or none. A seat left without a squad counts as out of bounds,
// so the match cannot start until one is chosen.
std::optional<api::SeatSquad> default_squad(store::Tx& tx, std::string_view profile_id) {
    for (const auto& s : tx.squads(profile_id))
        if (s.default_) return seat_squad(s);
    return std::nullopt;
}

// What follows from the seats: their places, their bounds, the automatic board and score.
void refresh(store::Tx& tx, api::Lobby& lobby) {
    // Remembers the answer for each controller, since one player may control several seats and
    // each answer takes a read of their robots and a search through the combinations.
    std::unordered_map<std::string, bool> hangars;
    for (std::size_t i = 0; i < lobby.seats.size(); ++i) {
        auto& seat = lobby.seats[i];
        // An index is the seat's place in the list, so removing a seat renumbers the ones behind
        // it. match_of later uses the index as the team.
        seat.index = static_cast<std::int32_t>(i);
        seat.squadWithinBounds = squad_within(lobby, seat.squad);
        // The false is a placeholder, replaced at once when the controller is new; a controller
        // met before keeps the answer already worked out.
        auto [held, fresh] = hangars.try_emplace(seat.controllerProfileId, false);
        if (fresh) held->second = hangar_within(lobby, tx.bots(seat.controllerProfileId));
        seat.hangarMeetsBounds = held->second;
    }
    // Clamped to what a match can hold, because a lobby has fewer seats while it fills, or none
    // once a host who sat alone stops playing.
    const std::size_t squads = std::clamp(lobby.seats.size(), kFewestSeats, kMostSeats);
    if (lobby.map.autoSize) lobby.map.width = lobby.map.height = rules::Size::recommended(squads);
    if (lobby.scoreToWinAuto) {
        // refresh also runs before the settings are checked, so a mode text that does not parse
        // falls back to elimination here; checked is what refuses it.
        const auto mode = wire::parse_mode_choice(lobby.mode);
        const auto defaults = rules::Settings::lobby_defaults(
            mode ? *mode : rules::ModeChoice::one(rules::Mode::Elimination), squads);
        // A mode with no default score shows 0.
        lobby.scoreToWin = static_cast<std::int32_t>(defaults.score_to_win.value_or(0));
    }
}

// Stores the changed lobby as its next version, to be told to its followers.
void save(Call& call, api::Lobby& lobby) {
    auto& tx = call.tx();
    // Done on each save, so a handler that changes seats or bounds need not work out the derived
    // fields itself.
    refresh(tx, lobby);
    // The update is tied to the version that was read. A lobby at version 7 is written as 8 only
    // if storage still holds 7; otherwise the failure is thrown and the news below is not queued.
    // The caller's lobby is changed in place, so a handler's reply shows what was stored.
    const std::int64_t before = lobby.version;
    lobby.version = before + 1;
    lobby.updatedAt = rfc3339(call.clock.now());
    if (!tx.update_lobby(row_of(lobby), before))
        throw store::Failure(fmt::format("lobby {} moved on in storage", lobby.id));
    tell(call, lobby.id, event(api::live_type::lobby, lobby));
}

// ---- settings -------------------------------------------------------------------------------

std::optional<std::uint32_t> count(std::int32_t value) {
    // A negative number becomes "not set" instead of wrapping round to a huge unsigned one; zero
    // stays a number.
    if (value < 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

wire::SettingsFields settings_fields(const api::Lobby& lobby) {
    // Takes the lobby's numbers into the unsigned fields of the rules. A value that does not fit
    // is left unset here without a word, so checked calls out_of_reach first, which turns it into
    // a refusal the host can read.
    wire::SettingsFields fields;
    if (lobby.creatures >= 0) fields.creatures = static_cast<std::uint64_t>(lobby.creatures);
    fields.score_to_win = count(lobby.scoreToWin);
    fields.round_limit = count(lobby.roundLimit);
    fields.respawns = lobby.respawns;
    fields.respawn_rounds = count(lobby.respawnRounds);
    // The field is one byte wide: 256 would turn into 0 if it were simply cast.
    if (lobby.areaSize && *lobby.areaSize >= 0 && *lobby.areaSize <= 255)
        fields.area_size = static_cast<std::uint8_t>(*lobby.areaSize);
    fields.step_resets_flag = lobby.stepResetsFlag;
    fields.flags_reset_with_time = lobby.flagsResetWithTime;
    fields.flag_reset_rounds = count(lobby.flagResetRounds);
    fields.flag_home_to_score = lobby.flagHomeToScore;
    fields.area_moves = lobby.areaMoves;
    fields.area_move_rounds = count(lobby.areaMoveRounds);
    fields.tower_health = count(lobby.towerHealth);
    fields.tower_eliminates = lobby.towerEliminates;
    return fields;
}

wire::BoardFields board_fields(const api::Lobby& lobby) {
    return {lobby.disabledCreatures, lobby.stream, lobby.terrain};
}

// The word for a random choice is taken out before parsing, since parse_mode reads one named mode.
// An unknown text returns the parser's own sentence, which the caller of this function shows to
// the host.
wire::Parsed<rules::ModeChoice> mode_choice(std::string_view text) {
    if (text == kRandom) return rules::ModeChoice::random();
    const auto mode = wire::parse_mode(text);
    if (!mode) return std::unexpected(mode.error());
    return rules::ModeChoice::one(*mode);
}

// Works for maps as mode_choice does for modes. A random choice carries no value, and match_of
// goes by that when it draws a map from the seed.
wire::Parsed<rules::MapChoice> map_choice(std::string_view text) {
    if (text == kRandom) return rules::MapChoice::random();
    const auto map = wire::parse_map(text);
    if (!map) return std::unexpected(map.error());
    return rules::MapChoice::one(*map);
}

// One shape for each complaint about settings: the code stays the same and the sentence says which
// setting is wrong.
ApiError refused(std::string sentence) { return {422, "invalid_settings", std::move(sentence)}; }

// The lobby's board as a map settings file, which the rules check as they check a saved one.
files::MapSettingsFile map_file(const api::Lobby& lobby, rules::MapChoice choice) {
    // The casts below need numbers already in range, so out_of_reach has to run before this: a
    // negative creature count would become an enormous one, and a side beyond 127 would not fit.
    auto file = files::MapSettingsFile::defaults(choice);
    file.auto_size = lobby.map.autoSize;
    file.width = static_cast<std::int8_t>(lobby.map.width);
    file.height = static_cast<std::int8_t>(lobby.map.height);
    file.stream = lobby.stream;
    file.terrain = lobby.terrain;
    file.creatures = static_cast<std::uint64_t>(lobby.creatures);
    file.disabled_creatures = lobby.disabledCreatures;
    return file;
}

files::ModeSettingsFile mode_file(const api::Lobby& lobby, rules::ModeChoice choice) {
    auto file = files::ModeSettingsFile::defaults(choice);
    const auto fields = settings_fields(lobby);
    // An automatic score is left unset in the file; the number in the lobby is then what refresh
    // worked out for show, not the host's choice.
    file.score_to_win = lobby.scoreToWinAuto ? std::nullopt : fields.score_to_win;
    file.round_limit = fields.round_limit;
    file.respawns = fields.respawns;
    file.respawn_rounds = fields.respawn_rounds;
    file.act_wait_seconds = count(lobby.actWaitSeconds);
    file.upgrade_wait_seconds = count(lobby.upgradeWaitSeconds);
    file.turn_seconds = count(lobby.turnSeconds);
    file.min_squad_half_stars = count(lobby.minSquadHalfStars);
    file.max_squad_half_stars = count(lobby.maxSquadHalfStars);
    // A random mode has no flag, area or tower settings of its own yet, so those stay at the
    // file's defaults and only the settings common to the modes are checked.
    if (choice.is_random()) return file;
    file.flag_reset_rounds = fields.flag_reset_rounds;
    file.step_resets_flag = fields.step_resets_flag;
    file.flags_reset_with_time = fields.flags_reset_with_time;
    file.flag_home_to_score = fields.flag_home_to_score;
    file.area_size = fields.area_size;
    file.area_moves = fields.area_moves;
    file.area_move_rounds = fields.area_move_rounds;
    file.tower_health = fields.tower_health;
    file.tower_eliminates = fields.tower_eliminates;
    return file;
}

// A number no setting takes, answered before the files narrow it.
std::optional<std::string> out_of_reach(const api::Lobby& lobby) {
    // Each row is a name for the sentence and the number it belongs to; a new setting that gets
    // narrowed to an unsigned or smaller type needs a row here too. An unset area size is passed
    // off as the smallest one so that it does not fail.
    const std::pair<std::string_view, std::int32_t> counts[] = {
        {"score to win", lobby.scoreToWin},
        {"round limit", lobby.roundLimit},
        {"rounds until respawn", lobby.respawnRounds},
        {"rounds until flag reset", lobby.flagResetRounds},
        {"rounds until the area moves", lobby.areaMoveRounds},
        {"tower health", lobby.towerHealth},
        {"creature count", lobby.creatures},
        {"ready timer", lobby.actWaitSeconds},
        {"upgrade timer", lobby.upgradeWaitSeconds},
        {"turn timer", lobby.turnSeconds},
        {"minimum combined rating", lobby.minSquadHalfStars},
        {"maximum combined rating", lobby.maxSquadHalfStars},
        {"area size", lobby.areaSize.value_or(kSmallestArea)},
    };
    for (const auto& [name, value] : counts)
        if (value < 0) return fmt::format("a {} of {} is out of range", name, value);
    // Sides of 6 and 18 pass, 5 and 19 do not. The check covers an automatic board as well, whose
    // sides refresh has already filled in.
    for (const auto side : {lobby.map.width, lobby.map.height})
        if (side < kSmallestSide || side > kLargestSide)
            return fmt::format("a board side of {} is out of range; sides run from {} to {}", side,
                               kSmallestSide, kLargestSide);
    // Negative sizes were caught in the table above; this is the upper end of the byte that holds
    // the size.
    if (lobby.areaSize && *lobby.areaSize > 255)
        return fmt::format("area size {} is out of range", *lobby.areaSize);
    return std::nullopt;
}

// The settings the match would be played by, checked as the rules check them.
std::expected<rules::Settings, ApiError> checked(const api::Lobby& lobby,
                                                 std::optional<rules::Mode> drawn = {}) {
    // The two choices are parsed before the numbers are looked at, because the files below are
    // built from them. The first complaint found is the one returned.
    const auto mode = mode_choice(lobby.mode);
    if (!mode) return std::unexpected(refused(mode.error()));
    const auto map = map_choice(lobby.map.id);
    if (!map) return std::unexpected(refused(map.error()));
    if (const auto sentence = out_of_reach(lobby)) return std::unexpected(refused(*sentence));
    if (const auto file = map_file(lobby, *map).validated(); !file)
        return std::unexpected(refused(file.error()));
    if (const auto file = mode_file(lobby, *mode).validated(); !file)
        return std::unexpected(refused(file.error()));
    // The seat count is clamped here as in refresh, so a host can change the settings of a lobby
    // that is still too small to play.
    const std::size_t squads = std::clamp(lobby.seats.size(), kFewestSeats, kMostSeats);
    // A mode chosen by name wins. For a random one, match_of passes the mode it drew, while a
    // plain settings change has none and is checked as elimination.
    const rules::Mode played = mode->value.value_or(drawn.value_or(rules::Mode::Elimination));
    auto settings = settings_fields(lobby).settings_for(*mode, played, squads);
    if (!settings) return std::unexpected(refused(settings.error()));
    return std::move(*settings);
}

// Leaves the map and its seed alone. The sides are not set here either: with the automatic size
// on, the next refresh fills them in.
void reset_map(api::Lobby& lobby) {
    lobby.map.autoSize = true;
    lobby.creatures = kDefaultCreatures;
    lobby.stream = std::string(rules::wire_name(rules::StreamChoice::Enabled));
    lobby.terrain = std::string(rules::wire_name(rules::TerrainAmount::Heavy));
    lobby.disabledCreatures.clear();
}

void reset_mode(api::Lobby& lobby) {
    // The defaults depend on the mode and the seat count, so lobby.mode has to be set before this
    // is called.
    const auto mode = wire::parse_mode_choice(lobby.mode);
    const auto d =
        rules::Settings::lobby_defaults(mode ? *mode : rules::ModeChoice::one(rules::Mode::Elimination),
                                        std::clamp(lobby.seats.size(), kFewestSeats, kMostSeats));
    lobby.scoreToWinAuto = true;
    // No area size means the automatic one.
    lobby.areaSize.reset();
    lobby.scoreToWin = static_cast<std::int32_t>(d.score_to_win.value_or(0));
    lobby.roundLimit = static_cast<std::int32_t>(d.round_limit.value_or(0));
    lobby.respawns = d.respawns;
    lobby.respawnRounds = static_cast<std::int32_t>(d.respawn_rounds);
    lobby.stepResetsFlag = d.step_resets_flag;
    lobby.flagsResetWithTime = d.flags_reset_with_time;
    lobby.flagResetRounds = static_cast<std::int32_t>(d.flag_reset_rounds);
    lobby.flagHomeToScore = d.flag_home_to_score;
    lobby.areaMoves = d.area_moves;
    lobby.areaMoveRounds = static_cast<std::int32_t>(d.area_move_rounds);
    lobby.towerHealth = static_cast<std::int32_t>(d.tower_health);
    lobby.towerEliminates = d.tower_eliminates;
    lobby.actWaitSeconds = kDefaultActWait;
    // The rules give no defaults for the timers and the rating bounds in this list, so they are
    // set here; bounds of 0 let any rating through.
    lobby.turnSeconds = 0;
    lobby.upgradeWaitSeconds = kDefaultUpgradeWait;
    lobby.minSquadHalfStars = 0;
    lobby.maxSquadHalfStars = 0;
}

// The order decides the outcome: resets go first and single fields after, so a value sent together
// with a reset survives it. An update with resetModeSettings and turnSeconds 30 ends at 30, not at
// 0. Likewise scoreToWinAuto is taken after scoreToWin: a score of 5 sent with the automatic flag
// on stays automatic, and refresh writes over the 5.
void apply(api::Lobby& lobby, const api::LobbyUpdate& u) {
    if (u.resetMapSettings.value_or(false)) reset_map(lobby);
    // Before the mode's reset, so that the defaults are those of the new mode and not of the one
    // being left.
    if (u.mode) lobby.mode = *u.mode;
    if (u.resetModeSettings.value_or(false)) reset_mode(lobby);
    const auto set = [](auto& field, const auto& change) {
        if (change) field = *change;
    };
    set(lobby.actWaitSeconds, u.actWaitSeconds);
    set(lobby.areaMoveRounds, u.areaMoveRounds);
    set(lobby.areaMoves, u.areaMoves);
    if (u.areaSize) lobby.areaSize = *u.areaSize;
    // Checked after the number, so asking for the automatic size wins when both are sent.
    if (u.areaSizeAuto.value_or(false)) lobby.areaSize.reset();
    set(lobby.map.autoSize, u.autoSize);
    set(lobby.creatures, u.creatures);
    set(lobby.disabledCreatures, u.disabledCreatures);
    set(lobby.flagHomeToScore, u.flagHomeToScore);
    set(lobby.flagResetRounds, u.flagResetRounds);
    set(lobby.flagsResetWithTime, u.flagsResetWithTime);
    set(lobby.map.height, u.height);
    set(lobby.map.width, u.width);
    set(lobby.map.id, u.map);
    set(lobby.maxSquadHalfStars, u.maxSquadHalfStars);
    set(lobby.minSquadHalfStars, u.minSquadHalfStars);
    set(lobby.respawnRounds, u.respawnRounds);
    set(lobby.respawns, u.respawns);
    set(lobby.roundLimit, u.roundLimit);
    // A score given by hand ends the automatic one.
    if (u.scoreToWin) lobby.scoreToWinAuto = false;
    set(lobby.scoreToWin, u.scoreToWin);
    set(lobby.scoreToWinAuto, u.scoreToWinAuto);
    set(lobby.stepResetsFlag, u.stepResetsFlag);
    set(lobby.stream, u.stream);
    set(lobby.terrain, u.terrain);
    set(lobby.towerEliminates, u.towerEliminates);
    set(lobby.towerHealth, u.towerHealth);
    set(lobby.turnSeconds, u.turnSeconds);
    set(lobby.upgradeWaitSeconds, u.upgradeWaitSeconds);
}

// ---- seats ----------------------------------------------------------------------------------

std::pair<std::string, std::string> free_colors(const api::Lobby& lobby) {
    // play::free_colors works on match seats, so each lobby seat is turned into one that carries
    // its colours and nothing else. A missing colour goes in as an empty text.
    std::vector<play::Seat> taken;
    for (const auto& s : lobby.seats) {
        play::Seat seat;
        seat.record.primaryColor = s.primaryColor.value_or("");
        seat.record.secondaryColor = s.secondaryColor.value_or("");
        taken.push_back(std::move(seat));
    }
    return play::free_colors(taken);
}

// A player controls their own seat, so both ids are the same profile. The name, colours and squad
// are copied from the profile as it stands now; the index and the bounds marks are left to
// refresh.
api::Seat player_seat(store::Tx& tx, const api::Profile& profile) {
    api::Seat seat;
    seat.id = new_id();
    seat.kind = std::string(api::wire_text(api::SeatKind::Player));
    seat.controllerProfileId = profile.id;
    seat.profileId = profile.id;
    seat.name = profile.handle;
    seat.primaryColor = profile.primaryColor;
    seat.secondaryColor = profile.secondaryColor;
    seat.squad = default_squad(tx, profile.id);
    return seat;
}

std::size_t count_of(const api::Lobby& lobby, api::SeatKind kind) {
    return static_cast<std::size_t>(std::count_if(lobby.seats.begin(), lobby.seats.end(),
                                                  [&](const api::Seat& s) { return is(s, kind); }));
}

// A guest or a computer seat, played from its controller's machine with a squad of their hangar:
// a guest's controller is the player who added it, a computer seat's the host.
api::Seat controlled_seat(store::Tx& tx, const api::Lobby& lobby, const api::Profile& controller,
                          api::SeatKind kind) {
    // The profileId stays unset, which is what tells a controlled seat from a player's own:
    // seat_of does not find it, and match_of passes no profile for it.
    api::Seat seat;
    seat.id = new_id();
    seat.kind = std::string(api::wire_text(kind));
    seat.controllerProfileId = controller.id;
    // Colours are picked against the seats already in the lobby, so this has to run before the new
    // seat is added.
    const auto [primary, secondary] = free_colors(lobby);
    seat.primaryColor = primary;
    seat.secondaryColor = secondary;
    // The new seat is not in the list yet, hence the + 1: with one computer seated, the next is
    // named "Computer 2". Guests and computers are numbered separately.
    const std::size_t nth = count_of(lobby, kind) + 1;
    if (kind == api::SeatKind::Ai) {
        seat.name = fmt::format("Computer {}", nth);
        seat.aiDifficulty = controller.defaultAiDifficulty;
        // The random squad is drawn for this lobby's rating bounds; the default squad is taken as
        // it is and may fall outside them.
        seat.squad = controller.defaultAiSquad == kRandom ? std::optional(random_squad(lobby))
                                                          : default_squad(tx, controller.id);
    } else {
        seat.name = fmt::format("Guest {}", nth);
        seat.squad = default_squad(tx, controller.id);
    }
    return seat;
}

// The pointer goes into the lobby's own list and is good until a seat is added or removed.
api::Seat* find_seat(api::Lobby& lobby, std::string_view id) {
    const auto found =
        std::find_if(lobby.seats.begin(), lobby.seats.end(), [&](const api::Seat& s) { return s.id == id; });
    return found == lobby.seats.end() ? nullptr : &*found;
}

// Finds the seat a profile plays itself. Guests and computers it controls do not count, so a host
// who does not play gets null. The pointer is as short-lived as that of find_seat.
api::Seat* seat_of(api::Lobby& lobby, std::string_view profile_id) {
    const auto found = std::find_if(lobby.seats.begin(), lobby.seats.end(), [&](const api::Seat& s) {
        return is(s, api::SeatKind::Player) && s.profileId == profile_id;
    });
    return found == lobby.seats.end() ? nullptr : &*found;
}

// ---- who asks -------------------------------------------------------------------------------

std::expected<api::Profile, ApiError> caller_profile(Call& call) {
    auto profile = call.tx().profile_of_account(call.caller->account_id);
    if (!profile) return std::unexpected(kNoProfile);
    return std::move(*profile);
}

// The caller and the lobby as read in the same transaction. Handlers change this lobby in place
// and then save it.
struct Asked {
    api::Profile profile;
    api::Lobby lobby;
};

// The path's lobby and the caller, who must sit in it (or host it).
std::expected<Asked, ApiError> members_lobby(Call& call) {
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto lobby = load(tx, call.params[0]);
    if (!lobby) return std::unexpected(kNoLobby);
    // Goes by stored membership, not by the seat list. A host who stopped playing has no seat but
    // is still a member, and passes here. A player in no lobby at all fails the same comparison.
    if (tx.lobby_of(profile->id) != lobby->id) return std::unexpected(kNotSeated);
    return Asked{std::move(*profile), std::move(*lobby)};
}

// The same for what only the host does while no match is being played.
std::expected<Asked, ApiError> hosts_lobby(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return asked;
    // Who asks is settled before the state of the lobby, so a guest's player is told that only the
    // host may do this, match or no match.
    if (asked->lobby.hostProfileId != asked->profile.id) return std::unexpected(kNotHost);
    if (asked->lobby.in_match()) return std::unexpected(kInMatch);
    return asked;
}

Reply written(const api::Lobby& lobby, int status = 200) {
    return Response::json(json::write(lobby), status);
}

// ---- leaving --------------------------------------------------------------------------------

// The lobby's links hear it closed, then close: nobody follows a closed lobby.
void close(Call& call, api::Lobby& lobby) {
    lobby.status = std::string(api::wire_text(api::LobbyStatus::Closed));
    // Everyone's membership ends here, so the former members are free to join or create another
    // lobby.
    call.tx().empty_lobby(lobby.id);
    // Followers get the closed lobby as an ordinary change and then the closing event. The links
    // are ended last: ending them before these two were queued could leave a follower without the
    // news.
    save(call, lobby);
    tell(call, lobby.id, event(api::live_type::lobby_closed, lobby));
    call.end_links(live::Ending::whole(channel(lobby.id)));
}

// A player out of the lobby: their links of it close once they heard the change.
void end_member_links(Call& call, std::string_view lobby_id, std::string_view profile_id) {
    // Links are ended by account, which the profile has to be read for; with the profile gone
    // there is nothing to end by. Callers do this after save, so the change is queued before the
    // end.
    if (const auto profile = call.tx().profile(profile_id))
        call.end_links(live::Ending::member(profile->accountId, channel(lobby_id)));
}

// The profile out of the lobby: its seat goes, or the lobby closes when it hosts.
void leave(Call& call, api::Lobby& lobby, std::string_view profile_id) {
    // A lobby does not pass to another player: without its host it closes for everyone. Membership
    // is then cleared for all of them by close.
    if (lobby.hostProfileId == profile_id) return close(call, lobby);
    // A player's guests go with them.
    call.tx().unseat_from_lobby(profile_id);
    // Going by the controller removes the player's seat and their guests in one step. Computer
    // seats are controlled by the host, so they stay.
    std::erase_if(lobby.seats, [&](const api::Seat& s) { return s.controllerProfileId == profile_id; });
    save(call, lobby);
    end_member_links(call, lobby.id, profile_id);
}

// Clears the way into another lobby: refused unless the player asked to leave the one held.
std::expected<void, ApiError> make_room(Call& call, std::string_view profile_id, std::string_view next_id,
                                        bool leave_flag) {
    const auto held = current(call.tx(), profile_id);
    // Nothing to clear when the player sits nowhere or already in the lobby they are going to.
    // When a lobby does have to be left, that happens in the same transaction as the entry into
    // the next one.
    if (!held || *held == next_id) return {};
    if (!leave_flag) return std::unexpected(kElsewhere);
    return leave_current(call, profile_id);
}

// A caller out of tries at lobby codes: 429 with the seconds to wait, before anything is read.
std::optional<Response> code_wait(Call& call) {
    // A call without a counter or without a signed-in caller is not limited. Tries are looked up
    // by account and by address together; missed_code has to use the same pair, or its misses
    // would not be the ones counted here.
    if (call.code_tries == nullptr || !call.caller) return std::nullopt;
    const auto wait = call.code_tries->wait(call.caller->account_id, address_key(call.request.peer), call.clock.now());
    if (!wait) return std::nullopt;
    call.refused("a lobby code: too many wrong ones tried");
    auto response =
        Response::json(auth_api::Error{kTooManyCodes.code, kTooManyCodes.message}.json(), kTooManyCodes.status);
    // The reply is built by hand because an ApiError has no place for this header, which gives the
    // seconds to wait.
    response.headers.emplace_back("Retry-After", std::to_string(*wait));
    return response;
}

// Called after a code that opened nothing: by find for an empty result and by join for a code that
// differs. The call is marked as refused only when the counter says so, not on each miss.
void missed_code(Call& call) {
    if (call.code_tries == nullptr || !call.caller) return;
    if (call.code_tries->missed(call.caller->account_id, address_key(call.request.peer), call.clock.now()))
        call.refused("lobby codes for a while: too many wrong ones tried");
}

// ---- the match ------------------------------------------------------------------------------

// The lobby's board, settings and seats as a new match, drawn from the lobby's seed the way
// the lobby page previews it.
std::expected<matches::NewMatch, ApiError> match_of(store::Tx& tx, const api::Lobby& lobby) {
    matches::NewMatch plan;
    plan.kind = "lobby";
    plan.lobby_id = lobby.id;
    // A seed that does not parse is played as 0 and does not stop the start.
    plan.seed = seed_of(lobby.map.seed).value_or(0);
    // A generator for the choice of mode and map only; the board itself is generated from
    // plan.seed further down.
    rules::SplitMix64 draws{plan.seed ^ 0x6c6f626279ull};
    const auto mode_pick = mode_choice(lobby.mode);
    const auto map_pick = map_choice(lobby.map.id);
    if (!mode_pick || !map_pick)
        return std::unexpected(refused(!mode_pick ? mode_pick.error() : map_pick.error()));
    // The argument of value_or is worked out even when the mode is fixed, so the mode always uses
    // the first draw and the map the second. Skipping a draw or swapping the lines would give
    // another map for the same seed than the lobby page previews. The remainders run from 0 to 4
    // and from 0 to 3.
    const auto mode = mode_pick->value.value_or(static_cast<rules::Mode>(draws.next() % 5));
    const auto map = map_pick->value.value_or(static_cast<rules::Map>(draws.next() % 4));
    // Checked again with the mode actually drawn: when the host saved a random mode, it was
    // checked as elimination.
    auto settings = checked(lobby, mode);
    if (!settings) return std::unexpected(settings.error());
    const auto fields = board_fields(lobby);
    // A map that was drawn takes the board fields in their form for random maps, since the host
    // set them without knowing which map it would be.
    const auto board = map_pick->value ? fields.board(map) : fields.for_random_map().board(map);
    if (!board) return std::unexpected(refused(board.error()));

    // Not clamped here, because start calls why_not_start first and that has made sure of 2 to 6
    // seats. The lists of seats and of kinds are filled in the same order.
    const std::size_t squads = lobby.seats.size();
    const auto side = static_cast<std::int8_t>(rules::Size::recommended(squads));
    const auto width = lobby.map.autoSize ? side : static_cast<std::int8_t>(lobby.map.width);
    const auto height = lobby.map.autoSize ? side : static_cast<std::int8_t>(lobby.map.height);
    std::vector<std::array<rules::Kind, 3>> kinds;
    for (const auto& seat : lobby.seats) {
        // No robots come back for a seat without a squad or for one squad_kinds does not accept;
        // the sentence names the seat so the host knows whom to ask.
        const auto k = seat.squad ? play::squad_kinds(seat.squad->botDefinitionIds) : std::nullopt;
        if (!k)
            return std::unexpected(
                ApiError{409, "no_squad", fmt::format("{} has no squad to play.", seat.name)});
        kinds.push_back(*k);

        matches::NewSeat s;
        // The index equals the seat's place in the list since the last refresh, so the team
        // matches the squad at the same place in kinds.
        s.record.team = seat.index;
        s.record.name = seat.name;
        s.record.primaryColor = seat.primaryColor.value_or("");
        s.record.secondaryColor = seat.secondaryColor.value_or("");
        s.record.seatId = seat.id;
        s.record.squadId = seat.squad->id;
        if (is(seat, api::SeatKind::Ai)) {
            s.record.ai = true;
            // In the match a computer's seat belongs to the computer's own id, not to the host who
            // controls it in the lobby.
            s.record.controllerProfileId = std::string(play::kComputerId);
            s.computer = true;
            s.difficulty = play::difficulty_of(seat.aiDifficulty.value_or(""));
        } else {
            s.record.controllerProfileId = seat.controllerProfileId;
            // A guest has a controller but neither profile nor account of its own; those are
            // filled in for the player's own seat alone.
            if (is(seat, api::SeatKind::Player)) {
                s.record.profileId = seat.profileId;
                if (const auto p = tx.profile(seat.controllerProfileId)) s.account_id = p->accountId;
            }
        }
        plan.seats.push_back(std::move(s));
    }
    auto m = rules::Match::generate(map, width, height, plan.seed, squads, *settings, *board);
    m = rules::Match::with_mode(rules::Match::with_squads(std::move(m), kinds), mode);
    // The match is turned into its wire state and back, and the result is what gets played, so a
    // match later read from its state starts from the same form. Failing here means the two
    // conversions disagree, which no setting of the host can cause, hence the exception instead of
    // a refusal.
    auto canonical = wire::from_state(wire::to_state(m));
    if (!canonical)
        throw std::logic_error("a lobby's match does not read back from its state: " + canonical.error());
    plan.match = std::move(*canonical);
    plan.turn_seconds = lobby.turnSeconds;
    plan.act_wait_seconds = lobby.actWaitSeconds;
    plan.upgrade_wait_seconds = lobby.upgradeWaitSeconds;
    return plan;
}

// The reason the host cannot start yet, or none. It relies on the marks stored by the last refresh
// and does not rate the squads again. The first seat with a problem is the one named.
std::optional<ApiError> why_not_start(const api::Lobby& lobby) {
    if (!is(lobby, api::LobbyStatus::Open)) return lobby.in_match() ? kInMatch : kClosed;
    if (lobby.seats.size() < kFewestSeats || lobby.seats.size() > kMostSeats)
        return ApiError{409, "cannot_start", "A match needs 2 to 6 seats."};
    for (const auto& seat : lobby.seats) {
        if (seat.away)
            return ApiError{409, "cannot_start",
                            fmt::format("{} has not returned from the last match.", seat.name)};
        // Covers a missing squad too, since squad_within answers false for it.
        if (!seat.squadWithinBounds)
            return ApiError{409, "cannot_start",
                            fmt::format("{}'s squad is outside the lobby's rating bounds.", seat.name)};
    }
    return std::nullopt;
}

// After the match: everyone who played is away until they come back to the lobby.
void reopen(api::Lobby& lobby) {
    // Changes the record in memory only; the caller refreshes and stores it. The fresh seed gives
    // the next match another board.
    lobby.status = std::string(api::wire_text(api::LobbyStatus::Open));
    lobby.matchId.reset();
    lobby.map.seed = std::to_string(play::fresh_seed());
    for (auto& seat : lobby.seats)
        if (is(seat, api::SeatKind::Player)) seat.away = true;
}

}  // namespace

// The one place the channel's name is made. Events, link endings and live_channel all have to use
// the same text, or followers would listen where nothing is sent.
std::string channel(std::string_view lobby_id) { return fmt::format("lobby/{}", lobby_id); }

std::optional<std::string> current(store::Tx& tx, std::string_view profile_id) {
    return tx.lobby_of(profile_id);
}

// Takes the profile out of whatever lobby it sits in, and closes that lobby if the profile hosts
// it. Sitting nowhere is not an error.
std::expected<void, ApiError> leave_current(Call& call, std::string_view profile_id) {
    auto& tx = call.tx();
    const auto held = tx.lobby_of(profile_id);
    if (!held) return {};
    auto lobby = load(tx, *held);
    if (!lobby) {
        // The membership points at a lobby that is gone; dropping it keeps the player from being
        // stuck in it.
        tx.unseat_from_lobby(profile_id);
        return {};
    }
    leave(call, *lobby, profile_id);
    return {};
}

// The hook keeps references to the store and the relay, so both have to outlive the runner's use
// of it. It has no Call to work with, which is why it opens its own transaction and does the steps
// of save by hand.
void install(matches::Runner& runner, store::Store& store, live::Relay& relay) {
    runner.on_finished([&store, &relay](const api::Match& match) {
        if (match.kind != "lobby" || !match.lobbyId) return;
        std::optional<api::Lobby> told;
        // Up to three attempts. A busy database ends one attempt and the next begins with a fresh
        // read; any other storage failure is logged and gives up at once. Setting told after the
        // commit ends the loop.
        for (int attempt = 0; attempt < 3 && !told; ++attempt) {
            try {
                auto tx = store.begin(store::Mode::Write);
                auto lobby = load(*tx, *match.lobbyId);
                // The lobby may have been closed, reopened by a returning player or started again
                // in another match. Comparing the match id keeps a late end from reopening a lobby
                // that has moved on.
                if (!lobby || !lobby->in_match() || lobby->matchId != match.id) return;
                reopen(*lobby);
                refresh(*tx, *lobby);
                const std::int64_t before = lobby->version;
                lobby->version = before + 1;
                lobby->updatedAt = match.updatedAt;
                if (!tx->update_lobby(row_of(*lobby), before)) return;
                // Posted within the transaction and before its commit, so the news belongs to the
                // change it reports.
                relay.post(*tx, channel(lobby->id), event(api::live_type::lobby, *lobby));
                tx->commit();
                told = std::move(*lobby);
            } catch (const store::Busy&) {
            } catch (const store::Failure& e) {
                // The lobby stays in its match; a player's return reopens it.
                engine::log::error(kLogTarget, "lobby {}: the end of match {} was not kept: {}",
                                   *match.lobbyId, match.id, e.what());
                return;
            }
        }
        if (!told) {
            engine::log::warn(kLogTarget, "lobby {}: the database stayed busy at the end of match {}",
                              *match.lobbyId, match.id);
            return;
        }
    });
}

// Each character is drawn evenly from the 29 of the alphabet, about 595 million codes in all. The
// code may already be in use; create finds out by inserting it.
std::string fresh_code() {
    std::string code;
    for (std::size_t i = 0; i < kCodeLength; ++i)
        code += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
    return code;
}

// Swaps each look-alike letter for its digit: "SAZB47" becomes "5A2847". Lower-case letters pass
// unchanged, and so does the length.
std::string as_drawn(std::string_view typed) {
    std::string code(typed);
    for (char& c : code)
        for (const auto& [letter, digit] : kLookAlikes)
            if (c == letter) c = digit;
    return code;
}

namespace {

// The live lobby of a typed code: the code as typed, which a lobby drawn before the look-alikes
// were left out may hold, else the code as it reads.
std::optional<store::LobbyRow> lobby_typed(store::Tx& tx, std::string_view typed) {
    if (auto row = tx.lobby_by_code(typed)) return row;
    const std::string drawn = as_drawn(typed);
    // The text holds no look-alikes, so a second lookup would ask the same question again.
    if (drawn == typed) return std::nullopt;
    return tx.lobby_by_code(drawn);
}

}  // namespace

// Answers with a list of one lobby or none. A code that fits nothing gives an empty list rather
// than a 404, and counts as a wrong try.
Reply find(Call& call) {
    const auto code = call.request.query_value("code");
    if (!code || code->empty()) return std::unexpected(kNoCode);
    if (const auto status = call.request.query_value("status");
        status && *status != api::wire_text(api::LobbyStatus::Open))
        return std::unexpected(kOnlyOpen);
    // The wait is checked before the first use of the database, so a caller who is out of tries
    // costs no lookup.
    if (auto wait = code_wait(call)) return std::move(*wait);
    if (auto profile = caller_profile(call); !profile) return std::unexpected(profile.error());
    api::LobbyList list;
    // A lobby that is closed or in a match is left out just like an unknown code, and the try
    // counts as missed in that case too.
    if (const auto row = lobby_typed(call.tx(), *code);
        row && row->status == api::wire_text(api::LobbyStatus::Open))
        if (auto lobby = load(call.tx(), row->id)) list.lobbies.push_back(std::move(*lobby));
    if (list.lobbies.empty()) missed_code(call);
    return Response::json(json::write(list));
}

Reply create(Call& call) {
    auto body = read_body<LobbyCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto host = caller_profile(call);
    if (!host) return std::unexpected(host.error());
    // An old lobby is left only if the body asks for it, and the next one is made in the same
    // transaction.
    if (auto room = make_room(call, host->id, "", body->leaveCurrentLobby.value_or(false)); !room)
        return std::unexpected(room.error());
    auto& tx = call.tx();

    const auto now = rfc3339(call.clock.now());
    api::Lobby lobby;
    lobby.id = new_id();
    lobby.createdAt = lobby.updatedAt = now;
    lobby.hostHandle = host->handle;
    lobby.hostProfileId = host->id;
    lobby.hostPlaying = true;
    lobby.status = std::string(api::wire_text(api::LobbyStatus::Open));
    // The mode has to be set before reset_mode, which takes its defaults from it, and the host's
    // seat has to be in before refresh, which fills in its index and its bounds marks.
    lobby.mode = std::string(kFirstMode);
    // Starts on the map last_map gives for the host, with a default when that names none.
    lobby.map.id = std::string(rules::wire_name(wire::map_or_default(tx.last_map(host->id))));
    lobby.map.seed = std::to_string(play::fresh_seed());
    lobby.seats.push_back(player_seat(tx, *host));
    reset_map(lobby);
    reset_mode(lobby);
    refresh(tx, lobby);
    // The insert itself tells whether the code is taken, so there is no gap between looking and
    // storing. Draws 0 to 15 are tried; a seventeenth round refuses instead of looping on.
    for (int draw = 0;; ++draw) {
        if (draw == kCodeDraws) return std::unexpected(kNoCodeLeft);
        lobby.code = fresh_code();
        if (tx.insert_lobby(row_of(lobby))) break;
    }
    // make_room has just cleared the host's old membership, so a refusal here means the stored
    // state contradicts itself and the call must not go on.
    if (!tx.seat_in_lobby(host->id, lobby.id)) throw store::Failure("a host sat in two lobbies");
    tell(call, lobby.id, event(api::live_type::lobby, lobby));
    return written(lobby, 201);
}

Reply read(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    return written(asked->lobby);
}

Reply update(Call& call) {
    auto body = read_body<api::LobbyUpdate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto asked = hosts_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& host = asked->profile;
    api::Lobby& lobby = asked->lobby;
    // Changes the copy in memory; a refusal further down returns before save, so nothing of a bad
    // update is stored.
    apply(lobby, *body);
    if (body->hostPlaying && *body->hostPlaying != lobby.hostPlaying) {
        lobby.hostPlaying = *body->hostPlaying;
        // The host's own seat goes, while the guests and computers they control stay. The
        // membership is not touched, so the host can still read and change the lobby.
        if (!lobby.hostPlaying) {
            std::erase_if(lobby.seats, [&](const api::Seat& s) {
                return is(s, api::SeatKind::Player) && s.profileId == host.id;
            });
        } else if (!seat_of(lobby, host.id)) {
            if (lobby.seats.size() >= kMostSeats) return std::unexpected(kFull);
            // Put in front, so the host is seat 0 again and the others move up by one at the next
            // refresh.
            lobby.seats.insert(lobby.seats.begin(), player_seat(call.tx(), host));
        }
    }
    // The automatic board and score are worked out before the check, so that what is checked is
    // what save will store.
    refresh(call.tx(), lobby);
    if (auto settings = checked(lobby); !settings) return std::unexpected(settings.error());
    save(call, lobby);
    return written(lobby);
}

Reply remove(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    // hosts_lobby is not used here because it refuses during a match, and a host may close the
    // lobby even then. The hook at the match's end then finds the lobby no longer in that match
    // and leaves it alone.
    if (asked->lobby.hostProfileId != asked->profile.id) return std::unexpected(kNotHost);
    close(call, asked->lobby);
    return Response::blank(204);
}

namespace {

Reply join(Call& call) {
    auto body = read_body<LobbyJoin>(call.request);
    if (!body) return std::unexpected(body.error());
    // Before the transaction: a refused guess does not wait for the write lock.
    if (auto wait = code_wait(call)) return std::move(*wait);
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto lobby = load(tx, call.params[0]);
    if (!lobby) return std::unexpected(kNoLobby);
    // The code is compared both as typed and with its look-alikes replaced. It comes before the
    // answers about a closed, busy or full lobby, so those go to callers who know the code.
    if (body->code != lobby->code && as_drawn(body->code) != lobby->code) {
        missed_code(call);
        return std::unexpected(kWrongCode);
    }
    // Joining twice is harmless: the lobby is returned as it stands, without a new version or a
    // second seat.
    if (tx.lobby_of(profile->id) == lobby->id) return written(*lobby);
    if (is(*lobby, api::LobbyStatus::Closed)) return std::unexpected(kClosed);
    if (lobby->in_match()) return std::unexpected(kInMatch);
    if (lobby->seats.size() >= kMostSeats) return std::unexpected(kFull);
    // Last of the checks, so a join refused for a full or busy lobby has not yet touched the lobby
    // the player holds.
    if (auto room = make_room(call, profile->id, lobby->id, body->leaveCurrentLobby.value_or(false)); !room)
        return std::unexpected(room.error());
    // Membership and seat are added together: the first lets the player in through members_lobby,
    // the second puts them in the match.
    if (!tx.seat_in_lobby(profile->id, lobby->id)) throw store::Failure("a player sat in two lobbies");
    lobby->seats.push_back(player_seat(tx, *profile));
    save(call, *lobby);
    return written(*lobby);
}

// Leave and exit both take the caller out: leave from the lobby page, exit from the end of
// the lobby's match; the host doing either closes the lobby. A caller already out is told
// how the lobby stands.
Reply leave_verb(Call& call) {
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto lobby = load(tx, call.params[0]);
    if (!lobby) return std::unexpected(kNoLobby);
    // members_lobby is not used because a closed lobby has no members left, and a repeated leave
    // should still get the lobby back instead of a refusal.
    if (tx.lobby_of(profile->id) != lobby->id) {
        if (is(*lobby, api::LobbyStatus::Closed)) return written(*lobby);
        return std::unexpected(kNotSeated);
    }
    leave(call, *lobby, profile->id);
    return written(*lobby);
}

}  // namespace

// Read in the request's snapshot, the lobby is marked in the write that stores its match, as
// the version read: a lobby changed meanwhile (a second start, a seat taken or left) is read
// again, so a second start cannot make a second match.
Reply start(Call& call) {
    struct Moved {};
    constexpr int kTries = 3;
    // Each round reads the lobby, plans the match and tries to store it. The third lobby in a row
    // that moved on ends in Busy, and a refusal found on a later reading is returned as on the
    // first.
    for (int attempt = 0;; ++attempt) {
        auto asked = members_lobby(call);
        if (!asked) return std::unexpected(asked.error());
        const api::Profile& host = asked->profile;
        // The hook below holds this by reference; asked lives until the end of the round, past the
        // call to create that runs the hook.
        const api::Lobby& lobby = asked->lobby;
        if (lobby.hostProfileId != host.id) return std::unexpected(kNotHost);
        if (const auto refusal = why_not_start(lobby)) return std::unexpected(*refusal);
        auto plan = match_of(call.tx(), lobby);
        if (!plan) return std::unexpected(plan.error());
        // The reading ends here, before the runner stores the match in the transaction it hands to
        // after_stored. From here to that write the lobby is not held, which is why its version is
        // compared there.
        call.commit();

        // After the match is stored and told, so the lobby's link hears of it first.
        plan->after_stored = [&](store::Tx& tx, const api::Match& match) {
            auto current = load(tx, lobby.id);
            // If the plan was drawn at version 7 and storage now holds 8, the seats or settings
            // may differ from the ones planned. Throwing gets out of create from within its write,
            // and the next round plans again.
            if (!current || current->version != lobby.version) throw Moved{};
            current->status = std::string(api::wire_text(api::LobbyStatus::MatchInProgress));
            current->matchId = match.id;
            // Works out the derived fields for the stored copy, as save would; save itself is tied
            // to the call's own transaction.
            refresh(tx, *current);
            const std::int64_t before = current->version;
            current->version = before + 1;
            current->updatedAt = rfc3339(call.clock.now());
            // The version was compared above, yet the write is tied to it as well and treats a
            // mismatch as the same kind of move.
            if (!tx.update_lobby(row_of(*current), before)) throw Moved{};
            call.runner->relay().post(tx, channel(lobby.id), event(api::live_type::lobby, *current));
        };
        try {
            auto made = call.runner->create(std::move(*plan));
            if (!made) return std::unexpected(made.error());
            return Response::json(json::write(*made), 201);
        } catch (const Moved&) {
            if (attempt + 1 >= kTries) throw store::Busy("a lobby kept moving on while its match started");
        }
    }
}

namespace {

Reply return_verb(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& profile = asked->profile;
    api::Lobby& lobby = asked->lobby;
    if (lobby.in_match()) {
        // The end-of-match hook may not have run (the server stopped in between): a match
        // stored as finished reopens the lobby here.
        const auto match = lobby.matchId ? call.tx().match(*lobby.matchId) : std::nullopt;
        // Only a match that is stored and unfinished holds the players back. A lobby without a
        // match id, or whose match is no longer stored, is reopened, so it cannot stay locked for
        // good.
        if (match && !match->finished) return std::unexpected(kNotReturning);
        reopen(lobby);
    }
    // reopen has just marked every player as away, so the caller's mark has to be cleared after
    // it. A host who does not play has no seat to clear.
    if (auto* seat = seat_of(lobby, profile.id)) seat->away = false;
    save(call, lobby);
    return written(lobby);
}

}  // namespace

// The path's second part picks the action: "leave" and "exit" are the same one, and an unknown
// verb is a 404.
Reply act(Call& call) {
    const std::string& verb = call.params[1];
    if (verb == "join") return join(call);
    if (verb == "leave" || verb == "exit") return leave_verb(call);
    if (verb == "return") return return_verb(call);
    return std::unexpected(ApiError::not_found());
}

// The host adds computer seats; anyone seated adds a guest, who plays from their machine.
Reply add_seat(Call& call) {
    auto body = read_body<SeatCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    api::SeatKind kind{};
    if (body->kind == api::wire_text(api::SeatKind::Guest))
        kind = api::SeatKind::Guest;
    else if (body->kind == api::wire_text(api::SeatKind::Ai))
        kind = api::SeatKind::Ai;
    else
        return std::unexpected(kBadKind);
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& adder = asked->profile;
    api::Lobby& lobby = asked->lobby;
    if (lobby.in_match()) return std::unexpected(kInMatch);
    // Computer seats go by who hosts, guests by who has a seat: a host who does not play may add
    // computers but no guests, and a member who plays may add guests but no computers.
    if (kind == api::SeatKind::Ai && lobby.hostProfileId != adder.id) return std::unexpected(kNotHost);
    if (kind == api::SeatKind::Guest && !seat_of(lobby, adder.id)) return std::unexpected(kNotSeated);
    if (lobby.seats.size() >= kMostSeats) return std::unexpected(kFull);
    lobby.seats.push_back(controlled_seat(call.tx(), lobby, adder, kind));
    save(call, lobby);
    return written(lobby);
}

// The host removes any seat, a player the seats they control.
Reply remove_seat(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& caller = asked->profile;
    api::Lobby& lobby = asked->lobby;
    if (lobby.in_match()) return std::unexpected(kInMatch);
    const auto* seat = find_seat(lobby, call.params[1]);
    if (seat == nullptr) return std::unexpected(kNoSeat);
    // The controller check lets players remove their own seat and their guests. Computer seats are
    // controlled by the host, so this leaves them to the host.
    if (lobby.hostProfileId != caller.id && seat->controllerProfileId != caller.id)
        return std::unexpected(kNotYourSeat);
    // Copied now: the erasing below moves the seats behind this one into its place.
    const std::string id = seat->id;
    // Set only for a player's own seat, which is the case where more than the one seat may have to
    // go.
    const std::optional<std::string> player =
        is(*seat, api::SeatKind::Player) ? seat->profileId : std::optional<std::string>{};
    seat = nullptr;
    if (player) {
        // The host's own seat is the host not playing; anyone else's leaves the lobby with it.
        if (*player == lobby.hostProfileId) {
            // The host stays a member, and their guests and computers stay seated; only the host's
            // own seat is removed further down.
            lobby.hostPlaying = false;
        } else {
            // Membership goes as well as the seat, along with the guests the player controls, as
            // in leave. Without this the player could join no other lobby without first leaving
            // this one.
            call.tx().unseat_from_lobby(*player);
            std::erase_if(lobby.seats, [&](const api::Seat& s) { return s.controllerProfileId == *player; });
        }
    }
    // Removes a guest, a computer or the host's seat. A player's seat is already gone by now, and
    // then this finds nothing.
    std::erase_if(lobby.seats, [&](const api::Seat& s) { return s.id == id; });
    save(call, lobby);
    // After save, so the removed player's links get the change before they end.
    if (player && *player != lobby.hostProfileId) end_member_links(call, lobby.id, *player);
    return written(lobby);
}

Reply update_seat(Call& call) {
    auto body = read_body<SeatChange>(call.request);
    if (!body) return std::unexpected(body.error());
    // Counts the fields that were sent, not their values: squadId with randomSquad makes 2 and is
    // refused, and an empty body makes 0 and is refused too.
    const int changes = (body->squadId ? 1 : 0) + (body->randomSquad ? 1 : 0) + (body->aiDifficulty ? 1 : 0);
    if (changes != 1) return std::unexpected(kOneChange);
    // The host edits every seat; a player only the seat they play.
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    auto& lobby = asked->lobby;
    if (lobby.in_match()) return std::unexpected(kInMatch);
    auto* seat = find_seat(lobby, call.params[1]);
    if (seat == nullptr) return std::unexpected(kNoSeat);
    // A guest is controlled by the player who added it, so that player may change its squad just
    // like their own.
    if (lobby.hostProfileId != asked->profile.id && seat->controllerProfileId != asked->profile.id)
        return std::unexpected(kNotYourSeat);
    if (body->squadId) {
        // Squads come from the hangar of whoever plays the seat: the host's for guests and
        // computers, the player's own otherwise.
        const auto squad = call.tx().squad(seat->controllerProfileId, *body->squadId);
        if (!squad) return std::unexpected(kNotTheirSquad);
        seat->squad = seat_squad(*squad);
    } else if (body->randomSquad) {
        // Sent as false, it leaves the squad as it is; the lobby is still saved as a next version.
        if (*body->randomSquad) seat->squad = random_squad(lobby);
    } else {
        if (!is(*seat, api::SeatKind::Ai)) return std::unexpected(kNotComputer);
        if (std::find(std::begin(kDifficulties), std::end(kDifficulties), *body->aiDifficulty) ==
            std::end(kDifficulties))
            return std::unexpected(kBadDifficulty);
        seat->aiDifficulty = *body->aiDifficulty;
    }
    // The new squad is not refused for its rating: refresh marks whether it is within bounds, and
    // the mark is what holds up a start.
    save(call, lobby);
    return written(lobby);
}

std::expected<std::string, ApiError> live_channel(store::Tx& tx, const Caller& caller,
                                                  const std::vector<std::string>& params) {
    // The same refusal for a caller without a profile, an unknown lobby and a lobby of others, so
    // the reply does not tell these apart.
    const ApiError refusal{403, "forbidden", "You have no seat in that lobby."};
    const auto profile = tx.profile_of_account(caller.account_id);
    if (!profile) return std::unexpected(refusal);
    // Membership lets a player follow the lobby. The host recorded in the row may follow it as
    // well, which still holds after closing has emptied the membership.
    if (tx.lobby_of(profile->id) == params[0]) return channel(params[0]);
    const auto row = tx.lobby(params[0]);
    if (row && row->host_profile_id == profile->id) return channel(params[0]);
    return std::unexpected(refusal);
}

}  // namespace zorv_server::lobbies
