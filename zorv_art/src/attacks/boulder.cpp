// The hurled boulder: an eleven-sided faceted rock rolling an eighth of a turn per frame.

#include <algorithm>
#include <array>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::kTau;
using fx::Pixel;

namespace {

constexpr std::size_t kSides = 11;
// The corners must stay in order around the rock: each one and its successor form an edge, and the
// last joins the first. Every edge is the base of one facet.
constexpr Point kOutline[kSides] = {{6, 48},  {4, 36},  {12, 23}, {21, 18}, {27, 8}, {40, 11},
                                    {47, 19}, {57, 24}, {60, 40}, {52, 49}, {24, 51}};
constexpr Point kCentre = {32, 34};
// The point where all facets meet. It lies 9 units above the turning centre, so it circles that
// centre as the rock rolls.
constexpr Point kApex = {31, 25};
// The farthest corner, (6, 48), ends up 13 pixels from the centre, so every rotation fits the
// 36-pixel frame.
constexpr float kScale = 0.44f;
// A unit vector towards the light, up and to the left, as y grows downwards.
constexpr Point kLight = {-0.6f, -0.8f};
constexpr Rgb kStone[] = {{72, 68, 62}, {94, 90, 82}, {116, 110, 100}, {140, 133, 120}, {166, 158, 142}};

float lit(Point n) { return kLight.x * n.x + kLight.y * n.y; }

// Maps -1..1 onto the five stone entries. The factor 4.99 instead of 5 keeps full light, l = 1,
// from reaching index 5.
std::uint64_t shade_of(float l) { return engine::saturating_cast<std::uint64_t>((l + 1.0f) * 0.5f * 4.99f); }

struct Facet {
    std::uint64_t shade;
    bool moss;
};

// One frame of the rock: its turned outline, apex and facet entries.
struct Rock {
    std::array<Point, kSides> q;
    Point apex;
    std::array<Facet, kSides> facets;

    explicit Rock(std::uint32_t i) {
        const float rot = static_cast<float>(i) * kTau / 8.0f;
        const float c = engine::maths::cos(rot), s = engine::maths::sin(rot);
        const auto turn = [&](Point v) { return Point{v.x * c - v.y * s, v.x * s + v.y * c}; };
        const auto placed = [&](Point p) { return turn({(p.x - kCentre.x) * kScale, (p.y - kCentre.y) * kScale}); };
        for (std::size_t k = 0; k < kSides; ++k) {
            q[k] = placed(kOutline[k]);
            const Point a = kOutline[k], b = kOutline[(k + 1) % kSides];
            // The direction from the centre to the edge's midpoint stands in for the normal. Edge
            // (27, 8) to (40, 11) gives (1.5, -24.5), nearly straight up: its light is about 0.76
            // and its upright shade 4, so it carries moss.
            const Point m = {(a.x + b.x) / 2.0f - kCentre.x, (a.y + b.y) / 2.0f - kCentre.y};
            const float l = fx::len(m.x, m.y);
            const Point n = {m.x / l, m.y / l};  // the outward normal of the upright rock
            // Moss is decided upright, so it turns with the rock.
            facets[k] = {shade_of(lit(turn(n))), shade_of(lit(n)) > 2};
        }
        apex = placed(kApex);
    }

    // The facet holding p, or kSides for none.
    std::size_t facet(float px, float py) const {
        // The first match wins, so a point on a border shared by two facets goes to the lower
        // index.
        for (std::size_t k = 0; k < kSides; ++k) {
            const Point tri[] = {q[k], q[(k + 1) % kSides], apex};
            if (inside_convex(px, py, tri)) return k;
        }
        return kSides;
    }
};

Pixel boulder_pixel(const Rock& rock, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const std::size_t j = rock.facet(dx, dy);
    if (j == kSides) return std::nullopt;
    engine::ensure(j < kSides, "a boulder facet index lies below 11");
    // Looking one pixel each way finds both the silhouette and the borders between facets.
    const std::size_t right = rock.facet(dx + 1.0f, dy), left = rock.facet(dx - 1.0f, dy);
    const std::size_t down = rock.facet(dx, dy + 1.0f), up = rock.facet(dx, dy - 1.0f);
    if (right == kSides || left == kSides || down == kSides || up == kSides) return Rgba{44, 42, 38, 255};
    const Facet& f = rock.facets[j];
    // The hash takes the canvas position and no frame number, so the speckle pattern stays still
    // while the mossy facets roll through it.
    if (f.moss && lattice_hash(870, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < 0.45f) {
        return Rgba{104, 140, 78, 255};
    }
    // The right neighbour is not compared, so vertical borders stay one pixel wide.
    const std::uint64_t edge = left != j || down != j || up != j ? 1 : 0;
    // Borders are one shade darker. The comparison prevents unsigned wrap-around: shade 0 on a
    // border stays 0.
    const std::uint64_t entry = f.shade > edge ? f.shade - edge : 0;
    engine::ensure(entry < std::size(kStone), "a boulder shade lies within the stone palette");
    return fx::with_alpha(kStone[entry], 255);
}

}  // namespace

std::vector<Image> boulder_frames() {
    return frame_list(8, [](std::uint32_t i) {
        // The turned rock is computed once per frame and only read for each pixel. Eight eighths
        // make a full turn, so the frames loop.
        const Rock rock(i);
        return effect_frame(36, [&rock](float dx, float dy, std::uint32_t x, std::uint32_t y) { return boulder_pixel(rock, dx, dy, x, y); });
    });
}

}  // namespace zorv_art::attacks
