#pragma once
// A finished match shown again on the match screen, one recorded command at a time, and the
// control bar the dock shows for it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/match.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::replay {

// What one recorded command needs for its caption and its pause.
struct Step {
    std::string kind{};  // the server's command kind: "act", "pass", "place", ...
    std::optional<std::size_t> robot{};
    std::optional<zorv_rules::rules::Team> team{};
    std::optional<std::string> upgrade{};
    std::optional<std::string> summary{};
    friend bool operator==(const Step&, const Step&) = default;

    // A negative robot or team, or a team past one byte, is taken as absent: no caption names
    // the wrong squad.
    static Step of(const zorv_server_api::MatchCommand& command);
    // Seconds before a step of that kind is applied.
    static float pause(std::string_view kind);
};

struct Playback {
    std::vector<zorv_rules::rules::Match> states{};  // one more than steps; never empty
    std::vector<Step> steps{};
    std::optional<float> shown_at{};  // game-clock seconds at which the shown state began its pause
    std::size_t index = 0;            // the shown state
    std::uint32_t jumps = 0;          // raised on every jump and correction
    std::array<bool, 6> ai_seats{};
    bool playing = false;
    std::uint8_t speed = 0;           // 0, 1, 2: the clock runs 1, 2 or 4 times as fast
    friend bool operator==(const Playback&, const Playback&) = default;
};

}  // namespace zorv_game::screen::replay
