/*
 * Paints one frame of a stream tile, pixel by pixel. stream_frame turns each pixel inside the
 * tile's diamond into a StreamSample: a signed distance from the bank (negative on the ground,
 * positive in the stream), a distance from adjoining ice, and a position along and across the
 * stream. The kind and biome then choose a painter, which tests its colour bands roughly from the
 * bank inward and returns the first that fits. Noise is keyed to board positions so that patterns
 * carry on across tiles, while dithering works from tile pixels.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/maths.hpp"
#include "stream/palettes.hpp"
#include "terrain/paint.hpp"
#include "zorv_art/stream.hpp"

namespace zorv_art::stream {

using paint::hash;
using paint::hex;
using paint::hex3;

namespace {

constexpr Rgb kSand[] = {hex3(0x605238), hex3(0x7a6a48), hex3(0x9e8e64)};
constexpr Rgb kAbyssGlow[] = {hex3(0x100d18), hex3(0x1a1626)};
constexpr Rgb kAbyssDeep[] = {hex3(0x06040c), hex3(0x0a0712), hex3(0x0e0a19), hex3(0x130d21)};
constexpr Rgb kSnow[] = {hex3(0xbec8de), hex3(0xd2daea), hex3(0xe8eef8)};

constexpr float kFar = 3.4028235e38f;

float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

// Integer halves and thirds of board pixels truncate toward zero.
std::int64_t div(std::int32_t v, std::int32_t by) { return v / by; }

// The mean of each channel with a glow colour, alpha kept.
Rgba mean_with(Rgba c, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto m = [](std::uint8_t v, std::uint8_t w) { return static_cast<std::uint8_t>(((v & 0xFEu) + w) >> 1); };
    return {m(c[0], r), m(c[1], g), m(c[2], b), c[3]};
}

// The ground at the bank's edge, scorched (lava) or lit (abyss) near the stream.
Rgba edged_ground(Rgba ground, float e, float reach, std::uint32_t px, std::uint32_t py, Rgb glow) {
    // e is negative here, so k falls from 1 at the bank to 0 at -reach. With a reach of 0.07 the
    // glow is solid down to -0.035, a checkerboard down to about -0.06, then gone.
    const float k = clamp01(e / reach + 1.0f);
    if (k > 0.5f || (k > 0.15f && (px + py) % 2 == 0)) return mean_with(ground, glow[0], glow[1], glow[2]);
    return ground;
}

struct Frame {
    Flow flow;
    std::uint32_t fr;
    float sn;
};

// Samples two noise fields half a loop apart and blends them. Each drifts by 1.8 noise units per
// loop, whatever the scale, and jumps back when its phase wraps, at which moment Flow::at gives it
// a weight of 0.
float noise_pair(const Frame& fr, float along, float scale, float across, std::uint32_t s0, std::uint32_t s1) {
    const float a = value_noise(3.0f * (scale * along - 0.6f * fr.flow.p0), across, s0);
    const float b = value_noise(3.0f * (scale * along - 0.6f * fr.flow.p1), across, s1);
    return fr.flow.blend(a, b);
}

Rgba lava(const Frame& fr, const StreamSample& p, Rgba ground) {
    const float e = p.bank;
    if (e < 0.0f) return edged_ground(ground, e, 0.07f, p.px, p.py, {150, 54, 34});
    if (e < 0.06f) return dithered(kCrust, hash(501, div(p.wx, 2), p.wy), p.px, p.py);
    if (e < 0.1f) return fr.sn <= -0.3f && (p.px + p.py) % 2 == 1 ? dithered(kLava, 0.95f, p.px, p.py) : hex(0xfcd87a);
    const float f0 = noise_pair(fr, p.along, 1.0f, 7.0f * p.across, 510, 511);
    const float f1 = noise_pair(fr, p.along, 0.8f, (p.across * 1.2f) * 7.0f, 520, 521);
    if (f1 > 0.76f) return dithered(kCrust, 0.7f, p.px, p.py);
    // Crust above 0.76 has already returned, so an f1 between 0.71 and 0.76 draws a hot rim around
    // each plate.
    if (f0 > 0.74f || f1 > 0.71f) return hex(0xfcd87a);
    // The frame number is part of the seed, so the sparks are drawn afresh for each frame.
    if (hash(fr.fr + 530u, p.wx, p.wy) < 0.004f) return hex(0xfff4c4);
    const float t = ((0.42f + 0.75f * (f0 - 0.5f)) + 0.1f * clamp01((e - 0.1f) / 0.3f)) + 0.1f * fr.sn;
    return dithered(kLava, t, p.px, p.py);
}

Rgba abyss(const Frame& fr, const StreamSample& p, Rgba ground) {
    const float e = p.bank;
    if (e < 0.0f) return edged_ground(ground, e, 0.06f, p.px, p.py, {120, 72, 196});
    if (e < 0.022f) return hex(0xe2c4ff);
    if (e < 0.045f) return hex(0xa870f4);
    if (e < 0.085f) return dithered(kAbyssGlow, (e - 0.045f) / -0.04f + 0.7f, p.px, p.py);
    // Motes sink away from the bank as the frames advance.
    const std::int32_t z = engine::saturating_cast<std::int32_t>(std::floor(6.0f * p.along));
    if (hash(800, z, 0) < 0.75f) {
        const float a = hash(800, z, 1) + fr.flow.s;
        // g is the mote's age: it moves from 0.1 to 0.65 off the bank as g goes from 0 to 1. It
        // dims at 0.4 and is not drawn from 0.75 on, which hides the jump back to the bank. A hash
        // of 0.5 in frame 2 gives g = 0.67, a dim mote 0.47 from the bank.
        const float g = a - std::trunc(a);
        // The centre lies 0.3 to 0.7 into the slot for hashes in 0..1, and the half-width is 0.09,
        // so a mote stays within its slot and no neighbouring slot has to be tested.
        if (std::fabs(e - (0.55f * g + 0.1f)) < 0.014f &&
            std::fabs(6.0f * p.along - ((static_cast<float>(z) + 0.3f) + 0.4f * hash(800, z, 2))) < 0.09f) {
            const bool cyan = hash(800, z, 3) < 0.3f;
            if (g < 0.4f) return cyan ? hex(0x50dcd0) : hex(0xa870f4);
            if (g < 0.75f) return cyan ? hex(0x287884) : hex(0x603c9e);
        }
    }
    const float t = (0.75f - 0.7f * clamp01((e - 0.085f) / 0.3f)) +
                    0.2f * (value_noise(2.0f * p.along, 4.0f * p.across, 801) - 0.5f);
    return dithered(kAbyssDeep, t, p.px, p.py);
}

Rgba water(const Frame& fr, const StreamSample& p, Rgba ground) {
    const float e = p.bank;
    if (e < 0.0f) {
        if (e > -0.035f) {  // the wet rim
            const auto wet = [](std::uint8_t c) { return static_cast<std::uint8_t>((3u * c) >> 2); };
            return {wet(ground[0]), wet(ground[1]), wet(ground[2]), ground[3]};
        }
        return ground;
    }
    if (e < 0.05f) return dithered(kSand, 0.35f + 0.5f * hash(301, div(p.wx, 2), p.wy), p.px, p.py);
    const float m = noise_pair(fr, p.along, 1.0f, 7.0f * p.across, 310, 311);
    if (e < 0.095f) return m > 0.42f ? hex(0xceeade) : dithered(kWaterRamp, 0.85f, p.px, p.py);
    const float q = clamp01((e - 0.095f) / 0.32f);
    // The streak noise only matters past the shallows.
    if (q > 0.15f && noise_pair(fr, p.along, 0.7f, (p.across * 1.6f) * 7.0f, 330, 331) > 0.74f) return hex(0x9cd8de);
    if (q > 0.25f && hash(fr.fr + 340u, p.wx, p.wy) < 0.006f) return hex(0xf0fcf6);
    const float t = ((0.78f - 0.5f * q) + 0.28f * (m - 0.5f)) +
                    0.12f * (value_noise(1.3f * p.along, 2.0f * p.across, 320) - 0.5f);
    return dithered(kWaterRamp, t, p.px, p.py);
}

Rgba tundra_water(const Frame& fr, const StreamSample& p, const CellGround& ground, const TilePoint& point) {
    if (const auto bank = snow_bank(p, ground, point)) return *bank;
    const float e = p.bank, t = p.ice;
    const float k = 0.08f + 0.08f * hash(670, div(p.wx, 3), div(p.wy, 3));
    if (t < k - 0.025f) {
        Rgba c = ice_surface(p);
        c[3] = 255;
        return c;
    }
    if (t < k) return hex(0xe8f4fc);
    if (t < k + 0.04f) return hex(0x1e3c56);
    const float m = noise_pair(fr, p.along, 1.0f, 7.0f * p.across, 680, 681);
    if (e < 0.085f) return m > 0.45f ? hex(0xa0c0d4) : dithered(kColdRamp, 0.9f, p.px, p.py);
    if (e > 0.12f && t > k + 0.08f) {
        const float af = std::floor(4.0f * p.along), bf = std::floor(5.0f * p.across);
        const std::int32_t a = engine::saturating_cast<std::int32_t>(af), b = engine::saturating_cast<std::int32_t>(bf);
        if (hash(690, a, b) < 0.5f) {
            const float g = (hash(691, a, b) + fr.flow.s) * 6.2831855f;
            // For hashes in 0..1 a floe reaches at most 0.4 + 0.06 of drift from its cell's
            // middle. That is under 0.5, so testing the pixel's own cell is enough.
            const float r = 0.26f + 0.14f * hash(692, a, b);
            const float cx = (af + 0.5f) + 0.06f * engine::maths::cos(g), cy = (bf + 0.5f) + 0.06f * engine::maths::sin(g);
            const float dx = 4.0f * p.along - cx, dy = 5.0f * p.across - cy;
            const float l = std::fabs(dx) + std::fabs(dy);
            if (l < r) {
                if (dx + dy < 0.0f) return hex(0xd6e8f4);
                return l > r - 0.08f ? hex(0x60809a) : hex(0xa0c0d4);
            }
        }
    }
    const float v = (0.75f - 0.5f * clamp01((e - 0.085f) / 0.32f)) + 0.3f * (m - 0.5f);
    return dithered(kColdRamp, v, p.px, p.py);
}

}  // namespace

// Paints the bank shared by frozen streams and tundra water: plain ground, tinted ground within
// 0.035 of the edge, snow, then a thin shaded line. An empty result means that the pixel lies past
// the snow and the caller must paint it.
std::optional<Rgba> snow_bank(const StreamSample& p, const CellGround& ground, const TilePoint& point) {
    if (p.bank < 0.0f) {
        const Rgba c = ground.color(point);
        if (p.bank > -0.035f) return Rgba{paint::scale_byte(c[0], 0.78f), paint::scale_byte(c[1], 0.82f), paint::scale_byte(c[2], 0.92f), c[3]};
        return c;
    }
    const float k = 0.045f + 0.03f * hash(601, div(p.wx, 3), div(p.wy, 2));
    if (p.bank < k - 0.015f) return dithered(kSnow, 0.4f + 0.5f * hash(602, div(p.wx, 2), p.wy), p.px, p.py);
    if (p.bank < k) return hex(0xaab6d0);
    return std::nullopt;
}

std::optional<Rgba> snow_bank(const StreamSample& p, std::uint8_t biome, const TilePoint& point, std::uint8_t variant) {
    return snow_bank(p, cell_ground(biome, variant), point);
}

Rgba ice_surface(const StreamSample& p) {
    // The phase is the frame number over 12, so rounding recovers the whole number before it is
    // wrapped to 0..11.
    const std::uint32_t z = engine::saturating_cast<std::uint32_t>(std::round(12.0f * p.phase)) % 12u;
    const std::uint32_t g = 610u + z / 3u;  // one glint set for every three frames
    const auto glint = [&](std::int64_t x, std::int64_t y) { return hash(g, x, y) < 0.0015f; };
    if (glint(p.wx, p.wy)) return hex(0xfafdff);
    // In the middle frame of each three a glint grows into a plus, as a pixel also lights up when
    // one of its four neighbours is a glint. Widening to 64 bits first keeps the step of one from
    // overflowing.
    if (z % 3 == 1 && (glint(std::int64_t{p.wx} + 1, p.wy) || glint(std::int64_t{p.wx} - 1, p.wy) ||
                       glint(p.wx, std::int64_t{p.wy} + 1) || glint(p.wx, std::int64_t{p.wy} - 1))) {
        return hex(0xbedef0);
    }
    const float x = static_cast<float>(p.wx), y = static_cast<float>(p.wy);
    const float n = value_noise(x / 18.0f, y / 1.7f, 620);
    if (n > 0.72f && value_noise(x / 40.0f, y / 20.0f, 621) > 0.45f) {
        if (n > 0.78f) return hex(0xd2daea);
        return (p.px + p.py) % 2 == 1 ? hex(0x86b2d4) : hex(0xd2daea);
    }
    if (value_noise(x / 30.0f, y / 16.0f, 631) > 0.62f) {
        const auto field = [](float fx, float fy) { return value_noise(fx / 20.0f, fy / 5.0f, 630); };
        if (contour(field, x, y) < 0.5f) return hex(0xd6ecf8);
        if (contour(field, x, y - 1.0f) < 0.5f) return hex(0x325486);
    }
    if (hash(640, p.wx, p.wy) < 0.004f) return hex(0xbedef0);
    const float t = (0.5f * (value_noise(1.6f * p.along, 3.2f * p.across, 650) - 0.5f) + 0.6f) -
                    0.3f * clamp01((p.bank - 0.06f) / 0.3f);
    return dithered(kIce, t, p.px, p.py);
}

Image stream_frame(std::uint8_t biome, std::uint8_t kind, std::int8_t column, std::int8_t row, bool along_rows,
                   const std::array<bool, 8>& links, std::span<const Point> ice_directions, std::uint8_t variant,
                   std::uint32_t f) {
    // Twelve frames take s through one loop. Frame 12 would repeat the flow of frame 0, but not
    // the sparks, whose seed is the unwrapped frame number.
    const float s = static_cast<float>(f) / 12.0f;
    const Frame fr{Flow::at(s), engine::saturating_cast<std::uint32_t>(std::round(12.0f * s)),
                   engine::maths::sin(6.2831855f * s)};
    const float ox = static_cast<float>(static_cast<std::int8_t>(column - row) * 42);
    const float oy = static_cast<float>(static_cast<std::int8_t>(column + row) * 22);
    const CellGround ground = cell_ground(biome, variant);
    // These indexes rely on the order of kNeighbours, by which stream_tiles fills the links, so
    // the two must change together.
    const bool east = links[4], west = links[3], south = links[6], north = links[1];
    struct Corner {
        float a, b;
        bool side_e, side_s, diagonal;
    };
    const Corner corners[4] = {{1, 1, east, south, links[7]},
                               {-1, 1, west, south, links[5]},
                               {1, -1, east, north, links[2]},
                               {-1, -1, west, north, links[0]}};
    Image image = Image::blank(kTileWidth, kTileHeight);
    for (std::uint32_t py = 0; py < kTileHeight; ++py) {
        for (std::uint32_t px = 0; px < kTileWidth; ++px) {
            const float xx = (static_cast<float>(px) + 0.5f) - 44.0f, yy = (static_cast<float>(py) + 0.5f) - 22.0f;
            const float d = std::fabs(xx) / 42.0f + std::fabs(yy) / 22.0f;
            if (d > 1.0f) continue;
            const std::int32_t wx = engine::saturating_cast<std::int32_t>(std::floor(ox + xx));
            const std::int32_t wy = engine::saturating_cast<std::int32_t>(std::floor(oy + yy));
            // u grows toward the next column and v toward the next row, each within -0.5..0.5 on
            // the tile. An offset of (21, 11) gives u = 0.5 and v = 0, the middle of the east
            // side.
            const float u = (yy / 22.0f + xx / 42.0f) * 0.5f, v = (yy / 22.0f - xx / 42.0f) * 0.5f;
            // A tile joined on all sides and corners keeps e at 1. A closed side lowers e to the
            // distance from that side, which does not go below zero inside the diamond, so it is
            // the corner cuts that bring ground into view.
            float e = 1.0f;
            if (!east) e = std::fmin(e, 0.5f - u);
            if (!west) e = std::fmin(e, u + 0.5f);
            if (!south) e = std::fmin(e, 0.5f - v);
            if (!north) e = std::fmin(e, v + 0.5f);
            for (const Corner& c : corners) {
                const float cx = 0.5f - c.a * u, cy = 0.5f - c.b * v;
                // Both sides are open but the diagonal cell is not, so ground fills a quarter
                // circle around the corner: u = v = 0.4 gives 0.141 - 0.16 = -0.019.
                if (c.side_e && c.side_s && !c.diagonal) {
                    e = std::fmin(e, engine::maths::hypot(cx, cy) - 0.16f);  // an inner corner's notch
                } else if (!c.side_e && !c.side_s && c.a * u > 0.26f && c.b * v > 0.26f) {
                    // Rounds an outer corner. The arc's centre and radius add up to 0.26 + 0.24 =
                    // 0.5, so it meets both closed sides without a step.
                    e = std::fmin(e, 0.24f - engine::maths::hypot(c.a * u - 0.26f, c.b * v - 0.26f));
                }
            }
            float t = kFar;
            for (const Point& o : ice_directions) {
                // A zero component sets no limit on its axis, so for ice across a side t is the
                // distance to that side, and for diagonal ice the larger of two distances. With no
                // ice t stays at kFar and the ice bands are skipped.
                const float g = o.x == 0.0f ? -kFar : 0.5f - u * o.x;
                const float h = o.y == 0.0f ? -kFar : 0.5f - v * o.y;
                t = std::fmin(t, std::fmax(g, h));
            }
            const float r = static_cast<float>(row) + v, c = static_cast<float>(column) + u;
            const StreamSample sample{e, t, along_rows ? r : c, along_rows ? c : r, s, wx, wy, px, py};
            const TilePoint point{px, py, yy, d};
            // The ground rule runs only on the bank, where it shows.
            const Rgba bank = e < 0.0f && kind != 3 && !(biome == 2 && kind != 2 && kind != 4) ? ground.color(point) : Rgba{};
            Rgba colour;
            if (kind == 2) {
                colour = lava(fr, sample, bank);
            } else if (kind == 4) {
                colour = abyss(fr, sample, bank);
            } else if (kind == 3) {
                const std::optional<Rgba> snow = snow_bank(sample, ground, point);
                colour = snow ? *snow : ice_surface(sample);
            } else if (biome == 2) {
                colour = tundra_water(fr, sample, ground, point);
            } else {
                colour = water(fr, sample, bank);
            }
            if (d > 0.965f && e > 0.0f) colour = paint::shaded(colour, 0.86f);
            image.set(px, py, colour);
        }
    }
    return image;
}

}  // namespace zorv_art::stream
