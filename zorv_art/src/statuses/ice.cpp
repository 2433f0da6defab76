// The ice block and its freeze and thaw animations, and the module's polyline distance.

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/statuses.hpp"

namespace zorv_art::statuses {

using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

constexpr Rgb kIce[] = {{0x46, 0x78, 0xb4}, {0x78, 0xb0, 0xdc}, {0xb0, 0xdc, 0xf4}, {0xde, 0xf4, 0xfc}, {0xff, 0xff, 0xff}};

// The top, left and right faces, in that order. ice_block tells them apart by index, and all three
// wind the same way round.
constexpr std::array<Point, 4> kFaces[] = {
    {{{48, 14}, {80, 27}, {48, 40}, {16, 27}}},
    {{{16, 27}, {48, 40}, {48, 86}, {16, 72}}},
    {{{48, 40}, {80, 27}, {80, 72}, {48, 86}}},
};

using Crack = std::array<Point, 5>;

std::array<Crack, 6> cracks() {
    std::array<Crack, 6> all{};
    for (std::int32_t j = 0; j < 6; ++j) {
        // The jitter of at most 0.4 radians is well below the spacing of about 1.05, so
        // neighbouring cracks cannot swap places.
        const float theta = kTau * static_cast<float>(j) / 6.0f + 0.4f * lattice_hash(908, j, 0);
        const float lc = 20.0f + 10.0f * lattice_hash(908, j, 1);
        const float c = engine::maths::cos(theta), s = engine::maths::sin(theta);
        for (std::int32_t k = 0; k < 5; ++k) {
            const float e = (lattice_hash(909, j, k) - 0.5f) * 3.0f;
            const float along = static_cast<float>(k) / 4.0f * lc;
            // (-s, c) is perpendicular to the crack, so e pushes each point sideways by up to 1.5.
            // The first point is pushed too, so the cracks start near (44, 54) rather than exactly
            // on it.
            all[j][k] = {44.0f + along * c + e * -s, 54.0f + along * s + e * c};
        }
    }
    return all;
}

// A diamond centred on (cx, cy) with half-axes s and 0.6s. The sine and cosine of its turn are
// kept so that they are not recomputed for each pixel.
struct Shard {
    float cx, cy, cos_a, sin_a, s;
};

// The 18 shards at time t: flown out from their homes, spun, fallen and shrunk.
std::array<Shard, 18> shards(float t) {
    std::array<Shard, 18> all{};
    for (std::int32_t k = 0; k < 18; ++k) {
        const float hx = 20.0f + 56.0f * lattice_hash(910, k, 0);
        const float hy = 18.0f + 64.0f * lattice_hash(910, k, 1);
        const float a0 = kTau * lattice_hash(910, k, 2);
        const float ox = hx - 48.0f, oy = hy - 52.0f;
        const float l = len(ox, oy);
        // A shard whose home is the centre itself has no direction to fly in. It gets zero instead
        // of a division by zero.
        const float dir_x = l == 0.0f ? 0.0f : ox / l;
        const float dir_y = l == 0.0f ? 0.0f : oy / l;
        const float cx = hx + 34.0f * t * dir_x;
        // The last term lifts the shards a little and then drops them: it is about -1.8 at t = 0.2
        // and +28 at t = 1.
        const float cy = hy + 34.0f * t * dir_y + (46.0f * (t * t) - 18.0f * t);
        const float a = a0 + 5.0f * t;
        all[k] = {cx, cy, engine::maths::cos(a), engine::maths::sin(a), 8.0f - 3.0f * t};
    }
    return all;
}

Pixel shard_pixel(const std::array<Shard, 18>& all, float t, Point p) {
    // The fade starts slowly: opacity is 96% at t = 0.2, 64% at 0.6 and 0 at 1.
    const std::uint8_t alpha = fx::alpha_of((1.0f - t * t) * 255.0f);
    // The first shard that covers the point wins, so a lower index lies on top where shards
    // overlap.
    for (const Shard& sh : all) {
        const float px = p.x - sh.cx, py = p.y - sh.cy;
        const float u = px * sh.cos_a - py * sh.sin_a;
        const float v = px * sh.sin_a + py * sh.cos_a;
        // q is 0 at the shard's middle and 1 on its edge. The outer band above 0.7 becomes a white
        // bevel, and the inside is split into a light and a dark half that turn with the shard.
        const float q = std::fabs(u) / sh.s + std::fabs(v) / (0.6f * sh.s);
        if (q >= 1.0f) continue;
        if (q > 0.7f) return Rgba{255, 255, 255, alpha};
        return fx::with_alpha(kIce[u + v < 0.0f ? 3 : 1], alpha);
    }
    return std::nullopt;
}

// Adds in int and caps at 255, since 230 + 40 would wrap round to 14 in eight bits.
std::uint8_t brighter(std::uint8_t v, int by) { return static_cast<std::uint8_t>(std::min(255, v + by)); }

}  // namespace

std::optional<float> polyline_distance(Point p, std::span<const Point> polyline) {
    return fx::polyline_distance(p, polyline);
}

// Gives the index in kFaces, or nothing outside the block. A point that two faces accept goes to
// the lower index.
std::optional<std::uint8_t> ice_face(float x, float y) {
    for (std::uint8_t k = 0; k < 3; ++k) {
        if (inside_convex(x, y, kFaces[k])) return k;
    }
    return std::nullopt;
}

