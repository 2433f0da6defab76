/*
 * Measures solids and marks their surface detail, all in model units. The distance of a point to a
 * shape is the base: the normal is taken from differences of it, and the ray march steps by it.
 * Bounding spheres let a caller skip solids cheaply, so they must enclose the shape completely.
 * Groove and plating expect a point already on the surface and turn it into lengths along that
 * surface, from which they tell pattern from plain metal.
 */
#include <cmath>
#include <limits>

#include "chassis/math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/chassis.hpp"

namespace zorv_art::chassis {

using namespace math;

// Rotates v by q as 2(u.v)u + (w^2 - u.u)v + 2w(u x v), without building a matrix. q must have
// unit length, otherwise the result is also scaled by its squared length. A quarter turn about z,
// with z = w = 0.7071, takes {1, 0, 0} to {0, 1, 0}.
Vec3 turn(const Quat& q, const Vec3& v) {
    const Vec3 u{q.x, q.y, q.z};
    const float uv2 = 2.0f * dot(u, v);
    const float s = q.w * q.w - dot(u, u);
    const float w2 = 2.0f * q.w;
    const Vec3 c = cross(u, v);
    return {(uv2 * u.x + s * v.x) + w2 * c.x, (uv2 * u.y + s * v.y) + w2 * c.y, (uv2 * u.z + s * v.z) + w2 * c.z};
}

// Undoes turn, but only for a unit quaternion.
Quat conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

namespace {

constexpr float kGrooveWidth = 1.8f * 0.4f;  // 0.71999997, one step below 0.72

// An estimate that is zero on the surface and exact for a sphere: radius 2 seen from 3 away gives
// k0 = 1.5, k1 = 0.75 and a distance of 1. For unequal radii it can be off, so callers should not
// take a full step by it.
float ellipsoid_distance(const Ellipsoid& e, const Vec3& p) {
    const Vec3 q = sub(p, e.centre);
    const Vec3& r = e.radii;
    const float ax = q.x / r.x, ay = q.y / r.y, az = q.z / r.z;
    const float k0sq = (ax * ax + ay * ay) + az * az;
    const float bx = q.x / (r.x * r.x), by = q.y / (r.y * r.y), bz = q.z / (r.z * r.z);
    const float k1sq = (bx * bx + by * by) + bz * bz;
    // At the centre the formula would be 0 / 0; the depth to the nearest surface is returned
    // instead.
    if (k1sq == 0.0f) return -std::fmin(r.x, std::fmin(r.y, r.z));
    const float k0 = std::sqrt(k0sq);
    const float k1 = std::sqrt(k1sq);
    return ((k0 - 1.0f) * k0) / k1;
}

// half includes the rounding: the box is shrunk by it, measured, and grown again. With half.x = 4
// and rounding 1, a point at 6 on the x axis gives ex = 3 and a distance of 2. Rounding must not
// exceed the smallest half extent.
float box_distance(const RoundedBox& b, const Vec3& p) {
    const Vec3 l = turn(conjugate(b.rotation), sub(p, b.centre));
    const float ex = (std::fabs(l.x) - b.half.x) + b.rounding;
    const float ey = (std::fabs(l.y) - b.half.y) + b.rounding;
    const float ez = (std::fabs(l.z) - b.half.z) + b.rounding;
    const float mx = fmax(ex, 0.0f), my = fmax(ey, 0.0f), mz = fmax(ez, 0.0f);
    const float outside = std::sqrt((mx * mx + my * my) + mz * mz);
    const float inside = fmin(fmax(ex, fmax(ey, ez)), 0.0f);
    return (outside + inside) - b.rounding;
}

// Picks the region nearest to p: the ball at b, the ball at a, or the slanted side between them.
// Lengths stay multiplied by powers of l2 until the end, which saves square roots. The ends must
// lie further apart than the radii differ, or a2 is not positive and the side formula breaks down.
float round_cone_distance(const RoundCone& c, const Vec3& p) {
    const Vec3 ba = sub(c.b, c.a);
    const float l2 = dot(ba, ba);
    const float rr = c.radius_a - c.radius_b;
    const float a2 = l2 - rr * rr;
    const Vec3 pa = sub(p, c.a);
    const float y = dot(pa, ba);
    const float z = y - l2;
    const Vec3 w{pa.x * l2 - ba.x * y, pa.y * l2 - ba.y * y, pa.z * l2 - ba.z * y};
    const float x2 = dot(w, w);
    const float y2 = y * y * l2;
    const float z2 = z * z * l2;
    const float k = signum(rr) * rr * rr * x2;
    if (signum(z) * a2 * z2 > k) return std::sqrt(x2 + z2) / l2 - c.radius_b;
    if (signum(y) * a2 * y2 < k) return std::sqrt(x2 + y2) / l2 - c.radius_a;
    return (std::sqrt(a2 * x2 / l2) + rr * y) / l2 - c.radius_a;
}

// Takes the nearer of the end discs (cax, cay) and the slanted side (cbx, cby), negative when
// inside both. paba runs from 0 at a to 1 at b, so a and b must differ. For a cylinder of length 4
// and radius 1, a point level with its middle and 3 from the axis compares 8 with 4 and yields 2.
float capped_cone_distance(const CappedCone& c, const Vec3& p) {
    const float rba = c.radius_b - c.radius_a;
    const Vec3 ba = sub(c.b, c.a);
    const Vec3 pa = sub(p, c.a);
    const float baba = dot(ba, ba);
    const float papa = dot(pa, pa);
    const float paba = dot(pa, ba) / baba;
    // Rounding can push the difference slightly below zero for points on the axis.
    const float x = std::sqrt(fmax(papa - paba * paba * baba, 0.0f));
    const float cax = fmax(x - (paba < 0.5f ? c.radius_a : c.radius_b), 0.0f);
    const float cay = std::fabs(paba - 0.5f) - 0.5f;
    const float f = clamp((rba * (x - c.radius_a) + paba * baba) / (baba + rba * rba), 0.0f, 1.0f);
    const float cbx = (x - c.radius_a) - rba * f;
    const float cby = paba - f;
    const float s = (cbx < 0.0f && cay < 0.0f) ? -1.0f : 1.0f;
    return s * std::sqrt(fmin((cay * cay) * baba + cax * cax, baba * (cby * cby) + cbx * cbx));
}

// The axis must have unit length, as h is used both as a height and to remove that height from q.
float torus_distance(const Torus& t, const Vec3& p) {
    const Vec3 q = sub(p, t.centre);
    const float h = dot(t.axis, q);
    const Vec3 r = sub(q, mul(t.axis, h));
    const float ring = length(r) - t.major;
    return std::sqrt(h * h + ring * ring) - t.minor;
}

// Angle of q around the unit axis n, from the axis's orthonormal pair.
float angle_around(const Vec3& n, const Vec3& q) {
    // signum is never 0 for a number, so sigma + n.z has a magnitude of at least 1 and the
    // division holds for every unit axis, including n.z = 0.
    const float sigma = signum(n.z);
    const float k = -1.0f / (sigma + n.z);
    const float j = n.x * n.y * k;
    const Vec3 e1{1.0f + sigma * (n.x * n.x) * k, sigma * j, -sigma * n.x};
    const Vec3 e2{j, sigma + (n.y * n.y) * k, -n.y};
    return engine::maths::atan2(dot(q, e2), dot(q, e1));
}

// Folds onto the nearest multiple of 3.4: the signed offset in [-1.7, 1.7).
float wrap(float x) {
    // fmod keeps the sign of its argument, hence the correction. For x = -3 it gives -1.3, then
    // 2.1, and the result is 0.4, the offset from -3.4.
    float r = std::fmod(x + 1.7f, 3.4f);
    if (r < 0.0f) r = r + 3.4f;
    return r - 1.7f;
}

// 2 rivet head, 1 rivet rim, 0 none.
std::uint8_t rivet(float c, float d) {
    const float rho = engine::maths::hypot(c, d);
    if (rho < 0.4f) return 2;
    if (rho < 0.8f) return 1;
    return 0;
}

float axis_of(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Answers 0 for a seam, 1 for a rivet rim, 2 for a rivet head and 3 for plain metal; shade depends
// on these codes. With half {6, 4, 3}, rounding 1 and a local point {3.4, 4, 1.8}, the y face
// wins, A is 0 and the wrapped offset is 0, so the point is a rivet head.
std::uint8_t box_plating(const RoundedBox& b, const Vec3& p) {
    const Vec3 l = turn(conjugate(b.rotation), sub(p, b.centre));
    const float rx = std::fabs(l.x) / b.half.x;
    const float ry = std::fabs(l.y) / b.half.y;
    const float rz = std::fabs(l.z) / b.half.z;
    // The face is the one whose local coordinate comes closest to its half extent; ties go to x,
    // then y.
    int face = 2;
    if (ry <= rx && rz <= rx) {
        face = 0;
    } else if (ry >= rz) {
        face = 1;
    }
    const int u = (face + 1) % 3, v = (face + 2) % 3;
    const float hu = axis_of(b.half, u), hv = axis_of(b.half, v);
    if (!(hu >= 2.4f && hv >= 2.4f)) return 3;
    const float lu = axis_of(l, u), lv = axis_of(l, v);
    // The seam frame sits at least 1.2 in from the edges and clear of the rounding. A and B are 0
    // on the frame, positive inside it and negative towards the edge.
    const float m = fmax(b.rounding, 1.2f);
    const float A = (hu - m) - std::fabs(lu);
    const float B = (hv - m) - std::fabs(lv);
    // Rivets are tested before the seam they sit on, otherwise the seam would cut through them.
    if (std::fabs(A) < 0.8f && B > -0.8f) {
        if (const std::uint8_t r = rivet(wrap(lv), A)) return r;
    }
    if (std::fabs(A) < 0.3f && B > -0.3f) return 0;
    if (A > -0.8f && std::fabs(B) < 0.8f) {
        if (const std::uint8_t r = rivet(wrap(lu), B)) return r;
    }
    if (A > -0.3f && std::fabs(B) < 0.3f) return 0;
    // Large faces get one more seam across the middle of their longer side, kept within the frame.
    if (fmin(hu, hv) >= 5.0f) {
        const float lw = hu >= hv ? lu : lv;
        if (std::fabs(lw) < 0.3f && A > 0.0f && B > 0.0f) return 0;
    }
    return 3;
}

}  // namespace

// The case numbers are the positions of the alternatives in Shape; reordering that variant without
// changing them here and in bounds would dereference a null pointer.
float Solid::distance(const Vec3& p) const {
    switch (shape.index()) {
        case 0: return ellipsoid_distance(*std::get_if<Ellipsoid>(&shape), p);
        case 1: return box_distance(*std::get_if<RoundedBox>(&shape), p);
        case 2: return round_cone_distance(*std::get_if<RoundCone>(&shape), p);
        case 3: return capped_cone_distance(*std::get_if<CappedCone>(&shape), p);
        default: return torus_distance(*std::get_if<Torus>(&shape), p);
    }
}

// A sphere that is too small makes cast miss the solid. The box uses its unrounded corner, which
// is only looser, and the capped cone reaches from its midpoint to the wider rim.
Sphere Solid::bounds() const {
    switch (shape.index()) {
        case 0: {
            const auto& e = *std::get_if<Ellipsoid>(&shape);
            return {e.centre, fmax(e.radii.x, fmax(e.radii.y, e.radii.z))};
        }
        case 1: {
            const auto& b = *std::get_if<RoundedBox>(&shape);
            return {b.centre, length(b.half)};
        }
        case 2: {
            const auto& c = *std::get_if<RoundCone>(&shape);
            return {mul(add(c.a, c.b), 0.5f), fmax(c.radius_a, c.radius_b) + length(sub(c.a, c.b)) * 0.5f};
        }
        case 3: {
            const auto& c = *std::get_if<CappedCone>(&shape);
            return {mul(add(c.a, c.b), 0.5f), engine::maths::hypot(length(sub(c.a, c.b)) * 0.5f, fmax(c.radius_a, c.radius_b))};
        }
        default: {
            const auto& t = *std::get_if<Torus>(&shape);
            return {t.centre, t.major + t.minor};
        }
    }
}

// Central differences of the distance, six calls in all. The common factor 2e is left out because
// the result is normalised.
Vec3 Solid::normal(const Vec3& p) const {
    constexpr float e = 0.05f;
    const Vec3 g{
        distance({p.x + e, p.y + 0.0f, p.z + 0.0f}) - distance({p.x - e, p.y - 0.0f, p.z - 0.0f}),
        distance({p.x + 0.0f, p.y + e, p.z + 0.0f}) - distance({p.x - 0.0f, p.y - e, p.z - 0.0f}),
        distance({p.x + 0.0f, p.y + 0.0f, p.z + e}) - distance({p.x - 0.0f, p.y - 0.0f, p.z - e}),
    };
    const float rcp = 1.0f / std::sqrt((g.x * g.x + g.y * g.y) + g.z * g.z);
    // A zero or NaN gradient has no direction; straight up is the fallback.
    if (std::isfinite(rcp) && rcp > 0.0f) return mul(g, rcp);
    return {0, 0, 1};
}

// Measures the arc along the outer radius, so that grooves repeat every 1.8 units whatever the
// wheel's size. With rho = 5 and an angle of 0.5 the arc is 2.5, which leaves 0.7 after one period
// and lies in a groove. Shapes other than a torus or capped cone have none.
bool Solid::groove(const Vec3& p) const {
    Vec3 n, origin;
    float limit = 0, rho = 0;
    if (const auto* t = std::get_if<Torus>(&shape)) {
        n = t->axis;
        origin = t->centre;
        limit = t->major;
        rho = t->major + t->minor;
    } else if (const auto* c = std::get_if<CappedCone>(&shape)) {
        const Vec3 ba = sub(c->b, c->a);
        n = mul(ba, 1.0f / length(ba));
        origin = c->a;
        limit = fmax(c->radius_a, c->radius_b) - 0.4f;
        rho = fmax(c->radius_a, c->radius_b);
    } else {
        return false;
    }
    const Vec3 q = sub(p, origin);
    const float h = dot(n, q);
    const float radial = length(sub(q, mul(n, h)));
    const float theta = angle_around(n, q);
    // Limits grooves to the rim, leaving the flat ends of a wheel plain.
    if (radial < limit) return false;
    float s = std::fmod(rho * theta, 1.8f);
    if (s < 0.0f) s = s + 1.8f;
    return s < kGrooveWidth;
}

// Uses the same codes as box_plating. An ellipsoid carries one riveted seam at its centre height,
// a capped cone one ring 1.2 in from each end: length 10 puts them at 1.2 and 8.8. Solids too
// small for the pattern stay plain.
std::uint8_t Solid::plating(const Vec3& p) const {
    if (const auto* e = std::get_if<Ellipsoid>(&shape)) {
        if (!(fmin(e->radii.x, e->radii.y) >= 4.0f)) return 3;
        const Vec3 d = sub(p, e->centre);
        const float theta = engine::maths::atan2(d.y, d.x);
        // The angle times the larger radius gives a length, so rivets sit 3.4 apart there.
        const float c = wrap(theta * fmax(e->radii.x, e->radii.y));
        if (const std::uint8_t r = rivet(c, d.z)) return r;
        return std::fabs(d.z) < 0.3f ? 0 : 3;
    }
    if (const auto* c = std::get_if<CappedCone>(&shape)) {
        const Vec3 ba = sub(c->b, c->a);
        const float L = length(ba);
        if (!(fmin(c->radius_a, c->radius_b) >= 2.4f && L >= 3.0f)) return 3;
        const Vec3 n = div(ba, L);
        const Vec3 q = sub(p, c->a);
        const float h = dot(ba, q) / L;
        const float cw = wrap(angle_around(n, q) * fmax(c->radius_a, c->radius_b));
        if (const std::uint8_t r = rivet(cw, h - 1.2f)) return r;
        if (std::fabs(h - 1.2f) < 0.3f) return 0;
        const float far = L - 1.2f;
        if (const std::uint8_t r = rivet(cw, h - far)) return r;
        if (std::fabs(h - far) < 0.3f) return 0;
        return 3;
    }
    if (const auto* b = std::get_if<RoundedBox>(&shape)) return box_plating(*b, p);
    return 3;
}

}  // namespace zorv_art::chassis
