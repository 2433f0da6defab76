#pragma once
// The board tile and what every terrain picture shares: the 88 by 44 isometric diamond on the
// board lattice, the per-pixel record the biome rules take, the grassland rules, and the
// crack lines that the volcanic and void ground draw.
//
// Biome byte: 1 volcanic, 2 tundra, 3 void stage, any other value the grassland.

#include <array>
#include <cstdint>
#include <limits>

#include "zorv_art/lib.hpp"

namespace zorv_art {

inline constexpr std::uint32_t kTileWidth = 88;
inline constexpr std::uint32_t kTileHeight = 44;
// Neighbouring cells sit this many pixels apart across and down.
inline constexpr float kCellStepX = 42.0f;
inline constexpr float kCellStepY = 22.0f;

// One pixel of a tile as the cell rules see it.
struct TilePoint {
    std::uint32_t x = 0, y = 0;  // pixel column 0..87, row 0..43
    float dy = 0;                // (y + 0.5) - 22: negative on the upper half
    float d = 0;                 // diamond distance: the tile is painted where d <= 1
};

// The record of tile pixel (x, y).
TilePoint tile_point(std::uint32_t x, std::uint32_t y);

// A crack or rune line in tile pixels; fewer than two points draw nothing.
struct Polyline {
    std::array<Point, 7> points{};
    std::uint8_t count = 0;

    // Smallest distance from p to a segment; +infinity without a segment. Segments that lie
    // clearly farther than `reach` are skipped, so a result at or above reach is only a bound.
    float distance(Point p, float reach = std::numeric_limits<float>::infinity()) const;
};

// The two to four cracks of one crack seed, built once per picture and handed to the pixels.
struct Cracks {
    std::array<Polyline, 4> lines{};
    std::uint8_t count = 0;

    float distance(Point p, float reach = std::numeric_limits<float>::infinity()) const;  // to the nearest crack
};

Cracks crack_lines(std::uint32_t seed);

// The cell rule of one biome and variant with its lines already built, for painters that ask
// for many pixels (the tiles, the stream ground). Holds no state beyond those lines.
struct CellGround {
    std::uint8_t biome = 0, variant = 0;
    Cracks cracks;  // volcanic and void
    Polyline rune;  // void variants 2 and 5

    Rgba color(const TilePoint& point) const;
};

CellGround cell_ground(std::uint8_t biome, std::uint8_t variant);

// The 88 by 44 tile of a biome in variant 0..7.
Image terrain_image(std::uint8_t biome, std::uint8_t variant);

// The grassland cell rule.
Rgba forest_cell_color(const TilePoint& point, std::uint8_t variant);

// White over d <= 0.98; with ring set only the band 0.85 <= d <= 0.98.
Image terrain_mask(bool ring);

// One pixel of a plateau picture as the cliff rules see it.
struct CliffPoint {
    std::int32_t x = 0, y = 0;
    float fx = 0;      // x + 0.5
    float depth = 0;   // below the face's top edge, in pixels; negative above it
    float height = 0;  // of the face at this column
    float corner = 0;  // fx minus the x of the face's vertical corner edge
    float across = 0;  // -1 and 1 at the block's side corners
    float shadow = 0;  // in the drop shadow where at most 1
    bool top = false;    // on the block's top face
    bool span = false;   // within the block's horizontal extent: a face can be here
    bool left = false;   // on a face looking down and to the left (shaded)
    bool scree = false;  // in the loose band at the cliff foot
    bool raised = false; // on the higher ground behind and beside the block
};

// The grassland cliff rule.
Rgba forest_cliff_color(const CliffPoint& point);

// A block of a by b cells (each at least 1) seen from the board's camera: its top face, the
// cliffs below its front edges, scree, glow and drop shadow; with `raised` also the higher
// ground that walls it in at the back. (a + b) * 42 + 88 pixels wide.
Image plateau_art(std::int8_t a, std::int8_t b, std::uint8_t biome, bool raised);

// The board's plateau: raised ground on every biome but the floating void stage.
Image plateau_image(std::int8_t a, std::int8_t b, std::uint8_t biome);

// The forest map's boulder, 64 by 56, intact or damaged (chipped and cracked).
Image boulder_image(bool damaged);

// The light level 0..4 of each of the boulder's eleven facets.
std::array<std::uint32_t, 11> boulder_facet_levels();

// The low ground far below the plateau, 384 by 192, tiling seamlessly in both directions.
// Biomes 1 to 3 come from their modules; any other value paints the grassland.
Image lowland_image(std::uint8_t biome);

// The grassland lowland's ground before its bushes, at pixel (x, y); repeats every 384 by 192.
Rgba forest_lowland_color(std::uint32_t x, std::uint32_t y);

// Translucent overlays drawn repeated over other art: one colour, alpha by position.
Image vignette_image();      // 160 by 100, dark green toward the corners
Image cloud_shadow_image();  // 140 by 75, one soft blob

}  // namespace zorv_art
