// The magma glob, hurled rock, rock impact, magma splash and golem crumble.

#include <array>
#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {

namespace {

// The pixel answers, hashes and helpers every creature animation shares.
using namespace kit;

// Scatter pieces placed once per frame, so a pixel does no trigonometry of its own.
struct Piece {
    float x = 0, y = 0;
    std::uint32_t k = 0;
};

// One frame of a burst: how far the pieces have flown, how high they are raised, half their size,
// and their opacity. Lift is subtracted from y, so a positive value moves pieces up and the -2 in
// kSplash puts them below the centre.
struct Row {
    float spread, lift, half;
    std::uint8_t alpha;
};
constexpr Row kImpact[] = {{5, 3, 2, 255}, {10, 5, 2, 240}, {15, 4, 1.5f, 200}, {19, 1, 1.5f, 130}};
constexpr Row kSplash[] = {{5, 3, 2.6f, 255}, {10, 7, 2.3f, 255}, {15, 7, 1.9f, 230}, {19, 3, 1.5f, 180}, {21, -2, 1.1f, 110}};
constexpr Row kCrumble[] = {{9, 4, 5, 255}, {18, 6, 4.5f, 240}, {25, 4, 3.5f, 200}, {31, 0, 3, 130}};


// Whether a point lies inside a shape and on its outline (some 4-neighbour outside).
template <class Inside>
bool outline(Inside&& inside, float x, float y) {
    // Asks only about the four neighbours, so the caller must already know that the point itself
    // is inside.
    return !inside(x + 1.0f, y) || !inside(x - 1.0f, y) || !inside(x, y + 1.0f) || !inside(x, y - 1.0f);
}

// Magma glob

float glob_edge(float px, float py, float phase) {
    // The edge stays between 5.1 and 7.9 from the centre, as the two waves add at most 0.9 and 0.5
    // to 6.5. The phase enters them with opposite signs, so the two-lobed and three-lobed bulges
    // turn against each other and the blob wobbles instead of just spinning.
    const float a = engine::maths::atan2(py, px);
    return engine::maths::cos(3.0f * a - phase) * 0.5f + (engine::maths::sin(2.0f * a + phase) * 0.9f + 6.5f);
}

Pixel magma_glob_pixel(float phase, float c, float s, float dx, float dy) {
    const auto inside = [phase](float px, float py) { return kit::length(px, py) <= glob_edge(px, py, phase); };
    if (!inside(dx, dy)) return std::nullopt;
    if (outline(inside, dx, dy)) return kit::ink();
    // The distance as a share of the edge in this direction, so the bands below follow the
    // wobbling shape. The edge is never under 5.1, so the division is defined.
    const float e = kit::length(dx, dy) / glob_edge(dx, dy, phase);
    // Stone patches appear only in the outer part. Their noise is sampled in turned coordinates,
    // so they circle with the phase, and the offset of 9 keeps the samples positive, since the
    // glob spans less than 4 noise units to each side.
    if (e > 0.55f && value_noise((c * dx - s * dy) / 2.2f + 9.0f, (dy * c + dx * s) / 2.2f + 9.0f, 183) > 0.6f)
        return body(-0.6f * dx > 0.8f * dy ? kLitStone : kDarkStone);
    if (kit::length(dx + 0.8f, dy + 0.8f) < 2.2f) return hot_white();
    return accent((-0.8f * dy - 0.6f * dx > 2.5f || e < 0.65f) ? kWhite : kPaleGrey);
}

// Hurled rock

constexpr Point kRock[7] = {{-6.5f, -1}, {-3, -6}, {3, -6}, {6.5f, -1.5f}, {5, 4.5f}, {-0.5f, 6.5f}, {-5.5f, 4}};
constexpr kit::Segment kRockCrack[] = {{{-6, 1}, {4.5f, -1.5f}}, {{-1.5f, -0.5f}, {3, 2}}, {{1.5f, 1.5f}, {4.5f, -1.5f}}};

// The facet (0 to 6) of a point in rock coordinates, or 7 off the rock.
std::uint32_t rock_facet(float vx, float vy) {
    // The rock is a fan of seven triangles around the origin. On a shared edge the lower facet
    // wins, so a point has just one answer.
    for (std::uint32_t k = 0; k < 7; ++k) {
        const Point triangle[] = {{0, 0}, kRock[k], kRock[(k + 1) % 7]};
        if (inside_convex(vx, vy, triangle)) return k;
    }
    return 7;
}

Pixel hurled_rock_pixel(float c, float s, const std::array<std::uint8_t, 7>& levels, float dx, float dy) {
    // Turns the point back by the rock's angle instead of turning the outline. The neighbour steps
    // are still taken in frame coordinates, so the ink stays one pixel wide at any angle.
    const auto facet = [c, s](float px, float py) { return rock_facet(c * px + s * py, c * py - s * px); };
    const auto inside = [&](float px, float py) { return facet(px, py) < 7; };
    const std::uint32_t k = facet(dx, dy);
    if (k == 7) return std::nullopt;
    if (outline(inside, dx, dy)) return kit::ink();
    const float vx = c * dx + s * dy, vy = c * dy - s * dx;
    for (const kit::Segment& seg : kRockCrack) {
        if (kit::distance(seg, vx, vy) < 0.45f) return accent(kPaleGrey);
    }
    return body(kStone[levels[k]]);
}

// Each facet's flat level, from its mid-direction turned with the rock and lit from the upper left.
std::array<std::uint8_t, 7> rock_levels(float c, float s) {
    std::array<std::uint8_t, 7> levels{};
    for (std::uint32_t k = 0; k < 7; ++k) {
        const Point a = kRock[k], b = kRock[(k + 1) % 7];
        // The sum of the two corners points the same way as their midpoint, and only the direction
        // is kept.
        const float mx0 = a.x + b.x, my0 = a.y + b.y;
        const float r = 1.0f / std::sqrt(mx0 * mx0 + my0 * my0);
        const float mx = mx0 * r, my = my0 * r;
        const float tx = c * mx - s * my, ty = s * mx + c * my;
        // Full light gives 3 and the opposite side 0. The top facet points to (0, -1) at rest and
        // gets 0.8 * 1.5 + 1.5 = 2.7, so level 3. After half a turn it gets 0.3, so level 0. The
        // sine and cosine must be those used for the pixels, or the light would turn with the
        // rock.
        levels[k] = static_cast<std::uint8_t>(kit::palette_index(std::round((-0.6f * tx - 0.8f * ty) * 1.5f + 1.5f), 4));
    }
    return levels;
}

// Rock impact


std::optional<Rgba> rock_impact_pixel(std::uint32_t i, const Row& row, const std::vector<Piece>& chips, float dx,
                                      float dy, std::uint32_t x, std::uint32_t y) {
    // Chips are tried in order and the first that holds the pixel wins. They come before the flash
    // and the dust, so they lie in front of both.
    for (const Piece& p : chips) {
        const float ex = dx - p.x, ey = dy - p.y;
        if (std::fabs(ex) < row.half && std::fabs(ey) < row.half) return rgba(ex + ey < 0.0f ? kLitStone : kDarkStone, row.alpha);
    }
    if (i == 0 && engine::maths::hypot(dx, 1.4f * dy) < 3.0f) return Rgba{0xe2, 0xd8, 0xc4, 255};
    // Dust fills a flattened ellipse that grows with the spread: at spread 10 it reaches 11 pixels
    // sideways and about 7.3 up and down. The hash thins it pixel by pixel and stays the same
    // between frames, while the noise seed moves on with i, so the clumps change.
    if (hash_at(152, x, y) < 0.45f && engine::maths::hypot(dx, 1.5f * dy) < 1.1f * row.spread &&
        value_noise(fx(x) / 3.0f, fx(y) / 3.0f, 151 + i) > 0.45f)
        return Rgba{0x96, 0x8e, 0x86, kit::scaled(0.55f, row.alpha)};
    return std::nullopt;
}

// Magma splash

struct Spark {
    float x = 0, y = 0, half = 0;
};

Pixel magma_splash_pixel(std::uint32_t i, const Row& row, const std::vector<Piece>& drops,
                         const std::vector<Spark>& sparks, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t a = row.alpha;
    for (const Piece& p : drops) {
        const float d = kit::length(dx - p.x, dy - p.y);
        if (!(d < row.half)) continue;
        // Drops 0, 4 and 8 of the eleven are stone, lit on their upper half. The others are magma,
        // with a hot centre in the first two frames only.
        if (p.k % 4 == 0) return body(dy < p.y ? kLitStone : kDarkStone, a);
        if (d < 0.5f * row.half && i <= 1) return hot_white(a);
        return accent(kWhite, a);
    }
    for (const Spark& p : sparks) {
        if (std::fabs(dx - p.x) <= p.half && std::fabs(dy - p.y) <= p.half) {
            // Comparing floats for equality works here because half is only ever set to the
            // literal 1.0 or 0.5. A computed size would need a flag instead.
            if (p.half == 1.0f || i >= 3) return accent(kWhite, a);
            return hot_white(a);
        }
    }
    const float fi = fx(i);
    // The pool is an ellipse centred 2 below the middle. It widens from 6 by 3 in frame 0 to 14.8
    // by 7 in frame 4, measured from its centre.
    const float e = kit::length((dy - 2.0f) / (fi + 3.0f), dx / (2.2f * fi + 6.0f));
    if (e >= 1.0f) return std::nullopt;
    // Cooled patches start at frame 2, and their noise threshold falls from 0.6 to 0.5 by frame 4,
    // so the crust spreads while the pool grows.
    if (i >= 2 && value_noise(fx(x) / 3.5f, fx(y) / 3.5f, 186) > 0.7f - 0.05f * fi) return body(kStone[0], a);
    if (i == 0 && e < 0.6f) return hot_white();
    return accent(e < 0.6f ? kWhite : kPaleGrey, a);
}

// Golem crumble

constexpr float kCrumbleLift = 6.34375f;

Pixel golem_crumble_pixel(std::uint32_t i, const Row& row, const std::vector<Piece>& chunks,
                          const std::vector<Piece>& sparks, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    // Moves the origin of the burst 6.34 pixels below the middle of the frame. Pieces are placed
    // around that origin, so they are compared with a and b and not with dx and dy.
    const float a = dx, b = dy - kCrumbleLift;
    const std::uint8_t alpha = row.alpha;
    if (i == 0 && engine::maths::hypot(a, b) < 4.0f) return hot_white();
    for (const Piece& p : chunks) {
        const float ex = a - p.x, ey = b - p.y;
        if (!(std::fabs(ex) < row.half && std::fabs(ey) < row.half)) continue;
        const float sigma = ex + ey;
        const bool glowing = p.k % 3 == 0;
        // The outer pixel of the square chunk forms a bevel, with ink towards the lower right and
        // a bright edge towards the upper left. With half at 5 it covers distances from 4 to 5.
        if (std::fmax(std::fabs(ex), std::fabs(ey)) > row.half - 1.0f) {
            if (sigma >= 0.0f) return kit::ink(alpha);
            return glowing ? accent(kWhite, alpha) : body(kLitStone, alpha);
        }
        if (glowing) return accent(sigma < 0.0f ? 255 : 196, alpha);
        return body(sigma < 0.0f ? kLitStone : kDarkStone, alpha);
    }
    for (const Piece& p : sparks) {
        if (std::fabs(a - p.x) < 0.6f && std::fabs(b - p.y) < 0.6f) return i >= 2 ? accent(kWhite, alpha) : hot_white(alpha);
    }
    if (hash_at(158, x, y) < 0.45f && engine::maths::hypot(a, 1.5f * b) < 1.05f * row.spread &&
        value_noise(fx(x) / 3.5f, fx(y) / 3.5f, 157 + i) > 0.5f)
        return body(Rgb{0x8a, 0x82, 0x7c}, kit::scaled(0.5f, alpha));
    return std::nullopt;
}

}  // namespace

