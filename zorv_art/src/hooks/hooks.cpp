// The grapple hook, its rope, the stab and the hook's bite.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/hooks.hpp"

namespace zorv_art::hooks {

using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

// Runs from dark to light; hook_frames scales a brightness by three to index it.
constexpr Rgb kSteel[] = {{76, 84, 95}, {117, 122, 134}, {152, 156, 163}, {214, 216, 220}};
constexpr Rgb kRope[] = {{102, 78, 46}, {150, 120, 74}, {196, 166, 108}, {226, 204, 150}};
constexpr Rgba kLine = {12, 38, 22, 255};

// A barb: the curve around (-10, 0) of radius 6.5 at angle b, thinning from 1.7 to 0.51.
bool on_barb(float b, float r) { return 0.15f <= b && b < 2.5f && std::fabs(r) < ((b - 0.15f) / -2.35f * 0.7f + 1.0f) * 1.7f; }

// One frame of the stab: the blade runs from x = c at its tail to x = b at its tip, w sets its
// half-width at the tail, a is its alpha, and glint adds a star at the tip.
struct Stab {
    float b, c, w;
    std::uint8_t a;
    bool glint;
};
constexpr Stab kStabs[] = {{2, -14, 2.4f, 255, false}, {15, -16, 3.2f, 255, true}, {17, -6, 2.4f, 210, true}, {17, 4, 1.4f, 120, false}};

// (u, v) is a unit direction, and l stretches the distance bite_pixel moves the chip along it.
struct Chip {
    float u, v, l;
};
constexpr Chip kChips[] = {
    {-0.38978538f, 0.9209057f, 1.1430237f},  {-0.52047044f, 0.8538797f, 0.82045287f}, {-0.8527127f, 0.52238017f, 0.9763748f},
    {-0.9998272f, -0.01859042f, 0.79472655f}, {-0.9592132f, -0.28268358f, 1.0474503f}, {-0.75396603f, -0.6569134f, 1.0726883f},
    {-0.32140946f, -0.9469403f, 0.91401213f},
};

// Frame 0 is a plain flash disc. Later frames test the chips before the ring, so a chip covers the
// ring where they meet.
Pixel bite_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float d = len(dx, dy);
    if (i == 0) return d < 5.0f ? Pixel(Rgba{255, 255, 250, 255}) : std::nullopt;
    const float q = 13.0f * t + 5.0f;
    for (const Chip& c : kChips) {
        if (len(dx - q * c.l * c.u, dy - q * c.l * c.v) < 1.8f - t) return Rgba{196, 184, 160, fx::alpha_of((1.1f - t) * 255.0f)};
    }
    if (std::fabs(d - (9.0f * t + 4.0f)) < 0.8f) {
        // Splits the circle into twelve sectors, with f the place within one. fmod keeps the sign
        // of a negative angle, so -0.25 has to become 0.75 before the dash test, which keeps the
        // first 60% of a sector.
        float f = std::fmod(engine::maths::atan2(dy, dx) / kTau * 12.0f, 1.0f);
        if (f < 0.0f) f += 1.0f;
        if (f < 0.6f && lattice_hash(971, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < 0.8f) {
            return Rgba{232, 222, 200, fx::alpha_of((1.0f - t) * 200.0f)};
        }
    }
    return std::nullopt;
}

}  // namespace

// Gives a brightness for a point on the hook and nullopt off it, with the tip at the origin and
// the body along negative x. The first matching piece wins: point, shank, eye, then barbs. The
// side with py < 0 is the brighter one.
std::optional<float> hook_at(float px, float py) {
    const float ay = std::fabs(py);
    if (-6.0f <= px && px < 0.0f && ay < (px / -6.0f) * 2.6f + 0.3f) return py < 0.0f ? 1.0f : 0.6f;
    if (-17.0f <= px && px < -6.0f && ay < 1.4f) return py < -0.3f ? 0.85f : 0.4f;
    const float ex = px + 18.5f;
    const float q = std::sqrt(ex * ex + py * py);
    if (1.0f <= q && q < 2.6f) return py < 0.0f ? 0.8f : 0.3f;
    const float bx = px + 10.0f;
    const float r = std::sqrt(bx * bx + py * py) - 6.5f;
    // on_barb accepts positive angles only, so this call finds the barb at py < 0 and the next,
    // with the sign of py flipped, finds its mirror image.
    if (on_barb(engine::maths::atan2(-py, bx), r)) return r < 0.0f ? 0.95f : 0.7f;
    if (on_barb(engine::maths::atan2(py, bx), r)) return r < 0.0f ? 0.5f : 0.25f;
    return std::nullopt;
}

