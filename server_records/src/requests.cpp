/*
 * Builds what a client sends to the server: request paths with their values percent-encoded, and
 * JSON bodies for commands, profiles, squads, purchases, searches and lobby changes. Each body
 * type has one key table, used by serialize for writing and by read_json for reading, so both ends
 * agree on names and on which keys must be there. json() is the shortcut that runs serialize on an
 * empty string. fill_path stands apart from the tables and reports a value it cannot place as an
 * error string.
 */
#include "server_records/requests.hpp"

#include <engine/check.hpp>
#include <fmt/format.h>

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// The characters a URL may carry as they are. The ranges are spelled out because isalnum depends
// on the locale and could let other bytes through.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

constexpr auto kPlace = record<PlaceCommand>("PlaceCommand",
    required("expectedVersion", &PlaceCommand::expectedVersion),
    required("position", &PlaceCommand::position),
    required("robot", &PlaceCommand::robot));

// Only destination, expectedVersion and robot are required; the remaining five keys refine an
// order and may be absent.
constexpr auto kOrder = record<OrderCommand>("OrderCommand",
    required("destination", &OrderCommand::destination),
    optional("direction", &OrderCommand::direction),
    optional("distance", &OrderCommand::distance),
    required("expectedVersion", &OrderCommand::expectedVersion),
    optional("followUp", &OrderCommand::followUp),
    optional("repair", &OrderCommand::repair),
    required("robot", &OrderCommand::robot),
    optional("target", &OrderCommand::target));

constexpr auto kPass = record<PassCommand>("PassCommand",
    required("expectedVersion", &PassCommand::expectedVersion));

// Has no required entry: unlike place, order and pass, an undo may come without expectedVersion.
constexpr auto kUndo = record<UndoCommand>("UndoCommand",
    optional("expectedVersion", &UndoCommand::expectedVersion),
    optional("team", &UndoCommand::team));

// expectedVersion is optional here as well, but robot and upgrade must be named.
constexpr auto kUpgrade = record<UpgradeCommand>("UpgradeCommand",
    optional("expectedVersion", &UpgradeCommand::expectedVersion),
    required("robot", &UpgradeCommand::robot),
    required("upgrade", &UpgradeCommand::upgrade));

constexpr auto kProfileCreate = record<ProfileCreate>("ProfileCreate",
    optional("effectsVolume", &ProfileCreate::effectsVolume),
    required("handle", &ProfileCreate::handle),
    optional("musicVolume", &ProfileCreate::musicVolume),
    required("primaryColor", &ProfileCreate::primaryColor),
    required("secondaryColor", &ProfileCreate::secondaryColor));

using PU = ProfileUpdate;
// Every entry is optional, so a body can carry just the fields to change, whereas ProfileCreate
// insists on the handle and both colours.
constexpr auto kProfileUpdate = record<PU>("ProfileUpdate",
    optional("avatarBot", &PU::avatarBot),
    optional("avatarMap", &PU::avatarMap),
    optional("defaultAiDifficulty", &PU::defaultAiDifficulty),
    optional("defaultAiSquad", &PU::defaultAiSquad),
    optional("effectsVolume", &PU::effectsVolume),
    optional("handle", &PU::handle),
    optional("musicVolume", &PU::musicVolume),
    optional("primaryColor", &PU::primaryColor),
    optional("secondaryColor", &PU::secondaryColor),
    optional("showTutorial", &PU::showTutorial));

constexpr auto kSquadCreate = record<SquadCreate>("SquadCreate",
    required("botDefinitionIds", &SquadCreate::botDefinitionIds),
    optional("name", &SquadCreate::name));

// Both keys are optional here, while SquadCreate requires botDefinitionIds.
constexpr auto kSquadUpdate = record<SquadUpdate>("SquadUpdate",
    optional("botDefinitionIds", &SquadUpdate::botDefinitionIds),
    optional("name", &SquadUpdate::name));

constexpr auto kBotPurchase = record<BotPurchase>("BotPurchase",
    required("botDefinitionId", &BotPurchase::botDefinitionId));

