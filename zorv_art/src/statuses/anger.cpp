// Anger (the mark and the hot ring), the angry aura around a robot's outline, the discharge
// and the paralysed flicker.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/statuses.hpp"

namespace zorv_art::statuses {

using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

constexpr Rgb kAnger[] = {{0xff, 0xec, 0xa0}, {0xff, 0x96, 0x32}, {0xec, 0x4c, 0x24}, {0xb0, 0x1e, 0x1e}};
constexpr Rgb kSpark[] = {{0x40, 0x5c, 0xd2}, {0x70, 0xa0, 0xff}, {0xb2, 0xd6, 0xff}, {0xe8, 0xf4, 0xff}, {0xff, 0xff, 0xff}};

// One row for each frame: s scales the mark, r is the ring's horizontal radius and a the ring's
// alpha.
struct AngryRow {
    float s, r;
    std::uint8_t a;
};
// The frame number indexes this table, so it needs as many rows as angry_frames asks for. The last
// row has alpha 0: that frame shows the mark without a ring.
constexpr AngryRow kAngry[] = {{0.6f, 10, 255}, {1.25f, 20, 255}, {1.0f, 28, 220},
                               {1.05f, 34, 160}, {1.0f, 38, 90}, {1.0f, 40, 0}};

// The point at angle 2 pi x turns and reach r on the unit's ellipse.
Point on_ellipse(float turns, float r) {
    const float a = kTau * turns;
    // Reach 1 lies on an ellipse with half-axes 24 and 20 about (48, 54). A quarter turn at reach
    // 1 gives (48, 74).
    return {48.0f + r * (24.0f * engine::maths::cos(a)), 54.0f + r * (20.0f * engine::maths::sin(a))};
}

// The nearest spark's square distance max(|X - sx|, |Y - sy|).
template <std::size_t N>
float square_distance(Point p, const std::array<Point, N>& sparks, std::size_t count) {
    // With a count of 0 the result stays infinite, so no caller's "less than" test can pass and
    // nothing is drawn.
    float m = std::numeric_limits<float>::infinity();
    // The loop stops at count, not N, because unused slots hold (0, 0) and would show up as a
    // spark in the corner.
    for (std::size_t k = 0; k < count; ++k) m = std::min(m, std::max(std::fabs(p.x - sparks[k].x), std::fabs(p.y - sparks[k].y)));
    return m;
}

// One row for each flicker frame. The arc starts at phase and runs on for span, both in turns;
// phase and span are ignored when arc is false.
struct Paralysis {
    bool arc;
    float phase, span;
    std::uint32_t sparks;
};
constexpr Paralysis kParalysis[] = {
    {true, 0.58f, 0.16f, 0}, {true, 0.62f, 0.12f, 1}, {false, 0, 0, 1}, {false, 0, 0, 0},
    {false, 0, 0, 0},        {false, 0, 0, 1},        {true, 0.08f, 0.14f, 0}, {false, 0, 0, 1},
    {false, 0, 0, 0},        {false, 0, 0, 0},        {true, 0.34f, 0.12f, 0}, {false, 0, 0, 1},
};

// A finite maximum rather than infinity. Adding a step cost of 1 or 1.5 rounds back to the same
// value, so a cell that no solid cell reaches still compares equal to it after both passes.
constexpr float kUnreached = std::numeric_limits<float>::max();

// Distance in cells from each cell to the nearest solid one, by two chamfer passes.
std::vector<float> solid_distance(const Image& body, std::uint32_t step) {
    constexpr std::int32_t n = 128;
    std::vector<float> d(n * n, kUnreached);
    for (std::int32_t cy = 0; cy < n; ++cy) {
        for (std::int32_t cx = 0; cx < n; ++cx) {
            // One pixel, the top left one, decides for the whole cell. At least half opacity
            // counts as solid.
            if (body.at(cx * step, cy * step)[3] >= 128) d[cy * n + cx] = 0.0f;
        }
    }
    // Lowers a cell's distance to a neighbour's plus the cost of the step between them. Neighbours
    // outside the grid are skipped.
    const auto relax = [&](std::int32_t cx, std::int32_t cy, std::int32_t ox, std::int32_t oy, float cost) {
        const std::int32_t nx = cx + ox, ny = cy + oy;
        if (nx < 0 || ny < 0 || nx >= n || ny >= n) return;
        float& here = d[cy * n + cx];
        here = std::min(here, d[ny * n + nx] + cost);
    };
    // The forward pass reads only the left neighbour and the row above, which this scan order has
    // already settled. A straight step costs 1 and a diagonal one 1.5, so a cell 3 across and 2
    // down from a solid one gets 1.5 + 1.5 + 1 = 4.
    for (std::int32_t cy = 0; cy < n; ++cy) {
        for (std::int32_t cx = 0; cx < n; ++cx) {
            relax(cx, cy, -1, 0, 1.0f), relax(cx, cy, 0, -1, 1.0f);
            relax(cx, cy, -1, -1, 1.5f), relax(cx, cy, 1, -1, 1.5f);
        }
    }
    // The backward pass mirrors the first. Without it, cells above or to the left of the body
    // would miss their nearest solid cell.
    for (std::int32_t cy = n - 1; cy >= 0; --cy) {
        for (std::int32_t cx = n - 1; cx >= 0; --cx) {
            relax(cx, cy, 1, 0, 1.0f), relax(cx, cy, 0, 1, 1.0f);
            relax(cx, cy, 1, 1, 1.5f), relax(cx, cy, -1, 1, 1.5f);
        }
    }
    return d;
}

}  // namespace

