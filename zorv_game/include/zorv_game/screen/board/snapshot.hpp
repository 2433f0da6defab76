#pragma once
// Everything the board and the in-match controls show about the match screen, as one plain
// value: the board rebuilds its node trees only when it differs from the last one. The fields
// run from the cheap to the costly, so equality decides early on most frames.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "zorv_game/screen/core/volley.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

struct UiSnapshot {
    std::uint32_t match_number = 0;
    std::uint8_t moments = 0;
    bool attack_mode = false;
    bool upgrades_shown = false;
    bool menu_open = false;
    bool surrender_shown = false;
    bool online_busy = false;
    bool online_ready = false;
    std::optional<std::size_t> selected{};
    std::optional<rules::Unit> inspection{};
    std::optional<std::size_t> upgrade_robot{};
    std::optional<std::uint8_t> upgrade_seat{};
    std::optional<float> upgrade_mark{};
    std::optional<rules::Kind> deploy_kind{};
    std::optional<rules::Pos> pending_placement{};
    std::optional<std::string_view> refusal{};
    std::optional<rules::Pos> move_destination{};
    std::optional<std::uint8_t> aim_distance{};
    std::optional<rules::Pos> aim_target{};
    std::optional<rules::Direction> aim_direction{};
    std::optional<rules::Diagonal> aim_diagonal{};
    std::optional<rules::Ability> attack_choice{};
    std::optional<std::tuple<std::uint64_t, bool, std::uint8_t>> replay{};  // position, playing, speed
    std::optional<std::int32_t> online_value{};  // the online match's coins
    std::optional<rules::RepairEvent> repair_event{};
    std::optional<combat::Volley> volley{};
    std::optional<rules::RoundEndEvent> round_end{};
    rules::Match board{};
    friend bool operator==(const UiSnapshot&, const UiSnapshot&) = default;

    static UiSnapshot from_state(const State& state);
};

}  // namespace zorv_game::screen
