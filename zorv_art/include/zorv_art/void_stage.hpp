#pragma once
// The void stage's art (C++ cannot name a namespace `void`): its ground and cliff colours, and
// the lurker, the phase shade and the shardback with their animations, the tendril and the rift
// lightning.

#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"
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

// Creature sprites, 256 by 256 [body, accent] pairs.
Layers lurker_layers();
Layers phase_shade_layers();
Layers shardback_layers();

// Their part lists in depth order and their decoration rules: the lurker's glowing spike tips
// and back seams, the phase shade's robe seam and the shardback's shell grooves.
std::vector<sculpt::Part> lurker_parts();
std::vector<sculpt::Part> phase_shade_parts();
std::vector<sculpt::Part> shardback_parts();
std::optional<LayerSample> lurker_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                             const sculpt::Surface& surface, std::uint8_t level);
std::optional<LayerSample> phase_shade_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                                  const sculpt::Surface& surface, std::uint8_t level);
std::optional<LayerSample> shardback_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                                const sculpt::Surface& surface, std::uint8_t level);

// Two-layer animations (the accent layer is tinted when drawn).
std::vector<Layers> shard_frames();              // 4 frames of 32
std::vector<Layers> phase_rift_frames();         // 8 frames of 68
std::vector<Layers> lurker_implode_frames();     // 7 frames of 80
std::vector<Layers> shade_dissolve_frames();     // 6 frames of 72
std::vector<Layers> shardback_shatter_frames();  // 7 frames of 96

// RGBA animations.
std::vector<Image> abyss_fall_frames();      // 8 frames of 72
std::vector<Image> crystal_shatter_frames(); // 6 frames of 56

// A lash reaching reach * 47.38 pixels: eight two-layer frames, ceil(reach * 47.38 + 24) by 40.
std::vector<Layers> tendril_frames(std::uint8_t reach);

// A jagged bolt with one branch, thinning and fading: four RGBA frames of 96 by 160.
std::vector<Image> rift_lightning_frames();

}  // namespace zorv_art::void_stage
