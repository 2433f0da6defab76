#pragma once
// Stream art: the animated tiles of water, lava, ice and abyss cells whose banks follow the
// neighbouring stream cells, the falls and sources where a stream meets the plateau's edge,
// and the small animations of units and tiles in streams.
//
// Stream kind byte: 0 no stream, 1 water, 2 lava, 3 ice, 4 abyss.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::stream {

// Neighbour order of every eight-entry array, as (column offset, row offset).
inline constexpr std::array<std::array<std::int8_t, 2>, 8> kNeighbours = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// The flow blend of frame phase s (frame / 12): two noise layers half a period apart, each
// fading out while its phase wraps, so twelve frames loop without a jump.
struct Flow {
    float s = 0, p0 = 0, p1 = 0, w0 = 0, w1 = 0, w = 0;

    static Flow at(float s);
    float blend(float a, float b) const { return (w0 * a + w1 * b) / w; }
};

struct StreamTile {
    bool along_rows = false;        // the flow runs along the board's rows
    std::array<bool, 8> links{};    // the stream continues into that neighbour
    std::array<bool, 8> ice_sides{};// water only: that neighbour is ice on the board
    std::uint8_t biome = 0;
    std::uint8_t kind = 0;          // never 0
    std::int8_t column = 0, row = 0;
    std::uint8_t variant = 0;       // (11 column + 7 row) mod 8

    friend bool operator==(const StreamTile&, const StreamTile&) = default;

    // The twelve animation frames, 88 by 44 each.
    std::vector<Image> frames() const;
    // Frame i alone, the same pixels as frames()[i].
    Image frame(std::uint32_t i) const;
};

// One tile per stream cell of a width by height kind grid (rows of bytes; reads past the end
// give 0), in row order. A width or height below 1 gives none.
std::vector<StreamTile> stream_tiles(std::uint8_t biome, std::int8_t width, std::int8_t height,
                                     std::span<const std::uint8_t> kinds);

// One frame f (0..11) of a stream tile. Kinds other than 2, 3 and 4 paint water.
Image stream_frame(std::uint8_t biome, std::uint8_t kind, std::int8_t column, std::int8_t row, bool along_rows,
                   const std::array<bool, 8>& links, std::span<const Point> ice_directions, std::uint8_t variant,
                   std::uint32_t f);

// What the ice painters know of a stream pixel.
struct StreamSample {
    float bank = 0;    // distance into the stream from the nearest bank; negative on the bank
    float ice = 0;     // distance from an ice neighbour's side
    float along = 0, across = 0;
    float phase = 0;   // frame / 12
    std::int32_t wx = 0, wy = 0;  // board pixel
    std::uint32_t px = 0, py = 0; // tile pixel
};

Rgba ice_surface(const StreamSample& sample);

// The snowy bank of ice streams and tundra water, or none where the stream shows.
std::optional<Rgba> snow_bank(const StreamSample& sample, std::uint8_t biome, const TilePoint& point,
                              std::uint8_t variant);
// The same with the tile's ground rule already built.
std::optional<Rgba> snow_bank(const StreamSample& sample, const CellGround& ground, const TilePoint& point);

// A stream pouring down the cliff (44 by 90) and welling out of a cave (44 by 68): 12 frames
// each. Side 1's top edge descends to the right, side 0 is its mirror.
std::vector<Image> fall_frames(std::uint8_t biome, std::uint8_t kind, std::uint8_t side);
// Fall frame i (0..11) alone, the same pixels as fall_frames(...)[i].
Image fall_frame(std::uint8_t biome, std::uint8_t kind, std::uint8_t side, std::uint32_t i);
std::vector<Image> source_frames(std::uint8_t biome, std::uint8_t kind, std::uint8_t side);
// A frozen fall's pixel at depth g below the top edge, for frame phase s.
std::optional<Rgba> icefall_color(std::uint32_t x, std::uint32_t y, float g, float s);

std::vector<Image> splash_frames();     // 8 frames, 64 by 64
Image wade_image(std::uint8_t biome);   // 60 by 24, the ring round a unit in water
std::vector<Image> bubble_frames();     // 8 frames, 48 by 48
std::vector<Image> lava_burst_frames(); // 9 frames, 64 by 64
std::vector<Image> melt_frames();       // 7 frames, 88 by 72
std::vector<Image> glaze_frames();      // 7 frames, 88 by 72

// One melt frame (a = 0..6, x = a / 6) and one glaze frame (a = 0..6); a frame above 6 stops.
Image reshape_frame(std::uint64_t a, float x);
Image reshape_frame(std::uint64_t a);

}  // namespace zorv_art::stream

template <>
struct std::hash<zorv_art::stream::StreamTile> {
    std::size_t operator()(const zorv_art::stream::StreamTile& t) const noexcept {
        std::uint64_t h = 1469598103934665603ull;
        const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        mix(t.along_rows);
        for (bool b : t.links) mix(b);
        for (bool b : t.ice_sides) mix(b);
        mix(t.biome);
        mix(t.kind);
        mix(static_cast<std::uint8_t>(t.column));
        mix(static_cast<std::uint8_t>(t.row));
        mix(t.variant);
        return static_cast<std::size_t>(h);
    }
};
