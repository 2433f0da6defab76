// Electric attacks: the jolt, the storm cloud and the lightning strike, and the zigzag line
// and cloud that they share.

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <limits>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::in_square;
using fx::kPi;
using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

constexpr Rgb kCloud[] = {{40, 42, 58}, {60, 62, 82}, {86, 88, 108}, {116, 118, 138}, {150, 152, 170}};

struct Lobe {
    float x, y, r;
};
// Positions and radii are those of the full-grown cloud; storm_cloud shrinks x and r for a smaller
// s but leaves y alone.
constexpr Lobe kLobes[] = {{-19, -52, 11}, {18, -52, 12}, {0, -58, 15}, {-10, -65, 10},
                           {11, -66, 10.5f}, {-31, -49, 7}, {31, -50, 7.5f}};

// A polyline that is never near: the largest distance.
float distance_to(Point p, std::span<const Point> line) {
    return fx::polyline_distance(p, line).value_or(std::numeric_limits<float>::infinity());
}

// The bolt bands around a line at distance v for width w, first passing wins.
Pixel bolt_band(float v, float w, std::uint32_t x, std::uint32_t y) {
    // For w = 2.4 the white core reaches 1.2 pixels, the pale band 2.4, the blue band 3.6 and the
    // dithered glow 5.4. A width of 0 would still leave a blue line, so a caller must skip the
    // call when there is no bolt.
    if (v < 0.5f * w) return Rgba{255, 255, 255, 255};
    if (v < w) return Rgba{178, 214, 255, 255};
    if (v < w + 1.2f) return Rgba{112, 160, 255, 255};
    if (v < w + 3.0f && (x + y) % 2 == 0) return Rgba{64, 92, 210, 255};  // a dithered glow
    return std::nullopt;
}

struct JoltRow {
    float w;
    bool sparks;
};
constexpr JoltRow kJolts[] = {{2.4f, true}, {2.0f, true}, {2.4f, true}, {1.4f, true}, {1.0f, false}};
constexpr Point kJoltFrom = {-22, -4}, kJoltTo = {22, 0};

constexpr Point kSky = {0, -48}, kGround = {0, 4};
// One width per frame, where 0 means that the bolt has gone; the seven entries match the seven
// frames of lightning_frames.
constexpr float kStrikeWidths[] = {5, 4, 2.5f, 3.5f, 1.5f, 0, 0};

}  // namespace

// Returns n + 1 points spaced evenly from start to end, with the inner ones pushed sideways by up
// to amplitude for a hash between 0 and 1. An n of 0 gives the start alone.
std::vector<Point> jagged(Point start, Point end, std::uint32_t n, float amplitude, std::uint32_t seed) {
    const float ex = end.x - start.x, ey = end.y - start.y;
    const float inv = 1.0f / std::sqrt(ex * ex + ey * ey);
    // Equal ends make inv infinite, and a huge length can make it 0. The normal is then set to
    // zero, which drops the sideways push instead of multiplying by infinity.
    const bool usable = std::isfinite(inv) && inv > 0.0f;
    const Point normal = usable ? Point{-ey * inv, ex * inv} : Point{0, 0};
    std::vector<Point> points;
    points.reserve(n + 1);
    for (std::uint32_t k = 0; k <= n; ++k) {
        // The ends are kept exactly where they were asked for.
        if (k == 0) {
            points.push_back(start);
            continue;
        }
        if (k == n) {
            points.push_back(n == 0 ? start : end);
            continue;
        }
        const float o = (2.0f * lattice_hash(seed, static_cast<std::int32_t>(k), 0) - 1.0f) * amplitude;
        const float f = static_cast<float>(k) / static_cast<float>(n);
        points.push_back({start.x + ex * f + normal.x * o, start.y + ey * f + normal.y * o});
    }
    return points;
}

std::optional<Rgb> storm_cloud(float dx, float dy, float s, bool lit, std::uint32_t key) {
    // One jitter of up to half a pixel serves all lobes of a call, so the cloud's edge breathes as
    // a whole when key changes from frame to frame. It enters the hit test but not the shading.
    const float jitter = lattice_hash(878, static_cast<std::int32_t>(key), 0) - 0.5f;
    // At s = 0 the lobes sit at half their x with 0.35 of their radius; at s = 1 they match the
    // table.
    const float sx = 0.5f + 0.5f * s, sr = 0.35f + 0.65f * s;
    std::optional<Lobe> front;
    for (const Lobe& lobe : kLobes) {
        const Lobe l = {lobe.x * sx, lobe.y, lobe.r * sr};
        if (!(l.r + jitter > len(dx - l.x, dy - l.y))) continue;
        // The lower lobe lies in front; the later of equal height wins.
        if (!front || std::strong_order(l.y, front->y) >= 0) front = l;
    }
    if (!front) return std::nullopt;
    const float vx = (dx - front->x) / front->r, vy = (dy - front->y) / front->r;
    const float sh = -0.6f * vx - 0.8f * vy;
    if (len(vx, vy) > 0.86f && sh < 0.3f) return Rgb{28, 28, 42};  // the unlit outline
    if (lit && vy > 0.3f) return Rgb{112, 160, 255};
    return kCloud[sh > 0.5f ? 4 : sh > 0.1f ? 3 : sh > -0.3f ? 2 : 1];
}

