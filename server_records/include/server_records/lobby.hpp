#pragma once
// Lobbies as the server sends them: the client reads them, the server writes them, and the client
// compares them whole to decide whether a view must be rebuilt. Seat kinds, statuses, modes and
// board choices stay texts; unknown ones still read.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

enum class SeatKind : std::uint8_t { Player, Guest, Ai };
enum class LobbyStatus : std::uint8_t { Open, MatchInProgress, Closed };
enum class AiSquad : std::uint8_t { Own, Random };

inline constexpr std::array<std::string_view, 3> kSeatKindTexts = {"player", "guest", "ai"};
inline constexpr std::array<std::string_view, 3> kLobbyStatusTexts = {"open", "match_in_progress", "closed"};
inline constexpr std::array<std::string_view, 2> kAiSquadTexts = {"own", "random"};

constexpr std::string_view wire_text(SeatKind v) { return kSeatKindTexts[static_cast<std::size_t>(v)]; }
constexpr std::string_view wire_text(LobbyStatus v) { return kLobbyStatusTexts[static_cast<std::size_t>(v)]; }
constexpr std::string_view wire_text(AiSquad v) { return kAiSquadTexts[static_cast<std::size_t>(v)]; }

// The squad chosen for a lobby seat.
struct SeatSquad {
    std::vector<std::string> botDefinitionIds;
    std::optional<std::string> id;
    std::string name;
    friend bool operator==(const SeatSquad&, const SeatSquad&) = default;
    void serialize(std::string& out) const;
};

// One seat of a lobby.
struct Seat {
    std::optional<std::string> aiDifficulty;
    bool away = false;
    std::string controllerProfileId;
    bool hangarMeetsBounds = false;
    std::string id;
    std::int32_t index = 0;
    std::string kind;  // a SeatKind text
    std::string name;
    std::optional<std::string> primaryColor;  // kept as given: palette name or hexadecimal text
    std::optional<std::string> profileId;
    std::optional<std::string> secondaryColor;
    std::optional<SeatSquad> squad;
    bool squadWithinBounds = false;
    std::optional<std::string> tag;
    friend bool operator==(const Seat&, const Seat&) = default;
    void serialize(std::string& out) const;
};

// The board of a lobby.
struct LobbyMap {
    bool autoSize = false;
    std::int32_t height = 0;
    std::string id;  // a map wire name or "random"
    std::string seed;
    std::int32_t width = 0;
    friend bool operator==(const LobbyMap&, const LobbyMap&) = default;
    void serialize(std::string& out) const;
};

struct Lobby {
    std::int32_t actWaitSeconds = 0;
    std::int32_t areaMoveRounds = 0;
    bool areaMoves = false;
    std::optional<std::int32_t> areaSize;  // must be present; null when the lobby fixes none; always written
    std::string code;
    std::string createdAt;
    std::int32_t creatures = 0;
    std::vector<std::string> disabledCreatures;
    bool flagHomeToScore = false;
    std::int32_t flagResetRounds = 0;
    bool flagsResetWithTime = false;
    std::string hostHandle;
    bool hostPlaying = false;
    std::string hostProfileId;
    std::string id;
    LobbyMap map;
    std::optional<std::string> matchId;
    std::int32_t maxSquadHalfStars = 0;
    std::int32_t minSquadHalfStars = 0;
    std::string mode;
    std::int32_t respawnRounds = 0;
    bool respawns = false;
    std::int32_t roundLimit = 0;
    std::int32_t scoreToWin = 0;
    bool scoreToWinAuto = false;
    std::vector<Seat> seats;
    std::string status;  // a LobbyStatus text
    bool stepResetsFlag = false;
    std::string stream;
    std::string terrain;
    bool towerEliminates = false;
    std::int32_t towerHealth = 0;
    std::int32_t turnSeconds = 0;
    std::string updatedAt;
    std::int32_t upgradeWaitSeconds = 0;
    std::int64_t version = 0;
    friend bool operator==(const Lobby&, const Lobby&) = default;
    void serialize(std::string& out) const;

    // Exactly while the status is "match_in_progress".
    bool in_match() const { return status == wire_text(LobbyStatus::MatchInProgress); }
};

// The reply of a lobby search by join code.
struct LobbyList {
    std::vector<Lobby> lobbies;
    std::optional<std::string> nextPageToken;
    friend bool operator==(const LobbyList&, const LobbyList&) = default;
    void serialize(std::string& out) const;
};

bool read_json(json::Reader& in, SeatSquad& out);
bool read_json(json::Reader& in, Seat& out);
bool read_json(json::Reader& in, LobbyMap& out);
bool read_json(json::Reader& in, Lobby& out);
bool read_json(json::Reader& in, LobbyList& out);

std::expected<SeatSquad, std::string> read_seat_squad_json(std::string_view text);
std::expected<Seat, std::string> read_seat_json(std::string_view text);
std::expected<LobbyMap, std::string> read_lobby_map_json(std::string_view text);
std::expected<Lobby, std::string> read_lobby_json(std::string_view text);
std::expected<LobbyList, std::string> read_lobby_list_json(std::string_view text);

}  // namespace zorv_server_api
