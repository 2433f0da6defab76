// Frost, ice crack, snow spray, hare kick, hare poof, wisp fade and yeti collapse.

#include <array>
#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {

namespace {

// The pixel answers, hashes and helpers every creature animation shares.
using namespace kit;

constexpr Rgb kWhiteRgb = {255, 255, 255};

// A piece turned by an angle, kept as its centre and the angle's sine and cosine.
struct Turned {
    // The sine and cosine are worked out once per frame, so turning a pixel into the piece's own
    // axes costs only multiplications.
    float x = 0, y = 0, sin = 0, cos = 0;
};

// Frost

constexpr Point kFrostArms[6] = {{0.96638995f, 0.257080555f},  {0.260556668f, 0.965458572f}, {-0.705833316f, 0.708377957f},
                                 {-0.96638995f, -0.257080615f}, {-0.26055637f, -0.965458632f}, {0.705833375f, -0.708377898f}};

// Draws a six-armed frost star lying on the ground: dy is stretched by 1.9 before measuring, which
// flattens the star in the picture. Arms win over tip sparkles, and sparkles over the loose frost
// between the arms.
std::optional<Rgba> frost_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    // Full alpha through frame 4, then 185 and 115.
    const std::uint8_t a = i <= 4 ? 255 : static_cast<std::uint8_t>(255 - 70 * (i - 4));
    // The arms grow from 6 to 28 pixels by t = 0.7 and then hold their length.
    const float u = (std::fmin(t, 0.7f) * 22.0f) / 0.7f + 6.0f;
    const float m = 1.9f * dy;
    for (const Point& c : kFrostArms) {
        const float along = c.x * dx + c.y * m;
        const float across = std::fabs(c.y * dx - c.x * m);
        if (!(along >= 0.0f && along < u)) continue;
        bool hit = across < 1.1f;
        if (!hit && along > 5.0f) {
            // Side barbs start every 6 pixels along the arm and lean outwards, 0.9 across for each
            // pixel along. The last term tapers them: with u = 28, at 14 along they may reach less
            // than 3 from the axis, and near the tip about 1.
            const float f = std::fmod(along, 6.0f);
            hit = f > 0.0f && std::fabs(across - 0.9f * f) < 1.0f && (1.0f - along / u) * 4.0f + 1.0f > across;
        }
        if (hit) return along / u < 0.6f ? Rgba{0xec, 0xf6, 0xfc, a} : Rgba{0xbe, 0xde, 0xf0, a};
    }
    if (i < 6) {
        for (std::uint32_t k = 0; k < 6; ++k) {
            // Divides by 1.9 to bring the arm's tip back from the stretched measure to picture
            // pixels.
            const float px = kFrostArms[k].x * u, py = (kFrostArms[k].y * u) / 1.9f;
            const float dX = std::fabs(dx - px), dY = std::fabs(dy - py);
            // Tips of even and odd arms swap between long and short crosses each frame, which
            // makes them twinkle.
            const bool long_now = (k % 2 == 0) == (i % 2 == 0);
            const float p = long_now ? 3.0f : 1.5f;
            if ((dX < 0.6f && dY < p) || (dX < p && dY < 0.6f)) return rgba(kWhiteRgb, a);
        }
    }
    // Starts at frame 2 and stays within 85 percent of the arms' length; the density limit climbs
    // with t up to 0.55.
    if (i >= 2 && kit::length(dx, m) < 0.85f * u && hash_at(300, x, y) < 0.2f * t + 0.35f)
        return Rgba{0xce, 0xe4, 0xf2, scaled(0.6f, a)};
    return std::nullopt;
}

// Ice crack

constexpr float kCrackReach[7] = {10, 18, 22, 16, 9, 0, 0};

struct Shard {
    Turned at;
    float size = 0;
};

