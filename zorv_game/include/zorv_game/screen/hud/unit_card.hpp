#pragma once
// The dock's card of one piece and the texts of its abilities and statuses.

#include <cstdint>

#include "engine/commands.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

namespace zorv_game::screen::dock {

// 0 regular, 1 wide, 2 deploy.
enum class CardMode : std::uint8_t { Regular, Wide, Deploy };

// The piece's card; nothing yet.
void unit_card(engine::ChildSpawner& column, const State& state, const Sprites& sprites, rules::Unit piece, CardMode mode);
// The piece's ability and status texts; nothing yet.
void abilities(engine::ChildSpawner& column, const State& state, const Sprites& sprites, rules::Unit piece);

}  // namespace zorv_game::screen::dock
