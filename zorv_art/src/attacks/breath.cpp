// Breath cones of fire and frost, blown right from a nozzle 30 pixels left of the centre.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::Pixel;

namespace {

constexpr Rgb kFire[] = {{112, 30, 22}, {214, 72, 36}, {248, 140, 48}, {255, 204, 96}, {255, 244, 190}};
constexpr Rgb kFrost[] = {{70, 120, 180}, {120, 176, 220}, {176, 220, 244}, {222, 244, 252}, {255, 255, 255}};

// l is the cone's length in pixels from the nozzle; fade is how far it has dissolved, 0 for not at
// all.
struct Cone {
    float l, fade;
};
// The flame grows to 60 pixels by frame 3, then shortens while it breaks up from the nozzle.
constexpr Cone kFlames[] = {{14, 0}, {34, 0}, {58, 0}, {60, 0}, {52, 0.3f}, {32, 0.8f}};
constexpr Cone kFrostCones[] = {{14, 0}, {32, 0}, {48, 0}, {52, 0}, {50, 0.4f}, {46, 0.8f}};

// ox counts from 10 pixels behind the cone's nominal tip, so the sparkles travel with it; oy is
// the height from the axis.
struct Sparkle {
    float ox, oy;
    bool long_in_even;  // arm A: long in even frames; arm B: long in odd ones
};
constexpr Sparkle kSparkles[] = {
    {6.3253784f, -1.481781f, true},  {11.399139f, -3.0401917f, false}, {11.946655f, 5.8735657f, true},
    {12.669128f, -0.54959106f, false}, {4.707184f, 5.587372f, true},   {12.194031f, 8.93161f, false},
    {13.905792f, -7.688507f, true},
};

Pixel flame_pixel(std::uint32_t i, const Cone& row, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float u = dx + 30.0f;
    if (u < 0.0f) return std::nullopt;
    const float fi = static_cast<float>(i);
    // Moving the noise by three cells per frame makes the edge flicker instead of sliding
    // smoothly.
    const float g1 = value_noise(u / 4.0f, 3.0f * fi + dy / 3.0f, 856);
    const float r = 0.3f * u + 3.0f + (g1 - 0.5f) * 2.5f;
    // This noise varies with the row, so the tip is ragged by up to a few pixels.
    const float g2 = value_noise(dy / 3.0f, fi, 857);
    const float length = row.l + (g2 - 0.5f) * 3.0f;
    const float past = u - length;
    // Past the nominal length the half-width falls to 0 at about 0.71 * r, just inside the limit r
    // / 1.4 tested below. The max keeps the root's argument from going negative.
    const float half = past > 0.0f ? std::sqrt(std::max(r * r - 2.0f * (past * past), 0.0f)) : r;  // the rounded tip
    const float ady = std::fabs(dy);
    if (!(half > ady && u < r / 1.4f + length)) return std::nullopt;
    const float q = u / std::max(length, 1.0f);
    // Larger k means a darker zone. On the axis halfway along, k = 0.05 gives the palest entry, 4;
    // at the nominal length it is 0.4, entry 2, so the flame cools towards its tip.
    const float k = q * q * q * 0.4f + ady / std::max(half, 0.5f);
    const std::size_t zone = k > 0.85f ? 0 : k > 0.6f ? 1 : k > 0.35f ? 2 : k > 0.15f ? 3 : 4;
    // Scattered pixels turn to smoke, first near the nozzle. With fade 0.3 this covers the first
    // 30 percent of the length, with 0.8 the first 80 percent.
    if (row.fade > 0.0f && u < length * row.fade &&
        lattice_hash(858, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < row.fade) {
        return Rgba{96, 90, 116, 200};
    }
    return fx::with_alpha(kFire[zone], 255);
}

// Sparkles are tested before the cone, so they can also appear beside it or ahead of its tip.
Pixel frost_pixel(std::uint32_t i, const Cone& row, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float u = dx + 30.0f;
    if (u < 0.0f) return std::nullopt;
    if (u < row.l + 6.0f) {
        const bool even = i % 2 == 0;
        for (const Sparkle& s : kSparkles) {
            const float arm = s.long_in_even == even ? 2.5f : 1.0f;
            const float m = std::fabs(u - (row.l - 10.0f + s.ox));
            const float o = std::fabs(dy - s.oy);
            if ((m < 0.6f && o < arm) || (o < 0.6f && m < arm)) {
                // Sparkles show only in frames 2 to 4; the last frame is excluded by its fade of
                // 0.8.
                if (i >= 2 && row.fade < 0.8f) return Rgba{255, 255, 255, 255};
                break;  // the first sparkle hit is ignored; the cone decides
            }
        }
    }
    const float fi = static_cast<float>(i);
    const float n = value_noise(u / 5.0f, dy / 4.0f + 2.0f * fi, 876);
    const float r = 0.26f * u + 2.5f + (n - 0.5f) * 3.0f;
    float half;
    if (u > row.l) {
        const float past = u - row.l;
        // The factor 1.4 nearly matches the flare of the other branch, which ends at 1.2 * r: the
        // root of 1.4 is about 1.18, so there is no visible step at u = row.l.
        half = std::sqrt(std::max(1.4f * r * r - 2.0f * (past * past), 0.0f));
    } else {
        half = (1.0f + 0.2f * engine::maths::pow(u / row.l, 4.0f)) * r;  // flares before the tip
    }
    const float ady = std::fabs(dy);
    if (ady >= half) return std::nullopt;
    std::uint8_t alpha = 255;
    if (row.fade > 0.0f) {
        const float q = value_noise(static_cast<float>(x) / 5.0f, static_cast<float>(y) / 3.0f, 877 + i);
        // The cone dissolves from the nozzle outwards. With fade 0.8 the threshold is 1.04 at the
        // nozzle but 0.24 at the nominal tip, so more noise values fall below it near the nozzle.
        if ((1.3f - u / row.l) * row.fade > q) return std::nullopt;
        alpha = 210;
    }
    // Bands run across the cone only, unlike the flame's, and the floor of 0.5 keeps the division
    // steady where the tip narrows to nothing.
    const float k = ady / std::max(half, 0.5f);
    return fx::with_alpha(kFrost[k > 0.85f ? 1 : k > 0.55f ? 2 : k > 0.25f ? 3 : 4], alpha);
}

}  // namespace

std::vector<Image> flame_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const Cone row = kFlames[i];
        return effect_frame(96, [i, row](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return flame_pixel(i, row, dx, dy, x, y);
        });
    });
}

std::vector<Image> frost_blast_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const Cone row = kFrostCones[i];
        return effect_frame(96, [i, row](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return frost_pixel(i, row, dx, dy, x, y);
        });
    });
}

}  // namespace zorv_art::attacks