std::vector<Image> hook_frames() {
    return frame_list(2, [](std::uint32_t i) {
        return effect_frame(40, [i](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float px = dx - 8.0f, py = dy;
            if (i == 0) {
                const float gx = px + 1.0f, gy = py + 1.0f;
                if (std::sqrt(gx * gx + gy * gy) < 1.2f) return Rgba{255, 255, 250, 255};  // the glint
            }
            if (const auto s = hook_at(px, py)) {
                return fx::with_alpha(kSteel[std::min<std::int32_t>(fx::rounded(3.0f * *s), 3)], 255);
            }
            // Reached only by points off the hook: one with a hook point a pixel away along either
            // axis becomes outline.
            if (hook_at(px + 1.0f, py) || hook_at(px - 1.0f, py) || hook_at(px, py + 1.0f) || hook_at(px, py - 1.0f)) return kLine;
            return std::nullopt;
        });
    });
}

std::vector<Image> rope_frames() {
    return frame_list(1, [](std::uint32_t) {
        return effect_frame(16, [](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            if (std::fabs(dx) > 5.0f) return std::nullopt;
            const float ay = std::fabs(dy);
            if (ay < 1.5f) {
                // Slanted strands repeat every 3 pixels. At dx = -4.5, dy = 0.5 fmod gives -0.9,
                // which would pass as dark; adding 3 makes it 2.1, a light strand.
                float e = std::fmod(dx + 1.2f * dy, 3.0f);
                if (e < 0.0f) e += 3.0f;
                if (e < 1.0f) return fx::with_alpha(kRope[0], 255);
                return fx::with_alpha(kRope[dy < -0.5f ? 3 : 2], 255);
            }
            if (ay < 2.5f) return kLine;
            return std::nullopt;
        });
    });
}

std::vector<Image> stab_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const Stab row = kStabs[i];
        return effect_frame(48, [row](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float ay = std::fabs(dy), tx = dx - row.b;
            // Tested before the blade's range, because half of the star lies beyond the tip, where
            // the next check returns nothing.
            if (row.glint && ((ay < 5.0f && std::fabs(tx) < 0.7f) || (ay < 0.7f && std::fabs(tx) < 5.0f) || std::sqrt(tx * tx + dy * dy) < 1.6f)) {
                return Rgba{255, 255, 250, 255};
            }
            if (dx < row.c || dx >= row.b) return std::nullopt;
            const float m = (dx - row.c) / (row.b - row.c);
            const float o = engine::maths::pow(1.0f - m, 0.7f);  // the blade narrows towards its tip
            // The half-width shrinks from w + 0.3 at the tail to about 0.3 at the tip, and the
            // inner part is white: in the first frame the tail is 2.7 wide each side, white within
            // 1.08.
            if (ay <= o * row.w + 0.3f) return ay < 0.45f * o * row.w ? Rgba{255, 255, 255, row.a} : Rgba{176, 204, 232, row.a};
            if (m < 0.6f && std::fabs(ay - o * row.w - 3.0f) < 0.5f && fx::truncated(dx) % 2 == 0) {
                return Rgba{210, 226, 240, static_cast<std::uint8_t>(row.a / 2)};  // dashed speed lines
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> hook_bite_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const float t = frame_time(i, 4);
        return effect_frame(40, [i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) { return bite_pixel(i, t, dx, dy, x, y); });
    });
}

}  // namespace zorv_art::hooks
