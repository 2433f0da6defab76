#pragma once
// The volcanic edge's art: its ground and cliff colours, and the golem, the cinder crab and the
// magma toad with their animations.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"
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

// Creature sprites, 256 by 256 [body, accent] pairs.
Layers golem_layers();
Layers cinder_crab_layers();
Layers magma_toad_layers();

// Their part lists in depth order and their decoration rules (glowing cracks on the golem's
// torso and the crab's shell; the toad's mouth and lava stripes on its body and back).
std::vector<sculpt::Part> golem_parts();
std::vector<sculpt::Part> cinder_crab_parts();
std::vector<sculpt::Part> magma_toad_parts();
std::optional<LayerSample> golem_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                            const sculpt::Surface& surface, std::uint8_t level);
std::optional<LayerSample> cinder_crab_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                                  const sculpt::Surface& surface, std::uint8_t level);
std::optional<LayerSample> magma_toad_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                                 const sculpt::Surface& surface, std::uint8_t level);

// Two-layer animations (the accent layer is tinted when drawn) and the RGBA rock impact.
std::vector<Layers> magma_glob_frames();     // 4 frames of 24
std::vector<Layers> hurled_rock_frames();    // 4 frames of 20
std::vector<Image> rock_impact_frames();     // 4 frames of 44
std::vector<Layers> magma_splash_frames();   // 5 frames of 48
std::vector<Layers> golem_crumble_frames();  // 4 frames of 80
std::vector<Layers> pinch_frames();          // 5 frames of 48
std::vector<Layers> crab_crack_frames();     // 6 frames of 80
std::vector<Layers> toad_slump_frames();     // 6 frames of 96

// One claw of the pinch in its own frame: where a point falls on it.
struct JawHit {
    enum Kind : std::uint8_t { Nothing, Claw, Tooth };
    Kind kind = Nothing;
    float value = 0;  // along the claw (0 root, 1 tip), or the tooth's position
    friend bool operator==(const JawHit&, const JawHit&) = default;
};
JawHit pinch_jaw(float qx, float qy);

// The order the crab crack visits its five plates: lowest on the shell first.
std::array<std::uint32_t, 5> crab_plate_order();

}  // namespace zorv_art::volcanic
