// The laser: the beam tile, its hit splash and the charge gathering at the muzzle.

#include <array>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::in_square;
using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

// Ordered dark to light; the beam and the splash use higher entries nearer their middle.
constexpr Rgb kPink[] = {{104, 10, 44}, {206, 26, 72}, {255, 82, 118}, {255, 184, 200}, {255, 252, 250}};

// One frame of the beam: w is the half-width of its solid part, a its opacity.
struct BeamRow {
    float w;
    std::uint8_t a;
};
// The beam starts wide, wavers between 7 and 8, then thins and fades. The widest row with its
// 3-pixel glow reaches 13 pixels from the middle line, inside the tile's 16.
constexpr BeamRow kBeams[] = {{10, 255}, {8, 255}, {7, 255}, {8, 255}, {7, 255}, {5, 235}, {3, 200}, {1.6f, 140}};

// A spark drawn into the charge: phi is its starting angle in radians, s scales its starting
// distance.
struct Mote {
    float phi, s;
};
constexpr Mote kMotes[] = {{0.4309662f, 0.81759644f}, {0.990936f, 0.8691101f},  {2.2426965f, 0.95954585f},
                           {2.8967824f, 1.0289185f},  {4.1348195f, 0.98417354f}, {4.5554185f, 1.0278931f},
                           {5.4603405f, 0.8938171f}};

// The colour of the beam's row at distance d from its middle line.
std::optional<Rgba> beam_row(const BeamRow& row, float d) {
    // The bands are fractions of the half-width, so they thin together with the beam. With w = 10
    // and a = 255, d = 2.5 falls in the core, while d = 12 is past the edge but below 13 and gets
    // the glow at opacity 85.
    const float e = d / row.w;
    if (e < 0.3f) return fx::with_alpha(kPink[4], row.a);
    if (e < 0.55f) return fx::with_alpha(kPink[3], row.a);
    if (e < 0.8f) return fx::with_alpha(kPink[2], row.a);
    if (e < 1.0f) return fx::with_alpha(kPink[1], row.a);
    if (d < row.w + 3.0f) return fx::with_alpha(kPink[1], static_cast<std::uint8_t>(row.a / 3));  // the glow
    return std::nullopt;
}

// (c, s) is the unit direction and l the distance of the streak's outer end from the centre.
struct Streak {
    float c, s, l;
};

// The frame's spray streaks: direction and length.
std::array<Streak, 12> streaks(float t) {
    std::array<Streak, 12> all{};
    for (std::int32_t j = 0; j < 12; ++j) {
        // Twelve even steps of 30 degrees, each shifted by a hash of j alone. As neither hash
        // depends on the frame, a streak keeps its direction and relative length while t drives it
        // outward.
        const float a = (lattice_hash(874, j, 0) - 0.5f) * 0.4f + static_cast<float>(j) / 12.0f * kTau;
        const float l = (0.6f * lattice_hash(874, j, 1) + 0.6f) * (17.0f * t + 6.0f);
        all[j] = {engine::maths::cos(a), engine::maths::sin(a), l};
    }
    return all;
}

Pixel beam_hit_pixel(const std::array<Streak, 12>& spray, std::uint32_t i, float t, float dx, float dy) {
    const float d = len(dx, dy);
    if (i == 0 && d < 6.0f) return Rgba{255, 252, 250, 255};
    for (const Streak& st : spray) {
        const float c = st.c, s = st.s, l = st.l;
        const float along = dx * c + dy * s;
        // along is the distance down the streak and the cross product the distance beside it. The
        // drawn piece shortens from 7 to 3 pixels as its outer end flies out.
        if (l - (7.0f - 4.0f * t) <= along && along < l && std::fabs(dx * s - dy * c) < 0.8f) {
            if (i <= 4) return fx::with_alpha(kPink[along / l > 0.75f ? 4 : 3], 255);
            // In frame 5 a streak leaves no colour of its own, and the shrinking core below
            // decides the pixel.
            break;
        }
    }
    // The core shrinks from radius 11 to 2 and fades to nothing as t reaches 1.
    const float h = 9.0f * (1.0f - t) + 2.0f;
    if (d < h) return fx::with_alpha(kPink[d < h / 2.0f ? 3 : 2], fx::alpha_of((1.0f - t) * 230.0f));
    return std::nullopt;
}

// Layers are tested from the front: the ball in three shades, the motes, then the halo, so motes
// show on top of the halo.
Pixel charge_pixel(std::uint32_t i, float t, float dx, float dy) {
    const float d = len(dx, dy);
    if (i == 7) {  // the release flash
        if ((std::fabs(dx) < 1.0f && std::fabs(dy) < 14.0f) || (std::fabs(dy) < 1.0f && std::fabs(dx) < 14.0f) || d < 7.0f) {
            return Rgba{255, 252, 250, 255};
        }
        if (d < 10.0f) return Rgba{255, 184, 200, 255};
        return std::nullopt;
    }
    // The ball's radius, from 1.5 at t = 0 to 6 at t = 1.
    const float u = 4.5f * t + 1.5f;
    if (d < 0.45f * u) return Rgba{255, 252, 250, 255};
    if (d < 0.75f * u) return Rgba{255, 184, 200, 255};
    if (d < u) return Rgba{255, 82, 118, 255};
    for (const Mote& m : kMotes) {
        // The motes spiral in, turning 2.2 radians on the way. With s = 1 the distance goes from
        // 20.5 down to 7, always ending one pixel outside the ball.
        const float r = m.s * 18.0f * (1.0f - t) + u + 1.0f;
        const float a = m.phi + 2.2f * t;
        if (in_square(dx, dy, r * engine::maths::cos(a), r * engine::maths::sin(a), 1.0f)) return fx::with_alpha(kPink[i % 2 == 0 ? 3 : 2], 255);
    }
    if (d < u + 3.0f) return Rgba{206, 26, 72, 110};  // halo
    return std::nullopt;
}

}  // namespace

std::vector<Image> beam_frames() {
    return frame_list(8, [](std::uint32_t i) {
        Image image = Image::blank(32, 32);
        for (std::uint32_t k = 0; k < 32; ++k) {
            // The half pixel measures from pixel centres, so rows 15 and 16 both lie 0.5 from the
            // middle and the beam is symmetric. Each row has one colour across all 32 columns,
            // which lets tiles join end to end.
            const auto colour = beam_row(kBeams[i], std::fabs(static_cast<float>(k) + 0.5f - 16.0f));
            if (!colour) continue;
            for (std::uint32_t x = 0; x < 32; ++x) image.set(x, k, *colour);
        }
        return image;
    });
}

std::vector<Image> beam_hit_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const float t = frame_time(i, 6);
        // Built once per frame, as the streaks depend on t and not on the pixel.
        const std::array<Streak, 12> spray = streaks(t);
        return effect_frame(48, [&, i, t](float dx, float dy, std::uint32_t, std::uint32_t) { return beam_hit_pixel(spray, i, t, dx, dy); });
    });
}

std::vector<Image> laser_charge_frames() {
    return frame_list(8, [](std::uint32_t i) {
        const float t = static_cast<float>(i) / 6.0f;  // frames 0 to 6 run t to 1; frame 7 ignores it
        return effect_frame(40, [i, t](float dx, float dy, std::uint32_t, std::uint32_t) { return charge_pixel(i, t, dx, dy); });
    });
}

}  // namespace zorv_art::attacks
