/*
 * Builds JSON reply bodies with fixed sample values, so that a test has to name only the ids,
 * codes or versions it cares about. Small builders return nlohmann values that the public
 * functions nest and then dump to text, while matches, histories and replays go through their
 * records' own writers. The ids agree across records: the lobby's host, its seat and the default
 * profile all use "prof-1". The loopback server also calls some of these functions for its own
 * sign-in and error replies.
 */
#include "zorv_game/testing/fixtures.hpp"

#include <nlohmann/json.hpp>

#include "account_records/history.hpp"
#include "replay_sample.hpp"
#include "server_records/json.hpp"
#include "server_records/playlist.hpp"

namespace zorv_game::testing::fixtures {
namespace {

using nlohmann::json;
namespace api = zorv_server_api;

// Shared by the date fields set here, so their text is the same on every run.
constexpr std::string_view kWhen = "2026-03-04T05:06:07Z";

// A record written by its own writer, as a value nlohmann can nest.
template <class R>
json written(const R& record) {
    // Goes through text and back: the record's writer yields a string, and nesting that string as
    // it is would give a quoted JSON string instead of an object.
    return json::parse(api::json::write(record));
}

json seat_json(std::string_view id) {
    return {{"away", false},       {"controllerProfileId", "prof-1"}, {"hangarMeetsBounds", true},
            {"id", id},            {"index", 0},                      {"kind", "player"},
            {"name", "Ann"},       {"profileId", "prof-1"},           {"squadWithinBounds", true},
            {"primaryColor", "coral"}};
}

// Only the id and the code vary. The single seat is "seat-1" whatever the lobby is called, so two
// lobbies from a list share that seat id.
json lobby_json(std::string_view id, std::string_view code) {
    return {{"actWaitSeconds", 30},   {"areaMoveRounds", 3},     {"areaMoves", false},
            {"areaSize", nullptr},    {"code", code},            {"createdAt", kWhen},
            {"creatures", 2},         {"disabledCreatures", json::array()},
            {"flagHomeToScore", true}, {"flagResetRounds", 2},   {"flagsResetWithTime", false},
            {"hostHandle", "ANN"},    {"hostPlaying", true},     {"hostProfileId", "prof-1"},
            {"id", id},
            {"map", {{"autoSize", true}, {"height", 9}, {"id", "random"}, {"seed", "42"}, {"width", 9}}},
            {"maxSquadHalfStars", 20}, {"minSquadHalfStars", 0}, {"mode", "elimination"},
            {"respawnRounds", 2},     {"respawns", false},       {"roundLimit", 12},
            {"scoreToWin", 3},        {"scoreToWinAuto", true},  {"seats", json::array({seat_json("seat-1")})},
            {"status", "open"},       {"stepResetsFlag", false}, {"stream", "none"},
            {"terrain", "normal"},    {"towerEliminates", false}, {"towerHealth", 5},
            {"turnSeconds", 60},      {"updatedAt", kWhen},      {"upgradeWaitSeconds", 20},
            {"version", 7}};
}

json profile_json(std::string_view id) {
    return {{"accountId", "acct-1"},  {"avatarBot", "punch"},   {"avatarMap", "evergreen_forest"},
            {"coins", 120},           {"createdAt", kWhen},     {"defaultAiDifficulty", "novice"},
            {"defaultAiSquad", "own"}, {"effectsVolume", 7},    {"handle", "ann"},
            {"id", id},               {"musicVolume", 5},       {"primaryColor", "coral"},
            {"secondaryColor", "mint"}, {"showTutorial", false}, {"updatedAt", kWhen}};
}

json squad_json(std::string_view id) {
    // The inner braces hold two plain strings, which nlohmann turns into an array. A list made up
    // only of pairs that start with a string becomes an object, as the outer braces do.
    return {{"botDefinitionIds", {"punch", "zap"}}, {"createdAt", kWhen}, {"default", true},
            {"id", id}, {"name", "Alpha"}, {"updatedAt", kWhen}};
}

json bot_json() { return {{"definitionId", "punch"}, {"grantedAt", kWhen}, {"id", "bot-1"}}; }

}  // namespace

std::string lobby(std::string_view id, std::string_view code) { return lobby_json(id, code).dump(); }

std::string lobby_list(const std::vector<std::string>& lobby_ids) {
    json list = json::array();
    // Every lobby in the list has the same code, so a test can tell them apart by id only.
    for (const auto& id : lobby_ids) list.push_back(lobby_json(id, "ABC234"));
    return json{{"lobbies", list}}.dump();
}

std::string seat(std::string_view id) { return seat_json(id).dump(); }

std::string playlist_list() {
    api::MapSettingsFile map;
    map.kind = "map_settings";
    map.map = "random";
    map.version = 1;
    api::ModeSettingsFile mode;
    mode.kind = "mode_settings";
    mode.mode = "elimination";
    mode.version = 1;
    json playlist = {{"description", "One on one"}, {"id", "duel"},       {"mapSettings", written(map)},
                     {"modeSettings", written(mode)}, {"players", 2},      {"title", "Duel"}};
    // json::array is spelled out because braces around a single json value may be taken as a plain
    // copy of it, depending on the compiler.
    return json{{"playlists", json::array({playlist})}}.dump();
}

std::string matchmaking_search(std::string_view playlist_id) {
    return json{{"playlistId", playlist_id}, {"searching", 3}, {"startedAt", kWhen}}.dump();
}

std::string match_command_result(std::int64_t version) {
    // The command and the state come from the same sample step, 1, whatever version the caller
    // asks for.
    return json{{"command", written(api::samples::command_at(1))},
                {"state", written(api::samples::state_at(1))},
                {"version", version}}
        .dump();
}

std::string game_session(std::string_view account_id) {
    return json{{"accountId", account_id}, {"lobbyId", "lobby-1"}, {"profile", profile_json("prof-1")}}.dump();
}

std::string profile(std::string_view id) { return profile_json(id).dump(); }
std::string squad(std::string_view id) { return squad_json(id).dump(); }

std::string hangar(std::string_view profile_id) {
    return json{{"botDefinitions", json::array()}, {"bots", json::array({bot_json()})},
                {"catalog", json::array()},        {"profile", profile_json(profile_id)},
                {"squads", json::array({squad_json("squad-1")})}}
        .dump();
}

std::string bot_purchase_result() { return json{{"bot", bot_json()}, {"profile", profile_json("prof-1")}}.dump(); }

std::string latest(std::string_view version) { return json{{"version", version}}.dump(); }

std::string live_event(std::string_view type) {
    // The lobby goes along whatever the type is. The event's version 3 is separate from the
    // version 7 inside the lobby.
    return json{{"type", type}, {"version", 3}, {"lobby", lobby_json("lobby-1", "ABC234")}}.dump();
}

std::string authenticated_session(std::string_view access, std::string_view refresh) {
    return json{{"accessToken", access},
                {"account", {{"createdAt", kWhen}, {"id", "acct-1"}, {"email", "ann@example.com"}}},
                {"expiresIn", 900},
                {"refreshExpiresAt", kWhen},
                {"refreshToken", refresh},
                {"tokenType", "Bearer"}}
        .dump();
}

std::string error_record(std::string_view code, std::string_view message) {
    return json{{"code", code}, {"message", message}}.dump();
}

api::Match match_record(std::string_view id) {
    // Starts from the match of a replay with no steps and replaces just the id and the status.
    api::Match m = api::samples::replay(0).match;
    m.id = std::string(id);
    m.status = "active";
    return m;
}

std::string match(std::string_view id) { return api::json::write(match_record(id)); }

std::string match_history_list(std::size_t entries) {
    // Joined by hand because an entry's serialize appends its text to a string.
    std::string out = "{\"matches\":[";
    for (std::size_t i = 0; i < entries; ++i) {
        api::MatchHistoryEntry e;
        e.finishedAt = std::string(kWhen);
        e.height = 9;
        e.width = 9;
        e.kind = "lobby";
        e.map = "evergreen_forest";
        e.matchId = "match-" + std::to_string(i);
        e.mode = "elimination";
        e.placement = 1;
        e.replayAvailable = true;
        e.result = "win";
        e.rounds = 6;
        // The comma goes before every entry but the first, so zero entries still give a valid
        // empty array.
        if (i > 0) out += ',';
        e.serialize(out);
    }
    // The token holds characters such as '+' that a query string may read differently, so it comes
    // back unchanged only if the client percent-encodes it.
    out += "],\"nextPageToken\":\"a+b/c==\"}";
    return out;
}

std::string match_replay_of_size(std::size_t bytes) {
    // Steps are alike in size, so one measured step tells how many fit.
    const std::size_t base = api::json::write(api::samples::replay(0)).size();
    // The growth from no steps to one step stands for the size of each step.
    const std::size_t step = api::json::write(api::samples::replay(1)).size() - base;
    // The added 8 keeps the first guess low. With base 1000, step 492 and bytes 11000 this gives
    // 10000 / 500 = 20 steps.
    int steps = bytes > base ? static_cast<int>((bytes - base) / (step + 8)) : 0;
    // The guess is then checked against the real text, and steps come off one at a time while it
    // is too long. The replay without steps is the smallest result.
    std::string text = api::json::write(api::samples::replay(steps));
    while (text.size() > bytes && steps > 0) text = api::json::write(api::samples::replay(--steps));
    return text;
}

}  // namespace zorv_game::testing::fixtures
