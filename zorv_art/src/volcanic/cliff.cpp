/*
 * Picks the colour of one cliff point by the zone it falls in: the top is one flat colour, the
 * rock face goes to face(), scree gets hashed specks, and the rest goes to the shared code for
 * what lies below. Down the face come a rough lip, tilted strata and then basalt columns. Colours
 * depend only on the point and fixed hash seeds, so points can be asked for in any order and
 * neighbours still agree.
 */
#include <cmath>

#include "terrain/cliff.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {

using cliff::cell;
using cliff::floor_cell;
using paint::hash;
using paint::hex;
using paint::shaded;

namespace {

constexpr Rgb kCliff[] = {paint::hex3(0x2c2a31), paint::hex3(0x39363e), paint::hex3(0x47444b), paint::hex3(0x575359)};
constexpr Rgba kStrata[] = {hex(0x5a504c), hex(0x665b55), hex(0x72665d)};
constexpr Rgba kOutline = {30, 28, 34, 255};
constexpr cliff::Below kBelow{22.0f, hex(0xec7a3e), 58.0f, hex(0x0c0608, 100)};

// The x where basalt column c begins: every 8 pixels, jittered.
float column_left(std::int32_t c) { return 8.0f * static_cast<float>(c) + 5.0f * hash(122, c, 0); }

Rgba face(const CliffPoint& p, float s) {
    const std::int64_t x = p.x, y = p.y;
    // The lip is 2 to 5 pixels deep, varying by pairs of x, and about one x in eight hangs 2
    // pixels lower.
    float lip = 2.0f + 3.0f * hash(121, x / 2, 0);
    if (hash(120, x, 0) < 0.12f) lip = lip + 2.0f;
    if (p.depth < lip) {
        if (p.depth < 1.0f) return hex(0x383436);
        if (p.depth >= lip - 1.0f) return hex(0x5c5652);
        return hash(124, x, y) < 0.15f ? hex(0xa8a096) : hex(0x8c857e);
    }
    if (std::fabs(p.corner) < 1.5f) return hex(0x928c90);
    if (p.depth > p.height - 3.0f) return hex(0x221c1e);
    // Jitter moves a column start at most 5 right of 8c, so the pixel belongs to c or to c - 1.
    // For fx = 17, c is 2; if that column starts at 19, the pixel is in column 1. Jitter of 8 or
    // more would break this.
    const std::int32_t c = floor_cell(0.125f * p.fx);
    const std::int32_t k = column_left(c) > p.fx ? c - 1 : c;
    const float column_top = 18.56f + 5.0f * hash(123, k, 0);
    if (p.depth > column_top) {
        const float dx = p.fx - column_left(k);
        if (dx < 1.0f || p.depth < column_top + 1.0f) return shaded(kOutline, s);
        // Joints repeat every g pixels, shifted by o. With g = 20 and o = 5, depth 35 starts a
        // dark joint and depth 36 the light line under it.
        const float g = 14.0f + 12.0f * hash(125, k, 2);
        const float o = g * hash(125, k, 1);
        if (std::fmod(p.depth + o, g) < 1.0f) return shaded(kOutline, s);
        if (std::fmod((p.depth - 1.0f) + o, g) < 1.0f) return shaded({96, 92, 98, 255}, s);
        const float q = dx / (column_left(k + 1) - column_left(k));
        const float a = q < 0.4f ? 0.74f : 0.34f;
        const float t = ((hash(125, k, 3) - 0.5f) * 0.25f + a) +
                        (value_noise(p.fx / 3.0f, p.depth / 5.0f, 126) - 0.5f) * 0.35f;
        const Rgba rock = dithered(kCliff, t, cliff::ux(p), cliff::uy(p));
        // Rises from 0 at 14 pixels above the foot to 1 at 3 above, where the dark foot band has
        // already returned.
        const float w = std::fmin(std::fmax((p.depth - (p.height - 14.0f)) / 11.0f, 0.0f), 1.0f);
        // The lava below warms the feet of the columns.
        const Rgba lit = {paint::byte(static_cast<float>(rock[0]) + 34.0f * w),
                          paint::byte(static_cast<float>(rock[1]) + 8.0f * w), rock[2], 255};
        return shaded(lit, s);
    }
    const float e = p.depth + 2.0f * hash(127, x / 6, 0);
    const std::int32_t band = cell(e / 5.0f);
    // The double remainder keeps the index in 0 to 2 even for a negative band.
    Rgba stratum = kStrata[((band % 3) + 3) % 3];
    if (std::fmod(e, 5.0f) < 1.0f) stratum = cliff::darker(stratum, 20, 18, 16);
    else if (hash(128, x, y) < 0.05f) stratum = {148, 136, 124, 255};
    return shaded(stratum, s);
}

}  // namespace

Rgba cliff_color(const CliffPoint& p) {
    if (p.top) return hex(0x544e4c);
    // Dims only the columns and strata of left faces; lip, corner and foot colours ignore it.
    const float s = p.left ? 0.8f : 1.0f;
    if (cliff::on_face(p)) return face(p, s);
    if (p.span && p.scree) {
        const float h = hash(129, p.x, p.y);
        if (h < 0.03f) return hex(0xc45c2c);
        return h < 0.3f ? hex(0x5c585e) : hex(0x2c282e);
    }
    return cliff::below(p, kBelow);
}

}  // namespace zorv_art::volcanic
