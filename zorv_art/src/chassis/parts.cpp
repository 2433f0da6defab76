// The assemblies that robot builders add to a rig. Each solid is its own part unless noted.

#include <algorithm>

#include "chassis/math.hpp"
#include "zorv_art/chassis.hpp"

namespace zorv_art::chassis {

using namespace math;

// Offsets are given in the face's own frame, x outward, y sideways and z up, and turned by the
// same quaternion as the boxes so that the layers stay parallel. Their front surfaces step outward
// from c: trim at -0.4 + 0.8 = 0.4, visor at 0.9, lamps at 1.1. Changing one depth can bury a
// layer behind another.
void Rig::face(const Vec3& c, float w, float h) {
    const auto at = [&](Vec3 offset) { return add(c, turn(kFaceTurn, offset)); };
    push(RoundedBox{at({-0.4f, 0, 0}), {0.8f, w + 0.7f, h + 0.7f}, 0.6f, kFaceTurn}, TRIM, Detail::Plain);
    push(RoundedBox{at({0.1f, 0, 0}), {0.8f, w, h}, 0.5f, kFaceTurn}, VISOR, Detail::Plain);
    const Vec3 eye{0.5f, 0.3f * w, 0.7f * h};
    push(RoundedBox{at({0.6f, -0.48f * w, 0}), eye, 0.3f, kFaceTurn}, LAMP, Detail::Plain);
    push(RoundedBox{at({0.6f, 0.48f * w, 0}), eye, 0.3f, kFaceTurn}, LAMP, Detail::Plain);
}

// The rounding follows the smallest half extent, so it stays under half of each one: {5, 6, 4}
// gives 1.8. The side discs start at the hull's side surfaces and stand out 0.9, and the face is
// centred on the front surface.
void Rig::head(const Vec3& c, const Vec3& half) {
    const auto at = [&](Vec3 offset) { return add(c, turn(kFaceTurn, offset)); };
    const float rounding = 0.45f * std::min(half.x, std::min(half.y, half.z));
    push(RoundedBox{c, half, rounding, kFaceTurn}, HULL, Detail::Plating);
    const float disc = 0.42f * half.z;
    push(CappedCone{at({0, -half.y, 0}), at({0, -(0.9f + half.y), 0}), disc, disc}, TRIM, Detail::Plain);
    push(CappedCone{at({0, half.y, 0}), at({0, 0.9f + half.y, 0}), disc, disc}, TRIM, Detail::Plain);
    face(at({half.x, 0, 0.1f * half.z}), 0.72f * half.y, 0.4f * half.z);
}

// The belt's centre height equals its half height, so it rests on z = 0. With x0 = -8, x1 = 8 and
// h = 3 it runs from -11 to 11, one h past each disc. Expects side as +1 or -1, and x1 - x0 above
// 2 to keep the steel plate's half length positive.
void Rig::track(float side, float x0, float x1, float h) {
    const float xm = (x0 + x1) * 0.5f;
    const float ys = side * 9.0f + side * 2.6f;  // the track's outer face
    push(RoundedBox{{xm, side * 9.0f, h}, {h + (x1 - x0) * 0.5f, 2.8f, h}, 0.95f * h, kNoTurn}, TREAD, Detail::Groove);
    for (const float x : {x0, x1}) {
        push(CappedCone{{x, ys - 0.45f, h}, {x, ys + 0.45f, h}, 0.6f * h, 0.6f * h}, TRIM, Detail::Plain);
    }
    push(RoundedBox{{xm, ys, h}, {(x1 - x0) * 0.5f - 1.0f, 0.6f, 0.45f * h}, 0.3f, kNoTurn}, STEEL, Detail::Plating);
}

// Hub and cap are stacked on the outer end only. For c.y = -9 and w = 4 the hub spans y -11.45 to
// -10.55 and the cap -12.05 to -11.15. A wheel on the centre line counts as facing +y.
void Rig::wheel(const Vec3& c, float r, float w) {
    const float e = c.y < 0.0f ? -1.0f : 1.0f;  // the side away from the centre line
    push(CappedCone{{c.x, c.y - 0.5f * w, c.z}, {c.x, c.y + 0.5f * w, c.z}, r, r}, TREAD, Detail::Groove);
    const float yh = e * w * 0.5f + c.y;
    push(CappedCone{{c.x, yh - 0.45f, c.z}, {c.x, yh + 0.45f, c.z}, 0.62f * r, 0.62f * r}, STEEL, Detail::Plating);
    const float yc = e * (0.5f * w + 0.6f) + c.y;
    push(CappedCone{{c.x, yc - 0.45f, c.z}, {c.x, yc + 0.45f, c.z}, 0.3f * r, 0.3f * r}, TRIM, Detail::Plain);
}

void Rig::grille(const Vec3& c, float w, float h, const Quat& q) {
    push(RoundedBox{c, {0.5f, w, h}, 0.3f, q}, TRIM, Detail::Plain);
    // The floor of 0.42 takes over once h drops below 3.5.
    const Vec3 bar{0.3f, 0.72f * w, std::max(0.12f * h, 0.42f)};
    for (const float z : {-0.5f * h, 0.0f, 0.5f * h}) {
        // Bars join the solid before them, so plate and bars are one part.
        push_in(solids.back().part, RoundedBox{add(c, turn(q, {0.4f, 0, z})), bar, 0.1f, q}, VISOR, Detail::Plain);
    }
}

std::uint64_t Rig::push(Shape shape, const Material& material) {
    return push(shape, material.palette, material.detail);
}

// Joins the part of the last solid added. On an empty rig it uses part 0, the number push would
// give there.
std::uint64_t Rig::attach(Shape shape, const Material& material) {
    const std::uint64_t part = solids.empty() ? 0 : solids.back().part;
    return push_in(part, shape, material.palette, material.detail);
}

// Only the start gets a ball, slightly wider than the rod.
void Rig::limb(const Vec3& from, const Vec3& to, float r) {
    const float ball = 1.2f * r;
    push(Ellipsoid{from, {ball, ball, ball}}, materials::TRIM);
    push(RoundCone{from, to, r, r}, materials::STEEL);
}

}  // namespace zorv_art::chassis
