#pragma once
// What the four lowland pictures share: 384 by 192 pixels that tile seamlessly, periodic
// noise, prop positions wrapped onto the picture, and props drawn in order of their y.

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <vector>

#include "terrain/paint.hpp"
#include "zorv_art/lib.hpp"

namespace zorv_art::lowland {

inline constexpr std::uint32_t kWidth = 384;
inline constexpr std::uint32_t kHeight = 192;

inline float periodic(float x, float y, std::int32_t period, std::uint32_t seed) {
    return periodic_noise(x, y, period, seed);
}

// Writes a colour at a position in f32, wrapped to the picture: a prop that crosses an edge
// continues at the opposite one.
inline void put(Image& image, float px, float py, Rgba c) {
    const std::int64_t x = engine::saturating_cast<std::int64_t>(std::floor(px));
    const std::int64_t y = engine::saturating_cast<std::int64_t>(std::floor(py));
    const auto wrap = [](std::int64_t v, std::int64_t n) { return static_cast<std::uint32_t>(((v % n) + n) % n); };
    image.set(wrap(x, kWidth), wrap(y, kHeight), c);
}

// Lower props are drawn over higher ones; ties keep the site order.
template <class Prop>
void sort_by_y(std::vector<Prop>& props) {
    std::stable_sort(props.begin(), props.end(),
                     [](const Prop& a, const Prop& b) { return std::strong_order(a.y, b.y) < 0; });
}

// The staggered grid of prop sites, 16 rows by 24 columns: visit(l, k, pn) with the site's
// column l, row k and its periodic noise value pn.
template <class Visit>
void each_site(std::uint32_t seed, Visit&& visit) {
    for (std::int64_t k = 0; k < 16; ++k)
        for (std::int64_t l = 0; l < 24; ++l)
            visit(l, k, periodic(static_cast<float>(l) * 0.25f, static_cast<float>(k) * 0.375f, 6, seed));
}

// The foot of a cinder cone, dead tree or pine at site (l, k): jittered inside its 16 by 12
// pixel cell, odd rows 8 pixels to the right, on whole pixels.
inline Point site_foot(std::uint32_t seed_x, std::uint32_t seed_y, std::int64_t l, std::int64_t k) {
    float x = 8.0f * paint::hash(seed_x, l, k) + 16.0f * static_cast<float>(l);
    if (k % 2 == 1) x = x + 8.0f;
    const float y = 6.0f * paint::hash(seed_y, l, k) + 12.0f * static_cast<float>(k) + 10.0f;
    return {std::floor(x), std::floor(y)};
}

// Every pixel of the picture from a ground rule ground(x, y) -> Rgba.
template <class Ground>
Image ground_picture(Ground&& ground) {
    Image image = Image::blank(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) image.set(x, y, ground(x, y));
    return image;
}

}  // namespace zorv_art::lowland
