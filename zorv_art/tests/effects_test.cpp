// The general effects: frame counts and sizes, and the rules' layering and edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "frame_checks.hpp"
#include "zorv_art/effects.hpp"

using namespace zorv_art;

namespace {

std::vector<Image> one(Image i) { return {std::move(i)}; }

const FrameShape kShapes[] = {
    {"pow", pow_frames, 3, 36, 36},
    {"blast", blast_frames, 4, 40, 40},
    {"muzzle", muzzle_frames, 3, 32, 32},
    {"shell", shell_frames, 1, 16, 16},
    {"puff", puff_frames, 3, 44, 44},
    {"gust", gust_frames, 3, 44, 44},
    {"slash", slash_frames, 5, 56, 56},
    {"rubble", rubble_frames, 3, 44, 44},
    {"shockwave", shockwave_frames, 6, 128, 128},
    {"smears", [] { const auto s = smear_images(); return std::vector<Image>(s.begin(), s.end()); }, 4, 40, 6},
    {"smear", [] { return one(smear_image(5)); }, 1, 40, 6},
    {"pickup", pickup_frames, 5, 72, 72},
    {"repair", repair_frames, 6, 72, 72},
    {"shield up", shield_up_frames, 5, 112, 112},
    {"shield bubble", [] { return one(shield_bubble_image()); }, 1, 96, 96},
    {"shield break", shield_break_frames, 4, 128, 128},
};

TEST(GeneralEffects, FrameCountsAndSizes) { expect_shapes(kShapes); }

TEST(GeneralEffects, SmearsAreWhiteWithFiveAlphasAndInSeedOrder) {
    const auto smears = smear_images();
    const std::uint32_t seeds[] = {3, 10, 17, 24};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(smears[k], smear_image(seeds[k])) << seeds[k];
        std::set<int> alphas;
        for (std::uint32_t y = 0; y < 6; ++y) {
            for (std::uint32_t x = 0; x < 40; ++x) {
                // Clear pixels are checked as well: the colour must be white even at alpha 0, so a
                // smear cannot carry black in its gaps.
                const Rgba p = smears[k].at(x, y);
                EXPECT_EQ(p[0], 255);
                EXPECT_EQ(p[1], 255);
                EXPECT_EQ(p[2], 255);
                alphas.insert(p[3]);
            }
        }
        // The alphas are the quarters of 255 cut down to whole numbers: 63.75 gives 63, 127.5
        // gives 127 and 191.25 gives 191.
        for (int a : alphas) EXPECT_TRUE(a == 0 || a == 63 || a == 127 || a == 191 || a == 255) << a;
        EXPECT_GT(alphas.size(), 1u);
    }
}

TEST(GeneralEffects, ShellCornersAndBlastSmokeCoreStayClear) {
    const Image shell = shell_frames()[0];
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            if (std::hypot(centre(x, 16), centre(y, 16)) > 6.4f) { EXPECT_EQ(shell.at(x, y), (Rgba{0, 0, 0, 0})); }
        }
    }
    // Inside the smoke core a pixel is smoke or clear, never the fire ring.
    const Image blast = blast_frames()[2];
    int clear = 0;
    for (std::uint32_t y = 0; y < 40; ++y) {
        for (std::uint32_t x = 0; x < 40; ++x) {
            if (std::hypot(centre(x, 40), centre(y, 40)) >= 7.0f) continue;
            const Rgba p = blast.at(x, y);
            const bool smoke = p == Rgba{112, 102, 96, 230};
            // Recomputes the pattern on its own: seed 73 hashed at the pixel's x and y, smoke
            // below 0.6 and clear from there up. A change of seed, threshold or coordinates in the
            // blast shows up here.
            const bool hash_smoke = lattice_hash(73, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < 0.6f;
            EXPECT_EQ(smoke, hash_smoke) << x << "," << y;
            if (!smoke) {
                EXPECT_EQ(p, (Rgba{0, 0, 0, 0}));
                ++clear;
            }
        }
    }
    // Without a clear pixel the branch above would never have run and its check would prove
    // nothing.
    EXPECT_GT(clear, 0);
}

