#pragma once
// The online half of the match screen's state: the server's match kept in step with the local
// copy, and the commands this player queues for it. The session code fills and drives it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server_records/match.hpp"
#include "server_records/match_state.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::online {

// One command queued for the server: a kind byte and a small fixed payload.
struct MatchJob {
    enum class Variant : std::uint8_t { Place, Order, Pass, Undo, Upgrade, UndoTeam, Ready, Watched };
    using enum Variant;
    Variant variant = Place;
    std::size_t robot = 0;                                // Place, Order, Upgrade
    std::int8_t x = 0, y = 0;                             // Place, Order
    std::optional<zorv_rules::rules::Ability> first{};    // Order
    std::optional<zorv_rules::rules::Ability> second{};   // Order
    std::string upgrade{};                                // Upgrade: the node's id
    zorv_rules::rules::Team team = 0;                     // UndoTeam
    std::optional<std::int64_t> expected_version{};       // Ready
    friend bool operator==(const MatchJob&, const MatchJob&) = default;

    static MatchJob place(std::size_t robot, std::int8_t x, std::int8_t y) {
        return {.variant = Place, .robot = robot, .x = x, .y = y};
    }
    static MatchJob order(std::size_t robot, std::int8_t x, std::int8_t y,
                          std::optional<zorv_rules::rules::Ability> first,
                          std::optional<zorv_rules::rules::Ability> second) {
        return {.variant = Order, .robot = robot, .x = x, .y = y, .first = first, .second = second};
    }
    static MatchJob pass() { return {.variant = Pass}; }
    static MatchJob undo() { return {.variant = Undo}; }
    static MatchJob upgrade_node(std::size_t robot, std::string node_id) {
        return {.variant = Upgrade, .robot = robot, .upgrade = std::move(node_id)};
    }
    static MatchJob undo_team(zorv_rules::rules::Team team) { return {.variant = UndoTeam, .team = team}; }
    static MatchJob ready(std::optional<std::int64_t> expected_version) {
        return {.variant = Ready, .expected_version = expected_version};
    }
    static MatchJob watched() { return {.variant = Watched}; }
};

// A server command waiting to be applied, with the server's state after it.
struct Incoming {
    zorv_server_api::MatchCommand command;
    zorv_server_api::MatchState state;
    std::int64_t version = 0;
    friend bool operator==(const Incoming&, const Incoming&) = default;
};

struct OnlineMatch {
    std::optional<double> wait_started{};   // wall-clock seconds since 1970
    std::optional<double> act_deadline{};
    std::optional<double> turn_deadline{};
    std::int64_t turn_version = 0;
    std::string id{};
    std::vector<MatchJob> pending{};        // not sent yet, oldest first
    std::deque<Incoming> incoming{};        // ascending version
    std::string me{};                       // the signed-in profile id
    std::vector<std::string> ready{};       // profiles ready in the current wait
    std::optional<zorv_server_api::MatchState> held_state{};
    std::optional<float> last_paced{};
    std::optional<std::int32_t> coins{};
    std::optional<std::int32_t> rating_change{};
    std::optional<MatchJob> sent{};         // sent and not answered yet
    std::int64_t version = 0;
    std::uint32_t takes = 0;                // times the server's state replaced the local one
    std::array<bool, 6> remote{};           // by team: not played from this client
    std::array<bool, 6> ai{};               // by team: a computer seat
    bool lobby_match = false;
    bool matchmaking = false;
    bool autoplay = false;                  // the autoplay switch applies to this match
    friend bool operator==(const OnlineMatch&, const OnlineMatch&) = default;

    // Both act only on a record of this match that is not older than `version`.
    // Ready markers, and the act deadline when the record has a readable one.
    void take_ready(const zorv_server_api::Match& record);
    // The turn deadline (none when absent or unreadable) and its version.
    void take_turn(const zorv_server_api::Match& record);
    // Queues a server command in version order; drops one not newer than `version` or
    // already queued.
    void accept(zorv_server_api::MatchCommand command, zorv_server_api::MatchState state, std::int64_t version);
};

namespace autoplay {

// Whether an environment value switches autoplay on: exactly "1".
bool switched_on(const char* value);

// On when ZORV_AUTOPLAY is exactly "1"; read the first time it is asked and kept for the run.
struct Switch {
    bool on() const;
    operator bool() const { return on(); }  // NOLINT: reads as the flag it is
};
inline constexpr Switch AUTOPLAY{};

}  // namespace autoplay

}  // namespace zorv_game::screen::online