std::vector<Image> jolt_frames() {
    return frame_list(5, [](std::uint32_t i) {
        const JoltRow row = kJolts[i];
        // Both bolts end at kJoltTo but start 5 pixels apart, at y = -6.5 and y = -1.5. The seeds
        // 892 + 2i and 892 + 2i + 1 do not repeat across the frames, so the zigzags change from
        // frame to frame.
        const std::vector<Point> bolts[] = {
            jagged({kJoltFrom.x, kJoltFrom.y - 2.5f}, kJoltTo, 6, 4.0f, 892 + 2 * i),
            jagged({kJoltFrom.x, kJoltFrom.y + 5.0f - 2.5f}, kJoltTo, 6, 4.0f, 892 + 2 * i + 1),
        };
        std::array<Point, 8> sparks{};
        for (std::int32_t k = 0; k < 8; ++k) {
            const auto fi = static_cast<std::int32_t>(i);
            const float angle = lattice_hash(893, k, fi) + static_cast<float>(k) / 8.0f * kTau;
            // Adding 9 reads the radius from hash columns 9 to 13, apart from columns 0 to 4 used
            // for the angle.
            const float radius = 8.0f * lattice_hash(893, k, fi + 9) + 4.0f;
            sparks[k] = {kJoltTo.x + radius * engine::maths::cos(angle), kJoltTo.y + radius * engine::maths::sin(angle)};
        }
        return effect_frame(64, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            const float v = std::min(distance_to({dx, dy}, bolts[0]), distance_to({dx, dy}, bolts[1]));
            if (const Pixel band = bolt_band(v, row.w, x, y)) return band;
            if (row.sparks) {
                for (const Point& c : sparks) {
                    if (in_square(dx, dy, c.x, c.y, 0.7f)) return Rgba{232, 244, 255, 255};
                }
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> storm_cloud_frames() {
    return frame_list(8, [](std::uint32_t i) {
        // The cloud grows over frames 0 to 3 and then holds its full size; its underside lights up
        // in frame 5.
        const float s = std::min(static_cast<float>(i) / 3.0f, 1.0f);
        return effect_frame(160, [i, s](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            if (const auto c = storm_cloud(dx, dy, s, i == 5, i)) return fx::with_alpha(*c, 255);
            return std::nullopt;
        });
    });
}

std::vector<Image> lightning_frames() {
    return frame_list(7, [](std::uint32_t i) {
        const float t = frame_time(i, 7);
        const float w = kStrikeWidths[i];
        // This fades the cloud alone: at t = 1 it is 0.2 * 255 = 51, while the bolt and the debris
        // stay opaque.
        const std::uint8_t alpha = fx::alpha_of((t * t * -0.8f + 1.0f) * 255.0f);
        // The seed alternates between two values, so the bolt flips between two shapes. The branch
        // starts at the bolt's fourth point and moves with it.
        const std::vector<Point> main = jagged(kSky, kGround, 7, 6.0f, 879 + i % 2);
        engine::ensure(main.size() > 3, "the main lightning bolt has the point its branch starts at");
        const Point p3 = main[3];
        const std::vector<Point> branch = jagged(p3, {p3.x + 13.0f, p3.y + 14.0f}, 3, 3.0f, 880);
        std::array<Point, 10> debris{};
        for (std::int32_t j = 0; j < 10; ++j) {
            // The ten pieces fan out over the upper half turn, from -pi at j = 0 to 0 at j = 9,
            // before a small hashed nudge.
            const float ang = static_cast<float>(j) / 9.0f * kPi - kPi + 0.2f * (lattice_hash(881, j, 0) - 0.5f);
            const float reach = (0.6f * lattice_hash(881, j, 1) + 0.6f) * (22.0f * t + 4.0f);
            debris[j] = {kGround.x + reach * engine::maths::cos(ang), kGround.y + 0.7f * reach * engine::maths::sin(ang) + 30.0f * (t * t)};
        }
        return effect_frame(160, [&, i, w, alpha](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            if (i == 0) {
                const float q = 2.2f * (dy - 4.0f);
                const float e = std::sqrt(dx * dx + q * q);
                if (e < 12.0f) return Rgba{255, 255, 255, 255};
                if (e < 18.0f) return Rgba{178, 214, 255, 255};
            }
            if (w > 0.0f) {
                // The branch is one pixel thinner.
                const float v = std::min(distance_to({dx, dy}, main), distance_to({dx, dy}, branch) + 1.0f);
                if (const Pixel band = bolt_band(v, w, x, y)) return band;
            }
            if (i >= 1 && i <= 5) {
                for (const Point& c : debris) {
                    if (in_square(dx, dy, c.x, c.y, 0.9f)) return i <= 2 ? Rgba{255, 255, 255, 255} : Rgba{178, 214, 255, 255};
                }
            }
            // The threshold climbs from 0.25 in frame 3 to 1 in frame 6. The seed stays the same,
            // so the holes widen without jumping about. The bolt and debris were tested earlier
            // and are not eaten away.
            if (i >= 3 && value_noise(static_cast<float>(x) / 4.0f, static_cast<float>(y) / 4.0f, 882) <
                              static_cast<float>(i - 2) * 0.25f) {
                return std::nullopt;  // the cloud dissolves
            }
            if (const auto c = storm_cloud(dx, dy, 1.0f, i < 2, i + 8)) return fx::with_alpha(*c, alpha);
            return std::nullopt;
        });
    });
}

}  // namespace zorv_art::attacks
