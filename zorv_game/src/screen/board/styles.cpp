#include "zorv_game/screen/board/styles.hpp"

namespace zorv_game::screen {

TileStyle tile_style(const State&, const std::optional<HoverPreview>&, const std::vector<bool>&, const std::vector<bool>&,
                     std::span<const AttackPreview>, std::int8_t, std::int8_t) {
    return {};
}

void tile_markers(engine::ChildSpawner&, const State&, std::span<const std::vector<AttackPreview>>, std::int8_t, std::int8_t,
                  bool, std::optional<rules::Unit>, MarkerForm) {}

}  // namespace zorv_game::screen
