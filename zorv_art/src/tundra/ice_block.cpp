/*
 * Paints one block of ice pixel by pixel, whole or damaged. Each pixel centre is first matched to
 * a face of a small polygon model; the paint loop then reads the pixel's own face and its
 * neighbours' faces to choose outline, crack, highlight, glint, snow or shaded ice. Those tests
 * run in a fixed order, and the first that applies sets the colour and ends the work on that
 * pixel. Scattered details come from hash and noise calls on the pixel position with fixed seeds.
 */
#include <cmath>
#include <limits>

#include "terrain/obstacle.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {

using obstacle::Segment;
using paint::hash;
using paint::hex;

namespace {

// Neighbouring faces repeat the same corner points, such as (24.96, 27.48) in top, bevel and left.
// Move a shared corner in each face that has it, or a gap can open that counts as a miss and gets
// an outline.
constexpr Point kTop[5] = {{10, 20}, {31, 6}, {54, 18}, {39.04f, 26.84f}, {24.96f, 27.48f}};
constexpr Point kBevel[3] = {{24.96f, 27.48f}, {39.04f, 26.84f}, {32, 39}};
constexpr Point kLeft[5] = {{10, 20}, {24.96f, 27.48f}, {32, 39}, {32, 53}, {10, 43}};
constexpr Point kRight[5] = {{32, 39}, {39.04f, 26.84f}, {54, 18}, {54, 43}, {32, 53}};
constexpr std::span<const Point> kFaces[4] = {kTop, kBevel, kLeft, kRight};
constexpr float kShade[4] = {0.86f, 0.74f, 0.56f, 0.24f};
// Covers the corner (54, 18) shared by the top and right faces, so a damaged block loses it.
constexpr Point kChip[4] = {{44, 12}, {57, 16}, {56, 30}, {47, 22}};
constexpr Segment kCracks[] = {{{26, 12}, {30, 19}}, {{30, 19}, {26, 26}}, {{26, 26}, {29, 36}},
                               {{29, 36}, {25, 47}}, {{26, 26}, {17, 30}}, {{17, 30}, {14, 38}},
                               {{30, 19}, {39, 24}}, {{39, 24}, {42, 33}}, {{42, 33}, {40, 44}}};
constexpr Rgb kIce[5] = {paint::hex3(0x325486), paint::hex3(0x466ea0), paint::hex3(0x608cb8), paint::hex3(0x86b2d4),
                         paint::hex3(0xbedef0)};

std::optional<std::uint32_t> face_at(float px, float py, bool damaged) {
    if (damaged && inside_convex(px, py, kChip)) return std::nullopt;
    // The lowest index wins where polygons touch. The index also selects from kShade and drives
    // the face tests in ice_block_image, so the order of kFaces must stay.
    for (std::uint32_t f = 0; f < 4; ++f)
        if (inside_convex(px, py, kFaces[f])) return f;
    return std::nullopt;
}

}  // namespace

Image ice_block_image(bool damaged) {
    const auto grid = obstacle::HitGrid<std::uint32_t>::make([&](float px, float py) { return face_at(px, py, damaged); });
    const float d = damaged ? 1.0f : 0.0f;
    Image image = Image::blank(obstacle::kWidth, obstacle::kHeight);
    for (std::uint32_t y = 0; y < obstacle::kHeight; ++y) {
        for (std::uint32_t x = 0; x < obstacle::kWidth; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const std::optional<std::uint32_t> face = grid.at(x, y);
            if (!face) {
                if (obstacle::in_ellipse(px, py, 33.0f, 50.0f, 28.0f, 5.0f)) image.set(x, y, hex(0x121c3e, 110));
                else if (damaged && py > 44.0f && hash(253, x, y) < 0.05f) image.set(x, y, hex(0x86b2d4));
                continue;
            }
            const std::uint32_t f = *face;
            const auto around = obstacle::neighbours(grid, x, y);
            const bool glint = hash(251, x / 2, y / 2) < 0.04f && (x + y) % 3 == 0;
            bool highlight = false, sparkle = false;
            if (f == 2 && around[1]) {
                highlight = *around[1] == 3;  // where the two side faces meet
                sparkle = glint;
            } else if (f == 0) {
                highlight = around[3] && *around[3] != 0;  // the top's front rim
            } else if (f != 1) {
                sparkle = glint;
            }
            // Tested before cracks and highlights so that they cannot break the outline. Chipped
            // pixels are misses too, which outlines the cut edge as well.
            if (obstacle::any_miss(around)) {
                image.set(x, y, hex(0x1a2442));
                continue;
            }
            // Infinity makes both crack limits fail on a whole block. On a damaged one, a distance
            // below 0.6 is the dark core and 0.6 to 1.3 its pale rim.
            const float dc = damaged ? obstacle::crack_distance({px, py}, kCracks) : std::numeric_limits<float>::infinity();
            if (dc < 0.6f) {
                image.set(x, y, hex(0x1e325c));
                continue;
            }
            if (highlight || dc < 1.3f) {
                image.set(x, y, dc < 1.3f ? hex(0xe2f0fa) : hex(0xecf6fc));
                continue;
            }
            if ((f != 0 || damaged) && sparkle) {
                image.set(x, y, hex(0xbedef0));
                continue;
            }
            if (f == 0 && !damaged && value_noise(px / 4.0f, py / 3.0f, 252) > 0.6f) {
                image.set(x, y, hex(0xe8eef8));
                continue;
            }
            const bool side = f == 2 || f == 3;
            const float n = (value_noise(px / 5.0f, py / 5.0f, 250) - 0.5f) * 0.16f;
            const float grad = side ? std::fmin(std::fmax((py - 30.0f) / 20.0f, 0.0f), 1.0f) * -0.2f : 0.0f;
            const float stripe = side && std::fmod((px * 0.6f + py) + 40.0f, 13.0f) < 2.0f ? 0.18f : 0.0f;
            // On the right face of a damaged block at py = 50, without noise or stripe, 0.24 -
            // 0.14 - 0.2 gives -0.10, which the clamp below lifts to 0.
            const float v = n + (grad + ((kShade[f] - 0.14f * d) + stripe));
            const float t = std::fmin(std::fmax(v, 0.0f), 1.0f);
            image.set(x, y, dithered(kIce, t, x, y));
        }
    }
    return image;
}

}  // namespace zorv_art::tundra
