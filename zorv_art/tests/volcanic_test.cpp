/*
 * Checks the generated art of the volcanic creatures, from part lists and decoration rules up to
 * finished sprites, animation frames and digests of the whole output. Boundary cases feed
 * hand-picked points straight into the rules, while many animation checks ask only whether a
 * colour and alpha occur in a frame. The animation table serves both the frame check and the
 * digests. Nothing is carried from one test to the next, so their order is free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "creature_frames.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {
namespace {

constexpr Rgba kInkColour = {22, 22, 30, 255};
constexpr Rgba kHotWhite = {248, 252, 240, 255};

TEST(VolcanicCreatures, PartListsInDepthOrder) {
    using G = std::vector<std::uint8_t>;
    // Order is what is tested, not numbering: the golem has 12 before 11 and ends with 9.
    EXPECT_EQ(groups(golem_parts()), (G{1, 2, 3, 10, 12, 11, 13, 14, 4, 5, 6, 7, 8, 15, 16, 9}));
    EXPECT_EQ(groups(cinder_crab_parts()),
              (G{1, 1, 2, 2, 3, 3, 4, 4, 20, 21, 22, 23, 10, 24, 30, 31, 32, 32, 34, 35, 36, 36}));
    EXPECT_EQ(groups(magma_toad_parts()), (G{1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The left claw keeps its odd sizes as written.
    const auto crab = cinder_crab_parts();
    // Positions 14 and 15 are the parts of groups 30 and 31 in the list above. A part added before
    // them shifts the indexes, and std::get throws if the part found there has another form.
    const auto& pincer = std::get<sculpt::Ellipse>(crab[15].form);
    // Exact float equality is meant here: the sizes have to be the very values of these literals.
    EXPECT_EQ(pincer.radii.x, 9.02f);
    EXPECT_EQ(pincer.radii.y, 7.38f);
    EXPECT_EQ(std::get<sculpt::Capsule>(crab[14].form).radius_a, 3.28f);
}

using Decoration = std::optional<LayerSample> (*)(float, float, std::uint32_t, const sculpt::Part&,
                                                  const sculpt::Surface&, std::uint8_t);

// The toad's first stripe starts at (34, 66) and leaves toward (40, 62); a point beside
// its start, away from that direction, whose distance comes out exactly 1.4.
Point at_stripe_distance() {
    // The offset (0.84, 1.12) is a 3-4-5 triangle scaled by 0.28, so its length is 1.4 on paper
    // but not necessarily in floats. The loops therefore walk the floats within 0.0001 of it until
    // the rounded root equals 1.4f exactly, which the case for the strict limit needs.
    for (float x = 33.16f - 0.0001f; x < 33.16f + 0.0001f; x = std::nextafter(x, 40.0f)) {
        for (float y = 67.12f - 0.0001f; y < 67.12f + 0.0001f; y = std::nextafter(y, 70.0f)) {
            const float ex = 34.0f - x, ey = 66.0f - y;
            if (std::sqrt(ex * ex + ey * ey) == 1.4f) return {x, y};
        }
    }
    // An x of 0 marks that nothing was found, which the caller asserts against before using the
    // point.
    return {};
}

TEST(VolcanicCreatures, DecorationsAreStrictAndIgnoreTheShade) {
    const LayerSample glow{LayerSample::Accent, 230, 230, 230, 255};
    const LayerSample ink{LayerSample::Body, 22, 22, 30, 255};
    const Point stripe = at_stripe_distance();
    ASSERT_NE(stripe.x, 0.0f);
    // One call of a rule: the group stands for the part, the level is the last argument, and an
    // empty expected value means the rule leaves the pixel alone.
    struct Case {
        const char* name;
        Decoration rule;
        std::uint8_t group;
        float x, y;
        std::uint8_t level;
        std::optional<LayerSample> expected;
    };
    // The limit cases come in pairs, one exactly on the distance and one just within. For the
    // stripe, (34, 67.39) is 1.39 below its start and glows, while the searched point at 1.4 does
    // not. Levels vary between cases, yet the expected glow stays 230.
    const Case cases[] = {
        {"golem crack end at 1", golem_decoration, 3, 49, 50, 2, std::nullopt},
        {"golem crack end inside 1", golem_decoration, 3, 49.01f, 50, 2, glow},
        {"golem crack at level 0", golem_decoration, 3, 60, 62.8f, 0, glow},
        {"golem crack on another group", golem_decoration, 9, 60, 62.8f, 0, std::nullopt},
        {"crab branch at 1", cinder_crab_decoration, 10, 65, 75, 1, std::nullopt},
        {"crab branch inside 1", cinder_crab_decoration, 10, 64.99f, 75, 0, glow},
        {"crab crack on a leg", cinder_crab_decoration, 1, 64, 75, 1, std::nullopt},
        {"toad stripe at 1.4", magma_toad_decoration, 3, stripe.x, stripe.y, 1, std::nullopt},
        {"toad stripe inside 1.4", magma_toad_decoration, 3, 34, 67.39f, 0, glow},
        {"toad mouth middle", magma_toad_decoration, 3, 64, 66.7f, 3, ink},
        {"toad mouth edge", magma_toad_decoration, 3, 64, 66.8f, 3, std::nullopt},
        {"toad mouth on the throat", magma_toad_decoration, 8, 64, 66, 3, std::nullopt},
    };
    const sculpt::Surface surface{{0, 0, 1}, 0};
    for (const Case& c : cases) {
        sculpt::Part part{sculpt::Ink{}, sculpt::Ellipse{}, c.group};
        EXPECT_EQ(c.rule(c.x, c.y, 0, part, surface, c.level), c.expected) << c.name;
    }
}

// Eye positions are in the 128 by 128 space, half the size of the finished layers, so (59, 40) is
// looked up at pixel (118, 80).
struct Sprite {
    const char* name;
    Layers (*build)();
    std::vector<Point> eyes;
};

TEST(VolcanicCreatures, EyeCentresGlintAndTheToadHasNoSeam) {
    const Sprite sprites[] = {
        {"golem", golem_layers, {{59, 40}, {69, 40}, {64, 66}}},
        {"cinder crab", cinder_crab_layers, {{54, 44}, {74, 44}}},
        {"magma toad", magma_toad_layers, {{46, 45}, {82, 45}}},
    };
    for (const Sprite& s : sprites) {
        const Layers layers = s.build();
        EXPECT_EQ(layers.body.width, 256u);
        EXPECT_EQ(layers.accent.height, 256u);
        for (const Point& e : s.eyes) {
            const auto px = static_cast<std::uint32_t>(e.x) * 2, py = static_cast<std::uint32_t>(e.y) * 2;
            EXPECT_EQ(layers.body.at(px, py), kHotWhite) << s.name << " " << e.x;
        }
    }
    // Where the back's lower rim lies over the body no ink is drawn; a stripe glows on both.
    const Layers toad = magma_toad_layers();
    // Column 80 is already in finished pixels, 40 in the creature's space, while the rows are
    // still doubled.
    for (std::uint32_t row : {68u, 69u, 70u}) EXPECT_NE(toad.body.at(80, row * 2), kInkColour) << row;
    EXPECT_EQ(toad.accent.at(35 * 2, 65 * 2), (Rgba{230, 230, 230, 255}));  // body
    EXPECT_EQ(toad.accent.at(39 * 2, 63 * 2), (Rgba{230, 230, 230, 255}));  // back
}

// One builder of each row is null, so the table can hold both two-layer and plain animations.
// Frame count, width and height follow, and the names must match the digest keys below.
const std::vector<Animation>& animations() {
    static const std::vector<Animation> all = {
        {"magma glob", magma_glob_frames, nullptr, 4, 24, 24},
        {"hurled rock", hurled_rock_frames, nullptr, 4, 20, 20},
        {"rock impact", nullptr, rock_impact_frames, 4, 44, 44},
        {"magma splash", magma_splash_frames, nullptr, 5, 48, 48},
        {"golem crumble", golem_crumble_frames, nullptr, 4, 80, 80},
        {"pinch", pinch_frames, nullptr, 5, 48, 48},
        {"crab crack", crab_crack_frames, nullptr, 6, 80, 80},
        {"toad slump", toad_slump_frames, nullptr, 6, 96, 96},
    };
    return all;
}

TEST(VolcanicAnimations, FramesSizesAndLayers) { expect_frames(animations()); }

TEST(VolcanicAnimations, ImpactDustAndSplashCrust) {
    const std::vector<Image> impact = rock_impact_frames();
    const std::uint8_t dust[] = {140, 132, 110, 71};
    for (std::size_t i = 0; i < 4; ++i) {
        // Requires one single alpha for the dust across the frame, not merely that the value
        // occurs.
        EXPECT_EQ(alphas_of(impact[i], {0x96, 0x8e, 0x86}), std::set<std::uint8_t>{dust[i]}) << i;
        EXPECT_EQ(alphas_of(impact[i], {0xe2, 0xd8, 0xc4}).empty(), i != 0) << i;
    }
    const std::vector<Layers> splash = magma_splash_frames();
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(alphas_of(splash[i].body, {0x32, 0x2e, 0x3a}).empty(), i < 2) << i;
}

TEST(VolcanicAnimations, GlowingCrumbleChunksLieOnTheAccent) {
    const std::vector<Layers> crumble = golem_crumble_frames();
    for (const Layers& f : crumble) {
        EXPECT_FALSE(alphas_of(f.accent, {196, 196, 196}).empty());  // a glowing chunk's lower half
        EXPECT_TRUE(alphas_of(f.body, {196, 196, 196}).empty());
    }
}

TEST(VolcanicAnimations, PinchOpensShutsAndFlashes) {
    const std::vector<Layers> pinch = pinch_frames();
    // Frame 0: the claws stand apart, nothing at the centre, no spark or flash anywhere.
    EXPECT_EQ(pinch[0].body.at(24, 24), (Rgba{}));
    EXPECT_EQ(pinch[0].accent.at(24, 24), (Rgba{}));
    EXPECT_TRUE(alphas_of(pinch[0].body, {248, 252, 240}).empty());
    // An exact set, so full white is allowed but any softer white, such as the halo's 220, is not.
    EXPECT_EQ(alphas_of(pinch[0].accent, {255, 255, 255}), std::set<std::uint8_t>{255});
    // Frame 2: shut, with the hot flash at the centre and its soft halo around it.
    EXPECT_EQ(pinch[2].body.at(24, 24), kHotWhite);
    EXPECT_TRUE(alphas_of(pinch[2].accent, {255, 255, 255}).contains(220));
}

TEST(VolcanicAnimations, PinchJaw) {
    EXPECT_EQ(pinch_jaw(0.38226223f, 1.176405f), (JawHit{JawHit::Claw, 1.0f}));
    // One point for each tooth, with the position expected for it. Positions step by 0.16 and grow
    // away from the thick root, toward the 1.0 of the first check.
    const Point centroids[] = {{-12.707784f, 2.0044364f}, {-10.685144f, 0.63066f}, {-8.099549f, -0.0969f},
                               {-5.172489f, 0.0268375f}};
    const float positions[] = {0.28f, 0.44f, 0.6f, 0.76f};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(pinch_jaw(centroids[k].x, centroids[k].y), (JawHit{JawHit::Tooth, positions[k]})) << k;
    EXPECT_EQ(pinch_jaw(-23.0f, 0.6f).kind, JawHit::Claw);  // the thick root
    EXPECT_EQ(pinch_jaw(30, 30), JawHit{});
    EXPECT_EQ(pinch_jaw(-10, 9), JawHit{});  // the arc's middle is open
}

TEST(VolcanicAnimations, CrabCrackOrderAndSwell) {
    EXPECT_EQ(crab_plate_order(), (std::array<std::uint32_t, 5>{3, 4, 0, 2, 1}));
    const std::vector<Layers> crack = crab_crack_frames();
    // Row y = 50 passes the shell's centre line; the rim moves out by a pixel in frame 1.
    EXPECT_EQ(crack[0].body.at(62, 50)[3] | crack[0].accent.at(62, 50)[3], 0);
    // The alphas of both layers are joined with OR, so the pixel counts as drawn whichever layer
    // holds it.
    EXPECT_NE(crack[1].body.at(62, 50)[3] | crack[1].accent.at(62, 50)[3], 0);
}

TEST(VolcanicAnimations, ToadSlumpMoundsMouthAndEmbers) {
    const std::vector<Layers> slump = toad_slump_frames();
    for (std::size_t i = 0; i < 6; ++i) {
        // Embers are recognised by alpha 220 in the hot white of the body or the white of the
        // accent. The first and last frames must have none.
        const bool embers = alphas_of(slump[i].body, {248, 252, 240}).contains(220) ||
                            alphas_of(slump[i].accent, {255, 255, 255}).contains(220);
        EXPECT_EQ(embers, i >= 1 && i <= 4) << i;
    }
    // A mound rises above the dome in frame 2; the same spot above frame 3's dome stays clear.
    EXPECT_NE(slump[2].body.at(33, 58)[3] | slump[2].accent.at(33, 58)[3], 0);
    EXPECT_EQ(slump[3].body.at(32, 64)[3] | slump[3].accent.at(32, 64)[3], 0);
    // The mouth crosses the middle in frame 0 only.
    EXPECT_EQ(slump[0].body.at(48, 55), kInkColour);
    EXPECT_NE(slump[1].body.at(48, 60), kInkColour);
}

TEST(VolcanicGolden, SpritesAndFrames) {
    // Digests cover sprites and frames entire, so they catch changes the spot checks miss. After
    // an intended change in the art, these are the numbers to replace.
    const Digests got =
        golden({{"golem", golem_layers}, {"cinder crab", cinder_crab_layers}, {"magma toad", magma_toad_layers}}, animations());
    const Digests expected = {
        {"golem body", 13856000608823470117ull},
        {"golem accent", 637090856299340213ull},
        {"cinder crab body", 13942594172365399989ull},
        {"cinder crab accent", 5124679831303157685ull},
        {"magma toad body", 1601684325600185645ull},
        {"magma toad accent", 1058311413855223861ull},
        {"magma glob", 6937637996384247224ull},
        {"hurled rock", 1832946997441266646ull},
        {"rock impact", 15586073355529201749ull},
        {"magma splash", 4712490208175201402ull},
        {"golem crumble", 11141234002810551187ull},
        {"pinch", 13630699117795009757ull},
        {"crab crack", 7914859307676635925ull},
        {"toad slump", 8077003909983236658ull},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace zorv_art::volcanic
