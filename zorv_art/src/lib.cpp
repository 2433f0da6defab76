/*
 * Provides the pixel buffer and the shared shading arithmetic that pictures are drawn with:
 * bounds-checked reads and writes, lattice noise, palette picking, a polygon test and the marking
 * of a captured area. Both noise functions hash the four lattice corners around a point and blend
 * them with the same eased weights; they differ in how corners are numbered. shade_pick turns a 0
 * to 1 brightness into a palette position and leaves the choice of entry to shade_at_position.
 * Nothing here keeps state between calls, so a pixel's colour follows from its arguments alone.
 */
#include "zorv_art/lib.hpp"

#include <cmath>
#include <limits>

namespace zorv_art {

// Zeroed bytes make every pixel fully transparent. The cast comes first so that the product is
// formed in size_t rather than in 32 bits.
Image Image::blank(std::uint32_t width, std::uint32_t height) {
    Image image;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    image.width = width;
    image.height = height;
    return image;
}

bool Image::is_blank() const {
    // Starts at byte 3, the alpha of the first pixel, so colour left under zero alpha still counts
    // as blank.
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 0) return false;
    }
    return true;
}

Rgba Image::at(std::uint32_t x, std::uint32_t y) const {
    engine::ensure(x < width && y < height, "a pixel read lies inside its picture");
    // Pixels lie row by row, four bytes each: in a picture 10 wide, x = 2, y = 1 starts at byte
    // 48.
    const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
    return {pixels[o], pixels[o + 1], pixels[o + 2], pixels[o + 3]};
}

void Image::set(std::uint32_t x, std::uint32_t y, Rgba rgba) {
    engine::ensure(x < width && y < height, "a pixel write lies inside its picture");
    const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
    // Width and height do not prove that the buffer is long enough, so its size is checked before
    // the four bytes are written.
    engine::ensure(o + 4 <= pixels.size(), "a picture holds all its pixels");
    for (std::size_t k = 0; k < 4; ++k) pixels[o + k] = rgba[k];
}

namespace {

// Lattice coordinates step in wrapping 32-bit words.
std::int32_t next(std::int32_t i) {
    // Signed overflow is undefined in C++, so the step is made unsigned: the largest value goes on
    // to the smallest.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + 1u);
}

// Maps 0, 0.5 and 1 to themselves with zero slope at both ends, which hides creases where lattice
// cells meet.
float smooth(float f) { return (3.0f - (f + f)) * (f * f); }

float blend(float q00, float q10, float q01, float q11, float sx, float sy) {
    const float a = (q10 - q00) * sx + q00;
    const float b = (q11 - q01) * sx + q01;
    return (b - a) * sy + a;
}

// Brings a value into 0 up to the period's magnitude: -1 with period 4 gives 3. A zero divisor and
// the smallest value over -1 are undefined for %, so both fail first.
std::int32_t rem_euclid(std::int32_t value, std::int32_t period) {
    if (period == 0) engine::fail("attempt to calculate the remainder with a divisor of zero");
    if (period == -1 && value == std::numeric_limits<std::int32_t>::min()) {
        engine::fail("attempt to calculate the remainder with overflow");
    }
    const std::int32_t r = value % period;
    if (r >= 0) return r;
    return period < 0 ? r - period : r + period;
}

}  // namespace

float value_noise(float x, float y, std::uint32_t seed) {
    const float x0 = std::floor(x);
    const float y0 = std::floor(y);
    const float fx = x - x0;
    const float fy = y - y0;
    // Saturating, because converting a float outside the integer's range is undefined.
    const std::int32_t ix = engine::saturating_cast<std::int32_t>(x0);
    const std::int32_t iy = engine::saturating_cast<std::int32_t>(y0);
    const float q00 = lattice_hash(seed, ix, iy);
    const float q10 = lattice_hash(seed, next(ix), iy);
    const float q01 = lattice_hash(seed, ix, next(iy));
    const float q11 = lattice_hash(seed, next(ix), next(iy));
    return blend(q00, q10, q01, q11, smooth(fx), smooth(fy));
}

float periodic_noise(float x, float y, std::int32_t period, std::uint32_t seed) {
    const std::int32_t ix = engine::saturating_cast<std::int32_t>(std::floor(x));
    const std::int32_t iy = engine::saturating_cast<std::int32_t>(std::floor(y));
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    // Both corners are wrapped separately so the pattern joins up: with period 4, x = 3.5 blends
    // lattice columns 3 and 0.
    const std::int32_t x0 = rem_euclid(ix, period), x1 = rem_euclid(next(ix), period);
    const std::int32_t y0 = rem_euclid(iy, period), y1 = rem_euclid(next(iy), period);
    const float q00 = lattice_hash(seed, x0, y0);
    const float q10 = lattice_hash(seed, x1, y0);
    const float q01 = lattice_hash(seed, x0, y1);
    const float q11 = lattice_hash(seed, x1, y1);
    return blend(q00, q10, q01, q11, smooth(fx), smooth(fy));
}

