// Melee swings: smack, cleave, whip and spin.

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::kPi;
using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

constexpr Rgba kInk = {26, 16, 22, 255};

// The spiky radius factor |cos(n b / 2)|^2.5 of a star with n points.
float spike(float b, float n) { return engine::maths::pow(std::fabs(engine::maths::cos(n * b / 2.0f)), 2.5f); }

// Sector 0 starts at b = -pi. For an odd n the sector edges fall in the valleys of spike, so the
// hashed length changes between points and not across one. With n = 11, b = 0 gives floor(5.5) =
// 5, the middle of a sector.
std::int32_t star_sector(float b, float n) { return fx::truncated(std::floor((b + kPi) / kTau * n)); }

// Frame 0 is a plain disc, frames 1 and 2 are one large star, and later frames are six small stars
// flying outwards.
Pixel smack_pixel(std::uint32_t i, float dx, float dy) {
    const float d = len(dx, dy);
    if (i == 0) return d < 7.0f ? Pixel(Rgba{255, 255, 250, 255}) : std::nullopt;
    if (i <= 2) {
        const float a = engine::maths::atan2(dy, dx);
        const float size = i == 1 ? 20.0f : 26.0f;
        const float r = (0.5f + 0.5f * spike(a, 11.0f)) * size * (0.75f + 0.25f * lattice_hash(860, star_sector(a, 11.0f), 0));
        // The bands scale with the local radius: for r = 20 white ends at 8.4, yellow at 14, red
        // at 18.5 and the outline at 20.
        if (d < 0.42f * r) return Rgba{255, 255, 255, 255};
        if (d < 0.7f * r) return Rgba{255, 226, 96, 255};
        if (d < r - 1.5f) return Rgba{236, 66, 54, 255};
        if (d < r) return kInk;
        if (i == 2) {
            float m = std::fmod(a / kTau * 16.0f + 0.25f, 1.0f);
            // fmod keeps the sign of a. Without this step the phase would be negative for most
            // pixels above the centre and pass the 0.12 test, filling the gaps between the sixteen
            // rays.
            if (m < 0.0f) m += 1.0f;
            if (m < 0.12f && r + 3.0f <= d && d < r + 9.0f) return Rgba{255, 250, 230, 255};
        }
        return std::nullopt;
    }
    // Frames 3 and 4 give g = 0.5 and g = 1, so the ring radius goes from 20 to 26 and the opacity
    // factor from 0.7 to 0.2.
    const float g = static_cast<float>(i - 2) * 0.5f;
    const float ring = 12.0f * g + 14.0f;
    const float k = 5.0f - 1.5f * g;
    const std::uint8_t alpha = fx::alpha_of((1.2f - g) * 255.0f);
    for (std::uint32_t j = 0; j < 6; ++j) {
        const float th = static_cast<float>(j) / 6.0f * kTau + 0.3f;
        const float px = dx - ring * engine::maths::cos(th), py = dy - ring * engine::maths::sin(th);
        const float b = engine::maths::atan2(py, px);
        const float r = k * (0.5f + 0.5f * spike(b, 5.0f)) * (0.75f + 0.25f * lattice_hash(861 + j, star_sector(b, 5.0f), 0));
        const float e = len(px, py);
        if (e < r - 1.0f) return Rgba{255, 230, 110, alpha};
        if (e < r) return Rgba{26, 16, 22, alpha};
    }
    return std::nullopt;
}

// Start angle, end angle and opacity for each frame. As y grows downwards, rising angles turn
// clockwise. Both angles must stay within -pi to pi, because they are compared directly with an
// atan2 result.
constexpr Sweep kCleaves[] = {
    {-2.2f, -1.2f, 255}, {-2.2f, -0.2f, 255}, {-2.0f, 0.9f, 255}, {-1.0f, 1.3f, 220}, {0.2f, 1.3f, 140}};
constexpr float kCrackLengths[] = {13.773926f, 13.750488f, 10.531494f, 16.711426f, 14.365967f};

struct Chip {
    float s, ux, uy;
};
constexpr Chip kChips[] = {
    {0.8874695f, 0.23280203f, -0.97252417f}, {0.9287979f, -0.2710529f, -0.96256447f},
    {0.80118865f, 0.39122778f, -0.92029387f}, {0.920047f, 0.13987038f, -0.9901698f},
    {0.95881957f, -0.6003752f, -0.7997185f}, {0.7413513f, -0.61129373f, -0.79140383f},
};

constexpr Sweep kWhips[] = {{-2.4f, -1.0f, 255}, {-2.2f, 0.4f, 255}, {-1.0f, 1.2f, 200}, {0.2f, 1.4f, 110}};

struct Strand {
    float r, w, f;
};
constexpr Strand kStrands[] = {{26, 2.2f, 1.0f}, {21, 1.2f, 0.7f}, {16, 0.8f, 0.45f}};

// The share of a sweep at angle b, with the span floored so a zero span stays finite.
float swept(const Sweep& row, float b) { return (b - row.a0) / std::max(row.a1 - row.a0, 0.01f); }

float turn_mod(float v) {
    // fmod can return a negative remainder, so -pi / 2 has to be moved up to 3 pi / 2.
    const float m = std::fmod(v, kTau);
    return m < 0.0f ? m + kTau : m;
}

