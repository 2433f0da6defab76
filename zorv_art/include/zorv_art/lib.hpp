#pragma once
// The picture value every art generator returns, and the small numeric helpers shared by the
// whole art library: the lattice hash and the noise built on it, ordered dithering, the
// convex-polygon test, the board-cell renderer, stair-step corners, contour distances, the
// shading pick and the 128 by 128 sample grid that robots and creatures are drawn on.
//
// Everything here is single precision, evaluated in the order written: the pictures depend
// on the exact results, so never reorder a formula or widen it to double.

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <engine/check.hpp>
#include <engine/saturate.hpp>

namespace zorv_art {

using Rgb = std::array<std::uint8_t, 3>;
using Rgba = std::array<std::uint8_t, 4>;

struct Point {
    float x = 0, y = 0;
};

// RGBA8, straight alpha, rows from the top; pixel (x, y) starts at byte (y * width + x) * 4.
struct Image {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool wrap = false;  // drawn repeated (the engine texture then tiles)

    // A transparent picture of the given size.
    static Image blank(std::uint32_t width, std::uint32_t height);

    bool is_blank() const;                                 // every alpha byte is 0
    Rgba at(std::uint32_t x, std::uint32_t y) const;       // the pixel; outside the picture stops
    void set(std::uint32_t x, std::uint32_t y, Rgba rgba); // writes a whole pixel

    friend bool operator==(const Image&, const Image&) = default;
};

// Two-layer art: the body is drawn unchanged, the accent holds greys tinted when drawn.
struct Layers {
    Image body;
    Image accent;
    friend bool operator==(const Layers&, const Layers&) = default;
};

inline constexpr Rgba kOutline = {12, 38, 22, 255};
inline constexpr Rgba kGroundShadow = {12, 32, 22, 110};

// Shared palettes, dark to light.
inline constexpr Rgb TRIM[] = {{116, 60, 20}, {180, 96, 22}, {228, 134, 36}, {250, 186, 76}};
inline constexpr Rgb GRANITE[] = {{48, 52, 50}, {82, 86, 82}, {124, 126, 120}, {172, 170, 162}, {222, 218, 206}};
inline constexpr Rgb TINT[] = {{124, 124, 124}, {168, 168, 168}, {214, 214, 214}, {248, 248, 248}};
inline constexpr Rgb OAK[] = {{62, 34, 20}, {104, 60, 30}, {146, 90, 44}, {186, 126, 66}};
inline constexpr Rgb GOLD[] = {{176, 120, 18}, {226, 172, 34}, {252, 220, 84}, {255, 248, 196}};
inline constexpr Rgb KHAKI[] = {{106, 102, 58}, {170, 162, 106}, {212, 204, 148}, {246, 238, 196}};
inline constexpr Rgb COBALT[] = {{18, 48, 112}, {30, 86, 176}, {52, 132, 226}, {110, 186, 248}, {214, 240, 255}};

// The lattice hash: a value in [0, 1) per seed and integer lattice point, in wrapping 32-bit
// words (negative coordinates hash as their two's-complement patterns).
constexpr float lattice_hash(std::uint32_t seed, std::int32_t ix, std::int32_t iy) {
    std::uint32_t h = (seed * 0x9E3779B9u) ^ (static_cast<std::uint32_t>(ix) * 668265261u) ^
                      (static_cast<std::uint32_t>(iy) * 374761393u);
    h ^= h >> 15;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return static_cast<float>(h & 0xFFFFu) * (1.0f / 65536.0f);
}

// Smooth value noise over the lattice hash, in [0, 1).
float value_noise(float x, float y, std::uint32_t seed);

// Value noise that repeats every `period` units in x and y. A zero period stops the program.
float periodic_noise(float x, float y, std::int32_t period, std::uint32_t seed);

// Ordered 2 by 2 dithering along a palette ramp: t = 0 the first entry, t = 1 the last.
Rgba dithered(std::span<const Rgb> palette, float t, std::uint32_t x, std::uint32_t y);

// Whether a point lies in a convex polygon (either winding); points on an edge are inside.
bool inside_convex(float px, float py, std::span<const Point> polygon);

// The shading pick of item and board-object pictures: a palette entry for a value in [0, 1],
// with a checkerboard of two neighbours where the value falls midway between them.
Rgba shade_pick(float v, std::span<const Rgb> palette, std::uint32_t column, std::uint32_t row);

// The same pick for a value that is already a palette position (0 the first entry, n - 1 the
// last), without the clamping.
Rgba shade_at_position(float t, std::span<const Rgb> palette, std::uint32_t column, std::uint32_t row);

// Renders one 88 by 44 board cell: rule(dx, dy, column, row) -> std::optional<Rgba>, with
// dx, dy the pixel centre's offset from the cell centre.
template <class Rule>
Image cell_pixels(Rule&& rule) {
    Image image = Image::blank(88, 44);
    for (std::uint32_t r = 0; r < 44; ++r) {
        for (std::uint32_t c = 0; c < 88; ++c) {
            const float dx = (static_cast<float>(c) + 0.5f) - 44.0f;
            const float dy = (static_cast<float>(r) + 0.5f) - 22.0f;
            if (const std::optional<Rgba> colour = rule(dx, dy, c, r)) image.set(c, r, *colour);
        }
    }
    return image;
}

// Which sides of a capture-area cell border cells outside the area.
struct CaptureEdges {
    bool upper_left = false, upper_right = false, lower_right = false, lower_left = false;
};

// The capture-area tile rule for cell_pixels: a border line along the flagged sides, a band
// that flashes with the pulse s (0..1), a stippled fade, then the dotted interior. k scales
// normalised diamond distances to pixels; palette entry 1 is not used.
std::optional<Rgba> capture_area_pixel(const CaptureEdges& edges, float k, std::span<const Rgb, 4> palette,
                                       float s, float dx, float dy, std::uint32_t column, std::uint32_t row);

// A picture drawn from parts: part_at(x, y) -> std::optional<int> at pixel centres
// (column + 0.5, row + 0.5). A part pixel touching (4-neighbourhood, neighbours outside the
// picture classified too) no part or a higher-numbered part is outline; otherwise
// fill(part, column, row, x, y) -> Rgba colours it. Empty pixels are transparent, or the
// ground shadow where in_shadow(x, y) holds.
template <class PartAt, class Fill, class InShadow>
Image part_picture(std::uint32_t width, std::uint32_t height, PartAt&& part_at, Fill&& fill,
                   InShadow&& in_shadow) {
    Image image = Image::blank(width, height);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const float x = static_cast<float>(column) + 0.5f;
            const float y = static_cast<float>(row) + 0.5f;
            const std::optional<int> part = part_at(x, y);
            if (!part) {
                if (in_shadow(x, y)) image.set(column, row, kGroundShadow);
                continue;
            }
            const std::optional<int> around[] = {part_at(x - 1.0f, y), part_at(x + 1.0f, y),
                                                 part_at(x, y - 1.0f), part_at(x, y + 1.0f)};
            bool edge = false;
            for (const auto& n : around) edge = edge || !n || *n > *part;
            image.set(column, row, edge ? kOutline : fill(*part, column, row, x, y));
        }
    }
    return image;
}

