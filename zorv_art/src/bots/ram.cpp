// Ram robot: a battering ram on crawler tracks.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

// Assembles the machine from the track on side -1, through posts, hull, head and battering ram, to
// the track on side 1, and ram() renders the finished rig as an image.
Rig ram_rig() {
    Rig rig{.scale = 1.0f};
    rig.track(-1, -10, 8, 4.6f);
    for (const float y : {-3.5f, 3.5f}) {
        rig.push(RoundCone{{-12, y, 18}, {-15, y, 30}, 1.6f, 1.3f}, STEEL);
        rig.push(CappedCone{{-15, y, 29}, {-15.3f, y, 31.4f}, 1.9f, 1.9f}, TRIM);
    }
    rig.push(box({-1, 0, 10}, {11, 7.5f, 2.6f}, 1), STEEL);
    rig.push(box({-2, 0, 17}, {10, 8.5f, 6}, 2.6f, about_y(0.2f)), HULL);
    rig.grille({-3, 8.6f, 17}, 4.6f, 2.8f, about_z(1.57f));
    rig.head({-5, 0, 27}, {4.6f, 5.4f, 4});
    rig.push(CappedCone{{4, 0, 17}, {19, 0, 15}, 4.2f, 4.2f}, STEEL);
    // Both collars must stay on the ram's sloping axis, which drops 2 over 15 in x: at x = 8.5
    // that gives 17 - 4.5 * 2 / 15 = 16.4.
    rig.push(Torus{{8.5f, 0, 16.4f}, kAxisX, 4.3f, 1.2f}, TRIM);
    rig.push(Torus{{14.5f, 0, 15.6f}, kAxisX, 4.3f, 1.2f}, TRIM);
    rig.push(box({23, 0, 15}, {4.4f, 6, 5.6f}, 2.2f), HULL);
    for (const float z : {11.5f, 15.0f, 18.5f}) rig.push(box({27.2f, 0, z}, {0.9f, 5.4f, 1.2f}, 0.5f), TRIM);
    rig.track(1, -10, 8, 4.6f);
    return rig;
}

Image ram() { return ram_rig().model(); }

}  // namespace zorv_art::bots
