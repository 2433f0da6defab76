// The nail in flight, where it strikes, and stuck in its target.

#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::len;
using fx::Pixel;

namespace {

constexpr Rgb kMetal[] = {{96, 98, 104}, {176, 178, 184}, {236, 238, 244}};

// The nail along e (0 at the point, negative towards the head) and across c.
std::optional<Rgb> nail_shape(float e, float c) {
    const float ac = std::fabs(c);
    // The point is a wedge whose half-width grows from 0.2 at the tip to 1.4 at e = -4, where the
    // shank takes over. Negative c is the brighter side in all three parts.
    if (-4.0f <= e && e < 0.0f && ac < 0.2f - 0.3f * e) return kMetal[c < 0.0f ? 2 : 1];
    if (-14.0f <= e && e < -4.0f && -1.2f <= c && c < 1.0f) return kMetal[c < -0.2f ? 2 : 1];
    if (-16.0f <= e && e < -14.0f && ac < 3.2f) return kMetal[c < 0.0f ? 1 : 0];
    return std::nullopt;
}

struct Wobble {
    float w;
    std::uint8_t a;
};
// The swing, in radians, alternates in sign and dies out by frame 4; the last two frames fade
// instead of moving.
constexpr Wobble kStuck[] = {{-0.3f, 255}, {0.2f, 255}, {-0.1f, 255}, {0.05f, 255},
                             {0, 255},     {0, 255},    {0, 170},     {0, 80}};

struct Streak {
    float ux, uy, f;
};
// Each row is a unit direction and a length factor. Nearly all point left, back the way the nail
// came.
constexpr Streak kStreaks[] = {
    {-0.14780237f, 0.9890169f, 0.97070616f}, {-0.4237697f, 0.90576994f, 0.7797577f},
    {-0.7598915f, 0.6500499f, 0.95549315f},  {-0.9440797f, 0.32971734f, 0.7179901f},
    {-0.9924775f, 0.1224275f, 0.9148285f},   {-0.86344045f, -0.50445074f, 0.8485901f},
    {-0.73135006f, -0.6820023f, 0.9689438f}, {-0.4240183f, -0.9056536f, 0.734729f},
    {0.047165543f, -0.99888706f, 0.87694854f},
};

Pixel nail_hit_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    if (i == 0 && len(dx, dy) < 4.0f) return Rgba{255, 255, 250, 255};
    const float h = 15.0f * t + 4.0f;
    const float tail = 4.0f - 2.5f * t;
    for (const Streak& s : kStreaks) {
        const float along = dx * s.ux + dy * s.uy;
        const float l = s.f * h;
        // A streak is the stretch of length tail behind its front at l. As t goes from 0 to 1 the
        // front moves outwards and the tail shrinks from 4 to 1.5 pixels.
        if (l > along && along >= l - tail && std::fabs(dx * s.uy - dy * s.ux) < 0.7f) {
            if (i <= 3) return along / l > 0.85f ? Rgba{255, 250, 210, 255} : Rgba{255, 196, 82, 255};
            // Frame 4 draws no streaks, and the break lets the dust below cover the pixel instead.
            break;
        }
    }
    if (i == 0) return std::nullopt;
    const float q = 1.4f * dy;
    // Dust needs both tests: the noise makes patches that change with the frame, and the hash,
    // fixed for each pixel, thins them into grains.
    if (std::sqrt(dx * dx + q * q) < 8.0f * t + 4.0f &&
        value_noise(static_cast<float>(x) / 2.5f, static_cast<float>(y) / 2.5f, 851 + i) > 0.5f &&
        lattice_hash(852, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < 0.55f) {
        return Rgba{168, 156, 136, fx::alpha_of((1.0f - 0.7f * t) * 200.0f)};
    }
    return std::nullopt;
}

}  // namespace

// The optional speed dashes behind the head are left out: their height is not settled.
std::vector<Image> nail_frames() {
    return frame_list(2, [](std::uint32_t i) {
        return effect_frame(48, [i](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float e = dx - 14.0f;
            if (i == 0 && ((std::fabs(e) < 0.6f && std::fabs(dy) < 3.5f) || (std::fabs(e) < 3.5f && std::fabs(dy) < 0.6f))) {
                return Rgba{255, 255, 250, 255};  // the launch glint
            }
            if (const auto c = nail_shape(e, dy)) return fx::with_alpha(*c, 255);
            // The nail's 16 pixels end at dx = 14 - 16 = -2, where the trail begins. It runs back
            // 22 pixels, thinning from a half-height of 1.4 to 0.4 while it fades to nothing.
            const float g = -2.0f - dx;
            if (0.0f <= g && g < 22.0f && std::fabs(dy) < 1.4f - g / 22.0f) {
                return Rgba{226, 232, 240, fx::alpha_of((1.0f - g / 22.0f) * 220.0f)};
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> nail_hit_frames() {
    return frame_list(5, [](std::uint32_t i) {
        const float t = frame_time(i, 5);
        return effect_frame(40, [i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) { return nail_hit_pixel(i, t, dx, dy, x, y); });
    });
}

std::vector<Image> nail_stuck_frames() {
    return frame_list(8, [](std::uint32_t i) {
        const Wobble row = kStuck[i];
        const float th = row.w + 0.25f;  // driven in a quarter radian below the horizontal
        const float c = engine::maths::cos(th), s = engine::maths::sin(th);
        return effect_frame(32, [row, c, s](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            // The offset is turned by th into the nail's own axes, as nail_shape expects a nail
            // lying along its first argument.
            const float along = dx * c + dy * s;
            const float across = dy * c - dx * s;
            if (!(along < -1.0f)) return std::nullopt;  // the point is hidden in the target
            // Subtracting 4 puts the point 4 pixels past the pivot. With along kept below -1, the
            // first 5 pixels from the point are hidden and the other 11 of the 16 show.
            if (const auto colour = nail_shape(along - 4.0f, across)) return fx::with_alpha(*colour, row.a);
            return std::nullopt;
        });
    });
}

}  // namespace zorv_art::attacks
