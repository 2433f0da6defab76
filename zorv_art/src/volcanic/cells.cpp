/*
 * Colours one pixel of a volcanic ground tile, from its rim inward: edge, lit bevel, cracks,
 * coloured flecks, speckles and finally dithered noise. The first rule that fits decides, and the
 * variant shifts the seeds so tiles differ.
 */
#include <algorithm>
#include <cmath>

#include "terrain/paint.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {

using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kGround[] = {paint::hex3(0x544e4d), paint::hex3(0x605a57), paint::hex3(0x6c6560), paint::hex3(0x787069)};

}  // namespace

Cracks cell_cracks(std::uint8_t variant) { return crack_lines(variant + 140u); }

// The cracks should come from cell_cracks with the same variant. Passing them in lets a caller
// that paints many pixels build them once.
Rgba cell_color(const TilePoint& point, std::uint8_t variant, const Cracks& cracks) {
    if (point.d > 1.0f) return paint::kClear;
    if (point.d > 0.965f) return hex(0x3a3536);
    if (point.dy < 0.0f && point.d > 0.89f) return hex(0x90877e);
    const float px = static_cast<float>(point.x) + 0.5f, py = static_cast<float>(point.y) + 0.5f;
    if (cracks.distance({px, py}, 0.55f) < 0.55f) return hex(0x383334);
    // Measures from one pixel higher, so the pixel just below a crack is lightened like a lit
    // lower lip.
    if (cracks.distance({px, static_cast<float>(point.y) - 0.5f}, 0.55f) < 0.55f) return hex(0x807870);
    const std::uint32_t v = variant;
    const std::int64_t x = point.x, y = point.y;
    // The first hash picks blocks of 3 by 2 pixels and the second leaves holes in them, so flecks
    // appear in small clusters.
    if (hash(v + 170u, x / 3, y / 2) < 0.006f && hash(v + 171u, x, y) < 0.7f) {
        return hash(v + 172u, x, y) < 0.5f ? hex(0xc8d060) : hex(0x9ca04a);
    }
    const float u = hash(v + 160u, x, y);
    if (u < 0.035f) return hex(0x443e3e);
    if (u > 0.98f) return hex(0xa0988e);
    const float fx = static_cast<float>(point.x), fy = static_cast<float>(point.y);
    const float coarse = value_noise(fx / 12.0f, fy / 6.0f, v + 140u);
    const float fine = value_noise(fx * 0.25f, fy * 0.5f, v + 240u);
    const float t = std::max(point.d - 0.5f, 0.0f) * -0.15f + (coarse * 0.7f + fine * 0.3f);
    return dithered(kGround, t, point.x, point.y);
}

Rgba cell_color(const TilePoint& point, std::uint8_t variant) {
    return cell_color(point, variant, cell_cracks(variant));
}

}  // namespace zorv_art::volcanic
