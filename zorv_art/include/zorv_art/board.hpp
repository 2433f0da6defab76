#pragma once
// Which board cell lies under a point of the board picture.

#include <cstdint>
#include <optional>

namespace zorv_art::board {

struct Cell {
    std::int8_t column = 0, row = 0;
    friend bool operator==(Cell, Cell) = default;
};

struct Field {
    std::int8_t width = 0, height = 0;  // in cells

    // The cell whose diamond holds (x, y), in pixels from the centre of cell (0, 0), x to the
    // right and y down; none off the board. Any float is accepted (NaN and infinities too).
    std::optional<Cell> tile_at(float x, float y) const;
};

}  // namespace zorv_art::board
