// The shard, phase rift, abyss fall, lurker implosion, shade dissolving, crystal shatter and
// shardback shatter.

#include <array>
#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

namespace {

// The pixel answers, hashes and helpers every creature animation shares.
using namespace kit;


// A piece at a point, with an angle's sine and cosine or a tag of its own.
struct Piece {
    // Offsets are in the space its pixel function compares them in. For the phase rift and abyss
    // fall, y is already doubled and is matched against 2 * dy; for the lurker it is measured from
    // the belly.
    float x = 0, y = 0, sin = 0, cos = 0;
    // The index the piece was made with. Pixel functions take it modulo 2 or 3 to vary colour or
    // glint, so a piece keeps its look from frame to frame.
    std::uint32_t k = 0;
};

// Shard

struct Diamond {
    Point centre;
    float rx, ry;
    bool glint;
};

// Measures |x| / rx + |y| / ry, which is 1 on the diamond's outline. The band above 0.72 becomes
// ink, so with rx = 8.5 the rim starts 6.12 from the centre along the x axis.
Pixel diamond(const Diamond& d, float dx, float dy) {
    const float ax = std::fabs(dx - d.centre.x), ay = std::fabs(dy - d.centre.y);
    const float e = ax / d.rx + ay / d.ry;
    // Written as a negated test so that a NaN also counts as outside.
    if (!(e <= 1.0f)) return std::nullopt;
    if (e > 0.72f) return kit::ink();
    if (d.glint && ax < 2.55f && ay < 0.7f) return hot_white();
    return accent(dy - d.centre.y < 0.0f ? 255 : 196);
}

// Even and odd frames swap two poses: s1 is -0.4 or 0.4, s2 is -6.6 or -7.4 and s3 is 6.6 or 7.4.
// The small shards thus close in and spread out around the big one.
Pixel shard_pixel(std::uint32_t i, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float odd = fx(i & 1u);
    const float s1 = (odd - 0.5f) * 0.8f;
    const float s2 = ((1.0f - odd) - 0.5f) * 0.8f - 7.0f;
    const float s3 = s1 + 7.0f;
    // Adding 3 * i to x makes the noise slide three pixels towards negative x each frame, so the
    // trails seem to stream backwards.
    const float o = lattice_hash(807, static_cast<std::int32_t>(3 * i + x), static_cast<std::int32_t>(y));
    const Diamond shards[3] = {{{5, s1}, 8.5f, 3.74f, true}, {{-3, s2}, 6, 2.64f, false}, {{-2, s3}, 6, 2.64f, false}};
    // Each trail starts at its diamond's rear tip, centre x minus rx: 5 - 8.5 = -3.5, -3 - 6 = -9
    // and -2 - 6 = -8. Change these together with the diamonds.
    const float trail_from[3] = {-3.5f, -9.0f, -8.0f};
    for (std::size_t k = 0; k < 3; ++k) {
        if (const Pixel p = diamond(shards[k], dx, dy)) return p;
        const float m = trail_from[k] - dx;
        // The noise must beat m / 9, so the trail thins with distance: halfway along, at m = 4.5,
        // o has to exceed 0.5.
        if (m >= 0.0f && m < 9.0f && std::fabs(dy - shards[k].centre.y) < 0.9f && o > m / 9.0f) return accent(255, 170);
    }
    return std::nullopt;
}

// Phase rift

constexpr float kRiftOpen[8] = {0.25f, 0.65f, 0.95f, 1, 1, 0.9f, 0.55f, 0.15f};

// Tests run from the hole outwards and the first hit wins: rim bands, swirl, flash, then sparks.
// Doubling dy turns circles into ellipses half as tall as they are wide, so a fully open rift
// reaches 22 sideways and 11 up and down.
Pixel phase_rift_pixel(std::uint32_t i, float a, float t, const std::vector<Piece>& sparks, float dx, float dy,
                       std::uint32_t x, std::uint32_t y) {
    const float r = kit::length(dx, 2.0f * dy);
    const float big = 22.0f * a;
    if (r < big) {
        if (r > big - 2.0f) return accent(255);
        if (r > big - 4.0f) return accent(176);
        // Only every other pixel of this band is lit; the rest fall through to the swirl, which
        // blends the rim into the hole.
        if (r > big - 6.0f && (x + y) % 2 == 0) return accent(112);
        // The angle term spans two periods per turn, giving two arms, and 0.25 * r winds them once
        // every 4 units of radius. As t goes from 0 to 1 the phase advances two whole periods.
        const float s = (engine::maths::atan2(2.0f * dy, dx) / -kit::kTau) * 2.0f + 0.25f * r + 2.0f * t;
        float f = std::fmod(s, 1.0f);
        // fmod keeps the sign of s, so -0.3 has to become 0.7 before it is compared with the arm
        // width.
        if (f < 0.0f) f += 1.0f;
        return body(f < 0.18f && r > 3.0f ? kVoid[1] : kAbyss);
    }
    // The opening test drops frames 0 and 7, at 0.25 and 0.15, and i < 6 drops frame 6 at 0.55.
    // The white edge therefore shows in frames 1 to 5.
    if (a > 0.5f && r < big + 1.5f && i < 6) return hot_white();
    for (const Piece& p : sparks) {
        if (std::fmax(std::fabs(dx - p.x), std::fabs(2.0f * dy - p.y)) < 1.6f) {
            if (p.k % 3 == 0) return accent(255);
            return body(p.k % 3 == 1 ? kViolet : kTeal);
        }
    }
    return std::nullopt;
}

// Abyss fall

std::optional<Rgba> abyss_fall_pixel(float big, std::uint8_t a, const std::vector<Piece>& motes, float dx, float dy) {
    // The hole itself is drawn opaque; only the motes take the fading alpha a.
    const float r = kit::length(dx, 2.0f * dy);
    if (r < big) return r > big - 2.0f ? Rgba{0x60, 0x3c, 0x9e, 255} : rgba(kAbyss, 255);
    for (const Piece& p : motes) {
        if (std::fmax(std::fabs(dx - p.x), std::fabs(2.0f * dy - p.y)) < 1.4f) return rgba(p.k % 3 == 0 ? kTeal : kViolet, a);
    }
    return std::nullopt;
}

// Lurker implode

constexpr Point kBelly = {0, 15.75f};
// Offset from the belly to the middle of the back. It is scaled by k below, so the body slides
// into the belly while it shrinks.
constexpr Point kToBack = {0, -8.0625f};
constexpr Point kBodyRadii = {25.53125f, 16.125f};

// The body's scale k is 1 in frame 0 and 0.3 in frame 3, and is held at 0 from frame 5 on, where
// the white core and the ring take over.
Pixel lurker_implode_pixel(std::uint32_t i, float t, const std::vector<Piece>& sparks, float dx, float dy) {
    const float px = dx - kBelly.x, py = dy - kBelly.y;
    const float k = std::fmax(1.0f - 1.4f * t, 0.0f);
    // The floor of 0.01 keeps the division defined once k reaches 0.
    const float qx = (px - k * kToBack.x) / std::fmax(k * kBodyRadii.x, 0.01f);
    const float qy = (py - k * kToBack.y) / std::fmax(k * kBodyRadii.y, 0.01f);
    const float l = kit::length(qx, qy);
    if (l < 1.0f) {
        // Keeps the rim about 1.5 units thick as the body shrinks. When 16.125 * k falls to 1.5 or
        // less the fraction becomes 1 and the whole body is rim, as in frame 4, where k is about
        // 0.067.
        if (l > 1.0f - 1.5f / std::fmax(16.125f * k, 1.5f)) return accent(176);
        return body(qx + qy < -0.3f ? kVoid[2] : kVoid[1]);
    }
    // The frame test comes first because i is unsigned and i - 4 would wrap in earlier frames. The
    // radius is 3.5, then 2.
    if ((i == 4 || i == 5) && kit::length(px, py) < 3.5f - 1.5f * fx(i - 4)) return hot_white();
    if (i >= 5) {
        // The ring's radius is about 7.7 in frame 5 and 16 in frame 6.
        const float ring = ((t - 0.8f) * 10.0f) / 0.2f + 6.0f;
        if (std::fabs(engine::maths::hypot(px, 1.6f * py) - ring) < 1.0f) return accent(255, 150);
    }
    for (const Piece& p : sparks) {
        if (std::fmax(std::fabs(px - p.x), std::fabs(py - p.y)) < 0.9f) {
            if (i == 6) return std::nullopt;
            return accent(255);
        }
    }
    return std::nullopt;
}

// Shade dissolve

constexpr Point kHood = {0, -11.125f}, kHoodRadii = {9.40625f, 10.078125f};
// A segment is a start and an extent, not two end points, hence the subtraction.
constexpr kit::Segment kHoodTip = {{0, -15.15625f}, {-3.359375f, -25.90625f - -15.15625f}};
constexpr Point kEyes[2] = {{-2.015625f, -8.4375f}, {3.359375f, -8.4375f}};
constexpr Point kFace = {0.671875f, -8.4375f}, kFaceRadii = {5.7109375f, 6.046875f};
// kBottom - kHeight is -25.90625, the y of the hood tip's end, so the height fraction runs from 0
// at the hem to 1 there.
constexpr float kBottom = 26.5f, kHeight = 52.40625f;

// The shade's silhouette and how far it has dissolved. The pixel function asks it about
// neighbouring points too, so outline and lighting follow the eroded shape instead of the whole
// one.
struct Figure {
    std::array<kit::Segment, 4> arms;
    float t;