std::vector<Layers> magma_glob_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Four quarter turns. Both the outline and the turned noise repeat after a full turn, so
        // the last frame leads back to the first.
        const float phase = fx(i) * kit::kTau * 0.25f;
        float s = 0, c = 0;
        s = engine::maths::sin(phase);
        c = engine::maths::cos(phase);
        frames.push_back(effect_layers(24, [=](float dx, float dy, std::uint32_t, std::uint32_t) {
            return magma_glob_pixel(phase, c, s, dx, dy);
        }));
    }
    return frames;
}

std::vector<Layers> hurled_rock_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 4; ++i) {
        float s = 0, c = 0;
        s = engine::maths::sin(fx(i) * kit::kTau * 0.25f);
        c = engine::maths::cos(fx(i) * kit::kTau * 0.25f);
        // The levels depend on the angle alone, so they are worked out once per frame and shared
        // by its pixels.
        const std::array<std::uint8_t, 7> levels = rock_levels(c, s);
        frames.push_back(effect_layers(20, [&](float dx, float dy, std::uint32_t, std::uint32_t) {
            return hurled_rock_pixel(c, s, levels, dx, dy);
        }));
    }
    return frames;
}

std::vector<Image> rock_impact_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const Row& row = kImpact[i];
        std::vector<Piece> chips;
        for (std::uint32_t k = 0; k < 10; ++k) {
            const float theta = kit::scatter_angle(150, k, 10);
            // The hashes take the chip's number and not the frame, so a chip keeps its direction
            // and only moves outward. With a hash of 0.5 it lies at 0.9 of the spread: 4.5, 9,
            // 13.5, then 17.1.
            const float o = (hash(150, k, 1) * 0.6f + 0.6f) * row.spread;
            chips.push_back({engine::maths::cos(theta) * o, o * engine::maths::sin(theta) * 0.6f - row.lift, k});
        }
        return effect_frame(44, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return rock_impact_pixel(i, row, chips, dx, dy, x, y);
        });
    });
}

