#pragma once
// What the lobby files share: the limits and refusals, the stored lobby, its bounds and seats,
// who asks, and leaving.

#include "api/lobbies/lobbies.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "account_records/auth.hpp"
#include "engine/log.hpp"
#include "limits/code_tries.hpp"
#include "play/match_play.hpp"
#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/requests.hpp"
#include "zorv_rules/settings_file.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/play/catalogue.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::lobbies {

namespace api = zorv_server_api;
namespace json = zorv_server_api::json;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;
namespace files = zorv_rules::settings_file;

inline constexpr std::string_view kLogTarget = "zorv_server::lobbies";

// The client's join alphabet less S, Z and B, which the game's font draws like 5, 2 and 8.
inline constexpr std::string_view kAlphabet = "ACDEFGHJKLMNPQRTUVWXY23456789";
// Each look-alike letter as typed, and the digit a drawn code holds instead.
inline constexpr std::pair<char, char> kLookAlikes[] = {{'S', '5'}, {'Z', '2'}, {'B', '8'}};
inline constexpr std::size_t kCodeLength = 6;
// A draw that meets a live code is drawn again; 29^6 codes make a second miss rare already.
inline constexpr int kCodeDraws = 16;
inline constexpr std::size_t kFewestSeats = 2, kMostSeats = 6;
inline constexpr std::int32_t kSmallestSide = 6, kLargestSide = 18;
inline constexpr std::int32_t kSmallestArea = 2;
inline constexpr std::size_t kMostRobots = 3;
// Random squads are drawn again until they meet the lobby's bounds, this many times at most.
inline constexpr int kSquadDraws = 64;

// A new lobby's settings, as the lobby page's own reset buttons restore them.
inline constexpr std::string_view kFirstMode = "elimination";
inline constexpr std::int32_t kDefaultCreatures = 2;
inline constexpr std::int32_t kDefaultActWait = 4;
inline constexpr std::int32_t kDefaultUpgradeWait = 120;
inline constexpr std::string_view kRandom = "random";
inline constexpr std::string_view kRandomSquadName = "Random";
inline constexpr std::string_view kDifficulties[] = {"novice", "intermediate", "expert"};

inline const ApiError kNoProfile{404, "no_profile", "Create a profile first."};
inline const ApiError kNoLobby{404, "not_found", "There is no such lobby."};
inline const ApiError kNotSeated{403, "forbidden", "You have no seat in that lobby."};
inline const ApiError kNotHost{403, "not_host", "Only the host can do that."};
inline const ApiError kNotYourSeat{403, "not_your_seat",
                            "Only the host or the seat's own player can change that seat."};
inline const ApiError kElsewhere{409, "already_in_lobby", "You already sit in another lobby. Leave it first."};
inline const ApiError kClosed{409, "lobby_closed", "The host closed the lobby."};
inline const ApiError kInMatch{409, "match_in_progress", "A match is being played in that lobby."};
inline const ApiError kFull{409, "lobby_full", "That lobby has no free seat."};
inline const ApiError kWrongCode{403, "wrong_code", "That code does not open this lobby."};
inline const ApiError kNoSeat{404, "no_seat", "That lobby has no such seat."};
inline const ApiError kNotTheirSquad{403, "forbidden", "That squad does not belong to the seat's player."};
inline const ApiError kNoCode = ApiError::bad_request("Look a lobby up by its six-character code.");
inline const ApiError kOnlyOpen = ApiError::bad_request("Lobbies are looked up only among open ones.");
inline const ApiError kBadKind = ApiError::bad_request("A new seat is a \"guest\" or an \"ai\" seat.");
inline const ApiError kBadDifficulty = ApiError::bad_request("The difficulty is novice, intermediate or expert.");
inline const ApiError kNotComputer{409, "not_computer", "Only a computer seat has a difficulty."};
inline const ApiError kOneChange =
    ApiError::bad_request("Change a seat's squad, random squad or difficulty, one at a time.");
inline const ApiError kNoCodeLeft{503, "busy", "No lobby code is free right now. Try again."};
inline const ApiError kNotReturning{409, "match_in_progress", "The lobby's match is still being played."};
inline const ApiError kTooManyCodes{429, "too_many_requests",
                             "Too many wrong lobby codes; wait a moment before trying another."};

struct Asked {
    api::Profile profile;
    api::Lobby lobby;
};

