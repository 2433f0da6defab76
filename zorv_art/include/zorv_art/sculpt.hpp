#pragma once
// Creatures are sculpted from flat forms on the 128 by 128 sample grid (x right, y down, one
// unit a sample): each form says whether a sample lies inside it and gives a pseudo-normal
// there; the renderer picks the front part per sample, outlines and shades it into a body
// and accent pair. Also the creature catalogue, the slime and its splat.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <engine/saturate.hpp>

#include "zorv_art/lib.hpp"

namespace zorv_art::sculpt {

struct Normal {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Normal&, const Normal&) = default;
};

struct Surface {
    Normal normal;  // unit pseudo-normal, z toward the viewer
    float t = 0;    // position along a capsule's or blade's axis, else 0
    friend bool operator==(const Surface&, const Surface&) = default;
};

struct Ellipse {
    Point centre, radii;
    float angle = 0;
};
struct Dome {
    Point centre, radii;
    float cut = 0;    // the y of the line below which the underside hangs
    float depth = 0;
};
struct Capsule {
    Point a, b;
    float radius_a = 0, radius_b = 0;
};
struct Blade {
    Point base, tip;
    float width = 0;
};
struct Polygon {
    std::vector<Point> points;  // convex, either winding
    Point tilt;
    float z = 1;
    float bevel = 0;
};

struct Form : std::variant<Ellipse, Dome, Capsule, Blade, Polygon> {
    using variant::variant;
    // Nothing outside the form; inside, its normal and axis position.
    std::optional<Surface> surface(float x, float y) const;
};

struct Shades {
    std::array<Rgb, 4> colours;  // darkest first, on the body layer
};
struct Tint {
    std::array<std::uint8_t, 4> greys;  // darkest first, on the accent layer
};
struct Eye {};
struct Ink {};
using Paint = std::variant<Shades, Tint, Eye, Ink>;

struct Part {
    Paint paint;
    Form form;
    std::uint8_t group = 0;  // parts of one group merge: no ink line, no shadow between them
};

struct Shadow {
    Point centre, radii;
    Rgba colour{};
};

// (x, y, z) times the reciprocal of its length ((x² + y²) + z²).
Normal normalise(float x, float y, float z);

inline constexpr Rgba kInk = {22, 22, 30, 255};
inline constexpr Rgba kGlint = {248, 252, 240, 255};

// The colour and layer of a paint at shade level 0 to 3.
LayerSample paint_sample(const Paint& paint, const Surface& surface, std::uint8_t level);

// One capsule per pair of consecutive joints, tapering linearly along the whole chain.
std::vector<Part> limb_chain(std::span<const Point> joints, float radius_start, float radius_end, Paint paint,
                             std::uint8_t group);

// Per-sample grids of the first three passes of `sculpt`.
struct Classes {
    enum : std::uint8_t { Empty = 0, Shade = 1, Edge = 2, Interior = 3 };
    std::vector<std::optional<std::uint32_t>> cover;  // front part per sample
    std::vector<std::uint8_t> klass;                  // class after the corner cut
    std::vector<std::uint32_t> part;                  // part of edge and interior samples
};
Classes classify(std::span<const Part> parts, const Shadow& shadow);

// The shade level of an interior sample of part k, its cast shadow included.
std::uint8_t shade_level(std::span<const Part> parts, const Classes& classes, std::uint32_t k, const Surface& surface,
                         float x, float y);

// A decoration rule that never decorates.
struct NoDecoration {
    std::optional<LayerSample> operator()(float, float, std::uint32_t, const Part&, const Surface&,
                                          std::uint8_t) const {
        return std::nullopt;
    }
};

// Renders parts (in depth order, later in front) and their ground shadow into a 256 by 256
// body and accent pair. decorate(x, y, part index, part, surface, level) may give an interior
// sample its own LayerSample before the part's paint is asked.
template <class Decoration>
Layers sculpt(std::span<const Part> parts, const Shadow& shadow, Decoration&& decorate) {
    const Classes classes = classify(parts, shadow);
    return creature_layers([&](std::uint32_t i) -> LayerSample {
        const float x = static_cast<float>(i % kGridSide) + 0.5f;
        const float y = static_cast<float>(i / kGridSide) + 0.5f;
        switch (classes.klass[i]) {
            case Classes::Empty: return {};
            case Classes::Shade:
                return {LayerSample::Body, shadow.colour[0], shadow.colour[1], shadow.colour[2], shadow.colour[3]};
            case Classes::Edge: return {LayerSample::Body, kInk[0], kInk[1], kInk[2], kInk[3]};
            default: break;
        }
        const std::uint32_t k = classes.part[i];
        const Part& part = parts[k];
        const std::optional<Surface> surface = part.form.surface(x, y);
        if (!surface) return {};
        const std::uint8_t level = shade_level(parts, classes, k, *surface, x, y);
        if (const std::optional<LayerSample> own = decorate(x, y, k, part, *surface, level)) return *own;
        return paint_sample(part.paint, *surface, level);
    });
}

inline Layers sculpt(std::span<const Part> parts, const Shadow& shadow) { return sculpt(parts, shadow, NoDecoration{}); }

}  // namespace zorv_art::sculpt

namespace zorv_art {

// The creature sprite of an animation identity (creature kind c is 39 + c), or nothing.
std::optional<Layers> creature_art(std::uint8_t performer);

// The slime: a tinted dome on a puddle, with two eyes, a mouth and highlights.
Layers slime_layers();

// The slime's splat: four 48 by 48 two-layer frames, drawn on the accent layer only.
std::vector<Layers> splat_frames();

}  // namespace zorv_art