// Layers from front to back: crack lines, flying shards, the central spike, the spreading ring,
// then the dark hole. The first hit returns, so the order of the tests is the drawing order.
std::optional<Rgba> ice_crack_pixel(std::uint32_t i, float t, const std::array<Shard, 9>& shards, float dx, float dy,
                                    std::uint32_t x, std::uint32_t y) {
    const float m = 1.9f * dy;
    const float ang = engine::maths::atan2(m, dx);
    const float rad = engine::maths::hypot(dx, m);
    // Chooses the nearest of seven spokes: an angle of 1.9 radians gives 2.117 + 0.5, so spoke 2.
    const std::int32_t k = engine::saturating_cast<std::int32_t>(std::floor((ang / kit::kTau) * 7.0f + 0.5f));
    const float j = (lattice_hash(291, k, 0) - 0.5f) * 0.15f;
    // The sine of the angle to the spoke, times rad, is the pixel's distance from the spoke's
    // line.
    const float s = engine::maths::sin(ang - ((static_cast<float>(k) + j) * kit::kTau) / 7.0f);
    const std::int32_t step = engine::saturating_cast<std::int32_t>(rad / 3.0f);
    // The hash changes every 3 pixels outwards and moves the width limit by up to 0.32, which
    // makes the line jagged. A reach of 0 turns the cracks off in the last two frames.
    if (rad < kCrackReach[i] && (lattice_hash(290, k, step) - 0.5f) * 1.6f * 0.4f + std::fabs(s) * rad < 1.0f)
        return i < 2 ? Rgba{0xf8, 0xfc, 0xff, 255} : Rgba{0xd6, 0xec, 0xf8, 230};
    // The first frame is a bare flash over the cracks; shards, spike and hole wait for frame 1.
    if (i == 0) {
        if (engine::maths::hypot(dx, 1.8f * dy) < 4.0f) return Rgba{0xf8, 0xfc, 0xff, 255};
        return std::nullopt;
    }
    for (const Shard& sh : shards) {
        const float ex = dx - sh.at.x, ey = dy - sh.at.y;
        const float sr = sh.at.sin, cr = sh.at.cos;
        // Tests a diamond in the shard's own turned axes, with half lengths of size and 0.6 of
        // size. The side facing the upper left is the bright one.
        if (std::fabs(sr * ey - cr * ex) / sh.size + std::fabs(sr * ex + cr * ey) / (0.6f * sh.size) < 1.0f)
            return ex + ey < 0.0f ? Rgba{0xe8, 0xf4, 0xfc, 255} : Rgba{0x60, 0x8c, 0xb8, 255};
    }
    if (dy < 2.0f && std::fabs(dx) < 3.5f - 2.0f * t) {
        // The spike rises and falls as a parabola: 0 at t = 0, its full 14 pixels near t = 0.42,
        // and gone again at t = 0.83, which is frame 5.
        const float w = 2.4f * t - 1.0f;
        if (dy > 2.0f - 14.0f * std::fmax(0.0f, 1.0f - w * w))
            return dx < 0.0f ? Rgba{0xa8, 0xce, 0xde, 255} : Rgba{0x1e, 0x42, 0x58, 255};
    }
    if (i >= 2 && std::fabs(rad - (14.0f * t + 6.0f)) < 1.2f && hash_at(293, x / 2, y) < 0.85f - 0.5f * t)
        return Rgba{0xa8, 0xce, 0xde, 255};
    // Tested last, so the hole shows only where nothing else was drawn. It widens from 7 to 11
    // pixels.
    if (rad < 4.0f * t + 7.0f) return Rgba{0x1e, 0x42, 0x58, 255};
    return std::nullopt;
}

// Snow spray

struct Spray {
    float sx, sy, size;
    std::uint8_t alpha;
};
// One row per frame. The spread grows steadily while the clumps shrink and fade; the height peaks
// at 11 in the second frame and then drops, so the snow falls back.
constexpr Spray kSpray[] = {{6, 6, 3.4f, 255}, {12, 11, 3, 245}, {17, 10, 2.5f, 215}, {21, 4, 2, 150}};

