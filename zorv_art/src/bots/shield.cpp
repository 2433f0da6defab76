// Shield robot: rolls on one wide drum, a mace in its right hand and a tall shield on its left.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

// Builds the drum and its side plates first, then the body, the mace arm at negative y, the head
// and finally the layered shield at positive y. The shield parts are placed relative to one centre
// and one rotation, so they move together, and shield() renders the result.
Rig shield_rig() {
    Rig rig{.scale = 1.0f};
    rig.push(CappedCone{{3, -11, 7}, {3, 11, 7}, 7.4f, 7.4f}, STEEL);
    for (const float s : {-1.0f, 1.0f}) {
        rig.push(CappedCone{{3, 12.5f * s, 7}, {3, 10.7f * s, 7}, 4.4f, 4.4f}, TRIM);
        rig.push(box({-1, 12.8f * s, 12}, {5, 1.4f, 6}, 1), STEEL);
    }
    rig.push(box({-2, 0, 22}, {8.5f, 11, 8}, 3), HULL);
    rig.push(box({-1, 0, 15}, {7.5f, 9.5f, 2}, 1), STEEL);
    rig.grille({6.8f, -4, 22}, 3, 3.6f, kNoTurn);

    rig.limb({-1, -12.5f, 27}, {8, -13.5f, 22}, 3.2f);
    rig.push(cube({9.5f, -13.5f, 21.5f}, 3, 1.2f), STEEL);
    rig.push(RoundCone{{9.5f, -13.5f, 17}, {13, -13.5f, 33}, 1.3f, 1.3f}, TRIM);
    rig.push(ball({13.5f, -13.5f, 34}, 3.8f), STEEL);
    // The stud centres lie 3.7 to 3.9 from the mace's centre, about its radius of 3.8, so each
    // stud is half sunk.
    for (const Vec3 stud : {Vec3{14.5f, -13.5f, 37.8f}, Vec3{14.5f, -9.9f, 34}, Vec3{14.5f, -17.1f, 34},
                            Vec3{14.5f, -13.5f, 30.4f}}) {
        rig.push(ball(stud, 1.1f), TRIM);
    }

    rig.head({0, 0, 35}, {6, 6.4f, 5.2f});
    rig.push(box({-1, 0, 42}, {7, 1, 2.6f}, 0.9f, about_y(0.15f)), TRIM);
    rig.push(ball({-1, 12.5f, 27}, 4), TRIM);

    // The shield faces forward and out.
    const Quat r = about_z(-0.6f);
    const Vec3 c{9, 14, 22};
    // Steps y along the shield's turned normal: the rim sits at -0.9, the panel at 0 and the cross
    // at 0.9, each showing in front of the last. The turn is about z, so the plain upward offset
    // needs no rotation.
    const auto at = [&](float y) { return add(c, turn(r, {0, y, 0})); };
    const Vec3 up{0, 0, 3};
    rig.push(box(at(-0.9f), {8, 1, 13.5f}, 2.4f, r), TRIM);
    rig.push(box(c, {7, 1, 12.5f}, 2.2f, r), HULL);
    rig.push(box(at(0.9f), {1.3f, 0.5f, 10.5f}, 0.4f, r), STEEL);
    rig.push(box(add(at(0.9f), up), {5.5f, 0.5f, 1.3f}, 0.4f, r), STEEL);
    rig.push(ball(add(at(1.4f), up), 2.8f), TRIM);
    return rig;
}

Image shield() { return shield_rig().model(); }

}  // namespace zorv_art::bots
