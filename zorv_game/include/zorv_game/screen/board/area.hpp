#pragma once
// The capture area as the board shows it. Stand-in until the capture-area glaze lands: the
// resource alone.

#include <cstdint>
#include <optional>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

struct AreaShown {
    float changed = 0.0f;  // clock time of the last change
    float now = 0.0f;
    std::optional<zorv_rules::rules::Area> current{};
    std::optional<zorv_rules::rules::Area> previous{};
    friend bool operator==(const AreaShown&, const AreaShown&) = default;
};

}  // namespace zorv_game::screen
