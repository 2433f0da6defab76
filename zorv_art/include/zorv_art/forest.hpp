#pragma once
// The evergreen forest's creatures besides the slime: the quillhog and the puffcap, and their
// animations.

#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

namespace zorv_art::forest {

// Creature sprites, 256 by 256 [body, accent] pairs.
Layers quillhog_layers();
Layers puffcap_layers();

// Their part lists in depth order and decoration rules (the quills' two halves, the cap's
// spots).
std::vector<sculpt::Part> quillhog_parts();
std::vector<sculpt::Part> puffcap_parts();
std::optional<LayerSample> quillhog_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                               const sculpt::Surface& surface, std::uint8_t level);
std::optional<LayerSample> puffcap_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                              const sculpt::Surface& surface, std::uint8_t level);

// Two-layer animations (the accent layer is tinted when drawn).
std::vector<Layers> quill_frames();          // 4 frames of 32
std::vector<Layers> spore_puff_frames();     // 6 frames of 120
std::vector<Layers> quill_burst_frames();    // 6 frames of 80
std::vector<Layers> puffcap_burst_frames();  // 6 frames of 96

// One ragged spore cloud of radius r around (cx, cy), flattened to half height, at the point
// (dx, dy); its raggedness is taken at the point itself so it stays put as the cloud moves.
std::optional<LayerSample> spore_cloud(float dx, float dy, float cx, float cy, float r, std::uint8_t alpha,
                                       std::uint32_t seed);

}  // namespace zorv_art::forest
