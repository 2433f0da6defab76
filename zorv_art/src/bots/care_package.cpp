// Care package robot: a four-rotor drone carrying a package box beneath it.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Builds the drone and paints straps on its package. Each rotor call adds an arm, a motor and two
// crossed blades, with the arm's inner end chosen by the signs of x and y. care_package_strap
// picks out the package by its fixed part number, so the order of pushes in care_package_rig
// matters: three rotors of four solids and four struts, sixteen in all, come before the box.
void rotor(Rig& rig, float x, float y) {
    const float sx = x < 0 ? -4.4f : 4.4f, sy = y < 0 ? -4.4f : 4.4f;
    rig.push(RoundCone{{sx, sy, 25}, {x, y, 27}, 1.8f, 1.8f}, STEEL);
    rig.push(CappedCone{{x, y, 24.6f}, {x, y, 28}, 2.4f, 2.4f}, TRIM);
    for (const float t : {0.5f, 2.07f}) rig.push(box({x, y, 28.4f}, {6.8f, 1, 0.35f}, 0.3f, about_z(t)), STEEL);
}

}  // namespace

// Bands run along the middle of each axis, 8.5 being the box's centre height. The 5.7 limit keeps
// them near the side walls, which are 6.5 out: (6.5, 0.5, 12) gets a strap, while (0, 0, 13.5) on
// top does not.
std::optional<Rgb> care_package_strap(const Vec3& p, std::uint64_t part) {
    const float ax = std::fabs(p.x), ay = std::fabs(p.y);
    const bool band = ay < 1.3f || ax < 1.3f || std::fabs(p.z - 8.5f) < 1.3f;
    if (part == kPackagePart && band && std::max(ax, ay) > 5.7f) return kStrap;
    return std::nullopt;
}

Rig care_package_rig() {
    Rig rig{.scale = 1.1f};
    rotor(rig, -11, -11);
    rotor(rig, 11, -11);
    rotor(rig, -11, 11);
    for (const float y : {-1.0f, 1.0f}) {
        for (const float x : {-1.0f, 1.0f}) {
            rig.push(RoundCone{{4 * x, 4 * y, 22}, {5 * x, 5 * y, 13}, 0.9f, 0.9f}, STEEL);
        }
    }
    rig.push(box({0, 0, 8.5f}, {6.5f, 6.5f, 5}, 0.8f), HULL);  // solid and part kPackagePart
    rig.push(box({0, 0, 24}, {9.5f, 8, 3.6f}, 2.4f), HULL);
    rig.push(box({0, 0, 20}, {7.5f, 6.5f, 1.2f}, 0.6f), STEEL);
    rig.face({9, 2, 24}, 3.8f, 1.4f);
    rig.push(CappedCone{{-3, 0, 27}, {-3, 0, 30}, 2.4f, 2.4f}, STEEL);
    rig.push(Ellipsoid{{-3, 0, 31}, {2.2f, 2.2f, 2.8f}}, LAMP);
    rotor(rig, 11, 11);
    return rig;
}

Image care_package() { return care_package_rig().model(care_package_strap); }

}  // namespace zorv_art::bots
