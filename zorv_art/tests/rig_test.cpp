/*
 * Tests the rig of solids from single rays up to whole pictures. The cast and creased tests use
 * one or two simple shapes whose distances can be worked out by hand. The model tests look at the
 * shading grid, whose mask is 1 on lines and 2 inside, and at the 256 by 256 picture made from it.
 * The last test pins a larger sample rig to a stored digest and repeats it on several threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "digest.hpp"
#include "sample_rig.hpp"
#include "zorv_art/chassis.hpp"

namespace zorv_art::chassis {
namespace {

// The largest finite float, used as a ray limit that no solid here lies beyond.
constexpr float kFar = 3.4028235e38f;
constexpr Vec3 kAlongX{1, 0, 0};

// The ball is the first solid pushed, so it has index 0 and part 0. Later tests rely on both
// numbers.
Rig ball_at(float x, float r = 1) {
    Rig rig;
    rig.push(Ellipsoid{{x, 0, 0}, {r, r, r}}, STEEL, Detail::Plain);
    return rig;
}

TEST(RigCast, EmptyRigMissesAndNothingCreases) {
    const Rig rig;
    EXPECT_FALSE(rig.cast({0, 0, 0}, kAlongX, kFar));
    EXPECT_FALSE(rig.creased({0, 0, 0}, {0, 0, 1}, 0));
}

TEST(RigCast, HitsTheNearestEntry) {
    Rig rig = ball_at(20);
    // The nearer ball is pushed second, so a cast that simply kept the first solid it met would
    // report index 0 and fail. The ray enters at 10 - 1 = 9.
    rig.push(Ellipsoid{{10, 0, 0}, {1, 1, 1}}, STEEL, Detail::Plain);
    const auto hit = rig.cast({0, 0, 0}, kAlongX, kFar);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->solid, 1u);
    EXPECT_NEAR(hit->t, 9.0f, 0.03f);
    // The rig's scale turns model units into world units.
    Rig big = ball_at(10);
    // At scale 2 the ball at 10 with radius 1 becomes one at 20 with radius 2, so the ray enters
    // at 20 - 2 = 18.
    big.scale = 2;
    ASSERT_TRUE(big.cast({0, 0, 0}, kAlongX, kFar));
    EXPECT_NEAR(big.cast({0, 0, 0}, kAlongX, kFar)->t, 18.0f, 0.03f);
}

TEST(RigCast, MissesBehindBeyondTheLimitAndBeside) {
    const Rig rig = ball_at(-10);  // the line passes through it, but it is wholly behind
    EXPECT_FALSE(rig.cast({0, 0, 0}, kAlongX, kFar));
    // The ball is entered at 9, past the limit of 8.5, although the ray points straight at it.
    EXPECT_FALSE(ball_at(10).cast({0, 0, 0}, kAlongX, 8.5f));  // max before the entry
    EXPECT_FALSE(ball_at(10).cast({0, 2, 0}, kAlongX, kFar));
}

TEST(RigCast, StartsAtZeroInsideABoundingSphere) {
    // The ray starts half a unit from the centre of a ball of radius 3. The distance is compared
    // exactly: it must be 0, neither negative nor the way out.
    const auto hit = ball_at(0, 3).cast({0.5f, 0, 0}, kAlongX, kFar);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->t, 0.0f);
}

TEST(RigCast, TiesGoToTheEarlierSolid) {
    Rig rig = ball_at(10);
    // Same place and same size, so both distances are equal and only the order of pushing can
    // decide.
    rig.push(Ellipsoid{{10, 0, 0}, {1, 1, 1}}, TRIM, Detail::Plain);
    EXPECT_EQ(rig.cast({0, 0, 0}, kAlongX, kFar)->solid, 0u);
}

TEST(RigCast, ShadowFormSkipsTheWholePart) {
    Rig rig = ball_at(10);                                                                // part 0
    rig.push_in(0, Ellipsoid{{14, 0, 0}, {1, 1, 1}}, STEEL, Detail::Plain);               // part 0
    rig.push(Ellipsoid{{20, 0, 0}, {1, 1, 1}}, STEEL, Detail::Plain);                     // part 2
    // The last argument names solid 1, yet solid 0 must be skipped too, as both belong to part 0.
    // The first hit left is solid 2.
    const auto hit = rig.cast({0, 0, 0}, kAlongX, kFar, 1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->solid, 2u);
    // Solid 1 would be entered at 13, inside the limit of 15, so this misses only if naming solid
    // 0 also skips its partner. Solid 2 starts at 19, past the limit.
    EXPECT_FALSE(rig.cast({0, 0, 0}, kAlongX, 15, 0));
}

TEST(RigCreased, OnlyAgainstOtherParts) {
    Rig rig = ball_at(0, 2);
    // The lower ball ends at z 2 and this one starts at 3.5 - 1 = 2.5, so the gap above the top is
    // 0.5. The underside has nothing near it.
    rig.push(Ellipsoid{{0, 0, 3.5f}, {1, 1, 1}}, STEEL, Detail::Plain);  // just above the top
    EXPECT_TRUE(rig.creased({0, 0, 2}, {0, 0, 1}, 0));
    EXPECT_FALSE(rig.creased({0, 0, -2}, {0, 0, -1}, 0));
    // Only the part number changes, not the shapes. The crease has to vanish, because solids of
    // one part do not crease against each other.
    rig.solids[1].part = 0;
    EXPECT_FALSE(rig.creased({0, 0, 2}, {0, 0, 1}, 0));
}

TEST(RigCreased, ReachIsTheProductOfItsFactors) {
    // The probe sits 1.4 off the surface at (1.4, 0, 0); a box of another part lies the given
    // distance beyond it. A crease needs less than 1.4 x 0.7 in single precision, 0.97999996.
    const float reach = 1.4f * 0.7f;
    struct Case { float gap; bool creased; };
    const Case kCases[] = {
        {std::nextafter(reach, 0.0f), true},
        {reach, false},  // below 0.98f, yet not a crease
    };
    for (const auto& c : kCases) {
        Rig rig;
        // The box is centred on the origin and reaches to 1.4 - gap along x, which leaves exactly
        // the gap to the probe at 1.4.
        rig.push(RoundedBox{{0, 0, 0}, {1.4f - c.gap, 1, 1}, 0, kNoTurn}, STEEL, Detail::Plain);
        // Exact on purpose: if the subtraction rounded, the case would no longer sit on the limit
        // and the next check would prove nothing.
        ASSERT_EQ(rig.solids[0].distance({1.4f, 0, 0}), c.gap);
        // The box is part 0, so passing 5 makes it count as another part.
        EXPECT_EQ(rig.creased({0, 0, 0}, {1, 0, 0}, 5), c.creased) << c.gap;
    }
}

TEST(RigModel, EmptyRigIsTransparent) {
    const Image body = Rig{}.model();
    EXPECT_EQ(body.width, 256u);
    EXPECT_EQ(body.height, 256u);
    EXPECT_TRUE(body.is_blank());
}

TEST(RigModel, LoneSphereHasAnOutlineAndOpenStairCorners) {
    Rig rig;
    rig.push(Ellipsoid{{0, 0, 10}, {10, 10, 10}}, STEEL, Detail::Plain);  // its rim has two stair corners
    const Shading s = rig.shade();
    int edges = 0, dropped = 0, inside = 0;
    for (std::uint32_t k = 0; k < kGridCells; ++k) {
        if (s.mask[k] == 1) {
            ++edges;
            // A rim sample at a stair corner keeps mask 1 but has an empty sample, which opens the
            // corner in the picture. The two must agree for each edge sample, in both directions.
            EXPECT_EQ(s.samples[k].tag == LayerSample::Empty, stair_corner(k % 128, k / 128, s.mask, s.mask)) << k;
            if (s.samples[k].tag == LayerSample::Empty) {
                ++dropped;
            } else {
                EXPECT_EQ((Rgba{s.samples[k].r, s.samples[k].g, s.samples[k].b, s.samples[k].a}), kOutline);
            }
        }
        inside += s.mask[k] == 2;
    }
    EXPECT_GT(edges, 50);
    EXPECT_EQ(dropped, 2);
    EXPECT_GT(inside, 10 * edges);

    const Image body = rig.model();
    // Looks at the alpha bytes alone: a pixel is either fully clear or fully opaque, with no soft
    // edges.
    for (std::size_t i = 3; i < body.pixels.size(); i += 4) {
        ASSERT_TRUE(body.pixels[i] == 0 || body.pixels[i] == 255) << i;
    }
    // Each sample is a 2 by 2 block.
    for (std::uint32_t y = 0; y < 256; y += 2) {
        for (std::uint32_t x = 0; x < 256; x += 2) {
            const Rgba p = body.at(x, y);
            ASSERT_TRUE(p == body.at(x + 1, y) && p == body.at(x, y + 1) && p == body.at(x + 1, y + 1));
        }
    }
}

TEST(RigModel, BorderSamplesAreOutlines) {
    Rig rig;
    // The box is far larger than the view, so the silhouette never ends inside the grid. Samples
    // on the grid's border must still count as edge, while the middle stays inside.
    rig.push(RoundedBox{{0, 0, 0}, {200, 200, 200}, 0, kNoTurn}, STEEL, Detail::Plain);
    const Shading s = rig.shade();
    for (std::uint32_t i = 0; i < 128; ++i) {
        EXPECT_EQ(s.mask[i], 1);                     // top row
        EXPECT_EQ(s.mask[i * 128], 1);               // left column
        EXPECT_EQ(s.mask[64 * 128 + 64], 2);
    }
}

TEST(RigModel, OneShadePaletteAndRecolouringLeaveOutlinesAlone) {
    static constexpr Rgb kOneShade[] = {{200, 180, 20}};
    Rig rig;
    rig.push(Ellipsoid{{0, 0, 6}, {6, 6, 6}}, kOneShade, Detail::Plating);
    rig.push(Ellipsoid{{0, 0, 13}, {3, 3, 3}}, STEEL, Detail::Plain);  // casts a shadow and creases
    const Shading s = rig.shade();
    for (std::uint32_t k = 0; k < kGridCells; ++k) {
        // Only inside samples of part 0 are compared. With one shade in the palette, neither
        // shadow, crease nor plating has another colour to choose.
        if (s.mask[k] == 2 && s.parts[k] == 0) {
            ASSERT_EQ((Rgb{s.samples[k].r, s.samples[k].g, s.samples[k].b}), kOneShade[0]);
        }
    }
    // The callback answers red for whatever it is asked, so any covered pixel that stays unchanged
    // was kept from it on purpose. The plain picture serves to sort pixels into outline and the
    // rest.
    const Image red = rig.model([](const Vec3&, std::uint64_t) { return std::optional<Rgb>{Rgb{255, 0, 0}}; });
    const Image plain = rig.model();
    int outlines = 0, recoloured = 0;
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            if (plain.at(x, y) == kOutline) {
                ++outlines;
                ASSERT_EQ(red.at(x, y), kOutline);
            } else if (plain.at(x, y)[3] == 255) {
                ++recoloured;
                ASSERT_EQ(red.at(x, y), (Rgba{255, 0, 0, 255}));
            }
        }
    }
    EXPECT_GT(outlines, 0);
    EXPECT_GT(recoloured, 0);
}

// Edge samples whose four neighbours are all covered: lines drawn inside the silhouette.
int inner_edges(const Rig& rig) {
    const Shading s = rig.shade();
    int count = 0;
    // The bounds keep k - 128 and k + 128, the samples above and below, inside the grid.
    for (std::uint32_t k = 129; k < kGridCells - 129; ++k) {
        if (s.mask[k] == 1 && s.mask[k - 1] && s.mask[k + 1] && s.mask[k - 128] && s.mask[k + 128]) ++count;
    }
    return count;
}

TEST(RigModel, PartsDrawLinesBetweenThemselves) {
    Rig rig;
    rig.push(RoundedBox{{0, 0, 6}, {6, 6, 6}, 1, kNoTurn}, STEEL, Detail::Plain);
    rig.push(Ellipsoid{{3, 3, 8}, {4, 4, 4}}, TRIM, Detail::Plain);
    const int apart = inner_edges(rig);
    // The overlapping shapes stay where they are and only become one part, so the drop in inner
    // lines comes from the part number alone.
    rig.solids[1].part = 0;
    const int joined = inner_edges(rig);
    EXPECT_GT(apart, 10);
    EXPECT_LT(joined, apart / 2);
}

TEST(RigModel, SampleRigGoldenOnAnyThreadCount) {
    const Rig rig = sample_rig();
    ASSERT_EQ(rig.solids.size(), 37u);
    const Image one = rig.model();
    EXPECT_EQ(digest(one), 3133709346412907957ull);
    std::vector<std::function<Image()>> jobs;
    for (int k = 0; k < 8; ++k) {
        // k is captured by value, since the jobs run after the loop has ended. Each job builds its
        // own rig, so the threads share none.
        jobs.emplace_back([k] {
            Rig r = sample_rig();
            if (k % 2) r.push(Ellipsoid{{0, 0, 30}, {2, 2, 2}}, LAMP, Detail::Plain);
            return r.model();
        });
    }
    const auto serial = render_all(jobs, 1);
    const auto parallel = render_all(jobs, 8);
    ASSERT_EQ(parallel.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        // Results must come back in job order, whatever thread finished first. As odd jobs carry
        // an extra lamp, a swap of neighbouring results shows up as a different digest.
        EXPECT_EQ(digest(parallel[k]), digest(serial[k])) << k;
        if (k % 2 == 0) {
            EXPECT_EQ(parallel[k], one) << k;
        }
    }
    EXPECT_NE(parallel[1], one);
}

}  // namespace
}  // namespace zorv_art::chassis
