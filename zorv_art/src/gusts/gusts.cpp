// Wind fronts, twin shells and wind streaks.

#include <cmath>

#include "effects/effect_math.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/gusts.hpp"

namespace zorv_art::gusts {

using fx::hyp;
using fx::Pixel;

namespace {

// Draws three short wind animations by asking a rule for the colour of every pixel. Each public
// function makes its list of frames and passes the frame number, or a shift derived from it, into
// a rule that returns a colour or nothing. The rules test shapes from the most to the least
// important and return at the first hit, so the order of the tests is the layering. Nothing is
// kept between frames; all movement comes from the frame number.
std::int32_t signed_of(std::uint32_t v) { return static_cast<std::int32_t>(v); }

Pixel front_pixel(std::uint32_t i, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    // At dy = 0 the leading arc, of radius 52, crosses dx = 12 in frame 0 and dx = 16.5 in frame
    // 3.
    const float u = 40.0f + dx - 1.5f * static_cast<float>(i);  // circles centred 40 left, moving right
    if (std::fabs(dy) < 24.0f) {
        struct Arc {
            float o;
            Rgba c;
        };
        // Adding o before measuring moves an arc left by that much, so the fainter ones trail 5
        // and 10 pixels behind.
        static constexpr Arc arcs[] = {{0, {250, 254, 255, 255}}, {5, {218, 244, 252, 235}}, {10, {178, 226, 246, 200}}};
        for (const Arc& a : arcs) {
            if (std::fabs(hyp(u + a.o, dy) - 52.0f) < 1.6f) return a.c;
        }
    }
    // Haze inside the leading circle. Halving x and y makes 2 x 2 blocks share one hash, and the
    // frame in the seed reshuffles them.
    if (std::fabs(dy) < 22.0f && dx > -20.0f && hyp(u, dy) < 50.0f &&
        lattice_hash(410 + i, signed_of(x / 2), signed_of(y / 2)) < 0.55f) {
        return Rgba{130, 196, 230, 70};
    }
    // One row in five carries dashes, in cells 4 pixels wide, and the rows shift with i. Between
    // dx = -20 and -12 they show just where the haze left gaps.
    if (dx < -12.0f && std::fabs(dy) < 20.0f && (y + 2 * i) % 5 == 0 && lattice_hash(420 + i, signed_of(x / 4), signed_of(y)) < 0.6f) {
        return Rgba{178, 226, 246, 160};  // broken speed lines
    }
    return std::nullopt;
}

struct Lane {
    float row, phase;
};
constexpr Lane kLanes[] = {{-12, 0}, {0, 18}, {12, 8}};

Pixel streak_pixel(float shift, float dx, float dy) {
    for (const Lane& lane : kLanes) {
        if (!(std::fabs(dy - lane.row) <= 1.2f)) continue;
        const float p = std::fmod(shift + lane.phase, 48.0f);
        // h is how far the pixel lies behind the streak's head, which sits at dx = p - 24. For the
        // middle lane in frame 0 the head is at -6, so dx = -13 gives h = 7 and alpha 160.
        float h = std::fmod(p - 24.0f - dx, 48.0f);
        // fmod keeps the sign of its first argument; the wrap lets a tail leaving on the left
        // continue at the right edge.
        if (h < 0.0f) h += 48.0f;
        if (h < 2.0f) return Rgba{250, 254, 255, 250};
        if (h < 14.0f) return Rgba{178, 226, 246, fx::alpha_of((1.0f - h / 14.0f) * 140.0f + 90.0f)};  // the tail fades left
    }
    // A chevron pointing right with its tip at dx = 4. It stays still and is hidden where a streak
    // passes.
    if (std::fabs(dy) < 6.0f && std::fabs(dx - 4.0f + std::fabs(dy)) < 1.6f) return Rgba{218, 244, 252, 220};
    return std::nullopt;
}

}  // namespace

std::vector<Image> gust_front_frames() {
    return frame_list(4, [](std::uint32_t i) {
        return effect_frame(56, [i](float dx, float dy, std::uint32_t x, std::uint32_t y) { return front_pixel(i, dx, dy, x, y); });
    });
}

std::vector<Image> twin_shell_frames() {
    return frame_list(2, [](std::uint32_t i) {
        return effect_frame(18, [i](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float qx = dx / 7.6f, qy = dy / 4.8f;
            const float e = qx * qx + qy * qy;
            // Beyond the ellipse, 7.6 by 4.8 in half-axes, nothing is drawn; the next test keeps
            // its outer part as a dark outline.
            if (e > 1.0f) return std::nullopt;
            if (e > 0.62f) return Rgba{24, 22, 28, 255};
            if (std::fabs(dx) < 1.6f) {
                const bool upper = dy < 0.0f;
                return upper == (i == 0) ? Rgba{246, 196, 98, 255} : Rgba{176, 120, 44, 255};  // the band flips
            }
            // A slanted cut lights the upper left: (-4, 0) gives -4 and is light, (-4, 2) gives
            // -1.2 and is dark.
            if (dx + 1.4f * dy < -3.0f) return Rgba{170, 164, 170, 255};
            return Rgba{62, 58, 70, 255};
        });
    });
}

std::vector<Image> wind_streak_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const float shift = static_cast<float>(12 * i);  // four frames loop over 48 pixels
        return effect_frame(48, [shift](float dx, float dy, std::uint32_t, std::uint32_t) { return streak_pixel(shift, dx, dy); });
    });
}

}  // namespace zorv_art::gusts