TEST(GeneralEffects, SlashStaysInsideItsSweptAngles) {
    struct Sweep {
        float a0, a1;
    };
    const Sweep sweeps[] = {{-1.9f, -0.9f}, {-1.9f, 0.2f}, {-1.9f, 1.3f}, {-0.8f, 1.9f}, {0.4f, 1.9f}};
    const std::vector<Image> frames = slash_frames();
    for (std::size_t i = 0; i < 5; ++i) {
        // Both start outside atan2's range of -pi to pi, so the first drawn pixel sets them. For
        // an empty frame lo stays 10 and the gap to a0 fails the test.
        float lo = 10, hi = -10;
        for (std::uint32_t y = 0; y < 56; ++y) {
            for (std::uint32_t x = 0; x < 56; ++x) {
                if (frames[i].at(x, y)[3] == 0) continue;
                // Angles are taken about a pivot 14 pixels left of the middle. The sweeps stay
                // within -1.9 to 1.9, far from the jump at pi, so plain min and max are enough.
                const float b = std::atan2(centre(y, 56), centre(x, 56) + 14.0f);
                lo = std::min(lo, b), hi = std::max(hi, b);
            }
        }
        EXPECT_GE(lo, sweeps[i].a0) << i;
        EXPECT_LE(hi, sweeps[i].a1) << i;
        // The blade starts right at its first angle: frames 3 and 4 at -0.8 and 0.4.
        EXPECT_LT(lo - sweeps[i].a0, 0.08f) << i;
        EXPECT_LT(sweeps[i].a1 - hi, 0.08f) << i;
    }
}

// Distance from the picture's middle to the centre of the pixel's 2x2 block, in pixels. With n =
// 96, x = 10 and x = 11 both give 11 - 48 = -37, so the four pixels of a block share one value.
float block_h(std::uint32_t n, std::uint32_t x, std::uint32_t y) {
    const float half = static_cast<float>(n / 2);
    return std::hypot(static_cast<float>(2 * (x / 2) + 1) - half, static_cast<float>(2 * (y / 2) + 1) - half);
}

TEST(GeneralEffects, BubbleIsTheRisenDomeWithoutSparkles) {
    const Image bubble = shield_bubble_image();
    const Image risen = shield_up_frames()[3];
    int sparkles = 0;
    std::set<int> alphas;
    for (std::uint32_t y = 0; y < 96; ++y) {
        for (std::uint32_t x = 0; x < 96; ++x) {
            // The risen frame is 112 wide and the bubble 96, so the same point lies (112 - 96) / 2
            // = 8 further along both axes.
            const Rgba b = bubble.at(x, y), u = risen.at(x + 8, y + 8);
            if (u == Rgba{234, 248, 255, 255}) {
                ++sparkles;
                EXPECT_EQ(b[3], 0);
                continue;
            }
            EXPECT_EQ(b, u) << x << "," << y;
            const float h = block_h(96, x, y);
            if (h > 44.0f) { EXPECT_EQ(b[3], 0); }
            if (h > 42.0f && h <= 44.0f) { EXPECT_EQ(b, (Rgba{22, 74, 156, 230})); }
            if (b[3] != 0) alphas.insert(b[3]);
        }
    }
    EXPECT_GT(sparkles, 0);
    EXPECT_EQ(alphas, (std::set<int>{230, 210, 46}));
}

TEST(GeneralEffects, BreakingShardsGoMissingPerFrameButKeepTheirColour) {
    const std::vector<Image> frames = shield_break_frames();
    std::vector<std::set<int>> present(4);
    std::map<int, Rgba> colour;
    for (std::uint32_t i = 0; i < 4; ++i) {
        for (std::uint32_t y = 0; y < 128; ++y) {
            for (std::uint32_t x = 0; x < 128; ++x) {
                const Rgba p = frames[i].at(x, y);
                // The pale colour at alpha 120 in frame 0 is left out, as it would otherwise count
                // towards the shards' numbers and colours.
                if (p[3] == 0 || (i == 0 && p == Rgba{214, 240, 255, 120})) continue;
                const float qx = static_cast<float>(2 * (x / 2) + 1) - 64.0f;
                const float qy = static_cast<float>(2 * (y / 2) + 1) - 64.0f;
                // Numbers the shard by its angle: the full circle maps to -7 to 7 and is rounded,
                // giving 15 numbers. For qx = 1, qy = -1 the angle is -pi/4, which gives -1.75 and
                // so shard -2.
                const int k = static_cast<int>(std::round(std::atan2(qy, qx) * 7.0f / std::numbers::pi_v<float>));
                present[i].insert(k);
                // Alpha is set to 0 so that a shard whose alpha changes still compares equal. The
                // map outlives the frame loop, so later frames are held to the colours seen
                // before.
                const Rgba rgb = {p[0], p[1], p[2], 0};
                if (colour.contains(k)) { EXPECT_EQ(colour[k], rgb) << k; }
                colour[k] = rgb;
            }
        }
        EXPECT_FALSE(present[i].empty());
        // Fewer than 15 of the 15 numbers means at least one shard is gone in each frame; the
        // checks after the loop ask that the gaps change from one frame to the next.
        EXPECT_LT(present[i].size(), 15u) << i;
    }
    EXPECT_NE(present[0], present[1]);
    EXPECT_NE(present[1], present[2]);
    EXPECT_NE(present[2], present[3]);
}

}  // namespace
