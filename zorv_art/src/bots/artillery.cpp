// Artillery robot: a heavy mortar on a two-wheeled gun carriage.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// A gun-carriage wheel with six spokes on side s: nine solids.
void spoked_wheel(Rig& rig, float s) {
    // With s = -1 or 1 the hub lies at y = -13 or 13, so one function serves both sides.
    const Vec3 hub{-1, 13 * s, 11};
    for (int k = 0; k < 6; ++k) {
        // Spokes stand 60 degrees apart, turned by 0.3 radians, and lie in the x-z plane.
        const float a = 0.3f + static_cast<float>(k) * kPi / 3.0f;
        rig.push(RoundCone{hub, add(hub, mul(Vec3{engine::maths::cos(a), 0, engine::maths::sin(a)}, 9)), 1.3f, 1.3f}, STEEL);
    }
    rig.push(Torus{hub, kAxisY, 9.4f, 2.4f}, TREAD);
    rig.push(Torus{hub, kAxisY, 7.6f, 0.9f}, TRIM);
    // Set 0.8 further out than the hub, so the cap spans y = 12.3 to 15.3 on side 1.
    const float y = 13.8f * s;
    rig.push(CappedCone{{-1, y - 1.5f, 11}, {-1, y + 1.5f, 11}, 3.2f, 3.2f}, TRIM);
}

}  // namespace

Rig artillery_rig() {
    Rig rig{.scale = 1.0f};
    rig.push(box({-12, 0, 6}, {10, 2.4f, 1.8f}, 0.8f, about_y(0.32f)), STEEL);
    rig.push(box({-22, 0, 2}, {2.2f, 4.4f, 2}, 0.8f), STEEL);
    spoked_wheel(rig, -1);
    // The axle ends at the two hub centres.
    rig.push(CappedCone{{-1, -13, 11}, {-1, 13, 11}, 1.8f, 1.8f}, STEEL);
    rig.push(box({0, 0, 8}, {7.5f, 8, 2.6f}, 1), STEEL);
    rig.push(box({0, 0, 14}, {8, 8.5f, 5}, 2.4f), HULL);
    rig.face({8.3f, 1.5f, 14}, 4.2f, 1.6f);
    rig.grille({-1, 8.7f, 13}, 4, 2.6f, about_z(1.57f));
    // The barrel rises 18 over a run of 11, about 59 degrees. The bands and bore below are derived
    // from these two points and follow when they move.
    const Vec3 breech{1, 0, 18}, muzzle{12, 0, 36};
    rig.push(CappedCone{breech, muzzle, 5.6f, 6}, STEEL);
    rig.push(CappedCone{along(breech, muzzle, 0.25f), along(breech, muzzle, 0.35f), 6.4f, 6.4f}, TRIM);
    rig.push(CappedCone{along(breech, muzzle, 0.8f), along(breech, muzzle, 0.92f), 6.8f, 6.8f}, TRIM);
    const Vec3 u = toward(breech, muzzle);
    // The bore's disc stands 0.2 proud of the muzzle, so the barrel's end face does not hide it.
    rig.push(CappedCone{sub(muzzle, mul(u, 2)), add(muzzle, mul(u, 0.2f)), 4.6f, 4.6f}, VISOR);
    spoked_wheel(rig, 1);
    return rig;
}

Image artillery() { return artillery_rig().model(); }

}  // namespace zorv_art::bots