    bool on(float px, float py) const {
        if (kit::length((px - kHood.x) / kHoodRadii.x, (py - kHood.y) / kHoodRadii.y) < 1.0f) return true;
        if (kit::distance(kHoodTip, px, py) < 3.0f) return true;
        // The robe is a trapezoid: v runs from 0 at y = -5.75, where the half width is 6.71875, to
        // 1 at y = 26.5, where it is 14.78125.
        const float v = (py + 5.75f) / (26.5f + 5.75f);
        if (v >= 0.0f && v < 1.0f && std::fabs(px) < v * (14.78125f - 6.71875f) + 6.71875f) return true;
        for (const kit::Segment& s : arms) {
            if (kit::distance(s, px, py) < 3.0f) return true;
        }
        return false;
    }

    // Whether a point of the figure still stands, for the height h of the pixel being drawn.
    bool covers(float px, float py, float h) const {
        // The threshold climbs with t, so the hem goes first and the hood last, with noise making
        // the front ragged. At t = 1 even h = 1 with noise at 1 gives 1.05, short of 1.15.
        return on(px, py) && 0.75f * h + 0.3f * value_noise(px / 2.5f, py / 2.5f, 804) > 1.15f * t;
    }
};

// The eyes come first and ignore the figure's cover, so they stay through frame 4 even where the
// hood has gone, turning white in that frame. Their bars slope by 0.3 in opposite directions, with
// the inner ends lower.
Pixel shade_dissolve_pixel(std::uint32_t i, float t, const Figure& fig, const std::vector<Piece>& motes, float dx, float dy) {
    if (i <= 4) {
        const float e1 = dx - kEyes[0].x, e2 = dx - kEyes[1].x;
        if ((std::fabs(e1) < 2.0f && std::fabs((dy - kEyes[0].y) - 0.3f * e1) < 0.9f) ||
            (std::fabs(e2) < 2.0f && std::fabs((dy - kEyes[1].y) + 0.3f * e2) < 0.9f))
            return i <= 3 ? accent(255) : hot_white();
    }
    const float h = (kBottom - dy) / kHeight;
    if (fig.covers(dx, dy, h)) {
        // Neighbours are tested with this pixel's own h, so the outline reflects shape and noise,
        // not the small change in height between rows.
        const bool edge = !(fig.covers(dx + 1.0f, dy, h) && fig.covers(dx - 1.0f, dy, h) && fig.covers(dx, dy + 1.0f, h) &&
                            fig.covers(dx, dy - 1.0f, h));
        const bool face = kit::length((dx - kFace.x) / kFaceRadii.x, (dy - kFace.y) / kFaceRadii.y) < 1.0f;
        if (edge || face) return kit::ink();
        if (std::fabs(dx) < 0.8f && dy > 0.96875f) return accent(176);
        // A pixel is lit when the point two units to its left or two above it is gone, which puts
        // the light at the upper left.
        const bool lit = !(fig.covers(dx - 2.0f, dy, h) && fig.covers(dx, dy - 2.0f, h));
        return lit ? accent(176) : body(kVoid[1]);
    }
    for (const Piece& m : motes) {
        if (std::fmax(std::fabs(dx - m.x), std::fabs(dy - m.y)) < 1.1f) {
            if (m.k % 3 == 0) return accent(255, 230);
            return body(m.y > dy && m.x > dx ? kVoid[3] : kVoid[0]);
        }
    }
    // The pool under the figure shrinks with 1 - t. At t = 1 the radii are 0, the quotients are
    // infinite or NaN and q < 1 fails, so the last frame has no pool.
    const float qx = dx / ((1.0f - t) * 19.0f), qy = (dy - 29.1875f) / ((1.0f - t) * 3.4f);
    const float q = kit::length(qx, qy);
    if (q < 1.0f) return q > 0.8f ? accent(112) : body(kAbyss);
    return std::nullopt;
}

// Crystal shatter

std::optional<Rgba> crystal_shatter_pixel(std::uint32_t i, float t, std::uint8_t a, const std::vector<Piece>& shards,
                                          float size, const std::vector<Piece>& sparkles, float dx, float dy,
                                          std::uint32_t x, std::uint32_t y) {
    // The first frame's flash is tested before the shards and so hides any that lie beneath it.
    if (i == 0) {
        const float e = engine::maths::hypot(dx, 0.8f * dy);
        if (e < 9.0f) return e < 5.0f ? Rgba{0xf8, 0xfc, 0xf0, 255} : Rgba{0xec, 0x60, 0xd0, 255};
    }
    for (const Piece& s : shards) {
        const float ex = dx - s.x, ey = dy - s.y;
        // Moves the offset into the shard's own turned axes. The facet split at u = 0 then turns
        // with the shard.
        const float u = ex * s.cos - ey * s.sin, v = ex * s.sin + ey * s.cos;
        if (std::fabs(u) / (0.5f * size) + std::fabs(v) / size < 1.0f)
            return u < 0.0f ? Rgba{0x6c, 0x64, 0x86, a} : Rgba{0x26, 0x21, 0x36, a};
    }
    for (const Piece& s : sparkles) {
        if (std::fabs(dx - s.x) < 0.8f && std::fabs(dy - s.y) < 0.8f)
            return s.k % 2 == 0 ? Rgba{0xff, 0xc8, 0xf0, a} : Rgba{0xc4, 0xff, 0xf6, a};
    }
    // The speckle hash ignores the frame and stays put, while the noise seed 772 + i changes the
    // clumps each frame. The cloud's reach grows from 8 towards 22.
    if (i >= 1 && hash_at(773, x, y) < 0.4f && engine::maths::hypot(dx, 1.5f * dy) < 14.0f * t + 8.0f &&
        value_noise(fx(x) / 3.0f, fx(y) / 3.0f, 772 + i) > 0.55f)
        return Rgba{0x60, 0x46, 0x8c, kit::scaled(0.5f, a)};
    return std::nullopt;
}

// Shardback shatter

Pixel shardback_shatter_pixel(std::uint32_t i, float t, const std::vector<Piece>& shards, float half_x, float half_y,
                              const std::vector<Piece>& sparks, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    // Draw order is flash, flying shards, sparks and then the crumbling shell, so the pieces pass
    // in front of the body.
    if (i == 0 && kit::length(dx, dy + 8.4375f) < 5.0f) return hot_white();
    for (const Piece& s : shards) {
        const float ex = dx - s.x, ey = dy - s.y;
        // A shard lies within half_x of its centre whichever way it turns.
        if (std::fabs(ex) > half_x + 1.0f || std::fabs(ey) > half_x + 1.0f) continue;
        const float u = ex * s.cos - ey * s.sin, v = ex * s.sin + ey * s.cos;
        const float d = std::fabs(u) / half_x + std::fabs(v) / half_y;
        if (!(d <= 1.0f)) continue;
        if (d > 0.72f) return kit::ink();
        if (std::fabs(u) < 0.3f * half_x && s.k % 3 == 0 && std::fabs(v) < 0.7f) return hot_white();
        return accent(v < 0.0f ? 255 : 196);
    }
    for (const Piece& s : sparks) {
        if (std::fmax(std::fabs(dx - s.x), std::fabs(dy - s.y)) < 0.8f) return i == 1 ? hot_white() : accent(255);
    }
    if (dy < 19.78125f) {
        // The shell sinks to 65% of its height by the last frame. 26.875 is 40 * 0.671875, and the
        // 40 and 26 are the radii of the dome in shardback_parts, so the shatter starts from the
        // creature's outline.
        const float qx = dx / 26.875f, qy = (dy - 15.75f) / (((1.0f - 0.35f * t) * 26.0f) * 0.671875f);
        const float q = kit::length(qx, qy);
        // The hash does not depend on the frame, so a pixel lost to it stays lost. Halfway
        // through, t * t = 0.25 and the pixels with hashes up to 0.25 are gone.
        if (q < 1.0f && hash_at(809, x, y) > t * t) {
            if (dy > 18.78125f || q > 0.9f) return kit::ink();
            return body(qx + qy < -0.5f ? kVoid[2] : kVoid[1]);
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<Layers> shard_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 4; ++i)
        frames.push_back(effect_layers(32, [i](float dx, float dy, std::uint32_t x, std::uint32_t y) { return shard_pixel(i, dx, dy, x, y); }));
    return frames;
}

std::vector<Layers> phase_rift_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const float a = kRiftOpen[i], t = fx(i) / 7.0f;
        const float big = 22.0f * a;
        std::vector<Piece> sparks;
        for (std::uint32_t k = 0; k < 18; ++k) {
            // Sparks start 26 to 36 out and are drawn in to the rift's edge. With both hashes at
            // 0.5 in frame 0, rho0 is 31, v is 0.25 and big is 5.5, so rho is 24.625.
            const float rho0 = hash(803, k, 0) * 10.0f + 26.0f;
            const float v = std::fmin(hash(803, k, 1) * 0.5f + t, 1.0f);
            const float rho = (1.0f - v) * (rho0 - big) + big;
            // A spark that has come within 1 of the edge is swallowed and left out.
            if (!(rho > big + 1.0f)) continue;
            const float theta = (fx(k) / 18.0f) * kit::kTau + 3.5f * v;
            sparks.push_back({rho * engine::maths::cos(theta), rho * engine::maths::sin(theta), 0, 0, k});
        }
        // The lambda borrows the loop's locals by reference, so it must not be called after this
        // iteration ends.
        frames.push_back(effect_layers(68, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return phase_rift_pixel(i, a, t, sparks, dx, dy, x, y);
        }));
    }
    return frames;
}

