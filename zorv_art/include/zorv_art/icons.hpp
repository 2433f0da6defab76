#pragma once
// Small interface pictures drawn from character maps: rows of text, one character a pixel,
// and a palette that gives each character its colour.

#include <cstdint>
#include <span>
#include <string_view>

#include "zorv_art/lib.hpp"

namespace zorv_art {

// One palette entry of a character map.
struct Ink {
    char key = '.';
    Rgba colour{};
};

// An opaque palette entry.
constexpr Ink ink(char key, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {key, {r, g, b, 255}}; }

// Draws a character map: as wide as its longest row (shorter rows end transparent), one row
// a pixel row. The first palette entry for a character gives its colour; `.` and characters
// without an entry stay transparent. An empty map is a 0 by 0 picture.
Image icon_image(std::span<const std::string_view> rows, std::span<const Ink> palette);

Image attack_icon();   // 12 x 12
Image energy_icon();   // 10 x 13
Image health_icon();   // 9 x 8
Image repair_icon();   // 7 x 7
Image shield_icon();   // 9 x 9
Image sparkle_icon();  // 7 x 7
Image coin_icon();     // 10 x 10
Image move_icon();     // 9 x 9
Image push_icon();     // 11 x 11

// 9 x 9, pointing up or down.
Image chevron_icon(bool up);
// 11 x 11, the shackle raised when open.
Image lock_icon(bool open);
// 11 x 11: level 0 dull, 1 filled on its left half, 2 and above full.
Image star_icon(std::uint8_t level);

namespace hazards {
Image burn_icon();  // 9 x 10
}  // namespace hazards

namespace statuses {
Image angry_icon();      // 9 x 9
Image frozen_icon();     // 9 x 9
Image paralyzed_icon();  // 7 x 9
}  // namespace statuses

}  // namespace zorv_art
