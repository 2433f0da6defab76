// Impacts, bursts and streaks: pow star, blast, muzzle flash, shell, puffs, gust, slash,
// rubble, shockwave and the motion smears.

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/effects.hpp"

namespace zorv_art {

using fx::hyp;
using fx::kPi;
using fx::Pixel;

namespace {

// The sector of a pixel around the centre, 0 to 25.
std::int32_t sector(float dx, float dy) { return fx::truncated((engine::maths::atan2(dy, dx) + kPi) * 4.0f); }

std::int32_t signed_of(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// One frame of an expanding ring, its radius and alpha. The frame functions index these tables by
// frame number, so a table needs at least as many rows as the count given to frame_list.
struct RadiusAlpha {
    float r;
    std::uint8_t a;
};

// The absolute cosine of four times the angle peaks eight times a turn, giving eight points, and
// cubing it narrows them. At s = 16 the tips reach 16 and the notches fall back to 9.92.
Pixel pow_star(float dx, float dy, float s) {
    const float c = std::fabs(engine::maths::cos(4.0f * engine::maths::atan2(dy, dx)));
    const float k = c * c * c;
    const float r = (0.38f * k + 0.62f) * s;
    const float d = hyp(dx, dy);
    // The core is a fraction of r, so it repeats the star shape, while the outline keeps a fixed
    // width of 1.5 measured along the radius.
    if (d < 0.45f * r) return Rgba{255, 252, 232, 255};
    if (d < r - 1.5f) return Rgba{255, 214, 96, 255};
    if (d < r) return Rgba{176, 84, 42, 255};
    return std::nullopt;
}

Pixel pow_spokes(float dx, float dy) {
    const float d = hyp(dx, dy);
    if (d < 12.0f || d >= 16.0f) return std::nullopt;
    // The angle in eighths of a turn, so whole numbers are the spoke directions; the 0.12
    // tolerance is 5.4 degrees to either side.
    const float q = engine::maths::atan2(dy, dx) * 8.0f / (2.0f * kPi);
    if (std::fabs(q - std::round(q)) < 0.12f) return Rgba{255, 226, 128, 255};
    return std::nullopt;
}

constexpr Rgba kFireWhite = {255, 244, 206, 255};
constexpr Rgba kFireYellow = {250, 176, 76, 255};
constexpr Rgba kFireEmber = {214, 88, 56, 255};

// One rule set per frame: flash, fireball, burning ring round smoke, then drifting smoke. The
// ragged edges hash the sector, so pixels of one sector share a radius, and each frame has its own
// seed so the teeth change.
Pixel blast_pixel(std::uint32_t i, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float d = hyp(dx, dy);
    switch (i) {
    case 0:
        if (d < 4.0f) return kFireWhite;
        if (d < 6.0f) return kFireYellow;
        // The hash shifts the edge around 8: a value of 0.9 puts it at 9.2, a value of 0.5 leaves
        // it at 8.
        if (d < (lattice_hash(70, sector(dx, dy), 0) - 0.5f) * 3.0f + 8.0f) return kFireEmber;
        return std::nullopt;
    case 1:
        if (d < 6.0f) return kFireWhite;
        if (d < 10.0f) return kFireYellow;
        if (d < (lattice_hash(71, sector(dx, dy), 0) - 0.5f) * 5.0f + 14.0f) return kFireEmber;
        return std::nullopt;
    case 2: {
        // The smoke core never falls through to the ring around it.
        if (d < 7.0f) {
            if (lattice_hash(73, signed_of(x), signed_of(y)) < 0.6f) return Rgba{112, 102, 96, 230};
            return std::nullopt;
        }
        // Flame fills the space from the smoke core at 7 out to f - 4, and the last 4 before the
        // ragged edge are the darker rim.
        const float f = (lattice_hash(72, sector(dx, dy), 0) - 0.5f) * 5.0f + 17.0f;
        if (d < f - 4.0f) return Rgba{236, 128, 64, 255};
        if (d < f) return Rgba{170, 70, 50, 255};
        return std::nullopt;
    }
    default:
        // Noise sampled at a quarter of the pixel grid makes clumps about four pixels across, and
        // the threshold opens holes between them.
        if (d < (lattice_hash(74, sector(dx, dy), 0) - 0.5f) * 6.0f + 18.0f &&
            value_noise(static_cast<float>(x) * 0.25f, static_cast<float>(y) * 0.25f, 75) > 0.45f) {
            return Rgba{126, 118, 110, 170};
        }
        return std::nullopt;
    }
}

constexpr Rgba kFlashPale = {255, 250, 224, 255};
constexpr Rgba kFlashYellow = {255, 206, 102, 255};
constexpr Rgba kFlashOrange = {246, 150, 70, 255};

// m is the distance to the nearer axis and g is zero on the diagonals, so small values of either
// pick out the eight arms of the flash. Frames 0 and 1 draw arms; later ones draw speckled smoke.
Pixel muzzle_pixel(std::uint32_t i, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float d = hyp(dx, dy);
    const float m = std::min(std::fabs(dx), std::fabs(dy));
    const float g = std::fabs(std::fabs(dx) - std::fabs(dy));
    if (i == 0) {
        // The axis arms are tested first because they reach further than the diagonals: 11 here
        // against 6.6.
        if (m < 1.5f && d < 11.0f) return d < 4.0f ? kFlashPale : kFlashYellow;
        if (g < 1.5f) {
            if (d < 4.0f) return kFlashPale;
            if (d < 6.6000004f) return kFlashYellow;  // the f32 of 11 x 0.6
            return std::nullopt;
        }
        if (d < 4.0f) return kFlashPale;
        return std::nullopt;
    }
    if (i == 1) {
        if (m < 1.5f && d < 15.0f) return d < 6.0f ? kFlashPale : kFlashYellow;
        // The diagonals must be settled before the disc below, or their yellow streaks between 6
        // and 9 would be painted orange like the rest of it.
        if (g < 1.5f) {
            if (d < 6.0f) return kFlashPale;
            if (d < 9.0f) return kFlashYellow;
            return std::nullopt;
        }
        if (d < 6.0f) return kFlashPale;
        if (d < 9.0f) return kFlashOrange;
        return std::nullopt;
    }
    // Two hashes work together: one per sector roughens the outer edge around 10, one per pixel
    // thins the smoke into grains.
    if (d < (lattice_hash(76, sector(dx, dy), 0) - 0.5f) * 4.0f + 10.0f &&
        lattice_hash(77, signed_of(x), signed_of(y)) < 0.7f) {
        return Rgba{150, 142, 134, 190};
    }
    return std::nullopt;
}

constexpr RadiusAlpha kPuffs[] = {{8, 240}, {14, 200}, {19, 140}};

// The gust blows to the right: three arcs in front, a pale haze behind them and dashes trailing at
// the left.
Pixel gust_pixel(std::uint32_t i, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float sh = static_cast<float>(2 * i);
    // The centre of the arcs moves right by sh and their radius also grows by sh, so the front at
    // dy = 0 advances 4 a frame: the largest arc meets it at 9, 13 and 17.
    const float p = dx + 8.0f - sh;
    if (dx > -3.0f) {
        const float r = hyp(p, dy);
        struct Arc {
            float q;
            Rgba c;
        };
        static constexpr Arc arcs[] = {
            {17, {240, 252, 255, 250}}, {12, {190, 236, 250, 235}}, {7, {150, 214, 238, 220}}};
        for (const Arc& a : arcs) {
            if (std::fabs(dy) < a.q && std::fabs(r - a.q - sh) < 1.8f) return a.c;
        }
    }
    // Tested after the arcs, so the haze only fills the gaps between them.
    if (dx > -8.0f && hyp(p, 1.2f * dy) < 16.0f + sh) return Rgba{176, 230, 248, 90};
    // Every fourth row carries dashes, and adding i moves those rows up by one each frame.
    // Dividing x by 3 gives three neighbouring pixels one hash, hence dashes and not dots.
    if (dx < -8.0f && (i + y) % 4 == 0 && std::fabs(dy) < 12.0f &&
        lattice_hash(78, signed_of(x / 3), signed_of(y)) < 0.75f) {
        return Rgba{214, 244, 252, 170};
    }
    return std::nullopt;
}

// One frame of the slash: the start and end angle of the visible arc and its alpha. The angles
// must rise from a0 to a1 and stay within atan2's range, since slash_pixel does not wrap them.
struct Sweep {
    float a0, a1;
    std::uint8_t a;
};
// The end angle runs ahead for three frames from a fixed start; then the start catches up while
// the alpha drops.
constexpr Sweep kSlashes[] = {
    {-1.9f, -0.9f, 255}, {-1.9f, 0.2f, 255}, {-1.9f, 1.3f, 240}, {-0.8f, 1.9f, 190}, {0.4f, 1.9f, 120}};

Pixel slash_pixel(const Sweep& s, float dx, float dy) {
    // The pivot lies 14 left of the centre, so the arc of radius 24 crosses the middle row at dx =
    // 10.
    const float px = dx + 14.0f;
    const float b = engine::maths::atan2(dy, px);
    if (b < s.a0 || b > s.a1) return std::nullopt;
    // The half width swells from 1 at both ends of the sweep to 5 in its middle. The floor of 0.01
    // keeps an empty sweep from dividing by zero.
    const float e = engine::maths::sin((b - s.a0) / std::max(s.a1 - s.a0, 0.01f) * kPi) * 4.0f + 1.0f;
    const float g = std::fabs(hyp(px, dy) - 24.0f);
    if (g < 0.5f * e) return Rgba{255, 255, 255, s.a};
    if (g < e) return Rgba{168, 214, 255, s.a};
    if (g < e + 1.2f) return Rgba{60, 96, 150, static_cast<std::uint8_t>(s.a / 2)};
    return std::nullopt;
}

constexpr RadiusAlpha kRubble[] = {{5, 255}, {11, 230}, {16, 160}};
constexpr RadiusAlpha kShockwaves[] = {{12, 255}, {22, 250}, {32, 230}, {42, 190}, {50, 130}, {56, 70}};

// Draws a white streak whose whole shape is in the alpha: noise, faded towards the long edges by o
// and over the first and last three columns by e, with a little grain from j.
Image smear(std::uint32_t seed) {
    Image image = Image::blank(40, 6);
    for (std::uint32_t y = 0; y < 6; ++y) {
        for (std::uint32_t x = 0; x < 40; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float n = value_noise(fx / 3.5f, fy / 2.5f, seed);
            // Measured from between rows 2 and 3, so the strip is symmetric: o is about 0.97 on
            // those two rows and 0.31 on rows 0 and 5.
            const float q = std::fabs(fy - 2.5f) / 3.0f;
            const float o = 1.0f - q * q;
            const float e = std::min(std::min(fx, 39.0f - fx) / 3.0f, 1.0f);
            const float j = (lattice_hash(seed + 1, signed_of(x), signed_of(y)) - 0.5f) * 0.15f;
            const float v = std::clamp((n * o * e + j) * 1.6f - 0.2f, 0.0f, 1.0f);
            // Alpha is stepped to quarters for a hard-edged look: v = 0.4 rounds to 2 of 4 steps,
            // which gives 127.
            const float a = std::round(4.0f * v) * 0.25f * 255.0f;
            image.set(x, y, {255, 255, 255, engine::saturating_cast<std::uint8_t>(a)});
        }
    }
    return image;
}

}  // namespace

std::vector<Image> pow_frames() {
    return frame_list(3, [](std::uint32_t i) {
        return effect_frame(36, [i](float dx, float dy, std::uint32_t, std::uint32_t) {
            // Frames 0 and 1 are the star at sizes 9 and 16; frame 2 leaves only the spokes.
            return i < 2 ? pow_star(dx, dy, i == 0 ? 9.0f : 16.0f) : pow_spokes(dx, dy);
        });
    });
}

std::vector<Image> blast_frames() {
    return frame_list(4, [](std::uint32_t i) {
        return effect_frame(40, [i](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return blast_pixel(i, dx, dy, x, y);
        });
    });
}

std::vector<Image> muzzle_frames() {
    return frame_list(3, [](std::uint32_t i) {
        return effect_frame(32, [i](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return muzzle_pixel(i, dx, dy, x, y);
        });
    });
}

std::vector<Image> shell_frames() {
    return frame_list(1, [](std::uint32_t) {
        return effect_frame(16, [](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float d = hyp(dx, dy);
            // The tests go from the outside inwards: dark rim, then the highlight at the upper
            // left, then the body.
            if (d > 6.4f) return std::nullopt;
            if (d > 5.0f) return Rgba{24, 22, 28, 255};
            if (dx + dy < -2.5f) return Rgba{168, 162, 168, 255};
            return Rgba{60, 56, 66, 255};
        });
    });
}

std::vector<Image> puff_frames() {
    return frame_list(3, [](std::uint32_t i) {
        const RadiusAlpha row = kPuffs[i];
        return effect_frame(44, [row](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            // Dropping the pixels where x + y divides by 3 cuts the ring with diagonal gaps.
            if (std::fabs(hyp(dx, dy) - row.r) < 2.0f && (x + y) % 3 != 0) return Rgba{214, 244, 255, row.a};
            return std::nullopt;
        });
    });
}

std::vector<Image> gust_frames() {
    return frame_list(3, [](std::uint32_t i) {
        return effect_frame(44, [i](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return gust_pixel(i, dx, dy, x, y);
        });
    });
}

std::vector<Image> slash_frames() {
    return frame_list(5, [](std::uint32_t i) {
        const Sweep row = kSlashes[i];
        return effect_frame(56, [row](float dx, float dy, std::uint32_t, std::uint32_t) { return slash_pixel(row, dx, dy); });
    });
}

std::vector<Image> rubble_frames() {
    return frame_list(3, [](std::uint32_t i) {
        const RadiusAlpha row = kRubble[i];
        return effect_frame(44, [row](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            const float d = hyp(dx, dy);
            // Chunks hash 2 by 2 blocks and lie on the ring. A ring pixel that misses here can
            // still turn into dust below if it lies inside the radius.
            if (std::fabs(d - row.r) < 2.5f && lattice_hash(94, signed_of(x / 2), signed_of(y / 2)) < 0.35f) {
                return Rgba{118, 110, 98, row.a};
            }
            if (d < row.r && lattice_hash(95, signed_of(x), signed_of(y)) < 0.25f) {
                return Rgba{176, 166, 148, static_cast<std::uint8_t>(row.a / 2)};
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> shockwave_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const RadiusAlpha row = kShockwaves[i];
        // The frame has to hold the widest ring: radius 56 plus a band of 4 stays within the 64 to
        // either side.
        return effect_frame(128, [row](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            const float q = hyp(dx, 2.0f * dy);  // flattened to half height
            const float e = std::fabs(q - row.r);
            if (e < 2.0f) return Rgba{255, 236, 200, row.a};
            if (e < 4.0f) return Rgba{244, 168, 72, row.a};
            if (q < row.r && (x + 2 * y) % 5 == 0) return Rgba{214, 196, 160, static_cast<std::uint8_t>(row.a / 3)};
            return std::nullopt;
        });
    });
}

Image smear_image(std::uint32_t seed) { return smear(seed); }

// smear uses both its seed and the next one, so the seeds are spaced to keep the four images from
// sharing noise.
std::array<Image, 4> smear_images() { return {smear(3), smear(10), smear(17), smear(24)}; }

}  // namespace zorv_art