std::optional<Rgba> snow_spray_pixel(std::uint32_t i, const Spray& row, const std::array<Point, 12>& clumps, float dx,
                                     float dy, std::uint32_t x, std::uint32_t y) {
    // Moves the origin 10 pixels down, so the spray bursts from a point below the picture's
    // centre.
    const float dy2 = dy - 10.0f;
    for (const Point& c : clumps) {
        const float ex = dx - c.x, ey = dy2 - c.y;
        if (std::fabs(ex) + std::fabs(ey) < row.size)
            return ex + ey < 0.0f ? Rgba{0xe8, 0xee, 0xf8, row.alpha} : Rgba{0xaa, 0xb6, 0xd0, row.alpha};
    }
    // The cheap hash goes first and the noise last, so most of the loose-snow tests end before the
    // noise is computed. Adding i to the seed gives each frame a fresh pattern.
    if (hash_at(282, x, y) < 0.55f && engine::maths::hypot(dx, (dy2 + 0.4f * row.sy) * 1.6f) < row.sx &&
        value_noise(fx(x) / 3.0f, fx(y) / 3.0f, i + 281) > 0.48f)
        return Rgba{0xe6, 0xec, 0xf8, scaled(0.6f, row.alpha)};
    return std::nullopt;
}

// Hare kick

constexpr std::uint8_t kKickAlpha[] = {255, 255, 245, 200, 130};
// One radius per frame, where 0 means no star. The two overlap in frame 1 and the second carries
// on through frame 3.
constexpr float kStarOne[] = {8, 5, 0, 0, 0};
constexpr float kStarTwo[] = {0, 10, 15, 9, 0};
constexpr Point kKickDots[6] = {{0.945952713f, 0.324304581f},  {0.0743875131f, 0.997229397f}, {-0.634873211f, 0.772616327f},
                                {-0.935341775f, -0.353745371f}, {-0.319169402f, -0.947697699f}, {0.986215353f, -0.165466934f}};

struct Star {
    Point centre;
    float r, phase;
};

// Draws an eight-pointed star whose radius depends on the angle. It is outlined in ice, filled
// pale, and has a hot centre.
Pixel star_pixel(const Star& s, std::uint32_t i, float dx, float dy) {
    if (s.r == 0.0f) return std::nullopt;
    const float px = dx - s.centre.x, py = dy - s.centre.y;
    const float d = kit::length(px, py);
    float g = std::fmod((engine::maths::atan2(py, px) * 8.0f) / kit::kTau + s.phase, 1.0f);
    // atan2 is negative in half of the directions and fmod keeps the sign, so this brings g back
    // to the range from 0 to 1.
    if (g < 0.0f) g += 1.0f;
    const float w = 1.0f - std::fabs(2.0f * g - 1.0f);
    // The radius swings between 0.3 and 1 times r. At an angle of pi / 8 with phase 0, g is 0.5, w
    // is 1 and the point is at full length; a phase of 0.5 turns the star by half a point.
    const float rho = (0.7f * (w * w) + 0.3f) * s.r;
    // From frame 3 the inner half is left open, so the star fades as a hollow shape.
    if (!(d < rho) || (i >= 3 && d < 0.5f * rho)) return std::nullopt;
    if (d > rho - 1.3f) return body(kIce[0]);
    if (d < 0.25f * s.r) return hot_white();
    return body(Rgb{0xf4, 0xfa, 0xff});
}

// Stars cover chips, chips cover dots, and dots cover the dust. The per-frame alpha fades the
// chips and dust, while the stars go by shrinking to 0.
Pixel hare_kick_pixel(std::uint32_t i, float t, const std::array<Point, 10>& chips, float dx, float dy, std::uint32_t x,
                      std::uint32_t y) {
    const std::uint8_t a = kKickAlpha[i];
    const Star stars[] = {{{-5, -3}, kStarOne[i], 0.0f}, {{4, 2}, kStarTwo[i], 0.5f}};
    for (const Star& s : stars) {
        if (const Pixel p = star_pixel(s, i, dx, dy)) return p;
    }
    // Frame 0 shows nothing but the first star.
    if (i == 0) return std::nullopt;
    for (std::uint32_t j = 0; j < 10; ++j) {
        const float ex = dx - chips[j].x, ey = dy - chips[j].y;
        if (std::fabs(ex) + std::fabs(ey) < 2.6f - 1.2f * t) {
            const Rgb* palette = j % 2 == 0 ? kIce : kFur;
            return body(palette[ex + ey < 0.0f ? 3 : 1], a);
        }
    }
    // The dots fly out for two frames, 11 pixels and then 13 from the point (4, 2).
    if (i == 1 || i == 2) {
        const float reach = 8.0f * t + 9.0f;
        for (const Point& v : kKickDots) {
            const float cx = 4.0f + v.x * reach, cy = 2.0f + v.y * reach;
            if (std::fmax(std::fabs(dx - cx), std::fabs(dy - cy)) < 0.9f) return i == 1 ? hot_white() : accent(255);
        }
        // Holds the dust back until frame 2.
        if (i == 1) return std::nullopt;
    }
    if (hash_at(373, x, y) < 0.5f && kit::length(dx - 2.0f, dy - 1.0f) < 10.0f * t + 8.0f &&
        value_noise(fx(x) / 3.0f, fx(y) / 3.0f, i + 372) > 0.5f)
        return body(Rgb{0xe6, 0xee, 0xfa}, scaled(0.55f, a));
    return std::nullopt;
}

