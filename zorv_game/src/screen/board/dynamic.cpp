#include "zorv_game/screen/board/dynamic.hpp"

namespace zorv_game::screen {

void board_dynamic(engine::ChildSpawner&, const State&, const Sprites&, std::span<const std::vector<AttackPreview>>,
                   const AreaShown&) {}

void aim_ghosts(engine::ChildSpawner&, const State&, const Sprites&, const rules::AttackEvent&) {}

}  // namespace zorv_game::screen
