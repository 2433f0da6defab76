#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "solid_rows.hpp"
#include "zorv_art/bots.hpp"
#include "zorv_art/chassis.hpp"

using zorv_art::Rgb;
using namespace zorv_art::chassis::materials;
using zorv_art::chassis::Detail, zorv_art::chassis::Ellipsoid, zorv_art::chassis::Material, zorv_art::chassis::Rig;
namespace bots = zorv_art::bots;
namespace chassis = zorv_art::chassis;

namespace {

TEST(RigParts, AttachPushAndLimbNumbering) {
    Rig rig;
    EXPECT_EQ(rig.attach(Ellipsoid{{0, 0, 0}, {1, 1, 1}}, HULL), 0u);
    EXPECT_EQ(rig.solids[0].part, 0u);  // an empty rig starts part 0
    rig.push(Ellipsoid{{5, 0, 0}, {1, 1, 1}}, STEEL);
    rig.attach(Ellipsoid{{6, 0, 0}, {1, 1, 1}}, LAMP);
    rig.attach(Ellipsoid{{7, 0, 0}, {1, 1, 1}}, LAMP);
    rig.limb({1, 2, 3}, {4, 5, 6}, 2);
    const std::vector<std::uint64_t> parts = {0, 1, 1, 1, 4, 5};
    ASSERT_EQ(rig.solids.size(), parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) EXPECT_EQ(rig.solids[k].part, parts[k]) << k;
    EXPECT_EQ(mismatch(rig.solids[1], {0, {5, 0, 0, 1, 1, 1}, &STEEL, 1}), "");
    EXPECT_EQ(rig.solids[1].detail, Detail::Plating);
    EXPECT_EQ(mismatch(rig.solids[4], {0, {1, 2, 3, 2.4f, 2.4f, 2.4f}, &TRIM, 4}), "");
    EXPECT_EQ(mismatch(rig.solids[5], {2, {1, 2, 3, 4, 5, 6, 2, 2}, &STEEL, 5}), "");
}

TEST(Materials, FinishesAndShadeCounts) {
    struct Case { const Material* m; std::size_t shades; Detail detail; };
    const Case kCases[] = {
        {&TRIM, 4, Detail::Plain},   {&STEEL, 5, Detail::Plating}, {&HULL, 5, Detail::Plating},
        {&VISOR, 1, Detail::Plain},  {&LAMP, 2, Detail::Plain},    {&TREAD, 4, Detail::Groove},
        {&BLADE, 3, Detail::Plain},  {&ROPE, 4, Detail::Plain},    {&ICE, 4, Detail::Plain},
        {&PLASMA, 2, Detail::Plain}, {&SLATE, 4, Detail::Plain},   {&STONE, 4, Detail::Plain},
        {&FLAME, 3, Detail::Plain},  {&LENS, 3, Detail::Plain},    {&COPPER, 4, Detail::Plain},
        {&SPARK, 3, Detail::Plain},  {&VIOLET, 3, Detail::Plain},  {&WOOD, 4, Detail::Plain},
        {&CAMO, 4, Detail::Plain},   {&TEAL, 3, Detail::Plain},    {&RED, 3, Detail::Plain},
        {&BONE, 2, Detail::Plain},   {&CRIMSON, 4, Detail::Plain}, {&JADE, 3, Detail::Plain},
        {&LAVA, 2, Detail::Plain},
    };
    for (std::size_t k = 0; k < std::size(kCases); ++k) {
        const Case& c = kCases[k];
        EXPECT_EQ(c.m->palette.size(), c.shades) << k;
        EXPECT_EQ(c.m->detail, c.detail) << k;
        // Dark to light: each shade's channel sum above the one before.
        for (std::size_t i = 1; i < c.m->palette.size(); ++i) {
            const auto sum = [](const Rgb& s) { return s[0] + s[1] + s[2]; };
            EXPECT_LT(sum(c.m->palette[i - 1]), sum(c.m->palette[i])) << k << " shade " << i;
        }
    }
    // The assemblies' palettes are the materials' own, not copies.
    EXPECT_EQ(TRIM.palette.data(), zorv_art::TRIM);
    EXPECT_EQ(STEEL.palette.data(), chassis::STEEL);
    EXPECT_EQ(TREAD.palette.data(), chassis::TREAD);
    EXPECT_EQ((chassis::WOOD[0]), (Rgb{0x48, 0x2c, 0x1e}));
    EXPECT_EQ((chassis::LAVA[1]), (Rgb{0xf6, 0x5c, 0x34}));
}

TEST(LaserRig, EverySolidInOrder) {
    const SolidRow kRows[] = {
        {0, {-8, -7, 11, 2.88f, 2.88f, 2.88f}, &TRIM, 0},  // far rear hip (limb ball)
        {2, {-8, -7, 11, -10.4f, -14, 16, 2.4f, 2.4f}, &STEEL, 1},  // far rear thigh (limb)
        {0, {-10.4f, -14, 16, 2.8f, 2.8f, 2.8f}, &TRIM, 2},  // knee
        {3, {-10.4f, -14, 16, -12, -18, 1.4f, 2.6f, 1.8f}, &HULL, 3},  // shin
        {3, {-12, -18, 1.4f, -12, -18, 0, 2.6f, 2.8f}, &STEEL, 4},  // foot
        {0, {-1, -7, 11, 2.88f, 2.88f, 2.88f}, &TRIM, 5},  // far middle hip
        {2, {-1, -7, 11, -1.3f, -14, 16, 2.4f, 2.4f}, &STEEL, 6},  // thigh
        {0, {-1.3f, -14, 16, 2.8f, 2.8f, 2.8f}, &TRIM, 7},  // knee
        {3, {-1.3f, -14, 16, -1.5f, -18, 1.4f, 2.6f, 1.8f}, &HULL, 8},  // shin
        {3, {-1.5f, -18, 1.4f, -1.5f, -18, 0, 2.6f, 2.8f}, &STEEL, 9},  // foot
        {0, {6, -7, 11, 2.88f, 2.88f, 2.88f}, &TRIM, 10},  // far front hip
        {2, {6, -7, 11, 7.7999997f, -14, 16, 2.4f, 2.4f}, &STEEL, 11},  // thigh
        {0, {7.7999997f, -14, 16, 2.8f, 2.8f, 2.8f}, &TRIM, 12},  // knee
        {3, {7.7999997f, -14, 16, 9, -18, 1.4f, 2.6f, 1.8f}, &HULL, 13},  // shin
        {3, {9, -18, 1.4f, 9, -18, 0, 2.6f, 2.8f}, &STEEL, 14},  // foot
        {3, {-10, -4, 14, -10, -4, 26, 2.8f, 2.8f}, &STEEL, 15},  // far power tank
        {3, {-10, -4, 17, -10, -4, 23, 3, 3}, &LAMP, 16},  // its glowing band
        {3, {-10, 4, 14, -10, 4, 26, 2.8f, 2.8f}, &STEEL, 17},  // near power tank
        {3, {-10, 4, 17, -10, 4, 23, 3, 3}, &LAMP, 18},  // its glowing band
        {1, {-1, 0, 12, 12, 9, 4.2f, 2.4f, 0, 0, 0, 1}, &HULL, 19},  // hull
        {1, {0, 0, 18.5f, 7, 6.5f, 3.4f, 1.6f, 0, 0, 0, 1}, &STEEL, 20},  // turret block
        {1, {6.239821f, 1.0260139f, 18.5f, 0.8f, 4.8999996f, 2.1f, 0.6f, 0, 0, 0.22310635f, 0.9747941f}, &TRIM, 21},  // face bezel
        {1, {6.6900444f, 1.2434967f, 18.5f, 0.8f, 4.2f, 1.4f, 0.5f, 0, 0, 0.22310635f, 0.9747941f}, &VISOR, 22},  // visor
        {1, {8.0171585f, -0.35432172f, 18.5f, 0.5f, 1.26f, 0.97999996f, 0.3f, 0, 0, 0.22310635f, 0.9747941f}, &LAMP, 23},  // right eye
        {1, {6.2633777f, 3.2762804f, 18.5f, 0.5f, 1.26f, 0.97999996f, 0.3f, 0, 0, 0.22310635f, 0.9747941f}, &LAMP, 24},  // left eye
        {3, {-6, 0, 25, 18, 0, 25, 4, 4}, &HULL, 25},  // emitter barrel
        {1, {-3, 0, 29.5f, 0.7f, 3, 1.8f, 0.3f, 0, 0, 0, 1}, &STEEL, 26},  // fin
        {1, {0, 0, 29.5f, 0.7f, 3, 1.8f, 0.3f, 0, 0, 0, 1}, &STEEL, 27},  // fin
        {1, {3, 0, 29.5f, 0.7f, 3, 1.8f, 0.3f, 0, 0, 0, 1}, &STEEL, 28},  // fin
        {1, {6, 0, 29.5f, 0.7f, 3, 1.8f, 0.3f, 0, 0, 0, 1}, &STEEL, 29},  // fin
        {4, {10, 0, 25, 1, 0, 0, 4.2f, 1.2f}, &TRIM, 30},  // focusing ring
        {4, {13.5f, 0, 25, 1, 0, 0, 4.2f, 1.2f}, &TRIM, 31},  // focusing ring
        {3, {17, 0, 25, 22, 0, 25, 4, 5.2f}, &STEEL, 32},  // muzzle
        {3, {21, 0, 25, 22.4f, 0, 25, 4.2f, 4.2f}, &LAMP, 33},  // lens
        {0, {-8, 7, 11, 2.88f, 2.88f, 2.88f}, &TRIM, 34},  // near rear hip (limb ball)
        {2, {-8, 7, 11, -10.4f, 14, 16, 2.4f, 2.4f}, &STEEL, 35},  // thigh (limb)
        {0, {-10.4f, 14, 16, 2.8f, 2.8f, 2.8f}, &TRIM, 36},  // knee
        {3, {-10.4f, 14, 16, -12, 18, 1.4f, 2.6f, 1.8f}, &HULL, 37},  // shin
        {3, {-12, 18, 1.4f, -12, 18, 0, 2.6f, 2.8f}, &STEEL, 38},  // foot
        {0, {-1, 7, 11, 2.88f, 2.88f, 2.88f}, &TRIM, 39},  // near middle hip
        {2, {-1, 7, 11, -1.3f, 14, 16, 2.4f, 2.4f}, &STEEL, 40},  // thigh
        {0, {-1.3f, 14, 16, 2.8f, 2.8f, 2.8f}, &TRIM, 41},  // knee
        {3, {-1.3f, 14, 16, -1.5f, 18, 1.4f, 2.6f, 1.8f}, &HULL, 42},  // shin
        {3, {-1.5f, 18, 1.4f, -1.5f, 18, 0, 2.6f, 2.8f}, &STEEL, 43},  // foot
        {0, {6, 7, 11, 2.88f, 2.88f, 2.88f}, &TRIM, 44},  // near front hip
        {2, {6, 7, 11, 7.7999997f, 14, 16, 2.4f, 2.4f}, &STEEL, 45},  // thigh
        {0, {7.7999997f, 14, 16, 2.8f, 2.8f, 2.8f}, &TRIM, 46},  // knee
        {3, {7.7999997f, 14, 16, 9, 18, 1.4f, 2.6f, 1.8f}, &HULL, 47},  // shin
        {3, {9, 18, 1.4f, 9, 18, 0, 2.6f, 2.8f}, &STEEL, 48},  // foot
    };
    const Rig rig = bots::laser_rig();
    EXPECT_EQ(rig.scale, 0.9f);
    ASSERT_EQ(rig.solids.size(), std::size(kRows));
    for (std::size_t k = 0; k < std::size(kRows); ++k) EXPECT_EQ(mismatch(rig.solids[k], kRows[k]), "") << "solid " << k;
    EXPECT_EQ(shape_mix(rig), (std::array<int, 5>{12, 10, 6, 19, 2}));
}

}  // namespace