// Hare poof

constexpr Point kPoofCentre = {-1.34375f, 9.03125f};
constexpr float kPoofFloor = 18.140625f;
constexpr std::uint8_t kPoofAlpha[] = {255, 255, 240, 210, 160, 100};
constexpr float kBall[] = {16, 23, 24, 18, 9, 0};

// Paints, front to back, two rising sparks, the fur tufts, the puffed ball and a thin dust around
// it, all measured from kPoofCentre instead of the picture's centre.
Pixel hare_poof_pixel(std::uint32_t i, float t, const std::array<Turned, 11>& tufts, float dx, float dy, std::uint32_t x,
                      std::uint32_t y) {
    const std::uint8_t a = kPoofAlpha[i];
    const float fx0 = dx - kPoofCentre.x, fy0 = dy - kPoofCentre.y;
    if (i <= 3) {
        // Two small squares climb as t grows and are 8.4 pixels up by frame 3, the last that shows
        // them.
        const Point ears[] = {{15.453125f, -11.421875f - 14.0f * t}, {22.171875f, -12.09375f - 14.0f * t}};
        for (const Point& e : ears) {
            if (std::fmax(std::fabs(fx0 - e.x), std::fabs(fy0 - e.y)) < 1.0f) return i <= 1 ? hot_white() : accent(255);
        }
    }
    for (const Turned& tf : tufts) {
        const float ex = fx0 - tf.x, ey = fy0 - tf.y;
        const float u = tf.cos * ex - tf.sin * ey;
        const float v = tf.sin * ex + tf.cos * ey;
        // In the tuft's own axes the hair is a shallow curve: 3 pixels from the middle it has bent
        // by 0.18 * 9 = 1.62.
        if (std::fabs(u) < 3.2f && std::fabs(v - 0.18f * (u * u)) < 0.9f)
            return body(kFur[u < -1.0f ? 3 : (u < 1.0f ? 2 : 0)], a);
    }
    const float r = kBall[i];
    // Adding 6t moves the ball's centre up by as much, so it drifts upwards while it shrinks.
    const float yy = fy0 + 6.0f * t;
    const float bare = engine::maths::hypot(fx0, 1.2f * yy);
    // The noise term stays within 1.25 of 0: far outside the ball it cannot bring a pixel in.
    const float w = bare < r + 2.0f ? (value_noise(fx(x) / 3.0f, fx(y) / 3.0f, 381) - 0.5f) * 2.5f : 0.0f;
    const float d1 = bare + w;
    if (d1 < r) {
        // Light comes from the upper left: the bright part is a smaller circle whose centre is
        // moved that way by 0.3 of the radius. The same noise is added, so both outlines ripple
        // together.
        const float d2 = engine::maths::hypot(fx0 + 0.3f * r, (yy + 0.3f * r) * 1.2f) + w;
        if (d1 > r - 1.2f) return body(kFur[0], a);
        return body(kFur[d2 < 0.8f * r ? 3 : 2], a);
    }
    if (hash_at(384, x, y) < 0.45f && engine::maths::hypot(fx0, 1.5f * yy) < 6.0f * t + r + 6.0f &&
        value_noise(fx(x) / 3.5f, fx(y) / 3.5f, i + 383) > 0.5f)
        return body(Rgb{0xe2, 0xea, 0xf6}, scaled(0.55f, a));
    return std::nullopt;
}

