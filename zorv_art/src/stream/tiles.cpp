/*
 * Turns a grid of cell kinds into stream tiles and draws their animation frames. stream_tiles
 * records for each occupied cell which of its eight neighbours it joins and which are ice, so a
 * tile can later be painted without the grid. StreamTile::frame hands that record to stream_frame,
 * which takes its motion from Flow::at.
 */
#include "zorv_art/stream.hpp"

#include <cmath>

namespace zorv_art::stream {

// The two phases run half a loop apart, and each weight is a triangle that is 0 where its phase
// wraps: s = 0 gives weights 0 and 1, s = 0.25 gives 0.5 each. A negative s can make them cancel,
// and the floor keeps w above zero.
Flow Flow::at(float s) {
    Flow f;
    f.s = s;
    f.p0 = s - std::trunc(s);
    f.p1 = (s + 0.5f) - std::trunc(s + 0.5f);
    f.w0 = 1.0f - std::fabs(2.0f * f.p0 - 1.0f);
    f.w1 = 1.0f - std::fabs(2.0f * f.p1 - 1.0f);
    f.w = std::fmax(f.w0 + f.w1, 0.0001f);
    return f;
}

namespace {

bool joins(std::uint8_t k, std::uint8_t n) {
    if (n == 0) return false;
    if (n == k) return true;
    // Water and ice run into each other; lava and the abyss only into themselves.
    const auto wet = [](std::uint8_t v) { return v == 1 || v == 3; };
    return wet(k) && wet(n);
}

}  // namespace

std::vector<StreamTile> stream_tiles(std::uint8_t biome, std::int8_t width, std::int8_t height,
                                     std::span<const std::uint8_t> kinds) {
    std::vector<StreamTile> tiles;
    if (width < 1 || height < 1) return tiles;
    // Cells beyond the end of a short kinds read as empty. The caller must check x itself, since
    // an x past the width would read the next row.
    const auto at = [&](int x, int y) -> std::uint8_t {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
        return i < kinds.size() ? kinds[i] : 0;
    };
    int first_row = 0;
    // Exactly two occupied cells in the first row mean that the stream runs along the rows.
    for (int x = 0; x < width; ++x) first_row += at(x, 0) != 0;
    const bool along_rows = first_row == 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t k = at(x, y);
            if (k == 0) continue;
            StreamTile t;
            t.along_rows = along_rows;
            t.biome = biome;
            t.kind = k;
            t.column = static_cast<std::int8_t>(x);
            t.row = static_cast<std::int8_t>(y);
            t.variant = static_cast<std::uint8_t>(static_cast<std::int16_t>(11 * x + 7 * y) % 8);
            for (std::size_t n = 0; n < 8; ++n) {
                const int nx = x + kNeighbours[n][0], ny = y + kNeighbours[n][1];
                const bool off = nx < 0 || nx >= width || ny < 0 || ny >= height;
                // A stream that reaches the edge of the board runs on beyond it.
                t.links[n] = off || joins(k, at(nx, ny));
                // Set for water beside ice only; cells off the board do not count as ice.
                t.ice_sides[n] = k == 1 && !off && at(nx, ny) == 3;
            }
            tiles.push_back(t);
        }
    }
    return tiles;
}

Image StreamTile::frame(std::uint32_t i) const {
    std::array<Point, 8> ice{};
    std::size_t n = 0;
    for (std::size_t k = 0; k < 8; ++k)
        if (ice_sides[k]) ice[n++] = {static_cast<float>(kNeighbours[k][0]), static_cast<float>(kNeighbours[k][1])};
    // The span points into the local array, so it is valid only during this call.
    return stream_frame(biome, kind, column, row, along_rows, links, std::span<const Point>(ice.data(), n), variant, i);
}

std::vector<Image> StreamTile::frames() const {
    std::vector<Image> out;
    out.reserve(12);
    for (std::uint32_t i = 0; i < 12; ++i) out.push_back(frame(i));
    return out;
}

}  // namespace zorv_art::stream