using MSC = MatchmakingSearchCreate;
constexpr auto kSearchCreate = record<MSC>("MatchmakingSearchCreate",
    optional("leaveCurrentLobby", &MSC::leaveCurrentLobby),
    required("playlistId", &MSC::playlistId),
    optional("squadId", &MSC::squadId));

using LU = LobbyUpdate;
// Takes 19 keys from the mode settings file and 8 from the map settings file, all optional here,
// plus areaSizeAuto, hostPlaying, resetMapSettings, resetModeSettings and scoreToWinAuto. A
// setting added to those files needs an entry here too before a lobby can change it.
constexpr auto kLobbyUpdate = record<LU>("LobbyUpdate",
    optional("actWaitSeconds", &LU::actWaitSeconds),
    optional("areaMoveRounds", &LU::areaMoveRounds),
    optional("areaMoves", &LU::areaMoves),
    optional("areaSize", &LU::areaSize),
    optional("areaSizeAuto", &LU::areaSizeAuto),
    optional("autoSize", &LU::autoSize),
    optional("creatures", &LU::creatures),
    optional("disabledCreatures", &LU::disabledCreatures),
    optional("flagHomeToScore", &LU::flagHomeToScore),
    optional("flagResetRounds", &LU::flagResetRounds),
    optional("flagsResetWithTime", &LU::flagsResetWithTime),
    optional("height", &LU::height),
    optional("hostPlaying", &LU::hostPlaying),
    optional("map", &LU::map),
    optional("maxSquadHalfStars", &LU::maxSquadHalfStars),
    optional("minSquadHalfStars", &LU::minSquadHalfStars),
    optional("mode", &LU::mode),
    optional("resetMapSettings", &LU::resetMapSettings),
    optional("resetModeSettings", &LU::resetModeSettings),
    optional("respawnRounds", &LU::respawnRounds),
    optional("respawns", &LU::respawns),
    optional("roundLimit", &LU::roundLimit),
    optional("scoreToWin", &LU::scoreToWin),
    optional("scoreToWinAuto", &LU::scoreToWinAuto),
    optional("stepResetsFlag", &LU::stepResetsFlag),
    optional("stream", &LU::stream),
    optional("terrain", &LU::terrain),
    optional("towerEliminates", &LU::towerEliminates),
    optional("towerHealth", &LU::towerHealth),
    optional("turnSeconds", &LU::turnSeconds),
    optional("upgradeWaitSeconds", &LU::upgradeWaitSeconds),
    optional("width", &LU::width));

// 19 + 8 + 5 = 32; the build stops if an entry is lost or added without updating this number.
static_assert(decltype(kLobbyUpdate)::size == 32);

// Shared by the json() members. serialize appends, so it is handed a fresh string to make the
// result hold this body alone.
template <class T>
std::string to_text(const T& body) {
    std::string out;
    body.serialize(out);
    return out;
}

}  // namespace

// Replaces each {} in the pattern with the next value, percent-encoded. For example, "/a/{}/b"
// with "x y" gives "/a/x%20y/b". A wrong number of values is a mistake in the calling code and
// goes to ensure; an unusable value may come from data, so it is returned as an error.
std::expected<std::string, std::string> fill_path(std::string_view pattern,
                                                  std::initializer_list<std::string_view> values) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    auto value = values.begin();
    std::size_t at = 0;
    for (;;) {
        // The search runs over the pattern and not over the output, so braces inside a value are
        // never taken for a placeholder.
        const std::size_t hole = pattern.find("{}", at);
        if (hole == std::string_view::npos) break;
        // Must come before the dereference below, which would otherwise read past the end of the
        // list.
        engine::ensure(value != values.end(), "a request path has a value for every placeholder");
        out.append(pattern.substr(at, hole - at));
        const std::string_view v = *value++;
        // An empty value would leave an empty path segment, so the path would name something else.
        if (v.empty()) return std::unexpected(std::string("a request path cannot hold an empty value"));
        // Dots are unreserved and would pass unencoded, yet URL handling treats these two segments
        // as "here" and "one level up", which would change the path.
        if (v == "." || v == "..")
            return std::unexpected(fmt::format("a request path cannot hold the value \"{}\"", v));
        for (const char ch : v) {
            // A plain char may be signed; without the cast a byte such as 0xE9 would give a
            // negative index into hex.
            const auto c = static_cast<unsigned char>(ch);
            if (unreserved(c)) {
                out += ch;
            } else {
                // The percent sign is itself encoded, so a value that already holds "%20" comes
                // out as "%2520". Pass values raw.
                out += '%';
                // High half first, then the low half: 0xE9 gives 14 and 9, hence "%E9". Text
                // outside ASCII is encoded byte by byte.
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        }
        // Steps over the two characters of the placeholder.
        at = hole + 2;
    }
    // Catches surplus values, which the loop would otherwise drop silently.
    engine::ensure(value == values.end(), "a request path has a placeholder for every value");
    // Copies what follows the last placeholder, or the whole pattern if it had none. at is at most
    // the pattern's length, so substr stays in range.
    out.append(pattern.substr(at));
    return out;
}

