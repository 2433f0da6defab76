/*
 * Turns a stack of simple shapes into classified and shaded samples on a square grid.
 * Form::surface tests a point against one shape and yields the normal there. classify uses it to
 * find the front part of each sample, where a later part lies in front of an earlier one, and
 * marks edges, interiors and the ground shadow. shade_level then combines a normal with the cover
 * found by classify, so classify has to run first, and paint_sample turns the level into a colour.
 */
#include "zorv_art/sculpt.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <engine/check.hpp>
#include <engine/saturate.hpp>

#include "engine/maths.hpp"

namespace zorv_art::sculpt {

namespace {

// A unit vector, so its dot product with a unit normal lies between -1 and 1. It points toward
// smaller x and y and out of the picture.
constexpr float kLightX = -0.50698245f, kLightY = -0.64525038f, kLightZ = 0.57150745f;
// A step three samples long in the same direction as the light's x and y. shade_level subtracts it
// to look toward the light, so these change together with the light.
constexpr float kProbeX = 1.8534647f, kProbeY = 2.3589551f;
constexpr float kBladeTaper = 1.0f - 0.72f;  // 0.27999997: full width up to t = 0.72
constexpr float kHuge = std::numeric_limits<float>::infinity();

float clamp01(float v) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// Turns the point into the ellipse's own axes and scales it to a unit circle, then reads the
// normal off a half sphere over that circle and turns it back. With no rotation and radii 10 and
// 5, a point 6 to the right of the centre gives (0.6, 0, 0.8). Points exactly on the rim count as
// inside.
std::optional<Surface> ellipse(const Ellipse& e, float x, float y) {
    const float dx = x - e.centre.x, dy = y - e.centre.y;
    const float c = engine::maths::cos(e.angle), s = engine::maths::sin(e.angle);
    const float ux = c * dx + s * dy;
    const float uy = c * dy - s * dx;
    const float mx = ux / e.radii.x, my = uy / e.radii.y;
    const float sq = mx * mx + my * my;
    if (1.0f - sq < 0.0f) return std::nullopt;
    const float h = std::sqrt(1.0f - sq);
    const float vx = c * mx - s * my;
    const float vy = s * mx + c * my;
    return Surface{normalise(vx, vy, h), 0.0f};
}

std::optional<Surface> dome(const Dome& d, float x, float y) {
    const float ex = (x - d.centre.x) / d.radii.x;
    const float ey = (y - d.centre.y) / d.radii.y;
    const float sq = ex * ex + ey * ey;
    if (1.0f - sq < 0.0f) return std::nullopt;
    // Up to the cut the form is a rounded cap. Past it only a shallow half ellipse remains, as
    // wide as the cap is at the cut: with radii of 10 and a cut 6 past the centre, k is 0.6 and w
    // is 8. Its normals mostly face down, so it shades as an underside.
    if (y <= d.cut) return Surface{normalise(ex, ey, std::sqrt(1.0f - sq)), 0.0f};
    const float k = (d.cut - d.centre.y) / d.radii.y;
    const float w = std::sqrt(std::fmax(1.0f - k * k, 0.0f)) * d.radii.x;
    const float qx = (x - d.centre.x) / w;
    const float qy = (y - d.cut) / d.depth;
    if (qx * qx + qy * qy > 1.0f) return std::nullopt;
    return Surface{normalise(0.5f * ex, 0.8f, 0.5f), 0.0f};
}

std::optional<Surface> capsule(const Capsule& c, float x, float y) {
    const float abx = c.b.x - c.a.x, aby = c.b.y - c.a.y;
    // The nearest place on the axis, 0 at a and 1 at b; clamping it gives the round ends. The two
    // ends must differ, since the divisor is the squared length.
    const float t = clamp01(((x - c.a.x) * abx + (y - c.a.y) * aby) / (abx * abx + aby * aby));
    float r = c.radius_a + (c.radius_b - c.radius_a) * t;
    // Keeps the divisions below away from a zero radius when the limb tapers to a point.
    r = std::fmax(r, 0.01f);
    const float ex = (x - (c.a.x + t * abx)) / r;
    const float ey = (y - (c.a.y + t * aby)) / r;
    const float sq = ex * ex + ey * ey;
    if (1.0f - sq < 0.0f) return std::nullopt;
    return Surface{normalise(ex, ey, std::sqrt(1.0f - sq)), t};
}

std::optional<Surface> blade(const Blade& b, float x, float y) {
    const float dx = b.tip.x - b.base.x, dy = b.tip.y - b.base.y;
    const float rcp = 1.0f / std::sqrt(dx * dx + dy * dy);
    const float ux = dx * rcp, uy = dy * rcp;
    const float qx = x - b.base.x, qy = y - b.base.y;
    const float ax = b.base.x - b.tip.x, ay = b.base.y - b.tip.y;
    const float t = (qx * ux + qy * uy) / std::sqrt(ax * ax + ay * ay);
    // Written as a negated test so that NaN, which a blade with base equal to tip produces, is
    // rejected too.
    if (!(t >= 0.0f && t <= 1.0f)) return std::nullopt;
    const float c = qy * ux - qx * uy;
    // Half the width up to t = 0.72, then narrowing to nothing at the tip. At t = 0.86 the factor
    // is 0.14 / 0.28 = 0.5, so a blade 6 wide allows 1.5 on each side of its centre line.
    const float allowed = std::fmin((1.0f - t) / kBladeTaper, 1.0f) * (b.width * 0.5f);
    if (allowed < std::fabs(c)) return std::nullopt;
    // The sign of the offset picks one of two flat faces that meet along the centre line; past
    // 0.72 the normal also leans toward the tip.
    const float s = std::copysign(1.0f, c);
    const float mx = 0.9f * s * -uy, my = 0.9f * s * ux;
    float vx = mx, vy = my;
    if (t > 0.72f) {
        vx = 0.9f * ux + mx;
        vy = 0.9f * uy + my;
    }
    return Surface{normalise(vx, vy, 1.0f), t};
}

// A flat, tilted face with a bevel along its border. The corners must form a convex outline, in
// either direction of travel, because each edge normal is turned away from the mean of the
// corners.
std::optional<Surface> polygon(const Polygon& p, float x, float y) {
    if (!inside_convex(x, y, p.points)) return std::nullopt;
    const std::size_t n = p.points.size();
    engine::ensure(n >= 3, "a sculpt polygon has three corners");
    float gx = 0, gy = 0;
    for (const Point& q : p.points) gx += q.x, gy += q.y;
    gx /= static_cast<float>(n);
    gy /= static_cast<float>(n);
    float best = std::numeric_limits<float>::max();
    float ex = 0, ey = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = p.points[i];
        const Point& b = p.points[(i + 1) % n];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float dd = dx * dx + dy * dy;
        const float s = clamp01(((x - a.x) * dx + (y - a.y) * dy) / dd);
        const float ox = (a.x + s * dx) - x, oy = (a.y + s * dy) - y;
        const float distance = std::sqrt(ox * ox + oy * oy);
        const float rcp = 1.0f / std::sqrt(dd);
        float nx = -dy * rcp, ny = dx * rcp;
        if ((a.x - gx) * nx + (a.y - gy) * ny < 0.0f) nx = -nx, ny = -ny;
        // On a tie the earlier edge wins. A repeated corner makes an edge of zero length whose
        // distance is NaN, so this comparison passes over it.
        if (distance < best) {
            best = distance;
            ex = nx;
            ey = ny;
        }
    }
    float bx = 0, by = 0;
    // Only points nearer to an edge than the bevel width lean outward: with a bevel of 2, a point
    // 1.5 away leans and one exactly 2 away does not.
    if (p.bevel > best) bx = 1.2f * ex, by = 1.2f * ey;
    const Normal f = normalise(p.tilt.x, p.tilt.y, p.z);
    return Surface{normalise(f.x + bx, f.y + by, f.z), 0.0f};
}

// A box around everything a form can hold, a sample wider on each side than the form's own
// reach so no rounding inside `surface` can reach past it: the cover pass skips a part whose
// box misses the sample without changing what it finds.
struct Box {
    float x0, y0, x1, y1;
    bool holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

Box around(Point a, Point b, float reach) {
    const float r = reach + 1.0f;
    return {std::fmin(a.x, b.x) - r, std::fmin(a.y, b.y) - r, std::fmax(a.x, b.x) + r, std::fmax(a.y, b.y) + r};
}

// A box may be too large but never too small, since a part outside its box is not tested at all.
// The larger radius therefore covers any rotation, and the blade uses its full width where half
// would do.
Box bounds(const Form& form) {
    if (const auto* e = std::get_if<Ellipse>(&form)) return around(e->centre, e->centre, std::fmax(std::fabs(e->radii.x), std::fabs(e->radii.y)));
    if (const auto* d = std::get_if<Dome>(&form)) return around(d->centre, d->centre, std::fmax(std::fabs(d->radii.x), std::fabs(d->radii.y)));
    if (const auto* c = std::get_if<Capsule>(&form))
        return around(c->a, c->b, std::fmax(std::fmax(std::fabs(c->radius_a), std::fabs(c->radius_b)), 0.01f));
    if (const auto* b = std::get_if<Blade>(&form)) return around(b->base, b->tip, std::fabs(b->width));
    const auto& points = std::get<Polygon>(form).points;
    // Without corners there is nothing to measure, so the endless box leaves the decision to the
    // polygon test.
    if (points.empty()) return {-kHuge, -kHuge, kHuge, kHuge};
    Box box = around(points[0], points[0], 0.0f);
    for (const Point& p : points) {
        const Box one = around(p, p, 0.0f);
        box = {std::fmin(box.x0, one.x0), std::fmin(box.y0, one.y0), std::fmax(box.x1, one.x1), std::fmax(box.y1, one.y1)};
    }
    return box;
}

}  // namespace

// Times the reciprocal of the length, not divided by it: the last bit decides samples.
Normal normalise(float x, float y, float z) {
    const float r = 1.0f / std::sqrt((x * x + y * y) + z * z);
    return {x * r, y * r, z * r};
}

std::optional<Surface> Form::surface(float x, float y) const {
    const variant& v = *this;
    // The case numbers follow the order of the variant's alternatives. Changing that order makes
    // get_if return null here, and a new form would fall into the polygon case.
    switch (v.index()) {
        case 0: return ellipse(*std::get_if<Ellipse>(&v), x, y);
        case 1: return dome(*std::get_if<Dome>(&v), x, y);
        case 2: return capsule(*std::get_if<Capsule>(&v), x, y);
        case 3: return blade(*std::get_if<Blade>(&v), x, y);
        default: return polygon(*std::get_if<Polygon>(&v), x, y);
    }
}

// Shades and ink go to the Body layer and tints to the Accent layer as greys. An eye uses both:
// where the normal faces the viewer it takes the glint, on an ellipse the inner 57 percent or so
// of the radius, and elsewhere a light grey. Ink ignores the level.
LayerSample paint_sample(const Paint& paint, const Surface& surface, std::uint8_t level) {
    engine::ensure(level <= 3, "a shade level is 0 to 3");
    if (const auto* s = std::get_if<Shades>(&paint)) {
        const Rgb& c = s->colours[level];
        return {LayerSample::Body, c[0], c[1], c[2], 255};
    }
    if (const auto* t = std::get_if<Tint>(&paint)) {
        const std::uint8_t g = t->greys[level];
        return {LayerSample::Accent, g, g, g, 255};
    }
    if (std::holds_alternative<Eye>(paint)) {
        if (surface.normal.z > 0.82f) return {LayerSample::Body, kGlint[0], kGlint[1], kGlint[2], kGlint[3]};
        const std::uint8_t g = level == 0 ? 230 : 255;
        return {LayerSample::Accent, g, g, g, 255};
    }
    return {LayerSample::Body, kInk[0], kInk[1], kInk[2], kInk[3]};
}

// Makes one capsule for each pair of neighbouring joints, with the radius changing by distance
// along the whole chain, so neighbours agree at their shared joint. Segments of length 3 and 1
// going from radius 4 to 2 run 4 to 2.5 and then 2.5 to 2. They share a group, so no outline is
// drawn between them. Fewer than two joints give no parts.
std::vector<Part> limb_chain(std::span<const Point> joints, float radius_start, float radius_end, Paint paint,
                             std::uint8_t group) {
    std::vector<Part> parts;
    if (joints.size() < 2) return parts;
    std::vector<float> lengths;
    float total = 0;
    for (std::size_t i = 0; i + 1 < joints.size(); ++i) {
        const float dx = joints[i + 1].x - joints[i].x, dy = joints[i + 1].y - joints[i].y;
        lengths.push_back(std::sqrt(dx * dx + dy * dy));
        total += lengths.back();
    }
    const float span = radius_end - radius_start;
    float run = 0;
    for (std::size_t i = 0; i + 1 < joints.size(); ++i) {
        const Capsule c{joints[i], joints[i + 1], radius_start + span * (run / total),
                        radius_start + span * ((lengths[i] + run) / total)};
        parts.push_back(Part{paint, Form{c}, group});
        run += lengths[i];
    }
    return parts;
}

Classes classify(std::span<const Part> parts, const Shadow& shadow) {
    Classes out;
    out.cover.assign(kGridCells, std::nullopt);
    std::vector<Box> boxes;
    boxes.reserve(parts.size());
    for (const Part& p : parts) boxes.push_back(bounds(p.form));
    for (std::uint32_t i = 0; i < kGridCells; ++i) {
        const float x = static_cast<float>(i % kGridSide) + 0.5f;
        const float y = static_cast<float>(i / kGridSide) + 0.5f;
        // Searches from the last part back and stops at the first hit, so the highest index wins.
        // With no parts the loop does not run.
        for (std::size_t k = parts.size(); k-- > 0;) {
            if (boxes[k].holds(x, y) && parts[k].form.surface(x, y)) {
                out.cover[i] = static_cast<std::uint32_t>(k);
                break;
            }
        }
    }
    const auto shaded = [&](std::uint32_t i) {
        const float x = static_cast<float>(i % kGridSide) + 0.5f;
        const float y = static_cast<float>(i / kGridSide) + 0.5f;
        const float sx = (x - shadow.centre.x) / shadow.radii.x;
        const float sy = (y - shadow.centre.y) / shadow.radii.y;
        return sx * sx + sy * sy <= 1.0f ? Classes::Shade : Classes::Empty;
    };
    std::vector<std::uint8_t> first(kGridCells, Classes::Empty);
    // Uncovered samples keep 0 here, which is also a real part index, so cover tells the two
    // apart.
    out.part.assign(kGridCells, 0);
    for (std::uint32_t i = 0; i < kGridCells; ++i) {
        if (!out.cover[i]) {
            first[i] = shaded(i);
            continue;
        }
        const std::uint32_t k = *out.cover[i];
        out.part[i] = k;
        const std::int64_t col = i % kGridSide, row = i / kGridSide;
        const std::int64_t around[4][2] = {{col - 1, row}, {col + 1, row}, {col, row - 1}, {col, row + 1}};
        bool edge = false;
        for (const auto& [c, r] : around) {
            if (c < 0 || r < 0 || c >= kGridSide || r >= kGridSide) {
                edge = true;
                break;
            }
            const std::optional<std::uint32_t>& j = out.cover[r * kGridSide + c];
            // The line falls on the part behind: a sample is an edge if a neighbour is uncovered
            // or belongs to a higher part of another group. The higher part gets no line on its
            // side, which keeps the outline from doubling, and parts of one group merge without a
            // seam.
            if (!j || (*j > k && parts[*j].group != parts[k].group)) {
                edge = true;
                break;
            }
        }
        first[i] = edge ? Classes::Edge : Classes::Interior;
    }
    // Decisions below read first and write klass, so removing one corner cannot affect the test of
    // the next.
    out.klass = first;
    for (std::uint32_t i = 0; i < kGridCells; ++i) {
        if (first[i] != Classes::Edge) continue;
        const bool cut = stair_corner(
            i % kGridSide, i / kGridSide, [&](std::uint32_t j) { return first[j] == Classes::Edge; },
            [&](std::uint32_t j) { return first[j] != Classes::Edge && first[j] != Classes::Interior; });
        // A removed corner becomes ground, in shadow or empty, but its cover and part entries
        // still name the part.
        if (cut) out.klass[i] = shaded(i);
    }
    return out;
}

std::uint8_t shade_level(std::span<const Part> parts, const Classes& classes, std::uint32_t k, const Surface& surface,
                         float x, float y) {
    const Normal& n = surface.normal;
    const float d = (n.x * kLightX + n.y * kLightY) + n.z * kLightZ;
    // A normal facing straight out gives 0.57 and so level 2; level 3 needs a lean toward the
    // light.
    std::uint8_t level = d > 0.86f ? 3 : d > 0.5f ? 2 : d > 0.05f ? 1 : 0;
    const std::int32_t px = engine::saturating_cast<std::int32_t>(x - kProbeX);
    const std::int32_t py = engine::saturating_cast<std::int32_t>(y - kProbeY);
    if (px >= 0 && py >= 0 && px < static_cast<std::int32_t>(kGridSide) && py < static_cast<std::int32_t>(kGridSide)) {
        const std::optional<std::uint32_t>& j = classes.cover[static_cast<std::uint32_t>(py) * kGridSide + static_cast<std::uint32_t>(px)];
        // A higher part of another group standing toward the light casts a shadow that costs one
        // level. Level 0 is left alone, since the unsigned value would wrap to 255 and fail the
        // range check in paint_sample.
        if (j && *j > k && parts[*j].group != parts[k].group && level > 0) --level;
    }
    return level;
}

}  // namespace zorv_art::sculpt
