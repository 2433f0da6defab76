#pragma once
// A set of target pixels, as pixman keeps it: rows of spans, where the renderer's damage is
// added up, cut and snapped to tiles. A value: it copies, compares and moves as one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render.hpp"

struct pixman_region32;

namespace engine::render {

class Region {
public:
    Region();
    explicit Region(const PixelRect& rect);  // nothing of an empty rectangle
    explicit Region(std::span<const PixelRect> rects);  // their union
    ~Region();
    Region(const Region& other);
    Region(Region&& other) noexcept;  // leaves `other` empty
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;

    Region& operator|=(const Region& other);
    Region& operator&=(const Region& other);
    Region& operator-=(const Region& other);
    friend Region operator|(Region a, const Region& b) { return a |= b; }
    friend Region operator&(Region a, const Region& b) { return a &= b; }
    friend Region operator-(Region a, const Region& b) { return a -= b; }
    friend bool operator==(const Region& a, const Region& b);

    void translate(int dx, int dy);

    bool empty() const;
    PixelRect bounds() const;  // all zero when empty
    std::int64_t area() const;
    std::int64_t area_within(const PixelRect& rect) const;  // of the pixels inside `rect`
    // Disjoint rectangles that make up the region, in rows from the top, each row's spans left
    // to right, and a span joined with the span of the same columns in the row just above: a
    // wide span under a narrow one stays two rectangles.
    std::vector<PixelRect> rectangles() const;

    // The tiles of `tile` pixels, on a grid from (0, 0), that `parts` reach, cut to `within`
    // (the target): a rectangle redrawn per run of tiles costs far less than one per part. Built
    // from the parts, not their union, which many overlapping parts make costly.
    static Region snapped(std::span<const PixelRect> parts, int tile, const PixelRect& within);
    // At most `most` (at least one) disjoint rectangles covering the region: its rectangles
    // (as listed above), each joined into the bounding box of those it touches, then of those
    // within 32, 128 and 512 pixels, until few enough are left; else the bounds alone. Each
    // rectangle is drawn on its own, which costs a software rasteriser more than a few pixels
    // more.
    std::vector<PixelRect> collapsed(std::size_t most) const;

private:
    pixman_region32* get();
    const pixman_region32* get() const;
    // pixman's region32, whose type stays out of this header: its extents box and data pointer.
    alignas(void*) unsigned char region_[4 * sizeof(std::int32_t) + sizeof(void*)];
};

}  // namespace engine::render
