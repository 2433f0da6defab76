#pragma once
// Small composed pictures of a map: the preview thumbnail of a 4 by 3 block with its stream,
// falls and obstacles over the map's valley, and the round avatar badge.

#include <array>
#include <cstdint>
#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::preview {

// The preview's 4 by 3 stream kind grid, row by row: the biome's own stream two cells wide
// across the block (a melted water cell on the tundra, two pits on the void stage).
std::array<std::uint8_t, 12> stream_kinds(std::uint8_t biome);

// An RGB surface of floats in 0..255 units, so stacked translucent pictures blend without
// rounding in between. Pixel (x, y) starts at index (y * width + x) * 3; a new one is black.
struct Canvas {
    std::vector<float> pixels;
    std::uint32_t width = 0, height = 0;

    // The canvas of an a by b plateau (its picture's size), the biome's valley tiled from the
    // top-left corner; on the void stage with a violet glow. The second form takes the valley
    // already made (the biome's lowland_image), for callers that make each lowland once.
    static Canvas over_valley(std::int8_t a, std::int8_t b, std::uint8_t biome);
    static Canvas over_valley(std::int8_t a, std::int8_t b, std::uint8_t biome, const Image& valley);

    // Draws a picture with its top-left corner at (x, y), rounded half away from zero; parts
    // outside the canvas are clipped and alpha 0 leaves the canvas as it was.
    void draw(const Image& picture, float x, float y);
};

// The map's 107 by 95 thumbnail: its plateau of 4 by 3 cells with a stream, falls and two
// obstacles over the valley.
Image map_preview_image(std::uint8_t biome);
Image map_preview_image(std::uint8_t biome, const Image& valley);

// The 112 by 112 round badge: one plateau cell over the valley, ringed and bevelled.
Image avatar_backdrop_image(std::uint8_t biome);
Image avatar_backdrop_image(std::uint8_t biome, const Image& valley);

}  // namespace zorv_art::preview
