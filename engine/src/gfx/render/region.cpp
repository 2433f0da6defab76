/*
 * Holds a set of pixels as a pixman region built inside the object's own bytes, and turns such
 * sets into short lists of rectangles to draw. The constructors create the pixman value in place,
 * and the other members reach it through get(), so it must stay initialised until the destructor,
 * even after a move. Set operations go straight to pixman, with failed allocations checked. Going
 * the other way, snapped marks tiles on a grid and makes a region of their runs, rectangles merges
 * pixman's rows into taller rectangles, and collapsed joins those further until few are left.
 */
#include "gfx/render/region.hpp"

#include <pixman.h>

#include <algorithm>
#include <new>

#include "engine/check.hpp"

namespace engine::render {

namespace {

// The header sizes the storage by hand; were pixman's struct larger or more strictly aligned,
// creating it there would write past region_ or misalign it.
static_assert(sizeof(pixman_region32_t) == 4 * sizeof(std::int32_t) + sizeof(void*));
static_assert(alignof(pixman_region32_t) <= alignof(void*));

// pixman reports a failed allocation by leaving the region broken; nothing could use it.
void ensure_held(pixman_bool_t ok) { ensure(ok != 0, "a region's rectangles could not be allocated"); }

// Right and bottom edges are exclusive, so equal edges hold nothing. Neither do crossed ones,
// which come from intersecting rectangles that lie apart.
bool holds_pixels(const PixelRect& r) { return r.x1 > r.x0 && r.y1 > r.y0; }

pixman_box32_t box_of(const PixelRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

PixelRect rect_of(const pixman_box32_t& b) { return {b.x1, b.y1, b.x2, b.y2}; }

// Widened before the product: 70000 by 70000 pixels is 4.9 billion, too much for an int.
std::int64_t area_of(const PixelRect& r) { return std::int64_t{r.x1 - r.x0} * std::int64_t{r.y1 - r.y0}; }

// Division in C++ rounds towards zero, which would put pixel -1 in tile 0; here floor_div(-1, 32)
// is 0 - 1 = -1.
int floor_div(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// For 33 and 32: floor_div(-33, 32) is -2, so the result is 2, the tile edge at or after the
// pixel.
int ceil_div(int a, int b) { return -floor_div(-a, b); }

// The steps of the collapse, in pixels between two rectangles joined (see collapsed).
constexpr int kGatherSteps[] = {0, 32, 128, 512};

}  // namespace

pixman_region32* Region::get() { return std::launder(reinterpret_cast<pixman_region32_t*>(region_)); }

const pixman_region32* Region::get() const {
    return std::launder(reinterpret_cast<const pixman_region32_t*>(region_));
}

Region::Region() { pixman_region32_init(new (region_) pixman_region32_t); }

Region::Region(const PixelRect& rect) {
    auto* region = new (region_) pixman_region32_t;
    // pixman takes the size as unsigned, so crossed edges would turn into a huge width.
    if (holds_pixels(rect))
        pixman_region32_init_rect(region, rect.x0, rect.y0, static_cast<unsigned>(rect.x1 - rect.x0),
                                  static_cast<unsigned>(rect.y1 - rect.y0));
    else
        pixman_region32_init(region);
}

Region::Region(std::span<const PixelRect> rects) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const PixelRect& r : rects)
        if (holds_pixels(r)) boxes.push_back(box_of(r));
    ensure_held(pixman_region32_init_rects(new (region_) pixman_region32_t, boxes.data(), static_cast<int>(boxes.size())));
}

Region::~Region() { pixman_region32_fini(get()); }

// Starts as an empty region because pixman's copy needs an initialised destination, whose old data
// it may free.
Region::Region(const Region& other) : Region() { ensure_held(pixman_region32_copy(get(), other.get())); }

// The region's data is the heap block it owns, pixman's shared empty one, or none for a single
// rectangle: it moves with the bytes.
Region::Region(Region&& other) noexcept {
    // Copies only the struct, so for a moment both regions point at the same data; initialising
    // the other again leaves one owner to free it.
    new (region_) pixman_region32_t(*other.get());
    pixman_region32_init(other.get());
}

Region& Region::operator=(const Region& other) {
    if (this != &other) ensure_held(pixman_region32_copy(get(), other.get()));
    return *this;
}

Region& Region::operator=(Region&& other) noexcept {
    // Without this test a self-move would free the block and then go on using it.
    if (this == &other) return *this;
    pixman_region32_fini(get());
    *get() = *other.get();
    pixman_region32_init(other.get());
    return *this;
}

Region& Region::operator|=(const Region& other) {
    // pixman allows the destination to be one of the sources, here and in the two operations
    // below.
    ensure_held(pixman_region32_union(get(), get(), other.get()));
    return *this;
}

Region& Region::operator&=(const Region& other) {
    ensure_held(pixman_region32_intersect(get(), get(), other.get()));
    return *this;
}

Region& Region::operator-=(const Region& other) {
    ensure_held(pixman_region32_subtract(get(), get(), other.get()));
    return *this;
}

bool operator==(const Region& a, const Region& b) { return pixman_region32_equal(a.get(), b.get()) != 0; }

void Region::translate(int dx, int dy) { pixman_region32_translate(get(), dx, dy); }

bool Region::empty() const { return pixman_region32_not_empty(get()) == 0; }

PixelRect Region::bounds() const {
    if (empty()) return {0, 0, 0, 0};
    return rect_of(*pixman_region32_extents(get()));
}

std::int64_t Region::area() const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(get(), &n);
    // pixman's boxes never overlap, so the plain sum counts each pixel once.
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += area_of(rect_of(boxes[i]));
    return sum;
}

