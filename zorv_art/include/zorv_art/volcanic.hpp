#pragma once
// The volcanic map's art: the golem, the cinder crab and the magma toad, and their
// animations.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

namespace zorv_art::volcanic {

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