// Tests a point against four arcs of radius 0.8k whose centres are the corners of a square around
// (16, -24), each arc bulging towards the middle. w is half the stroke's width. With k = 10 the
// corners lie about 14.1 from the middle, so the arcs come within about 6.1 of it.
bool anger_mark(float dx, float dy, float k, float w) {
    const float px = dx - 16.0f, py = dy + 24.0f;
    const Point centres[] = {{k, k}, {-k, k}, {k, -k}, {-k, -k}};
    for (const Point& c : centres) {
        const float ox = px - c.x, oy = py - c.y;
        const float d = len(ox, oy);
        // The direction is divided by d below, so a point exactly on an arc's centre has to be
        // passed over.
        if (d == 0.0f || !std::isfinite(d)) continue;
        const float cl = len(c.x, c.y);
        // Within 60 degrees of the way from the arc's centre towards the mark's.
        if ((ox / d) * (-c.x / cl) + (oy / d) * (-c.y / cl) > 0.5f && std::fabs(d - 0.8f * k) < w) return true;
    }
    return false;
}

std::vector<Image> angry_frames() {
    return frame_list(6, [](std::uint32_t f) {
        const AngryRow row = kAngry[f];
        const float k = 10.0f * row.s;
        return effect_frame(96, [row, k](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            // The narrow stroke is tested first. The wider one then shows only where it sticks
            // out, which leaves a dark outline 1.2 wide around the red.
            if (anger_mark(dx, dy, k, 1.6f)) return Rgba{236, 48, 40, 255};
            if (anger_mark(dx, dy, k, 2.8f)) return Rgba{60, 12, 16, 255};
            // This comes after the mark's tests so that the mark survives in the frame whose ring
            // has alpha 0.
            if (row.a == 0) return std::nullopt;
            // Stretching dy by 2.2 flattens the ring, which is centred 14 below the frame's
            // origin. With r = 20 it reaches 20 sideways but only about 9 up and down.
            const float q = 2.2f * (dy - 14.0f);
            const float e = std::sqrt(dx * dx + q * q);
            const float off = std::fabs(e - row.r);
            // Blocks of 2 by 2 pixels whose hash is 0.85 or more stay empty. The frame number is
            // not hashed, so the gaps keep their places while the ring grows.
            if (off < 3.0f && lattice_hash(916, static_cast<std::int32_t>(x / 2), static_cast<std::int32_t>(y / 2)) < 0.85f) {
                return fx::with_alpha(kAnger[off < 1.2f ? 1 : 2], row.a);
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> angry_aura_frames(const Image& body) {
    // The body is worked on as a grid of 128 by 128 cells, each step pixels wide: a width of 256
    // gives a step of 2.
    const std::uint32_t step = body.width / 128;
    // The least width makes step at least 2, so the 2 by 2 block painted for a cell stays inside
    // that cell. The least height keeps the sampling in solid_distance within the image.
    engine::ensure(body.width >= 256 && body.height >= 128 * step,
                   "an aura body is at least 256 wide and 128 cells of its step high");
    // The distances depend only on the body, so they are worked out once for the four frames.
    const std::vector<float> d = solid_distance(body, step);
    constexpr float widths[] = {4, 5, 6, 5};
    return frame_list(4, [&](std::uint32_t f) {
        Image frame = Image::blank(body.width, body.height);
        for (std::uint32_t cy = 0; cy < 128; ++cy) {
            for (std::uint32_t cx = 0; cx < 128; ++cx) {
                const float dist = d[cy * 128 + cx];
                if (!(dist > 0.0f && dist < kUnreached)) continue;  // on the robot, or no robot at all
                if (dist > widths[f] + 3.0f) continue;              // beyond any reach the noise gives
                const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
                // Moving the sample by 1.5 a frame makes the noise climb 4.5 cells a frame, like
                // rising flames.
                const float n = value_noise(fcx / 3.0f, fcy / 3.0f + 1.5f * static_cast<float>(f), 915);
                // Example: in frame 2, halfway down (cy = 64) with n = 0.5, the reach is 6 + 3 *
                // 0.5 * 0.5 = 6.75 cells.
                const float g = widths[f] + 3.0f * n * (1.0f - fcy / 128.0f);  // higher near the top
                if (dist > g) continue;
                Rgba c;
                // The two hot bands have a fixed thickness, while the next two share out the reach
                // g. With g = 5, distance 3 is a ratio of 0.6 and takes the solid red, and
                // distance 4 is 0.8 and falls in the rim.
                if (dist <= 1.0f) {
                    c = {255, 236, 160, 255};
                } else if (dist <= 2.0f) {
                    c = {255, 150, 50, 255};
                } else if (dist / g < 0.7f) {
                    c = {236, 76, 36, 210};
                } else {
                    // Adding f swaps the checkerboard's squares from one frame to the next, so the
                    // rim shimmers.
                    if ((f + cx + cy) % 2 == 1) continue;  // the outer rim is dithered
                    c = {176, 30, 30, 150};
                }
                for (std::uint32_t b = 0; b < 2; ++b) {
                    for (std::uint32_t a = 0; a < 2; ++a) frame.set(cx * step + a, cy * step + b, c);
                }
            }
        }
        return frame;
    });
}

std::vector<Image> discharge_frames() {
    return frame_list(6, [](std::uint32_t i) {
        static constexpr float kPhases0[] = {0.05f, 0.4f, 0.72f};
        static constexpr float kPhases1[] = {0.0f, 0.25f, 0.5f, 0.75f};
        // Frame 0 has three arcs and frame 1 four. Later frames get an empty span, and with it no
        // arcs.
        const std::span<const float> phases = i == 0 ? std::span<const float>(kPhases0)
                                              : i == 1 ? std::span<const float>(kPhases1)
                                                       : std::span<const float>();
        std::vector<std::array<Point, 6>> arcs;
        for (std::size_t m = 0; m < phases.size(); ++m) {
            std::array<Point, 6> arc{};
            for (std::int32_t k = 0; k < 6; ++k) {
                // The hash key 8 * i + m is 0 to 2 in frame 0 and 8 to 11 in frame 1, so no two
                // arcs share their jitter.
                const float reach = 1.0f + 0.14f * (lattice_hash(997, static_cast<std::int32_t>(8 * i + m), k) - 0.5f);
                // Each arc covers 0.24 of a turn in five segments, so frame 1's arcs, a quarter
                // turn apart, almost close the outline.
                arc[k] = on_ellipse(phases[m] + static_cast<float>(k) * 0.24f / 5.0f, reach);
            }
            arcs.push_back(arc);
        }
        // The sparks' clock is 0 during the arc frames, then 0.25, 0.5, 0.75 and 1.
        const float t = i < 2 ? 0.0f : static_cast<float>(i - 1) / 4.0f;
        std::array<Point, 12> sparks{};
        const std::size_t count = t > 0.0f ? 12 : 0;
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(count); ++k) {
            // The angle's hash ignores the frame, so a spark flies straight outwards. With a hash
            // of 0.5 its reach is about 1.17 at t = 0.25 and 1.55 at t = 1.
            const float reach = 1.05f + 0.55f * t * (0.6f + 0.6f * lattice_hash(998, k, 1));
            sparks[k] = on_ellipse(lattice_hash(998, k, 0), reach);
        }
        return ice_frame(96, [&, i, t](float, float, std::uint32_t x, std::uint32_t y, float off) -> Pixel {
            const Point p = cell_point(x, y, off);
            for (const auto& arc : arcs) {
                const std::optional<float> d = polyline_distance(p, arc);
                if (within(d, 1.0f)) return fx::with_alpha(kSpark[i == 0 ? 3 : 4], 255);
                if (within(d, 2.5f)) return Rgba{112, 160, 255, 110};
            }
            const float m = square_distance(p, sparks, count);
            // A spark's half-width shrinks from 2.125 at t = 0.25 to 1 at t = 1. Its white core
            // has the limit 1 - 1.5t, which is negative from t = 0.75, so the last two frames use
            // the dimmer blue alone.
            if (m < 2.5f - 1.5f * t) {
                return fx::with_alpha(kSpark[m < 1.0f - 1.5f * t ? 4 : 2], fx::alpha_of((1.0f - 0.6f * t) * 255.0f));
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> paralyzed_frames() {
    return frame_list(12, [](std::uint32_t i) {
        const Paralysis row = kParalysis[i];
        const auto fi = static_cast<std::int32_t>(i);
        std::array<Point, 5> arc{};
        for (std::int32_t k = 0; k < 5; ++k) {
            arc[k] = on_ellipse(row.phase + row.span * static_cast<float>(k) / 4.0f,
                                1.0f + 0.12f * (lattice_hash(913, fi, k) - 0.5f));
        }
        std::array<Point, 1> sparks{};
        // The array has a single slot, so a row of kParalysis may ask for one spark at most.
        for (std::uint32_t k = 0; k < row.sparks; ++k) sparks[k] = on_ellipse(lattice_hash(914, fi, static_cast<std::int32_t>(k)), 1.05f);
        // The points are computed for every row, but a row without an arc hands on an empty line
        // instead.
        const std::span<const Point> line = row.arc ? std::span<const Point>(arc) : std::span<const Point>();
        return effect_frame(96, [&](float, float, std::uint32_t x, std::uint32_t y) -> Pixel {
            const Point p = cell_point(x, y, 0.0f);
            const std::optional<float> d = polyline_distance(p, line);
            if (within(d, 1.0f)) return Rgba{232, 244, 255, 210};
            if (within(d, 2.0f)) return Rgba{112, 160, 255, 80};
            if (square_distance(p, sparks, row.sparks) < 1.0f) return Rgba{178, 214, 255, 170};
            return std::nullopt;
        });
    });
}

}  // namespace zorv_art::statuses