std::optional<Rgba> ice_block(float x, float y) {
    const std::optional<std::uint8_t> k = ice_face(x, y);
    if (!k) return std::nullopt;
    const std::optional<std::uint8_t> around[] = {ice_face(x + 2.0f, y), ice_face(x - 2.0f, y), ice_face(x, y + 2.0f),
                                                  ice_face(x, y - 2.0f)};
    // A point inside the block with a neighbour 2 away outside it belongs to the silhouette's rim.
    if (std::ranges::any_of(around, [](const auto& n) { return !n; })) {
        if (y < 29.0f || x < 20.0f) return Rgba{255, 255, 255, 235};  // the lit upper and left rims
        return fx::with_alpha(kIce[0], 235);
    }
    // This dereferences all four neighbours, which is valid only because the rim test above has
    // returned whenever one was empty. A neighbour on another face marks an inner edge.
    if (std::ranges::any_of(around, [&](const auto& n) { return *n != *k; })) return fx::with_alpha(kIce[3], 200);
    // The height of the block's lower edge at this x: 86 in the middle, 72 at either side and 79
    // at x = 32. It has to match the lower corners in kFaces.
    const float bottom = 72.0f + 14.0f * (1.0f - std::fabs(x - 48.0f) / 32.0f);
    const float n = value_noise(x / 4.0f, 0.0f, 905);
    // A crust on the two side faces, 7 to 11 high for noise of 0 to 1. The noise depends on x
    // alone, so the crust has one clean upper edge.
    if (*k != 0 && 7.0f + 4.0f * n > bottom - y) {
        const std::int32_t ix = fx::truncated(x) / 2, iy = fx::truncated(y) / 2;
        return fx::with_alpha(kIce[lattice_hash(906, ix, iy) < 0.3f ? 3 : 4], 225);
    }
    if (*k == 0) {
        if (len(x - 38.0f, y - 24.0f) < 3.0f) return Rgba{255, 255, 255, 150};
        return fx::with_alpha(kIce[3], 130);
    }
    if (*k == 1) {
        // Lines of constant u slant, which gives the left face two oblique glints. The wider one
        // is centred on x = 23 at y = 50.
        const float u = x + 0.42f * y;
        if (y > 40.0f && (std::fabs(u - 44.0f) < 2.0f || std::fabs(u - 52.0f) < 1.0f)) return Rgba{255, 255, 255, 170};
        return fx::with_alpha(kIce[2], 100);
    }
    return fx::with_alpha(kIce[1], 120);
}

Image frozen_image() {
    return effect_frame(96, [](float, float, std::uint32_t x, std::uint32_t y) {
        const Point p = cell_point(x, y, 0.0f);
        return ice_block(p.x, p.y);
    });
}

std::vector<Image> freeze_frames() {
    return frame_list(6, [](std::uint32_t i) {
        // The last frame is the still image itself, so the animation ends exactly on the frozen
        // block.
        if (i == 5) return frozen_image();
        // The front climbs from about 75 in frame 0 to about 25 in frame 4.
        const float level = 88.0f - 76.0f * static_cast<float>(i + 1) / 6.0f;
        return effect_frame(96, [i, level](float, float, std::uint32_t x, std::uint32_t y) -> Pixel {
            const Point p = cell_point(x, y, 0.0f);
            // The noise varies by column and by frame, so the front's ragged edge changes as it
            // climbs.
            const float n = value_noise(p.x / 5.0f, static_cast<float>(i), 907);
            const float front = level + 6.0f * (n - 0.5f);
            if (p.y < front - 3.0f) return std::nullopt;
            // The block is looked up before the white front is painted, so the front is clipped to
            // the block's outline.
            const Pixel c = ice_block(p.x, p.y);
            if (!c) return std::nullopt;
            if (p.y < front + 2.0f) return Rgba{255, 255, 255, 255};  // the frost front
            return c;
        });
    });
}

std::vector<Image> thaw_frames() {
    const std::array<Crack, 6> all = cracks();
    return frame_list(7, [&all](std::uint32_t i) {
        // Time stays 0 for the two cracked frames and then runs from 0.2 to 1. The subtraction is
        // signed because frame 0 would wrap round in unsigned arithmetic.
        const float t = static_cast<float>(std::max<std::int32_t>(static_cast<std::int32_t>(i) - 1, 0)) / 5.0f;
        if (i < 2) {
            return ice_frame(128, [i, lines = all](float, float, std::uint32_t x, std::uint32_t y, float off) -> Pixel {
                const Point p = cell_point(x, y, off);
                for (const Crack& c : lines) {
                    if (within(polyline_distance(p, c), 1.2f)) return Rgba{255, 255, 255, 255};
                }
                Pixel c = ice_block(p.x, p.y);
                // Frame 1 flashes just before the block bursts: red, green and opacity rise, while
                // blue stays as it is.
                if (c && i == 1) *c = {brighter((*c)[0], 40), brighter((*c)[1], 30), (*c)[2], brighter((*c)[3], 60)};
                return c;
            });
        }
        const std::array<Shard, 18> flying = shards(t);
        return ice_frame(128, [&flying, t](float, float, std::uint32_t x, std::uint32_t y, float off) {
            return shard_pixel(flying, t, cell_point(x, y, off));
        });
    });
}

}  // namespace zorv_art::statuses
