/*
 * Colours one cliff sample. The entry function derives the lip depth and icicle from the column,
 * then sends face points to the helper, which tries the lip, icicles, corner edges and foot drift
 * before choosing bare rock or banded strata. Points off the face become scree or go to the shared
 * code for what lies below.
 */
#include <cmath>

#include "terrain/cliff.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {

using cliff::cell;
using paint::cold;
using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kCliff[] = {paint::hex3(0x3a4052), paint::hex3(0x484e60), paint::hex3(0x585e70), paint::hex3(0x686e80)};
constexpr Rgba kStrata[] = {hex(0x96a8c4), hex(0x8098bc), hex(0x6c8cb6)};
constexpr Rgba kDrift = {190, 200, 222, 255};
constexpr cliff::Below kBelow{22.0f, hex(0xd6e4f4), 90.0f, hex(0x0e1634, 100)};

Rgba face(const CliffPoint& p, float s, float lip, bool icicle) {
    const std::int64_t x = p.x, y = p.y;
    if (p.depth < lip) {
        if (p.depth < 1.0f) return hex(0xaab6d0);
        if (p.depth >= lip - 1.0f) return cold(kDrift, s);
        if (hash(224, x, y) < 0.12f) return hex(0xf8fcff);
        // The roots soften the side shading, blue most of all: with s 0.8, red falls from 232 to
        // about 207 but blue only from 248 to about 234, so the shaded cap turns bluer.
        const float r = std::sqrt(s);
        return {paint::byte(232.0f * r), paint::byte(238.0f * r), paint::byte(248.0f * std::sqrt(r)), 255};
    }
    if (icicle) return x % 2 == 0 ? hex(0xd6ecf8) : cold({134, 178, 212, 255}, s);
    const float snow_line = 24.36f + 3.0f * value_noise(p.fx / 7.0f, 1.5f, 223);
    if (std::fabs(p.corner) < 1.5f) return p.depth <= snow_line ? hex(0xcedef0) : hex(0x969eb0);
    const float drift = (p.height - 4.0f) - 4.0f * value_noise(p.fx / 9.0f, 0.5f, 222);
    // Tested before the snow line, so on a low face the strata can pass straight into the drift
    // without bare rock between.
    if (p.depth > drift) return p.depth < drift + 1.0f ? hex(0xe8eef8) : cold(kDrift, s);
    if (p.depth > snow_line) {
        const float r = hash(225, x / 2, cell(p.depth / 11.0f));
        const float ledge = std::fmod(6.0f * value_noise(p.fx / 10.0f, 3.5f, 226) + p.depth, 10.0f);
        if (r < 0.07f || (ledge < 1.0f && value_noise(p.fx / 5.0f, p.depth / 10.0f, 231) > 0.3f)) {
            return cold({40, 44, 60, 255}, s);
        }
        if (ledge < 2.0f) return cold({210, 218, 234, 255}, s);
        return cold(dithered(kCliff, value_noise(0.25f * p.fx, p.depth / 6.0f, 227), cliff::ux(p), cliff::uy(p)), s);
    }
    const float e = 2.0f * value_noise(p.fx / 11.0f, 2.5f, 228) + p.depth;
    // Bands are 5 deep and the last colour repeats: an e of 17 gives band 3, which the clamp
    // brings back to 2.
    const std::int32_t band = cell(e / 5.0f);
    Rgba stratum = kStrata[band < 0 ? 0 : (band > 2 ? 2 : band)];
    if (std::fmod(e, 5.0f) < 1.0f) stratum = cliff::darker(stratum, 30, 26, 18);
    else if (hash(229, x, y) < 0.04f) stratum = {208, 226, 240, 255};
    return cold(stratum, s);
}

}  // namespace

Rgba cliff_color(const CliffPoint& p) {
    if (p.top) return hex(0xbec8de);
    const std::int64_t x = p.x;
    // Dividing x by 3 gives three neighbouring columns one lip depth, so the edge goes in steps.
    const float lip = 3.0f + 3.0f * hash(220, x / 3, 0);
    // Icicles hang from the lip in pairs of columns; the odd column of a pair is shorter.
    const float length = hash(221, x / 2, 0) < 0.4f ? 3.0f + 9.0f * hash(221, x / 2, 1) : 0.0f;
    // A length of 0 leaves this range empty, so no icicle. With lip 4 and length 10, the even
    // column ends at 14 and the odd one at 9.5.
    const bool icicle =
        lip <= p.depth && p.depth < lip + length && (x % 2 == 0 || p.depth < lip + 0.55f * length);
    const float s = p.left ? 0.8f : 1.0f;
    if (cliff::on_face(p)) return face(p, s, lip, icicle);
    if (p.span && p.scree) {
        const float h = hash(230, p.x, p.y);
        if (h < 0.25f) return hex(0x464a5a);
        return h < 0.7f ? hex(0xd2daea) : hex(0xaab6d0);
    }
    return cliff::below(p, kBelow);
}

}  // namespace zorv_art::tundra
