#pragma once
// What the pointer is over; written only by the pointer input.

#include <optional>

#include "engine/world.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

namespace rules = zorv_rules::rules;

// The hovered board cell, if any.
struct Hover {
    std::optional<rules::Pos> cell{};
    friend bool operator==(const Hover&, const Hover&) = default;
};

// The button a click would act on now.
struct HoveredButton {
    std::optional<engine::Entity> entity{};
    friend bool operator==(const HoveredButton&, const HoveredButton&) = default;
};

}  // namespace zorv_game::screen
