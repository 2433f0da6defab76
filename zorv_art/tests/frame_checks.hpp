#pragma once
// Shared checks of effect frame lists: their count and size, and walks over the drawn pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <vector>

#include "zorv_art/lib.hpp"

struct FrameShape {
    const char* name;
    std::function<std::vector<zorv_art::Image>()> make;
    std::size_t frames;
    std::uint32_t width, height;
};

// Every generator gives its number of frames, all of its size, wrap false.
inline void expect_shapes(std::span<const FrameShape> shapes) {
    for (const FrameShape& s : shapes) {
        const std::vector<zorv_art::Image> frames = s.make();
        ASSERT_EQ(frames.size(), s.frames) << s.name;
        for (const zorv_art::Image& f : frames) {
            EXPECT_EQ(f.width, s.width) << s.name;
            EXPECT_EQ(f.height, s.height) << s.name;
            EXPECT_FALSE(f.wrap) << s.name;
            EXPECT_EQ(f.pixels.size(), std::size_t{s.width} * s.height * 4) << s.name;
        }
    }
}

// The pixel centre's offset from the middle of a side of the given size.
inline float centre(std::uint32_t v, std::uint32_t size) {
    return (static_cast<float>(v) + 0.5f) - static_cast<float>(size) * 0.5f;
}

// visit(x, y, dx, dy, colour) for every pixel with a non-zero alpha.
template <class Visit>
void each_drawn(const zorv_art::Image& f, Visit&& visit) {
    for (std::uint32_t y = 0; y < f.height; ++y) {
        for (std::uint32_t x = 0; x < f.width; ++x) {
            const zorv_art::Rgba c = f.at(x, y);
            if (c[3] != 0) visit(x, y, centre(x, f.width), centre(y, f.height), c);
        }
    }
}

inline bool has(const zorv_art::Image& f, zorv_art::Rgba colour) {
    bool found = false;
    each_drawn(f, [&](auto, auto, float, float, zorv_art::Rgba c) { found = found || c == colour; });
    return found;
}

// The drawn colours, alpha included.
inline std::set<zorv_art::Rgba> colours(const zorv_art::Image& f) {
    std::set<zorv_art::Rgba> all;
    each_drawn(f, [&](auto, auto, float, float, zorv_art::Rgba c) { all.insert(c); });
    return all;
}

// The drawn colours with their alpha set to 0.
inline std::set<zorv_art::Rgba> rgb_set(const zorv_art::Image& f) {
    std::set<zorv_art::Rgba> all;
    each_drawn(f, [&](auto, auto, float, float, zorv_art::Rgba c) { all.insert({c[0], c[1], c[2], 0}); });
    return all;
}