Rgba dithered(std::span<const Rgb> palette, float t, std::uint32_t x, std::uint32_t y) {
    engine::ensure(!palette.empty(), "a dithered palette has entries");
    constexpr float kThreshold[4] = {0.0f, 0.5f, 0.75f, 0.25f};
    const float b = kThreshold[(y & 1u) * 2 + (x & 1u)];
    const float n1 = static_cast<float>(palette.size() - 1);
    // The four thresholds average 0.375, so the 2 by 2 pattern shifts the position evenly up and
    // down, by at most 0.3375. With four entries and t = 0.5 the position 1.5 becomes 1.16, 1.61,
    // 1.84 or 1.39, giving entries 1 and 2 in equal parts.
    const float v = std::round((b - 0.375f) * 0.9f + t * n1);
    const std::int64_t top = static_cast<std::int64_t>(palette.size()) - 1;
    const std::int64_t i = std::min(top, std::max<std::int64_t>(0, engine::saturating_cast<std::int64_t>(v)));
    const Rgb& c = palette[static_cast<std::size_t>(i)];
    return {c[0], c[1], c[2], 255};
}

// A point is outside once it lies left of one edge and right of another, so either winding works.
// Points on an edge count as inside, and an empty polygon contains every point.
bool inside_convex(float px, float py, std::span<const Point> polygon) {
    bool positive = false, negative = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i == 0 ? n - 1 : i - 1];
        const Point& b = polygon[i];
        const float c = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        if (c > 0.0f) positive = true;
        if (c < 0.0f) negative = true;
    }
    return !(positive && negative);
}

Rgba shade_pick(float v, std::span<const Rgb> palette, std::uint32_t column, std::uint32_t row) {
    engine::ensure(!palette.empty(), "a shading palette has entries");
    const std::size_t top = palette.size() - 1;
    // fmax drops a NaN, so that too ends up at the first entry.
    return shade_at_position(std::fmin(1.0f, std::fmax(0.0f, v)) * static_cast<float>(top), palette, column, row);
}

Rgba shade_at_position(float t, std::span<const Rgb> palette, std::uint32_t column, std::uint32_t row) {
    engine::ensure(!palette.empty(), "a shading palette has entries");
    const std::size_t top = palette.size() - 1;
    std::size_t index = 0;
    // Near the middle between two entries the pixels alternate in a checkerboard: 1.55 gives entry
    // 1 or 2 by column + row, while 1.3 gives plain 1.
    if (std::fabs((t - std::trunc(t)) - 0.5f) < 0.1f) {
        index = engine::saturating_cast<std::size_t>(std::floor(t)) + ((column + row) & 1u);
    } else {
        index = engine::saturating_cast<std::size_t>(std::round(t));
    }
    const Rgb& c = palette[std::min(index, top)];
    return {c[0], c[1], c[2], 255};
}

bool stair_corner(std::uint32_t x, std::uint32_t y, std::span<const std::uint8_t> a,
                  std::span<const std::uint8_t> b) {
    // The callbacks below index the spans unchecked, so the sizes are tested here.
    engine::ensure(a.size() >= kGridCells && b.size() >= kGridCells, "stair grids hold 128 by 128 cells");
    return stair_corner(
        x, y, [&](std::uint32_t i) { return a[i] == 1; }, [&](std::uint32_t i) { return b[i] == 0; });
}

std::optional<Rgba> capture_area_pixel(const CaptureEdges& edges, float k, std::span<const Rgb, 4> palette,
                                       float s, float dx, float dy, std::uint32_t column, std::uint32_t row) {
    if (std::fabs(dx) / 42.0f + std::fabs(dy) / 22.0f > 0.985f) return std::nullopt;
    const float u = dx / 42.0f;
    const float v = dy / 22.0f;
    // m becomes the scaled distance to the nearest edge that is switched on. With k = 20 and u = v
    // = -0.45 the upper left edge gives 2, the second border band. With no edges on, m stays huge
    // and just the inner pattern is drawn.
    float m = std::numeric_limits<float>::max();
    if (edges.upper_left) m = std::fmin(m, ((u + v) + 1.0f) * k);
    if (edges.upper_right) m = std::fmin(m, (v + (1.0f - u)) * k);
    if (edges.lower_right) m = std::fmin(m, ((1.0f - u) - v) * k);
    if (edges.lower_left) m = std::fmin(m, ((u + 1.0f) - v) * k);
    const auto with_alpha = [](const Rgb& rgb, std::uint8_t alpha) { return Rgba{rgb[0], rgb[1], rgb[2], alpha}; };
    if (m < 1.4f) return with_alpha(palette[0], 255);
    if (m < 4.0f) return with_alpha(s > 0.5f ? palette[3] : palette[2], 255);
    // Pixels of this band that miss the checkerboard fall through to the inner pattern.
    if (m < 7.0f && (row + column) % 2 == 0)
        return with_alpha(palette[2], engine::saturating_cast<std::uint8_t>(
                                          std::fmin(255.0f, std::fmax(0.0f, s * 90.0f + 60.0f))));
    const bool dot = (column % 8 == 0 && row % 4 == 0) || (column % 8 == 4 && row % 4 == 2);
    return dot ? with_alpha(palette[3], 140) : with_alpha(palette[2], 72);
}

}  // namespace zorv_art
