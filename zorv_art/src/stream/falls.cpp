/*
 * Paints streams on a cliff face: the fall, the cave mouth it pours from, the splash, and the ring
 * around something wading. Kinds 2, 3 and 4 have their own rules for lava, ice and a dark fall,
 * and any other kind is water coloured by biome. Fall and source frames turn the frame number into
 * a Flow and convert each pixel to f along the sloping edge and g away from it. The colour rules
 * then work in f and g, so one set of rules serves both slopes. An empty result leaves the pixel
 * transparent.
 */
#include <cmath>

#include "engine/maths.hpp"
#include "stream/palettes.hpp"
#include "terrain/paint.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/stream.hpp"

namespace zorv_art::stream {

using paint::hash;
using paint::hex;
using paint::hex3;

namespace {

constexpr Rgb kIceLight[] = {hex3(0x466ea0), hex3(0x608cb8), hex3(0x86b2d4)};
constexpr Rgb kSnowLight[] = {hex3(0xaab6d0), hex3(0xbec8de), hex3(0xd2daea)};
constexpr Rgb kAbyssDark[] = {hex3(0x0a0712), hex3(0x0e0a19), hex3(0x130d21)};

// ramp shades the cave's inside by dithering, and rim outlines its arch.
struct Cave {
    Rgb ramp[3];
    Rgba rim;
};
// Indexed by biome; source_pixel uses entry 0 for a biome of 4 or more.
constexpr Cave kCaves[4] = {
    {{hex3(0x12100e), hex3(0x1e1a16), hex3(0x2c261e)}, hex(0x281e18)},
    {{hex3(0x141014), hex3(0x341816), hex3(0x682a1a)}, hex(0x141218)},
    {{hex3(0x101628), hex3(0x1a2640), hex3(0x283a5a)}, hex(0x1a2442)},
    {{hex3(0x12100e), hex3(0x1e1a16), hex3(0x2c261e)}, hex(0x281e18)},
};

float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

// Along the cliff's top edge: 0 at column 1, 1 at column 43.
float across(std::uint32_t px) { return ((static_cast<float>(px) + 0.5f) - 1.0f) / 42.0f; }
// The edge drops 22 rows over the tile, and side picks the direction. At f = 0.25 it is 16.5 for
// side 0 and 5.5 otherwise.
float edge_top(float f, std::uint8_t side) { return 22.0f * (side != 0 ? f : 1.0f - f); }

// Samples two noise layers, each shifted by its own phase, and lets the flow blend them.
// Subtracting the phase moves the pattern towards growing along, so callers must pass a value that
// grows downstream.
float blend_noise(const Flow& flow, float along, float across_term, std::uint32_t s0, std::uint32_t s1) {
    return flow.blend(value_noise(3.0f * (along - 0.6f * flow.p0), across_term, s0),
                      value_noise(3.0f * (along - 0.6f * flow.p1), across_term, s1));
}

std::optional<Rgba> fall_pixel(std::uint8_t biome, std::uint8_t kind, std::uint32_t i, const Flow& flow,
                               std::uint32_t px, std::uint32_t py, float f, float g) {
    // The flow noises of lava and water, asked for only where a rule reads them.
    const auto v = [&] { return blend_noise(flow, g / 24.0f, (f + f) * 7.0f, 380, 381); };
    // Compared with v, this noise is longer down the fall and finer across it, which gives thin
    // streaks.
    const auto m = [&] { return blend_noise(flow, g / 40.0f, (f * 5.0f) * 7.0f, 390, 391); };
    if (kind == 2) {
        if (g < 2.0f) return hex(0xfcd87a);
        if (g > 54.0f) {  // the foot, where the fall breaks up
            // The frame number is part of the seed, so the broken foot changes with each frame.
            if (hash(395 + i, px, py) < 0.5f) return hex(0xfcd87a);
            return std::nullopt;
        }
        // Streaks are tested before v is asked for, which spares the second pair of noise samples
        // on those pixels.
        if (m() > 0.7f) return hex(0xfcd87a);
        const float flow_v = v();
        if (flow_v > 0.68f) return dithered(kCrust, 0.6f, px, py);
        // A flow value of 0.5 gives a dither level of 0.35 + 0.6 * 0.2 = 0.47.
        return dithered(kLava, 0.35f + 0.6f * (flow_v - 0.3f), px, py);
    }
    if (kind == 3) return icefall_color(px, py, g, flow.s);
    if (kind == 4) {
        if (g < 1.5f) return hex(0xa870f4);
        if (g < 3.0f) return hex(0x1a1626);
        // Opaque down to g = 42, then fading to 0 at g = 64; at g = 53 the alpha is 127.
        const auto alpha = engine::saturating_cast<std::uint8_t>(255.0f * clamp01((g - 42.0f) / -22.0f + 1.0f));
        // Where the fall is faintest, a checkerboard of pixels is dropped as well.
        if (alpha <= 59 && (px + py) % 2 == 0) return std::nullopt;
        Rgba c = dithered(kAbyssDark, 0.5f + (g * 0.3f) / 64.0f, px, py);
        if (px % 4 == 1) {
            const std::uint32_t column = px / 4;
            // Each chosen column has a speck that starts at its own offset and moves down with the
            // flow, starting over when the sum passes a whole number. Its path of 72 is longer
            // than the fall's 64, so it is out of sight for part of the way.
            const float q = hash(802, column, 0) + flow.s;
            if (hash(802, column, 1) < 0.6f && std::fabs(g - (q - std::trunc(q)) * 72.0f) < 1.0f) {
                c = hash(802, column, 2) < 0.3f ? hex(0x287884) : hex(0x603c9e);
            }
        }
        // Set after the speck's colour is chosen, so that specks fade out with the fall around
        // them.
        c[3] = alpha;
        return c;
    }
    const WaterColours w = water_colours(biome);
    if (g < 2.0f) return w.bright;
    if (g > 54.0f) {
        // The share of pixels lost grows with depth, from none at g = 54 to all of them near 64,
        // so the water frays out instead of ending in a line.
        if (hash(396 + i, px, py) > (g - 54.0f) / 10.0f) return w.bright;
        return std::nullopt;
    }
    if (m() > 0.68f) return w.bright;
    const float flow_v = v();
    if (flow_v > 0.62f) return w.pale;
    return dithered(w.palette, 0.45f + 0.5f * (flow_v - 0.3f), px, py);
}

std::optional<Rgba> source_pixel(std::uint8_t biome, std::uint8_t kind, std::uint8_t side, const Flow& flow,
                                 std::uint32_t px, std::uint32_t py) {
    const float f = across(px);
    // Here g counts upwards from the sloping base. For side 0 the base is near row 46 at the left
    // and row 68 at the right.
    const float g = (68.0f - edge_top(f, side)) - (static_cast<float>(py) + 0.5f);
    const float xc = (f - 0.5f) / 0.42f;
    // The mouth is half an ellipse, 17 high in the middle and 0 where xc reaches 1 or -1.
    const float hw = 17.0f * std::sqrt(std::fmax(1.0f - xc * xc, 0.0f));
    // The margins of 0.08 and 1.5 leave room for the rim. The test on xc also drops the outermost
    // columns, where f is outside 0 to 1.
    if (g < 0.0f || std::fabs(xc) > 1.08f || g > hw + 1.5f) return std::nullopt;
    const Cave& cave = kCaves[biome < 4 ? biome : 0];
    if (std::fabs(xc) > 1.0f || g > hw) return cave.rim;
    // g grows upwards here, so the divisor is negative: the pattern still runs down towards the
    // fall.
    const float n = blend_noise(flow, g / -12.0f, (f + f) * 7.0f, 410, 411);
    // The stream's surface ripples between 5 and 7 above the base for noise of 0 to 1.
    const float level = 2.0f * n + 5.0f;
    if (g >= level) {
        // The dark cave above the outflow glows over lava.
        const float q = (g - level) / std::fmax(hw - level, 1.0f);
        // q is 0 at the stream's surface and 1 at the arch, so the light fades upwards. The
        // divisor is kept at 1 or more because the arch comes down to the stream at the sides.
        return dithered(cave.ramp, (1.0f - q) * (kind == 2 ? 0.9f : 0.55f), px, py);
    }
    if (kind == 2) {
        if (g >= level - 1.0f) return hex(0xfcd87a);
        if (n > 0.66f) return dithered(kCrust, 0.5f, px, py);
        return dithered(kLava, 0.45f + 0.6f * (n - 0.3f), px, py);
    }
    if (kind == 3) {
        if (g >= level - 1.0f) return hex(0xe8eef8);
        // Hashing the column alone makes pale upright streaks that stand still from frame to
        // frame.
        if (hash(411, px, 0) < 0.3f) return hex(0xbedef0);
        return dithered(kIceLight, g / level + 0.3f, px, py);
    }
    const WaterColours w = water_colours(biome);
    if (g < 1.5f || g >= level - 1.0f) return w.bright;
    if (n > 0.62f) return w.pale;
    return dithered(w.palette, 0.35f + 0.5f * (n - 0.3f), px, py);
}

}  // namespace

// g is the distance below the cliff's edge and s the phase that moves the glints. The icicles are
// three pixels wide, and the snow at the foot is tested before the icicles' ends because it also
// lies below them.
std::optional<Rgba> icefall_color(std::uint32_t x, std::uint32_t y, float g, float s) {
    if (g < 2.0f) return hex(0xe8eef8);
    // The snow's top varies from 53 to 56 in steps two pixels wide.
    const float foot = 53.0f + 3.0f * hash(700, x / 2, 1);
    if (g > foot) return g < foot + 1.0f ? hex(0xe8eef8) : dithered(kSnowLight, 0.6f * hash(702, x, y), x, y);
    const std::uint32_t c = x / 3, m = x % 3;
    // Each icicle has its own end, between 38 and 50. From there to the foot the pixel is empty,
    // except for a drip in the middle column.
    const float end = 50.0f - 12.0f * hash(700, c, 0);
    if (g > end) {
        if (m == 1 && (g - end) / 5.0f < 1.0f) return hex(0x86b2d4);  // a drip below the icicle's end
        return std::nullopt;
    }
    if (m == 0 && hash(700, c, 3) < 0.4f) {
        const float q = s + hash(700, c, 2);
        // A glint runs from g = -5 to 63, so it enters from above the edge. z is 0 at its head and
        // negative above it, which puts the dimmer tail behind the movement.
        const float z = g - ((q - std::trunc(q)) * 68.0f - 5.0f);
        if (std::fabs(z) < 1.0f) return hex(0xfafdff);
        if (-4.0f <= z && z < -1.0f) return hex(0xbedef0);
    }
    // With noise and hash both at 0.5 the level is 0.32 + 0.15 = 0.47, and 0.69 in an icicle's
    // first column, which gives it a lit side.
    const float t = ((0.3f * (value_noise(static_cast<float>(x) / 1.5f, g / 9.0f, 701) - 0.5f) + 0.32f) +
                     0.3f * hash(700, c, 4)) +
                    (m == 0 ? 0.22f : 0.0f);
    return dithered(kIce, t, x, y);
}

Image fall_frame(std::uint8_t biome, std::uint8_t kind, std::uint8_t side, std::uint32_t i) {
    // Twelve frames take the phases 0 to 11/12. The phase 1 is left out, so the cycle's end is not
    // drawn as well as its start.
    const Flow flow = Flow::at(static_cast<float>(i) / 12.0f);
    // The slope of 22 and the drop of 64 need 86 rows, which fit in the 90.
    Image image = Image::blank(44, 90);
    for (std::uint32_t py = 0; py < 90; ++py) {
        for (std::uint32_t px = 0; px < 44; ++px) {
            const float f = across(px);
            // Drops columns 0 and 43, whose centres lie just outside the edge.
            if (!(0.0f <= f && f <= 1.0f)) continue;
            const float g = (static_cast<float>(py) + 0.5f) - edge_top(f, side);
            if (g < 0.0f || g > 64.0f) continue;
            std::optional<Rgba> c = fall_pixel(biome, kind, i, flow, px, py, f, g);
            if (!c) continue;
            // One side is darkened so that the two cliff faces differ in light.
            if (side == 1) *c = paint::shaded(*c, 0.84f);
            image.set(px, py, *c);
        }
    }
    return image;
}

std::vector<Image> fall_frames(std::uint8_t biome, std::uint8_t kind, std::uint8_t side) {
    return frame_list(12, [&](std::uint32_t i) { return fall_frame(biome, kind, side, i); });
}

std::vector<Image> source_frames(std::uint8_t biome, std::uint8_t kind, std::uint8_t side) {
    return frame_list(12, [&](std::uint32_t i) {
        const Flow flow = Flow::at(static_cast<float>(i) / 12.0f);
        Image image = Image::blank(44, 68);
        for (std::uint32_t py = 0; py < 68; ++py)
            for (std::uint32_t px = 0; px < 44; ++px)
                if (const auto c = source_pixel(biome, kind, side, flow, px, py)) image.set(px, py, *c);
        return image;
    });
}

std::vector<Image> splash_frames() {
    return frame_list(8, [](std::uint32_t i) {
        const float t = static_cast<float>(i) / 7.0f;
        const float k = 2.0f * t - 0.6f;
        // The column is highest at t = 0.3, where its top is 11 - 26 = -15, and is back at its
        // base of 11 by t = 0.8.
        const float top = 11.0f - 26.0f * std::fmax(1.0f - k * k, 0.0f);
        return effect_frame(64, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) -> std::optional<Rgba> {
            const bool column = std::fabs(dx) < 5.0f - 3.0f * t && dy < 11.0f && dy > top && i < 6;
            // An ellipse around the column's foot at dy = 11 that widens from 35% to 100% of 26 by
            // 11. The hash test thins it out as it grows.
            const bool ring = std::fabs(engine::maths::hypot(dx / 26.0f, dy / 11.0f - 1.0f) - (0.65f * t + 0.35f)) < 0.08f &&
                              0.8f - 0.6f * t > hash(360, x / 2, y);
            // The share of droplet cells shrinks from 5% to nothing in the last frame. A droplet
            // shows only outside the column and within a radius that grows from 10 to 28.
            if ((1.0f - t) * 0.05f > hash(361, x / 3, (3 * i + y) / 3)) {  // droplets fall a cell per frame
                if (column) return dx < 0.0f ? hex(0xf0fcf6) : hex(0xceeade);
                if (engine::maths::hypot(dx, dy - 4.0f) < 18.0f * t + 10.0f) return hex(0x9cd8de);
                if (ring) return hex(0xceeade);
                return std::nullopt;
            }
            if (column) return dx < 0.0f ? hex(0xf0fcf6) : hex(0xceeade);
            if (ring) return hex(0xceeade);
            return std::nullopt;
        });
    });
}

Image wade_image(std::uint8_t biome) {
    const WaterColours w = water_colours(biome);
    Image image = Image::blank(60, 24);
    for (std::uint32_t py = 0; py < 24; ++py) {
        for (std::uint32_t px = 0; px < 60; ++px) {
            // h and a run from -1 to 1 over the image, so the ring is an ellipse that fills the 60
            // by 24 canvas.
            const float h = ((static_cast<float>(py) + 0.5f) - 12.0f) / 12.0f;
            const float a = ((static_cast<float>(px) + 0.5f) - 30.0f) / 30.0f;
            const float m = std::sqrt(a * a + h * h);
            if (m > 1.0f) continue;
            // The rim goes all the way round, but the water inside starts at h = -0.2. Row 9 has h
            // of about -0.21 and stays open, while row 10 is filled.
            if (m > 0.82f) image.set(px, py, hash(351, px / 2, py) < 0.7f ? w.bright : w.pale);
            else if (h >= -0.2f) image.set(px, py, dithered(w.palette, 0.62f + 0.25f * h, px, py));
        }
    }
    return image;
}

}  // namespace zorv_art::stream
