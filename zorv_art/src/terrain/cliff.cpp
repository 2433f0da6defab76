/*
 * Colours single points of a forest cliff. forest_cliff_color tests the layers from front to back
 * and returns the first that applies: the top, hanging roots, the grass lip, the corner, the foot,
 * banded soil, and rock beneath it. Points off the face become scree or whatever cliff::below
 * gives.
 */
#include <algorithm>
#include <cmath>

#include "terrain/cliff.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art {

using cliff::cell;
using paint::hash;
using paint::hex;
using paint::shaded;

namespace {

constexpr Rgba kSoil[] = {hex(0x805638), hex(0x8d6042), hex(0x9c6e48)};
constexpr Rgba kRock[] = {hex(0x766454), hex(0x84705e), hex(0x927e68)};
constexpr cliff::Below kBelow{22.0f, hex(0xcee2d6), 80.0f, hex(0x10281e, 90)};

// Whether column x carries a root at this depth, measured from the lip of the pixel's column.
bool root_in(std::int64_t x, float depth, float lip) {
    return hash(32, x, 0) < 0.09f && lip - 1.0f <= depth && depth < lip + 6.0f + 16.0f * hash(32, x, 1);
}

}  // namespace

Rgba forest_cliff_color(const CliffPoint& p) {
    if (p.top) return hex(0x7aaa52);
    const std::int64_t x = p.x, y = p.y;
    const float lip = 3.0f + 4.0f * hash(20, x / 3, 0);
    // Roots hang only from the raised ground's edge; a root may step one column left.
    const bool root = p.raised && (root_in(x, p.depth, lip) ||
                                   (x > 0 && hash(33, x, cell(p.depth / 5.0f)) < 0.3f && root_in(x - 1, p.depth, lip)));
    if (!p.span) return cliff::below(p, kBelow);
    const bool face = cliff::on_face(p);
    if (face && root) return hash(34, x, y) < 0.2f ? hex(0x684c34) : hex(0x483224);
    if (face) {
        if (p.depth < lip) return p.depth < 1.0f ? hex(0x46743c) : hex(0x629448);
        if (std::fabs(p.corner) < 1.5f) return hex(0xb08456);
        if (p.depth > p.height - 3.0f) return hex(0x4a5436);
        if (p.depth <= 26.1f) {
            // Soil lies in bands 7 deep, shifted by a hash per six columns so that they do not run
            // level. A depth of 22 with a hash of 0.5 gives e = 23, band 3, colour 0.
            const float e = p.depth + 2.0f * hash(23, x / 6, 0);
            Rgba soil = kSoil[((cell(e / 7.0f) % 3) + 3) % 3];
            if (hash(24, x, y) < 0.05f || std::fmod(e, 7.0f) < 1.0f) soil = cliff::darker(soil, 22, 18, 12);
            return p.left ? shaded(soil, 0.82f) : soil;
        }
        Rgba rock = {84, 74, 64, 255};
        if (hash(26, x / 2, cell(p.depth / 9.0f)) >= 0.12f) {
            // A noise of 0.5 gives 1.495 and so colour 1; the minimum keeps the index within
            // kRock.
            rock = kRock[std::min(cell(2.99f * value_noise(p.fx / 5.0f, p.depth / 7.0f, 27)), 2)];
        }
        return p.left ? shaded(rock, 0.8f) : rock;
    }
    if (p.scree) return hash(25, x, y) < 0.3f ? hex(0x786c5e) : hex(0x4e463c);
    return cliff::below(p, kBelow);
}

}  // namespace zorv_art
