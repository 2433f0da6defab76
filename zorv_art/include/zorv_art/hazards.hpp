#pragma once
// Tile hazards (smoke and fire) as looping pairs of back and front layers split by depth and
// never tinted, their pip strips, and the burn, douse, ignite, steam and burn-tick effects
// built from the shared flame tongue. Pure calls.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_art/icons.hpp"
#include "zorv_art/lib.hpp"

namespace zorv_art::hazards {

// The hazard kinds, in the order of the rules' tile effects ("smoke", "fire").
enum class TileEffect : std::uint8_t { Smoke = 0, Fire = 1 };

// One hazard frame: [back layer, front layer], each 88 x 72 with the tile centre at the
// pixel corner (44, 50). The back layer is drawn with the ground, the front among the units.
using HazardFrame = std::array<Image, 2>;

// The kind's 8-frame loop, frame 0 first.
std::vector<HazardFrame> frames(TileEffect kind);

// One smoke puff of a frame: centre, radius and depth (rear small, front large).
struct SmokePuff {
    float x, y, radius, depth;
};

// A teardrop flame rising from its foot (x, y): height above the foot, half-width at the
// foot, and the sideways shift of its tip per relative height squared.
struct FlameTongue {
    float x, y, height, half_width, lean;
};

// The flame tongue's colour at (px, py), or nothing outside it.
std::optional<Rgba> tongue_colour(const FlameTongue& tongue, float px, float py);

// One hazard frame from its puffs at phase phi, or from its tongues at frame index f.
HazardFrame tile_effect_layers(std::vector<SmokePuff> puffs, float phi);
HazardFrame tile_effect_layers(std::vector<FlameTongue> tongues, std::uint32_t f);

// A (6n + 1) x 7 strip of n diamond pips in the kind's colours; neighbours share a corner.
Image tile_effect_pips_image(TileEffect kind, std::uint8_t n);

// The seven tongues of a small fire in a 60 x 30 image for frame i, front (larger y) first.
std::vector<FlameTongue> burn_tongues(std::uint32_t i);

std::vector<Image> burn_frames();       // 6 x (60 x 30): a small looping fire
std::vector<Image> douse_frames();      // 7 x 60²: the fire put out, embers and steam
std::vector<Image> steam_frames();      // 6 x 48²: four puffs of steam rising
std::vector<Image> ignite_frames();     // 6 x 96²: a ring of fire spreading, tongues rising
std::vector<Image> burn_tick_frames();  // 5 x 48²: one tongue flaring and throwing sparks

}  // namespace zorv_art::hazards
