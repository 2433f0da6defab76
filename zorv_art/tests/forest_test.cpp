/*
 * Pins the art of two creatures, the quillhog and the puffcap, from their part lists up to
 * finished pictures. The first tests read the parts and call the decoration functions directly;
 * quills are picked by index, so those checks rest on the list order that the first test fixes.
 * The animation tests then probe single pixels and the alphas of chosen colours, which helps to
 * tell what went wrong when a frame changes. The table in animations() feeds both the size check
 * and the golden digests, and the last test compares digests of whole pictures, which catch
 * changes the probes pass over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "creature_frames.hpp"
#include "zorv_art/forest.hpp"

namespace zorv_art::forest {
namespace {

TEST(ForestCreatures, PartListsInDepthOrder) {
    std::vector<std::uint8_t> quillhog = {1, 1};
    for (std::uint8_t g = 20; g <= 27; ++g) quillhog.push_back(g);
    quillhog.push_back(2);
    for (std::uint8_t g = 28; g <= 40; ++g) quillhog.push_back(g);
    for (std::uint8_t g = 3; g <= 11; ++g) quillhog.push_back(g);
    EXPECT_EQ(groups(quillhog_parts()), quillhog);
    EXPECT_EQ(groups(puffcap_parts()), (std::vector<std::uint8_t>{0, 0, 1, 2, 3, 4, 5}));
}

TEST(ForestCreatures, QuillRows) {
    // By the order checked above, parts 2 to 9 and 11 to 23 are quills, with the group 2 part at
    // index 10 between them. A part added further up the list shifts the indices used below.
    const auto parts = quillhog_parts();
    // Row 3 keeps its stored points.
    const auto& first = std::get<sculpt::Capsule>(parts[18].form);
    EXPECT_EQ(first.a.x, 28.068207f);
    EXPECT_EQ(first.b.y, 88.03516f);
    const auto& last = std::get<sculpt::Capsule>(parts[23].form);
    EXPECT_EQ(last.a.y, 73.49615f);
    EXPECT_EQ(last.b.x, 81.34813f);
    // Row 2's last quill stands at -33 degrees on the body's rim, further forward than any.
    const auto& forward = std::get<sculpt::Capsule>(parts[17].form);
    // Undoes the rim's ellipse, centred on (56, 79) with radii 28 and 18, to get the angle back.
    // At -33 degrees the point is about (79.5, 69.2).
    const float theta = std::atan2((forward.a.y - 79.0f) / 18.0f, (forward.a.x - 56.0f) / 28.0f);
    EXPECT_NEAR(theta, -33.0f * 0.0174532924f, 1e-5f);
    for (const sculpt::Part& p : parts) {
        if (p.group < 20) continue;
        const auto& q = std::get<sculpt::Capsule>(p.form);
        EXPECT_EQ(q.radius_a, 5.0f);
        EXPECT_EQ(q.radius_b, 0.0f);
    }
    // Row 1's first quill: f = 0, so theta = -176 degrees and the full reach 0.7 * 30.
    const auto& back = std::get<sculpt::Capsule>(parts[2].form);
    EXPECT_NEAR(back.a.x, std::cos(-176.0f * 0.0174532924f) * 28.0f + 56.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(back.b.x - back.a.x, back.b.y - back.a.y), 21.0f, 1e-4f);
}

TEST(ForestCreatures, QuillHalvesAndCapSpots) {
    // Group numbers belong to one creature: 2 is the quillhog's body but the puffcap's cap, so the
    // same number can call for a spot in one and nothing in the other.
    const sculpt::Part quill{sculpt::Ink{}, sculpt::Capsule{}, 25}, body{sculpt::Ink{}, sculpt::Ellipse{}, 2};
    const sculpt::Part cap{sculpt::Ink{}, sculpt::Dome{}, 2}, stem{sculpt::Ink{}, sculpt::Capsule{}, 1};
    const auto bark = [](std::uint8_t l) {
        const Rgb c[] = {{0x42, 0x2c, 0x26}, {0x6c, 0x4a, 0x34}, {0x98, 0x6c, 0x46}};
        return LayerSample{LayerSample::Body, c[l][0], c[l][1], c[l][2], 255};
    };
    const auto grey = [](std::uint8_t g) { return LayerSample{LayerSample::Accent, g, g, g, 255}; };
    const LayerSample glint{LayerSample::Body, 248, 252, 240, 255};
    struct Case {
        const char* name;
        std::optional<LayerSample> got, expected;
    };
    // The cases sit on both sides of the borders: bark at t = 0.5 and the pale tip at 0.51, a spot
    // at x = 49.6, which is 3.6 from its centre, and nothing at 49.7.
    const Case cases[] = {
        {"quill at t 0.5", quillhog_decoration(0, 0, 0, quill, {{0, 0, 1}, 0.5f}, 3), bark(2)},
        {"quill tip", quillhog_decoration(0, 0, 0, quill, {{0, 0, 1}, 0.51f}, 3), grey(255)},
        {"inner level 0", quillhog_decoration(0, 0, 0, quill, {{0, 0, 1}, 0.2f}, 0), bark(0)},
        {"inner level 1", quillhog_decoration(0, 0, 0, quill, {{0, 0, 1}, 0.2f}, 1), bark(0)},
        {"body", quillhog_decoration(0, 0, 0, body, {{0, 0, 1}, 0.9f}, 3), std::nullopt},
        {"spot centre lit", puffcap_decoration(46, 38, 0, cap, {}, 2), glint},
        {"spot centre level 1", puffcap_decoration(46, 38, 0, cap, {}, 1), grey(196)},
        {"spot centre level 0", puffcap_decoration(64, 30, 0, cap, {}, 0), grey(150)},
        {"spot rim", puffcap_decoration(49.6f, 38, 0, cap, {}, 3), grey(255)},
        {"beside a spot", puffcap_decoration(49.7f, 38, 0, cap, {}, 3), std::nullopt},
        {"spot on the stem", puffcap_decoration(46, 38, 0, stem, {}, 3), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// Built once, on the first call, and shared by the tests. All four builders are two-layer, so rgba
// stays null and pictures() gives body and accent in turn: 4 quill frames make 8 pictures.
const std::vector<Animation>& animations() {
    static const std::vector<Animation> all = {
        {"quill", quill_frames, nullptr, 4, 32, 32},
        {"spore puff", spore_puff_frames, nullptr, 6, 120, 120},
        {"quill burst", quill_burst_frames, nullptr, 6, 80, 80},
        {"puffcap burst", puffcap_burst_frames, nullptr, 6, 96, 96},
    };
    return all;
}

TEST(ForestAnimations, FramesAndSizes) { expect_frames(animations()); }

TEST(ForestAnimations, SporePuffGlintsRingAndCore) {
    const std::vector<Layers> puff = spore_puff_frames();
    // Glints take min(A + 40, 255); the ring, with alpha A, shows in frames 2 to 4 (in frame
    // 1 it lies inside the core cloud).
    const std::set<std::uint8_t> white[] = {{255}, {255}, {255, 235}, {250, 210}, {200, 160}, {140}};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(alphas_of(puff[i].accent, {255, 255, 255}), white[i]) << i;
    for (std::size_t i = 0; i < 6; ++i) {
        const bool core = puff[i].body.at(60, 60)[3] != 0 || puff[i].accent.at(60, 60)[3] != 0;
        EXPECT_EQ(core, i < 4) << i;
    }
    // Frame 0 has no puffs: everything lies in the core cloud of radius 13 and its ragged edge.
    for (std::uint32_t y = 0; y < 120; ++y) {
        for (std::uint32_t x = 0; x < 120; ++x) {
            if ((puff[0].body.at(x, y)[3] | puff[0].accent.at(x, y)[3]) == 0) continue;
            const float dx = static_cast<float>(x) + 0.5f - 60.0f, dy = static_cast<float>(y) + 0.5f - 60.0f;
            // dy counts double, as the cloud is half as high as it is wide. Just below the middle,
            // row 67 gives 2 * 7.5 = 15 and passes, while row 68 gives 17 and would fail.
            EXPECT_LT(std::hypot(dx, 2.0f * dy), 16.0f) << x << "," << y;
        }
    }
}

TEST(ForestAnimations, QuillBurstBallAndDust) {
    const std::vector<Layers> burst = quill_burst_frames();
    // The ball's middle: bark in frame 0, the white core in frame 1, gone after.
    const Rgba middle0 = burst[0].body.at(37, 54);
    EXPECT_TRUE(middle0 == (Rgba{0xc2, 0x96, 0x62, 255}) || middle0 == (Rgba{0x6c, 0x4a, 0x34, 255}));
    EXPECT_EQ(burst[1].body.at(37, 54), (Rgba{248, 252, 240, 255}));
    EXPECT_EQ(burst[0].body.at(54, 54), (Rgba{22, 22, 30, 255}));  // radius 18: its rim
    // The dust ring, at 0.35 A, shows once it clears the ball and the quills (frame 2 on).
    const std::uint8_t dust[] = {0, 0, 84, 73, 56, 35};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto got = alphas_of(burst[i].body, {0xb0, 0x9a, 0x78});
        // alphas_of leaves out clear pixels, so a frame without visible dust gives an empty set,
        // which the 0 in the table stands for. At 0.35 A, 56 comes from A = 160 and 35 from A =
        // 100.
        EXPECT_EQ(got, dust[i] == 0 ? std::set<std::uint8_t>{} : std::set<std::uint8_t>{dust[i]}) << i;
    }
}

TEST(ForestAnimations, PuffcapBurstStartsAsTheSwollenCap) {
    const std::vector<Layers> burst = puffcap_burst_frames();
    const sculpt::Form cap = sculpt::Dome{{64, 60}, {45, 36}, 58, 9};
    std::size_t drawn = 0;
    for (std::uint32_t y = 0; y < 96; ++y) {
        for (std::uint32_t x = 0; x < 96; ++x) {
            if ((burst[0].body.at(x, y)[3] | burst[0].accent.at(x, y)[3]) == 0) continue;
            ++drawn;
            const float dx = static_cast<float>(x) + 0.5f - 48.0f, dy = static_cast<float>(y) + 0.5f - 48.0f;
            // Maps the pixel back into the sprite: undo the shift and the scale 0.671875, then the
            // swelling by 1.06 about (64, 60). With dx = 21.5 that is 64.5 / 0.671875 = 96, then
            // 32 / 1.06 + 64, about 94.2.
            const float gx = ((dx + 43.0f) / 0.671875f - 64.0f) / 1.06f + 64.0f;
            const float gy = ((dy + 38.0f) / 0.671875f - 60.0f) / 1.06f + 60.0f;
            EXPECT_TRUE(cap.surface(gx, gy)) << x << "," << y;
        }
    }
    // An empty frame would pass the loop untested, so the count needs a floor.
    EXPECT_GT(drawn, 1000u);
    // From frame 1 the spore clouds spread past the cap.
    EXPECT_FALSE(alphas_of(burst[1].body, {0xb4, 0xa6, 0x8a}).empty());
    EXPECT_TRUE(alphas_of(burst[0].body, {0xb4, 0xa6, 0x8a}).empty());
}

TEST(ForestGolden, SpritesAndFrames) {
    // golden() lists body and accent of each sprite first, then the animations in table order. The
    // lists are compared as a whole, names included, so a new animation needs its digest at the
    // same place in expected.
    const Digests got = golden({{"quillhog", quillhog_layers}, {"puffcap", puffcap_layers}}, animations());
    const Digests expected = {
        {"quillhog body", 16219338701262668357ull},
        {"quillhog accent", 16705035022072479813ull},
        {"puffcap body", 514558470981004509ull},
        {"puffcap accent", 15313315613505874421ull},
        {"quill", 12234833719753262942ull},
        {"spore puff", 7608697085199006861ull},
        {"quill burst", 2297858368558238470ull},
        {"puffcap burst", 11165827752885381660ull},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace zorv_art::forest
