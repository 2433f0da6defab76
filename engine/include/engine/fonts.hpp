#pragma once
// The bytes of the two fonts compiled into the program.

#include <cstddef>
#include <span>

namespace engine::fonts {

std::span<const unsigned char> pixelify_sans();   // display font, TrueType outlines (WOFF)
std::span<const unsigned char> departure_mono();  // monospace font, CFF outlines (OpenType)

}  // namespace engine::fonts
