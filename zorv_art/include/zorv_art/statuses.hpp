#pragma once
// Status effects of a unit: the ice block (frozen, freezing, thawing), anger with the aura
// that hugs an angry robot's outline, a discharge and the paralysed flicker. Ice, discharge
// and paralysis sample a 96 by 96 design space on 2 by 2 pixel cells.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zorv_art/effect_frame.hpp"
#include "zorv_art/icons.hpp"
#include "zorv_art/lib.hpp"

namespace zorv_art::statuses {

// The design-space point that frame pixel (x, y) samples: the centre of its 2 by 2 cell,
// moved by off.
constexpr Point cell_point(std::uint32_t x, std::uint32_t y, float off) {
    return {static_cast<float>(2 * (x / 2) + 1) - off, static_cast<float>(2 * (y / 2) + 1) - off};
}

// Renders a size by size frame with the 96 by 96 design space centred in it:
// rule(dx, dy, x, y, off) -> std::optional<Rgba>, off = (size - 96) * 0.5.
template <class Rule>
Image ice_frame(std::uint32_t size, Rule&& rule) {
    const float off = (static_cast<float>(size) - 96.0f) * 0.5f;
    return effect_frame(size, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) { return rule(dx, dy, x, y, off); });
}

// The least distance from p to a segment of the polyline; none for fewer than two points.
std::optional<float> polyline_distance(Point p, std::span<const Point> polyline);
// Whether a distance exists and is below r.
constexpr bool within(std::optional<float> d, float r) { return d && *d < r; }

// The ice block face (0 top, 1 left, 2 right) holding a design-space point, edges included.
std::optional<std::uint8_t> ice_face(float x, float y);
// The block's colour at a design-space point: outline, seams, frost band, face shading.
std::optional<Rgba> ice_block(float x, float y);

Image frozen_image();               // 96²: the whole block
std::vector<Image> freeze_frames();  // 6 x 96²: the ice growing up behind a frost front
std::vector<Image> thaw_frames();    // 7 x 128²: cracks, then shards flying apart

// The anger mark's test: four arcs bulging towards a centre 16 right of and 24 above the
// frame centre, arc centres k from it, stroke half-width w.
bool anger_mark(float dx, float dy, float k, float w);

std::vector<Image> angry_frames();      // 6 x 96²: the mark popping up, a ring at the feet
std::vector<Image> discharge_frames();  // 6 x 96²: arcs, then sparks flying off
std::vector<Image> paralyzed_frames();  // 12 x 96²: a flickering loop of small arcs and sparks

// Four frames of a flickering glow outside a robot's silhouette, of the body's size. The body
// must be at least 256 wide and 128 x (width div 128) high; any other stops the program.
std::vector<Image> angry_aura_frames(const Image& body);

}  // namespace zorv_art::statuses
