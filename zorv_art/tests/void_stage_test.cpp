/*
 * Holds the generated art of the void stage to fixed expectations: part lists and decoration rules
 * are called directly, finished sprites and frames are probed for chosen pixels and colours, and
 * digests cover the whole output. One animation table feeds both the frame check and the digests.
 * Decoration rules work in a 128 by 128 space, while creature sprites are read at twice those
 * coordinates. No test changes state that another one reads, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "creature_frames.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {
namespace {

constexpr Rgba kInkColour = {22, 22, 30, 255};

TEST(VoidCreatures, PartListsInDepthOrder) {
    using G = std::vector<std::uint8_t>;
    // The vectors must match in length and order, so adding, dropping or moving a part fails here.
    // Numbers may repeat, even far apart: the shade's list both opens and closes with 10.
    EXPECT_EQ(groups(lurker_parts()), (G{1, 1, 1, 3, 3, 2, 2, 2, 4, 4, 20, 21, 22, 23, 24, 25, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(groups(phase_shade_parts()), (G{10, 11, 12, 13, 14, 1, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 9, 10}));
    EXPECT_EQ(groups(shardback_parts()), (G{1, 2, 3, 4, 10, 20, 21, 22, 23, 24, 11, 12, 13}));
}

// The neutral surface for rules judged by position and part; the spike cases below build their
// own, because there the second value decides.
const sculpt::Surface kFacing{{0, 0, 1}, 0};

LayerSample grey(std::uint8_t g) { return {LayerSample::Accent, g, g, g, 255}; }

TEST(VoidCreatures, GroovesAndSeamFallOnTheirColumns) {
    const sculpt::Part shell{sculpt::Ink{}, sculpt::Dome{}, 10}, shard{sculpt::Ink{}, sculpt::Blade{}, 20};
    const sculpt::Part robe{sculpt::Ink{}, sculpt::Polygon{}, 1}, hood{sculpt::Ink{}, sculpt::Ellipse{}, 7};
    for (int row = 0; row < 128; ++row) {
        for (int col = 0; col < 128; ++col) {
            const float x = static_cast<float>(col) + 0.5f, y = static_cast<float>(row) + 0.5f;
            // Pairs of neighbouring columns every 13: 5 and 6, 18 and 19, up to 122 and 123. With
            // samples at pixel centres, row 79 gives y = 79.5 and is still grooved, row 80 gives
            // 80.5 and is not.
            const bool groove = (col % 13 == 5 || col % 13 == 6) && y < 80.0f;
            EXPECT_EQ(shardback_decoration(x, y, 0, shell, kFacing, 2).has_value(), groove) << col << "," << row;
            EXPECT_FALSE(shardback_decoration(x, y, 0, shard, kFacing, 2));
            const bool seam = (col == 63 || col == 64) && y > 58.0f;
            EXPECT_EQ(phase_shade_decoration(x, y, 0, robe, kFacing, 3).has_value(), seam) << col << "," << row;
            EXPECT_FALSE(phase_shade_decoration(x, y, 0, hood, kFacing, 3));
        }
    }
    EXPECT_EQ(shardback_decoration(44.5f, 60.5f, 0, shell, kFacing, 3), (LayerSample{LayerSample::Body, 0x1e, 0x1a, 0x2e, 255}));
    EXPECT_EQ(phase_shade_decoration(63.5f, 70.5f, 0, robe, kFacing, 3), grey(230));
    // In the sprite a groove is two columns of the shell wide.
    const Layers back = shardback_layers();
    // The loop takes one column on either side of the groove, so a groove that is too wide fails
    // as surely as a missing one. Row 75 lies above the limit of 80.
    for (std::uint32_t col = 43; col <= 46; ++col)
        EXPECT_EQ(back.body.at(col * 2, 75 * 2) == (Rgba{0x1e, 0x1a, 0x2e, 255}), col == 44 || col == 45) << col;
}

TEST(VoidCreatures, LurkerTipsAndSeams) {
    const sculpt::Part spike{sculpt::Ink{}, sculpt::Capsule{}, 22}, back{sculpt::Ink{}, sculpt::Dome{}, 11};
    const sculpt::Part belly{sculpt::Ink{}, sculpt::Ellipse{}, 5};
    // The limit is strict: 0.55 itself leaves the spike plain and 0.56 colours it. The last
    // argument then changes the grey, 255 for 3 and 196 for 1.
    EXPECT_FALSE(lurker_decoration(56, 40, 0, spike, {{0, 0, 1}, 0.55f}, 3));
    EXPECT_EQ(lurker_decoration(56, 40, 0, spike, {{0, 0, 1}, 0.56f}, 3), grey(255));
    EXPECT_EQ(lurker_decoration(56, 40, 0, spike, {{0, 0, 1}, 0.9f}, 1), grey(196));
    EXPECT_EQ(lurker_decoration(64.5f, 60, 0, back, kFacing, 3), grey(230));   // the middle seam
    EXPECT_EQ(lurker_decoration(43.5f, 64, 0, back, kFacing, 0), grey(150));   // the bent seam
    EXPECT_FALSE(lurker_decoration(64.9f, 60, 0, back, kFacing, 3));            // 0.9 from it
    EXPECT_FALSE(lurker_decoration(64.5f, 60, 0, belly, kFacing, 3));
    // On the back's outline the seam is ink, since edges never reach the decoration.
    const Layers lurker = lurker_layers();
    EXPECT_EQ(lurker.body.at(64 * 2, 42 * 2), kInkColour);
    EXPECT_EQ(lurker.accent.at(64 * 2, 50 * 2)[0], 230);
}

// Each row gives a name, a builder for two-layer frames or one for plain images with the other
// left null, then the frame count, width and height. The names are also keys in the digest list at
// the end, so a new or renamed row needs a change there too.
const std::vector<Animation>& animations() {
    static const std::vector<Animation> all = {
        {"shard", shard_frames, nullptr, 4, 32, 32},
        {"phase rift", phase_rift_frames, nullptr, 8, 68, 68},
        {"abyss fall", nullptr, abyss_fall_frames, 8, 72, 72},
        {"lurker implode", lurker_implode_frames, nullptr, 7, 80, 80},
        {"shade dissolve", shade_dissolve_frames, nullptr, 6, 72, 72},
        {"crystal shatter", nullptr, crystal_shatter_frames, 6, 56, 56},
        {"shardback shatter", shardback_shatter_frames, nullptr, 7, 96, 96},
        {"tendril 0", [] { return tendril_frames(0); }, nullptr, 8, 24, 40},
        {"tendril 1", [] { return tendril_frames(1); }, nullptr, 8, 72, 40},
        {"tendril 2", [] { return tendril_frames(2); }, nullptr, 8, 119, 40},
        {"tendril 3", [] { return tendril_frames(3); }, nullptr, 8, 167, 40},
        {"rift lightning", nullptr, rift_lightning_frames, 4, 96, 160},
    };
    return all;
}

TEST(VoidAnimations, FramesSizesAndLayers) { expect_frames(animations()); }

TEST(VoidAnimations, AbyssFallClosesOnItsMiddle) {
    const std::vector<Image> fall = abyss_fall_frames();
    // Drops by 22 a frame, 255 - 22 * i, ending at 255 - 154 = 101.
    const std::uint8_t alpha[] = {255, 233, 211, 189, 167, 145, 123, 101};
    for (std::size_t i = 0; i < 8; ++i) {
        // alphas_of is read here as the set of alphas a colour occurs with, so an empty set means
        // the colour is absent. Either of the two colours counts as vortex.
        const bool vortex = !alphas_of(fall[i], {0x06, 0x04, 0x0c}).empty() || !alphas_of(fall[i], {0x60, 0x3c, 0x9e}).empty();
        EXPECT_EQ(vortex, i != 0 && i != 7) << i;
        for (const std::uint8_t a : alphas_of(fall[i], {0x50, 0xdc, 0xd0})) EXPECT_EQ(a, alpha[i]) << i;
    }
    // Together with the loop below this leaves the last frame with nothing but the 2 by 2 block at
    // the middle of 72 pixels, columns and rows 35 and 36.
    EXPECT_EQ(coloured(fall[7]), 4u);
    for (const auto& [x, y] : {std::pair{35u, 35u}, {36u, 35u}, {35u, 36u}, {36u, 36u}})
        EXPECT_EQ(fall[7].at(x, y), (Rgba{0x50, 0xdc, 0xd0, 101}));
    const std::vector<Image> shatter = crystal_shatter_frames();
    const std::set<std::uint8_t> dust[] = {{}, {124}, {115}, {99}, {78}, {50}};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(alphas_of(shatter[i], {0x60, 0x46, 0x8c}), dust[i]) << i;
    EXPECT_TRUE(alphas_of(shatter[0], {0xec, 0x60, 0xd0}).contains(255));
    EXPECT_TRUE(alphas_of(shatter[1], {0xec, 0x60, 0xd0}).empty());
}

TEST(VoidAnimations, ImplodeRiftDissolveAndShatter) {
    const std::vector<Layers> implode = lurker_implode_frames();
    for (std::size_t i = 0; i < 7; ++i) {
        // The body may show in either layer, so both are searched before the frame counts as empty
        // of it. It lasts through frame 4, and the ring takes over from frame 5 with no overlap.
        const bool body = !alphas_of(implode[i].body, {0x34, 0x2e, 0x4e}).empty() ||
                          !alphas_of(implode[i].accent, {176, 176, 176}).empty();
        EXPECT_EQ(body, i < 5) << i;
        EXPECT_EQ(alphas_of(implode[i].accent, {255, 255, 255}).contains(150), i >= 5) << i;  // the ring
    }
    EXPECT_FALSE(alphas_of(implode[6].accent, {255, 255, 255}).contains(255));  // no sparks

    const std::vector<Layers> rift = phase_rift_frames();
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(alphas_of(rift[i].body, {248, 252, 240}).empty(), i == 0 || i >= 6) << i;  // the bright edge
    }
    EXPECT_TRUE(alphas_of(rift[7].body, {0xa8, 0x70, 0xf4}).empty());
    EXPECT_TRUE(alphas_of(rift[7].body, {0x50, 0xdc, 0xd0}).empty());
    // Finding the colour in a middle frame gives the purple check above its meaning, since that
    // would also pass if the colour were never drawn. The dissolve checks below are paired the
    // same way.
    EXPECT_FALSE(alphas_of(rift[3].body, {0xa8, 0x70, 0xf4}).empty());

    const std::vector<Layers> dissolve = shade_dissolve_frames();
    EXPECT_TRUE(alphas_of(dissolve[5].body, {248, 252, 240}).empty());    // no eyes
    EXPECT_FALSE(alphas_of(dissolve[4].body, {248, 252, 240}).empty());
    EXPECT_TRUE(alphas_of(dissolve[5].body, {0x06, 0x04, 0x0c}).empty());  // no pool
    EXPECT_FALSE(alphas_of(dissolve[0].body, {0x06, 0x04, 0x0c}).empty());

    const std::vector<Layers> shatter = shardback_shatter_frames();
    EXPECT_TRUE(alphas_of(shatter[6].body, {0x34, 0x2e, 0x4e}).empty());  // no heap
    EXPECT_TRUE(alphas_of(shatter[6].body, {0x52, 0x4a, 0x72}).empty());
    EXPECT_FALSE(alphas_of(shatter[3].body, {0x34, 0x2e, 0x4e}).empty());
}

TEST(VoidAnimations, ShardFramesDifferOnlyInTheirTrails) {
    const std::vector<Layers> shards = shard_frames();
    for (std::size_t i = 0; i < 2; ++i) {
        const Layers& a = shards[i];
        const Layers& b = shards[i + 2];
        EXPECT_EQ(a.body, b.body);
        std::size_t differ = 0;
        for (std::uint32_t y = 0; y < 32; ++y) {
            for (std::uint32_t x = 0; x < 32; ++x) {
                const Rgba p = a.accent.at(x, y), q = b.accent.at(x, y);
                if (p == q) continue;
                ++differ;
                EXPECT_TRUE(p == (Rgba{255, 255, 255, 170}) || q == (Rgba{255, 255, 255, 170})) << x << "," << y;
                // One side is the trail's white at alpha 170 and the other fully transparent, so a
                // trail pixel may appear or vanish but may not recolour the shard.
                EXPECT_TRUE(p[3] == 0 || q[3] == 0) << x << "," << y;
            }
        }
        EXPECT_GT(differ, 0u);
    }
}

TEST(VoidAnimations, TendrilClawArcs) {
    // With reach 0 only the claw ring around (-2, -4) from the root shows.
    const std::vector<Layers> frames = tendril_frames(0);
    for (std::size_t k = 0; k < 8; ++k) {
        const bool open = k >= 4;
        // Both start outside the range of atan2, so the first drawn pixel replaces them, and a
        // frame with nothing drawn fails the checks below.
        float lo = 10, hi = -10;
        for (std::uint32_t q = 0; q < 40; ++q) {
            for (std::uint32_t c = 0; c < 24; ++c) {
                if ((frames[k].body.at(c, q)[3] | frames[k].accent.at(c, q)[3]) == 0) continue;
                // The root sits at (6, 20) and the ring's middle at (4, 16), so the centre of
                // pixel (4, 16) lies at (0.5, 0.5) from that middle.
                const float vx = static_cast<float>(c) + 0.5f - 6.0f + 2.0f, vy = static_cast<float>(q) + 0.5f - 20.0f + 4.0f;
                const float theta = std::atan2(vy, vx);
                lo = std::fmin(lo, theta), hi = std::fmax(hi, theta);
            }
        }
        // Each end of the arc is held in a band 0.2 radians wide. Open frames run from about -2.5
        // to 1.5, the others from about -2.1 to 0.8.
        EXPECT_GE(lo, open ? -2.6f : -2.2f) << k;
        EXPECT_LT(hi, open ? 1.6f : 0.9f) << k;
        EXPECT_LT(lo, open ? -2.4f : -2.0f) << k;  // the arc reaches near its ends
        EXPECT_GT(hi, open ? 1.4f : 0.7f) << k;
    }
}

TEST(VoidAnimations, RiftLightningThinsInsideItself) {
    const std::vector<Image> bolt = rift_lightning_frames();
    for (std::size_t f = 0; f + 1 < 4; ++f) {
        // Starts at the first alpha byte and steps by whole pixels. A pixel visible in the next
        // frame must already be visible in this one, so the bolt can shrink but not move.
        for (std::size_t i = 3; i < bolt[f].pixels.size(); i += 4) {
            if (bolt[f + 1].pixels[i] != 0) {
                ASSERT_NE(bolt[f].pixels[i], 0) << f << " " << i / 4;
            }
        }
        EXPECT_GT(coloured(bolt[f]), coloured(bolt[f + 1]));
    }
    // The bolt starts at the top at x = 48 and runs to the bottom edge.
    EXPECT_EQ(bolt[0].at(47, 0), (Rgba{0xe2, 0xc4, 0xff, 255}));
    std::size_t bottom = 0;
    for (std::uint32_t c = 0; c < 96; ++c) bottom += bolt[0].at(c, 159)[3] != 0;
    EXPECT_GT(bottom, 0u);
}

TEST(VoidGolden, SpritesAndFrames) {
    // Each sprite gives two digests, body and accent, and each animation one. A deliberate change
    // to the art has to be matched by new numbers here, after the frames have been looked at.
    const Digests got = golden(
        {{"lurker", lurker_layers}, {"phase shade", phase_shade_layers}, {"shardback", shardback_layers}}, animations());
    const Digests expected = {
        {"lurker body", 3486082150894059765ull},
        {"lurker accent", 3665594835969621301ull},
        {"phase shade body", 2154302240920821117ull},
        {"phase shade accent", 15160064533109718757ull},
        {"shardback body", 13006471913542294861ull},
        {"shardback accent", 6528027376918786885ull},
        {"shard", 9084367977377899950ull},
        {"phase rift", 17966108546725930831ull},
        {"abyss fall", 15874564712250534592ull},
        {"lurker implode", 4161208702949219856ull},
        {"shade dissolve", 1319530985543009510ull},
        {"crystal shatter", 8181713663002350787ull},
        {"shardback shatter", 11661260437376027845ull},
        {"tendril 0", 8832670791406832109ull},
        {"tendril 1", 4536420679203020750ull},
        {"tendril 2", 15107350164382796473ull},
        {"tendril 3", 6852645281593936752ull},
        {"rift lightning", 17328512881519529102ull},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace zorv_art::void_stage