std::vector<Image> abyss_fall_frames() {
    return frame_list(8, [](std::uint32_t i) {
        const float t = fx(i) / 7.0f;
        const std::uint8_t a = engine::saturating_cast<std::uint8_t>((1.0f - 0.6f * t) * 255.0f);
        // The hole opens and closes along half a sine. No frame falls on t = 0.5, so the widest
        // ones, 3 and 4, reach about 13.65 instead of 14.
        const float big = engine::maths::sin(kPi * t) * 14.0f;
        std::vector<Piece> motes;
        for (std::uint32_t k = 0; k < 16; ++k) {
            // The mote's own distance fades with 1 - t, leaving just the hole's radius, so all
            // motes end up on its edge as it closes.
            const float rho = (hash(791, k, 0) * 18.0f + 14.0f) * (1.0f - t) + big;
            const float theta = (fx(k) * 0.0625f) * kit::kTau + 4.0f * t + hash(791, k, 1);
            motes.push_back({rho * engine::maths::cos(theta), rho * engine::maths::sin(theta), 0, 0, k});
        }
        return effect_frame(72, [&](float dx, float dy, std::uint32_t, std::uint32_t) { return abyss_fall_pixel(big, a, motes, dx, dy); });
    });
}

std::vector<Layers> lurker_implode_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 7; ++i) {
        const float t = fx(i) / 6.0f;
        std::vector<Piece> sparks;
        for (std::uint32_t k = 0; k < 14; ++k) {
            // The power makes the sparks rush in early and slow down near the belly. At t = 1 the
            // distance is 0, so the last frame keeps none.
            const float d = (hash(790, k, 0) * 22.0f + 14.0f) * engine::maths::pow(1.0f - t, 1.3f);
            if (!(d > 1.0f)) continue;
            const float theta = (fx(k) / 14.0f) * kit::kTau + 3.0f * t + hash(790, k, 1);
            sparks.push_back({d * engine::maths::cos(theta), 0.8f * d * engine::maths::sin(theta), 0, 0, k});
        }
        frames.push_back(effect_layers(80, [&](float dx, float dy, std::uint32_t, std::uint32_t) {
            return lurker_implode_pixel(i, t, sparks, dx, dy);
        }));
    }
    return frames;
}