std::int64_t Region::area_within(const PixelRect& rect) const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(get(), &n);
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const PixelRect b = rect_of(boxes[i]);
        const PixelRect both{std::max(b.x0, rect.x0), std::max(b.y0, rect.y0), std::min(b.x1, rect.x1),
                             std::min(b.y1, rect.y1)};
        // The test must come before the area: a box apart in both directions has two negative
        // sides, and -5 by -5 would add 25 pixels.
        if (holds_pixels(both)) sum += area_of(both);
    }
    return sum;
}

// Walks the boxes one row at a time and grows a rectangle of the row above where a span has the
// same columns. Columns 0 to 20 in rows 0 to 10, then columns 0 to 20 and 40 to 50 in rows 10 to
// 30, give {0, 0, 20, 30} and {40, 10, 50, 30}.
std::vector<PixelRect> Region::rectangles() const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(get(), &n);
    std::vector<PixelRect> out;
    // pixman's rows (bands) hold the same spans from top to bottom; the rectangles of the row
    // above, by span, left to right, so that a span going on below grows its rectangle.
    std::vector<std::size_t> above, now;
    int above_ends = 0;
    for (int i = 0; i < n;) {
        const int y0 = boxes[i].y1, y1 = boxes[i].y2;
        // After a gap between rows nothing may be continued, or a rectangle would cover the gap.
        if (y0 != above_ends) above.clear();
        now.clear();
        std::size_t next = 0;  // the first span above not left of this one
        for (; i < n && boxes[i].y1 == y0; ++i) {
            const PixelRect span = rect_of(boxes[i]);
            while (next < above.size() && out[above[next]].x0 < span.x0) ++next;
            // Both edges have to match; a wider or narrower span starts a rectangle of its own.
            if (next < above.size() && out[above[next]].x0 == span.x0 && out[above[next]].x1 == span.x1) {
                out[above[next]].y1 = y1;
                now.push_back(above[next]);
            } else {
                now.push_back(out.size());
                out.push_back(span);
            }
        }
        std::swap(above, now);
        above_ends = y1;
    }
    return out;
}

// With tiles of 32, a part {30, 0, 33, 10} in a target of 100 by 100 marks columns 0 and 1 of row
// 0, which become the one run {0, 0, 64, 32}.
Region Region::snapped(std::span<const PixelRect> parts, int tile, const PixelRect& within) {
    ensure(tile > 0, "a region is snapped to tiles of no size");
    if (!holds_pixels(within)) return Region();
    // The tiles within, marked by the parts that reach them, then each row's runs of them.
    const int col0 = floor_div(within.x0, tile), row0 = floor_div(within.y0, tile);
    const int cols = ceil_div(within.x1, tile) - col0, rows = ceil_div(within.y1, tile) - row0;
    std::vector<char> marked(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    for (const PixelRect& part : parts) {
        // Cutting the part to the target first keeps the tile indexes below inside `marked`.
        const PixelRect r{std::max(part.x0, within.x0), std::max(part.y0, within.y0), std::min(part.x1, within.x1),
                          std::min(part.y1, within.y1)};
        if (!holds_pixels(r)) continue;
        for (int ty = floor_div(r.y0, tile) - row0; ty < ceil_div(r.y1, tile) - row0; ++ty)
            std::fill_n(marked.begin() + std::ptrdiff_t{ty} * cols + (floor_div(r.x0, tile) - col0),
                        ceil_div(r.x1, tile) - floor_div(r.x0, tile), char{1});
    }
    std::vector<PixelRect> runs;
    for (int ty = 0; ty < rows; ++ty) {
        const char* row = marked.data() + std::ptrdiff_t{ty} * cols;
        for (int tx = 0; tx < cols;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < cols && row[end]) ++end;
            // Tiles on the border are cut to the target: at a width of 100 the fourth column ends
            // at 100, not 128.
            runs.push_back({std::max(within.x0, (col0 + tx) * tile), std::max(within.y0, (row0 + ty) * tile),
                            std::min(within.x1, (col0 + end) * tile), std::min(within.y1, (row0 + ty + 1) * tile)});
            tx = end;
        }
    }
    return Region(runs);
}

std::vector<PixelRect> Region::collapsed(std::size_t most) const {
    std::vector<PixelRect> rects = rectangles();
    // At step 0 shared edges and corners count as near: {0, 0, 10, 10} and {10, 10, 20, 20} are
    // joined.
    const auto near = [](const PixelRect& a, const PixelRect& b, int step) {
        return a.x1 + step >= b.x0 && b.x1 + step >= a.x0 && a.y1 + step >= b.y0 && b.y1 + step >= a.y0;
    };
    // A box only grows as it joins others, so the order of the joins changes only the order of
    // the boxes left.
    for (const int step : kGatherSteps) {
        // A box that has grown may now reach one already passed over, so the passes repeat until
        // one joins nothing.
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size();) {
                    if (!near(rects[i], rects[j], step)) {
                        ++j;
                        continue;
                    }
                    const PixelRect &a = rects[i], &b = rects[j];
                    rects[i] = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                    // The last rectangle fills the gap and j stays put, since the one moved in has
                    // not been compared with i yet.
                    rects[j] = rects.back();
                    rects.pop_back();
                    joined = true;
                }
        }
        // Tested only after a step is complete, so touching rectangles are joined even if there
        // were few enough before.
        if (rects.size() <= most) return rects;
    }
    return {bounds()};
}

}  // namespace engine::render
