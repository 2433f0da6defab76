/*
 * Paints short animations pixel by pixel: rising bubbles, a lava burst, and an isometric tile that
 * melts or glazes over. Each public list function gives frame_list a callback that turns the frame
 * number into a time or a table index. The per-pixel tests run from front to back and the first
 * shape that covers the pixel decides its colour, so their order is the drawing order. The two
 * reshape_frame overloads share a canvas and the diamond measure from reshape_at; the number of
 * arguments picks melting or glazing. Nothing is kept between frames, so one can be redrawn alone.
 */
#include <cmath>

#include <engine/check.hpp>

#include "engine/maths.hpp"
#include "terrain/paint.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/stream.hpp"

namespace zorv_art::stream {

using paint::hash;
using paint::hex;

namespace {


// sway is the phase of the sideways wobble in radians, x and y are the starting offset, and rise
// scales the climb.
struct Bubble {
    float sway, x, y, rise, radius;
};
constexpr Bubble kBubbles[5] = {
    {0, -9, 14, 0.5f, 1.6f}, {1, -4.5f, 17, 0.62f, 2.4f}, {2, 0, 14, 0.74f, 3.2f}, {3, 4.5f, 17, 0.86f, 1.6f},
    {4, 9, 14, 0.98f, 2.4f},
};

std::optional<Rgba> bubble_pixel(float t, float dx, float dy) {
    for (std::uint32_t k = 0; k < 5; ++k) {
        // Later bubbles burst earlier. Of the eight frames, bubble 4 is missing from the last two
        // and bubble 3 from the last one.
        if (t + 0.1f * static_cast<float>(k) > 1.2f) continue;
        const Bubble& b = kBubbles[k];
        const float cx = 2.0f * engine::maths::sin(9.0f * t + b.sway) + b.x;
        // Even at t = 0 a bubble has climbed 8 * rise. Bubble 0 goes from 14 - 4 = 10 to 14 - 19 =
        // -5.
        const float cy = b.y - b.rise * (30.0f * t + 8.0f);
        const float ex = dx - cx, ey = dy - cy;
        const float r = engine::maths::hypot(ex, ey);
        if (std::fabs(r - b.radius) < 0.7f) return hex(0xceeade);
        // Only the upper left of the inside is filled, as a highlight. Elsewhere the inside stays
        // open and lets a later bubble show through.
        if (ey < -0.5f && r < b.radius && ex < -0.5f) return hex(0xf0fcf6);
    }
    return std::nullopt;
}

// The six drops' directions, as stored, with their colours; the second half falls below.
struct Drop {
    float x, y, sign;
    Rgba colour;
};
// x and y form a unit direction with y stored positive; sign decides whether the drop starts
// upwards or downwards.
constexpr Drop kDrops[6] = {
    {-0.8568887f, 0.51550144f, -1, hex(0xfcd87a)}, {0.0107961744f, 0.9999417f, -1, hex(0xc05024)},
    {0.86781919f, 0.4968801f, -1, hex(0xfcd87a)},  {0.86781919f, 0.4968801f, 1, hex(0xc05024)},
    {0.0107961744f, 0.9999417f, 1, hex(0xfcd87a)}, {-0.8568887f, 0.51550144f, 1, hex(0xc05024)},
};

std::optional<Rgba> lava_burst_pixel(float t, std::uint32_t i, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float d = engine::maths::hypot(dx / 1.3f, dy - 6.0f);
    // Each sector is a quarter of a radian wide. Adding 4 lifts the angle, which starts at -pi,
    // above zero before it becomes an integer.
    const std::int32_t sector = engine::saturating_cast<std::int32_t>((engine::maths::atan2(dy, dx) + 4.0f) * 4.0f);
    const float f = 2.0f * t - 0.5f;
    // The fireball is largest at t = 0.25 and gone from t = 0.75. The hash gives each sector its
    // own length, 12 to 20 at the peak, and thus a jagged edge.
    const float r = std::fmax(1.0f - f * f, 0.0f) * 16.0f * (0.75f + 0.5f * hash(370, sector, i));
    if (d < 0.45f * r) return hex(0xfff4c4);
    if (d < 0.75f * r) return hex(0xfcd87a);
    if (d < r) return hex(0xe67c34);
    if (t < 0.85f) {
        // h grows evenly while o grows with the square of time. At t = 0.5, h is 17 and o is 6.5,
        // so the middle upper drop is at about 4 - 10.2 + 6.5 = 0.3 and its lower twin at about
        // 20.7.
        const float h = 22.0f * t + 6.0f, o = 26.0f * t * t;  // the drops fly out and fall back
        for (const Drop& drop : kDrops) {
            const float cx = drop.x * h;
            const float lift = 0.6f * (drop.y * h);
            const float cy = (drop.sign < 0 ? 4.0f - lift : 4.0f + lift) + o;
            if (engine::maths::hypot(dx - cx, dy - cy) < 2.2f) return drop.colour;
        }
    }
    // The smoke is an ellipse that grows and rises: at t = 1 it is centred 10 above the origin,
    // with half-axes of 8.4 and about 11.8. The hash thins it in 2 by 2 blocks, and its seed
    // changes with the frame.
    if (t > 0.4f && (t - 0.3f) * 1.2f > engine::maths::hypot(dx / 10.0f, (dy + 10.0f * t) / 14.0f) &&
        hash(371 + i, x / 2, y / 2) < 0.5f) {
        // Opacity falls from 140 at t = 0.5 to 40 at t = 1. The value is clamped before the cast.
        return hex(0x3a2e2e, engine::saturating_cast<std::uint8_t>(std::fmin(std::fmax((1.2f - t) * 200.0f, 0.0f), 255.0f)));
    }
    if (t > 0.3f && hash(372 + i, x, y) < 0.006f) return hex(0xfff4c4);
    return std::nullopt;
}

constexpr std::uint32_t kReshapeWidth = 88, kReshapeHeight = 72;

// The tile-centred coordinates of a reshape pixel: the diamond fills rows 28 to 71.
struct Reshape {
    // l and g are the offsets right of and below the tile's centre. m is 0 at the centre and 1 on
    // the diamond's edge.
    float l, g, m;
};
Reshape reshape_at(std::uint32_t px, std::uint32_t py) {
    const float l = (static_cast<float>(px) + 0.5f) - 44.0f, g = (static_cast<float>(py) + 0.5f) - 50.0f;
    // The half-axes are 42 and 22 about (44, 50). Pixel (64, 49) has l = 20.5 and g = -0.5, so m
    // is about 0.51.
    return {l, g, std::fabs(l) / 42.0f + std::fabs(g) / 22.0f};
}

// An ember keeps its x, and rise scales how far it climbs per frame.
struct Ember {
    float x, rise;
};
constexpr Ember kEmbers[6] = {{6.918335f, 0.8698792f},   {-16.361237f, 0.6430756f}, {9.525299f, 0.86062324f},
                              {-13.298035f, 0.66752017f}, {-13.272095f, 0.6374268f}, {22.421265f, 0.63788456f}};
// These three tables are indexed by frame. From frame 3 the reach of 1 lies beyond the 0.96 cut in
// reshape_frame, so that cut alone bounds the melt.
constexpr float kMeltReach[7] = {0.35f, 0.65f, 0.9f, 1, 1, 1, 1};
constexpr float kMeltWidth[7] = {0.8f, 1.6f, 4, 99, 99, 99, 99};
constexpr std::uint8_t kMeltAlpha[7] = {255, 255, 255, 255, 190, 110, 40};

// A plus sign centred on (x, y), whose arm length alternates between frames.
struct Sparkle {
    float x, y;
    bool long_second;  // arm a2 when true, else a1
};
constexpr Sparkle kSparkles[5] = {{8.152771f, -5.361023f, true},
                                  {19.580078f, 3.7225037f, false},
                                  {7.1990967f, -10.340698f, true},
                                  {0.96969604f, 8.77301f, false},
                                  {12.5061035f, -0.074523926f, true}};
// Six unit directions 60 degrees apart, the arms of the snow crystal.
constexpr Point kBranches[6] = {{0.966389954f, 0.257080555f},  {0.260556668f, 0.965458572f},
                                {-0.705833316f, 0.708377957f}, {-0.966389954f, -0.257080615f},
                                {-0.26055637f, -0.965458632f}, {0.705833375f, -0.708377898f}};
// Indexed by frame number less 3, for frames 3 to 6.
constexpr std::uint8_t kSheetAlpha[4] = {255, 200, 120, 50};

bool on_crystal(float l, float g, float length) {
    const float gy = 1.9f * g;  // undoes the flat isometric view
    for (const Point& b : kBranches) {
        // along is the distance out on the arm and across the distance to either side of it.
        const float along = b.x * l + b.y * gy;
        const float across = std::fabs(b.y * l - b.x * gy);
        if (!(0.0f <= along && along < length)) continue;
        if (across < 1.1f) return true;
        // Side barbs start every 7 units and lean outwards. At along = 10 the remainder is 3, so
        // the barb is centred 2.7 to each side. Taking across as an absolute value gives both
        // sides, and the limit of 5 keeps the hub free of barbs.
        if (along > 5.0f && across < 5.0f && std::fabs(across - 0.9f * std::fmod(along, 7.0f)) < 1.0f) return true;
    }
    return false;
}

// Both overloads call this before they use the number, as the frame tables have seven entries and
// a larger index would read past them.
void check_frame(std::uint64_t a) { engine::ensure(a <= 6, "a reshape frame number is 0 to 6"); }

}  // namespace

std::vector<Image> bubble_frames() {
    return frame_list(8, [](std::uint32_t i) {
        // Dividing by 7 makes the eight frames cover 0 to 1 with both ends included.
        const float t = static_cast<float>(i) / 7.0f;
        return effect_frame(48, [&](float dx, float dy, std::uint32_t, std::uint32_t) { return bubble_pixel(t, dx, dy); });
    });
}

std::vector<Image> lava_burst_frames() {
    return frame_list(9, [](std::uint32_t i) {
        const float t = static_cast<float>(i) * 0.125f;
        return effect_frame(64, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return lava_burst_pixel(t, i, dx, dy, x, y);
        });
    });
}

