// The air drop: a crate swinging under its parachute, then landing in a ring of dust.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::kPi;
using fx::Pixel;

namespace {

// Ordered dark to light: falling_crate takes entry 3 for the lid, 2 for the left face and 1 for
// the right.
constexpr Rgb kCrate[] = {{106, 102, 58}, {170, 162, 106}, {212, 204, 148}, {246, 238, 196}};
constexpr Rgb kStripes[] = {{150, 140, 108}, {214, 204, 166}, {246, 238, 210}, {255, 252, 238}};
constexpr Rgba kLine = {12, 38, 22, 255};
// One lean per frame: middle, one side, middle, the other side, so the last frame leads back into
// the first.
constexpr float kSway[] = {0, 1, 0, -1};

// A flat rhombus 16 wide and 8 high, centred at w = -3, so it runs from w = -7 to w = 1.
bool top_diamond(float u, float w) { return std::fabs(u) / 8.0f + std::fabs(w + 3.0f) / 4.0f <= 1.0f; }

bool crate_shape(float u, float w) {
    const float au = std::fabs(u);
    return (au <= 8.0f && w >= -3.0f && w <= 7.5f - 0.5f * au) || top_diamond(u, w);
}

}  // namespace

// Both animations draw their crate through this. (cx, cy) is its foot rather than its middle: the
// shift by 7 puts the shape between 14 pixels above cy and half a pixel below it. Outside the
// crate it returns nothing, so the caller can go on to what lies behind.
Pixel falling_crate(float px, float py, float cx, float cy) {
    const float u = px - cx;
    const float w = py - cy + 7.0f;
    if (!crate_shape(u, w)) return std::nullopt;
    // The silhouette comes before the lid, the straps and the faces.
    if (!crate_shape(u + 1.0f, w) || !crate_shape(u - 1.0f, w) || !crate_shape(u, w + 1.0f) || !crate_shape(u, w - 1.0f)) {
        return kLine;
    }
    const float au = std::fabs(u);
    if (top_diamond(u, w) && w < 1.0f - 0.5f * au) return fx::with_alpha(kCrate[3], 255);
    // Using au mirrors the mark, so each side face gets one cross, centred at au = 4, w = 2.5. Its
    // horizontal arm slopes with the face through the 0.25 * au term.
    const float a = std::fabs(au - 4.0f);
    const float b = std::fabs(w - 3.5f + 0.25f * au);
    if ((a < 0.8f && b < 2.6f) || (a < 2.6f && b < 0.8f)) return Rgba{250, 250, 246, 255};
    return fx::with_alpha(kCrate[u < 0.0f ? 2 : 1], 255);
}

// In each pixel the crate is tested first, then the canopy, then the cords; the first hit wins, so
// the crate hides the cord ends that run into it.
std::vector<Image> parachute_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const float s = kSway[i];
        const float cx = -1.5f * s;  // the canopy leans against the crate
        const float top = 0.5f * s;
        // The upper ends sit on the canopy's lower hem, g = 2 - 2q². For the outer cords q is 0.9,
        // so g = 0.38 and y = -34 + 0.38 = -33.62. Changing the hem or the canopy's width means
        // recomputing these heights.
        const Point cords[4][2] = {{{cx - 18.0f, -33.62f}, {top - 5.4f, -11.0f}},
                                   {{cx - 7.0f, -32.245f}, {top - 2.1f, -11.0f}},
                                   {{cx + 7.0f, -32.245f}, {top + 2.1f, -11.0f}},
                                   {{cx + 18.0f, -33.62f}, {top + 5.4f, -11.0f}}};
        return effect_frame(96, [&](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            if (const Pixel crate = falling_crate(dx, dy, top, 0.0f)) return crate;
            const float g = dy + 34.0f;
            const float q = (dx - cx) / 20.0f;
            // Only the part above g = 0 is curved, with height 13. Below that m is 0, and the hem
            // test on the next lines closes the shape.
            const float m = std::min(g, 0.0f) / 13.0f;
            const float e = m * m + q * q;
            if (e <= 1.0f && g <= 2.0f - 2.0f * (q * q)) {
                if (e > 0.86f || g > -2.0f * (q * q)) return kLine;  // the rim and the hem
                // The arcsine gives panels of equal angle, which look narrower towards the rim, as
                // on a round canopy: their borders fall at q = 0, 0.5 and about 0.87.
                const std::int32_t gore = fx::truncated(std::floor(engine::maths::asin(q) / kPi * 6.0f + 3.0f));
                // Brightness grows towards the top and the left. The pale panels clamp it to a
                // palette index from 0 to 3; the orange ones only compare it with 0.2.
                const float l = -g / 26.0f - 0.6f * q;
                if (gore % 2 != 0) {
                    return fx::with_alpha(kStripes[engine::saturating_cast<std::size_t>(std::clamp(2.0f * l + 1.5f, 0.0f, 3.0f))], 255);
                }
                return l > 0.2f ? Rgba{232, 134, 36, 255} : Rgba{180, 96, 22, 255};
            }
            for (const auto& cord : cords) {
                if (fx::segment_distance({dx, dy}, cord[0], cord[1]) < 0.55f) return Rgba{60, 54, 46, 255};
            }
            return std::nullopt;
        });
    });
}

// The chute is tested before the crate and so covers it, and the dust lies behind both. The last
// frame skips chute and crate and leaves only dust.
std::vector<Image> package_land_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const float t = frame_time(i, 6);
        return effect_frame(96, [i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            if (i <= 4) {
                // The chute sinks to the ground, drifts right and flattens.
                const float ey = dy - (30.0f * engine::maths::pow(t, 0.7f) - 30.0f);
                const float f = dx - 10.0f * t;
                const float qx = f / (6.0f * t + 20.0f);
                // The height shrinks from 13 to 3.25 as t goes from 0 to 1, while the half-width
                // above grows from 20 to 26.
                const float qy = std::min(ey, 0.0f) / ((1.0f - 0.75f * t) * 13.0f);
                if (qx * qx + qy * qy <= 1.0f && ey <= 1.0f) {
                    const std::int32_t gore = fx::truncated(std::floor(3.0f * qx + 3.0f));
                    const std::uint8_t alpha = fx::alpha_of((1.0f - t * t) * 255.0f);
                    return gore % 2 == 0 ? Rgba{180, 96, 22, alpha} : Rgba{214, 204, 166, alpha};
                }
                const float rest = 1.0f - t;
                if (const Pixel crate = falling_crate(dx, dy, 0.0f, 4.0f * (rest * rest * rest))) return crate;
            }
            // Stretching dy by 2.4 turns the ring into a flat ellipse on the ground: a radius of
            // 24 reaches 24 pixels sideways but only 10 up or down.
            const float m = 2.4f * (dy - 2.0f);
            const float e = std::sqrt(dx * dx + m * m);
            // The outer radius grows from 8 to 30 while the band narrows from 13 to 5. At t = 0
            // the band is wider than the radius, so the dust starts as a filled patch and opens
            // into a ring later.
            const float ro = 22.0f * engine::maths::pow(t, 0.6f) + 8.0f;
            const float w = 8.0f * (1.0f - t) + 5.0f;
            if (ro - w <= e && e < ro &&
                value_noise(static_cast<float>(x) / 3.0f, static_cast<float>(y) / 3.0f, 894 + i) > 0.35f) {
                return Rgba{168, 156, 136, fx::alpha_of((1.0f - 0.7f * t) * 230.0f)};
            }
            return std::nullopt;
        });
    });
}

}  // namespace zorv_art::attacks
