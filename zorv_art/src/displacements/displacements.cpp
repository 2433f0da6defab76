// The swap's portal and the toss's slam.

#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/displacements.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::displacements {

using fx::kTau;
using fx::Pixel;

namespace {

constexpr Rgb kPortal[] = {{70, 30, 128}, {138, 84, 226}, {204, 170, 255}, {248, 240, 255}};

// Rules are tried in order, ring, dashes, then beam, and the first hit wins. k is how far the gate
// is open and sets the ring radius f, from 4 when shut to 24 at k = 1.
Pixel gate_pixel(std::uint32_t i, float k, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const bool flagged = i == 4;
    const float e = 2.0f * (dy - 8.0f);  // 8 below the centre, flattened to half height
    const float f = 20.0f * k + 4.0f;
    const float g = std::sqrt(e * e + dx * dx);
    const float off = std::fabs(g - f);
    if (k > 0.05f && off < 1.6f) return fx::with_alpha(kPortal[flagged ? 3 : off < 0.6f ? 2 : 1], 255);
    // For negative a the difference is zero or negative, so the dash test passes there.
    const float a = engine::maths::atan2(e, dx) / kTau * 12.0f + 0.37f * static_cast<float>(i);
    if (a - std::trunc(a) < 0.12f && f <= g && g < f + 3.0f && i % 2 == 0) return Rgba{248, 240, 255, 255};
    // The beam stands on the ring's centre line and grows with k: at k = 1 it is 13.2 to either
    // side and 44 high.
    if (dy < 8.0f && std::fabs(dx) < 0.55f * f && k > 0.2f && dy > 8.0f - 44.0f * k) {
        const float n = value_noise(static_cast<float>(x) * 0.5f, static_cast<float>(y + 3 * i) * 0.25f, 6401);
        // Alpha falls off linearly with height. Halfway up at k = 1 with noise 0.5 it is 0.8 * 0.5
        // * 210 = 84.
        const std::uint8_t alpha = fx::alpha_of((0.4f * n + 0.6f) * (1.0f - (8.0f - dy) / 44.0f) * 210.0f * k);
        if (alpha >= 13) return fx::with_alpha(kPortal[flagged ? 3 : 2], alpha);
    }
    return std::nullopt;
}

// The first three frames draw a spiked star over the dust ring; later ones have the ring alone.
Pixel slam_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    if (i <= 2) {
        const float q = engine::maths::atan2(dy - 4.0f, dx) * 4.0f / kTau;
        const float w = 2.0f * q;
        // Negative w keeps a negative fraction: thin spikes above the centre line.
        const float tri = 1.0f - std::fabs(w - std::trunc(w) - 0.5f) * 2.0f;
        // With w positive, tri runs from 0 to 1 and the base radius from 8 to 18. At w = -0.5 tri
        // is -1 and r is negative, so no star pixel is drawn at that angle.
        const float r = (0.4f * static_cast<float>(i) + 1.0f) * (10.0f * tri + 8.0f);
        const float m = 1.6f * (dy - 4.0f);
        const float h = std::sqrt(dx * dx + m * m);
        if (h < r - 1.5f) return Rgba{255, 244, 214, 255};
        if (h < r) return Rgba{30, 22, 20, 255};
    }
    const float m = 2.4f * (dy - 6.0f);
    const float r = std::sqrt(dx * dx + m * m);
    // The ring grows from 10 to 34 as t goes from 0 to 1, while its band thins from 12 to 5.
    const float outer = engine::maths::pow(t, 0.6f) * 24.0f + 10.0f;
    const float thickness = (1.0f - t) * 7.0f + 5.0f;
    if (outer - thickness <= r && r < outer &&
        value_noise(static_cast<float>(x) / 3.0f, static_cast<float>(y) / 3.0f, 6502 + i) > 0.35f) {
        return Rgba{176, 162, 140, fx::alpha_of((1.0f - 0.75f * t) * 230.0f)};
    }
    return std::nullopt;
}

}  // namespace

// k rises as a square root to 1 at t = 0.6, then falls along a parabola to 0 at t = 1. Both
// branches give 1 at the join, so the gate does not jump; at t = 0.8 k is 0.75.
std::vector<Image> swap_gate_frames() {
    return frame_list(8, [](std::uint32_t i) {
        const float t = frame_time(i, 8);
        float k;
        if (t < 0.6f) {
            k = std::sqrt(t / 0.6f);
        } else {
            const float c = (t - 0.6f) / 0.4f;
            k = 1.0f - c * c;
        }
        return effect_frame(64, [i, k](float dx, float dy, std::uint32_t x, std::uint32_t y) { return gate_pixel(i, k, dx, dy, x, y); });
    });
}

std::vector<Image> toss_slam_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const float t = frame_time(i, 6);
        return effect_frame(80, [i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) { return slam_pixel(i, t, dx, dy, x, y); });
    });
}

}  // namespace zorv_art::displacements
