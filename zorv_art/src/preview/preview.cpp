#include "zorv_art/preview.hpp"

namespace zorv_art::preview {

std::array<std::uint8_t, 12> stream_kinds(std::uint8_t biome) {
    const std::uint8_t k = biome >= 1 && biome <= 3 ? static_cast<std::uint8_t>(biome + 1) : 1;
    std::array<std::uint8_t, 12> grid{};
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 1; c <= 2; ++c) grid[r * 4 + c] = k;
    }
    if (k == 3) grid[1 * 4 + 2] = 1;
    if (k == 4) grid[1 * 4 + 1] = grid[1 * 4 + 2] = 0;
    return grid;
}

}  // namespace zorv_art::preview