Pixel spin_pixel(std::uint32_t i, float dx, float dy) {
    const float px = dx, py = 2.6f * dy;
    const float e = std::fabs(std::sqrt(px * px + py * py) - 17.0f);
    // The arcs turn by an eighth of a turn per frame, so eight frames close the loop.
    const float d = turn_mod(engine::maths::atan2(py, px) - static_cast<float>(i) * kTau / 8.0f);
    const float third = kTau / 3.0f;
    const float arcs[] = {d / third, turn_mod(d - kPi) / third};
    for (const float f : arcs) {
        if (f > 1.0f) continue;
        // The half-thickness is 2.2 along the body, jumps to 7 at the base of the head and then
        // tapers: f = 0.9 gives 4.
        const float g = f > 0.8f ? (1.0f - f) * 6.0f / 0.2f + 1.0f : 2.2f;  // the head narrows to 1
        if (e >= g) continue;
        if (e <= g - 1.6f && f >= 0.06f) return Rgba{255, 255, 255, 255};
        return kInk;
    }
    return std::nullopt;
}

}  // namespace

Pixel cleave_pixel(std::uint32_t i, const Sweep& row, float dx, float dy) {
    // From frame 2 the ground cracks and chips are tested before the blade's trail, so they appear
    // in front of it.
    if (i >= 2) {
        const float gx = dx - 12.0f, gy = (dy - 22.0f) * 2.4f;  // the ground, flattened
        const float g = static_cast<float>(i - 2) * 0.5f;
        for (std::uint32_t k = 0; k < 5; ++k) {
            const float phi = 0.3f + static_cast<float>(k) * kTau / 5.0f;
            const float along = gx * engine::maths::cos(phi) + gy * engine::maths::sin(phi);
            const float across = std::fabs(gx * engine::maths::sin(phi) - gy * engine::maths::cos(phi));
            const float l = kCrackLengths[k];
            // The crack's half-width tapers from 2 pixels at the impact point to 0.4 at its tip.
            if (0.0f <= along && along < l && across < 1.6f * (1.0f - along / l) + 0.4f) {
                return Rgba{30, 24, 22, fx::alpha_of((1.0f - 0.5f * g) * 255.0f)};
            }
        }
        const float u = 16.0f * g + 6.0f;
        // The chips fly out evenly but fall with the square of g: at g = 0.5 u is 14 and the drop
        // 4.5, at g = 1 they are 22 and 18.
        const float fall = 18.0f * g * g;
        for (const Chip& c : kChips) {
            const float cx = 12.0f + u * c.s * c.ux, cy = 22.0f + u * c.s * c.uy + fall;
            if (std::max(std::fabs(dx - cx), std::fabs(dy - cy)) < 1.3f) return Rgba{122, 112, 98, row.a};
        }
    }
    const float px = dx + 12.0f, py = dy + 2.0f;
    const float b = engine::maths::atan2(py, px);
    if (b < row.a0 || b > row.a1) return std::nullopt;
    const float u = swept(row, b);
    const float w = engine::maths::pow(u, 0.7f);
    const float rr = 30.0f - len(px, py);  // depth inside the rim
    if (rr < -1.5f) return std::nullopt;
    // The trail is 2 pixels thick where the sweep began and 8.3 at its leading edge, where u is 1.
    // The tests below add 1.5 pixels of outline on both sides.
    const float thick = (1.0f - 0.3f * u) * 9.0f * w + 2.0f;
    if (rr >= thick + 1.5f) return std::nullopt;
    if (rr < 0.0f || rr >= thick) return Rgba{26, 16, 22, row.a};
    if (rr < 0.35f * thick) return Rgba{255, 255, 255, row.a};
    if (rr < 0.7f * thick) return Rgba{200, 222, 246, row.a};
    return Rgba{124, 150, 190, row.a};
}

Pixel whip_pixel(const Sweep& row, float dx, float dy) {
    const float px = dx + 10.0f, py = dy - 6.0f;
    const float b = engine::maths::atan2(py, px);
    if (b < row.a0 || b > row.a1) return std::nullopt;
    const float u = swept(row, b);
    const float s = 0.6f * engine::maths::sin(u * kPi) + 0.4f;  // thickest halfway
    const float r = len(px, py);
    // The strands' bands, at most 2.2, 1.2 and 0.8 pixels either side of radii 26, 21 and 16, do
    // not overlap, so at most one can match.
    for (const Strand& strand : kStrands) {
        const float off = std::fabs(r - strand.r);
        if (off >= s * strand.w) continue;
        const std::uint8_t alpha = fx::alpha_of(strand.f * static_cast<float>(row.a));
        if (off < 0.5f * s * strand.w) return Rgba{255, 255, 255, alpha};
        return Rgba{255, 236, 170, alpha};
    }
    return std::nullopt;
}

std::vector<Image> smack_frames() {
    return frame_list(5, [](std::uint32_t i) {
        return effect_frame(64, [i](float dx, float dy, std::uint32_t, std::uint32_t) { return smack_pixel(i, dx, dy); });
    });
}

std::vector<Image> cleave_frames() {
    return frame_list(5, [](std::uint32_t i) {
        // The index is not checked, so the frame count must not exceed the rows of kCleaves;
        // whip_frames depends on kWhips in the same way.
        const Sweep row = kCleaves[i];
        return effect_frame(80, [i, row](float dx, float dy, std::uint32_t, std::uint32_t) { return cleave_pixel(i, row, dx, dy); });
    });
}

std::vector<Image> whip_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const Sweep row = kWhips[i];
        return effect_frame(64, [row](float dx, float dy, std::uint32_t, std::uint32_t) { return whip_pixel(row, dx, dy); });
    });
}

std::vector<Image> spin_frames() {
    return frame_list(8, [](std::uint32_t i) {
        return effect_frame(48, [i](float dx, float dy, std::uint32_t, std::uint32_t) { return spin_pixel(i, dx, dy); });
    });
}

}  // namespace zorv_art::attacks