// Wisp fade

constexpr Point kWispCentre = {0, 2.984375f};
constexpr Point kWispShardsFrom = {0, -20.828125f};
constexpr float kWispCore[] = {5, 7, 4, 2, 0, 0};

struct Twinkle {
    float x = 0, y = 0, w = 0;
    bool glowing = false;
};

// Draws the core first, then the ring, shards, twinkles and the outer mist. A core radius of 0
// matches no pixel, so the core is gone in the last two frames.
Pixel wisp_fade_pixel(std::uint32_t i, float t, std::uint8_t a, const std::array<Turned, 8>& shards, float shard_size,
                      const std::array<Twinkle, 14>& twinkles, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float fx0 = dx - kWispCentre.x, fy0 = dy - kWispCentre.y;
    const float d = kit::length(fx0, fy0);
    const float r = kWispCore[i];
    if (d < 0.55f * r) return hot_white();
    if (d < r) return accent(255);
    // Frames 1 to 3 show a ring with radii 6, 11.2 and 16.4 on alternate pixels, at alpha 180, 130
    // and 80.
    if (i >= 1 && i <= 3 && std::fabs(d - ((t - 0.2f) * 26.0f + 6.0f)) < 1.0f && (x + y) % 2 == 0)
        return accent(255, static_cast<std::uint8_t>(230 - 50 * i));
    for (const Turned& s : shards) {
        const float ex = fx0 - s.x, ey = fy0 - s.y;
        const float along = s.cos * ey + s.sin * ex;
        if (std::fabs(s.sin * ey - s.cos * ex) / shard_size + std::fabs(along) / (0.45f * shard_size) < 1.0f)
            return accent(along < 0.0f ? 255 : 196, a);
    }
    for (std::uint32_t j = 0; j < 14; ++j) {
        const Twinkle& p = twinkles[j];
        if (!kit::sparkle(std::fabs(fx0 - p.x), std::fabs(fy0 - p.y), p.w)) continue;
        if (p.glowing) return i == 0 ? hot_white(a) : accent(255, a);
        return body(Rgb{0xf8, 0xfc, 0xff}, a);
    }
    // Drops more pixels as t grows: the hash must pass 0.2 at the start and 0.9 at the end.
    if (!(hash_at(353, x, y) > 0.7f * t + 0.2f)) return std::nullopt;
    const float q = (value_noise(fx(x) / 3.0f, fx(y) / 3.0f, 352) - 0.5f) * 3.0f + d;
    const float outer = 10.0f * t + 13.0f;
    // The mist is a shell that widens and thins: from 3.9 to 13 at t = 0, from 20.7 to 23 at t =
    // 1. The noise in q roughens both borders.
    if (outer * (0.6f * t + 0.3f) < q && q < outer) return body(kIce[fx0 + fy0 < -4.0f ? 3 : 2], scaled(0.75f, a));
    return std::nullopt;
}

// Yeti collapse

struct Collapse {
    // sx spreads the chunks, sy lifts them and s is their size; the dots and dust scale with the
    // same row.
    float sx, sy, s;
    std::uint8_t alpha;
};
// The lift rises from 2 to 6, then sinks to -2, so the chunks end slightly below where they burst
// from.
constexpr Collapse kCollapse[] = {{6, 2, 5, 255}, {15, 6, 4.5f, 250}, {23, 5, 4, 220}, {29, 1, 3.5f, 170}, {32, -2, 3, 110}};
struct Dot {
    // cx and cy form a unit direction, and g scales how far the dot flies along it.
    float g, cx, cy;
};
constexpr Dot kCollapseDots[8] = {
    {1.12428892f, -0.77588588f, 0.630873263f},  {1.19216001f, -0.520109773f, 0.854099393f},
    {0.912489295f, 0.78128922f, 0.624169171f},  {1.00506437f, 0.904810071f, 0.425815403f},
    {1.21498716f, 0.750888526f, -0.660428941f}, {1.12104642f, 0.52344209f, -0.852061272f},
    {0.915258765f, -0.808871448f, -0.587985516f}, {0.979254127f, -0.731284857f, -0.682072163f},
};
constexpr float kCollapseLift = 6.34375f;

