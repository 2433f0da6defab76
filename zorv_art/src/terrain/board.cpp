#include "zorv_art/board.hpp"

#include <cmath>

#include <engine/saturate.hpp>

namespace zorv_art::board {

std::optional<Cell> Field::tile_at(float x, float y) const {
    const float fx = x / 42.0f, fy = y / 22.0f;
    // The pointer may be anywhere (or NaN): the clamp keeps the cell a valid byte.
    const auto column = engine::saturating_cast<std::int8_t>(std::round((fx + fy) * 0.5f));
    const auto row = engine::saturating_cast<std::int8_t>(std::round((fy - fx) * 0.5f));
    if (column < 0 || column >= width || row < 0 || row >= height) return std::nullopt;
    const float cx = static_cast<float>(column - row) * 42.0f;
    const float cy = static_cast<float>(column + row) * 22.0f;
    if (std::fabs(x - cx) / 42.0f + std::fabs(y - cy) / 22.0f <= 1.0f) return Cell{column, row};
    return std::nullopt;
}

}  // namespace zorv_art::board
