/*
 * Keeps a picture either plain, as four bytes a pixel in `rgba`, or packed, as `runs` that leave
 * clear pixels out, and answers the same questions about both. pack() goes from the first form to
 * the second when that at least halves the bytes. Readers choose their path by is_packed(), and
 * the packed path goes through walk, which checks each run against the picture's size and the
 * bytes left before handing it on.
 */
#include "engine/assets.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/check.hpp"

namespace engine {

namespace {

// Packed runs: a count of transparent black pixels, a count of pixels given in full, then their
// bytes; the counts are little-endian base-128. Full runs never cross a row, so the bounds can
// be read off them; transparent runs may.
void put_count(std::vector<std::uint8_t>& out, std::size_t n) {
    // Seven bits a byte, the lowest first, with the top bit set while more follow: 300 becomes AC
    // 02.
    while (n >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(n));
}

// False when the runs end early or a count does not fit.
bool take_count(std::span<const std::uint8_t> in, std::size_t& at, std::size_t& n) {
    n = 0;
    // Ten bytes at most, at shifts 0 to 63; if the tenth still announces another, the count is
    // refused.
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= in.size()) return false;
        const std::uint8_t b = in[at++];
        n |= std::size_t{b & 0x7fu} << shift;
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

// All four bytes must be zero. A transparent pixel with colour left in it is not clear, so packing
// keeps its colour.
bool is_clear(const std::uint8_t* px) {
    std::uint32_t v = 0;
    std::memcpy(&v, px, 4);
    return v == 0;
}

// Calls full(first pixel, count, bytes) for every run of pixels in full, in order; false when
// the runs do not cover exactly `pixels` pixels.
template <class F>
bool walk(std::span<const std::uint8_t> runs, std::size_t pixels, F&& full) {
    std::size_t at = 0, done = 0;
    while (at < runs.size()) {
        std::size_t skip = 0, copy = 0;
        if (!take_count(runs, at, skip) || !take_count(runs, at, copy)) return false;
        // Compared with what remains, since `done + skip` could overflow on a huge count; `done`
        // never exceeds `pixels`, so the subtraction cannot wrap. The byte check below divides for
        // the same reason.
        if (skip > pixels - done) return false;
        done += skip;
        if (copy > pixels - done || copy > (runs.size() - at) / 4) return false;
        // Runs are handed on as they are read, so the callback may already have seen some when a
        // later one makes walk return false.
        if (copy > 0) full(done, copy, runs.data() + at);
        done += copy;
        at += copy * 4;
    }
    return done == pixels;
}

std::size_t pixel_count(const Image& image) { return std::size_t{image.width} * std::size_t{image.height}; }

}  // namespace

Image Image::filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                    std::uint8_t b, std::uint8_t a) {
    // Widened before multiplying, so the product is not cut to 32 bits.
    const std::size_t pixels = std::size_t{width} * std::size_t{height};
    ensure(pixels <= std::numeric_limits<std::size_t>::max() / 4, "the picture is too large");
    Image image{width, height, {}, {}};
    image.rgba.reserve(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        image.rgba.insert(image.rgba.end(), {r, g, b, a});
    }
    return image;
}

void Image::pack() {
    // Packing twice does nothing, and a picture whose bytes do not match its size is left alone,
    // since the loops below index by width and height.
    if (is_packed() || rgba.empty() || !is_consistent()) return;
    std::vector<std::uint8_t> out;
    const std::size_t budget = rgba.size() / 2;
    const std::uint8_t* px = rgba.data();
    // Not reset at the end of a row, which is how a transparent run crosses rows.
    std::size_t skip = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = px + std::size_t{y} * width * 4;
        std::uint32_t x = 0;
        while (x < width) {
            // Clear pixels four at a time: they are most of a packed picture.
            const std::uint32_t from = x;
            // Stops with x at the start of the first group holding a pixel that is not clear, or
            // with fewer than four pixels left in the row; the loop after it finishes singly. In a
            // clear row of 10 it covers 0 to 7 and leaves 8 and 9.
            for (std::uint64_t a = 0, b = 0; x + 4 <= width; x += 4) {
                std::memcpy(&a, row + std::size_t{x} * 4, 8);
                std::memcpy(&b, row + std::size_t{x} * 4 + 8, 8);
                if ((a | b) != 0) break;
            }
            while (x < width && is_clear(row + std::size_t{x} * 4)) ++x;
            skip += x - from;
            if (x == width) break;
            std::uint32_t end = x + 1;
            while (end < width && !is_clear(row + std::size_t{end} * 4)) ++end;
            put_count(out, skip);
            put_count(out, end - x);
            out.insert(out.end(), row + std::size_t{x} * 4, row + std::size_t{end} * 4);
            // Nothing of the picture has been changed yet, so giving up here or below needs no
            // undoing.
            if (out.size() > budget) return;  // does not pay: stays plain
            skip = 0;
            x = end;
        }
    }
    // Clear pixels at the end need a closing pair with no full pixels, because walk demands that
    // every pixel is covered. A clear picture of 100 by 100 packs into three bytes: 90 4E for
    // 10000, then 00.
    if (skip > 0 || out.empty()) {
        put_count(out, skip);
        put_count(out, 0);
    }
    if (out.size() > budget) return;
    out.shrink_to_fit();
    runs = std::move(out);
    std::vector<std::uint8_t>().swap(rgba);  // `rgba = {}` would keep the capacity
}

