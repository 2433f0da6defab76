#pragma once
// The wild tundra's art: its ground and cliff colours, and the yeti, the frost wisp and the
// snow hare with their animations and the frost breath.

#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art::tundra {

Rgba cell_color(const TilePoint& point, std::uint8_t variant);

// The tundra map's obstacle, 64 by 56: a bevelled ice block, intact or damaged.
Image ice_block_image(bool damaged);

// The biome's lowland, 384 by 192, tiling seamlessly; and its ground before the props, at
// pixel (x, y), repeating every 384 by 192.
Image lowland_image();
Rgba lowland_color(std::uint32_t x, std::uint32_t y);

// The cliff rule of the plateau pictures.
Rgba cliff_color(const CliffPoint& point);

// Creature sprites, 256 by 256 [body, accent] pairs.
Layers yeti_layers();
Layers frost_wisp_layers();
Layers snow_hare_layers();

// Their part lists in depth order, and the decoration rules of the yeti (fur strokes) and the
// snow hare (inner ears); the frost wisp has none.
std::vector<sculpt::Part> yeti_parts();
std::vector<sculpt::Part> frost_wisp_parts();
std::vector<sculpt::Part> snow_hare_parts();
std::optional<LayerSample> yeti_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                           const sculpt::Surface& surface, std::uint8_t level);
std::optional<LayerSample> snow_hare_decoration(float x, float y, std::uint32_t k, const sculpt::Part& part,
                                                const sculpt::Surface& surface, std::uint8_t level);

// RGBA animations.
std::vector<Image> frost_frames();       // 7 frames of 64
std::vector<Image> ice_crack_frames();   // 7 frames of 64
std::vector<Image> snow_spray_frames();  // 4 frames of 48

// Two-layer animations (the accent layer is tinted when drawn).
std::vector<Layers> hare_kick_frames();      // 5 frames of 48
std::vector<Layers> hare_poof_frames();      // 6 frames of 88
std::vector<Layers> wisp_fade_frames();      // 6 frames of 72
std::vector<Layers> yeti_collapse_frames();  // 5 frames of 88

// A beam of frost n * 47.38 pixels long: eight two-layer frames, ceil(n * 47.38 + 26) by 40.
std::vector<Layers> frost_breath_frames(std::uint8_t n);

// The burst at the beam's end, at offset (e, b) from it, for bloom strength c.
std::optional<LayerSample> breath_bloom(float e, float b, float c);

}  // namespace zorv_art::tundra
