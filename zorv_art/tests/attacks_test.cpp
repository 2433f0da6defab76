// Attack effects: melee swings, breath cones and impact bursts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "frame_checks.hpp"
#include "zorv_art/attacks.hpp"

namespace zorv_art::attacks {
namespace {

// Each row gives a name, a generator, its frame count, and the width and height. The tests below
// also use these counts and sizes as literals, so a change here has to be carried over to them.
const FrameShape kShapes[] = {
    {"smack", smack_frames, 5, 64, 64},
    {"cleave", cleave_frames, 5, 80, 80},
    {"whip", whip_frames, 4, 64, 64},
    {"spin", spin_frames, 8, 48, 48},
    {"flame", flame_frames, 6, 96, 96},
    {"frost blast", frost_blast_frames, 6, 96, 96},
    {"fireball burst", fireball_burst_frames, 7, 96, 96},
    {"magma burst", magma_burst_frames, 7, 96, 96},
    {"ice burst", ice_burst_frames, 7, 96, 96},
    {"smoke burst", smoke_burst_frames, 7, 96, 96},
    {"boulder thud", boulder_thud_frames, 7, 96, 96},
};

TEST(Attacks, FrameCountsAndSizes) {
    expect_shapes(kShapes);
}

TEST(Attacks, SmackDiscStarAndPuffs) {
    const std::vector<Image> frames = smack_frames();
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            // Frame 0 is checked pixel by pixel: a plain disc of radius 7, and fully clear pixels
            // everywhere else, so a stray pixel fails too.
            const bool inside = std::sqrt(centre(x, 64) * centre(x, 64) + centre(y, 64) * centre(y, 64)) < 7.0f;
            EXPECT_EQ(frames[0].at(x, y), (inside ? Rgba{255, 255, 250, 255} : Rgba{0, 0, 0, 0}));
        }
    }
    const Rgba ray = {255, 250, 230, 255};
    EXPECT_FALSE(has(frames[1], ray));
    EXPECT_TRUE(has(frames[2], ray));
    const std::uint8_t alphas[] = {178, 51};
    for (std::size_t k = 0; k < 2; ++k) {
        // Counts the drawn pixels, because the colour check inside the callback would pass on an
        // empty frame without ever running.
        int n = 0;
        each_drawn(frames[3 + k], [&](auto, auto, float, float, Rgba c) {
            ++n;
            EXPECT_TRUE((c == Rgba{255, 230, 110, alphas[k]}) || (c == Rgba{26, 16, 22, alphas[k]}));
        });
        EXPECT_GT(n, 0);
    }
}

TEST(Attacks, CleaveSweepsThenCracks) {
    const std::vector<Image> frames = cleave_frames();
    each_drawn(frames[0], [](auto, auto, float dx, float dy, Rgba) {
        // Measures the angle about the swing's pivot at (-12, -2), not the image centre. Rows grow
        // downwards, so these negative angles point up: about -126 to -69 degrees.
        const float b = std::atan2(dy + 2.0f, dx + 12.0f);
        EXPECT_GE(b, -2.2f);
        EXPECT_LE(b, -1.2f);
    });
    // Expected crack alpha by frame: full, three quarters, then half. The zeros only fill the
    // first two places, where no crack may appear at all.
    const std::uint8_t crack_alphas[] = {0, 0, 255, 191, 127};
    for (std::size_t i = 0; i < 5; ++i) {
        bool crack = false, other_crack = false;
        each_drawn(frames[i], [&](auto, auto, float, float, Rgba c) {
            // A pixel in the crack colour with the wrong alpha sets the second flag, so a fade
            // that is off in just part of the crack still fails.
            if (c[0] == 30 && c[1] == 24 && c[2] == 22) (c[3] == crack_alphas[i] ? crack : other_crack) = true;
        });
        EXPECT_EQ(crack, i >= 2) << i;
        EXPECT_FALSE(other_crack) << i;
    }
}

