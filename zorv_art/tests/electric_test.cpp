// Laser beam and charge, jolt, storm and lightning, the yo-yo and the chain arc.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "frame_checks.hpp"
#include "zorv_art/attacks.hpp"

namespace zorv_art::attacks {
namespace {

const FrameShape kElectricShapes[] = {
    {"beam", beam_frames, 8, 32, 32},
    {"beam hit", beam_hit_frames, 6, 48, 48},
    {"laser charge", laser_charge_frames, 8, 40, 40},
    {"jolt", jolt_frames, 5, 64, 64},
    {"storm cloud", storm_cloud_frames, 8, 160, 160},
    {"lightning", lightning_frames, 7, 160, 160},
    {"yoyo", bolt::yoyo_frames, 4, 24, 24},
    {"yoyo string", bolt::yoyo_string_frames, 1, 4, 4},
    {"chain arc", bolt::chain_arc_frames, 6, 64, 64},
};

TEST(Electric, FrameCountsAndSizes) {
    expect_shapes(kElectricShapes);
}

TEST(Electric, BeamRowsAreSolidAndGlowAtAThird) {
    // Half-widths of the solid beam in pixels, one per frame, with a glow 3 wide beyond it on both
    // sides. In frame 0, row 3 has d = 12.5 and glows, while row 2 has d = 13.5 and must be clear.
    const float widths[] = {10, 8, 7, 8, 7, 5, 3, 1.6f};
    const std::vector<Image> frames = beam_frames();
    std::set<int> glow_alphas;
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::uint32_t y = 0; y < 32; ++y) {
            const Rgba c = frames[i].at(0, y);
            for (std::uint32_t x = 1; x < 32; ++x) ASSERT_EQ(frames[i].at(x, y), c) << i << " " << y;
            const float d = std::fabs(static_cast<float>(y) + 0.5f - 16.0f);
            if (d >= widths[i] + 3.0f) { EXPECT_EQ(c[3], 0) << i << " " << y; }
            if (d >= widths[i] && d < widths[i] + 3.0f) {
                // The alpha is compared with itself, so this line tests the colour alone; the
                // alphas are gathered and checked as a set below, where 85 is 255 / 3.
                EXPECT_EQ(c, (Rgba{206, 26, 72, c[3]}));
                glow_alphas.insert(c[3]);
            }
        }
    }
    EXPECT_EQ(glow_alphas, (std::set<int>{85, 78, 66, 46}));
    int rows7 = 0;
    for (std::uint32_t y = 0; y < 32; ++y) rows7 += frames[7].at(0, y)[3] != 0;
    EXPECT_EQ(rows7, 10);  // d < 4.6: the rows from 11 to 20
}

TEST(Electric, BeamHitAndCharge) {
    const std::vector<Image> hit = beam_hit_frames();
    const Rgba tip = {255, 252, 250, 255}, streak = {255, 184, 200, 255};
    EXPECT_TRUE(has(hit[2], tip));
    // Frame 5 keeps only the core, at alpha 0.
    each_drawn(hit[5], [](auto, auto, float, float, Rgba) { ADD_FAILURE() << "frame 5 is fully faded"; });
    // The faded core still leaves its colour in the bytes at alpha 0, so the raw pixels differ
    // from a blank picture though nothing shows.
    EXPECT_FALSE(hit[5].pixels == Image::blank(48, 48).pixels);
    EXPECT_TRUE(has(hit[4], streak));
    const std::vector<Image> charge = laser_charge_frames();
    ASSERT_EQ(charge.size(), 8u);
    EXPECT_EQ(charge[7].at(20 + 13, 20), tip);  // the flash's cross arm reaches 13.5 out
    // One frame earlier the same pixel, (33, 20), must not have the tip colour, so the long arm
    // belongs to the last frame.
    EXPECT_FALSE(has(charge[6], Rgba{255, 252, 250, 255}) && charge[6].at(20 + 13, 20) == tip);
}

TEST(Electric, JaggedKeepsItsEnds) {
    const Point a = {-22.3f, 4.1f}, b = {17.7f, -9.9f};
    const std::vector<Point> line = jagged(a, b, 7, 6.0f, 879);
    // Seven segments make eight points, both ends included. The ends are compared exactly, so no
    // jitter or rounding may reach them.
    ASSERT_EQ(line.size(), 8u);
    EXPECT_EQ(line.front().x, a.x);
    EXPECT_EQ(line.front().y, a.y);
    EXPECT_EQ(line.back().x, b.x);
    EXPECT_EQ(line.back().y, b.y);
    const std::vector<Point> again = jagged(a, b, 7, 6.0f, 879);
    for (std::size_t k = 0; k < line.size(); ++k) {
        EXPECT_EQ(line[k].x, again[k].x);
        EXPECT_EQ(line[k].y, again[k].y);
    }
    bool moved = false;
    for (std::size_t k = 1; k + 1 < line.size(); ++k) moved = moved || line[k].x != a.x;
    EXPECT_TRUE(moved);
    // A line of no length must give points exactly at a. Dividing zero by its length would bring
    // NaN, which equals nothing and would fail here.
    for (const Point& p : jagged(a, a, 5, 6.0f, 3)) {
        EXPECT_EQ(p.x, a.x);
        EXPECT_EQ(p.y, a.y);
    }
    EXPECT_EQ(jagged(a, b, 3, 0.0f, 1).size(), 4u);
}

