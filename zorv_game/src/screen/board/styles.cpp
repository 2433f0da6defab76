#include "zorv_game/screen/board/styles.hpp"

namespace zorv_game::screen {

TileStyle tile_style(const State&, const std::optional<HoverPreview>&, const std::vector<bool>&, const std::vector<bool>&,
                     std::span<const AttackPreview>, std::int8_t, std::int8_t) {
    return {};
}

}  // namespace zorv_game::screen
