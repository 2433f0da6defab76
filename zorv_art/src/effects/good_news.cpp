// Good news on the board: pickup sparkles, repair crosses and the shield dome rising,
// standing and breaking.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/effects.hpp"

namespace zorv_art {

using fx::hyp;
using fx::kPi;
using fx::Pixel;
using fx::scaled;

namespace {

// From dark to light: dome takes entry 0 for the rim and picks entries 1 to 3 by how much a pixel
// faces the light.
constexpr Rgb kShield[] = {{22, 74, 156}, {52, 132, 226}, {118, 190, 255}, {214, 240, 255}};

struct Plus {
    float cx, cy, arm;
};
constexpr Plus kSparkles[] = {{0, -4, 5}, {-12, 2, 3}, {11, -9, 3}};

// One pickup frame: the lift c of the sparkles, the ring radius r and the alpha shared by both.
struct PickupRow {
    float c, r;
    std::uint8_t a;
};
constexpr PickupRow kPickup[] = {{0, 12, 255}, {5, 18, 240}, {10, 23, 200}, {15, 27, 150}, {20, 30, 90}};

Pixel pickup_pixel(const PickupRow& row, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    // Adding the lift to dy moves the sparkles up, while the ring below stays put. By the last
    // frame the middle sparkle has gone from dy = -4 to -24.
    const float v = dy + row.c;
    for (const Plus& s : kSparkles) {
        const float px = std::fabs(dx - s.cx);
        const float py = std::fabs(v - s.cy);
        if ((px < 1.0f && py < s.arm) || (px < s.arm && py < 1.0f)) return Rgba{255, 244, 190, row.a};
    }
    // The pattern keeps one pixel in six along a row, so the flattened ring looks like scattered
    // glitter.
    if (std::fabs(hyp(dx, 1.6f * dy) - row.r) < 1.5f && (3 * y + 5 * x) % 6 == 0) return Rgba{246, 196, 72, row.a};
    return std::nullopt;
}

enum class Cross { Outside, Outline, Core };

// l is the half length of an arm and w its half width. The outline is the same cross grown by 1,
// so Core must be tested first.
Cross cross(float px, float py, float l, float w) {
    const float ax = std::fabs(px), ay = std::fabs(py);
    if ((ax <= l && ay <= w) || (ax <= w && ay <= l)) return Cross::Core;
    if ((ax <= l + 1.0f && ay <= w + 1.0f) || (ax <= w + 1.0f && ay <= l + 1.0f)) return Cross::Outline;
    return Cross::Outside;
}

// One repair frame: the lift c of the crosses, their alpha and the radius of the ring.
struct RepairRow {
    float c;
    std::uint8_t a;
    float r;
};
constexpr RepairRow kRepair[] = {{0, 255, 10}, {4, 245, 14}, {8, 220, 18}, {12, 180, 22}, {16, 130, 25}, {20, 80, 27}};

Pixel repair_pixel(const RepairRow& row, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    // One large cross in the middle and two small ones at (-18, -6) and (17, -10), each raised by
    // the lift.
    const Cross crosses[] = {cross(dx, dy + row.c, 8.0f, 2.5f), cross(dx + 18.0f, dy + row.c + 6.0f, 5.0f, 1.5f),
                             cross(dx - 17.0f, dy + row.c + 10.0f, 5.0f, 1.5f)};
    // A core covers the outline of another cross.
    if (std::ranges::find(crosses, Cross::Core) != std::end(crosses)) return Rgba{132, 240, 140, row.a};
    if (std::ranges::find(crosses, Cross::Outline) != std::end(crosses)) return Rgba{22, 84, 36, row.a};
    if (std::fabs(hyp(dx, dy) - row.r) < 1.5f && (5 * y + 3 * x) % 7 == 0) {
        // The added 40 makes the ring fade more slowly than the crosses: alpha 255 gives 167, and
        // alpha 80 stays 80.
        return Rgba{200, 255, 196, static_cast<std::uint8_t>(row.a / 2 + 40)};
    }
    return std::nullopt;
}

// The centre of the pixel's 2 by 2 block in a frame of size n, its distance h from the
// frame centre and the light term g (light from the upper left).
struct Block {
    float qx, qy, h, g;
};

// Both pixels of a pair get the same centre, so the dome is drawn in 2 by 2 steps: with n = 96, x
// = 50 and x = 51 both give qx = 3. n must be the size of the frame being drawn.
Block block(std::uint32_t n, std::uint32_t x, std::uint32_t y) {
    const float half = static_cast<float>(n / 2);
    const float qx = static_cast<float>(2 * (x / 2) + 1) - half;
    const float qy = static_cast<float>(2 * (y / 2) + 1) - half;
    const float h = hyp(qx, qy);
    // The light direction has unit length, so g runs from -1 to 1. The floor of 1 avoids a
    // division by zero when a block sits on the frame centre.
    const float g = -(0.6f * qx + 0.8f * qy) / std::max(h, 1.0f);
    return {qx, qy, h, g};
}

// The dome of radius r and alpha a, without the sparkles of the rising frames.
Pixel dome(const Block& b, float r, std::uint8_t a) {
    // The bands are tested from the rim inwards, so each test relies on the earlier ones having
    // returned.
    if (b.h > r) return std::nullopt;
    if (b.h > r - 2.0f) return fx::with_alpha(kShield[0], scaled(a, 230));
    if (b.h > r - 5.0f) {
        const std::size_t entry = b.g > 0.3f ? 3 : b.g > -0.4f ? 2 : 1;
        return fx::with_alpha(kShield[entry], scaled(a, 210));
    }
    // A short glint 8 to 12 inside the rim, only where the surface faces the light strongly.
    if (r - 12.0f < b.h && b.h < r - 8.0f && b.g > 0.55f) return Rgba{214, 240, 255, scaled(a, 210)};
    // The interior is a faint film so that what it covers shows through: alpha 200 becomes 36.
    return Rgba{118, 190, 255, scaled(a, 46)};
}

struct DomeRow {
    float r;
    std::uint8_t a;
};
// The dome passes through radius 44, then overshoots to a fainter 46. The standing bubble and the
// first breaking frame both use 44 too, so the three stages meet at one size.
constexpr DomeRow kRising[] = {{14, 255}, {24, 255}, {34, 255}, {44, 255}, {46, 200}};
constexpr DomeRow kBreaking[] = {{44, 255}, {50, 220}, {56, 160}, {60, 90}};

}  // namespace

std::vector<Image> pickup_frames() {
    return frame_list(5, [](std::uint32_t i) {
        const PickupRow row = kPickup[i];
        return effect_frame(72, [row](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return pickup_pixel(row, dx, dy, x, y);
        });
    });
}

std::vector<Image> repair_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const RepairRow row = kRepair[i];
        return effect_frame(72, [row](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return repair_pixel(row, dx, dy, x, y);
        });
    });
}