std::vector<Layers> shade_dissolve_frames() {
    // The phase shade's arm joints, mirrored for the right arm.
    const Point left[3] = {to_frame({64 - 10, 54}), to_frame({64 - 24, 62}), to_frame({64 - 32, 74})};
    // Both sets repeat the arm joints given to limb in phase_shade_parts, such as 64 - 10 = 54.
    // Move them together, or the dissolve starts from another pose.
    const Point right[3] = {to_frame({64 + 10, 54}), to_frame({64 + 24, 62}), to_frame({64 + 32, 74})};
    const auto seg = [](Point a, Point b) { return kit::Segment{a, {b.x - a.x, b.y - a.y}}; };
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const float t = fx(i) / 5.0f;
        const Figure fig{{seg(left[0], left[1]), seg(left[1], left[2]), seg(right[0], right[1]), seg(right[1], right[2])}, t};
        std::vector<Piece> motes;
        for (std::uint32_t k = 0; k < 30; ++k) {
            const float yk = kBottom - hash(805, k, 0) * kHeight;
            // Time since the dissolving front passed the mote's height, with the noise left out.
            // For h = 0.5 the front passes at 0.375 / 1.15, about 0.326, so in frame 2 (t = 0.4)
            // tau is about 0.074.
            const float tau = t - ((((kBottom - yk) / kHeight) * 0.75f) / 1.15f);
            // A mote is born when the front reaches it and lasts 0.6, during which it rises up to
            // 18 units.
            if (!(tau > 0.0f && tau < 0.6f)) continue;
            const float mx = (2.0f * (hash(805, k, 1) - 0.5f)) * 14.78125f + (16.0f * (hash(805, k, 2) - 0.5f)) * tau;
            motes.push_back({mx, yk - 30.0f * tau, 0, 0, k});
        }
        frames.push_back(effect_layers(72, [&](float dx, float dy, std::uint32_t, std::uint32_t) {
            return shade_dissolve_pixel(i, t, fig, motes, dx, dy);
        }));
    }
    return frames;
}

