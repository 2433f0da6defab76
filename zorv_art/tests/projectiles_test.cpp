// Volleys, nails, thrown projectiles, the air drop and the rolling boulder.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "frame_checks.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/volleys.hpp"

using namespace zorv_art;

namespace {

// Checks the frames that the volley and attack builders return against fixed sizes, colours and
// outlines. This table ties each builder to its frame count and picture size, and the first test
// hands it whole to expect_shapes. The other tests call the builders again themselves, so none
// depends on another having run. Colours from rgb_set are compared with alpha written as 0, while
// those read with at() or passed by each_drawn carry their real alpha.
const FrameShape kShapes[] = {
    {"bolt", volleys::bolt_frames, 2, 48, 48},
    {"tracer", volleys::tracer_frames, 2, 64, 64},
    {"bolt hit", volleys::bolt_hit_frames, 5, 40, 40},
    {"round hit", volleys::round_hit_frames, 6, 48, 48},
    {"bolt stuck", volleys::bolt_stuck_frames, 8, 40, 40},
    {"scope glint", volleys::scope_glint_frames, 5, 24, 24},
    {"sniper flash", volleys::sniper_flash_frames, 4, 40, 40},
    {"nail", attacks::nail_frames, 2, 48, 48},
    {"nail hit", attacks::nail_hit_frames, 5, 40, 40},
    {"nail stuck", attacks::nail_stuck_frames, 8, 32, 32},
    {"fireball", attacks::fireball_frames, 4, 48, 48},
    {"ice bomb", attacks::ice_bomb_frames, 4, 32, 32},
    {"magma bomb", attacks::magma_bomb_frames, 4, 32, 32},
    {"canister", attacks::canister_frames, 4, 28, 28},
    {"parachute", attacks::parachute_frames, 4, 96, 96},
    {"package land", attacks::package_land_frames, 6, 96, 96},
    {"boulder", attacks::boulder_frames, 8, 36, 36},
};

TEST(Projectiles, FrameCountsAndSizes) {
    expect_shapes(kShapes);
}

// Builds the expected faded frame from an unfaded one. The image is taken by value, so the
// caller's frame keeps its own alpha.
Image with_alpha(Image f, std::uint8_t a) {
    for (std::size_t o = 3; o < f.pixels.size(); o += 4) {
        // Alpha is byte 3 of each four-byte pixel. Clear pixels must stay at 0, or the background
        // would turn up in the expected picture and the comparison would fail.
        if (f.pixels[o] != 0) f.pixels[o] = a;
    }
    return f;
}

TEST(Projectiles, HitsEndInSmokeAndStartWithout) {
    const std::set<Rgba> bolt_smoke = {{168, 156, 136, 0}}, round_smoke = {{170, 158, 138, 0}},
                         sniper_smoke = {{150, 150, 146, 0}};
    // Equality with a one-colour set is stricter than contains: the last frame may hold smoke and
    // nothing else, so a single leftover spark pixel of another colour fails.
    EXPECT_EQ(rgb_set(volleys::bolt_hit_frames()[4]), bolt_smoke);
    EXPECT_EQ(rgb_set(volleys::round_hit_frames()[5]), round_smoke);
    EXPECT_FALSE(rgb_set(volleys::bolt_hit_frames()[0]).contains(*bolt_smoke.begin()));
    EXPECT_FALSE(rgb_set(volleys::round_hit_frames()[0]).contains(*round_smoke.begin()));
    EXPECT_FALSE(rgb_set(volleys::sniper_flash_frames()[0]).contains(*sniper_smoke.begin()));
    // The sniper flash is only required to have smoke among its colours by frame 2 of 4, not to
    // consist of it.
    EXPECT_TRUE(rgb_set(volleys::sniper_flash_frames()[2]).contains(*sniper_smoke.begin()));
    EXPECT_EQ(rgb_set(attacks::nail_hit_frames()[4]), bolt_smoke);  // dust only
}

TEST(Projectiles, StuckBoltAndNailFadeWithoutTheirTips) {
    const std::vector<Image> bolt = volleys::bolt_stuck_frames();
    for (const Image& f : bolt) {
        for (const Rgba steel : {Rgba{176, 178, 184, 0}, Rgba{236, 238, 244, 0}}) EXPECT_FALSE(rgb_set(f).contains(steel));
    }
    // The fade changes alpha alone: frames 6 and 7 must be frame 5 with its covered pixels at 170
    // and then 80. A pixel that moved or changed colour during the fade breaks the equality.
    EXPECT_EQ(bolt[6], with_alpha(bolt[5], 170));
    EXPECT_EQ(bolt[7], with_alpha(bolt[5], 80));
    const std::vector<Image> nail = attacks::nail_stuck_frames();
    // The nail holds still for frames 4 and 5, so either could be the base of the fade. Frame 0
    // must differ from them, which shows that the picture does change before it settles.
    EXPECT_EQ(nail[4], nail[5]);
    EXPECT_EQ(nail[6], with_alpha(nail[4], 170));
    EXPECT_EQ(nail[7], with_alpha(nail[4], 80));
    EXPECT_NE(nail[0], nail[4]);
}

TEST(Projectiles, FlyingBoltShaftAndNailGlint) {
    const std::vector<Image> bolt = volleys::bolt_frames();
    const Rgba lit = {178, 128, 84, 255}, dark = {138, 92, 58, 255}, clear = {0, 0, 0, 0};
    // In these columns the shaft is two pixels thick, on rows 23 and 24, and all other rows must
    // be fully clear. The second frame swaps the lit and dark rows, so the bolt seems to spin
    // about its axis.
    for (std::uint32_t x = 20; x < 32; ++x) {
        for (std::uint32_t y = 0; y < 48; ++y) {
            const Rgba expected0 = y == 23 ? lit : y == 24 ? dark : clear;
            const Rgba expected1 = y == 23 ? dark : y == 24 ? lit : clear;
            EXPECT_EQ(bolt[0].at(x, y), expected0) << x << "," << y;
            EXPECT_EQ(bolt[1].at(x, y), expected1) << x << "," << y;
        }
    }
    const std::vector<Image> nail = attacks::nail_frames();
    const Rgba glint = {255, 255, 250, 0};
    EXPECT_TRUE(rgb_set(nail[0]).contains(glint));
    EXPECT_FALSE(rgb_set(nail[1]).contains(glint));
}

TEST(Projectiles, ThrownShapes) {
    for (const Image& f : attacks::fireball_frames()) {
        each_drawn(f, [](auto, auto, float dx, float, Rgba c) {
            // Only pixels with dx below -16 go on to the colour check: dx -16.5 gives -24.5 and is
            // tested, while dx -15.5 gives -23.5 and is passed over.
            if (dx - 8.0f >= -24.0f) return;
            EXPECT_EQ(c, (Rgba{255, 204, 96, 255}));
            EXPECT_GT(dx, -26.8f);
            EXPECT_LT(dx, -3.2f);
        });
    }
    struct Bomb {
        std::function<std::vector<Image>()> make;
        Rgba outline;
    };
    // Both bombs share one ring test, so each entry pairs the builder with the outline colour it
    // has to show.
    const Bomb bombs[] = {{attacks::ice_bomb_frames, {44, 72, 120, 255}}, {attacks::magma_bomb_frames, {40, 26, 28, 255}}};
    for (const Bomb& b : bombs) {
        const std::vector<Image> frames = b.make();
        for (const Image& f : frames) {
            for (std::uint32_t y = 0; y < 32; ++y) {
                for (std::uint32_t x = 0; x < 32; ++x) {
                    const float d = std::sqrt(centre(x, 32) * centre(x, 32) + centre(y, 32) * centre(y, 32));
                    // The outline is the ring more than 7 and at most 8 pixels from the centre.
                    // Each pixel in it must match in every frame, so the turning markings may not
                    // reach into the ring.
                    if (d > 7.0f && d <= 8.0f) { EXPECT_EQ(f.at(x, y), b.outline); }
                }
            }
        }
        EXPECT_NE(frames[0], frames[3]);  // the markings turn
    }
    const Image can = attacks::canister_frames()[0];
    EXPECT_EQ(can.at(14, 15), (Rgba{222, 218, 206, 255}));  // g > 0: the lit side
    EXPECT_EQ(can.at(14, 12), (Rgba{124, 126, 120, 255}));
    int vents = 0;
    each_drawn(can, [&](auto, auto, float dx, float dy, Rgba c) {
        if (c != Rgba{255, 236, 150, 255}) return;
        ++vents;
        // Each vent pixel must lie within 4.3 of the point (-6.5, 0), left of the middle of the
        // picture.
        EXPECT_LT(std::hypot(dx + 6.5f, dy), 4.3f);
    });
    // Without this count the distance check would pass on a canister that draws no pixel in the
    // vent colour, since the callback would return early each time.
    EXPECT_GT(vents, 0);
}

TEST(Projectiles, CrateSilhouetteAndTheParachute) {
    // The crate is sampled as a function here, not read from a frame, in half-unit steps across
    // its box. A point that has colour but whose neighbour one whole unit away has none is on the
    // edge and must be outline, which makes the outline about one unit thick.
    for (float v = -12.0f; v <= 14.0f; v += 0.5f) {
        for (float u = -10.0f; u <= 10.0f; u += 0.5f) {
            const auto c = attacks::falling_crate(u, v, 0, 0);
            if (!c) continue;
            const bool edge = !attacks::falling_crate(u + 1, v, 0, 0) || !attacks::falling_crate(u - 1, v, 0, 0) ||
                              !attacks::falling_crate(u, v + 1, 0, 0) || !attacks::falling_crate(u, v - 1, 0, 0);
            if (edge) { EXPECT_EQ(*c, (Rgba{12, 38, 22, 255})) << u << "," << v; }
        }
    }
    const std::vector<Image> chute = attacks::parachute_frames();
    // One swing cycle in four frames: rest, one side, rest, other side. The same factors, halved,
    // give the third argument of falling_crate below, so the test finds the crate where the frame
    // should have drawn it.
    const float sway[] = {0, 1, 0, -1};
    float canopy_x[4] = {}, crate_x[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        int canopy = 0, crate = 0;
        for (std::uint32_t y = 0; y < 96; ++y) {
            for (std::uint32_t x = 0; x < 96; ++x) {
                const float dx = centre(x, 96), dy = centre(y, 96);
                const Rgba c = chute[i].at(x, y);
                // The crate is asked first because it covers what is behind it. Only pixels
                // outside it can count towards the canopy.
                if (const auto box = attacks::falling_crate(dx, dy, 0.5f * sway[i], 0)) {
                    EXPECT_EQ(c, *box);  // the crate lies over canopy and cords
                    crate_x[i] += dx, ++crate;
                } else if (c == Rgba{232, 134, 36, 255} || c == Rgba{180, 96, 22, 255}) {
                    canopy_x[i] += dx, ++canopy;
                }
            }
        }
        // The sums become mean x positions. If no pixel of a kind was found, the division gives
        // 0/0, which is not a number, and the comparisons below fail instead of passing by chance.
        canopy_x[i] /= static_cast<float>(canopy), crate_x[i] /= static_cast<float>(crate);
    }
    // Canopy and crate swing in opposite directions about the frame at rest: in frame 1 the canopy
    // is further left and the crate further right, and frame 3 mirrors that.
    EXPECT_LT(canopy_x[1], canopy_x[0]);
    EXPECT_GT(crate_x[1], crate_x[0]);
    EXPECT_GT(canopy_x[3], canopy_x[0]);
    EXPECT_LT(crate_x[3], crate_x[0]);
    const std::set<Rgba> dust = {{168, 156, 136, 0}};
    EXPECT_EQ(rgb_set(attacks::package_land_frames()[5]), dust);
}

TEST(Projectiles, BoulderRollsWithinItsOutline) {
    const std::vector<Image> frames = attacks::boulder_frames();
    // The minima start above any coordinate of the 36 pixel frame and the maxima at 0, so the
    // first drawn pixels replace them. The box they end up with is inclusive, hence the + 1 in the
    // sizes below.
    std::uint32_t x0 = 99, x1 = 0, y0 = 99, y1 = 0;
    each_drawn(frames[0], [&](std::uint32_t x, std::uint32_t y, float, float, Rgba) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    });
    EXPECT_NEAR(static_cast<int>(x1 - x0 + 1), 25, 1);
    EXPECT_NEAR(static_cast<int>(y1 - y0 + 1), 19, 1);
    const std::set<Rgba> allowed = {{72, 68, 62, 0},   {94, 90, 82, 0},   {116, 110, 100, 0}, {140, 133, 120, 0},
                                    {166, 158, 142, 0}, {44, 42, 38, 0},  {104, 140, 78, 0}};
    for (const Image& f : frames) {
        for (const Rgba& c : rgb_set(f)) EXPECT_TRUE(allowed.contains(c));
        EXPECT_TRUE(rgb_set(f).contains(Rgba{104, 140, 78, 0}));  // moss in every frame
    }
    // Half a turn: the same silhouette upside down, shaded differently.
    int mask_differs = 0, colour_differs = 0;
    for (std::uint32_t y = 0; y < 36; ++y) {
        for (std::uint32_t x = 0; x < 36; ++x) {
            // Frame 4 of 8 is half a turn on, so pixel (x, y) is compared with (35 - x, 35 - y):
            // the corner (0, 0) with (35, 35).
            const Rgba a = frames[0].at(x, y), b = frames[4].at(35 - x, 35 - y);
            mask_differs += (a[3] == 0) != (b[3] == 0);
            // Colours are compared only where both frames are covered, so a difference in
            // silhouette is not counted a second time as a difference in shading.
            colour_differs += a[3] != 0 && b[3] != 0 && a != b;
        }
    }
    // A few rim pixels may round differently after the turn, so up to 6 are allowed. The shading
    // must differ in more than 50, which a plain rotated copy of frame 0 would not.
    EXPECT_LE(mask_differs, 6);
    EXPECT_GT(colour_differs, 50);
}

}  // namespace
