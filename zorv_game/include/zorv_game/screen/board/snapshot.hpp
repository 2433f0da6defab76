#pragma once
// Everything the board and the HUD show of the match-screen state, as one plain value: a frame
// whose snapshot equals the last one rebuilds nothing. Cheap fields come first, so a
// comparison usually decides before it reaches the match and the staged events.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "zorv_game/screen/combat/volley.hpp"
#include "zorv_game/screen/state.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

struct UiSnapshot {
    std::uint32_t match_number = 0;
    std::uint32_t moments = 0;
    std::optional<std::size_t> selected{};
    std::optional<rules::Unit> inspection{};
    std::optional<std::size_t> upgrade_robot{};
    std::optional<rules::Team> upgrade_seat{};
    std::optional<float> upgrade_mark{};
    std::optional<rules::Kind> deploy_kind{};
    std::optional<rules::Pos> pending_placement{};
    std::optional<std::string_view> refusal{};
    std::optional<rules::Pos> move_destination{};
    std::optional<std::uint8_t> aim_distance{};
    std::optional<rules::Pos> aim_target{};
    bool attack_mode = false;
    std::optional<rules::Direction> aim_direction{};
    std::optional<rules::Diagonal> aim_diagonal{};
    std::optional<rules::Ability> attack_choice{};
    bool upgrades_shown = false;
    bool menu_open = false;
    bool surrender_shown = false;
    std::optional<std::tuple<std::uint64_t, bool, std::uint8_t>> replay{};  // position, playing, speed
    bool online_busy = false;
    bool online_ready = false;
    std::optional<std::int32_t> online_value{};  // the coins the finished online match awarded
    std::optional<rules::RepairEvent> repair_event{};
    std::optional<rules::RoundEndEvent> round_end{};
    std::optional<combat::Volley> volley{};
    rules::Match board{};

    friend bool operator==(const UiSnapshot&, const UiSnapshot&) = default;

    static UiSnapshot from_state(const State& state);
};

}  // namespace zorv_game::screen
