// Status effects: the ice block and its animations, anger and its aura, discharge and
// paralysis.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "colours.hpp"
#include "frame_checks.hpp"
#include "sample_body.hpp"
#include "zorv_art/statuses.hpp"

namespace zorv_art::statuses {
namespace {

// Each row holds a name, a maker, the frame count, then the width and height in pixels.
// frozen_image makes a single image, so a lambda wraps it in a list of one. The thaw canvas is the
// 96 pixel block with a margin of 16 on each side: 96 + 2 * 16 = 128.
const FrameShape kShapes[] = {
    {"frozen", [] { return std::vector<Image>{frozen_image()}; }, 1, 96, 96},
    {"freeze", freeze_frames, 6, 96, 96},
    {"thaw", thaw_frames, 7, 128, 128},
    {"angry", angry_frames, 6, 96, 96},
    {"discharge", discharge_frames, 6, 96, 96},
    {"paralyzed", paralyzed_frames, 12, 96, 96},
};

TEST(Statuses, FrameCountsAndSizes) {
    expect_shapes(kShapes);
    // The aura stays out of the table because its maker needs a body to wrap, while the table's
    // makers take no arguments.
    const std::vector<Image> aura = angry_aura_frames(sample_body());
    ASSERT_EQ(aura.size(), 4u);
    for (const Image& f : aura) EXPECT_EQ(std::pair(f.width, f.height), std::pair(256u, 256u));
}

TEST(Statuses, CellSampledImagesKeepOneColourPerCell) {
    for (const FrameShape& s : kShapes) {
        if (std::string_view(s.name) == "angry") continue;  // plain pixels
        for (const Image& f : s.make()) {
            // Steps of two visit the upper left pixel of each 2 by 2 cell. The table's sizes are
            // even, so x + 1 and y + 1 stay inside the image.
            for (std::uint32_t y = 0; y < f.height; y += 2) {
                for (std::uint32_t x = 0; x < f.width; x += 2) {
                    const Rgba c = f.at(x, y);
                    ASSERT_EQ(f.at(x + 1, y), c) << s.name << " " << x << "," << y;
                    ASSERT_EQ(f.at(x, y + 1), c) << s.name << " " << x << "," << y;
                    ASSERT_EQ(f.at(x + 1, y + 1), c) << s.name << " " << x << "," << y;
                }
            }
        }
    }
}

TEST(Statuses, IceFacesSeamsAndPolylines) {
    struct FaceCase {
        float x, y;
        std::optional<std::uint8_t> face;
    };
    // A point on the outline counts as inside: (16, 27) is on the top face, while x = 15.9 is
    // already off the block. A miss gives no face at all, not the nearest one.
    const FaceCase faces[] = {
        {48, 14, 0}, {16, 27, 0}, {48, 27, 0}, {30, 50, 1}, {60, 50, 2},
        {48, 60, 1},  // on the shared edge: the first face holding it
        {80, 72, 2}, {15.9f, 50, std::nullopt}, {48, 86.1f, std::nullopt}, {10, 10, std::nullopt},
    };
    for (const FaceCase& c : faces) EXPECT_EQ(ice_face(c.x, c.y), c.face) << c.x << "," << c.y;
    // Beside the line where the side faces meet, below the top face: seams.
    for (float y = 43; y <= 81; y += 2) {
        // x = 47 and x = 49 lie one on each side of x = 48, where faces 1 and 2 meet, so the seam
        // has to cover both faces.
        EXPECT_EQ(ice_block(47, y), (Rgba{0xde, 0xf4, 0xfc, 200})) << y;
        EXPECT_EQ(ice_block(49, y), (Rgba{0xde, 0xf4, 0xfc, 200})) << y;
    }
    const Point line[] = {{0, 0}, {10, 0}, {10, 10}};
    // The nearest segment decides: (5, 3) is 3 below the first segment but 5 from the second. (-4,
    // 3) lies before the first end, so the distance runs to that point: sqrt(16 + 9) = 5.
    EXPECT_EQ(polyline_distance({5, 3}, line), 3.0f);
    EXPECT_EQ(polyline_distance({-4, 3}, line), 5.0f);  // clamped to the first end
    EXPECT_EQ(polyline_distance({13, 6}, line), 3.0f);
    // One point makes no segment, so there is no distance, just as for an empty line.
    EXPECT_EQ(polyline_distance({5, 3}, std::span(line, 1)), std::nullopt);
    EXPECT_EQ(polyline_distance({5, 3}, std::span<const Point>()), std::nullopt);
    // A missing distance is outside even a large radius, so a caller can pass the result of
    // polyline_distance on without testing it first.
    EXPECT_FALSE(within(std::nullopt, 100.0f));
}

TEST(Statuses, FreezeGrowsFromTheGroundToTheWholeBlock) {
    const std::vector<Image> frames = freeze_frames();
    // The last frame equals the still image exactly, so changing from the animation to the still
    // shows no jump.
    EXPECT_EQ(frames[5], frozen_image());
    // Frame 0: only the lowest rows, white above the ice in every column.
    int white = 0, ice = 0;
    for (std::uint32_t x = 0; x < 96; ++x) {
        // Starts afresh for each column. The scan runs from top to bottom, so a white pixel found
        // after an ice pixel would mean white below the ice, which fails.
        bool seen_ice = false;
        for (std::uint32_t y = 0; y < 96; ++y) {
            const Rgba c = frames[0].at(x, y);
            if (c[3] == 0) continue;
            const Point p = cell_point(x, y, 0);
            EXPECT_GT(p.y, 68.0f) << x << "," << y;
            if (c == Rgba{255, 255, 255, 255}) {
                EXPECT_FALSE(seen_ice) << x << "," << y;
                ++white;
            } else {
                // The ice has the block's own colour at that point, alpha included: the block is
                // uncovered as it grows, not faded in or moved.
                EXPECT_EQ(c, ice_block(p.x, p.y)) << x << "," << y;
                seen_ice = true;
                ++ice;
            }
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(ice, 0);
}

TEST(Statuses, ThawCracksThenFadedShards) {
    const std::vector<Image> frames = thaw_frames();
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::uint32_t y = 0; y < 128; ++y) {
            for (std::uint32_t x = 0; x < 128; ++x) {
                // The margin of 16 turns a pixel of the 128 canvas into the block's own
                // coordinates, so ice_block can tell whether the pixel lies on the block. Off the
                // block, the first two frames may only draw opaque white.
                const Point p = cell_point(x, y, 16);
                if (ice_block(p.x, p.y)) continue;
                const Rgba c = frames[i].at(x, y);
                if (c[3] == 0) continue;
                EXPECT_EQ(c, (Rgba{255, 255, 255, 255})) << i << " " << x << "," << y;
            }
        }
    }
    // Cracks cross the block in white.
    int cracks = 0;
    for (std::uint32_t y = 0; y < 128; ++y) {
        for (std::uint32_t x = 0; x < 128; ++x) cracks += frames[0].at(x, y) == Rgba{255, 255, 255, 255};
    }
    EXPECT_GT(cracks, 20);
    // The last frame: shards fully faded, their colours still written.
    bool rgb = false;
    // Pixels are four bytes each, red first and alpha last, so o + 3 is the alpha. Red or blue
    // above zero in one pixel is enough to show that colour was written under an alpha of 0.
    for (std::size_t o = 0; o < frames[6].pixels.size(); o += 4) {
        EXPECT_EQ(frames[6].pixels[o + 3], 0);
        rgb = rgb || frames[6].pixels[o] != 0 || frames[6].pixels[o + 2] != 0;
    }
    EXPECT_TRUE(rgb);
    EXPECT_FALSE(frames[2].is_blank());
}

TEST(Statuses, AngryMarkSettlesAndTheRingKeepsItsHoles) {
    const std::vector<Image> frames = angry_frames();
    // The ring's two colours are stored with alpha 0, and is_ring clears the alpha of its own copy
    // before comparing, so a ring pixel is recognised however faded it is.
    const Rgba ring[] = {{0xff, 0x96, 0x32, 0}, {0xec, 0x4c, 0x24, 0}};
    const auto is_ring = [&](Rgba c) {
        c[3] = 0;
        return c == ring[0] || c == ring[1];
    };
    for (std::size_t f = 0; f < 6; ++f) {
        int rings = 0;
        for (std::uint32_t y = 0; y < 96; ++y) {
            for (std::uint32_t x = 0; x < 96; ++x) {
                const Rgba c = frames[f].at(x, y);
                if (c[3] == 0 || !is_ring(c)) continue;
                ++rings;
                // The holes are fixed by the hash of the 2 by 2 cell: a cell at 0.85 or more must
                // hold no ring pixel. The frame number is not part of the hash, so the holes stay
                // in place from frame to frame.
                EXPECT_LT(lattice_hash(916, static_cast<std::int32_t>(x / 2), static_cast<std::int32_t>(y / 2)), 0.85f);
            }
        }
        if (f == 5) {
            EXPECT_EQ(rings, 0);  // the mark alone
        } else {
            EXPECT_GT(rings, 0) << f;
        }
    }
    for (std::uint32_t y = 0; y < 96; ++y) {
        for (std::uint32_t x = 0; x < 96; ++x) {
            const Rgba c = frames[5].at(x, y);
            // The settled mark has two opaque colours and nothing between them, so a softened or
            // half faded edge would fail here.
            if (c[3] != 0) { EXPECT_TRUE(c == (Rgba{236, 48, 40, 255}) || c == (Rgba{60, 12, 16, 255})); }
        }
    }
    // Each arc lies 0.8 k from its centre, on the side towards the mark's centre.
    EXPECT_TRUE(anger_mark(16 + 4.3f, -24 + 4.3f, 10, 1.6f));
    EXPECT_TRUE(anger_mark(16 - 4.3f, -24 - 4.3f, 10, 1.6f));
    // With an arc centre 10 out on both axes, 4.3 and 15.6 are both about 8 = 0.8 * 10 away from
    // it (5.7 and 5.6 times 1.414). Only the side can tell them apart, so this fails if a full
    // circle is drawn.
    EXPECT_FALSE(anger_mark(16 + 15.6f, -24 + 15.6f, 10, 1.6f));  // the far side of an arc's centre
    EXPECT_FALSE(anger_mark(16, -24, 10, 1.6f));
}

TEST(Statuses, DischargeArcsThenShrinkingSparks) {
    const std::vector<Image> frames = discharge_frames();
    // Compares all four channels, so the same colour at another alpha is not counted. The sparks
    // below fade, which makes this matter.
    const auto count = [](const Image& f, Rgba c) {
        int n = 0;
        for (std::uint32_t y = 0; y < 96; ++y) {
            for (std::uint32_t x = 0; x < 96; ++x) n += f.at(x, y) == c;
        }
        return n;
    };
    const Rgba core3 = {0xe8, 0xf4, 0xff, 255}, core4 = {255, 255, 255, 255}, glow = {112, 160, 255, 110};
    EXPECT_GT(count(frames[0], core3), 0);
    EXPECT_EQ(count(frames[0], core4), 0);
    EXPECT_GT(count(frames[1], core4), 0);
    EXPECT_EQ(count(frames[1], core3), 0);
    // Progress of the four spark frames, read with i - 2. The alpha falls with it and is cut to a
    // whole number: frame 2 gives (1 - 0.6 * 0.25) * 255 = 216.75, so 216.
    const float ts[] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Larger than the pixel count of a frame, so the first comparison passes. After that the count
    // may stay level but not grow.
    int last = 1 << 30;
    for (std::size_t i = 2; i < 6; ++i) {
        const auto alpha = static_cast<std::uint8_t>((1.0f - 0.6f * ts[i - 2]) * 255.0f);
        int drawn = 0;
        for (std::uint32_t y = 0; y < 96; ++y) {
            for (std::uint32_t x = 0; x < 96; ++x) {
                const Rgba c = frames[i].at(x, y);
                if (c[3] == 0) continue;
                ++drawn;
                EXPECT_TRUE(c == (Rgba{255, 255, 255, alpha}) || c == (Rgba{0xb2, 0xd6, 0xff, alpha})) << i;
            }
        }
        EXPECT_EQ(count(frames[i], glow), 0);
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn, last) << i;
        last = drawn;
    }
}

TEST(Statuses, ParalysisLoopHasItsQuietFrames) {
    const std::vector<Image> frames = paralyzed_frames();
    for (std::size_t i = 0; i < 12; ++i) {
        // Checked both ways: these two pairs of frames must be empty, and the other eight must
        // draw something.
        const bool quiet = i == 3 || i == 4 || i == 8 || i == 9;
        EXPECT_EQ(frames[i].is_blank(), quiet) << i;
    }
}

// ---- The angry aura ----

// The straight distance to the nearest solid cell within 12 cells (1e9 if none is that near).
float nearest_solid(const std::vector<bool>& solid, int cx, int cy) {
    // Stays at 1e9 when the window holds no solid cell, which then fails the reach check of the
    // caller.
    float best = 1e9f;
    // The window is a square clipped to the 128 by 128 grid. Its 12 cells are enough for the aura
    // test, whose greatest reach is 6 + 3 = 9 cells.
    for (int y = std::max(0, cy - 12); y < std::min(128, cy + 13); ++y) {
        for (int x = std::max(0, cx - 12); x < std::min(128, cx + 13); ++x) {
            if (solid[y * 128 + x]) best = std::min(best, std::hypot(float(x - cx), float(y - cy)));
        }
    }
    return best;
}

TEST(AngryAura, EmptyBodyGivesClearFrames) {
    Image body = Image::blank(256, 256);
    for (std::uint32_t x = 0; x < 256; ++x) body.set(x, 100, {255, 255, 255, 127});  // below the solid alpha
    for (const Image& f : angry_aura_frames(body)) EXPECT_TRUE(f.is_blank());
}

TEST(AngryAura, HugsTheOutlineInItsBands) {
    const Image body = sample_body(40.0f);
    std::vector<bool> solid(128 * 128);
    for (std::uint32_t cy = 0; cy < 128; ++cy) {
        // One pixel stands for its 2 by 2 cell. Alpha 128 is the first solid value, the other side
        // of the 127 used in the test above.
        for (std::uint32_t cx = 0; cx < 128; ++cx) solid[cy * 128 + cx] = body.at(cx * 2, cy * 2)[3] >= 128;
    }
    const std::vector<Image> frames = angry_aura_frames(body);
    // The band's width in cells for each of the four frames: it swells to 6 and comes back to 5,
    // one step from the 4 it starts with.
    const float widths[] = {4, 5, 6, 5};
    for (std::uint32_t f = 0; f < 4; ++f) {
        for (std::uint32_t cy = 0; cy < 128; ++cy) {
            for (std::uint32_t cx = 0; cx < 128; ++cx) {
                const Rgba c = frames[f].at(cx * 2, cy * 2);
                for (std::uint32_t b = 0; b < 2; ++b) {
                    for (std::uint32_t a = 0; a < 2; ++a) ASSERT_EQ(frames[f].at(cx * 2 + a, cy * 2 + b), c);
                }
                const auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < 128 && y < 128 && solid[y * 128 + x]; };
                const int x = static_cast<int>(cx), y = static_cast<int>(cy);
                if (solid[cy * 128 + cx]) {
                    // The aura leaves the body's own cells clear, so it never covers the figure.
                    EXPECT_EQ(c, kClear);
                    continue;
                }
                // A neighbour by side wins over one by corner: a cell that touches the body both
                // ways must have the pale colour, not the orange.
                const bool side = at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1);
                const bool corner = at(x - 1, y - 1) || at(x + 1, y - 1) || at(x - 1, y + 1) || at(x + 1, y + 1);
                if (side) {
                    EXPECT_EQ(c, (Rgba{255, 236, 160, 255})) << f << " " << cx << "," << cy;
                } else if (corner) {
                    EXPECT_EQ(c, (Rgba{255, 150, 50, 255})) << f << " " << cx << "," << cy;
                }
                // The dark outer colour fills a checkerboard that swaps with each frame, since f
                // is part of the sum: cell (3, 5) may have it in frames 0 and 2 only.
                if (c == Rgba{176, 30, 30, 150}) { EXPECT_EQ((f + cx + cy) % 2, 0u); }
                if (c[3] == 0 || side || corner) continue;
                // The chamfer distance is never shorter than the straight one.
                const float reach = widths[f] + 3.0f * (1.0f - static_cast<float>(cy) / 128.0f);
                EXPECT_LE(nearest_solid(solid, x, y), reach + 1e-4f) << f << " " << cx << "," << cy;
            }
        }
    }
}

// Each call gets one side right and the other wrong, so both the width and the height have to be
// checked.
TEST(AngryAuraDeathTest, NarrowBodyStops) {
    EXPECT_DEATH(angry_aura_frames(Image::blank(128, 256)), "aura body");
    EXPECT_DEATH(angry_aura_frames(Image::blank(256, 200)), "aura body");
}

}  // namespace
}  // namespace zorv_art::statuses