TEST(Electric, LightningFadesAndLosesItsBolt) {
    const std::vector<Image> frames = lightning_frames();
    const std::uint8_t alphas[] = {255, 249, 232, 204, 164, 113, 50};
    const Rgba core = {255, 255, 255, 255};
    for (std::size_t i = 0; i < 7; ++i) {
        std::set<int> cloud_alphas;
        bool bolt_core = false;
        each_drawn(frames[i], [&](auto, auto, float dx, float dy, Rgba c) {
            if (c[3] != 255) cloud_alphas.insert(c[3]);
            // The bolt runs down the middle between the cloud and the ground.
            if (c == core && dy > -30.0f && dy < -10.0f && std::fabs(dx) < 12.0f) bolt_core = true;
        });
        // Frames 0 and 6 are left out: the table gives frame 0 the alpha 255, which the loop does
        // not gather, and frame 6 is empty. In the frames between, whatever is not fully opaque
        // must share one alpha.
        if (i > 0 && i < 6) { EXPECT_EQ(cloud_alphas, (std::set<int>{alphas[i]})) << i; }
        EXPECT_EQ(bolt_core, i < 5) << i;
    }
    // The dissolve threshold reaches 1 in the last frame, above any noise value: nothing is left.
    EXPECT_TRUE(frames[6].is_blank());
}

TEST(Electric, JoltSparksAndStormCloud) {
    const std::vector<Image> jolt = jolt_frames();
    const Rgba spark = {232, 244, 255, 255};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(has(jolt[i], spark), i < 4) << i;
    // Frame 0 is squeezed; from frame 3 only the jitter and the flash of frame 5 differ.
    const auto width = [](const Image& f) {
        // lo starts beyond the picture's 160 columns, so the first drawn pixel replaces it. The
        // result counts both end columns: 10 to 19 gives 10.
        std::uint32_t lo = 999, hi = 0;
        each_drawn(f, [&](std::uint32_t x, auto, float, float, Rgba) { lo = std::min(lo, x), hi = std::max(hi, x); });
        return hi - lo + 1;
    };
    const std::vector<Image> storm = storm_cloud_frames();
    // The product comes before the division, so the fraction is not cut to 0: if frame 3 is 100
    // wide, frame 0 must be under 60.
    EXPECT_LT(width(storm[0]), width(storm[3]) * 6 / 10);
    const Rgba flash = {112, 160, 255, 255};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(has(storm[i], flash), i == 5) << i;
    // Compares the cloud with and without its flash on a grid 1.5 apart. The flash may recolour
    // points but not change which points belong to the cloud, and where the lit cloud shows
    // another colour than the flash it must equal the unlit one.
    for (std::uint32_t key = 3; key < 8; ++key) {
        for (float dy = -80; dy < -30; dy += 1.5f) {
            for (float dx = -45; dx < 45; dx += 1.5f) {
                const auto c = storm_cloud(dx, dy, 1.0f, false, key);
                const auto lit = storm_cloud(dx, dy, 1.0f, true, key);
                EXPECT_EQ(c.has_value(), lit.has_value());
                if (c && lit && *lit != Rgb{112, 160, 255}) { EXPECT_EQ(*c, *lit); }
            }
        }
    }
}

TEST(Electric, YoyoStringAndChainArc) {
    const Image string = bolt::yoyo_string_frames()[0];
    int opaque = 0;
    each_drawn(string, [&](auto, auto, float, float, Rgba c) { opaque += c == Rgba{236, 226, 196, 255}; });
    // Four of the 16 pixels have the string's colour; the comparison adds 0 or 1 for each drawn
    // pixel.
    EXPECT_EQ(opaque, 4);
    const std::vector<Image> arc = bolt::chain_arc_frames();
    const Rgba spark = {240, 236, 255, 255};
    for (std::size_t e = 0; e < 6; ++e) EXPECT_EQ(has(arc[e], spark), e == 2 || e == 3) << e;
    // Frame 0 reaches only 0.45 of the way: nothing right of the tip's glow.
    each_drawn(arc[0], [](auto, auto, float dx, float, Rgba) { EXPECT_LT(dx, -2.2f + 4.0f + 8.0f); });
    const std::vector<Image> yoyo = bolt::yoyo_frames();
    // Catches an animation that starts by repeating one picture.
    EXPECT_NE(yoyo[0], yoyo[1]);
}

}  // namespace
}  // namespace zorv_art::attacks