bool is(const api::Lobby& lobby, api::LobbyStatus status);
bool is(const api::Seat& seat, api::SeatKind kind);
std::optional<api::Lobby> load(store::Tx& tx, std::string_view id);
store::LobbyRow row_of(const api::Lobby& lobby);
std::string event(std::string_view type, const api::Lobby& lobby);
// Sent once the call's transaction is kept.
void tell(Call& call, std::string_view lobby_id, std::string text);
// A squad's combined rating: the mean of its robots' stars, in half stars.
std::optional<std::int32_t> combined(const std::vector<std::string>& ids);
bool within(const api::Lobby& lobby, std::int32_t half_stars);
bool squad_within(const api::Lobby& lobby, const std::optional<api::SeatSquad>& squad);
// Whether some squad of one to three of the owned robots (a robot may stand in it more than
// once) meets the bounds.
bool hangar_within(const api::Lobby& lobby, const std::vector<api::Bot>& bots);
std::optional<std::uint64_t> seed_of(std::string_view text);
api::SeatSquad random_squad(const api::Lobby& lobby);
api::SeatSquad seat_squad(const api::Squad& squad);
std::optional<api::SeatSquad> default_squad(store::Tx& tx, std::string_view profile_id);
// What follows from the seats: their places, their bounds, the automatic board and score.
void refresh(store::Tx& tx, api::Lobby& lobby);
// Stores the changed lobby as its next version, to be told to its followers.
void save(Call& call, api::Lobby& lobby);
std::optional<std::uint32_t> count(std::int32_t value);
wire::SettingsFields settings_fields(const api::Lobby& lobby);
wire::BoardFields board_fields(const api::Lobby& lobby);
wire::Parsed<rules::ModeChoice> mode_choice(std::string_view text);
wire::Parsed<rules::MapChoice> map_choice(std::string_view text);
ApiError refused(std::string sentence);
// The lobby's board as a map settings file, which the rules check as they check a saved one.
files::MapSettingsFile map_file(const api::Lobby& lobby, rules::MapChoice choice);
files::ModeSettingsFile mode_file(const api::Lobby& lobby, rules::ModeChoice choice);
// A number no setting takes, answered before the files narrow it.
std::optional<std::string> out_of_reach(const api::Lobby& lobby);
// The settings the match would be played by, checked as the rules check them.
std::expected<rules::Settings, ApiError> checked(const api::Lobby& lobby,
                                                 std::optional<rules::Mode> drawn = {});
void reset_map(api::Lobby& lobby);
void reset_mode(api::Lobby& lobby);
void apply(api::Lobby& lobby, const api::LobbyUpdate& u);
std::pair<std::string, std::string> free_colors(const api::Lobby& lobby);
api::Seat player_seat(store::Tx& tx, const api::Profile& profile);
std::size_t count_of(const api::Lobby& lobby, api::SeatKind kind);
// A guest or a computer seat, played from its controller's machine with a squad of their hangar:
// a guest's controller is the player who added it, a computer seat's the host.
api::Seat controlled_seat(store::Tx& tx, const api::Lobby& lobby, const api::Profile& controller,
                          api::SeatKind kind);
api::Seat* find_seat(api::Lobby& lobby, std::string_view id);
api::Seat* seat_of(api::Lobby& lobby, std::string_view profile_id);
std::expected<api::Profile, ApiError> caller_profile(Call& call);
// The path's lobby and the caller, who must sit in it (or host it).
std::expected<Asked, ApiError> members_lobby(Call& call);
// The same for what only the host does while no match is being played.
std::expected<Asked, ApiError> hosts_lobby(Call& call);
Reply written(const api::Lobby& lobby, int status = 200);
// The lobby's links hear it closed, then close: nobody follows a closed lobby.
void close(Call& call, api::Lobby& lobby);
// A player out of the lobby: their links of it close once they heard the change.
void end_member_links(Call& call, std::string_view lobby_id, std::string_view profile_id);
// The profile out of the lobby: its seat goes, or the lobby closes when it hosts.
void leave(Call& call, api::Lobby& lobby, std::string_view profile_id);
// Clears the way into another lobby: refused unless the player asked to leave the one held.
std::expected<void, ApiError> make_room(Call& call, std::string_view profile_id, std::string_view next_id,
                                        bool leave_flag);
// A caller out of tries at lobby codes: 429 with the seconds to wait, before anything is read.
std::optional<Response> code_wait(Call& call);
void missed_code(Call& call);
// The lobby's board, settings and seats as a new match, drawn from the lobby's seed the way
// the lobby page previews it.
std::expected<matches::NewMatch, ApiError> match_of(store::Tx& tx, const api::Lobby& lobby);
std::optional<ApiError> why_not_start(const api::Lobby& lobby);
// After the match: everyone who played is away until they come back to the lobby.
void reopen(api::Lobby& lobby);

// The verbs act runs besides leaving.
Reply join(Call& call);
Reply return_verb(Call& call);

}  // namespace zorv_server::lobbies