// write_record lives in json. The using directive in the unnamed namespace still reaches here,
// since the members of an unnamed namespace are visible in the namespace around it.
void PlaceCommand::serialize(std::string& out) const { write_record(out, *this, kPlace); }
void OrderCommand::serialize(std::string& out) const { write_record(out, *this, kOrder); }
void PassCommand::serialize(std::string& out) const { write_record(out, *this, kPass); }
void UndoCommand::serialize(std::string& out) const { write_record(out, *this, kUndo); }
void UpgradeCommand::serialize(std::string& out) const { write_record(out, *this, kUpgrade); }
void ProfileCreate::serialize(std::string& out) const { write_record(out, *this, kProfileCreate); }
void ProfileUpdate::serialize(std::string& out) const { write_record(out, *this, kProfileUpdate); }
void SquadCreate::serialize(std::string& out) const { write_record(out, *this, kSquadCreate); }
void SquadUpdate::serialize(std::string& out) const { write_record(out, *this, kSquadUpdate); }
void BotPurchase::serialize(std::string& out) const { write_record(out, *this, kBotPurchase); }
void MatchmakingSearchCreate::serialize(std::string& out) const { write_record(out, *this, kSearchCreate); }
void LobbyUpdate::serialize(std::string& out) const { write_record(out, *this, kLobbyUpdate); }

// The server reads what the client writes.
bool read_json(Reader& in, PlaceCommand& out) { return read_record(in, out, kPlace); }
bool read_json(Reader& in, OrderCommand& out) { return read_record(in, out, kOrder); }
bool read_json(Reader& in, PassCommand& out) { return read_record(in, out, kPass); }
bool read_json(Reader& in, UndoCommand& out) { return read_record(in, out, kUndo); }
bool read_json(Reader& in, UpgradeCommand& out) { return read_record(in, out, kUpgrade); }
bool read_json(Reader& in, ProfileCreate& out) { return read_record(in, out, kProfileCreate); }
bool read_json(Reader& in, ProfileUpdate& out) { return read_record(in, out, kProfileUpdate); }
bool read_json(Reader& in, SquadCreate& out) { return read_record(in, out, kSquadCreate); }
bool read_json(Reader& in, SquadUpdate& out) { return read_record(in, out, kSquadUpdate); }
bool read_json(Reader& in, BotPurchase& out) { return read_record(in, out, kBotPurchase); }
bool read_json(Reader& in, MatchmakingSearchCreate& out) { return read_record(in, out, kSearchCreate); }
bool read_json(Reader& in, LobbyUpdate& out) { return read_record(in, out, kLobbyUpdate); }

std::string PlaceCommand::json() const { return to_text(*this); }
std::string OrderCommand::json() const { return to_text(*this); }
std::string PassCommand::json() const { return to_text(*this); }
std::string UndoCommand::json() const { return to_text(*this); }
std::string UpgradeCommand::json() const { return to_text(*this); }
std::string ProfileCreate::json() const { return to_text(*this); }
std::string ProfileUpdate::json() const { return to_text(*this); }
std::string SquadCreate::json() const { return to_text(*this); }
std::string SquadUpdate::json() const { return to_text(*this); }
std::string BotPurchase::json() const { return to_text(*this); }
std::string MatchmakingSearchCreate::json() const { return to_text(*this); }
std::string LobbyUpdate::json() const { return to_text(*this); }

}  // namespace zorv_server_api
