#pragma once
// The order strip's rows: the deploy order, the command slots with the next round's order,
// and the queued actions, with the card geometry the board's queue slide shares.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen {

// A card of the action queue; the queue slide moves it by its left offset.
struct ActionCard {};

}  // namespace zorv_game::screen

namespace zorv_game::screen::hud {

enum class Section : std::uint8_t { Deploy, Commands, Actions };

struct CardGeometry {
    float width = 0.0f;
    float gap = 0.0f;
    float title = 0.0f;       // width of the row's title box
    std::uint8_t layout = 0;  // 0 wide, 1 medium, 2 compact
    friend bool operator==(const CardGeometry&, const CardGeometry&) = default;
};

// One geometry for both rows of a phase, so their cards line up. An unmeasured strip (below
// 1 px) counts as 900 px.
CardGeometry queue_geometry(const rules::Match& match, float strip_width,
                            const std::optional<std::vector<rules::Team>>& next_order);

// One strip of the order panel.
void queue_row(engine::ChildSpawner& panel, const State& state, const Sprites& sprites, Section section,
               float strip_width, const std::optional<std::vector<rules::Team>>& next_order);

}  // namespace zorv_game::screen::hud
