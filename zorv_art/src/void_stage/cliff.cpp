/*
 * Colours one point of the cliff under the stage's edge. The top has a flat colour and points on
 * the face go to the masonry painter, while points below it may hit hanging tendrils or loose
 * specks before the haze takes over. Within the face the first match wins, from lip and corner
 * through crystals and veins to joints and blocks. Left faces are dimmed through the factor s.
 */
#include <cmath>

#include "terrain/cliff.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

using cliff::floor_cell;
using paint::cold;
using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kCliff[] = {paint::hex3(0x1a1626), paint::hex3(0x262136), paint::hex3(0x363048), paint::hex3(0x4c4562)};
constexpr Rgba kLip = {54, 48, 72, 255};
// The stage floats: a violet haze under the cliff and no shadow on the ground.
constexpr cliff::Below kBelow{26.0f, hex(0x804ed2), 44.0f, std::nullopt};

struct Crystal {
    Rgba bright, base, dark;
};
constexpr Crystal kCyan{hex(0xc4fff6), hex(0x50dcd0), hex(0x287884)};
constexpr Crystal kPurple{hex(0xe2c4ff), hex(0xa870f4), hex(0x603c9e)};

// The block of the slanted masonry that holds wx: joints every 10 pixels, jittered.
float joint(std::int32_t b) { return 4.0f * hash(732, b, 0) + 10.0f * static_cast<float>(b); }

Rgba face(const CliffPoint& p, float s) {
    const std::int64_t x = p.x;
    const float lip = 2.0f + 2.0f * hash(730, x / 3, 0);
    if (p.depth < lip) {
        if (p.depth < 1.0f) return hex(0x262136);
        if (p.depth >= lip - 1.0f) return cold(kLip, s);
        // Square roots soften the dimming, most of all in blue: for s = 0.78 the red 138 falls to
        // about 122 and the blue 172 to about 162.
        const float r = std::sqrt(s);
        return {paint::byte(138.0f * r), paint::byte(128.0f * r), paint::byte(172.0f * std::sqrt(r)), 255};
    }
    if (std::fabs(p.corner) < 1.5f) return hex(0x8278a4);
    // Crystals set in the face keep their own light, even on shaded faces.
    const std::int32_t k = floor_cell(p.fx / 9.0f);
    if (hash(737, k, 0) <= 0.28f) {
        const float cx = 9.0f * static_cast<float>(k) + 4.5f;
        // Centres lie 17.4 to 43.5 deep. A crystal strays at most 3.5 sideways from cx, inside its
        // 9 wide cell, so neighbouring cells need no test.
        const float w = p.depth - 58.0f * (0.3f + 0.45f * hash(737, k, 1));
        const float lean = p.left ? -0.25f : 0.25f;
        const float a = (p.fx - cx) - lean * w;
        const float o = std::fabs(w) / 7.0f + std::fabs(a) / 3.5f;
        if (o <= 1.0f) {
            const Crystal& c = hash(737, k, 2) < 0.5f ? kCyan : kPurple;
            if (o > 0.78f) return hex(0x08060e);
            if (a < 0.0f) return w < -2.0f ? c.bright : c.base;
            return c.dark;
        }
    }
    const float slant = p.left ? 0.5f : -0.5f;
    const float wx = slant * p.depth + p.fx;
    const std::int32_t b0 = floor_cell(wx / 10.0f);
    // Jitter can push a joint past wx. If wx = 12 and joint(1) = 13, the point still belongs to
    // block 0.
    const std::int32_t b = joint(b0) > wx ? b0 - 1 : b0;
    const auto field = [](float fx, float fy) { return value_noise(fx / 14.0f, fy / 9.0f, 733); };
    if (value_noise(p.fx / 30.0f, p.depth / 20.0f, 734) > 0.56f && contour(field, p.fx, p.depth) < 0.45f) {
        return hash(732, b, 1) >= 0.5f ? cold({40, 120, 132, 255}, s) : cold({96, 60, 158, 255}, s);
    }
    if (wx - joint(b) < 1.0f) return cold({16, 13, 24, 255}, s);
    const float t = (1.0f - p.depth / p.height) * 0.25f + ((hash(732, b, 2) - 0.5f) * 0.3f + 0.42f) -
                    0.12f * value_noise(p.fx / 3.0f, p.depth / 5.0f, 735);
    return cold(dithered(kCliff, t, cliff::ux(p), cliff::uy(p)), s);
}

}  // namespace

Rgba cliff_color(const CliffPoint& p) {
    if (p.top) return hex(0x2c283a);
    const std::int64_t x = p.x;
    constexpr float kTendrilShare[3] = {0.55f, 1.0f, 0.7f};
    // Columns hang in groups of three that share a length of 5 to 21, trimmed by the table: 10
    // becomes 5.5, 10 and 7. x % 3 is the index, so x must not be negative.
    const float tendril =
        hash(731, x / 3, 0) < 0.6f ? (5.0f + 16.0f * hash(731, x / 3, 1)) * kTendrilShare[x % 3] : 0.0f;
    const float s = p.left ? 0.78f : 1.0f;
    if (cliff::on_face(p)) return face(p, s);
    if (p.span && p.height < p.depth && p.depth < p.height + tendril) {
        return x % 3 != 0 ? cold({26, 22, 38, 255}, s) : cold(kLip, s);
    }
    if (p.span && p.scree && hash(736, p.x, p.y) < 0.22f) return hex(0x262136);
    return cliff::below(p, kBelow);
}

}  // namespace zorv_art::void_stage
