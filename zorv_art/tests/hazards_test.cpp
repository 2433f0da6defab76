// Tile hazard layers, pip strips and the burn effects.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "colours.hpp"
#include "frame_checks.hpp"
#include "zorv_art/hazards.hpp"

namespace zorv_art::hazards {
namespace {

// The whole colour is compared, alpha 110 included, so a pixel of the same grey with another alpha
// does not count as shadow.
constexpr Rgba kShadow = {96, 90, 116, 110};

TEST(Hazards, EightPairsOfEveryKind) {
    for (const TileEffect kind : {TileEffect::Smoke, TileEffect::Fire}) {
        const std::vector<HazardFrame> loop = frames(kind);
        ASSERT_EQ(loop.size(), 8u);
        for (const HazardFrame& f : loop) {
            for (const Image& layer : f) {
                EXPECT_EQ(layer.width, 88u);
                EXPECT_EQ(layer.height, 72u);
                EXPECT_FALSE(layer.wrap);
            }
        }
        EXPECT_NE(loop[0][0], loop[1][0]);
    }
    static_assert(sizeof(TileEffect) == 1);
}

TEST(Hazards, BurnEffectSizes) {
    // The columns are name, generator, frame count, width and height. expect_shapes returns at the
    // first wrong frame count, so the rows after it go unchecked in that run.
    const FrameShape all[] = {
        {"burn", burn_frames, 6, 60, 30},     {"douse", douse_frames, 7, 60, 60},  {"steam", steam_frames, 6, 48, 48},
        {"ignite", ignite_frames, 6, 96, 96}, {"tick", burn_tick_frames, 5, 48, 48},
    };
    expect_shapes(all);
}

// Offset of a pixel's centre from column 44, half the width of 88: x = 0 gives -43.5 and x = 44
// gives 0.5.
float hx(std::uint32_t x) { return static_cast<float>(x) + 0.5f - 44.0f; }
// The vertical origin is 50, below the middle of the 72 rows, so the offset runs from -49.5 in row
// 0 to 21.5 in row 71.
float hy(std::uint32_t y) { return static_cast<float>(y) + 0.5f - 50.0f; }

TEST(Hazards, SmokeShadowStaysBehindAndInsideTheTile) {
    int shadows = 0, bottom = 0;
    for (const HazardFrame& f : frames(TileEffect::Smoke)) {
        for (std::uint32_t y = 0; y < 72; ++y) {
            for (std::uint32_t x = 0; x < 88; ++x) {
                EXPECT_NE(f[1].at(x, y), kShadow);
                if (f[0].at(x, y) != kShadow) continue;
                ++shadows;
                // The shadow is a checkerboard: (44, 50) may hold it, (45, 50) may not.
                EXPECT_EQ((x + y) % 2, 0u);
                // A diamond reaching 42 sideways and 22 up and down, held to 0.92 of its size. In
                // row 50 the vertical part is 0.5 / 22 = 0.023, which leaves hx up to 37.5: 0.893
                // + 0.023 = 0.916.
                EXPECT_LT(std::fabs(hx(x)) / 42.0f + std::fabs(hy(y)) / 22.0f, 0.92f);
            }
        }
        for (std::uint32_t x = 0; x < 88; ++x) bottom += f[1].at(x, 71)[3] != 0;
        // A pixel is drawn on one layer at most.
        for (std::uint32_t y = 0; y < 72; ++y) {
            for (std::uint32_t x = 0; x < 88; ++x) EXPECT_FALSE(f[0].at(x, y)[3] != 0 && f[1].at(x, y)[3] != 0);
        }
    }
    // The checkerboard and diamond checks run on shadow pixels alone, so with none drawn they
    // would pass without testing anything.
    EXPECT_GT(shadows, 0);
    EXPECT_GT(bottom, 0);  // the front puffs run into the bottom row
}

TEST(Hazards, SmokePuffsOfEqualDepthTakeTheLaterOne) {
    // Two puffs over the same pixel at the same depth: the later one's shading shows.
    const SmokePuff left = {-6, 0, 8, 5}, right = {6, 0, 8, 5};
    const HazardFrame lr = tile_effect_layers(std::vector{left, right}, 0.0f), rl = tile_effect_layers(std::vector{right, left}, 0.0f);
    const std::uint32_t x = 44, y = 50;  // dx = dy = 0.5
    // If both puffs shaded this pixel alike, the two comparisons below could not tell which one
    // won.
    EXPECT_NE(lr[1].at(x, y), rl[1].at(x, y));
    EXPECT_EQ(lr[1].at(x, y), tile_effect_layers(std::vector{right}, 0.0f)[1].at(x, y));
    EXPECT_EQ(rl[1].at(x, y), tile_effect_layers(std::vector{left}, 0.0f)[1].at(x, y));
    // The alpha of a single puff: the overlap is not blended into something denser.
    EXPECT_EQ(lr[1].at(x, y)[3], 150);
    // Behind the depth line the puff goes to the back layer, more opaque.
    const HazardFrame rear = tile_effect_layers(std::vector<SmokePuff>{{0, 0, 8, -1}}, 0.0f);
    EXPECT_EQ(rear[0].at(x, y)[3], 228);
    EXPECT_EQ(rear[1].at(x, y), kClear);
}

TEST(Hazards, FireLayersSplitByTheTongueFoot) {
    const std::vector<HazardFrame> loop = frames(TileEffect::Fire);
    // The two sets share no colour, so a pixel's colour alone tells ground from flame. The back
    // layer may hold both, the front layer flame only.
    const std::set<Rgba> ground = {{24, 17, 16, 190}, {56, 36, 28, 150}, {255, 168, 64, 255}, {200, 72, 32, 255}};
    const std::set<Rgba> flame = {{0x70, 0x1e, 0x16, 255}, {0xd6, 0x48, 0x24, 255}, {0xf8, 0x8c, 0x30, 255},
                                  {0xff, 0xcc, 0x60, 255}, {0xff, 0xf4, 0xbe, 255}};
    for (const HazardFrame& f : loop) {
        // Reset for each frame, because all three must appear in every frame and not just once
        // across the loop.
        bool scorch = false, back_flame = false, front = false;
        for (std::uint32_t y = 0; y < 72; ++y) {
            for (std::uint32_t x = 0; x < 88; ++x) {
                const Rgba b = f[0].at(x, y), c = f[1].at(x, y);
                if (b[3] != 0) {
                    EXPECT_TRUE(ground.contains(b) || flame.contains(b));
                    scorch = scorch || (b == Rgba{24, 17, 16, 190});
                    back_flame = back_flame || (flame.contains(b) && !ground.contains(b));
                }
                if (c[3] != 0) {
                    EXPECT_TRUE(flame.contains(c));
                    front = true;
                }
            }
        }
        EXPECT_TRUE(scorch && back_flame && front);
    }
}

TEST(Hazards, TongueFootAndHalfWidth) {
    // The foot is at (0, 0) and the height is 10. y grows downward, so the distance above the foot
    // is d = -y here, and the checks put the tongue between d = -2, included, and d = 10,
    // excluded.
    const FlameTongue t = {0, 0, 10, 4, 0};
    EXPECT_TRUE(tongue_colour(t, 0, 2.0f));  // two below the foot still counts
    EXPECT_FALSE(tongue_colour(t, 0, 2.01f));
    EXPECT_FALSE(tongue_colour(t, 0, -10.0f));  // d = height is past the tip
    // Half-width at the foot, where d = 0: exp(-4/3) is 0.264, so g = 4 * (1 - 0.132) = 3.47. The
    // edge itself still counts.
    const float g = 4.0f * (1.0f - 0.5f * std::exp(-4.0f / 3.0f));
    EXPECT_TRUE(tongue_colour(t, g, 0));
    // nextafter moves by a single float step; the extra 1e-5 keeps rounding from deciding the
    // result.
    EXPECT_FALSE(tongue_colour(t, std::nextafter(g, 10.0f) + 1e-5f, 0));
    EXPECT_EQ(tongue_colour(t, 0, -1), (Rgba{0xff, 0xf4, 0xbe, 255}));  // the white-hot core
    EXPECT_EQ(tongue_colour(t, g * 0.9f, 0), (Rgba{0x70, 0x1e, 0x16, 255}));
}

TEST(Hazards, PipStrips) {
    for (const TileEffect kind : {TileEffect::Smoke, TileEffect::Fire}) {
        const Image none = tile_effect_pips_image(kind, 0);
        EXPECT_EQ(std::pair(none.width, none.height), std::pair(1u, 7u));
        EXPECT_TRUE(none.is_blank());
        const Image one = tile_effect_pips_image(kind, 1);
        ASSERT_EQ(std::pair(one.width, one.height), std::pair(7u, 7u));
        for (std::uint32_t y = 0; y < 7; ++y) {
            for (std::uint32_t x = 0; x < 7; ++x) {
                // Steps from the centre (3, 3) along rows and columns: the tip (6, 3) has r = 3
                // and is outline, the corner (0, 0) has r = 6 and is clear.
                const int r = std::abs(int(x) - 3) + std::abs(int(y) - 3);
                const Rgba c = one.at(x, y);
                if (r > 3) { EXPECT_EQ(c, kClear); }
                if (r == 3) { EXPECT_EQ(c, (Rgba{20, 14, 24, 255})); }
                if (r < 3) { EXPECT_EQ(c[3], 255); }
            }
        }
        const Image six = tile_effect_pips_image(kind, 6);
        // Pips are 7 wide but stand 6 apart, so neighbours share an outline column: 6 * 6 + 1 =
        // 37. The loop below visits the shared tips, x = 6 to 30.
        ASSERT_EQ(six.width, 37u);
        for (std::uint32_t x = 6; x < 36; x += 6) EXPECT_EQ(six.at(x, 3), (Rgba{20, 14, 24, 255})) << x;
    }
    EXPECT_EQ(tile_effect_pips_image(TileEffect::Fire, 2), tile_effect_pips_image(static_cast<TileEffect>(7), 2));
    EXPECT_NE(tile_effect_pips_image(TileEffect::Fire, 2), tile_effect_pips_image(TileEffect::Smoke, 2));
}

TEST(Hazards, BurnTonguesFrontFirst) {
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::vector<FlameTongue> tongues = burn_tongues(i);
        ASSERT_EQ(tongues.size(), 7u);
        // A larger y is a foot lower in the picture, so nearer the front; feet at the same y may
        // follow in either order.
        for (std::size_t k = 1; k < 7; ++k) EXPECT_GE(tongues[k - 1].y, tongues[k].y);
    }
    // Where two tongues overlap the front one shows.
    const std::vector<FlameTongue> tongues = burn_tongues(0);
    const Image f = burn_frames()[0];
    int shared = 0;
    for (std::uint32_t y = 0; y < 30; ++y) {
        for (std::uint32_t x = 0; x < 60; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            std::vector<std::size_t> hits;
            for (std::size_t k = 0; k < 7; ++k) {
                if (tongue_colour(tongues[k], px, py)) hits.push_back(k);
            }
            if (hits.size() < 2) continue;
            ++shared;
            // hits is filled in list order, so its first entry is the frontmost tongue: with hits
            // 2 and 5, tongue 2 has to show.
            EXPECT_EQ(f.at(x, y), *tongue_colour(tongues[hits.front()], px, py));
        }
    }
    EXPECT_GT(shared, 0);
}

TEST(Hazards, DouseSteamIgniteAndTick) {
    const std::vector<Image> douse = douse_frames();
    const std::set<Rgba> burn_colours = colours(burn_frames()[0]);
    // Frame 0 is the fire alone, in the plain burn colours.
    for (const Rgba& c : colours(douse[0])) EXPECT_TRUE(burn_colours.contains(c));
    const Rgba ember3 = {0xff, 0xcc, 0x60, 255}, ember1 = {0xd6, 0x48, 0x24, 255};
    for (std::size_t i = 4; i < 7; ++i) EXPECT_FALSE(colours(douse[i]).contains(ember3)) << i;  // no flames, late embers
    EXPECT_TRUE(colours(douse[2]).contains(ember3));
    EXPECT_TRUE(colours(douse[4]).contains(ember1));
    EXPECT_FALSE(colours(douse[6]).contains(ember1));
    std::set<int> last_alphas;
    for (const Rgba& c : colours(douse[6])) last_alphas.insert(c[3]);
    // By the last frame every drawn pixel has the same alpha, 21.
    EXPECT_EQ(last_alphas, (std::set<int>{21}));
    // Steam holes move from frame to frame.
    const std::vector<Image> steam = steam_frames();
    EXPECT_NE(steam[1], steam[2]);
    // Ignite has no tongues in frames 0 and 1: only ring colours and sparks there.
    const std::vector<Image> ignite = ignite_frames();
    for (std::size_t i = 0; i < 2; ++i) {
        for (const Rgba& c : colours(ignite[i])) {
            // The near-white colour is accepted in frame 0 only; in frame 1 it fails the check.
            const bool ring_or_spark = c == Rgba{0xff, 0xcc, 0x60, 255} || c == Rgba{0xd6, 0x48, 0x24, 255} ||
                                       c == Rgba{255, 168, 64, 200} || (i == 0 && c == Rgba{0xff, 0xf4, 0xbe, 255});
            EXPECT_TRUE(ring_or_spark);
        }
    }
    // This dark red is the outer colour of a tongue, so finding it shows that tongues are drawn by
    // frame 3.
    EXPECT_TRUE(colours(ignite[3]).contains(Rgba{0x70, 0x1e, 0x16, 255}));
    // Tick sparks: none in frame 0, and the spark mask never moves.
    const std::vector<Image> tick = burn_tick_frames();
    for (std::uint32_t y = 0; y < 48; ++y) {
        for (std::uint32_t x = 0; x < 48; ++x) {
            // The hash takes the position but no frame number, so the same pixels are barred from
            // the spark colour in frames 1 to 4.
            const bool masked = lattice_hash(845, int(x), int(y)) >= 0.9f;
            if (masked && y < 20) {
                for (std::size_t i = 1; i < 5; ++i) EXPECT_NE(tick[i].at(x, y), (Rgba{0xff, 0xcc, 0x60, 255}));
            }
        }
    }
}

}  // namespace
}  // namespace zorv_art::hazards
