#pragma once
// The small builders of the squad cards that other panels reuse. Until the squad cards land
// these are plain forms of them.

#include <cstdint>
#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/kit.hpp"
#include "zorv_game/screen/sprites.hpp"

namespace zorv_game::screen::hud {

// The robot's stat icons and numbers in one row.
void stat_line(engine::ChildSpawner& parent, const Sprites& sprites, const rules::Bot& bot, bool movement, bool damage,
               float size, Color colour);
// A chip with the label and one pip per remaining round.
void rounds_chip(engine::ChildSpawner& parent, std::string_view label, Color colour, std::uint8_t rounds);

}  // namespace zorv_game::screen::hud

namespace zorv_game::screen {

// The energy icon at size + 2 px, then the amount in the monospace face in gold ink.
void energy_amount(engine::ChildSpawner& parent, const Sprites& sprites, float size, std::uint32_t amount);

}  // namespace zorv_game::screen
