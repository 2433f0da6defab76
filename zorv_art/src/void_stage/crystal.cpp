/*
 * Paints an obstacle picture of five overlapping crystals whose inner glow swells and fades over
 * eight frames, whole or damaged. crystal_at decides which crystal owns a point, a grid built from
 * it answers for a pixel and its neighbours, and void_crystal_frame turns that answer into a
 * colour. A pixel takes the first rule that fits: ground, outline, crack, glow, then the shaded
 * faces, so the order of the tests is part of the picture.
 */
#include <cmath>

#include "engine/maths.hpp"
#include "terrain/obstacle.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

using obstacle::Segment;
using paint::hash;
using paint::hex;

namespace {

// Corners p0..p4: p2 is the tip, p0 and p4 the ends of the base. Higher numbers lie in front.
constexpr Point kCrystals[5][5] = {
    {{26, 46}, {24, 22}, {31, 3}, {40, 20}, {40, 46}},
    {{13, 47}, {9, 30}, {7, 15}, {20, 27}, {27, 46}},
    {{37, 46}, {44, 26}, {56, 12}, {54, 30}, {50, 47}},
    {{18, 51}, {14, 40}, {15, 30}, {24, 38}, {29, 51}},
    {{35, 51}, {39, 37}, {47, 29}, {48, 41}, {46, 51}},
};
constexpr Point kChip[3] = {{47, 10}, {60, 10}, {52, 24}};
constexpr Segment kCracks[] = {{{30, 10}, {33, 20}}, {{33, 20}, {30, 30}}, {{30, 30}, {33, 42}}, {{33, 20}, {38, 26}}};
constexpr Rgba kPalette[6] = {hex(0x100d18), hex(0x1a1626), hex(0x262136), hex(0x363048), hex(0x4c4562), hex(0x6c6486)};

struct Glow {
    Rgba bright, glow, halo;
};
constexpr Glow kMagenta{hex(0xffc8f0), hex(0xec60d0), hex(0x8c2e80)};
constexpr Glow kCyan{hex(0xc4fff6), hex(0x50dcd0), hex(0x287884)};

// The chip is tested before the crystals, so a damaged crystal is empty there and the outline rule
// follows the broken edge without extra code.
std::optional<std::uint32_t> crystal_at(float px, float py, bool damaged) {
    if (damaged && inside_convex(px, py, kChip)) return std::nullopt;
    // The test reads c before lowering it, so the body sees 4 down to 0 and the front crystal wins
    // an overlap. A c >= 0 test would never fail for an unsigned counter.
    for (std::uint32_t c = 5; c-- > 0;)
        if (inside_convex(px, py, kCrystals[c])) return c;
    return std::nullopt;
}

}  // namespace

// Gives 0 at frame 0, about 0.15 at frame 1, 1 at frame 4, then falls back the same way.
float crystal_pulse(std::uint32_t frame) {
    // Reduced first so a large index keeps the same phase.
    return 0.5f - engine::maths::cos(static_cast<float>(frame % 8) * 0.125f * 6.2831855f) * 0.5f;
}

Image void_crystal_frame(bool damaged, std::uint32_t frame) {
    const float o = crystal_pulse(frame);
    // Limits for the scaled distance e below. Between rest and full pulse the core grows from 0.35
    // to 0.5, the glow from 0.7 to 0.9 and the halo from 1.0 to 1.25.
    const float core = o * 0.15f + 0.35f, glow = o * 0.2f + 0.7f, halo = o * 0.25f + 1.0f;
    const auto grid = obstacle::HitGrid<std::uint32_t>::make([&](float px, float py) { return crystal_at(px, py, damaged); });
    const std::uint32_t d = damaged ? 1 : 0;
    Image image = Image::blank(obstacle::kWidth, obstacle::kHeight);
    for (std::uint32_t y = 0; y < obstacle::kHeight; ++y) {
        for (std::uint32_t x = 0; x < obstacle::kWidth; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const std::optional<std::uint32_t> crystal = grid.at(x, y);
            if (!crystal) {
                const float j = (px - 32.0f) / 26.0f, k = (py - 50.0f) / 5.0f;
                if (j * j + k * k <= 1.0f) {
                    const bool lit = o > 0.6f && std::fabs(j) > 0.7f && ((x ^ y) & 1u) == 0;
                    image.set(x, y, lit ? hex(0x8c2e80, 120) : hex(0x06040c, 120));
                } else if (damaged && py > 44.0f && hash(770, x, y) < 0.05f) {
                    image.set(x, y, hex(0x363048));
                }
                continue;
            }
            const std::uint32_t c = *crystal;
            bool outline = false;
            // A pixel turns dark beside empty space or a crystal in front of it. Where two
            // crystals meet, the line is therefore drawn on the rear one and the front one keeps
            // its full shape.
            for (const auto& n : obstacle::neighbours(grid, x, y)) outline = outline || !n || *n > c;
            if (outline) {
                image.set(x, y, hex(0x08060e));
                continue;
            }
            const Glow& colours = py < 30.0f ? kMagenta : kCyan;
            if (damaged && obstacle::crack_distance({px, py}, kCracks) < 0.7f) {
                image.set(x, y, o > 0.5f ? colours.bright : colours.glow);
                continue;
            }
            const float ex = (px - 32.0f) * 0.125f, ey = (py - 30.0f) / 15.0f;
            const float e = std::sqrt(ex * ex + ey * ey);
            if (c == 0 && e < core) {
                image.set(x, y, colours.bright);
                continue;
            }
            if (c == 0 && e < glow) {
                image.set(x, y, colours.glow);
                continue;
            }
            if (e < halo && ((x ^ y) & 1u) == 0) {
                image.set(x, y, colours.halo);
                continue;
            }
            const Point* p = kCrystals[c];
            const Point m = {(p[0].x + p[4].x) * 0.5f, (p[0].y + p[4].y) * 0.5f};
            const Point a = {p[2].x - m.x, p[2].y - m.y};
            // Signed distance from the axis that joins the middle of the base to the tip. For an
            // upright crystal it reduces to px - m.x, so negative values lie on the left, which is
            // the lighter side.
            const float s = ((py - m.y) * a.x - (px - m.x) * a.y) / std::sqrt(a.y * a.y + a.x * a.x);
            if (std::fabs(s) < 0.8f) {
                image.set(x, y, kPalette[5 - d]);
                continue;
            }
            // The index is at least 1, so taking d away for the damaged look cannot go below
            // palette entry 0.
            const std::uint32_t index = s < 0.0f ? (py > 40.0f ? 3 : 4) : (py > 40.0f ? 1 : 2);
            const float tx = px - p[2].x, ty = py - p[2].y;
            if (o > 0.8f && s < 0.0f && std::sqrt(tx * tx + ty * ty) < 6.0f && (x + y) % 3 == 0) {
                image.set(x, y, kPalette[5]);
                continue;
            }
            image.set(x, y, kPalette[index - d]);
        }
    }
    return image;
}

std::vector<Image> void_crystal_frames(bool damaged) {
    return frame_list(8, [&](std::uint32_t i) { return void_crystal_frame(damaged, i); });
}

}  // namespace zorv_art::void_stage