std::vector<Image> shield_up_frames() {
    return frame_list(5, [](std::uint32_t i) {
        const DomeRow row = kRising[i];
        return effect_frame(112, [i, row](float, float, std::uint32_t x, std::uint32_t y) -> Pixel {
            const Block b = block(112, x, y);
            // Sparkles just outside the dome, moving with the frame.
            if (std::fabs(b.h - row.r - 6.0f) < 2.0f && (i + 3 * (y / 2) + 5 * (x / 2)) % 9 == 0) {
                // The sparkle pattern counts blocks, not pixels, so it keeps the dome's 2 by 2
                // grain, and adding i shifts it each frame.
                return Rgba{234, 248, 255, row.a};
            }
            return dome(b, row.r, row.a);
        });
    });
}

Image shield_bubble_image() {
    return effect_frame(96, [](float, float, std::uint32_t x, std::uint32_t y) { return dome(block(96, x, y), 44.0f, 255); });
}

std::vector<Image> shield_break_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const DomeRow row = kBreaking[i];
        return effect_frame(128, [i, row](float, float, std::uint32_t x, std::uint32_t y) -> Pixel {
            const Block b = block(128, x, y);
            // The first frame fills the inside with one flat flash, so its shards show only in the
            // ring around radius 44.
            if (i == 0 && b.h < 40.0f) return Rgba{214, 240, 255, 120};
            // -7 and 7 are two shards on the left.
            const std::int32_t k = fx::rounded(engine::maths::atan2(b.qy, b.qx) * 7.0f / kPi);
            // The frame number goes into this hash, so different shards are missing in each frame.
            if (std::fabs(b.h - row.r) < 3.0f && lattice_hash(120, k, static_cast<std::int32_t>(i)) >= 0.35f) {
                // This hash has no frame number, so a shard keeps its shade for as long as it
                // shows.
                return fx::with_alpha(kShield[lattice_hash(121, k, 3) < 0.5f ? 2 : 3], row.a);
            }
            return std::nullopt;
        });
    });
}

}  // namespace zorv_art
