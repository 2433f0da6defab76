/*
 * Checks the Rig helpers that append ready-made groups of solids: how many they add, which part
 * number each solid gets, and where the pieces end up. Each helper adds its solids to rig.solids
 * in a fixed order, and the tests pick them by index. Reading a shape with std::get also checks
 * its kind, because it throws when the solid holds another one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "zorv_art/chassis.hpp"

namespace zorv_art::chassis {
namespace {

TEST(Assemblies, AppendTheirSolidsWithTheirOwnParts) {
    struct Case { const char* name; std::function<void(Rig&)> add; std::vector<std::uint64_t> parts; };
    const Case kCases[] = {
        {"face", [](Rig& r) { r.face({0, 0, 10}, 3, 1); }, {1, 2, 3, 4}},
        {"head", [](Rig& r) { r.head({0, 0, 10}, {3, 3, 2}); }, {1, 2, 3, 4, 5, 6, 7}},
        {"track", [](Rig& r) { r.track(-1, -6, 6, 3); }, {1, 2, 3, 4}},
        {"wheel", [](Rig& r) { r.wheel({0, 6, 3}, 3, 2); }, {1, 2, 3}},
        {"grille", [](Rig& r) { r.grille({5, 0, 8}, 3, 2, kNoTurn); }, {1, 1, 1, 1}},
    };
    for (const auto& c : kCases) {
        Rig rig;
        // This solid takes part 0 and index 0, so a helper's own solids start at index 1 and its
        // part numbers must continue from 1. The four solids of the grille share a single part.
        rig.push(Ellipsoid{{0, 0, 0}, {1, 1, 1}}, STEEL, Detail::Plain);
        c.add(rig);
        ASSERT_EQ(rig.solids.size(), 1 + c.parts.size()) << c.name;
        for (std::size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(rig.solids[1 + i].part, c.parts[i]) << c.name << i;
    }
    // On an empty rig the same grille starts at part 0.
    Rig first;
    first.grille({0, 0, 0}, 2, 2, kFaceTurn);
    for (const Solid& s : first.solids) EXPECT_EQ(s.part, 0u);
}

// The face of the laser robot, centre (6.6, 1.2, 18.5), 4.2 half wide and 1.4 half high.
TEST(Assemblies, FaceMatchesItsWorkedValues) {
    Rig rig;
    rig.face({6.6f, 1.2f, 18.5f}, 4.2f, 1.4f);
    // From the half sizes 4.2 and 1.4, the first box is 0.7 larger each way (4.9 and 2.1), the
    // second keeps them, and the last two take 0.3 x 4.2 = 1.26 and 0.7 x 1.4 = 0.98.
    struct Row { Vec3 centre, half; float rounding; };
    constexpr Row kRows[] = {
        {{6.239821f, 1.0260139f, 18.5f}, {0.8f, 4.8999996f, 2.1f}, 0.6f},
        {{6.6900444f, 1.2434967f, 18.5f}, {0.8f, 4.2f, 1.4f}, 0.5f},
        {{8.0171585f, -0.35432172f, 18.5f}, {0.5f, 1.26f, 0.97999996f}, 0.3f},
        {{6.2633777f, 3.2762804f, 18.5f}, {0.5f, 1.26f, 0.97999996f}, 0.3f},
    };
    const Palette palettes[] = {zorv_art::TRIM, VISOR, LAMP, LAMP};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& box = std::get<RoundedBox>(rig.solids[i].shape);
        EXPECT_EQ(box.centre, kRows[i].centre) << i;
        EXPECT_EQ(box.half, kRows[i].half) << i;
        EXPECT_EQ(box.rounding, kRows[i].rounding) << i;
        EXPECT_EQ(box.rotation, kFaceTurn) << i;
        // This compares addresses, so the solid must use the very same colour table and not just
        // an equal one.
        EXPECT_EQ(rig.solids[i].palette.data(), palettes[i].data()) << i;
    }
}

TEST(Assemblies, WheelsFaceAwayFromTheCentreLine) {
    struct Case { float y; float hub_y; };
    // The hub's centre sits 1 further out than the wheel's. A wheel on the centre line, y = 0,
    // counts as being on the positive side.
    constexpr Case kCases[] = {{0, 1}, {5, 6}, {-5, -6}};
    for (const auto& c : kCases) {
        Rig rig;
        rig.wheel({0, c.y, 3}, 3, 2);
        const auto& hub = std::get<CappedCone>(rig.solids[1].shape);
        EXPECT_EQ((hub.a.y + hub.b.y) * 0.5f, c.hub_y) << c.y;
        const auto& cap = std::get<CappedCone>(rig.solids[2].shape);
        EXPECT_GT(std::abs(cap.a.y), std::abs(hub.a.y)) << c.y;
        EXPECT_EQ(rig.solids[0].detail, Detail::Groove);
        EXPECT_EQ(rig.solids[1].detail, Detail::Plating);
    }
}

TEST(Assemblies, TrackTreadIsAGroovedBoxThatShowsNoGrooves) {
    Rig rig;
    rig.track(1, -6, 6, 3);
    const Solid& tread = rig.solids[0];
    EXPECT_EQ(tread.detail, Detail::Groove);
    const auto& box = std::get<RoundedBox>(tread.shape);
    EXPECT_EQ(box.centre, (Vec3{0, 9, 3}));
    // The box reaches 3 past both ends of the run from -6 to 6, which gives the half length 9.
    EXPECT_EQ(box.half, (Vec3{9, 2.8f, 3}));
    // Samples the top surface, z = 3 + 3 = 6, along its whole length. Steps of 0.25 are exact in
    // binary, so the loop does reach x = 9.
    for (float x = -9; x <= 9; x += 0.25f) ASSERT_FALSE(tread.groove({x, 9, 6}));
    const auto& plate = std::get<RoundedBox>(rig.solids[3].shape);
    EXPECT_EQ(plate.centre.y, 11.6f);
}

}  // namespace
}  // namespace zorv_art::chassis
