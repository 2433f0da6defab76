#pragma once
// The colours of each tile's face and outline, and the attack markers previewed attacks leave
// on a cell. Both are recomputed from the state on every refresh.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/board/previews.hpp"
#include "zorv_game/screen/board/reach.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/widgets/squad_colours.hpp"

namespace zorv_game::screen {

struct TileStyle {
    engine::ui::Color face{0, 0, 0, 0};
    engine::ui::Color outline{0, 0, 0, 0};
    friend bool operator==(TileStyle, TileStyle) = default;
};

// The grids are row-major, true where the selected robot or the hovered one may move.
TileStyle tile_style(const State& state, const std::optional<HoverPreview>& preview, const std::vector<bool>& selected_reach,
                     const std::vector<bool>& hover_reach, std::span<const AttackPreview> entries, std::int8_t x, std::int8_t y);

// Focus: only the given unit's marks. Others: every mark of another unit (all without one).
enum class MarkerForm : std::uint8_t { Focus, Others };

// The markers of the cell's preview entries; the grid is one list per cell, row-major.
void tile_markers(engine::ChildSpawner& spawner, const State& state, std::span<const std::vector<AttackPreview>> previews,
                  std::int8_t x, std::int8_t y, bool occupied, std::optional<rules::Unit> unit, MarkerForm form);

}  // namespace zorv_game::screen