// The probes sit exactly on the one angle a sweep from 0 to 0 contains. For the cleave, (17, -2)
// seen from the pivot (-12, -2) gives atan2(0, 29) = 0.
TEST(Attacks, ZeroSpanSweepsStayFinite) {
    // At b = a0 = a1 the swept share is 0 / 0.01, not 0 / 0.
    EXPECT_EQ(cleave_pixel(0, {0, 0, 255}, 17, -2), (Rgba{200, 222, 246, 255}));
    EXPECT_EQ(whip_pixel({0, 0, 255}, 16, 6), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(whip_pixel({0, 0, 200}, 16, 6.5f), std::nullopt);  // off the zero-width sweep
}

TEST(Attacks, SpinArcsStartAtZeroAndHalfATurn) {
    // The sampled pixels mirror each other through the centre: (41, 24) is at offset (17.5, 0.5)
    // and (6, 23) at (-17.5, -0.5). Each pair straddles the horizontal axis, where an arc begins.
    const Image f = spin_frames()[0];
    const Rgba outline = {26, 16, 22, 255}, clear = {0, 0, 0, 0};
    EXPECT_EQ(f.at(41, 24), outline);  // just past angle 0: the tail of arc A
    EXPECT_EQ(f.at(41, 23), clear);    // just before it
    EXPECT_EQ(f.at(6, 23), outline);   // just past angle pi: the tail of arc B
    EXPECT_EQ(f.at(6, 24), clear);
    EXPECT_NE(spin_frames()[1], f);
}

TEST(Attacks, BreathConesStartAtTheNozzle) {
    for (const auto& make : {flame_frames, frost_blast_frames}) {
        // Column 18 is 30 pixels left of the middle of a 96-pixel frame, the same origin the
        // sparkle position below subtracts.
        for (const Image& f : make()) each_drawn(f, [](auto x, auto, float, float, Rgba) { EXPECT_GE(x, 18u); });
    }
    const std::vector<Image> flames = flame_frames();
    const Rgba smoke = {96, 90, 116, 200};
    EXPECT_FALSE(has(flames[0], smoke));
    EXPECT_FALSE(has(flames[1], smoke));
    EXPECT_TRUE(has(flames[5], smoke));
    // The last sparkle sits above the cone's core, where the cone itself is never white.
    const float lengths[] = {14, 32, 48, 52, 50, 46};
    const std::vector<Image> frost = frost_blast_frames();
    for (std::size_t i = 0; i < 6; ++i) {
        // The sparkle moves with the cone's length. In frame 2, sx = 48 - 10 + 13.9 - 30 = 21.9,
        // which gives pixel (69, 40). The 48 is added before the cast because sy is negative, and
        // a negative float has no valid unsigned value.
        const float sx = lengths[i] - 10.0f + 13.905792f - 30.0f, sy = -7.688507f;
        const auto x = static_cast<std::uint32_t>(std::floor(sx) + 48.0f);
        const auto y = static_cast<std::uint32_t>(std::floor(sy) + 48.0f);
        const bool white = frost[i].at(x, y) == Rgba{255, 255, 255, 255};
        EXPECT_EQ(white, i >= 2 && i <= 4) << i;
    }
}

TEST(Attacks, BurstsKeepTheirFrameOrder) {
    const std::vector<Image> magma = magma_burst_frames();
    each_drawn(magma[0], [](auto, auto, float dx, float dy, Rgba c) {
        EXPECT_EQ(c, (Rgba{255, 238, 170, 255}));
        // The 1.3 flattens the limit into an ellipse 11 pixels wide and about 8.5 high, measured
        // from the centre.
        EXPECT_LT(std::sqrt(dx * dx + (1.3f * dy) * (1.3f * dy)), 11.0f);
    });
    // Embers fly beyond the fireball's widest edge late in the burst, never in its last frame.
    const std::vector<Image> fire = fireball_burst_frames();
    for (std::uint32_t i = 0; i < 7; ++i) {
        // The fireball's widest reach grows with the square root of time: 11 in frame 0, about 29
        // in frame 4 and 33 in frame 6.
        const float edge = std::sqrt(static_cast<float>(i) / 6.0f) * 22.0f + 11.0f;
        bool beyond = false;
        each_drawn(fire[i], [&](auto, auto, float dx, float dy, Rgba) { beyond = beyond || std::hypot(dx, dy) > edge; });
        EXPECT_EQ(beyond, i == 4 || i == 5) << i;
    }
    // The frost cloud fills the middle up to frame 3 and is gone after it.
    const std::vector<Image> ice = ice_burst_frames();
    for (std::uint32_t i = 1; i < 7; ++i) {
        int cloud = 0;
        // Samples a 4 by 4 block touching the centre from above. One drawn pixel is enough while
        // the cloud lives, but afterwards all sixteen must be clear. Frame 0 is not checked.
        for (std::uint32_t y = 44; y < 48; ++y) {
            for (std::uint32_t x = 46; x < 50; ++x) cloud += ice[i].at(x, y)[3] != 0;
        }
        if (i <= 3) {
            EXPECT_GT(cloud, 0) << i;
        } else {
            EXPECT_EQ(cloud, 0) << i;
        }
    }
    // Rocks are the only opaque thud pixels: none in frames 0 and 6.
    const std::vector<Image> thud = boulder_thud_frames();
    for (std::uint32_t i = 0; i < 7; ++i) {
        bool rock = false;
        each_drawn(thud[i], [&](auto, auto, float, float, Rgba c) { rock = rock || c[3] == 255; });
        EXPECT_EQ(rock, i >= 1 && i <= 5) << i;
    }
}

TEST(Attacks, SmokePuffOfEqualHeightLaterWins) {
    // The probe at (0, 0) is 8 pixels from both centres and so inside both radii of 10. It falls
    // on the left of the right puff, which is lit, and on the right of the left puff, which is
    // dim, so the colour tells which puff won.
    const SmokePuff left = {{-8, 0}, 10}, right = {{8, 0}, 10};
    const Rgba lit = {168, 164, 188, 240}, dim = {96, 90, 116, 240};
    const SmokePuff lr[] = {left, right}, rl[] = {right, left};
    EXPECT_EQ(smoke_cloud_pixel(lr, 0, {0, 0}, 0, 0), lit);
    EXPECT_EQ(smoke_cloud_pixel(rl, 0, {0, 0}, 0, 0), dim);
    // In the total order -0 lies above +0, so the earlier puff at +0 stays in front.
    const SmokePuff signed_pair[] = {left, {{8, -0.0f}, 10}};
    EXPECT_EQ(smoke_cloud_pixel(signed_pair, 0, {0, 0}, 0, 0), dim);
    // An offset of 40 leaves both centres at least 32 pixels from the probe, well beyond their
    // radius.
    EXPECT_EQ(smoke_cloud_pixel(lr, 0, {40, 0}, 0, 0), std::nullopt);
}

}  // namespace
}  // namespace zorv_art::attacks
