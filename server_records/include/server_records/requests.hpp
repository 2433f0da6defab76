#pragma once
// Request bodies the client sends, and the filling of request paths. A body writes itself as
// one compact object, keys in declaration order, optional keys only when they hold a value;
// writing cannot fail, so a body always has its bytes.

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/actions.hpp"
#include "server_records/board.hpp"

namespace zorv_server_api {

// Paths of the requests that carry these bodies; each "{}" is filled by fill_path.
namespace request_path {
inline constexpr std::string_view match_command = "/v1/api/matches/{}:{}";  // match id, verb
inline constexpr std::string_view profiles = "/v1/api/profiles";
inline constexpr std::string_view profile = "/v1/api/profiles/{}";
inline constexpr std::string_view squads = "/v1/api/profiles/{}/squads";
inline constexpr std::string_view squad = "/v1/api/profiles/{}/squads/{}";
inline constexpr std::string_view purchase_bot = "/v1/api/profiles/{}:purchaseBot";
inline constexpr std::string_view matchmaking = "/v1/app/matchmaking";
inline constexpr std::string_view lobby = "/v1/api/lobbies/{}";
}  // namespace request_path

// Fills each "{}" of `pattern` with one value, in order. Every byte of a value but the
// unreserved ones (letters, digits, "-", ".", "_", "~") is percent-encoded, and a value that
// is empty, "." or ".." is refused, so no value, whoever typed it, changes which path is
// called. The values must match the placeholders one for one.
std::expected<std::string, std::string> fill_path(std::string_view pattern,
                                                  std::initializer_list<std::string_view> values);

// POST match_command, verb "place": a deployment.
struct PlaceCommand {
    static constexpr std::string_view verb = "place";
    std::int64_t expectedVersion = 0;
    Position position;
    std::int32_t robot = 0;
    friend bool operator==(const PlaceCommand&, const PlaceCommand&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// POST match_command, verb "order": move to `destination`, then act; `followUp` is the
// second action.
struct OrderCommand {
    static constexpr std::string_view verb = "order";
    Position destination;
    std::optional<std::string> direction;
    std::optional<std::int32_t> distance;
    std::int64_t expectedVersion = 0;
    std::optional<FollowUpAction> followUp;
    std::optional<bool> repair;
    std::int32_t robot = 0;
    std::optional<Position> target;
    friend bool operator==(const OrderCommand&, const OrderCommand&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// POST match_command, verb "pass".
struct PassCommand {
    static constexpr std::string_view verb = "pass";
    std::int64_t expectedVersion = 0;
    friend bool operator==(const PassCommand&, const PassCommand&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// POST match_command, verb "undo": `expectedVersion` alone in the command phase, `team` alone
// in the upgrade phase.
struct UndoCommand {
    static constexpr std::string_view verb = "undo";
    std::optional<std::int64_t> expectedVersion;
    std::optional<std::int32_t> team;
    friend bool operator==(const UndoCommand&, const UndoCommand&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// POST match_command, verb "upgrade". The client never sets `expectedVersion`.
struct UpgradeCommand {
    static constexpr std::string_view verb = "upgrade";
    std::optional<std::int64_t> expectedVersion;
    std::int32_t robot = 0;
    std::string upgrade;
    friend bool operator==(const UpgradeCommand&, const UpgradeCommand&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// POST profiles.
struct ProfileCreate {
    std::optional<std::int32_t> effectsVolume;
    std::string handle;
    std::optional<std::int32_t> musicVolume;
    std::string primaryColor;
    std::string secondaryColor;
    friend bool operator==(const ProfileCreate&, const ProfileCreate&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// PATCH profile: only the keys that change.
struct ProfileUpdate {
    std::optional<std::string> avatarBot;
    std::optional<std::string> avatarMap;
    std::optional<std::string> defaultAiDifficulty;
    std::optional<std::string> defaultAiSquad;  // an AiSquad text
    std::optional<std::int32_t> effectsVolume;
    std::optional<std::string> handle;
    std::optional<std::int32_t> musicVolume;
    std::optional<std::string> primaryColor;
    std::optional<std::string> secondaryColor;
    std::optional<bool> showTutorial;
    friend bool operator==(const ProfileUpdate&, const ProfileUpdate&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// POST squads.
struct SquadCreate {
    std::vector<std::string> botDefinitionIds;
    std::optional<std::string> name;
    friend bool operator==(const SquadCreate&, const SquadCreate&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// PATCH squad.
struct SquadUpdate {
    std::optional<std::vector<std::string>> botDefinitionIds;
    std::optional<std::string> name;
    friend bool operator==(const SquadUpdate&, const SquadUpdate&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// POST purchase_bot.
struct BotPurchase {
    std::string botDefinitionId;
    friend bool operator==(const BotPurchase&, const BotPurchase&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// PUT matchmaking: starts a search.
struct MatchmakingSearchCreate {
    std::optional<bool> leaveCurrentLobby;
    std::string playlistId;
    std::optional<std::string> squadId;
    friend bool operator==(const MatchmakingSearchCreate&, const MatchmakingSearchCreate&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// PATCH lobby: only the keys that change. `autoSize`, `width` and `height` change the lobby's
// board; `areaSizeAuto` asks for an automatic area size; the reset keys, set to true, return
// the map or mode settings to their defaults.
struct LobbyUpdate {
    std::optional<std::int32_t> actWaitSeconds;
    std::optional<std::int32_t> areaMoveRounds;
    std::optional<bool> areaMoves;
    std::optional<std::int32_t> areaSize;
    std::optional<bool> areaSizeAuto;
    std::optional<bool> autoSize;
    std::optional<std::int32_t> creatures;
    std::optional<std::vector<std::string>> disabledCreatures;
    std::optional<bool> flagHomeToScore;
    std::optional<std::int32_t> flagResetRounds;
    std::optional<bool> flagsResetWithTime;
    std::optional<std::int32_t> height;
    std::optional<bool> hostPlaying;
    std::optional<std::string> map;
    std::optional<std::int32_t> maxSquadHalfStars;
    std::optional<std::int32_t> minSquadHalfStars;
    std::optional<std::string> mode;
    std::optional<bool> resetMapSettings;
    std::optional<bool> resetModeSettings;
    std::optional<std::int32_t> respawnRounds;
    std::optional<bool> respawns;
    std::optional<std::int32_t> roundLimit;
    std::optional<std::int32_t> scoreToWin;
    std::optional<bool> scoreToWinAuto;
    std::optional<bool> stepResetsFlag;
    std::optional<std::string> stream;
    std::optional<std::string> terrain;
    std::optional<bool> towerEliminates;
    std::optional<std::int32_t> towerHealth;
    std::optional<std::int32_t> turnSeconds;
    std::optional<std::int32_t> upgradeWaitSeconds;
    std::optional<std::int32_t> width;
    friend bool operator==(const LobbyUpdate&, const LobbyUpdate&) = default;
    void serialize(std::string& out) const;
    std::string json() const;
};

// The server's readers of the bodies above, under the same record tables.
bool read_json(json::Reader& in, PlaceCommand& out);
bool read_json(json::Reader& in, OrderCommand& out);
bool read_json(json::Reader& in, PassCommand& out);
bool read_json(json::Reader& in, UndoCommand& out);
bool read_json(json::Reader& in, UpgradeCommand& out);
bool read_json(json::Reader& in, ProfileCreate& out);
bool read_json(json::Reader& in, ProfileUpdate& out);
bool read_json(json::Reader& in, SquadCreate& out);
bool read_json(json::Reader& in, SquadUpdate& out);
bool read_json(json::Reader& in, BotPurchase& out);
bool read_json(json::Reader& in, MatchmakingSearchCreate& out);
bool read_json(json::Reader& in, LobbyUpdate& out);

}  // namespace zorv_server_api
