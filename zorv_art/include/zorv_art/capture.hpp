#pragma once
// Area capture: the rising "+1", the pulsing area tile with borders on chosen edges, and the
// waving pennant of whoever holds the area.

#include <array>
#include <cstdint>
#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::capture {

using CapturePalette = std::array<Rgb, 4>;

// The grey palette the board passes for area tiles and that the cloth-only pennant uses.
inline constexpr CapturePalette kGreyPalette = {{{64, 64, 64}, {184, 184, 184}, {219, 219, 219}, {255, 255, 255}}};

enum class PennantTag : std::uint8_t {
    Whole = 0,        // the whole pennant, the cloth in palette entries 1 to 3
    EmptyCloth = 1,   // the cloth only as its outline
    ClothInside = 2,  // only the cloth's inner pixels, in the grey palette
};

struct PennantStyle {
    PennantTag tag = PennantTag::Whole;
    CapturePalette palette = kGreyPalette;
};

std::vector<Image> plus_one_frames();  // 8 x 40²: the "+1" rising and fading

// 8 board-cell frames (88 x 44) of an area tile, bordered on the flagged edges, pulsing.
std::vector<Image> area_tile_frames(const CaptureEdges& edges, const CapturePalette& palette);

// 4 frames, 22 wide and 40 high, of a pennant waving.
std::vector<Image> area_pennant_frames(const PennantStyle& style);

}  // namespace zorv_art::capture
