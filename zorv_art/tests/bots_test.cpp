/*
 * Checks the robots as lists of solids, mostly without drawing them. A test calls a rig builder,
 * receives a Rig of its own and reads its solids by index, so the order in which a builder appends
 * pieces is part of what is pinned. Shapes are compared as flat rows of numbers, either in full,
 * through a digest, or at selected points that the test works out again. The closing tests try the
 * recolour rules on single points first, then compare two finished pictures with the shading of
 * their rigs, sample by sample.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "solid_rows.hpp"
#include "zorv_art/bots.hpp"
#include "zorv_art/chassis.hpp"

using zorv_art::Rgb;
using zorv_art::chassis::Detail, zorv_art::chassis::Ellipsoid, zorv_art::chassis::Material, zorv_art::chassis::Rig;
namespace bots = zorv_art::bots;
namespace chassis = zorv_art::chassis;

namespace zorv_art::chassis::materials {
namespace {

// A new part takes the index of its first solid, not a running count of parts. The push at index 1
// opens part 1, the two attached pieces at 2 and 3 stay in it, and the limb then adds a ball and a
// rod as parts 4 and 5.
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
    // A row reads: index of the shape type, its parameters, the material, the part. For an
    // ellipsoid the parameters are the centre and three radii.
    EXPECT_EQ(mismatch(rig.solids[1], {0, {5, 0, 0, 1, 1, 1}, &STEEL, 1}), "");
    EXPECT_EQ(rig.solids[1].detail, Detail::Plating);
    // The ball at the start of a limb is 1.2 times as thick as the limb: radius 2 gives 2.4 here,
    // and 2.4 gives the 2.88 of the laser's hips.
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
    // The index k is printed on failure and counts along the table from 0, so 3 means VISOR.
    for (std::size_t k = 0; k < std::size(kCases); ++k) {
        const Case& c = kCases[k];
        EXPECT_EQ(c.m->palette.size(), c.shades) << k;
        EXPECT_EQ(c.m->detail, c.detail) << k;
        // Dark to light: each shade's channel sum above the one before.
        for (std::size_t i = 1; i < c.m->palette.size(); ++i) {
            // The sum weighs the three channels alike. A palette with a single shade, such as
            // VISOR, has no pair to compare and passes.
            const auto sum = [](const Rgb& s) { return s[0] + s[1] + s[2]; };
            EXPECT_LT(sum(c.m->palette[i - 1]), sum(c.m->palette[i])) << k << " shade " << i;
        }
    }
    // The assemblies' palettes are the materials' own, not copies.
    EXPECT_EQ(TRIM.palette.data(), zorv_art::TRIM);
    EXPECT_EQ(STEEL.palette.data(), chassis::STEEL);
    EXPECT_EQ(TREAD.palette.data(), chassis::TREAD);
    // Spot checks on single shades, since the pointer comparisons above say nothing about the
    // colours themselves.
    EXPECT_EQ((chassis::WOOD[0]), (Rgb{0x48, 0x2c, 0x1e}));
    EXPECT_EQ((chassis::LAVA[1]), (Rgb{0xf6, 0x5c, 0x34}));
}

// Spells out a whole rig, so a failure names the solid and not just a changed digest. Nothing is
// attached here, so each part equals its index. Rows 34 to 48 repeat the legs of rows 0 to 14 with
// y negated. Along a leg the knee's x is 1.3 times the hip's and the foot's is 1.5 times: a hip at
// -8 gives -10.4 and -12.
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
    // Exact float comparison works because the scale is a stored constant, written here with the
    // same literal.
    EXPECT_EQ(rig.scale, 0.9f);
    // Fatal, because the loop below indexes the rig by table row.
    ASSERT_EQ(rig.solids.size(), std::size(kRows));
    for (std::size_t k = 0; k < std::size(kRows); ++k) EXPECT_EQ(mismatch(rig.solids[k], kRows[k]), "") << "solid " << k;
    EXPECT_EQ(shape_mix(rig), (std::array<int, 5>{12, 10, 6, 19, 2}));
}

// What one rig must look like. The entries of joined are solid indices: {19, 20, 21} for artillery
// means those three carry part 18, the index of the solid they were attached to. The five counts
// in mix add up to the number of solids, 35 for artillery.
struct Build {
    const char* name;
    Rig (*rig)();
    float scale;
    std::array<int, 5> mix;                 // ellipsoids, boxes, round cones, capped cones, tori
    std::vector<std::size_t> joined;        // solids that take the part of the solid before them
    std::uint64_t pinned;                   // rig_digest of every solid
};

// The table is built on the first call and then shared by the tests that loop over it; they
// receive a reference to the same vector. A new robot needs one row here to come under both tests.
const std::vector<Build>& builds() {
    static const std::vector<Build> all = {
        {"artillery", bots::artillery_rig, 1, {0, 12, 12, 7, 4}, {19, 20, 21}, 16724757418665288702ull},
        {"shield", bots::shield_rig, 1, {8, 19, 2, 5, 0}, {8, 9, 10}, 10480162633079949998ull},
        {"nail", bots::nail_rig, 1, {7, 19, 3, 10, 0}, {18, 19, 20}, 14706295816407498441ull},
        {"smoke", bots::smoke_rig, 1, {1, 6, 0, 27, 2}, {15}, 12104232992437658838ull},
        {"torch", bots::torch_rig, 1, {7, 14, 10, 9, 0}, {4, 8, 14, 15, 16}, 14577643323506326789ull},
        {"smack", bots::smack_rig, 0.92f, {6, 12, 5, 6, 8}, {11, 12, 13, 33, 34}, 7424253822447120676ull},
        {"dagger", bots::dagger_rig, 1.08f, {10, 21, 10, 2, 1}, {18, 19, 20}, 406857378659024329ull},
        {"grapple", bots::grapple_rig, 1.12f, {0, 11, 8, 19, 0}, {13, 14, 15, 27, 29, 31}, 15988513213726215259ull},
        {"boulder", bots::boulder_rig, 0.86f, {5, 16, 4, 2, 0}, {12, 13, 14}, 10960243800102221195ull},
        {"laser", bots::laser_rig, 0.9f, {12, 10, 6, 19, 2}, {}, 3322827938045907536ull},
        {"freeze", bots::freeze_rig, 1, {3, 10, 5, 8, 3}, {7, 8, 9}, 13947895440000411109ull},
        {"storm", bots::storm_rig, 0.84f, {11, 4, 3, 3, 6}, {23, 24, 25, 26}, 17713596192905144687ull},
        {"fireball", bots::fireball_rig, 1, {5, 9, 7, 12, 2}, {10}, 6781530777751645169ull},
        {"berserker", bots::berserker_rig, 0.94f, {7, 22, 19, 2, 0}, {15, 16, 17, 36, 38}, 5569563666711134806ull},
        {"taser", bots::taser_rig, 1, {6, 14, 8, 10, 5}, {12, 13, 14}, 6725072402054624639ull},
        {"care_package", bots::care_package_rig, 1.1f, {1, 15, 8, 5, 0}, {}, 11812117463708352091ull},
        {"lava_bomb", bots::lava_bomb_rig, 1, {5, 5, 7, 4, 1}, {12}, 13856765139913831979ull},
        {"ice_bomb", bots::ice_bomb_rig, 1, {7, 8, 6, 6, 2}, {1, 7, 24}, 13043620408396766487ull},
        {"ram", bots::ram_rig, 1, {0, 19, 2, 9, 2}, {11, 12, 13}, 604978422707423095ull},
        {"frost_cannon", bots::frost_cannon_rig, 1, {1, 9, 0, 13, 4}, {13, 14, 15}, 12369535550344531483ull},
        {"shield_mortar", bots::shield_mortar_rig, 1, {7, 13, 4, 7, 0}, {}, 7054183663279636843ull},
        {"siphon", bots::siphon_rig, 1, {6, 13, 16, 7, 0}, {18, 19, 20}, 3489282002812130761ull},
        {"flamethrower", bots::flamethrower_rig, 1, {6, 13, 6, 10, 6}, {7, 12, 18, 19, 20}, 10856024312453704594ull},
        {"shockwave", bots::shockwave_rig, 1, {10, 4, 13, 4, 5}, {}, 1700406110901238025ull},
        {"scythe", bots::scythe_rig, 1, {6, 19, 7, 4, 1}, {13, 14, 15, 32, 33, 34, 35, 36}, 13099469778111867848ull},
        {"barricade", bots::barricade_rig, 1, {2, 19, 2, 6, 0}, {}, 14594685712257127515ull},
        {"crossbow", bots::marksmen::crossbow_rig, 1, {9, 20, 15, 4, 1}, {15, 16, 17}, 18117471189457059912ull},
        {"sniper", bots::marksmen::sniper_rig, 0.96f, {7, 15, 9, 12, 0}, {}, 11170229099980227287ull},
        {"dual_cannon", bots::dual_cannon_rig, 0.96f, {1, 11, 0, 16, 5}, {9}, 3943565142506125369ull},
        {"wind_tunnel", bots::wind_tunnel_rig, 0.98f, {9, 13, 8, 7, 2}, {9, 10, 11}, 5388621022536798167ull},
        {"swap", bots::displacers::swap_rig, 0.96f, {9, 14, 8, 6, 10}, {24, 25, 26}, 1273798389570393200ull},
        {"toss", bots::displacers::toss_rig, 1.02f, {11, 18, 10, 7, 0}, {20, 21, 22}, 10673394963935381328ull},
        {"chain_lightning", bots::bolt::chain_lightning_rig, 1, {6, 14, 5, 4, 11}, {20, 21, 22}, 4390349259638232808ull},
        {"yoyo", bots::bolt::yoyo_rig, 1, {4, 12, 4, 14, 1}, {8, 9, 10}, 1394556993216222333ull},
    };
    return all;
}

// Scale and shape counts go before the digest because they say what changed: a digest failing
// alone points to a moved, resized or otherwise altered solid rather than an added or removed one.
TEST(RobotRigs, ScaleShapeMixAndPinnedSolids) {
    for (const Build& b : builds()) {
        const Rig rig = b.rig();
        EXPECT_EQ(rig.scale, b.scale) << b.name;
        EXPECT_EQ(shape_mix(rig), b.mix) << b.name;
        EXPECT_EQ(rig_digest(rig), b.pinned) << b.name;
    }
}

// Attached pieces and grille bars share the part of the solid before them; every other
// solid is a part of its own.
TEST(RobotRigs, OnlyAttachedPiecesShareParts) {
    for (const Build& b : builds()) {
        const Rig rig = b.rig();
        std::vector<std::size_t> joined;
        for (std::size_t k = 0; k < rig.solids.size(); ++k) {
            // A solid that opened its own part carries its own index, so any other number means it
            // was attached.
            if (rig.solids[k].part == k) continue;
            joined.push_back(k);
            // Comparing with the neighbour is enough for a chain: in artillery, solid 21 matches
            // 20, which matches 19, which matches 18. The test on k comes first so that solid 0
            // never looks for a predecessor.
            EXPECT_TRUE(k > 0 && rig.solids[k].part == rig.solids[k - 1].part) << b.name << " solid " << k;
        }
        EXPECT_EQ(joined, b.joined) << b.name;
    }
}

// The first three parameters are the centre of an ellipsoid, box or torus, and the starting end of
// a cone.
chassis::Vec3 first_point(const chassis::Solid& s) {
    const auto p = parameters(s.shape);
    return {p[0], p[1], p[2]};
}
// Meaningful for the two kinds of cone, where these are the coordinates of the far end. In an
// ellipsoid the same places hold radii, in a box half-extents and in a torus the axis.
chassis::Vec3 second_point(const chassis::Solid& s) {
    const auto p = parameters(s.shape);
    return {p[3], p[4], p[5]};
}

// Compares floats by representation, so even the last bit counts. It also tells 0 from -0, which
// == does not: the zero y values in the tables must come out as positive zero.
std::array<std::uint32_t, 3> bits(const chassis::Vec3& v) {
    return {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y), std::bit_cast<std::uint32_t>(v.z)};
}

// Points the builders derive in single precision (from angles, fractions along a barrel or
// steps back along its axis) land on the exact floats below.
TEST(RobotRigs, DerivedPointsBitForBit) {
    using chassis::Vec3;
    enum End { First, Second };
    struct Case { const char* name; Rig (*rig)(); std::size_t solid; End end; Vec3 at; };
    // The lava legs lie at 6, 11 and 14.5 from the middle: 6·cos(2.6) is -5.1413. The frost points
    // fit a barrel from (-8, 0, 26) to (28, 0, 29): the ring at 0.35 has x = -8 + 0.35·36 = 4.6,
    // and the muzzle lies 3 back from the end along the axis. The siphon rods stand 5.4 from (-11,
    // 0). Reordering the arithmetic in a builder can change the last bit and fail a row though the
    // robot looks the same.
    const Case kCases[] = {
        {"lava leg 2.6 hip", bots::lava_bomb_rig, 0, First, {-5.141332f, 3.0930085f, 8}},
        {"lava leg 2.6 knee", bots::lava_bomb_rig, 1, Second, {-9.425776f, 5.670516f, 2}},
        {"lava leg 2.6 toe", bots::lava_bomb_rig, 2, Second, {-12.424887f, 7.474771f, 0.6f}},
        // -0.17519727 and -0.42339343 are -0.1751973 and -0.4233934 written out to full float
        // precision, as 6·cos(-1.6) and 14.5·cos(-1.6) give them.
        {"lava leg -1.6 hip", bots::lava_bomb_rig, 3, First, {-0.17519727f, -5.9974413f, 8}},
        {"lava leg -1.6 knee", bots::lava_bomb_rig, 4, Second, {-0.321195f, -10.99531f, 2}},
        {"lava leg -1.6 toe", bots::lava_bomb_rig, 5, Second, {-0.42339343f, -14.493817f, 0.6f}},
        {"lava leg 0.6 hip", bots::lava_bomb_rig, 19, First, {4.952014f, 3.387855f, 8}},
        {"lava leg 0.6 knee", bots::lava_bomb_rig, 20, Second, {9.0786915f, 6.211067f, 2}},
        {"lava leg 0.6 toe", bots::lava_bomb_rig, 21, Second, {11.967366f, 8.187316f, 0.6f}},
        {"frost ring 0.35", bots::frost_cannon_rig, 19, First, {4.6000004f, 0, 27.05f}},
        {"frost ring 0.55", bots::frost_cannon_rig, 20, First, {11.800001f, 0, 27.650002f}},
        {"frost ring 0.75", bots::frost_cannon_rig, 21, First, {19, 0, 28.25f}},
        {"frost muzzle", bots::frost_cannon_rig, 22, First, {25.010363f, 0, 28.750864f}},
        {"frost bore start", bots::frost_cannon_rig, 23, First, {27.402073f, 0, 28.950172f}},
        {"frost bore end", bots::frost_cannon_rig, 23, Second, {28.199308f, 0, 29.01661f}},
        {"mortar ring", bots::shield_mortar_rig, 19, First, {5.2385006f, 0, 31.150644f}},
        {"mortar bore start", bots::shield_mortar_rig, 20, First, {5.4669504f, 0, 31.70545f}},
        {"mortar bore end", bots::shield_mortar_rig, 20, Second, {6.07615f, 0, 33.184937f}},
        {"siphon rod 0.4", bots::siphon_rig, 13, First, {-6.0262704f, 2.102859f, 18}},
        {"siphon rod 2.5", bots::siphon_rig, 14, First, {-15.326176f, 3.2317495f, 18}},
        {"siphon rod 4.6", bots::siphon_rig, 15, First, {-11.605624f, -5.3659315f, 18}},
    };
    for (const Case& c : kCases) {
        const Rig rig = c.rig();
        // Guards the indexing on the next line should a rig lose solids.
        ASSERT_LT(c.solid, rig.solids.size()) << c.name;
        const Vec3 got = c.end == First ? first_point(rig.solids[c.solid]) : second_point(rig.solids[c.solid]);
        EXPECT_EQ(bits(got), bits(c.at))
            << c.name << ": " << got.x << ", " << got.y << ", " << got.z;
    }
}

// The arm is appended once per side, ten solids each: the far arm after the plate (solids 6
// to 15), the near one last of all; the near arm is the far one mirrored.
TEST(TossRig, ArmsAreTenSolidsEachAndMirrored) {
    // 46 solids less the last ten puts the near arm at 36, so piece k of the far arm, at 6 + k,
    // pairs with 36 + k.
    const Rig rig = bots::displacers::toss_rig();
    ASSERT_EQ(rig.solids.size(), 46u);
    for (std::size_t k = 0; k < 10; ++k) {
        const chassis::Solid& far = rig.solids[6 + k];
        const chassis::Solid& near = rig.solids[36 + k];
        auto p = parameters(far.shape);
        // Mirroring flips y, which is the second parameter of the centre or first end.
        p[1] = -p[1];
        // In a cone the fifth parameter is the y of the second end and flips too; in an ellipsoid
        // it is a radius and must stay positive.
        if (far.shape.index() != 0) p[4] = -p[4];
        // The row carries no material, so palette and detail are compared between the two arms on
        // the next line.
        EXPECT_EQ(mismatch(near, {static_cast<int>(far.shape.index()), p, nullptr, 36 + k}), "") << k;
        EXPECT_TRUE(far.palette.data() == near.palette.data() && far.detail == near.detail) << k;
    }
    // The pistons end 0.65 of the way from shoulder to elbow, moved forward by 1.6.
    for (const auto& [solid, s] : {std::pair<std::size_t, float>{8, -1}, {38, 1}}) {
        EXPECT_EQ(bits(second_point(rig.solids[solid])), bits({-1.7f, 8.825f * s, 31.1f})) << solid;
    }
    EXPECT_TRUE(same_material(rig.solids[8], TRIM));
}

// Follows the blade as a chain of boxes, each starting from the joint the one before it left. The
// first has half-length 3.4 and bend 0.3, so from the joint at x 8, z 50 its centre falls at about
// x 11.248, z 48.995, and the next joint at about x 14.171, z 48.091. A positive bend leads
// downwards, a negative one up again.
TEST(ScytheRig, BladeBendsFromJointToJoint) {
    const Rig rig = bots::scythe_rig();
    const float bends[] = {0.3f, 0.05f, -0.3f, -0.65f, -1.0f};
    chassis::Vec3 joint{8, 11, 50};
    for (std::size_t k = 0; k < 5; ++k) {
        const chassis::Solid& s = rig.solids[32 + k];
        ASSERT_TRUE(same_material(s, BLADE)) << k;
        const auto p = parameters(s.shape);
        // The sections shrink towards the tip: half-length goes from 3.4 to 2.0, and the
        // half-height checked below from 2.6 to 0.8.
        const float h = 3.4f - 0.35f * k, b = bends[k];
        const chassis::Vec3 centre{joint.x + h * std::cos(b), joint.y, joint.z - h * std::sin(b)};
        // A small tolerance, since every centre depends on the sums before it and the rounding
        // adds up along the chain. The y value is never computed from angles and is compared
        // exactly.
        EXPECT_NEAR(p[0], centre.x, 1e-4f) << k;
        EXPECT_EQ(p[1], 11.0f) << k;
        EXPECT_NEAR(p[2], centre.z, 1e-4f) << k;
        EXPECT_NEAR(p[3], h, 1e-6f) << k;
        EXPECT_NEAR(p[5], 2.6f - 0.45f * k, 1e-6f) << k;
        // Parameters 7 to 10 of a box are its quaternion x, y, z, w, which holds the sine of half
        // the angle.
        EXPECT_NEAR(p[8], std::sin(b / 2), 1e-6f) << k;   // a turn about y alone
        EXPECT_EQ(p[7], 0.0f);
        EXPECT_EQ(p[9], 0.0f);
        // Advances 0.9 of the half-length past the centre instead of all of it, so neighbouring
        // sections overlap and leave no gap at the bend.
        joint = {centre.x + 0.9f * h * std::cos(b), joint.y, centre.z - 0.9f * h * std::sin(b)};
    }
    EXPECT_EQ(rig.solids[32].part, 31u);  // the collar's
}

// Emitters sit at odd indices 9 to 19, each straight after a steel piece at the even index before
// it. They stand a sixth of a turn apart on a circle of radius 12, starting at 0.3 radians: for k
// = 1 the angle is about 1.347, which gives x 2.66 and y 11.70.
TEST(ShockwaveRig, SixEmittersRoundTheDrum) {
    const Rig rig = bots::shockwave_rig();
    for (std::size_t k = 0; k < 6; ++k) {
        const chassis::Vec3 c = first_point(rig.solids[9 + 2 * k]);
        ASSERT_TRUE(same_material(rig.solids[9 + 2 * k], PLASMA)) << k;
        const float a = 0.3f + static_cast<float>(k) * 3.14159265f / 3;
        EXPECT_NEAR(c.x, 12 * std::cos(a), 1e-4f) << k;
        EXPECT_NEAR(c.y, 12 * std::sin(a), 1e-4f) << k;
        EXPECT_EQ(c.z, 16.0f);
        EXPECT_TRUE(same_material(rig.solids[8 + 2 * k], STEEL)) << k;
    }
}

// A head is a hull box turned like the face; these two carry the face on their drum.
TEST(RobotRigs, FaceWithoutAHead) {
    // Counts the boxes that have exactly the face's rotation and the given material. For another
    // shape get_if gives null, and the && stops before the pointer is used.
    const auto turned = [](const Rig& rig, const Material& m) {
        int n = 0;
        for (const auto& s : rig.solids) {
            const auto* b = std::get_if<chassis::RoundedBox>(&s.shape);
            n += b && b->rotation == chassis::kFaceTurn && same_material(s, m);
        }
        return n;
    };
    for (Rig (*build)() : {bots::shockwave_rig, bots::wind_tunnel_rig}) {
        const Rig rig = build();
        EXPECT_EQ(turned(rig, HULL), 0);
        // The turned visor shows that the face is there, so the zero above means a missing head
        // and not a missing face.
        EXPECT_EQ(turned(rig, VISOR), 1);
    }
    // The counter-example: a rig with a head is counted as 1, so the zeros above do not come from
    // a search that finds nothing.
    EXPECT_EQ(turned(bots::scythe_rig(), HULL), 1);
}

// Positive y is the side towards the viewer. The tyre runs from y -2.49 to 2.51, so a rim and hub
// starting above 0 lie in its near half.
TEST(RobotRigs, SmackWheelFacesTheViewer) {
    const Rig rig = bots::smack_rig();
    // Tyre, rim and hub follow the hand and the far fork leg.
    ASSERT_EQ(mismatch(rig.solids[4], {3, {0, 0.01f - 2.5f, 10, 0, 0.01f + 2.5f, 10, 10, 10}, &TREAD, 4}), "");
    EXPECT_GT(first_point(rig.solids[5]).y, 0.0f);
    EXPECT_GT(first_point(rig.solids[6]).y, 0.0f);
}

TEST(RobotRigs, BoulderQuaternionIsTheProductOfItsTurns) {
    // A turn by t about a unit axis: the axis scaled by the sine of half the angle, with the
    // cosine of the half as w.
    const auto about = [](float x, float y, float z, float t) {
        return chassis::Quat{x * std::sin(t / 2), y * std::sin(t / 2), z * std::sin(t / 2), std::cos(t / 2)};
    };
    // The Hamilton product, in which the order of the factors matters.
    const auto times = [](const chassis::Quat& a, const chassis::Quat& b) {
        return chassis::Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                             a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    };
    // Read as a rotation, the rightmost factor acts first: 0.2 about z, then 0.3 about y, then
    // 0.35 about x. Another order would give a different quaternion.
    const chassis::Quat q = times(times(about(1, 0, 0, 0.35f), about(0, 1, 0, 0.3f)), about(0, 0, 1, 0.2f));
    const Rig rig = bots::boulder_rig();
    // The rock is taken to be the last solid, as in the moss tests; a piece appended after it
    // would break them all.
    const auto p = parameters(rig.solids.back().shape);
    EXPECT_TRUE(same_material(rig.solids.back(), STONE));
    EXPECT_NEAR(p[7], q.x, 1e-6f);
    EXPECT_NEAR(p[8], q.y, 1e-6f);
    EXPECT_NEAR(p[9], q.z, 1e-6f);
    EXPECT_NEAR(p[10], q.w, 1e-6f);
}

TEST(RecolourRules, MossOnlyHighOnTheRock) {
    // Index of the rock in the boulder rig, written out so the rule can be tried without a rig.
    // The size check after the loop ties it to the builder: 27 solids make the last index 26.
    constexpr std::uint64_t rock = 26;
    struct Case { chassis::Vec3 point; std::uint64_t part; bool moss; };
    const Case kCases[] = {
        {{2, 4, 58}, rock, true},
        {{2, 4, 56.001f}, rock, true},
        {{2, 4, 56}, rock, false},   // must exceed 56
        {{2, 4, 50}, rock, false},
        {{2, 4, 58}, 25, false},     // another part above 56
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(bots::boulder_moss(c.point, c.part, rock).has_value(), c.moss) << c.point.z << " part " << c.part;
    }
    EXPECT_EQ(bots::boulder_rig().solids.size(), rock + 1);
    // The table only asks whether the rule applies; the colour it returns is checked once, here.
    EXPECT_EQ(bots::boulder_moss({0, 0, 60}, rock, rock), bots::kMoss);
}

// The points lie on or near the package box, which is centred at height 8.5 with half-sizes 6.5,
// 6.5 and 5: sides at 6.5, top at 13.5. The limit of 5.7 on the top is 6.5 less the rounding of
// 0.8, where the flat part ends and the edge begins to curve.
TEST(RecolourRules, StrapRoundThePackageSidesNotOnItsTop) {
    struct Case { chassis::Vec3 point; std::uint64_t part; bool strap; };
    const Case kCases[] = {
        {{3, 6.5f, 8.5f}, 16, true},     // side, mid-height band
        {{-3, -6.5f, 9.7f}, 16, true},
        {{6.5f, 3, 5}, 16, false},       // side, outside every band
        {{6.5f, 0.5f, 5}, 16, true},     // side, down its middle
        {{0.5f, -6.5f, 12}, 16, true},
        {{0.5f, 2, 13.5f}, 16, false},   // flat top on the centre line
        {{5.6f, 0, 13.5f}, 16, false},   // top, still inside 5.7
        {{5.8f, 0, 13.4f}, 16, true},    // rounded top edge
        {{3, 6.5f, 8.5f}, 17, false},    // another part in the band
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(bots::care_package_strap(c.point, c.part).has_value(), c.strap)
            << c.point.x << ", " << c.point.y << ", " << c.point.z << " part " << c.part;
    }
    const Rig rig = bots::care_package_rig();
    // Pins the box the points above were chosen for. If its size, place or part number changes,
    // the table has to change with it.
    EXPECT_EQ(mismatch(rig.solids[bots::kPackagePart], {1, {0, 0, 8.5f, 6.5f, 6.5f, 5, 0.8f, 0, 0, 0, 1}, &HULL, 16}), "");
    EXPECT_EQ(bots::care_package_strap({6.5f, 0, 8.5f}, 16), bots::kStrap);
}

// Every surface sample of the picture is its shade, or the rule's colour where the rule
// applies; outlines stay as they are.
struct Painted { int recoloured = 0, kept_on_part = 0, kept_elsewhere = 0; };
// Shades the rig without the rule, then applies the rule itself and expects the finished picture
// to agree. The rig and the picture must be of the same robot, and part only affects the tallies.
template <class Rule>
Painted check_painted(const Rig& rig, const zorv_art::Image& body, std::uint64_t part, Rule rule) {
    const chassis::Shading s = rig.shade();
    Painted n;
    for (std::uint32_t k = 0; k < zorv_art::kGridCells; ++k) {
        const zorv_art::LayerSample& sample = s.samples[k];
        const zorv_art::Rgba shade{sample.r, sample.g, sample.b, sample.a};
        // Samples run in rows of 128, and a step of one sample is two pixels in the picture: k =
        // 300 is column 44 of row 2, so pixel (88, 4) is read.
        const zorv_art::Rgba got = body.at(2 * (k % 128), 2 * (k / 128));
        // Mask 2 marks a surface sample. Of the rest, those with mask 1 and the Body tag must keep
        // their shade; others are passed over.
        if (s.mask[k] != 2) {
            if (s.mask[k] == 1 && sample.tag == zorv_art::LayerSample::Body) {
                EXPECT_EQ(got, shade) << k;
            }
            continue;
        }
        // Points, parts, mask and samples are parallel arrays under the same k. The rule sees the
        // point in model coordinates, so its height limits do not depend on the view.
        if (const std::optional<Rgb> c = rule(s.model_points[k], s.parts[k])) {
            EXPECT_EQ(got, (zorv_art::Rgba{(*c)[0], (*c)[1], (*c)[2], 255})) << k;
            ++n.recoloured;
        } else {
            EXPECT_EQ(got, shade) << k;
            // The conditional picks which counter to increment.
            ++(s.parts[k] == part ? n.kept_on_part : n.kept_elsewhere);
        }
    }
    return n;
}

TEST(RecolourRules, PicturesFollowTheirRules) {
    const Rig boulder = bots::boulder_rig();
    // Taken from the rig here, not from the constant 26, and bound into the lambda because the
    // moss rule needs the rock's part as a third argument. The strap rule takes two arguments and
    // is passed as it is.
    const std::uint64_t rock = boulder.solids.back().part;
    const Painted moss = check_painted(boulder, bots::boulder(), rock, [rock](const chassis::Vec3& p, std::uint64_t part) {
        return bots::boulder_moss(p, part, rock);
    });
    // The lower bounds keep the comparison from passing emptily: more than 20 samples must be
    // recoloured and more than 20 on the same part left alone.
    EXPECT_GT(moss.recoloured, 20);
    EXPECT_GT(moss.kept_on_part, 20);  // the rock's lower sides keep their stone
    const Painted strap = check_painted(bots::care_package_rig(), bots::care_package(), bots::kPackagePart,
                                        bots::care_package_strap);
    EXPECT_GT(strap.recoloured, 20);
    EXPECT_GT(strap.kept_on_part, 20);  // the top and the box's corners
}

}  // namespace
}  // namespace zorv_art::chassis::materials