std::vector<Layers> magma_splash_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const Row& row = kSplash[i];
        std::vector<Piece> drops;
        for (std::uint32_t k = 0; k < 11; ++k) {
            const float theta = kit::scatter_angle(184, k, 11);
            const float d = (hash(184, k, 1) * 0.6f + 0.6f) * row.spread;
            drops.push_back({engine::maths::cos(theta) * d, d * engine::maths::sin(theta) * 0.5f - (hash(184, k, 2) * 0.8f + 0.6f) * row.lift, k});
        }
        std::vector<Spark> sparks;
        // Sparks start with frame 1. In frame 0 the list stays empty and the pixel function skips
        // it.
        if (i >= 1) {
            for (std::uint32_t j = 0; j < 8; ++j) {
                const float theta = kit::scatter_angle(185, j, 8);
                const float rho = hash(185, j, 1) * 0.7f + 0.45f;
                const float mu = hash(185, j, 2) * 0.8f + 0.6f;
                const float reach = 1.2f * row.spread;
                // Height of the spark cloud, a fall that grows with time minus the lift. It runs
                // -6.4, -4.4, 2.4 and 10.4 over frames 1 to 4, so the sparks are above the centre
                // first and drop below it later.
                const float v = 2.0f * fx(i) - 1.2f * row.lift;
                sparks.push_back({reach * rho * engine::maths::cos(theta), v * mu + reach * rho * engine::maths::sin(theta) * 0.7f,
                                  j % 3 == 0 ? 1.0f : 0.5f});
            }
        }
        frames.push_back(effect_layers(48, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return magma_splash_pixel(i, row, drops, sparks, dx, dy, x, y);
        }));
    }
    return frames;
}

