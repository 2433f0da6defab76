/*
 * Draws an obstacle of three hexagonal basalt columns, whole or damaged. Each pixel is first
 * resolved to a column, a face and a depth below the top edge, and these hits are kept in a grid.
 * The drawing pass then compares each hit with its neighbours to find outlines, edges and rims,
 * and turns a brightness level into a colour. Damage removes a chip from the hits themselves, so
 * the outline follows the broken shape without extra code.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "terrain/obstacle.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {

using obstacle::Segment;
using paint::hash;
using paint::hex;

namespace {

// cos and sin of 0, 60, ..., 300 degrees; the hexagon is squashed to half height.
constexpr float kCos[6] = {1.0f, 0.5f, -0.5f, -1.0f, -0.5f, 0.5f};
// The positive sines come first and y grows downward, so corners 0 to 3 run along the front of the
// hexagon from right to left. Column::face builds its three visible sides from them.
constexpr float kSin[6] = {0.0f, 0.8660254f, 0.8660254f, 0.0f, -0.8660254f, -0.8660254f};

// By column number; column 0 is the tall one at the back.
constexpr Column kColumns[3] = {{33, 43, 11, 30}, {18, 46, 9.5f, 17}, {46.5f, 47, 9.5f, 11}};
// Depth below the top edge of the ring around each column, by column number; each is less than
// that column's height.
constexpr float kJoint[3] = {17, 9, 6};
// Starting brightness by face: the top is lightest, then the left side, the middle and the right.
constexpr std::uint32_t kFaceLevel[4] = {5, 1, 2, 3};
constexpr Point kChip[3] = {{36, 6}, {47, 9}, {44, 22}};
constexpr Segment kCracks[] = {{{30, 9}, {32, 16}},  {{32, 16}, {28.5f, 24}}, {{28.5f, 24}, {31, 33}},
                               {{31, 33}, {29, 44}}, {{32, 16}, {38, 21}},    {{38, 21}, {39, 29}},
                               {{13, 29}, {17, 34}}, {{17, 34}, {15.5f, 44}}};
constexpr Rgba kBasalt[6] = {hex(0x222026), hex(0x302e35), hex(0x403d44), hex(0x524e54), hex(0x686366), hex(0x847d79)};

struct RockHit {
    std::uint32_t column;
    Column::Hit face;
};

std::optional<RockHit> rock_at(float px, float py, bool damaged) {
    if (damaged && inside_convex(px, py, kChip)) return std::nullopt;
    for (std::uint32_t c : {2u, 1u, 0u}) {  // front first: a front column hides the one behind
        if (const auto hit = kColumns[c].face(px, py)) return RockHit{c, *hit};
    }
    return std::nullopt;
}

bool same_face(const std::optional<RockHit>& n, const RockHit& h) {
    return n && n->column == h.column && n->face.face == h.face.face;
}

}  // namespace

// Face 0 is the top, tested first so that it wins on a shared edge; 1 to 3 are the sides. Depth is
// measured straight down from the slanted top edge at the same x. For column 0, side 1 runs from
// (44, 13) to about (38.5, 17.76); at px = 41.25 the edge is at 15.38, so py = 25.38 has depth 10.
// The division is sound because neighbouring front corners differ in x.
std::optional<Column::Hit> Column::face(float px, float py) const {
    std::array<Point, 6> top;
    for (std::size_t k = 0; k < 6; ++k) top[k] = {x + r * kCos[k], (base - h) + 0.5f * r * kSin[k]};
    if (inside_convex(px, py, top)) return Hit{0, 0.0f};
    for (std::uint32_t f = 1; f <= 3; ++f) {
        const Point a = top[f - 1], b = top[f];
        const Point side[4] = {a, b, {b.x, b.y + h}, {a.x, a.y + h}};
        if (inside_convex(px, py, side)) return Hit{f, py - (((px - a.x) / (b.x - a.x)) * (b.y - a.y) + a.y)};
    }
    return std::nullopt;
}

Image volcanic_rock_image(bool damaged) {
    const auto grid = obstacle::HitGrid<RockHit>::make([&](float px, float py) { return rock_at(px, py, damaged); });
    const std::uint32_t d = damaged ? 1 : 0;
    Image image = Image::blank(obstacle::kWidth, obstacle::kHeight);
    for (std::uint32_t y = 0; y < obstacle::kHeight; ++y) {
        for (std::uint32_t x = 0; x < obstacle::kWidth; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const std::optional<RockHit> hit = grid.at(x, y);
            if (!hit) {
                if (obstacle::in_ellipse(px, py, 33.0f, 49.0f, 28.0f, 5.5f)) image.set(x, y, hex(0x140c0e, 115));
                else if (damaged && py > 45.0f && hash(132, x, y) < 0.05f) image.set(x, y, hex(0x524e54));
                continue;
            }
            const auto around = obstacle::neighbours(grid, x, y);
            // Besides drawing the outline, this guarantees that the neighbours hold a hit, which
            // the dereferences of around[1] and around[3] below rely on.
            if (obstacle::any_miss(around)) {
                image.set(x, y, hex(0x141218));
                continue;
            }
            if (damaged) {
                const float dc = obstacle::crack_distance({px, py}, kCracks);
                if (dc < 0.5f) {
                    image.set(x, y, hex(0x783624));
                    continue;
                }
                if (dc < 1.1f) {
                    image.set(x, y, hex(0x1c161a));
                    continue;
                }
            }
            const std::uint32_t f = hit->face.face;
            // Damage lowers all faces by one level.
            int c = static_cast<int>(kFaceLevel[f]) - static_cast<int>(d);
            const bool edge = !same_face(around[1], *hit) || !same_face(around[2], *hit) || !same_face(around[3], *hit);
            bool rim = false;
            float g = 0;
            if (f != 0) {
                const float joint = kJoint[hit->column];
                const float depth = hit->face.depth;
                const bool lit_edge = f == 3 && around[1]->column == hit->column && around[1]->face.face == 2;
                // A ring is a dark line with a light one under it: with a joint at 17, depths
                // around 17 go down a level and those around 18 go up. Light is tested first, so
                // it wins over edge darkening.
                if (lit_edge || std::fabs((depth - joint) - 1.0f) < 0.5f) ++c;
                else if (edge || std::fabs(depth - joint) < 0.5f) --c;
                // Dividing y by 3 gives three rows the same value, so the grain on the sides forms
                // short upright streaks.
                g = hash(130, x, y / 3);
            } else {
                // A top pixel beside its own column's side is the rim: it escapes edge darkening
                // and, on an undamaged rock, gets its own highlight below.
                rim = around[3]->column == hit->column && around[3]->face.face != 0;
                if (!rim && edge) --c;
                g = hash(130, x, y);
            }
            // Needed before indexing: a damaged right side starts at 0, and an edge there takes it
            // to -1.
            c = std::clamp(c, 0, 5);
            if (g < 0.08f) c = std::max(c - 1, 0);
            else if (g > 0.95f) c = std::min(c + 1, 5);
            if (f == 0 && !damaged) {
                if (rim) {
                    image.set(x, y, hex(0xa09a94));
                    continue;
                }
                if (hash(131, x, y) < 0.2f) {
                    image.set(x, y, hex(0xaaa298));
                    continue;
                }
            }
            image.set(x, y, kBasalt[c]);
        }
    }
    return image;
}

}  // namespace zorv_art::volcanic
