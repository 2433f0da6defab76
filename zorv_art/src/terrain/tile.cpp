/*
 * Paints a single isometric ground cell for a biome and variant, and the white masks cut from the
 * same diamond. tile_point measures a pixel against the diamond, and cell_ground prepares a
 * variant's cracks and rune line once, before the pixel loop. CellGround::color then hands both to
 * the biome's own rule. Cracks are random walks grown from one number, so equal numbers give equal
 * cracks.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/maths.hpp"
#include "terrain/paint.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art {

using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kGrass[] = {paint::hex3(0x74a84e), paint::hex3(0x82b657), paint::hex3(0x90c260), paint::hex3(0x9ecd6a)};

}  // namespace

// d is 0 at the centre and 1 on the diamond's border. Pixel (64, 32) gives 20.5 / 42 + 10.5 / 22,
// about 0.965.
TilePoint tile_point(std::uint32_t x, std::uint32_t y) {
    const float dx = (static_cast<float>(x) + 0.5f) - 44.0f;
    const float dy = (static_cast<float>(y) + 0.5f) - 22.0f;
    return {x, y, dy, std::fabs(dx) / 42.0f + std::fabs(dy) / 22.0f};
}

// The result is exact when it is within reach. Beyond that it may be too large or infinite, so
// compare it only with limits up to reach. Fewer than two points give infinity.
float Polyline::distance(Point p, float reach) const {
    float best = std::numeric_limits<float>::infinity();
    // A segment whose box lies more than reach away cannot come within reach; the extra
    // hundredth keeps rounding from ever skipping one that would.
    const float margin = reach + 0.01f;
    for (std::size_t k = 1; k < count; ++k) {
        const Point a = points[k - 1], b = points[k];
        if (p.x + margin < std::min(a.x, b.x) || p.x - margin > std::max(a.x, b.x) ||
            p.y + margin < std::min(a.y, b.y) || p.y - margin > std::max(a.y, b.y)) {
            continue;
        }
        best = std::min(best, paint::segment_distance(p, a, b));
    }
    return best;
}

float Cracks::distance(Point p, float reach) const {
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < count; ++i) best = std::min(best, lines[i].distance(p, reach));
    return best;
}

// Makes two to four lines: c = 4 gives 4 % 3 + 2 = 3. Each line has m + 4 points, which must fit
// the fixed arrays of Polyline.
Cracks crack_lines(std::uint32_t c) {
    Cracks out;
    out.count = static_cast<std::uint8_t>(c % 3u + 2u);
    const std::uint32_t s0 = c + 40u, s1 = c + 41u, s2 = c + 42u;
    for (std::int64_t i = 0; i < out.count; ++i) {
        Polyline& line = out.lines[static_cast<std::size_t>(i)];
        Point p{24.0f + 40.0f * hash(s0, i, 0), 14.0f + 16.0f * hash(s0, i, 1)};
        const int m = engine::saturating_cast<int>(4.0f * hash(s0, i, 3));
        // Sets out level, to the right or the left; each step then turns by at most 0.9 radians
        // either way.
        float a = hash(s0, i, 2) < 0.5f ? 0.0f : 3.1415927f;
        line.points[0] = p;
        line.count = 1;
        for (std::int64_t j = 1; j <= m + 3; ++j) {
            a = a + (hash(s1, i, j + 3) - 0.5f) * 1.8f;
            const float length = 3.0f + 4.0f * hash(s2, i, j + 3);
            // The sine is halved so that the walk looks flat on the ground.
            p = {p.x + engine::maths::cos(a) * length, p.y + (0.5f * engine::maths::sin(a)) * length};
            line.points[line.count++] = p;
        }
    }
    return out;
}

// The first match wins, from the border inwards: clear, dark edge, light upper edge, grass blades,
// then dithered ground.
Rgba forest_cell_color(const TilePoint& point, std::uint8_t variant) {
    if (point.d > 1.0f) return paint::kClear;
    if (point.d > 0.965f) return hex(0x568242);
    if (point.dy < 0.0f && point.d > 0.89f) return hex(0xacd576);
    const std::uint32_t s = variant + 40u;
    const std::int64_t x = point.x, y = point.y;
    // Three rows read the same hash, so one hit draws a blade three pixels tall: a hit at row 20
    // is light at 18, middling at 19 and dark at 20.
    if (hash(s, x, y + 2) < 0.045f) return hex(0xbee382);
    if (hash(s, x, y + 1) < 0.045f) return hex(0x7aae50);
    if (hash(s, x, y) < 0.045f) return hex(0x5a8c3e);
    const float fx = static_cast<float>(point.x), fy = static_cast<float>(point.y);
    const float coarse = value_noise(fx / 12.0f, fy / 6.0f, variant + 40u);
    const float fine = value_noise(fx * 0.25f, fy * 0.5f, variant + 140u);
    // Darkens the outer half slightly: at d = 0.9 the tone drops by 0.06.
    const float t = std::max(point.d - 0.5f, 0.0f) * -0.15f + (coarse * 0.75f + fine * 0.25f);
    return dithered(kGrass, t, point.x, point.y);
}

// Only biomes 1 and 3 read cracks, and only 3 a rune, so for the others these keep their defaults.
CellGround cell_ground(std::uint8_t biome, std::uint8_t variant) {
    CellGround ground;
    ground.biome = biome;
    ground.variant = variant;
    if (biome == 1) ground.cracks = volcanic::cell_cracks(variant);
    if (biome == 3) {
        ground.cracks = void_stage::cell_cracks(variant);
        ground.rune = void_stage::rune_line(variant);
    }
    return ground;
}

Rgba CellGround::color(const TilePoint& point) const {
    switch (biome) {
        case 1: return volcanic::cell_color(point, variant, cracks);
        case 2: return tundra::cell_color(point, variant);
        case 3: return void_stage::cell_color(point, variant, cracks, rune);
        default: return forest_cell_color(point, variant);
    }
}

Image terrain_image(std::uint8_t biome, std::uint8_t variant) {
    const CellGround ground = cell_ground(biome, variant);
    Image image = Image::blank(kTileWidth, kTileHeight);
    for (std::uint32_t y = 0; y < kTileHeight; ++y) {
        for (std::uint32_t x = 0; x < kTileWidth; ++x) image.set(x, y, ground.color(tile_point(x, y)));
    }
    return image;
}

// With ring set, only the band from 0.85 to 0.98 is white; otherwise the whole diamond up to 0.98.
// The rest stays blank.
Image terrain_mask(bool ring) {
    Image image = Image::blank(kTileWidth, kTileHeight);
    for (std::uint32_t y = 0; y < kTileHeight; ++y) {
        for (std::uint32_t x = 0; x < kTileWidth; ++x) {
            const float d = tile_point(x, y).d;
            if (d <= 0.98f && (!ring || d >= 0.85f)) image.set(x, y, {255, 255, 255, 255});
        }
    }
    return image;
}

}  // namespace zorv_art