// The shrinking heap hides everything behind it, then come the flat pile, chunks, dots and dust.
// Heights are taken from kCollapseLift below the picture's centre.
Pixel yeti_collapse_pixel(std::uint32_t i, float t, const Collapse& row, const std::array<Point, 12>& chunks,
                          const std::array<Point, 8>& dots, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t a = row.alpha;
    const float fx0 = dx, fy0 = dy - kCollapseLift;
    // The heap swells a little before it goes: 20, 20.4, 18.5, 14.4 and 8 over the five frames.
    // Meanwhile sunk lowers it by up to 10 pixels.
    const float r = std::fmax(0.0f, (-18.0f * (t * t) + 6.0f * t) + 20.0f);
    const float sunk = fy0 - 10.0f * t;
    const float bare = engine::maths::hypot(fx0, 1.2f * sunk);
    // The noise term stays within 1.5 of 0: far outside the heap it cannot bring a pixel in.
    const float w = bare < r + 3.0f ? (value_noise(fx(x) * 0.25f, fx(y) * 0.25f, 270) - 0.5f) * 3.0f : 0.0f;
    if (bare + w < r) {
        const float d2 = engine::maths::hypot(fx0 + 0.3f * r, (sunk + 0.3f * r) * 1.2f) + w;
        return body(kFur[d2 < 0.8f * r ? 3 : 2], a);
    }
    // The pile it leaves appears from frame 2 as a flat ellipse, 5 pixels half high and widening
    // from 16.5 to 21 half across.
    if (t > 0.4f) {
        const float h = (fy0 - 20.15625f) + 3.0f;
        if (engine::maths::hypot(fx0 / (9.0f * t + 12.0f), h / 5.0f) < 1.0f) return body(kFur[h < -2.0f ? 3 : 1], a);
    }
    for (std::uint32_t k = 0; k < 12; ++k) {
        const float ex = fx0 - chunks[k].x, ey = fy0 - chunks[k].y;
        if (!(std::fabs(ex) + std::fabs(ey) < row.s)) continue;
        const float u = ex + ey;
        // Chunks 0, 4 and 8 glow in two accent levels; the others are fur, light on the upper left
        // side and with a different dark side when k is a multiple of 3.
        if (k % 4 == 0) return accent(u < 0.0f ? 255 : 196, a);
        if (u < 0.0f) return body(kFur[3], a);
        return body(kFur[k % 3 != 0 ? 1 : 0], a);
    }
    if (i <= 3) {
        for (const Point& p : dots) {
            if (std::fabs(fx0 - p.x) < 0.6f && std::fabs(fy0 - p.y) < 0.6f) return i <= 1 ? hot_white(a) : accent(255, a);
        }
    }
    if (hash_at(274, x, y) < 0.5f && engine::maths::hypot(fx0, 1.5f * fy0) < 1.1f * row.sx &&
        value_noise(fx(x) / 3.5f, fx(y) / 3.5f, i + 273) > 0.5f)
        return body(Rgb{0xe2, 0xea, 0xf6}, scaled(0.6f, a));
    return std::nullopt;
}

}  // namespace

std::vector<Image> frost_frames() {
    return frame_list(7, [](std::uint32_t i) {
        const float t = fx(i) / 6.0f;
        return effect_frame(64, [=](float dx, float dy, std::uint32_t x, std::uint32_t y) { return frost_pixel(i, t, dx, dy, x, y); });
    });
}

