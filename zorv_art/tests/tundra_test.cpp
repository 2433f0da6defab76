/*
 * Checks the tundra creatures, their animations and the frost breath at three levels: small rules
 * by calling the decoration and bloom functions directly, finished frames by probing chosen pixels
 * and alphas. Art comes in two layers, body and accent, and a sample belongs to one of them. The
 * table in animations() feeds both the frame checks and the digests at the end, so a change there
 * affects both. Many probes look for an exact colour, because the colour tells which element
 * painted the pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "creature_frames.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {
namespace {

// The colour of the glints and glowing cores. Comparing against it also demands full opacity.
constexpr Rgba kHotWhite = {248, 252, 240, 255};

// Compares the group number of each part in list order, so adding, removing or moving a part fails
// here. Several parts may share a group, as the three 3s of the first list do.
TEST(TundraCreatures, PartListsInDepthOrder) {
    using G = std::vector<std::uint8_t>;
    EXPECT_EQ(groups(yeti_parts()),
              (G{1, 2, 20, 22, 21, 23, 3, 3, 3, 4, 5, 5, 5, 6, 6, 6, 7, 8, 9, 10, 15, 16, 11, 11, 12, 13, 13, 14}));
    EXPECT_EQ(groups(frost_wisp_parts()),
              (G{20, 21, 22, 23, 24, 25, 26, 2, 2, 3, 3, 1, 1, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(groups(snow_hare_parts()), (G{1, 1, 2, 13, 4, 20, 21, 3, 5, 6, 7, 7, 8, 9, 10, 11, 12}));
    // The crown keeps its stored points, not a recomputed fan.
    const auto wisp = frost_wisp_parts();
    // Part 5 is the one with group 25. std::get throws if its form is no longer a Blade, and the
    // exact float comparison is intended because the values are stored and not computed.
    const auto& spike = std::get<sculpt::Blade>(wisp[5].form);
    EXPECT_EQ(spike.base.y, 32.265934f);
    EXPECT_EQ(spike.tip.y, 19.0684853f);
}

// Samples a 128 by 128 area at pixel centres and folds each stroke back into one 10 by 7 cell. The
// set then shows that strokes fall at the same four places in whichever cell they occur.
TEST(TundraCreatures, FurStrokesFallOnFourSamplesOfEachCell) {
    const sculpt::Part fur{sculpt::Ink{}, sculpt::Ellipse{}, 3};
    const sculpt::Surface surface{{0, 0, 1}, 0};
    std::set<std::pair<int, int>> offsets;
    for (int row = 0; row < 128; ++row) {
        for (int col = 0; col < 128; ++col) {
            const float x = static_cast<float>(col) + 0.5f, y = static_cast<float>(row) + 0.5f;
            // Level 0 takes no strokes anywhere, while level 1 does in the same places.
            EXPECT_FALSE(yeti_decoration(x, y, 0, fur, surface, 0)) << col << "," << row;
            const auto stroke = yeti_decoration(x, y, 0, fur, surface, 1);
            if (!stroke) continue;
            EXPECT_EQ(*stroke, (LayerSample{LayerSample::Body, 0x7e, 0x8e, 0xb6, 255}));
            // Odd rows of cells are shifted by half a cell, like bricks. Row 10 lies in cell row
            // 1, so column 8 becomes (8 + 5) % 10 = 3, and 10 % 7 = 3 gives the offset (3, 3).
            const int shift = (row / 7) % 2 == 1 ? 5 : 0;
            offsets.insert({(col + shift) % 10, row % 7});
        }
    }
    // The four offsets form a small V: two separate samples on row 3 and two adjoining ones on row
    // 4.
    EXPECT_EQ(offsets, (std::set<std::pair<int, int>>{{3, 3}, {6, 3}, {4, 4}, {5, 4}}));
    // Level 3 strokes are one step darker; the face (group 7) gets none.
    EXPECT_EQ(yeti_decoration(3.5f, 3.5f, 0, fur, surface, 3), (LayerSample{LayerSample::Body, 0xd2, 0xdc, 0xee, 255}));
    const sculpt::Part face{sculpt::Ink{}, sculpt::Ellipse{}, 7};
    EXPECT_FALSE(yeti_decoration(3.5f, 3.5f, 0, face, surface, 3));
}

// The decoration applies only to group 7, to surfaces facing the viewer closely enough, and past
// the start of the capsule. Levels 2 and 3 both end at grey 230, while level 0 gives 150.
TEST(TundraCreatures, InnerEarsCapTheirGrey) {
    const sculpt::Part ear{sculpt::Ink{}, sculpt::Capsule{}, 7};
    const sculpt::Part body{sculpt::Ink{}, sculpt::Capsule{}, 4};
    // One call and its result; an empty grey means that no decoration is returned and the part
    // keeps its own shading.
    struct Case {
        const sculpt::Part* part;
        sculpt::Surface surface;
        std::uint8_t level;
        std::optional<std::uint8_t> grey;
    };
    const Case cases[] = {
        {&ear, {{0, 0, 1}, 0.5f}, 3, 230},
        {&ear, {{0, 0, 1}, 0.5f}, 0, 150},
        {&ear, {{0.3f, 0.3f, 0.905f}, 0.9f}, 2, 230},
        {&ear, {{0, 0, 1}, 0.15f}, 3, std::nullopt},     // the fur band at each capsule's start
        {&ear, {{0.6f, 0, 0.8f}, 0.5f}, 3, std::nullopt},  // turned away from the viewer
        {&body, {{0, 0, 1}, 0.5f}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = snow_hare_decoration(0, 0, 0, *c.part, c.surface, c.level);
        if (!c.grey) {
            EXPECT_FALSE(got);
            continue;
        }
        // The inner ear goes to the accent layer with equal red, green and blue.
        EXPECT_EQ(got, (LayerSample{LayerSample::Accent, *c.grey, *c.grey, *c.grey, 255}));
    }
}

TEST(TundraCreatures, GlintsAndTheCatalogue) {
    const Layers wisp = frost_wisp_layers();
    // The positions are doubled to reach image pixels: (64, 61) reads pixel (128, 122).
    for (const auto& [x, y] : {std::pair{64u, 61u}, {61u, 40u}, {68u, 40u}}) EXPECT_EQ(wisp.body.at(x * 2, y * 2), kHotWhite) << x;
    const Layers yeti = yeti_layers();
    EXPECT_EQ(yeti.body.width, 256u);
    EXPECT_FALSE(yeti.accent.is_blank());
}

// Each row gives a name, a maker of layered frames or a maker of plain images with the other left
// null, then the frame count, width and height. The names are also the keys of the golden digests,
// so renaming one breaks that test even if no pixel changes. The list is built on the first call
// and shared afterwards.
const std::vector<Animation>& animations() {
    static const std::vector<Animation> all = {
        {"frost", nullptr, frost_frames, 7, 64, 64},
        {"ice crack", nullptr, ice_crack_frames, 7, 64, 64},
        {"snow spray", nullptr, snow_spray_frames, 4, 48, 48},
        {"hare kick", hare_kick_frames, nullptr, 5, 48, 48},
        {"hare poof", hare_poof_frames, nullptr, 6, 88, 88},
        {"wisp fade", wisp_fade_frames, nullptr, 6, 72, 72},
        {"yeti collapse", yeti_collapse_frames, nullptr, 5, 88, 88},
        {"frost breath 1", [] { return frost_breath_frames(1); }, nullptr, 8, 74, 40},
        {"frost breath 2", [] { return frost_breath_frames(2); }, nullptr, 8, 121, 40},
        {"frost breath 3", [] { return frost_breath_frames(3); }, nullptr, 8, 169, 40},
    };
    return all;
}

TEST(TundraAnimations, FramesSizesAndLayers) { expect_frames(animations()); }

// Collects the distinct alphas of visible pixels whatever their colour. Pixels are four bytes each
// with alpha last, hence the start at 3 and the step of 4.
std::set<std::uint8_t> all_alphas(const Image& image) {
    std::set<std::uint8_t> out;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0) out.insert(image.pixels[i]);
    }
    return out;
}

TEST(TundraAnimations, FrostHazeAndTips) {
    const std::vector<Image> frost = frost_frames();
    // One entry per frame: no haze in the first two, then a steady 153, then a drop of 42 per
    // frame to 111 and 69.
    const std::set<std::uint8_t> haze[] = {{}, {}, {153}, {153}, {153}, {111}, {69}};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(alphas_of(frost[i], {0xce, 0xe4, 0xf2}), haze[i]) << i;
        EXPECT_EQ(alphas_of(frost[i], {255, 255, 255}).empty(), i == 6) << i;  // the tips
    }
}

// The first frame may use a single opaque colour and must stay near the centre; the second colour
// is then followed through the later frames.
TEST(TundraAnimations, IceCrackStartsShortAndCloses) {
    const std::vector<Image> crack = ice_crack_frames();
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const Rgba p = crack[0].at(x, y);
            if (p[3] == 0) continue;
            EXPECT_EQ(p, (Rgba{0xf8, 0xfc, 0xff, 255}));
            const float dx = static_cast<float>(x) + 0.5f - 32.0f, dy = static_cast<float>(y) + 0.5f - 32.0f;
            // Scaling dy by 1.9 makes the limit a flat ellipse around the image centre, 10 pixels
            // to the sides but only about 5.3 up and down.
            EXPECT_LT(std::hypot(dx, 1.9f * dy), 10.0f) << x << "," << y;
        }
    }
    // This colour shows in frames 2, 3 and 4 only. Frame 0 needs no check here, as the loop above
    // already allows it just one other colour.
    for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(alphas_of(crack[i], {0xd6, 0xec, 0xf8}).empty(), i == 1 || i >= 5) << i;
}

TEST(TundraAnimations, HareKickStarsAndFade) {
    const std::vector<Layers> kick = hare_kick_frames();
    // Frame 0: only the first star, within its radius 8 around (-5, -3).
    for (std::uint32_t y = 0; y < 48; ++y) {
        for (std::uint32_t x = 0; x < 48; ++x) {
            if (kick[0].body.at(x, y)[3] == 0) continue;
            // Moves the origin to the star's centre: 24 is the middle of the 48 pixel frame, and
            // adding 5 and 3 undoes the star's offset. Pixel (18, 20) ends up at (-0.5, -0.5).
            const float dx = static_cast<float>(x) + 0.5f - 24.0f + 5.0f, dy = static_cast<float>(y) + 0.5f - 24.0f + 3.0f;
            EXPECT_LT(std::hypot(dx, dy), 8.0f) << x << "," << y;
        }
    }
    EXPECT_TRUE(kick[0].accent.is_blank());
    EXPECT_TRUE(alphas_of(kick[4].body, {0x44, 0x6c, 0xa8}).empty());  // no star rim
    EXPECT_TRUE(alphas_of(kick[4].body, {0xf4, 0xfa, 0xff}).empty());
    // What is left in the last frame has exactly two alphas, both partial, so nothing in it is
    // opaque.
    EXPECT_EQ(all_alphas(kick[4].body), (std::set<std::uint8_t>{71, 130}));
    EXPECT_FALSE(kick[2].accent.is_blank());  // frame 2's dots lie on the accent
}

TEST(TundraAnimations, WispCoreAndYetiDots) {
    const std::vector<Layers> fade = wisp_fade_frames();
    // The core pixel stays opaque hot white through frame 3 and must have changed by frame 4.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(fade[i].body.at(36, 38) == kHotWhite, i <= 3) << i;
    const std::vector<Layers> collapse = yeti_collapse_frames();
    // The first dot, at (-cx g sx, 0.7 cy g sx - 1.6 sy - 4) below the lifted centre: white in
    // frame 3, gone in frame 4; frames 2 to 4 have no hot white.
    EXPECT_EQ(collapse[3].accent.at(69, 59), (Rgba{255, 255, 255, 170}));
    EXPECT_EQ(collapse[4].accent.at(71, 65)[3], 0);
    for (std::size_t i = 2; i < 5; ++i) EXPECT_TRUE(alphas_of(collapse[i].body, {248, 252, 240}).empty()) << i;
    // Frame 4's heap has radius 8 around (0, 16.34): its middle is snow.
    const Rgba middle = collapse[4].body.at(44, 60);
    // The frame is 88 pixels wide and high, so the heap's centre is at 44 + 0 and 44 + 16.34 =
    // 60.34, which is pixel (44, 60). Either snow tone is accepted, but the alpha must be 110.
    EXPECT_TRUE(middle == (Rgba{0xf4, 0xf8, 0xff, 110}) || middle == (Rgba{0xd2, 0xdc, 0xee, 110}));
}

// The callback receives column, then row, and is called once per pixel, row by row. Its answer
// selects the layer, and an empty answer leaves the pixel clear in both.
TEST(RectangularLayers, AskEveryPixelOnce) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
    const Layers l = layers(3, 2, [&](std::uint32_t j, std::uint32_t i) -> std::optional<LayerSample> {
        asked.emplace_back(j, i);
        // Tested before the row rule, so pixel (2, 1), which meets both, goes to the accent and
        // leaves the body blank there.
        if (j == 2) return LayerSample{LayerSample::Accent, 9, 9, 9, 99};
        if (i == 1) return LayerSample{LayerSample::Body, 1, 2, 3, 4};
        return std::nullopt;
    });
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(l.accent.at(2, 1), (Rgba{9, 9, 9, 99}));
    EXPECT_EQ(l.body.at(2, 1), (Rgba{}));
    EXPECT_EQ(l.body.at(0, 1), (Rgba{1, 2, 3, 4}));
    EXPECT_FALSE(l.body.wrap);
    // With either side zero the callback is never called and both layers have no pixels, yet the
    // body still reports the width asked for.
    for (const auto& [w, h] : {std::pair{0u, 5u}, {5u, 0u}}) {
        int calls = 0;
        const Layers none = layers(w, h, [&](std::uint32_t, std::uint32_t) {
            ++calls;
            return std::optional<LayerSample>{};
        });
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(none.body.pixels.empty() && none.accent.pixels.empty());
        EXPECT_EQ(none.body.width, w);
    }
}

TEST(FrostBreath, SourceBurstAndCore) {
    for (std::uint8_t n = 1; n <= 3; ++n) {
        const std::vector<Layers> frames = frost_breath_frames(n);
        for (const Layers& f : frames) {
            for (std::uint32_t row = 0; row < 40; ++row) {
                for (std::uint32_t col = 0; col < 6; ++col) {
                    // The first six columns stay empty in every frame at all three levels. Or-ing
                    // the two alphas gives 0 only if both layers are clear.
                    EXPECT_EQ(f.body.at(col, row)[3] | f.accent.at(col, row)[3], 0) << int(n) << " " << col;
                }
            }
        }
    }
    // The beam's end for n = 1 lies at column 53.38: its middle pixel.
    const std::vector<Layers> one = frost_breath_frames(1);
    // The probed pixel goes through three stages: clear in frames 0 and 1, white on the accent in
    // frame 2, then hot white on the body.
    for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(one[k].body.at(53, 20)[3] | one[k].accent.at(53, 20)[3], 0) << k;
    EXPECT_EQ(one[2].accent.at(53, 20), (Rgba{255, 255, 255, 255}));
    // The expected alpha is read from the pixel itself, so this compares the colour alone. The
    // check after it fixes the last frame's alpha at 110.
    for (std::size_t k = 3; k < 8; ++k) EXPECT_EQ(one[k].body.at(53, 20), (Rgba{248, 252, 240, one[k].body.at(53, 20)[3]})) << k;
    EXPECT_EQ(one[7].body.at(53, 20)[3], 110);
}

TEST(FrostBreath, BloomArmsKeepTheirStemBetweenBarbs) {
    // Along the lower-left arm (-0.66208607, 0.749427795), away from the forward spikes.
    const float ux = -0.66208607f, uy = 0.749427795f;
    // Turns arm coordinates into bloom coordinates: h runs along the arm and m at right angles to
    // it. The direction has length 1, so both are in the bloom's own units.
    const auto at = [&](float h, float m) { return breath_bloom(h * ux - m * uy, h * uy + m * ux, 1.0f); };
    const LayerSample near_grey{LayerSample::Accent, 176, 176, 176, 255};
    const LayerSample far_white{LayerSample::Body, 0xf0, 0xf8, 0xff, 255};
    EXPECT_EQ(at(5.0f, 0.0f), near_grey);     // stem between the barbs at 3.5 and 7
    EXPECT_EQ(at(4.0f, 0.7f), near_grey);     // the stem's edge, inside 0.8
    EXPECT_EQ(at(6.5f, 2.2f), far_white);     // a barb: 0.9 * fmod(6.5, 3.5) = 2.7
    EXPECT_FALSE(at(4.6f, 2.2f));             // between barbs, off the stem
    // At 2.9 the barb formula gives 0.9 * 2.9 = 2.61, only 0.31 from 2.3 and so close enough to
    // count as a barb. The sample is empty solely because barbs start at 3.
    EXPECT_FALSE(at(2.9f, 2.3f));             // no barbs before 3
    EXPECT_FALSE(breath_bloom(-30, 0, 1));
    EXPECT_EQ(breath_bloom(0.5f, 0, 0.3f), (LayerSample{LayerSample::Accent, 255, 255, 255, 255}));  // no core below 0.5
    EXPECT_EQ(breath_bloom(0.5f, 0, 0.7f), (LayerSample{LayerSample::Body, 248, 252, 240, 255}));
}

// Each creature contributes one digest for its body and one for its accent, each animation a
// single digest, 16 entries in all. Names and values are compared together.
TEST(TundraGolden, SpritesAndFrames) {
    const Digests got = golden(
        {{"yeti", yeti_layers}, {"frost wisp", frost_wisp_layers}, {"snow hare", snow_hare_layers}}, animations());
    const Digests expected = {
        {"yeti body", 14733945706751191493ull},
        {"yeti accent", 5007021566911467925ull},
        {"frost wisp body", 12166578619290038933ull},
        {"frost wisp accent", 13298499045426022165ull},
        {"snow hare body", 14562479535627313493ull},
        {"snow hare accent", 5355345687059489733ull},
        {"frost", 3451269666614784020ull},
        {"ice crack", 13762413370750346323ull},
        {"snow spray", 4635608230496567940ull},
        {"hare kick", 4796455260464651264ull},
        {"hare poof", 4261461998187160646ull},
        {"wisp fade", 5150274299059020347ull},
        {"yeti collapse", 7342321297412187982ull},
        {"frost breath 1", 14448989343450588584ull},
        {"frost breath 2", 4359149172280387608ull},
        {"frost breath 3", 338126987826316884ull},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace zorv_art::tundra
