#pragma once
// Derived views of the server records: the board and rules a lobby describes, its settings as
// map and mode settings files and back, who hosts alone, what a match paid out, the lobby a
// matchmaking playlist would open, and the server's timestamps as seconds.
//
// The records carry no game logic, so each view is a struct of static functions taking the
// record first. Everything is pure except the two lobby resets, which change the lobby given.
// A lobby view never fails: unknown names fall back to map 0, mode 0 and the default board and
// rules. A settings file turned into an update, and a playlist preview, fail with the sentence
// of the step that failed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "account_records/hangar.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/playlist.hpp"
#include "server_records/requests.hpp"
#include "zorv_rules/rules/settings.hpp"
#include "zorv_rules/settings_file.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::net::wire {

template <class T>
using Result = std::expected<T, std::string>;

struct LobbyExt {
    using Lobby = zorv_server_api::Lobby;

    // Each side narrowed to a signed byte; a side that does not fit is 6.
    static std::pair<std::int8_t, std::int8_t> board_size(const Lobby& lobby);
    // An unrecognised map id is map 0.
    static zorv_rules::rules::MapChoice map_choice(const Lobby& lobby);
    // The profile hosts and every seat is a computer or this profile's own player seat.
    static bool hosted_alone(const Lobby& lobby, std::string_view profile_id);
    static bool in_match(const Lobby& lobby) { return lobby.in_match(); }
    // Any unrecognised creature, stream or terrain gives the default board.
    static zorv_rules::wire::BoardChoices board(const Lobby& lobby);
    // The mode's defaults when the lobby's rules do not check.
    static zorv_rules::rules::Settings settings(const Lobby& lobby, std::size_t squads);
    static zorv_rules::settings_file::MapSettingsFile map_settings_file(const Lobby& lobby);
    static zorv_rules::settings_file::ModeSettingsFile mode_settings_file(const Lobby& lobby);
    static bool has_mode_defaults(const Lobby& lobby);
    // Each changes the lobby to its defaults and gives the update that asks the server to.
    static zorv_server_api::LobbyUpdate reset_map_settings(Lobby& lobby);
    static zorv_server_api::LobbyUpdate reset_mode_settings(Lobby& lobby);
};

struct SeatExt {
    // An empty player seat at that index.
    static zorv_server_api::Seat open(std::size_t index);
};

struct HangarExt {
    static bool owns(const zorv_server_api::Hangar& hangar, std::string_view definition_id) {
        return zorv_server_api::owned(hangar, definition_id);
    }
};

struct MatchInfoExt {
    // The first seat of that profile decides; none when it has no change or no seat matches.
    static std::optional<std::int32_t> rating_change_for(const zorv_server_api::Match& match,
                                                         std::string_view profile_id);
    // Every non-computer seat the profile controls, summed and clamped to 32 bits.
    static std::int32_t coins_for(const zorv_server_api::Match& match, std::string_view profile_id);
};

struct PlaylistExt {
    // The lobby a match of this playlist would have, own seat first, then open seats.
    static Result<zorv_server_api::Lobby> preview(const zorv_server_api::Playlist& playlist,
                                                  zorv_server_api::Seat own_seat);
};

struct LobbyUpdateExt {
    static Result<zorv_server_api::LobbyUpdate> applying_map_file(
        const zorv_rules::settings_file::MapSettingsFile& file);
    static Result<zorv_server_api::LobbyUpdate> applying_mode_file(
        const zorv_rules::settings_file::ModeSettingsFile& file);
};

// Seconds since 1970 (UTC) of an RFC 3339 timestamp, read at fixed positions; none when a
// field is missing or not a number, or no zone follows the seconds. Month, day, hour and
// minute are taken as they are, unchecked.
std::optional<double> unix_seconds(std::string_view text);

}  // namespace zorv_game::net::wire