// Places nine shards for each frame, then paints it. All positions are worked out from t and
// hashes, so a frame needs nothing from the one before.
std::vector<Image> ice_crack_frames() {
    return frame_list(7, [](std::uint32_t i) {
        const float t = fx(i) / 6.0f;
        std::array<Shard, 9> shards{};
        for (std::uint32_t n = 0; n < 9; ++n) {
            const float a = hash(292, n, 0) + (fx(n) / 9.0f) * kit::kTau;
            const float d = (hash(292, n, 1) * 0.5f + 0.7f) * (6.0f + 20.0f * t);
            // The lift follows t * (1 - t), so the shards leave the ground and land again: nothing
            // at either end, and 5 pixels times the hashed factor halfway.
            const float lift = (hash(292, n, 2) * 0.8f + 0.6f) * ((20.0f * t) * (1.0f - t));
            const float rho = hash(292, n, 3) * kit::kTau + 4.0f * t;
            shards[n] = {{d * engine::maths::cos(a), (0.55f * d) * engine::maths::sin(a) - lift, engine::maths::sin(rho), engine::maths::cos(rho)}, 4.5f - 1.5f * t};
        }
        return effect_frame(64, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return ice_crack_pixel(i, t, shards, dx, dy, x, y);
        });
    });
}

std::vector<Image> snow_spray_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const Spray& row = kSpray[i];
        std::array<Point, 12> clumps{};
        for (std::uint32_t k = 0; k < 12; ++k) {
            // Fans the clumps over the half turn from pi to two pi, where the sine is negative and
            // so points up in the picture. Before the jitter, clump 0 sits at 187.5 degrees and
            // clump 11 at 352.5.
            const float theta = (hash(280, k, 0) - 0.5f) * 0.3f + (((fx(k) + 0.5f) * kPi) / 12.0f + kPi);
            const float b = (hash(280, k, 1) * 0.6f + 0.6f) * row.sx;
            const float v = (hash(280, k, 2) * 0.6f + 0.6f) * (engine::maths::sin(theta) * row.sy);
            clumps[k] = {(b * engine::maths::cos(theta)) * 1.2f, v};
        }
        return effect_frame(48, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return snow_spray_pixel(i, row, clumps, dx, dy, x, y);
        });
    });
}

// Five frames with t in quarters, matching the five entries of the kick tables that
// hare_kick_pixel reads by i.
std::vector<Layers> hare_kick_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float t = 0.25f * fx(i);
        std::array<Point, 10> chips{};
        for (std::uint32_t j = 0; j < 10; ++j) {
            // The fan opens upwards and spans more than a half turn: before the jitter it goes
            // from about -1 degree at j = 0 to about -211 at j = 9, so the last chips leave to the
            // left and slightly down.
            const float theta = (((fx(j) + 0.5f) * -kPi) / 10.0f) * 1.3f + 0.18849558f + (hash(370, j, 0) - 0.5f) * 0.4f;
            const float d = (hash(370, j, 1) * 0.5f + 0.7f) * (18.0f * t + 4.0f);
            // The t * t term acts as gravity and pulls each chip 14 pixels down by the last frame.
            chips[j] = {d * engine::maths::cos(theta) + 2.0f, d * engine::maths::sin(theta) + 14.0f * (t * t)};
        }
        frames.push_back(effect_layers(48, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return hare_kick_pixel(i, t, chips, dx, dy, x, y);
        }));
    }
    return frames;
}

std::vector<Layers> hare_poof_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const float t = fx(i) / 5.0f;
        std::array<Turned, 11> tufts{};
        for (std::uint32_t k = 0; k < 11; ++k) {
            const float a = hash(380, k, 0) + (fx(k) / 11.0f) * kit::kTau;
            // The square root makes the burst quick and then slower: before the hashed factor, the
            // distance is 9, then 19.7 in the next frame, and 33 at the end.
            const float r = (hash(380, k, 1) * 0.6f + 0.6f) * (24.0f * std::sqrt(t) + 9.0f);
            const float l = (hash(380, k, 2) + 0.5f) * (((1.0f - t) * 14.0f) * t);
            const float wob = engine::maths::sin(fx(k) + 7.0f * t) * 2.5f * t;
            const float rho = hash(380, k, 3) * kit::kTau + 3.0f * t;
            // The tuft rises by l, which is 0 at both ends, while the 28 * t * t fall takes over
            // late.
            const float low = ((0.5f * r) * engine::maths::sin(a) - l) + 28.0f * (t * t);
            // The smaller y is the higher one, so fmin stops a falling tuft at the floor and it
            // comes to rest there.
            tufts[k] = {r * engine::maths::cos(a) + wob, std::fmin(kPoofFloor, low), engine::maths::sin(rho), engine::maths::cos(rho)};
        }
        frames.push_back(effect_layers(88, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return hare_poof_pixel(i, t, tufts, dx, dy, x, y);
        }));
    }
    return frames;
}

