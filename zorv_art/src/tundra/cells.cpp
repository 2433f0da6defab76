/*
 * Chooses the colour of one ground sample from its position and a variant number, keeping no state
 * here. The tests run in a fixed order and the first match returns: clear outside the tile, the
 * rim, grey patches, drift lines, lone specks, and last the dithered snow. Moving a test changes
 * which feature covers which.
 */
#include <algorithm>
#include <cmath>

#include "terrain/paint.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {

using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kSnow[] = {paint::hex3(0x96a2be), paint::hex3(0xaab6d0), paint::hex3(0xbec8de), paint::hex3(0xd2daea)};

// A drift line of slope 0.12, seven rows apart, waved by noise, where a second noise is high.
bool on_drift(float fx, float fy, std::uint32_t v) {
    const float phase = (0.12f * fx + fy) + 6.0f * value_noise(fx / 7.0f, fy / 5.0f, v + 250u);
    return std::fmod(phase, 7.0f) < 1.0f && value_noise(fx / 9.0f, fy / 5.0f, v + 251u) > 0.58f;
}

}  // namespace

Rgba cell_color(const TilePoint& point, std::uint8_t variant) {
    if (point.d > 1.0f) return paint::kClear;
    if (point.d > 0.965f) return hex(0x7682a0);
    if (point.dy < 0.0f && point.d > 0.89f) return hex(0xe8eef8);
    const std::uint32_t v = variant;
    const std::int64_t x = point.x, y = point.y;
    const float fx = static_cast<float>(point.x), fy = static_cast<float>(point.y);
    // Variants divisible by 3 alone get grey patches; between 0.76 and 0.8 a checkerboard softens
    // their border.
    if (v % 3u == 0) {
        const float r = value_noise(fx / 6.0f, fy / 3.0f, v + 260u) - 0.06f;
        if (r > 0.8f) return hash(v + 261u, x, y) < 0.08f ? hex(0x968464) : hex(0x606270);
        if (r > 0.76f && (x + y) % 2 == 0) return hex(0x606270);
    }
    if (on_drift(fx, fy, v)) return hex(0xaab6d0);
    // Asking about the next row puts a light edge directly before each drift line.
    if (on_drift(fx, static_cast<float>(point.y + 1), v)) return hex(0xe8eef8);
    const float u = hash(v + 270u, x, y);
    if (u < 0.012f) return hex(0x545868);
    if (u > 0.988f) return hex(0xfcfeff);
    const float coarse = value_noise(fx / 12.0f, fy / 6.0f, v + 240u);
    const float fine = value_noise(fx * 0.25f, fy * 0.5f, v + 340u);
    // Past d 0.5 the tone falls: at d 0.9 it loses 0.08.
    const float t = ((coarse * 0.6f + 0.12f) + fine * 0.2f) - std::max(point.d - 0.5f, 0.0f) * 0.2f;
    return dithered(kSnow, t, point.x, point.y);
}

}  // namespace zorv_art::tundra
