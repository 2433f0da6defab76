// Crossbow bolts, tracer rounds, their hits, the stuck bolt and the sniper's glint and flash.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/volleys.hpp"

namespace zorv_art::volleys {

using fx::hyp;
using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

// Each palette runs from dark to light, so a higher index is a brighter shade. The pixel functions
// pick entries by literal index, so reordering one changes the shading.
constexpr Rgb kFlash[] = {{200, 90, 30}, {255, 160, 60}, {255, 226, 150}, {255, 252, 236}};
constexpr Rgb kRed[] = {{130, 28, 32}, {196, 50, 50}, {238, 104, 94}};
constexpr Rgb kWood[] = {{92, 58, 36}, {138, 92, 58}, {178, 128, 84}};
constexpr Rgb kSteel[] = {{96, 98, 104}, {176, 178, 184}, {236, 238, 244}};

std::int32_t signed_of(std::uint32_t v) { return static_cast<std::int32_t>(v); }
float f32(std::uint32_t v) { return static_cast<float>(v); }

// Says which section of the bolt a sample hit. The three f ranges in bolt_shape are half-open and
// meet at -5 and -17, so no point belongs to two sections.
enum class BoltPart { Head, Shaft, Fletching };
struct BoltSample {
    BoltPart part;
    Rgb colour;
};

// The bolt along f (0 at the tip, negative towards the tail) and across c.
std::optional<BoltSample> bolt_shape(float f, float c) {
    const float ac = std::fabs(c);
    // The half-width grows from 0.2 at the tip to 2.6 at f = -5; halfway, at f = -2.5, it is 1.4.
    // Negative c takes the lighter shade, which is what lets a caller move the light by negating
    // c.
    if (-5.0f <= f && f < 0.0f && ac < (f / -5.0f) * 2.4f + 0.2f) return BoltSample{BoltPart::Head, kSteel[c < -0.4f ? 2 : 1]};
    if (-17.0f <= f && f < -5.0f && -0.9f <= c && c < 0.8f) return BoltSample{BoltPart::Shaft, kWood[c < -0.2f ? 2 : 1]};
    const float tail = f + 17.0f;
    // The vanes cover f from -22 to -17 and flare towards the front: the outer limit is 1.0 at
    // tail = -5 and nears 3.0 at tail = 0. Requiring ac above 0.4 leaves a gap along the centre
    // line.
    if (-5.0f <= tail && tail < 0.0f && 0.4f < ac && ac < tail * 0.4f + 3.0f) {
        return BoltSample{BoltPart::Fletching, kRed[c < 0.0f ? 2 : 1]};
    }
    return std::nullopt;
}

// A flying fragment: (vx, vy) is a unit direction, so dot products with it are distances in
// pixels, and l scales how far this ray gets compared with the others.
struct Ray {
    float vx, vy, l;
};
constexpr Ray kSplinters[] = {
    {-0.07892657f, 0.9968804f, 0.89742583f}, {-0.6009253f, 0.7993052f, 0.97638243f}, {-0.8381893f, 0.54537946f, 0.8319046f},
    {-0.9978336f, 0.06578784f, 1.015178f},   {-0.8342f, -0.551462f, 0.85725707f},    {-0.72520345f, -0.6885346f, 1.06055f},
    {-0.18145286f, -0.9833996f, 0.71932524f},
};
// Indexed by the ray number ray_hit returns for kSplinters, so both tables need the same length
// and order.
constexpr bool kRedSplinter[] = {true, false, false, true, false, false, true};
constexpr Ray kSparks[] = {
    {-0.21348865f, 0.9769455f, 0.9558212f},  {-0.49215075f, 0.87051f, 1.1521943f},    {-0.6699072f, 0.7424448f, 0.90858f},
    {-0.92784107f, 0.37297583f, 1.1149781f}, {-0.99009687f, 0.14038567f, 0.73513335f}, {-0.98415166f, -0.17732885f, 0.8428299f},
    {-0.937443f, -0.34813878f, 0.87179106f}, {-0.6738603f, -0.73885876f, 1.0872376f}, {-0.42966163f, -0.90299f, 1.1389039f},
    {-0.23082027f, -0.9729964f, 0.7712433f},
};

// The first ray whose segment of length `length` ending at l q covers the pixel.
std::optional<std::size_t> ray_hit(std::span<const Ray> rays, float q, float length, float thin, float dx, float dy) {
    for (std::size_t k = 0; k < rays.size(); ++k) {
        const Ray& r = rays[k];
        // Projects the pixel onto the ray, then takes its perpendicular distance, so the test is a
        // thin rectangle. Only the far end scales with l; the length does not. With q = 9.5, l =
        // 1.015 and length 3, the segment runs from about 6.6 to 9.6.
        const float along = r.vx * dx + r.vy * dy;
        const float across = std::fabs(r.vy * dx - r.vx * dy);
        const float end = r.l * q;
        if (end - length <= along && along < end && across < thin) return k;
    }
    return std::nullopt;
}

// One frame of the stuck bolt: w is a swing in radians added to the resting tilt, a is the alpha
// of the whole bolt.
struct Wobble {
    float w;
    std::uint8_t a;
};
// The swing changes sign and shrinks over four frames, rests for two, then the bolt fades.
// bolt_stuck_frames indexes this by frame number, so it needs a row for each of its eight frames.
constexpr Wobble kStuck[] = {{-0.35f, 255}, {0.25f, 255}, {-0.12f, 255}, {0.06f, 255},
                             {0, 255},      {0, 255},     {0, 170},      {0, 80}};
constexpr float kGlints[] = {3, 7, 10, 6, 3};

// Frame 0 is flash only, frame 1 a smaller flash over smoke, and later frames smoke only. The
// flash is tested first, so it covers the smoke.
Pixel sniper_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float d = len(dx, dy);
    if (i <= 1) {
        const float k = i == 0 ? 1.0f : 0.7f;
        const float ady = std::fabs(dy);
        bool in;
        // Both shapes shrink with k. At k = 1 the cone's half-height falls from 3 at the muzzle to
        // 0 at dx = 16, so it is 1.5 at dx = 8.
        if (0.0f < dx && dx < 16.0f * k) {
            in = (dx < 2.4f * k && ady < 9.0f * k) || ady < 3.0f * k * (1.0f - dx / (16.0f * k));  // a forward cone
        } else {
            in = std::fabs(dx) < 2.4f * k && ady < 9.0f * k;  // the cross bar
        }
        in = in || d < 3.5f * k;
        if (in) return fx::with_alpha(kFlash[d < 2.5f * k ? 3 : i == 0 ? 2 : 1], 255);
        if (i == 0) return std::nullopt;
    }
    // The smoke drifts forward as it grows: at t = 0.5 its centre is at dx = 2 with a half-width
    // of 6 and a half-height of about 4.6. Adding i to the seed gives each frame its own pattern.
    if (hyp(dx - 4.0f * t, 1.3f * dy) < 6.0f * t + 3.0f && value_noise(f32(x) / 3.0f, f32(y) / 3.0f, 880 + i) > 0.45f) {
        return Rgba{150, 150, 146, fx::alpha_of((1.0f - 0.6f * t) * 170.0f)};
    }
    return std::nullopt;
}

}  // namespace