// The frame number picks the tables and moves the embers and smoke; frame_fraction sets nothing
// but the smoke's opacity.
Image reshape_frame(std::uint64_t a, float frame_fraction) {
    check_frame(a);
    // The climb starts at 0 in frame 2 and gains 7 a frame. It is negative in frames 0 and 1,
    // where nothing reads it.
    const float c = 7.0f * (static_cast<float>(a) - 2.0f);
    const auto smoke_alpha = engine::saturating_cast<std::uint8_t>(std::fmin(std::fmax((1.2f - frame_fraction) * 180.0f, 0.0f), 255.0f));
    const auto field = [](float fx, float fy) { return value_noise(fx / 9.0f, fy / 5.0f, 382); };
    Image image = Image::blank(kReshapeWidth, kReshapeHeight);
    for (std::uint32_t py = 0; py < kReshapeHeight; ++py) {
        for (std::uint32_t px = 0; px < kReshapeWidth; ++px) {
            const Reshape p = reshape_at(px, py);
            // Embers and smoke come before the diamond's cut below because they rise above the
            // tile; placed after it, they would be clipped to the tile.
            if (a >= 2) {
                bool ember = false;
                if (a <= 5) {
                    for (const Ember& e : kEmbers) {
                        const float ey = -(e.rise * c + 2.0f);
                        ember = ember || std::fmax(std::fabs(p.l - e.x), std::fabs(p.g - ey)) < 0.8f;
                    }
                }
                if (ember) {
                    image.set(px, py, hex(0xfff4c4));
                    continue;
                }
                // The smoke's centre climbs with c: in frame 4, c is 14 and the centre lies 20
                // above the tile's centre.
                const float sx = p.l / 12.0f, sy = ((c + p.g) + 6.0f) / 9.0f;
                if (a >= 4 && sx * sx + sy * sy < 1.0f && hash(381 + static_cast<std::uint32_t>(a), px / 2, py / 2) < 0.45f) {
                    image.set(px, py, hex(0x3a2e2e, smoke_alpha));
                    continue;
                }
            }
            if (p.m > 0.96f) continue;
            // The offset of 100 keeps the coordinates positive, since l goes down to -43.5 and g
            // to -49.5.
            const float u = contour(field, p.l + 100.0f, p.g + 100.0f);
            if (p.m > kMeltReach[a] || u > kMeltWidth[a]) continue;
            Rgba colour;
            // Frame 3 has a bright core along the contours and later frames are one flat colour.
            // Frames 0 to 2 have a lighter core over the inner 40% of the line's width, 1.6 of 4
            // in frame 2.
            if (a == 3) colour = u < 1.5f ? hex(0xfff4c4) : hex(0xf8ae52);
            else if (a >= 4) colour = hex(0xf8ae52);
            else colour = u < 0.4f * kMeltWidth[a] ? hex(0xf8ae52) : hex(0xe67c34);
            colour[3] = kMeltAlpha[a];
            image.set(px, py, colour);
        }
    }
    return image;
}

