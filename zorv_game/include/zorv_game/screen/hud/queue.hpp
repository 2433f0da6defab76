#pragma once
// The order strip's card geometry. Stand-in until the action-queue strips land: the card
// marker and the geometry the board's queue slide shares.

#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

// A card of the action queue; the queue slide moves it by its left offset.
struct ActionCard {};

}  // namespace zorv_game::screen

namespace zorv_game::screen::hud {

struct CardGeometry {
    float width = 0.0f;
    float gap = 0.0f;
    float title = 0.0f;       // width of the row's title box
    std::uint8_t layout = 0;  // 0 wide, 1 medium, 2 compact
    friend bool operator==(const CardGeometry&, const CardGeometry&) = default;
};

// One geometry for both rows of a phase. An unmeasured strip (below 1 px) counts as 900 px.
CardGeometry queue_geometry(const zorv_rules::rules::Match& match, float strip_width,
                            const std::optional<std::vector<zorv_rules::rules::Team>>& next_order);

}  // namespace zorv_game::screen::hud
