#pragma once
// The dock's card about one piece of the board: its portrait framed in its owner's colour, its
// name and status chips, its squad, and its stat cells; in the deploy mode also the sentence of
// its attack. The stats, buffs, carried flag and payload follow the resolution animation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/commands.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::dock {

enum class CardMode : std::uint8_t { Regular, Wide, Deploy };

// A robot (or with `creature`, a creature) by index; an index outside the match stops.
void unit_card(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
               std::size_t index, CardMode mode);
void portrait(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
              std::size_t index, float size);
// The state word, buff, debuff and robot chips, as children of the name row.
void statuses(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
              std::size_t index);
void stat_cells(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
                std::size_t index);
// The squad's swatch and name, and "AI" for a computer seat.
void owner_line(engine::ChildSpawner& parent, const State& state, rules::Team squad);

// The pattern cell of a robot: its text, and whether upgrades raised it (gold ink).
std::pair<std::string, bool> pattern_cell(const rules::Bot& bot);

}  // namespace zorv_game::screen::dock