template <class PartAt, class Fill>
Image part_picture(std::uint32_t width, std::uint32_t height, PartAt&& part_at, Fill&& fill) {
    return part_picture(width, height, part_at, fill, [](float, float) { return false; });
}

inline constexpr std::uint32_t kGridSide = 128;
inline constexpr std::uint32_t kGridCells = kGridSide * kGridSide;

// The corner cell of a one-cell stair step on a 128 by 128 grid: one pair of neighbours
// (right and down, right and up, left and down, left and up, in that order) is marked and the
// two opposite neighbours are clear. marked(i) and clear(i) take a cell index; a neighbour
// outside the grid is never marked and always clear.
template <class Marked, class Clear>
    requires std::predicate<Marked&, std::uint32_t> && std::predicate<Clear&, std::uint32_t>
bool stair_corner(std::uint32_t x, std::uint32_t y, Marked&& marked, Clear&& clear) {
    const auto at = [&](std::int64_t cx, std::int64_t cy, auto&& test, bool outside) {
        if (cx < 0 || cy < 0 || cx >= kGridSide || cy >= kGridSide) return outside;
        return static_cast<bool>(test(static_cast<std::uint32_t>(cy * kGridSide + cx)));
    };
    const std::int64_t sx = x, sy = y;
    const auto m = [&](std::int64_t cx, std::int64_t cy) { return at(cx, cy, marked, false); };
    const auto c = [&](std::int64_t cx, std::int64_t cy) { return at(cx, cy, clear, true); };
    const std::int64_t r = sx + 1, l = sx - 1, d = sy + 1, u = sy - 1;
    if (m(r, sy) && m(sx, d) && c(l, sy) && c(sx, u)) return true;
    if (m(r, sy) && m(sx, u) && c(l, sy) && c(sx, d)) return true;
    if (m(l, sy) && m(sx, d) && c(r, sy) && c(sx, u)) return true;
    return m(l, sy) && m(sx, u) && c(r, sy) && c(sx, d);
}

// The byte-grid form: marked in `a` means value 1, clear in `b` means value 0.
bool stair_corner(std::uint32_t x, std::uint32_t y, std::span<const std::uint8_t> a,
                  std::span<const std::uint8_t> b);

// Distance in pixels from (x, y) to the line where field(x, y) crosses 0.5, from one-pixel
// forward differences.
template <class Field>
float contour(Field&& field, float x, float y) {
    const float n = field(x, y);
    const float nx = field(x + 1.0f, y);
    const float ny = field(x, y + 1.0f);
    const float gx = nx - n;
    const float gy = ny - n;
    const float g = std::sqrt(gx * gx + gy * gy);
    return std::fabs(n - 0.5f) / std::fmax(g, 0.002f);
}

// One cell of the 128 by 128 sample grid.
struct LayerSample {
    enum Tag : std::uint8_t { Body = 0, Accent = 1, Empty = 2 };
    std::uint8_t tag = Empty;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const LayerSample&, const LayerSample&) = default;
};
static_assert(sizeof(LayerSample) == 5);

// Turns a sample grid into 256 by 256 body and accent pictures, each sample a 2 by 2 block
// of one layer. sample(i) is called once per cell index, 0 to 16383 in order, before any
// pixel is written.
template <class Sample>
Layers creature_layers(Sample&& sample) {
    std::vector<LayerSample> grid;
    grid.reserve(kGridCells);
    for (std::uint32_t i = 0; i < kGridCells; ++i) grid.push_back(sample(i));
    Layers layers{Image::blank(256, 256), Image::blank(256, 256)};
    for (std::uint32_t row = 0; row < 256; ++row) {
        for (std::uint32_t col = 0; col < 256; ++col) {
            const LayerSample& s = grid[(row / 2) * kGridSide + col / 2];
            engine::ensure(s.tag <= LayerSample::Empty, "a layer sample has a known tag");
            if (s.tag == LayerSample::Empty) continue;
            Image& layer = s.tag == LayerSample::Accent ? layers.accent : layers.body;
            layer.set(col, row, {s.r, s.g, s.b, s.a});
        }
    }
    return layers;
}

}  // namespace zorv_art
