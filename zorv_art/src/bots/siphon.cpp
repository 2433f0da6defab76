// Siphon robot: a biped with a fluid tank on its back, drawing through two hoses into a
// clawed nozzle.

#include "bots/kit.hpp"

#include "engine/maths.hpp"

namespace zorv_art::bots {

using namespace kit;

namespace {

// Builds a walker whose back tank feeds two hoses to a nozzle on the arm at positive y. Both legs
// come from one helper mirrored by the sign s, and the hoses tie the tank's coordinates to the
// nozzle's, so moving either end means moving the hose points too.
void leg(Rig& rig, float s) {
    const Vec3 knee{1, 7.5f * s, 7};
    rig.limb({-2, 6 * s, 15}, knee, 3.4f);
    rig.limb(knee, {-1, 7.5f * s, 2}, 3);
    rig.push(box({1, 7.5f * s, 1.6f}, {4.6f, 3.2f, 1.6f}, 0.8f), STEEL);
}

}  // namespace

Rig siphon_rig() {
    Rig rig{.scale = 1.0f};
    leg(rig, -1);
    leg(rig, 1);
    rig.push(CappedCone{{-11, 0, 18}, {-11, 0, 34}, 5, 5}, JADE);
    rig.push(CappedCone{{-11, 0, 16.4f}, {-11, 0, 18}, 5.8f, 5.8f}, STEEL);
    rig.push(CappedCone{{-11, 0, 34}, {-11, 0, 35.6f}, 5.8f, 5.8f}, STEEL);
    for (const float a : {0.4f, 2.5f, 4.6f}) {
        // The rods stand 5.4 from the tank's axis, so with radius 0.7 they are partly sunk into
        // its wall at 5. The angles are 2.1 radians apart, close to a third of a turn.
        const float x = -11.0f + 5.4f * engine::maths::cos(a), y = 5.4f * engine::maths::sin(a);
        rig.push(RoundCone{{x, y, 18}, {x, y, 34}, 0.7f, 0.7f}, TRIM);
    }
    rig.push(box({0, 0, 22}, {8, 8.5f, 7}, 3, about_y(0.3f)), HULL);
    rig.grille({6.6f, -3, 19}, 3, 2.6f, about_y(0.3f));
    rig.head({5, 0, 32}, {4.4f, 5.2f, 4});
    rig.limb({1, -9, 25}, {5, -11, 17}, 2.6f);
    rig.push(cube({6, -11, 16}, 2.6f, 1), HULL);

    // The second hose is the first shifted by 2.4 in y and -2 in z, which keeps them parallel.
    // Their ends at y = 10.8 and 13.2 straddle the nozzle's centre line at y = 12.
    const Vec3 hoses[][3] = {{{-11, 2.8f, 31.4f}, {-3, 11.8f, 34.4f}, {10, 10.8f, 22.4f}},
                             {{-11, 5.2f, 29.4f}, {-3, 14.2f, 32.4f}, {10, 13.2f, 20.4f}}};
    for (const auto& h : hoses) {
        rig.push(RoundCone{h[0], h[1], 0.9f, 0.9f}, STEEL);
        rig.push(RoundCone{h[1], h[2], 0.9f, 0.9f}, STEEL);
    }

    rig.limb({1, 9.5f, 25}, {9, 12, 22}, 2.8f);
    rig.push(CappedCone{{9, 12, 22}, {14, 12, 21}, 3.4f, 2.4f}, HULL);
    rig.push(CappedCone{{13, 12, 21}, {14, 12, 21}, 3, 3}, JADE);
    // The upper two claws mirror each other about y = 12, 1.32 away at the root and 2.2 at the
    // tip, so they splay outwards.
    rig.push(RoundCone{{14, 10.68f, 21.96f}, {18, 9.8f, 22.6f}, 1, 0.2f}, TRIM);
    rig.push(RoundCone{{14, 13.32f, 21.96f}, {18, 14.2f, 22.6f}, 1, 0.2f}, TRIM);
    rig.push(RoundCone{{14, 12, 19.56f}, {18, 12, 18.6f}, 1, 0.2f}, TRIM);
    return rig;
}

Image siphon() { return siphon_rig().model(); }

}  // namespace zorv_art::bots