std::vector<Layers> golem_crumble_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Row& row = kCrumble[i];
        std::vector<Piece> chunks, sparks;
        for (std::uint32_t k = 0; k < 12; ++k) {
            const float theta = kit::scatter_angle(155, k, 12);
            const float v = (hash(155, k, 1) * 0.6f + 0.6f) * row.spread;
            chunks.push_back({engine::maths::cos(theta) * v, v * engine::maths::sin(theta) * 0.6f - row.lift, k});
        }
        for (std::uint32_t j = 0; j < 10; ++j) {
            // Sparks are spaced evenly around the circle and the hash shifts each one a little,
            // which avoids both gaps and a regular star.
            const float theta = hash(156, j, 2) + (fx(j) / 10.0f) * kit::kTau;
            const float rho = hash(156, j, 3) * 0.5f + 0.8f;
            // The lift counts one and a half times here, so the sparks fly higher than the chunks
            // of the same frame.
            sparks.push_back({row.spread * rho * engine::maths::cos(theta), row.spread * rho * engine::maths::sin(theta) * 0.7f - 1.5f * row.lift, j});
        }
        frames.push_back(effect_layers(80, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return golem_crumble_pixel(i, row, chunks, sparks, dx, dy, x, y);
        }));
    }
    return frames;
}

}  // namespace zorv_art::volcanic