// The span points into `rgba` when plain and into `scratch` when packed, so it lasts only while
// both stay unchanged.
std::span<const std::uint8_t> Image::pixels(std::vector<std::uint8_t>& scratch) const {
    if (!is_packed()) return rgba;
    const std::size_t n = pixel_count(*this);
    // walk reports full runs only; the zeros set here are the clear pixels.
    scratch.assign(n * 4, 0);
    const bool whole = walk(runs, n, [&](std::size_t first, std::size_t count, const std::uint8_t* bytes) {
        std::memcpy(scratch.data() + first * 4, bytes, count * 4);
    });
    ensure(whole, "packed picture runs cover the picture");
    return scratch;
}

std::vector<std::uint8_t> Image::pixels() const {
    std::vector<std::uint8_t> scratch;
    const auto bytes = pixels(scratch);
    if (!is_packed()) return {bytes.begin(), bytes.end()};
    // A packed picture was unpacked into `scratch`, which is already the result; a plain one left
    // it empty and is copied above.
    return scratch;
}

std::span<const std::uint8_t> Image::pixels_within(Bounds area, std::vector<std::uint8_t>& scratch) const {
    ensure(area.x0 <= area.x1 && area.x1 <= width && area.y0 <= area.y1 && area.y1 <= height,
           "the area lies inside the picture");
    // The area is half-open, and its rows lie in `scratch` without gaps, w pixels each.
    const std::size_t w = area.x1 - area.x0, h = area.y1 - area.y0;
    scratch.assign(w * h * 4, 0);
    if (w == 0 || h == 0) return scratch;
    // Copies the part of a row's pixels x to x + count that lies in the area.
    const auto put = [&](std::uint32_t x, std::uint32_t y, std::size_t count, const std::uint8_t* bytes) {
        if (y < area.y0 || y >= area.y1) return;
        // Both ends are picture columns. A run over 2 to 10 and an area over 4 to 8 give 4 and 8,
        // so the copy skips the run's first two pixels.
        const std::size_t from = std::max<std::size_t>(x, area.x0), to = std::min<std::size_t>(x + count, area.x1);
        if (from >= to) return;
        std::memcpy(scratch.data() + ((y - area.y0) * w + (from - area.x0)) * 4, bytes + (from - x) * 4,
                    (to - from) * 4);
    };
    if (!is_packed()) {
        ensure(is_consistent(), "image bytes match its size");
        for (std::uint32_t y = area.y0; y < area.y1; ++y) put(0, y, width, rgba.data() + std::size_t{y} * width * 4);
        return scratch;
    }
    const auto rows = [&](std::size_t first, std::size_t count, const std::uint8_t* bytes) {
        // walk does not look at rows, so a run is cut at each row's end here before `put` places
        // it.
        while (count > 0) {
            const auto y = static_cast<std::uint32_t>(first / width), x = static_cast<std::uint32_t>(first % width);
            const std::size_t in_row = std::min<std::size_t>(count, width - x);
            put(x, y, in_row, bytes);
            first += in_row;
            count -= in_row;
            bytes += in_row * 4;
        }
    };
    ensure(walk(runs, pixel_count(*this), rows), "packed picture runs cover the picture");
    return scratch;
}

Image::Bounds Image::bounds() const {
    // Starts inside out, so that the first `add` sets all four sides; if nothing is added,
    // Bounds{} is returned.
    Bounds b{width, height, 0, 0};
    const auto add = [&](std::uint32_t x0, std::uint32_t x1, std::uint32_t y) {
        b.x0 = std::min(b.x0, x0);
        b.x1 = std::max(b.x1, x1);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y + 1);
    };
    if (is_packed()) {
        walk(runs, pixel_count(*this), [&](std::size_t first, std::size_t count, const std::uint8_t*) {
            const auto y = static_cast<std::uint32_t>(first / width), x = static_cast<std::uint32_t>(first % width);
            // Only the ends of a run matter, with no pixel read. This relies on a full run staying
            // within its row, as pack() writes them.
            add(x, x + static_cast<std::uint32_t>(count), y);
        });
    } else if (is_consistent()) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = rgba.data() + std::size_t{y} * width * 4;
            // x0 still at width after the scan means that the row is clear.
            std::uint32_t x0 = width, x1 = 0;
            for (std::uint32_t x = 0; x < width; ++x)
                if (!is_clear(row + std::size_t{x} * 4)) {
                    x0 = std::min(x0, x);
                    x1 = x + 1;
                }
            if (x0 < x1) add(x0, x1, y);
        }
    }
    return b.is_empty() ? Bounds{} : b;
}

bool Image::is_consistent() const {
    if (!is_packed()) return rgba.size() == pixel_count(*this) * 4;
    // The callback does nothing; only walk's verdict on the counts is wanted, at a cost that grows
    // with the runs and not the pixels.
    return walk(runs, pixel_count(*this), [](std::size_t, std::size_t, const std::uint8_t*) {});
}

bool operator==(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return false;
    if (!a.is_packed() && !b.is_packed()) return a.rgba == b.rgba;
    // With either one packed, both are brought to plain bytes, so a picture equals its packed
    // self.
    return a.pixels() == b.pixels();
}

}  // namespace engine