std::vector<Image> crystal_shatter_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const float t = fx(i) / 5.0f;
        const std::uint8_t a = engine::saturating_cast<std::uint8_t>((1.0f - 0.6f * (t * t)) * 255.0f);
        std::vector<Piece> shards, sparkles;
        for (std::uint32_t k = 0; k < 9; ++k) {
            const float alpha = hash(771, k, 0) + (fx(k) / 9.0f) * kit::kTau;
            const float d = (hash(771, k, 1) * 0.5f + 0.7f) * (20.0f * t + 5.0f);
            // (1 - t) * t is 0 at both ends, so the shards hop up and land again; the bracketed
            // part peaks at 5.5 when t = 0.5.
            const float lift = (hash(771, k, 2) * 0.8f + 0.6f) * (((1.0f - t) * 22.0f) * t);
            const float beta = hash(771, k, 3) * kit::kTau + 5.0f * t;
            shards.push_back({d * engine::maths::cos(alpha), (0.6f * d) * engine::maths::sin(alpha) - lift, engine::maths::sin(beta), engine::maths::cos(beta), k});
        }
        for (std::uint32_t k = 0; k < 12; ++k) {
            const float theta = hash(771, k, 4) + (fx(k) / 12.0f) * kit::kTau;
            const float rho = (hash(771, k, 5) * 0.4f + 0.8f) * (22.0f * t + 8.0f);
            sparkles.push_back({engine::maths::cos(theta) * rho, (0.7f * rho) * engine::maths::sin(theta) - 6.0f * t, 0, 0, k});
        }
        const float size = 4.5f - 1.5f * t;
        return effect_frame(56, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return crystal_shatter_pixel(i, t, a, shards, size, sparkles, dx, dy, x, y);
        });
    });
}

