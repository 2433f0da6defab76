#pragma once
// The void stage (C++ cannot name a namespace `void`): its ground and cliff colours.

#include <cstdint>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::void_stage {

// The crack lines of a tile variant.
Cracks cell_cracks(std::uint8_t variant);

// The glowing rune of variants 2 and 5; no points for every other variant.
Polyline rune_line(std::uint8_t variant);

// The cell rule, with the variant's lines built once by the caller, or here.
Rgba cell_color(const TilePoint& point, std::uint8_t variant, const Cracks& cracks, const Polyline& rune);
Rgba cell_color(const TilePoint& point, std::uint8_t variant);

// The void stage's obstacle, 64 by 56: a cluster of crystals whose light pulses over eight
// frames; frame i + 8 is frame i.
Image void_crystal_frame(bool damaged, std::uint32_t frame);
std::vector<Image> void_crystal_frames(bool damaged);

// The brightness of the pulse at a frame, 0 at frame 0 and 1 at frame 4.
float crystal_pulse(std::uint32_t frame);

// The biome's lowland, 384 by 192, tiling seamlessly; and its ground before the props, at
// pixel (x, y), repeating every 384 by 192.
Image lowland_image();
Rgba lowland_color(std::uint32_t x, std::uint32_t y);

// The void stage's repeated overlays: a violet haze (160 by 90) and a near-black vignette
// (160 by 100).
Image void_haze_image();
Image void_vignette_image();

// The cliff rule of the plateau pictures.
Rgba cliff_color(const CliffPoint& point);

}  // namespace zorv_art::void_stage
