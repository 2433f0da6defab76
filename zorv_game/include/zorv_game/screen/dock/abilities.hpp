#pragma once
// The dock's list of what the shown unit does and what holds it: its order this round, its
// wait to redeploy, its planned move, its attack, and its buff and hold, one icon row per
// sentence. Read from the match as the resolution animation shows it; changes nothing.

#include <cstddef>
#include <string>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::dock {

// Spawns the rows of a robot (or, with `creature`, a creature) by index in the live match;
// an index outside the match stops the program.
void abilities(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
               std::size_t index);

// "SHIELD: blocks the next damage it would take." or the Angry sentence with its duration.
std::string buff_description(const combat::Statuses& statuses);
// The frozen or paralyzed sentence with its duration.
std::string hold_description(const combat::Statuses& statuses);
// "this round" for 0 or 1 rounds, else "{} rounds, counting this one".
std::string duration(std::uint8_t rounds);

// The squad's primary colour at alpha 1, coral without a scheme.
engine::ui::Color squad_colour(const State& state, zorv_rules::rules::Team squad);
// The squad's colour scheme, coral and mint without one.
const ColorScheme& squad_scheme(const State& state, zorv_rules::rules::Team squad);

}  // namespace zorv_game::screen::dock