std::vector<Image> bolt_frames() {
    return frame_list(2, [](std::uint32_t i) {
        return effect_frame(48, [i](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            // The lit side swaps so the bolt seems to spin.
            if (const auto s = bolt_shape(dx - 13.0f, i == 0 ? dy : -dy)) return fx::with_alpha(s->colour, 255);
            // The streak starts at dx = -9, where the fletching ends: the tip is at 13 and the
            // bolt is 22 long. At w = 7 its half-width is 0.55 and its alpha about 90.
            const float w = -9.0f - dx;
            if (0.0f <= w && w < 14.0f && std::fabs(dy) < 0.8f - w / 28.0f) {
                return Rgba{236, 226, 206, fx::alpha_of(180.0f * (1.0f - w / 14.0f))};
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> tracer_frames() {
    return frame_list(2, [](std::uint32_t i) {
        // Length of the bright stretch behind the front. It differs between the two frames, so the
        // tracer flickers while its outline stays put.
        const float b = i == 0 ? 12.0f : 18.0f;
        return effect_frame(64, [b](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float c = 20.0f - dx;  // 0 at the front
            if (c < 0.0f || c >= 44.0f) return std::nullopt;
            // Full alpha up to c = 26, then a linear fade that would reach 0 at c = 44; at c = 35
            // it is about half. The range check above keeps the factor positive.
            const std::uint8_t alpha = fx::alpha_of((1.0f - std::max(c - 26.0f, 0.0f) / 18.0f) * 255.0f);
            if (c < 4.0f) return std::fabs(dy) < 1.4f ? Pixel(fx::with_alpha(kFlash[3], alpha)) : std::nullopt;
            if (!(std::fabs(dy) < 1.0f - c / 70.0f)) return std::nullopt;
            return fx::with_alpha(kFlash[c < b ? 2 : c < 26.0f ? 1 : 0], alpha);
        });
    });
}

std::vector<Image> bolt_hit_frames() {
    return frame_list(5, [](std::uint32_t i) {
        const float t = frame_time(i, 5);
        return effect_frame(40, [i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            // The early returns set the layering: the white disc covers the splinters, and the
            // splinters cover the dust.
            if (i == 0 && len(dx, dy) < 3.0f) return Rgba{255, 255, 250, 255};
            if (i <= 3) {
                if (const auto k = ray_hit(kSplinters, 13.0f * t + 3.0f, 3.0f, 0.8f, dx, dy)) {
                    return kRedSplinter[*k] ? Rgba{196, 50, 50, 255} : Rgba{178, 128, 84, 255};
                }
            }
            // Noise picks soft patches and the hash then thins them pixel by pixel. The noise seed
            // changes with i but the hash seed does not, so the patches change while the speckle
            // grid stays fixed.
            if (i >= 1 && hyp(dx, 1.4f * dy) < 7.0f * t + 3.0f &&
                value_noise(f32(x) / 2.5f, f32(y) / 2.5f, 871 + i) > 0.5f && lattice_hash(872, signed_of(x), signed_of(y)) < 0.5f) {
                return Rgba{168, 156, 136, fx::alpha_of((1.0f - 0.7f * t) * 190.0f)};
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> round_hit_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const float t = frame_time(i, 6);
        return effect_frame(48, [i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            const float d = len(dx, dy);
            if (i == 0 && d < 5.0f) return Rgba{255, 255, 255, 255};
            if (i <= 3 && std::fabs(d - (16.0f * t + 4.0f)) < 1.0f) return Rgba{255, 226, 150, 255};
            if (i <= 4 && ray_hit(kSparks, 18.0f * t + 6.0f, 4.0f, 0.7f, dx, dy)) return Rgba{255, 252, 236, 255};
            // The sine test cuts a gap of about 106 degrees out of the dust, and the gap turns as
            // t grows. It is centred on -90 degrees at t = 0 and on 180 degrees at t = 0.25.
            if (i >= 1 && hyp(dx, 1.3f * dy) < 10.0f * t + 4.0f &&
                value_noise(f32(x) / 3.0f, f32(y) / 3.0f, 891 + i) > 0.5f &&
                lattice_hash(892, signed_of(x), signed_of(y)) < 0.6f && engine::maths::sin(kTau * t + engine::maths::atan2(dy, dx)) > -0.6f) {
                return Rgba{170, 158, 138, fx::alpha_of((1.0f - 0.75f * t) * 210.0f)};
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> bolt_stuck_frames() {
    return frame_list(8, [](std::uint32_t i) {
        const Wobble row = kStuck[i];
        // The resting tilt is 0.2 radians, so frame 0 stands at -0.15, frame 1 at 0.45 and the
        // still frames at 0.2.
        const float th = row.w + 0.2f;
        const float c = engine::maths::cos(th), s = engine::maths::sin(th);
        return effect_frame(40, [row, c, s](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            // Rotates the pixel back into the bolt's own axes instead of rotating the bolt, so
            // every pixel is sampled once and no holes appear.
            const float u = c * dx + s * dy;
            const float v = c * dy - s * dx;
            const auto sample = bolt_shape(u - 3.0f, v);
            // With the tip at u = 3 the head covers u from -2 to 3. The pivot u = 0 lies inside
            // that hidden part, so the visible shaft swings about a point within the target.
            if (!sample || !(u < -2.0f)) return std::nullopt;  // the head is buried in the target
            return fx::with_alpha(sample->colour, row.a);
        });
    });
}

std::vector<Image> scope_glint_frames() {
    return frame_list(5, [](std::uint32_t i) {
        const float l = kGlints[i];
        return effect_frame(24, [l](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float ax = std::fabs(dx), ay = std::fabs(dy), s = ax + ay;
            // Two thin crossed arms of reach l around a white diamond. The diamond's limit is 3.5
            // at l = 10 but only 1.05 at l = 3, so the fixed 1.5 keeps the middle of short arms
            // white.
            if ((ay < 0.6f && ax < l) || (ax < 0.6f && ay < l)) {
                return s < 1.5f || s < 0.35f * l ? Rgba{255, 255, 255, 255} : Rgba{170, 250, 255, 255};
            }
            if (s < 0.35f * l) return Rgba{255, 255, 255, 255};
            return std::nullopt;
        });
    });
}

std::vector<Image> sniper_flash_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const float t = frame_time(i, 4);
        return effect_frame(40, [i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) { return sniper_pixel(i, t, dx, dy, x, y); });
    });
}

}  // namespace zorv_art::volleys