std::vector<Layers> shardback_shatter_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 7; ++i) {
        const float t = fx(i) / 6.0f;
        std::vector<Piece> shards, sparks;
        for (std::uint32_t k = 0; k < 10; ++k) {
            // Each shard gets its own tenth of the shell's width with a random place in it, so
            // none of the shell is left without shards nearby.
            const float f = (hash(808, k, 0) + fx(k)) / 10.0f;
            // Runs from -0.9 pi at the left end to -0.1 pi at the right. The sine is negative
            // throughout, so the shards first fly upwards and away from the middle.
            const float theta = (0.9f - 0.8f * f) * -kPi;
            const float d = (hash(808, k, 1) * 0.5f + 0.7f) * 21.0f;
            // At t = 0 phi is -theta, which points the shard's long axis along its flight. After
            // that k % 3 spins it by -5, 0 or 5 radians over the animation.
            const float phi = ((static_cast<float>(k % 3) - 1.0f) * 5.0f) * t - theta;
            const float cx = (((f - 0.5f) * 80.0f + 64.0f) * 0.671875f - 43.0f) + (d * engine::maths::cos(theta)) * t;
            // The first part sets the start on a peaked line, 14 higher in the middle than at the
            // ends; 30 * t * t is gravity pulling the shards back down.
            const float cy = (((1.0f - std::fabs(2.0f * f - 1.0f)) * -14.0f + 3.65625f) + (d * engine::maths::sin(theta)) * t) + 30.0f * (t * t);
            shards.push_back({cx, cy, engine::maths::sin(phi), engine::maths::cos(phi), k});
        }
        if (i >= 1 && i <= 5) {
            for (std::uint32_t k = 0; k < 12; ++k) {
                const float psi = hash(808, k, 3) + (fx(k) / 12.0f) * kit::kTau;
                const float rho = (hash(808, k, 4) * 0.5f + 0.7f) * (26.0f * t + 6.0f);
                sparks.push_back({rho * engine::maths::cos(psi), (0.7f * rho) * engine::maths::sin(psi) - 4.0f, 0, 0, k});
            }
        }
        const float g = 17.0f - 5.0f * t;
        frames.push_back(effect_layers(96, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return shardback_shatter_pixel(i, t, shards, 0.5f * g, 0.3f * g, sparks, dx, dy, x, y);
        }));
    }
    return frames;
}

}  // namespace zorv_art::void_stage