Image reshape_frame(std::uint64_t a) {
    check_frame(a);
    // The two arm lengths swap with each frame, so the sparkles twinkle in two alternating groups.
    const float a1 = a % 2 == 1 ? 3.0f : 1.5f, a2 = a % 2 == 1 ? 1.5f : 3.0f;
    const float length = a == 0 ? 10.0f : (a == 1 ? 22.0f : 36.0f);
    Image image = Image::blank(kReshapeWidth, kReshapeHeight);
    for (std::uint32_t py = 0; py < kReshapeHeight; ++py) {
        for (std::uint32_t px = 0; px < kReshapeWidth; ++px) {
            const Reshape p = reshape_at(px, py);
            // Sparkles are tested first so that they lie on top of the sheet and the crystal.
            if (a >= 3 && a <= 5) {
                bool sparkle = false;
                for (const Sparkle& s : kSparkles) {
                    const float arm = s.long_second ? a2 : a1;
                    sparkle = sparkle || (std::fabs(p.l - s.x) < 0.6f && std::fabs(p.g - s.y) < arm) ||
                              (std::fabs(p.g - s.y) < 0.6f && std::fabs(p.l - s.x) < arm);
                }
                if (sparkle) {
                    image.set(px, py, hex(0xfafdff));
                    continue;
                }
            }
            if (p.m > 0.96f) continue;
            const bool crystal = on_crystal(p.l, p.g, length);
            // From frame 3 the whole diamond is covered, with the crystal drawn into it, and the
            // sheet fades from 255 to 50 by the table.
            if (a >= 3) {
                Rgba colour = crystal ? hex(0xe8f4fc) : (hash(385, px, py) < 0.3f ? hex(0xd6e8f4) : hex(0xbedef0));
                colour[3] = kSheetAlpha[a - 3];
                image.set(px, py, colour);
                continue;
            }
            // Frost creeps in from the rim; inside it only the crystal shows.
            const bool rim = p.m > 1.0f - 0.12f * (static_cast<float>(a) + 1.0f);
            // The rim begins at m above 0.88, 0.76 and 0.64 in frames 0, 1 and 2, and the noise
            // breaks it into patches.
            if (crystal || (rim && value_noise(static_cast<float>(px) / 3.0f, static_cast<float>(py) / 3.0f, 384) > 0.4f)) {
                image.set(px, py, hex(0xe8f4fc));
            }
        }
    }
    return image;
}

std::vector<Image> melt_frames() {
    return frame_list(7, [](std::uint32_t a) { return reshape_frame(a, static_cast<float>(a) / 6.0f); });
}

std::vector<Image> glaze_frames() {
    // The single argument selects the glazing overload; adding a fraction would draw the melt
    // instead.
    return frame_list(7, [](std::uint32_t a) { return reshape_frame(std::uint64_t{a}); });
}

}  // namespace zorv_art::stream
