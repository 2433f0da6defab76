/*
 * Picks the colour of one point of a floor tile. The variant number seeds everything, so the same
 * variant and point give the same colour again. Cracks and the rune's line are built first and
 * handed to the colour function, which tries edge, rune, cracks, ledges and flecks in turn and
 * returns at the first match. What is left becomes dithered ground.
 */
#include <algorithm>
#include <cmath>

#include "terrain/paint.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kGround[] = {paint::hex3(0x3c374f), paint::hex3(0x46405b), paint::hex3(0x514b67), paint::hex3(0x5d5675)};
constexpr Rgba kRim = hex(0x282437);

// The rune's steps: across and down, down, back and down, across and up.
constexpr Point kRuneSteps[4] = {{6.0f, 3.0f}, {0.0f, 4.0f}, {-6.0f, 3.0f}, {6.0f, -3.0f}};

// Gates both the line's construction and its drawing; other variants get a line with no points.
bool has_rune(std::uint8_t variant) { return variant == 2 || variant == 5; }

}  // namespace

Cracks cell_cracks(std::uint8_t variant) { return crack_lines(variant + 740u); }

// Builds a start point and five steps, so the polyline needs room for six points.
Polyline rune_line(std::uint8_t variant) {
    Polyline rune;
    if (!has_rune(variant)) return rune;
    const std::uint32_t r = variant + 760u;
    Point q{34.0f + 16.0f * hash(r, 0, 0), 16.0f + 8.0f * hash(r, 0, 1)};
    rune.points[rune.count++] = q;
    // Never the same direction twice in a row, and never straight back.
    int previous = 0;
    for (std::int64_t j = 0; j <= 4; ++j) {
        int e = engine::saturating_cast<int>(4.0f * hash(r, j, 2));
        if (j > 0 && (e == previous || (e ^ previous) == 2)) e = (e + 1) % 4;
        const Point step = kRuneSteps[e];
        q = {q.x + 0.8f * step.x, q.y + 0.8f * step.y};
        rune.points[rune.count++] = q;
        previous = e;
    }
    return rune;
}

Rgba cell_color(const TilePoint& point, std::uint8_t variant, const Cracks& cracks, const Polyline& rune) {
    if (point.d > 1.0f) return paint::kClear;
    if (point.d > 0.965f) return kRim;
    if (point.dy < 0.0f && point.d > 0.89f) return hex(0x867ea6);
    const float px = static_cast<float>(point.x) + 0.5f, py = static_cast<float>(point.y) + 0.5f;
    if (has_rune(variant)) {
        const float g = rune.distance({px, py}, 1.5f);
        if (g < 1.5f) {
            const bool purple = variant == 5;
            if (g < 0.55f) return purple ? hex(0xa870f4) : hex(0x50dcd0);
            if ((point.x + point.y) % 2 == 0) return purple ? hex(0x603c9e) : hex(0x287884);
            return kRim;
        }
    }
    if (cracks.distance({px, py}, 0.55f) < 0.55f) return hex(0x221e2f);
    // Samples one pixel higher, so the pixel just below a crack catches light. The crack itself
    // has already returned.
    if (cracks.distance({px, static_cast<float>(point.y) - 0.5f}, 0.55f) < 0.55f) return hex(0x787096);
    const std::uint32_t v = variant;
    const float fx = static_cast<float>(point.x), fy = static_cast<float>(point.y);
    const float level = std::floor(3.0f * value_noise(fx / 15.0f, fy / 7.5f, v + 740u));
    const float above = std::floor(3.0f * value_noise(fx / 15.0f, (fy - 1.0f) / 7.5f, v + 740u));
    // The noise is cut into flat levels, and a pixel on a higher level than the one above it draws
    // the ledge line.
    if (level > above) return hex(0x645d80);
    const std::int64_t x = point.x, y = point.y;
    const float u = hash(v + 760u, x, y);
    if (u < 0.02f) return hex(0x2e2a3d);
    if (u > 0.993f) return hex(0xb0a8d2);
    const float fine = value_noise(fx * 0.25f, fy * 0.5f, v + 840u);
    // Levels 0, 1 and 2 give bases of 0.18, 0.45 and 0.72. Fine noise adds up to 0.15, and the
    // last term darkens slightly towards the edge.
    const float t = ((level * 0.27f + 0.18f) + fine * 0.15f) - std::max(point.d - 0.5f, 0.0f) * 0.15f;
    return dithered(kGround, t, point.x, point.y);
}

// Rebuilds cracks and rune on each call; when colouring many points of one variant, build them
// once and use the other overload.
Rgba cell_color(const TilePoint& point, std::uint8_t variant) {
    return cell_color(point, variant, cell_cracks(variant), rune_line(variant));
}

}  // namespace zorv_art::void_stage
