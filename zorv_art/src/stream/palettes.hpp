#pragma once
// The stream pictures' palettes (dark to light), and the water colours of the falls, sources
// and wading ring, colder in the tundra.

#include <span>

#include "terrain/paint.hpp"

namespace zorv_art::stream {

using paint::hex3;

inline constexpr Rgb kLava[] = {hex3(0x682016), hex3(0x962a18), hex3(0xc05024), hex3(0xe67c34), hex3(0xf8ae52)};
inline constexpr Rgb kCrust[] = {hex3(0x22191b), hex3(0x382420)};
inline constexpr Rgb kWaterRamp[] = {hex3(0x224874), hex3(0x2c5c8c), hex3(0x3a78a2), hex3(0x529ab8), hex3(0x78c0ce)};
inline constexpr Rgb kColdRamp[] = {hex3(0x1e3c56), hex3(0x284e6a), hex3(0x34607c), hex3(0x487892)};
inline constexpr Rgb kIce[] = {hex3(0x325486), hex3(0x466ea0), hex3(0x608cb8), hex3(0x86b2d4), hex3(0xbedef0)};

struct WaterColours {
    Rgba bright, pale;
    std::span<const Rgb> palette;
};

inline WaterColours water_colours(std::uint8_t biome) {
    if (biome == 2) return {paint::hex(0xe8f4fc), paint::hex(0xa0c0d4), kColdRamp};
    return {paint::hex(0xceeade), paint::hex(0x9cd8de), kWaterRamp};
}

}  // namespace zorv_art::stream
