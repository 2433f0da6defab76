#pragma once
// The sprite bank: every picture made at start-up, as image handles held for the whole run.
// Only the fields the widget kit reads are declared so far; the start-up step that fills the
// bank completes the record in its declaration order.

#include <array>

#include "engine/ui.hpp"

namespace zorv_game::screen {

using engine::ui::ImageId;

inline constexpr std::size_t ROBOT_KINDS = 39;

struct Icons {
    ImageId health, move, attack, push, repair, coin, energy;
    ImageId chevron, chevron_up;
    std::array<ImageId, 3> stars;  // empty, half, full
    std::array<ImageId, 2> locks;  // closed, open
    ImageId sparkle, shield, angry, burn, frozen, paralyzed;
};

struct Sprites {
    std::array<ImageId, ROBOT_KINDS> bodies;   // by robot kind
    std::array<ImageId, ROBOT_KINDS> accents;  // the team-tint layer by robot kind
    Icons icons;
};

}  // namespace zorv_game::screen
