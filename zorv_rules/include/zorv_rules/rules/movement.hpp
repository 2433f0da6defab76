#pragma once
// The moving robot's profile for the reach search and the end-of-move rule.

#include <cstdint>
#include <optional>

#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

struct Mover {
    std::optional<Pos> start;  // its tile, or the dash origin
    bool hover = false;
    bool slipstream = false;
    bool nimble = false;
    bool carries_flag = false;
    Team team = 0;
    std::uint8_t speed = 0;
    friend bool operator==(const Mover&, const Mover&) = default;
};

// A tile the robot may end its move on, with the tiles walked to get there.
struct ReachStep {
    Pos pos;
    std::uint8_t steps = 0;
    friend bool operator==(ReachStep, ReachStep) = default;
};

}  // namespace zorv_rules::rules
