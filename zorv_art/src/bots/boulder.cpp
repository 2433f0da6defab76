// Boulder robot: a hulking knuckle-walker holding a mossy boulder over its head.

#include "bots/kit.hpp"

namespace zorv_art::bots {

using namespace kit;

// Assembles the walker and colours the top of its rock. boulder_rig places the solids, boulder
// takes the rock's part number from the finished rig, and model() gets a callback that hands each
// point and part to boulder_moss. An empty result means no colour override. The height test is in
// rig units: the rock's centre is at z = 53, so the 56 limit leaves its lower part and middle
// bare.
std::optional<Rgb> boulder_moss(const Vec3& point, std::uint64_t part, std::uint64_t rock) {
    if (part == rock && point.z > 56.0f) return kMoss;
    return std::nullopt;
}

Rig boulder_rig() {
    Rig rig{.scale = 0.86f};
    for (const float s : {-1.0f, 1.0f}) {
        rig.limb({-6, 8 * s, 13}, {-5, 8.5f * s, 5}, 4.4f);
        rig.push(box({-4, 8.5f * s, 2.2f}, {5.5f, 4.8f, 2.2f}, 1.2f), STEEL);
    }
    rig.limb({0, -15, 27}, {8, -17, 14}, 4.6f);
    rig.push(box({10, -16.5f, 10}, {3.6f, 4.2f, 5.5f}, 1.6f, about_y(-0.35f)), HULL);
    rig.push(box({13, -16, 3.6f}, {4.6f, 4.6f, 3.6f}, 1.6f), STEEL);
    rig.push(box({-2, 0, 23}, {10, 13, 10}, 4.5f, about_y(0.3f)), HULL);
    rig.grille({7, 0, 17}, 5, 3, about_y(0.3f));
    rig.head({9, 0, 27}, {3.8f, 4.6f, 3.6f});
    rig.limb({-1, 15, 28}, {2, 16, 39}, 4.4f);
    rig.push(ball({2, 16, 39}, 4), TRIM);
    rig.push(box({2.5f, 13.5f, 43}, {3.4f, 3.4f, 4.8f}, 1.6f, about_x(0.55f)), HULL);
    // Turned 0.35 about x, 0.3 about y and 0.2 about z, the quaternions multiplied in that order.
    rig.push(box({2, 4, 53}, {8, 7.5f, 6.5f}, 3.5f, {0.1859841f, 0.12923391f, 0.123093136f, 0.9662073f}), STONE);
    return rig;
}

// The rock is found as the last solid, so it must stay the final push in boulder_rig; a solid
// added after it would take the moss test instead. The number is captured by value.
Image boulder() {
    const Rig rig = boulder_rig();
    const std::uint64_t rock = rig.solids.back().part;
    return rig.model([rock](const Vec3& point, std::uint64_t part) { return boulder_moss(point, part, rock); });
}

}  // namespace zorv_art::bots