std::vector<Layers> wisp_fade_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const float t = fx(i) / 5.0f;
        // Fades slowly at first: 255 at the start, and still 63 in the last frame.
        const std::uint8_t a = engine::saturating_cast<std::uint8_t>((1.0f - 0.75f * (t * t)) * 255.0f);
        std::array<Turned, 8> shards{};
        for (std::uint32_t n = 0; n < 8; ++n) {
            // Spreads the eight shards over the upper half turn, an eighth of it apiece, with up
            // to 0.15 radians of jitter.
            const float theta = (hash(350, n, 0) - 0.5f) * 0.3f + (fx(n) + 0.5f) * -kPi * 0.125f;
            const float d = (hash(350, n, 1) * 0.5f + 0.7f) * (22.0f * t + 5.0f);
            // A shard starts out aligned with its flight and turns away by up to 2.5 radians,
            // either way by its hash.
            const float phi = (5.0f * t) * (hash(350, n, 2) - 0.5f) + theta;
            shards[n] = {kWispShardsFrom.x + d * engine::maths::cos(theta), (kWispShardsFrom.y + d * engine::maths::sin(theta)) + 22.0f * (t * t),
                         engine::maths::sin(phi), engine::maths::cos(phi)};
        }
        std::array<Twinkle, 14> twinkles{};
        for (std::uint32_t j = 0; j < 14; ++j) {
            const float a2 = hash(351, j, 0) + (fx(j) / 14.0f) * kit::kTau;
            const float s = (hash(351, j, 1) * 0.7f + 0.5f) * (24.0f * t + 3.0f);
            // The size depends on whether i + j is even, so each twinkle alternates between 2 and
            // 1 from frame to frame. Twinkles 0, 5 and 10 glow through frame 3.
            twinkles[j] = {s * engine::maths::cos(a2), (0.8f * s) * engine::maths::sin(a2) + 10.0f * t, (i + j) % 2 == 0 ? 2.0f : 1.0f,
                           i <= 3 && j % 5 == 0};
        }
        const float shard_size = 3.5f - 1.5f * t;
        frames.push_back(effect_layers(72, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return wisp_fade_pixel(i, t, a, shards, shard_size, twinkles, dx, dy, x, y);
        }));
    }
    return frames;
}

// Row i of kCollapse drives the whole frame, so the table and this loop must keep the same length
// of five.
std::vector<Layers> yeti_collapse_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float t = 0.25f * fx(i);
        const Collapse& row = kCollapse[i];
        std::array<Point, 12> chunks{};
        for (std::uint32_t k = 0; k < 12; ++k) {
            const float a = hash(271, k, 0) + (fx(k) / 12.0f) * kit::kTau;
            const float r = (hash(271, k, 1) * 0.6f + 0.6f) * row.sx;
            // Squashes the ring of chunks to 0.6 of its height, then raises it by sy.
            chunks[k] = {r * engine::maths::cos(a), (0.6f * r) * engine::maths::sin(a) - row.sy};
        }
        std::array<Point, 8> dots{};
        for (std::uint32_t k = 0; k < 8; ++k) {
            const Dot& d = kCollapseDots[k];
            // Mirrors the table's x and flattens y by 0.7, then lifts the dots above the chunks.
            // Dot 0 in frame 0 lands at about (5.2, -4.2).
            dots[k] = {((-d.cx) * d.g) * row.sx, (((0.7f * d.cy) * d.g) * row.sx - 1.6f * row.sy) - 4.0f};
        }
        frames.push_back(effect_layers(88, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return yeti_collapse_pixel(i, t, row, chunks, dots, dx, dy, x, y);
        }));
    }
    return frames;
}

}  // namespace zorv_art::tundra
