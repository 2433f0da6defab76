#pragma once
// The volcanic edge: its ground and cliff colours.

#include <cstdint>
#include <optional>

#include "zorv_art/lib.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::volcanic {

// The crack lines of a tile variant.
Cracks cell_cracks(std::uint8_t variant);

// The cell rule, with the variant's cracks built once by the caller, or here.
Rgba cell_color(const TilePoint& point, std::uint8_t variant, const Cracks& cracks);
Rgba cell_color(const TilePoint& point, std::uint8_t variant);

// One hexagonal basalt column of the volcanic rock: its axis x, the y of its bottom
// hexagon's centre, its radius and height.
struct Column {
    float x = 0, base = 0, r = 0, h = 0;

    struct Hit {
        std::uint32_t face = 0;  // 0 top, 1 right, 2 front, 3 left
        float depth = 0;         // below the face's top edge; 0 on the top
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    // The visible face holding (px, py), tested top first, or none.
    std::optional<Hit> face(float px, float py) const;
};

// The volcanic map's obstacle, 64 by 56: three basalt columns, intact or damaged.
Image volcanic_rock_image(bool damaged);

// The biome's lowland, 384 by 192, tiling seamlessly; and its ground before the props, at
// pixel (x, y), repeating every 384 by 192.
Image lowland_image();
Rgba lowland_color(std::uint32_t x, std::uint32_t y);

// The cliff rule of the plateau pictures.
Rgba cliff_color(const CliffPoint& point);

}  // namespace zorv_art::volcanic
