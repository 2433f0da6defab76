/*
 * Tests the geometry of single solids: signed distance, bounding sphere, normal, and the groove
 * and plating marks that depend on where a point lies on the surface. Most tests run a table of
 * shapes and points through one method of Solid, with expected values that can be worked out by
 * hand. The rest sweep circles to measure how much is marked, and the last test covers the
 * quaternion turns used to rotate boxes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "zorv_art/chassis.hpp"

namespace zorv_art::chassis {
namespace {

// Palette and part do not matter to the geometry, so they are fixed; only the shape and, for
// surface marks, the detail vary.
Solid solid(Shape shape, Detail detail = Detail::Plain) { return Solid{shape, STEEL, detail, 0}; }

TEST(Solid, DistancesOfEachShape) {
    struct Case { const char* name; Shape shape; Vec3 p; float distance; };
    // Distances are negative inside. A box's half sizes include its rounding: for the rounded
    // corner the core ends at 1 - 0.5, so the point is 1.5 away on each axis, and the rounding
    // comes off the length, 2.598 - 0.5 = 2.098. The turned box has its long side of 3 swung from
    // x to y, so y = 4 is 1 away; without the turn it would be 3.
    const Case kCases[] = {
        {"ellipsoid centre", Ellipsoid{{1, 2, 3}, {4, 2, 3}}, {1, 2, 3}, -2.0f},
        {"ball surface", Ellipsoid{{0, 0, 0}, {2, 2, 2}}, {2, 0, 0}, 0.0f},
        {"ball outside", Ellipsoid{{0, 0, 0}, {2, 2, 2}}, {0, 5, 0}, 3.0f},
        {"sharp box corner", RoundedBox{{0, 0, 0}, {1, 1, 1}, 0, kNoTurn}, {2, 2, 1}, std::sqrt(2.0f)},
        {"sharp box inside", RoundedBox{{0, 0, 0}, {1, 2, 3}, 0, kNoTurn}, {0.5f, 0, 0}, -0.5f},
        {"rounded box corner", RoundedBox{{0, 0, 0}, {1, 1, 1}, 0.5f, kNoTurn}, {2, 2, 2}, std::sqrt(3.0f * 1.5f * 1.5f) - 0.5f},
        {"turned box", RoundedBox{{0, 0, 0}, {3, 1, 1}, 0, {0, 0, std::sin(std::numbers::pi_v<float> / 4), std::cos(std::numbers::pi_v<float> / 4)}}, {0, 4, 0}, 1.0f},
        {"capsule side", RoundCone{{0, 0, 0}, {0, 0, 10}, 1, 1}, {3, 0, 5}, 2.0f},
        {"round cone end", RoundCone{{0, 0, 0}, {0, 0, 10}, 2, 1}, {0, 0, -5}, 3.0f},
        {"cylinder side", CappedCone{{0, 0, 0}, {0, 0, 4}, 1, 1}, {3, 0, 2}, 2.0f},
        {"cylinder cap", CappedCone{{0, 0, 0}, {0, 0, 4}, 1, 1}, {0, 0, 6}, 2.0f},
        {"cylinder inside", CappedCone{{0, 0, 0}, {0, 0, 4}, 1, 1}, {0, 0, 3.5f}, -0.5f},
        {"torus tube", Torus{{0, 0, 0}, {0, 0, 1}, 5, 1}, {5, 0, 3}, 2.0f},
        {"torus hole", Torus{{0, 0, 0}, {0, 0, 1}, 5, 1}, {0, 0, 0}, 4.0f},
    };
    for (const auto& c : kCases) EXPECT_NEAR(solid(c.shape).distance(c.p), c.distance, 1e-5f) << c.name;
    // The exact centre of an ellipsoid is minus the least radius, not a division by zero.
    EXPECT_EQ(solid(Ellipsoid{{1, 2, 3}, {4, 2, 3}}).distance({1, 2, 3}), -2.0f);
}

// The spheres must hold the whole solid. For a box the radius is the half diagonal, sqrt(9 + 16 +
// 144) = 13, whatever the turn or rounding. A round cone takes half its length plus the larger
// end, 5 + 3; a capped cone with flat ends takes the diagonal of half length and larger radius,
// sqrt(16 + 9) = 5.
TEST(Solid, BoundsContainTheShape) {
    const Quat turned{0.3f, -0.2f, 0.5f, 0.787401f};
    EXPECT_EQ(solid(RoundedBox{{1, 1, 1}, {3, 4, 12}, 0, turned}).bounds().radius, 13.0f);
    EXPECT_EQ(solid(RoundedBox{{1, 1, 1}, {3, 4, 12}, 2, kNoTurn}).bounds().radius, 13.0f);
    EXPECT_EQ(solid(Ellipsoid{{0, 0, 0}, {1, 5, 2}}).bounds().radius, 5.0f);
    EXPECT_EQ(solid(RoundCone{{0, 0, 0}, {0, 0, 10}, 2, 3}).bounds().radius, 8.0f);
    EXPECT_EQ(solid(CappedCone{{0, 0, 0}, {0, 0, 8}, 3, 1}).bounds().radius, 5.0f);
    EXPECT_EQ(solid(Torus{{0, 0, 0}, {1, 0, 0}, 4, 1.5f}).bounds().radius, 5.5f);
    const Sphere cone = solid(CappedCone{{0, 0, 0}, {0, 0, 8}, 3, 1}).bounds();
    // Midway between the two ends, not shifted toward the wider one.
    EXPECT_EQ(cone.centre, (Vec3{0, 0, 4}));
}

TEST(Solid, NormalsPointOutAndFallBackToUp) {
    const Solid ball = solid(Ellipsoid{{0, 0, 0}, {2, 2, 2}});
    // The normal comes from differences of the distance, so it is only near the exact direction
    // and needs a tolerance. The fallback below is returned as a constant and can be compared
    // exactly.
    const Vec3 n = ball.normal({0, 2, 0});
    EXPECT_NEAR(n.x, 0, 1e-5f);
    EXPECT_NEAR(n.y, 1, 1e-5f);
    EXPECT_NEAR(n.z, 0, 1e-5f);
    // At the centre the differences cancel: no direction, so straight up.
    EXPECT_EQ(ball.normal({0, 0, 0}), (Vec3{0, 0, 1}));
    // A degenerate cone gives NaN distances, and NaN cannot be normalised either.
    EXPECT_EQ(solid(CappedCone{{1, 1, 1}, {1, 1, 1}, 1, 1}).normal({0, 0, 0}), (Vec3{0, 0, 1}));
}

TEST(Solid, GroovesOnlyOnConesAndTori) {
    for (const Shape& shape : {Shape{Ellipsoid{{0, 0, 0}, {5, 5, 5}}}, Shape{RoundedBox{{0, 0, 0}, {5, 5, 5}, 1, kNoTurn}},
                               Shape{RoundCone{{0, 0, -5}, {0, 0, 5}, 5, 5}}}) {
        const Solid s = solid(shape, Detail::Groove);
        // Steps of 0.1 up to 6.3 pass a full turn, so a stripe on any side would be met.
        for (int k = 0; k < 64; ++k) {
            const float a = static_cast<float>(k) * 0.1f;
            ASSERT_FALSE(s.groove({5 * std::cos(a), 5 * std::sin(a), 0})) << shape.index();
        }
    }
    // Around a tyre the stripes fill 0.72 of every 1.8 units of arc, and only on the tread.
    const Solid tyre = solid(CappedCone{{0, -1, 0}, {0, 1, 0}, 6, 6}, Detail::Groove);
    int grooved = 0;
    const int steps = 3600;
    for (int k = 0; k < steps; ++k) {
        // The tread has radius 6 around the y axis, so its length is about 37.7, or 20.9 stripe
        // periods. The last one is cut short, which is why the share of 0.72 / 1.8 = 0.4 is only
        // met within 0.02.
        const float a = static_cast<float>(k) * (2 * std::numbers::pi_v<float> / steps);
        grooved += tyre.groove({6 * std::cos(a), 0, 6 * std::sin(a)});
        ASSERT_FALSE(tyre.groove({5 * std::cos(a), 1, 5 * std::sin(a)}));  // the side wall's face
    }
    EXPECT_NEAR(static_cast<float>(grooved) / steps, 0.4f, 0.02f);
    const Solid ring = solid(Torus{{0, 0, 0}, {0, 0, 1}, 5, 1}, Detail::Groove);
    // The arc position here is close to 0, where a stripe would be, so the refusal comes from the
    // distance to the axis, 4 against a major radius of 5.
    EXPECT_FALSE(ring.groove({4, 0.001f, 0}));  // inside the major radius: never
}

TEST(Solid, GrooveEdgeIsTheProductOfItsFactors) {
    // A ring of stripe radius 1 around z: at (1, y, 0) the arc position is atan2(y, 1). The
    // stripe ends at 1.8 x 0.4 in single precision, 0.71999997, one step below 0.72f.
    const Solid ring = solid(Torus{{0, 0, 0}, {0, 0, 1}, 0.5f, 0.5f}, Detail::Groove);
    struct Case { float y; float arc; bool groove; };
    // Hexadecimal constants name the exact floats; the two arcs are neighbours, with no value
    // between them.
    constexpr Case kCases[] = {
        {0x1.c10f06p-1f, 0x1.70a3d4p-1f, true},    // 0.7199999: the last arc inside
        {0x1.c10f08p-1f, 0x1.70a3d6p-1f, false},   // 0.71999997 itself is outside
    };
    for (const auto& c : kCases) {
        // Makes sure the library's atan2 lands on the intended float first. If it rounded
        // otherwise, the groove check would be testing another arc.
        ASSERT_EQ(std::atan2(c.y, 1.0f), c.arc);
        EXPECT_EQ(ring.groove({1, c.y, 0}), c.groove) << c.arc;
    }
}

TEST(Solid, PlatingLadder) {
    struct Case { const char* name; Shape shape; Vec3 p; std::uint8_t mark; };
    // Marks run from 0 for a seam over 1 for a rivet's rim and 2 for its head to 3 for plain
    // surface. Round cones, tori and solids that are too small stay plain. On the cylinder the
    // rings sit near both ends: of a length of 10, z = 1.0 and z = 8.9 are seams and 5 is not. In
    // the tie, 3.5 / 4 and 7 / 8 are both 0.875, so the order in which the faces are tried decides
    // the mark.
    const Case kCases[] = {
        {"round cone", RoundCone{{0, 0, 0}, {0, 0, 10}, 5, 5}, {5, 0, 5}, 3},
        {"torus", Torus{{0, 0, 0}, {0, 0, 1}, 5, 1}, {6, 0, 0}, 3},
        {"narrow ellipsoid", Ellipsoid{{0, 0, 0}, {3.9f, 8, 8}}, {3.9f, 0, 0}, 3},
        {"ellipsoid rivet head", Ellipsoid{{0, 0, 0}, {5, 5, 3}}, {5, 0, 0.2f}, 2},
        {"ellipsoid rivet rim", Ellipsoid{{0, 0, 0}, {5, 5, 3}}, {5, 0, 0.6f}, 1},
        {"ellipsoid seam", Ellipsoid{{0, 0, 0}, {5, 5, 3}}, {0, 5, 0.25f}, 0},
        {"ellipsoid plain", Ellipsoid{{0, 0, 0}, {5, 5, 3}}, {5, 0, 2}, 3},
        {"thin cylinder", CappedCone{{0, 0, 0}, {0, 0, 10}, 2.3f, 3}, {3, 0, 1.2f}, 3},
        {"short cylinder", CappedCone{{0, 0, 0}, {0, 0, 2.9f}, 3, 3}, {3, 0, 1.2f}, 3},
        {"cylinder first ring", CappedCone{{0, 0, 0}, {0, 0, 10}, 3, 3}, {0, 3, 1.0f}, 0},
        {"cylinder second ring", CappedCone{{0, 0, 0}, {0, 0, 10}, 3, 3}, {0, -3, 8.9f}, 0},
        {"cylinder middle", CappedCone{{0, 0, 0}, {0, 0, 10}, 3, 3}, {3, 0, 5}, 3},
        {"narrow box face", RoundedBox{{0, 0, 0}, {6, 2.3f, 6}, 0.5f, kNoTurn}, {0, 0, 6}, 3},
        {"box panel line", RoundedBox{{0, 0, 0}, {6, 6, 6}, 0.5f, kNoTurn}, {6, 4.8f, 1.7f}, 0},
        {"box rivet", RoundedBox{{0, 0, 0}, {6, 6, 6}, 0.5f, kNoTurn}, {6, 4.8f, 0}, 2},
        {"box centre seam", RoundedBox{{0, 0, 0}, {6, 6, 6}, 0.5f, kNoTurn}, {6, 0.1f, 1}, 0},
        {"small box, no centre seam", RoundedBox{{0, 0, 0}, {6, 4, 4}, 0.5f, kNoTurn}, {6, 0.1f, 1}, 3},
        {"tie: x face wins over y", RoundedBox{{0, 0, 0}, {4, 8, 8}, 0.5f, kNoTurn}, {3.5f, 7, 0}, 2},
    };
    for (const auto& c : kCases) EXPECT_EQ(solid(c.shape, Detail::Plating).plating(c.p), c.mark) << c.name;
}

TEST(Turn, QuaternionRotationAndItsConjugate) {
    // A quaternion holds the half angle, so sine and cosine of 45 degrees make a turn of 90
    // degrees around z, taking x to y.
    const Quat quarter{0, 0, std::sin(std::numbers::pi_v<float> / 4), std::cos(std::numbers::pi_v<float> / 4)};
    const Vec3 v = turn(quarter, {1, 0, 0});
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, 1, 1e-6f);
    // For a unit quaternion the conjugate is the reverse turn, so the vector must come back to
    // where it started.
    const Vec3 back = turn(conjugate(quarter), v);
    EXPECT_NEAR(back.x, 1, 1e-6f);
    EXPECT_NEAR(back.y, 0, 1e-6f);
    // Compared exactly: the neutral turn must not disturb a single bit of these values.
    EXPECT_EQ(turn(kNoTurn, {1.5f, -2, 3}), (Vec3{1.5f, -2, 3}));
}

}  // namespace
}  // namespace zorv_art::chassis
