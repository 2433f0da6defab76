/*
 * Tests the sculpting of creature sprites from layered parts, first step by step and then as whole
 * pictures. A form answers whether a point is inside and with which normal; classify sorts a 128
 * by 128 grid into empty, shade, edge and interior cells and notes the owning part; shade_level
 * and paint_sample turn a surface into a level from 0 to 3 and then into a colour on the body or
 * accent layer. Digests then pin complete results of sculpt, the slime and the splat frames, so a
 * deliberate change to the art needs new numbers here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "digest.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/forest.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::sculpt {
namespace {

// Normals are compared with EXPECT_EQ, so the grouping of the sum and the multiplication by a
// reciprocal matter: dividing each component by the length could round differently. The vector
// must not be zero.
Normal unit(float x, float y, float z) {
    const float r = 1.0f / std::sqrt((x * x + y * y) + z * z);
    return {x * r, y * r, z * r};
}

TEST(Form, InsideTestsAtTheirEdges) {
    struct Case { const char* name; Form form; float x, y; bool inside; };
    // y grows downward, so a dome's top has the smaller y. In the vanishing radius cases the
    // radius runs from 1 to -1, which at x = 7.5 would give -0.5; a floor of 0.01 keeps 0.005
    // inside and 0.02 outside. The blade is 4 wide, so 2 to each side, up to 0.72 of its length,
    // then narrows to nothing: at x = 8.6 the half width is 2 x 0.14 / 0.28 = 1.
    const Case kCases[] = {
        {"ellipse rim", Ellipse{{0, 0}, {2, 1}, 0}, 2, 0, true},
        {"ellipse beyond", Ellipse{{0, 0}, {2, 1}, 0}, 2.01f, 0, false},
        {"turned ellipse", Ellipse{{0, 0}, {4, 1}, std::numbers::pi_v<float> / 2}, 0, 3.9f, true},
        {"dome top", Dome{{10, 10}, {5, 5}, 10, 100}, 10, 6, true},
        {"dome underside", Dome{{10, 10}, {5, 5}, 10, 100}, 10, 14.9f, true},
        {"deep dome keeps the ellipse rim", Dome{{10, 10}, {5, 5}, 10, 100}, 10, 15.1f, false},
        {"shallow dome underside", Dome{{10, 10}, {5, 5}, 10, 2}, 10, 12.5f, false},
        {"capsule", Capsule{{0, 0}, {10, 0}, 1, 1}, 5, 0.9f, true},
        {"capsule end cap", Capsule{{0, 0}, {10, 0}, 1, 1}, 10.9f, 0, true},
        {"vanishing radius: 0.01 on the axis", Capsule{{0, 0}, {10, 0}, 1, -1}, 7.5f, 0.005f, true},
        {"vanishing radius: nothing beside it", Capsule{{0, 0}, {10, 0}, 1, -1}, 7.5f, 0.02f, false},
        {"blade before the base", Blade{{0, 0}, {10, 0}, 4}, -0.1f, 0, false},
        {"blade past the tip", Blade{{0, 0}, {10, 0}, 4}, 10.1f, 0, false},
        {"blade tip on the axis", Blade{{0, 0}, {10, 0}, 4}, 10, 0, true},
        {"blade tip off the axis", Blade{{0, 0}, {10, 0}, 4}, 10, 0.01f, false},
        {"blade full width", Blade{{0, 0}, {10, 0}, 4}, 5, 1.9f, true},
        {"blade too wide", Blade{{0, 0}, {10, 0}, 4}, 5, 2.1f, false},
        {"blade narrowing", Blade{{0, 0}, {10, 0}, 4}, 8.6f, 0.9f, true},
        {"blade narrowed", Blade{{0, 0}, {10, 0}, 4}, 8.6f, 1.1f, false},
        // The taper divides by 1 - 0.72 in single precision (0.27999997), not by 0.28.
        {"blade edge at the taper", Blade{{0, 0}, {10, 0}, 4}, 8.6f, 1.0f, true},
        {"polygon rim", Polygon{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {0, 0}, 1, 1}, 4, 2, true},
        {"polygon outside", Polygon{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {0, 0}, 1, 1}, 4.1f, 2, false},
    };
    // Only the presence of a surface is compared here; the normals have their own test.
    for (const auto& c : kCases) EXPECT_EQ(c.form.surface(c.x, c.y).has_value(), c.inside) << c.name;
}

TEST(Form, PseudoNormals) {
    const Form ellipse = Ellipse{{0, 0}, {2, 1}, 0};
    // surface returns an optional that is read without a check in this test, so each sample point
    // has to lie inside its form.
    EXPECT_EQ(ellipse.surface(2, 0)->normal, (Normal{1, 0, 0}));
    const Form dome = Dome{{10, 10}, {5, 5}, 10, 100};
    EXPECT_EQ(dome.surface(10, 14.9f)->normal, unit(0, 0.8f, 0.5f));
    // Below the base line the normal no longer follows the ellipse: y and z stay at 0.8 and 0.5
    // before scaling, and x is half the offset over the radius, here (12 - 10) / 5 = 0.4.
    EXPECT_EQ(dome.surface(12, 12)->normal, unit(0.5f * 0.4f, 0.8f, 0.5f));
    // Above the base line the normal is that of a ball: ey is -0.8, which leaves 0.6 for z.
    const float ey = (6.0f - 10.0f) / 5.0f;
    EXPECT_EQ(dome.surface(10, 6)->normal, unit(0, ey, std::sqrt(1 - ey * ey)));
    const Form tube = Capsule{{0, 0}, {10, 0}, 2, 2};
    const auto capsule = tube.surface(2.5f, 0);
    EXPECT_EQ(capsule->t, 0.25f);
    EXPECT_EQ(capsule->normal, (Normal{0, 0, 1}));
    // A blade's ridge leans to the sample's side, and past 0.72 toward the tip too.
    const Form blade = Blade{{0, 0}, {10, 0}, 4};
    EXPECT_EQ(blade.surface(5, 1)->normal, unit(0, 0.9f, 1));
    EXPECT_EQ(blade.surface(5, -1)->normal, unit(0, -0.9f, 1));
    // At t = 0.9 the sample is past 0.72, so the lean toward the tip joins the sideways one.
    EXPECT_EQ(blade.surface(9, 0.1f)->normal, unit(0.9f, 0.9f, 1));
    EXPECT_EQ(blade.surface(9, 0.1f)->t, 0.9f);
}

TEST(Form, PolygonWindingsAgree) {
    // The same four corners in opposite order. An edge normal taken from the winding alone would
    // point inward for one of them.
    const Form ccw = Polygon{{{2, 2}, {12, 3}, {10, 11}, {3, 9}}, {0.2f, -0.1f}, 1, 2};
    const Form cw = Polygon{{{3, 9}, {10, 11}, {12, 3}, {2, 2}}, {0.2f, -0.1f}, 1, 2};
    int inside = 0;
    // Samples at pixel centres, 14 by 14. The polygon's area is 64.5, so the count of more than 40
    // below makes sure the comparison was not passed by finding nothing inside.
    for (float y = 0.5f; y < 14; y += 1) {
        for (float x = 0.5f; x < 14; x += 1) {
            const auto a = ccw.surface(x, y), b = cw.surface(x, y);
            ASSERT_EQ(a.has_value(), b.has_value()) << x << "," << y;
            if (!a) continue;
            ++inside;
            // The edges are walked in opposite directions, so rounding may differ in the last
            // bits; hence a tolerance here instead of equality.
            EXPECT_NEAR(a->normal.x, b->normal.x, 1e-6f) << x << "," << y;
            EXPECT_NEAR(a->normal.y, b->normal.y, 1e-6f) << x << "," << y;
        }
    }
    EXPECT_GT(inside, 40);
    // The bevel turns the rim outward; the middle is the flat facet.
    EXPECT_LT(ccw.surface(3.5f, 6)->normal.x, 0.0f);
    // This point is more than 3 units from each side, while the one above is less than 1 from the
    // left side, so only that one feels the bevel.
    EXPECT_EQ(ccw.surface(7, 6)->normal, unit(0.2f, -0.1f, 1));
}

// The radius follows the distance walked, not the joint number: the segments are 3 and 1 long, so
// the middle joint sits at 3/4 and gets 2 + 0.75 x 4 = 5. Taken by joint number it would be 4.
// Neighbouring capsules share that radius, which leaves no step at the joint. A single joint makes
// no segment and gives an empty chain.
TEST(LimbChain, TapersAlongItsWholeLength) {
    const Point joints[] = {{0, 0}, {3, 0}, {3, 1}};
    const auto parts = limb_chain(joints, 2, 6, Ink{}, 4);
    ASSERT_EQ(parts.size(), 2u);
    const auto& first = std::get<Capsule>(parts[0].form);
    const auto& second = std::get<Capsule>(parts[1].form);
    EXPECT_EQ(first.radius_a, 2.0f);
    EXPECT_EQ(first.radius_b, 5.0f);
    EXPECT_EQ(second.radius_a, 5.0f);
    EXPECT_EQ(second.radius_b, 6.0f);
    EXPECT_EQ(parts[1].group, 4);
    EXPECT_TRUE(limb_chain(std::span<const Point>(joints, 1), 2, 6, Ink{}, 0).empty());
}

// The level picks one of four entries, 0 the first. Shades land on the body in their own colour,
// Tint on the accent as a grey. An eye facing the viewer is a fixed body colour even at level 0,
// and turned aside it becomes an accent that depends on the level. Ink ignores both level and
// normal.
TEST(Paint, LevelsToColoursAndLayers) {
    const Surface flat{{0, 0, 1}, 0}, side{{1, 0, 0}, 0};
    const Shades shades{{{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}}};
    EXPECT_EQ(paint_sample(shades, flat, 2), (LayerSample{LayerSample::Body, 3, 3, 3, 255}));
    EXPECT_EQ(paint_sample(Tint{{10, 20, 30, 40}}, flat, 3), (LayerSample{LayerSample::Accent, 40, 40, 40, 255}));
    EXPECT_EQ(paint_sample(Eye{}, flat, 0), (LayerSample{LayerSample::Body, 248, 252, 240, 255}));
    EXPECT_EQ(paint_sample(Eye{}, side, 0), (LayerSample{LayerSample::Accent, 230, 230, 230, 255}));
    EXPECT_EQ(paint_sample(Eye{}, side, 1), (LayerSample{LayerSample::Accent, 255, 255, 255, 255}));
    EXPECT_EQ(paint_sample(Ink{}, flat, 3), (LayerSample{LayerSample::Body, 22, 22, 30, 255}));
}

// The grid is stored row by row, 128 cells to a row. There is no range check, so col and row must
// both stay below 128.
std::uint8_t klass_at(const Classes& c, std::uint32_t col, std::uint32_t row) { return c.klass[row * 128 + col]; }

// Lies far outside the grid, so no cell centre falls in it and uncovered cells stay Empty, not
// Shade.
const Shadow kNoShadow{{-100, -100}, {1, 1}, {0, 0, 0, 0}};

TEST(Sculpt, SliversAndBordersAreInk) {
    // With radius 0.6 around y = 40.5 only the centres of row 40 are covered, so each cell has
    // nothing above or below it and no interior can form.
    const Part sliver[] = {{Tint{{1, 2, 3, 4}}, Capsule{{20, 40.5f}, {80, 40.5f}, 0.6f, 0.6f}, 0}};
    const Classes c = classify(sliver, kNoShadow);
    for (std::uint32_t col = 21; col < 80; ++col) EXPECT_EQ(klass_at(c, col, 40), Classes::Edge) << col;
    // Centred on the left border, so column 0 is covered but has no neighbour to its left; the end
    // of the grid counts as outside and gets an outline.
    const Part big[] = {{Tint{{1, 2, 3, 4}}, Ellipse{{0, 64}, {30, 30}, 0}, 0}};
    const Classes b = classify(big, kNoShadow);
    for (std::uint32_t row = 50; row < 78; ++row) EXPECT_EQ(klass_at(b, 0, row), Classes::Edge) << row;
    EXPECT_EQ(klass_at(b, 1, 64), Classes::Interior);
}

TEST(Sculpt, InkRingsAroundPartsOfOtherGroupsOnly) {
    std::vector<Part> parts = {
        {Tint{{1, 2, 3, 4}}, Ellipse{{64, 64}, {40, 40}, 0}, 0},
        {Eye{}, Ellipse{{64, 64}, {6, 6}, 0}, 2},
    };
    // The eye reaches from 58 to 70. The centre of column 58 is 5.5 to the left of its middle and
    // inside, that of column 57 is 6.5 away and outside. The ink goes on the body's cell, which
    // keeps the body as its owner, so the eye loses none of its own cells.
    const Classes ring = classify(parts, kNoShadow);
    EXPECT_EQ(klass_at(ring, 57, 64), Classes::Edge);      // body just left of the eye
    EXPECT_EQ(ring.part[64 * 128 + 57], 0u);
    EXPECT_EQ(klass_at(ring, 58, 64), Classes::Interior);  // the eye's own rim
    EXPECT_EQ(ring.part[64 * 128 + 58], 1u);
    // Parts in one group count as one shape, so the line between them disappears.
    parts[1].group = 0;
    const Classes merged = classify(parts, kNoShadow);
    EXPECT_EQ(klass_at(merged, 57, 64), Classes::Interior);
}

TEST(Sculpt, StairCornersAreCutIntoShadowOrNothing) {
    // Covers cells 20 to 39 both ways, since a cell belongs to the square when its centre does.
    const Part square[] = {{Tint{{1, 2, 3, 4}}, Polygon{{{20, 20}, {40, 20}, {40, 40}, {20, 40}}, {0, 0}, 1, 0}, 0}};
    const Classes bare = classify(square, kNoShadow);
    EXPECT_EQ(klass_at(bare, 20, 20), Classes::Empty);  // top-left corner: right and below are edges
    EXPECT_EQ(klass_at(bare, 39, 39), Classes::Empty);
    EXPECT_EQ(klass_at(bare, 25, 20), Classes::Edge);
    EXPECT_EQ(bare.part[20 * 128 + 20], 0u);
    // The shadow covers the top-left corner cell alone of those checked, so the cell cut there
    // shows shade in place of nothing.
    const Shadow under{{20, 20}, {3, 3}, {18, 36, 26, 110}};
    const Classes shaded = classify(square, under);
    EXPECT_EQ(klass_at(shaded, 20, 20), Classes::Shade);
    // Each grid cell becomes two by two pixels: cell (20, 20) is read at (40, 40), the edge cell
    // (25, 20) at (50, 40) and the interior cell (30, 30) at (60, 60).
    const Layers layers = sculpt::sculpt(square, under);
    EXPECT_EQ(layers.body.at(40, 40), (Rgba{18, 36, 26, 110}));
    EXPECT_EQ(layers.body.at(50, 40), (Rgba{22, 22, 30, 255}));
    EXPECT_EQ(layers.accent.at(60, 60)[3], 255);
}

TEST(Sculpt, CastShadowProbeNearTheLeftBorder) {
    // A back part everywhere and, in front, a part of another group filling column 0 only.
    const Part parts[] = {
        {Tint{{1, 2, 3, 4}}, Polygon{{{0, 0}, {128, 0}, {128, 128}, {0, 128}}, {0, 0}, 1, 0}, 0},
        {Tint{{1, 2, 3, 4}}, Polygon{{{0, 0}, {0.9f, 0}, {0.9f, 128}, {0, 128}}, {0, 0}, 1, 0}, 1},
    };
    const Classes c = classify(parts, kNoShadow);
    // This normal gives the full level 3 when nothing is in the way, so a 2 below can only come
    // from the cast shadow.
    const Surface lit{{-0.50698245f, -0.64525038f, 0.57150745f}, 0};
    // The probe goes about 1.85 to the left. From 1.5 that is -0.35, which truncates toward zero
    // to column 0; rounding down would leave the grid and lose the shadow.
    EXPECT_EQ(shade_level(parts, c, 0, lit, 1.5f, 60.5f), 2);  // probe lands in column 0: shadowed
    EXPECT_EQ(shade_level(parts, c, 0, lit, 2.5f, 60.5f), 2);  // 0.65 truncates to column 0 too
    EXPECT_EQ(shade_level(parts, c, 0, lit, 3.5f, 60.5f), 3);  // column 1 holds the back part itself
    EXPECT_EQ(shade_level(parts, c, 1, lit, 0.5f, 60.5f), 3);  // a part is never shadowed by itself
    // A shadow takes one level off, and this case makes sure that it cannot go below the first
    // entry of a palette.
    const Surface dark{{1, 0, 0}, 0};
    EXPECT_EQ(shade_level(parts, c, 0, dark, 1.5f, 60.5f), 0);  // level 0 stays 0
}

TEST(Sculpt, EveryFormGolden) {
    // One part of each form, in front of each other, so every normal and rim lands in the
    // picture; the same digests at -O0 and -O2 show nothing is fused or reordered.
    const Shades moss{{{{30, 60, 30}, {60, 110, 50}, {110, 160, 80}, {190, 220, 150}}}};
    const Point knee[] = {{30, 100}, {40, 80}, {58, 74}};
    std::vector<Part> parts = {
        {moss, Dome{{64, 70}, {36, 26}, 78, 12}, 0},
        {Tint{{60, 120, 180, 240}}, Polygon{{{70, 40}, {104, 52}, {98, 86}, {74, 90}}, {0.3f, -0.4f}, 1, 3}, 1},
        {moss, Blade{{40, 50}, {12, 18}, 9}, 2},
    };
    // Three joints give two capsules, both in group 3, so no ink separates them at the knee. Order
    // matters: they go in after the blade and before the eye, and a later part lies in front.
    for (Part& p : limb_chain(knee, 5, 2.5f, Tint{{50, 90, 140, 200}}, 3)) parts.push_back(std::move(p));
    parts.push_back({Eye{}, Ellipse{{86, 62}, {6, 4}, 0.4f}, 4});
    // The digests cover both layers, so paint that moves from one layer to the other shows as
    // well.
    const Layers layers = sculpt::sculpt(parts, {{64, 104}, {40, 7}, {18, 36, 26, 120}});
    EXPECT_EQ(digest(layers.body), 10422817586346355725ull);
    EXPECT_EQ(digest(layers.accent), 14113781847405974629ull);
}

TEST(Creatures, CatalogueHoldsOnlyCreatures) {
    // The neighbours just outside 39 to 50, and 0, must give an empty result, not a blank picture.
    EXPECT_FALSE(creature_art(38));
    EXPECT_FALSE(creature_art(51));
    EXPECT_FALSE(creature_art(0));
    const auto slime = creature_art(39);
    ASSERT_TRUE(slime);
    EXPECT_EQ(*slime, slime_layers());
    // Pairs each number with its builder, so two creatures swapped in the catalogue fail even
    // though both would have valid sprites. 39, the slime, is compared above.
    const std::pair<std::uint8_t, Layers (*)()> creatures[] = {
        {40, volcanic::golem_layers},
        {41, tundra::yeti_layers},
        {42, void_stage::lurker_layers},
        {43, forest::quillhog_layers},
        {44, forest::puffcap_layers},
        {45, volcanic::cinder_crab_layers},
        {46, volcanic::magma_toad_layers},
        {47, tundra::frost_wisp_layers},
        {48, tundra::snow_hare_layers},
        {49, void_stage::phase_shade_layers},
        {50, void_stage::shardback_layers},
    };
    for (const auto& [performer, build] : creatures) {
        const auto art = creature_art(performer);
        ASSERT_TRUE(art) << int(performer);
        EXPECT_EQ(*art, build()) << int(performer);
        EXPECT_EQ(art->body.width, 256u);
        EXPECT_EQ(art->accent.height, 256u);
    }
    // Every creature kind, 39 to 50, has its sprite.
    for (std::uint8_t performer = 39; performer <= 50; ++performer) {
        const auto art = creature_art(performer);
        ASSERT_TRUE(art) << int(performer);
        EXPECT_EQ(art->body.width, 256u);
        EXPECT_EQ(art->body.height, 256u);
        EXPECT_EQ(art->accent.width, 256u);
        EXPECT_FALSE(art->body.wrap);
    }
}

TEST(Creatures, SlimeGolden) {
    const Layers slime = slime_layers();
    EXPECT_EQ(slime.body.width, 256u);
    EXPECT_FALSE(slime.body.wrap);
    // The digests say only that something changed; the mouth checks below help to tell what.
    EXPECT_EQ(digest(slime.body), 1451082190407277525ull);
    EXPECT_EQ(digest(slime.accent), 922274367533975093ull);
    // The mouth is ink across x = 63.5 for rows 72 to 76 (centres 72.5 to 76.5, below 77.5).
    for (std::uint32_t row = 72; row <= 76; ++row) EXPECT_EQ(slime.body.at(126, row * 2), (Rgba{22, 22, 30, 255})) << row;
    // Row 77 is the first below the mouth: the body layer is clear there and the accent opaque, so
    // the slime itself shows.
    EXPECT_EQ(slime.body.at(126, 77 * 2)[3], 0);
    EXPECT_EQ(slime.accent.at(126, 77 * 2)[3], 255);
}

TEST(Creatures, SplatFramesAreAccentOnly) {
    const auto frames = splat_frames();
    ASSERT_EQ(frames.size(), 4u);
    std::uint64_t h = 0;
    for (const Layers& f : frames) {
        EXPECT_EQ(f.body.width, 48u);
        EXPECT_EQ(f.accent.height, 48u);
        EXPECT_TRUE(f.body.is_blank());
        EXPECT_FALSE(f.accent.is_blank());
        // Multiplying before adding makes the order of the frames count, so swapped frames change
        // the result although each one is unchanged.
        h = h * 31 + digest(f.accent);
    }
    EXPECT_EQ(h, 10852750108915941563ull);
    // The last frame's centre blob is a third of a pixel: its middle pixels stay clear.
    EXPECT_EQ(frames[3].accent.at(24, 24)[3], 0);
    // The same pixel is covered in the first frame, so the clear one above comes from the blob
    // shrinking, not from a wrong position.
    EXPECT_EQ(frames[0].accent.at(24, 24)[3], 255);
}

TEST(EffectLayers, EachPixelOnAtMostOneLayer) {
    // The offsets run from the middle of the picture to pixel centres: at size 48, columns 23 and
    // 24 have dx -0.5 and 0.5, and column 47 has 23.5. No pixel has offset 0, so the four middle
    // ones are picked by absolute value. The return type is spelled out because the branches
    // return different types.
    const Layers layers = effect_layers(48, [](float dx, float dy, std::uint32_t, std::uint32_t) -> std::optional<LayerSample> {
        if (std::fabs(dx) == 0.5f && std::fabs(dy) == 0.5f) return LayerSample{LayerSample::Accent, 9, 9, 9, 99};
        if (dx > 20) return LayerSample{LayerSample::Body, 1, 2, 3, 4};
        return std::nullopt;
    });
    for (const auto& [x, y] : {std::pair{23u, 23u}, {24u, 23u}, {23u, 24u}, {24u, 24u}}) {
        EXPECT_EQ(layers.accent.at(x, y), (Rgba{9, 9, 9, 99}));
        EXPECT_EQ(layers.body.at(x, y), (Rgba{}));
    }
    EXPECT_EQ(layers.body.at(47, 0), (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(layers.accent.at(47, 0), (Rgba{}));
    // With no sample at all the layers still get their full size and stay blank.
    const Layers none = effect_layers(6, [](float, float, std::uint32_t, std::uint32_t) { return std::optional<LayerSample>{}; });
    EXPECT_TRUE(none.body.is_blank() && none.accent.is_blank());
    EXPECT_EQ(none.body.width, 6u);
}

}  // namespace
}  // namespace zorv_art::sculpt
