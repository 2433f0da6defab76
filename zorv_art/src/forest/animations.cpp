// The quill, the spore puff, the quill burst and the puffcap burst.

#include <array>
#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/forest.hpp"

namespace zorv_art::forest {

namespace {

// The pixel answers, hashes and helpers every creature animation shares.
using namespace kit;


// A quill's colour at position s along it and signed distance e across it (negative on its
// upper side), with its half width and the position of its sliding light band.
LayerSample quill_colour(float s, float e, float upper, float half, float band, std::uint8_t alpha) {
    // The ink outline is the outer 0.9 of the half width. At the very tip the half width is 0.75,
    // so the limit is negative and the whole width is ink.
    if (std::fabs(e) > half - 0.9f) return kit::ink(alpha);
    // Where the light band passes, the upper side turns hot white, as the tip always is beyond s =
    // 0.84.
    if (std::fabs(s - band) < 0.06f) {
        if (s > 0.84f || upper < 0.0f) return hot_white(alpha);
        return s > 0.5f ? accent(214, alpha) : body(kBark[1], alpha);
    }
    if (s > 0.84f) return hot_white(alpha);
    if (upper < 0.0f) return s > 0.5f ? accent(255, alpha) : body(kBark[2], alpha);
    return s > 0.5f ? accent(214, alpha) : body(kBark[1], alpha);
}

// Quill

constexpr Point kQuillFlight[4] = {{0, 0.15f}, {0.7f, 0.38f}, {0, 0.6f}, {-0.7f, 0.38f}};

// The quill runs from its tail at (-9, a + 0.5) to its tip at (12, 0.5). Changing a therefore
// swings the tail while the tip holds still, and b is where the light band sits.
Pixel quill_pixel(std::uint32_t i, float a, float b, float dx, float dy, std::uint32_t x) {
    const float across = dy - (a + 0.5f);
    // Projection on the axis (21, -a), whose squared length is a * a + 441: s is 0 at the tail and
    // 1 at the tip, and e below is the signed distance across.
    const float s = ((dx + 9.0f) * 21.0f + across * -a) / (a * a + 441.0f);
    const float e = (across * 21.0f - (dx + 9.0f) * -a) / std::sqrt(a * a + 441.0f);
    // The half width tapers from 2.65 at the tail to 0.75 at the tip. The floor of zero keeps the
    // square root valid for pixels past the tip.
    const float w = std::sqrt(std::fmax(1.0f - s, 0.0f)) * 1.9f + 0.75f;
    if (s >= 0.0f && s <= 1.0f && std::fabs(e) <= w) return quill_colour(s, e, e, w, b, 255);
    const float m = -9.0f - dx;
    // Three pixels of every five are drawn, and the pattern slides two pixels to the left each
    // frame. The second remainder keeps the result from being negative.
    const std::int32_t dash = (static_cast<std::int32_t>(2 * i + x) % 5 + 5) % 5;
    // The speed line trails 13 pixels behind the tail and fades along the way: alpha 150 at the
    // tail, 75 at m = 6.5.
    if (m > 0.0f && m < 13.0f && std::fabs(dy - 0.5f) < 0.6f && dash <= 2)
        return accent(255, engine::saturating_cast<std::uint8_t>((m / -13.0f + 1.0f) * 150.0f));
    return std::nullopt;
}

// Spore puff

struct Puff {
    // t is how far the puff has spread, from 0 to 1; core is the radius of the middle cloud and
    // outer that of the four far ones.
    float t, core, outer;
    std::uint8_t alpha;
};
// The puff starts as the core alone, and by the fifth row the core has gone and only the outer
// clouds remain.
constexpr Puff kPuffs[6] = {{0, 13, 0, 255}, {0.2f, 19, 9, 250}, {0.42f, 14, 12, 235},
                            {0.64f, 8, 14, 210}, {0.84f, 0, 15, 160}, {1, 0, 15, 100}};

struct Cloud {
    float x, y, r;
};

// Layers from front to back: the first frame's flash, the core cloud, the outer clouds in array
// order, then loose specks. The seeds include i, so the cloud edges change every frame.
Pixel spore_puff_pixel(std::uint32_t i, const Puff& row, const std::array<Cloud, 8>& clouds, float dx, float dy,
                       std::uint32_t x, std::uint32_t y) {
    const float stretched = std::sqrt(dx * dx + (2.0f * dy) * (2.0f * dy));
    if (i == 0 && stretched < 5.0f) return hot_white();
    if (const Pixel p = spore_cloud(dx, dy, 0, 0, row.core, row.alpha, 330 + i)) return p;
    for (const Cloud& c : clouds) {
        if (const Pixel p = spore_cloud(dx, dy, c.x, c.y, c.r, row.alpha, 340 + i)) return p;
    }
    // The specks ride a ring of radius 52 t, flattened to half height: 10.4 in frame 1 and about
    // 43.7 in frame 4. The hash keeps only a few of its pixels.
    if (i <= 4 && row.t > 0.0f && std::fabs(stretched - 52.0f * row.t) < 3.0f &&
        lattice_hash(350 + i, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) < 0.12f)
        return accent(255, row.alpha);
    return std::nullopt;
}

// Quill burst

struct Burst {
    // One frame of a burst: a is how far the pieces have flown, b how high they are lifted.
    float a, b;
    std::uint8_t alpha;
};
// b climbs to 7 and drops to -1 while a keeps growing, so the pieces fly up and out and then fall.
constexpr Burst kQuillBurst[6] = {{12, 1, 255}, {15, 5, 255}, {18, 7, 240}, {21, 6, 210}, {24, 3, 160}, {26, -1, 100}};
constexpr Burst kCapBurst[6] = {{3, 1, 255}, {13, 5, 255}, {21, 7, 240}, {27, 6, 210}, {32, 3, 160}, {36, -1, 100}};

// s scales the piece's distance, and cx and cy are its direction negated, so that adding the
// scaled pair to a pixel's position gives the offset from the piece. The vertical part already
// includes the flattening.
struct Flung {
    float s, cx, cy;
};
constexpr Flung kChunks[9] = {
    {0.85676885f, -0.5876893f, -0.48545206f}, {1.1141236f, -0.46126023f, -0.53235894f}, {1.1813691f, -0.013933641f, -0.5999418f},
    {0.72313845f, 0.991392f, -0.07855618f},   {1.0319092f, 0.84519434f, 0.3206755f},    {1.0149262f, 0.45251065f, 0.5350554f},
    {0.83703005f, 0.040219888f, 0.59951454f}, {1.1930604f, -0.7025972f, 0.4269527f},    {0.8449402f, -0.9975433f, 0.042031635f},
};
constexpr Flung kSeeds[7] = {
    {0.7231293f, -0.8898058f, -0.27380368f}, {0.63069767f, 0.104761586f, -0.59669846f}, {0.71873474f, 0.74669707f, -0.39909855f},
    {0.86649173f, 0.88360155f, 0.28094375f}, {0.74220890f, 0.52607036f, 0.51026464f},   {1.1440613f, -0.5501014f, 0.50105876f},
    {0.7842499f, -0.9795364f, 0.12076027f},
};

// One flying quill of the burst, placed and turned once a frame.
struct Dart {
    float x, y;       // centre offsets: q = (px - x, (b - y) + py)
    Point v;          // the coarse direction
    Point q0, along;  // the quill from q0 along `along`
    float length2, length;
    float side;  // the sign that puts the upper side at e' < 0
};

// A bare centre point; the puffcap burst stores its fragments in this type as well.
struct Spark {
    float x, y;
};

// Tested from front to back: flash, ball, quills, bark chunks, seeds, sparks and the dust ring.
// The first hit gives the colour, so the order of the blocks is the drawing order.
Pixel quill_burst_pixel(std::uint32_t i, const Burst& row, const std::vector<Dart>& darts,
                        const std::vector<Spark>& sparks, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    // Moves the origin to the centre of the burst, at dx = -2.6875 and dy = 14.40625. The
    // positions in darts and sparks are relative to this point.
    const float px = dx + 2.6875f, py = dy - 14.40625f;
    const std::uint8_t a = row.alpha;
    // The ball shrinks from 18 to 9 and is gone from frame 2 on, where the radius is zero and no
    // distance is below it.
    const float rb = std::fmax(18.0f - 9.0f * fx(i), 0.0f);
    if (i == 1 && kit::length(px, py) < 0.25f * rb) return hot_white();
    const float ball = std::sqrt(px * px + (1.3f * py) * (1.3f * py));
    if (ball < rb) {
        if (ball > rb - 1.0f) return kit::ink();
        // The lit area is a disc of 0.7 rb shifted to the upper left, which leaves a dark crescent
        // at the lower right.
        return body(kit::length(px + 0.3f * rb, py + 0.3f * rb) < 0.7f * rb ? kBark[3] : kBark[1]);
    }
    for (const Dart& d : darts) {
        const float qx = px - d.x, qy = (row.b - d.y) + py;
        // A cheap test before the exact shape: within 6.5 of the quill's centre and within 2.5 of
        // the line through it along v. As v has unit length, the cross product is a distance.
        if (!(kit::length(qx, qy) < 6.5f && std::fabs(qy * d.v.x - d.v.y * qx) < 2.5f)) continue;
        // The first coarse candidate decides, whether or not its exact shape holds the pixel.
        const float s = ((qx - d.q0.x) * d.along.x + (qy - d.q0.y) * d.along.y) / d.length2;
        const float nx = d.along.x / d.length, ny = d.along.y / d.length;
        // The signed distance across the quill. Multiplying it by side below keeps the lit edge on
        // top for quills that point left.
        const float e = (qy - d.q0.y) * nx - (qx - d.q0.x) * ny;
        const float hw = std::sqrt(std::fmax(1.0f - s, 0.0f)) * 1.4f + 0.75f;
        if (s >= 0.0f && s <= 1.0f && std::fabs(e) <= hw) return quill_colour(s, e, e * d.side, hw, 0.15f * fx(i) + 0.2f, a);
        break;
    }
    // The chunks scale with 0.9 a and the seeds further down with 1.05 a, so the seeds tend to run
    // ahead of the bark.
    const float w = 0.9f * row.a;
    for (std::size_t k = 0; k < 9; ++k) {
        const Flung& c = kChunks[k];
        const float cx = c.cx * (c.s * w) + px, cy = (c.cy * (c.s * w) + row.b) + py;
        // The sum of absolute offsets makes a small diamond, split along its diagonal into a light
        // upper left and a darker lower right.
        if (std::fabs(cx) + std::fabs(cy) < 1.6f) {
            if (k % 2 == 0) return body(cx + cy < 0.0f ? kBark[3] : kBark[2], a);
            return body(cx + cy < 0.0f ? kBark[2] : kBark[1], a);
        }
    }
    const float f = 1.05f * row.a;
    for (std::size_t k = 0; k < 7; ++k) {
        const Flung& c = kSeeds[k];
        const float sx = c.cx * (c.s * f) + px, sy = (c.cy * (c.s * f) + 0.6f * row.b) + py;
        // The seeds seem to tumble: wide and low in odd frames, narrow and tall in even ones.
        const bool hit = i % 2 == 1 ? (std::fabs(sx) < 1.6f && std::fabs(sy) < 0.8f) : (std::fabs(sx) < 0.8f && std::fabs(sy) < 1.2f);
        if (hit) return body(k % 3 == 0 || sy >= 0.0f ? Rgb{0x40, 0x6c, 0x32} : Rgb{0x76, 0xa8, 0x4a}, a);
    }
    for (const Spark& s : sparks) {
        if (std::fmax(std::fabs(px - s.x), std::fabs(py - s.y)) < 0.6f) return i <= 1 ? hot_white(a) : accent(255, a);
    }
    if (i == 0) return std::nullopt;
    // Noise added to the distance roughens both edges of the dust ring. The band is 7 wide and its
    // outer edge is 0.8 a, so at a = 26 it spans 13.8 to 20.8.
    const float rho = value_noise(fx(x) * 0.25f, fx(y) * 0.25f, 305) * 6.0f + std::sqrt(px * px + (1.6f * py) * (1.6f * py));
    if (0.8f * row.a - 7.0f < rho && rho < 0.8f * row.a) return body(Rgb{0xb0, 0x9a, 0x78}, kit::scaled(0.35f, a));
    return std::nullopt;
}

// Puffcap burst

constexpr Point kCapCentre = {64, 60};
// A spot on the cap, in sprite grid units like kCapCentre.
struct Circle {
    Point centre;
    float r;
};
constexpr Circle kCapSpots[10] = {{{46, 38}, 3.6f}, {{64, 30}, 3},   {{82, 37}, 3.4f}, {{52, 52}, 3.4f}, {{31, 52}, 2.6f},
                                  {{97, 50}, 2.6f}, {{73, 50}, 2.8f}, {{88, 61}, 2.4f}, {{40, 63}, 2.2f}, {{62, 64}, 2}};
// Per cloud: the x and y offset and the radius, in units that puffcap_burst_frames scales by the
// current cloud size.
constexpr float kRing[6][3] = {{0.921061f, 0.31153467f, 0.53924257f},  {0.12328432f, 0.7938971f, 0.4530075f},
                               {-0.79777676f, 0.48236233f, 0.5422729f}, {-0.9210609f, -0.31153482f, 0.49494323f},
                               {-0.12328411f, -0.79389715f, 0.5138153f}, {0.7977767f, -0.48236242f, 0.48625487f}};

// A frame point mapped back to the sprite grid and pulled toward the cap's centre, so the cap
// shows 6 percent larger.
Point swollen(float dx, float dy) {
    // Undoes the sprite's scale of 0.671875 and its placement in the frame: dx = 0 maps to grid x
    // 64, the middle of the cap.
    const float gx = (dx + 43.0f) / 0.671875f, gy = (dy + 38.0f) / 0.671875f;
    return {(gx - kCapCentre.x) / 1.06f + kCapCentre.x, (gy - kCapCentre.y) / 1.06f + kCapCentre.y};
}

Pixel swollen_cap(const sculpt::Form& cap, float dx, float dy) {
    const Point g = swollen(dx, dy);
    if (!cap.surface(g.x, g.y)) return std::nullopt;
    const auto off = [&](float ox, float oy) {
        const Point n = swollen(dx + ox, dy + oy);
        return !cap.surface(n.x, n.y);
    };
    // A pixel is outline if one of its four neighbours falls off the cap. The step is taken in
    // frame pixels, so the line stays one pixel wide despite the change of scale.
    if (off(1, 0) || off(-1, 0) || off(0, 1) || off(0, -1)) return kit::ink();
    if (g.y > 58.0f) return body(kCap[0]);
    float m = std::numeric_limits<float>::max();
    // m is the distance to the nearest spot in units of that spot's own radius, so one pair of
    // limits suits all sizes: a spot of radius 3 is white to 1.8 and accent to 3.6.
    for (const Circle& c : kCapSpots) m = std::fmin(m, kit::length(g.x - c.centre.x, g.y - c.centre.y) / c.r);
    if (m < 0.6f) return hot_white();
    if (m < 1.2f) return accent(255);
    // Light from the upper left, scaled by the cap's half axes: at grid point (40, 40) sigma is
    // about 0.76, which picks the lightest shade.
    const float sigma = (-0.6f * (g.x - 64.0f)) / 45.0f - (0.8f * (g.y - 60.0f)) / 36.0f;
    return body(kCap[sigma > 0.25f ? 3 : (sigma > -0.3f ? 2 : 1)]);
}

// The swollen cap shows in frame 0 only and covers whatever lies behind it; then come fragments,
// sparks and, from frame 1, the spore clouds.
Pixel puffcap_burst_pixel(std::uint32_t i, const Burst& row, const sculpt::Form& cap, const std::vector<Spark>& fragments,
                          const std::vector<Spark>& sparks, const std::array<Cloud, 7>& clouds, std::uint8_t cloud_alpha,
                          float dx, float dy) {
    if (i == 0) {
        if (const Pixel p = swollen_cap(cap, dx, dy)) return p;
    }
    const float f = fx(i) / 5.0f;
    const float qx = dx, qy = dy + 4.40625f;
    const std::uint8_t a = row.alpha;
    for (std::size_t k = 0; k < fragments.size(); ++k) {
        const float ex = qx - fragments[k].x, ey = qy - fragments[k].y;
        const float size = std::fabs(ex) + std::fabs(ey);
        if (!(size < 3.0f - 0.3f * f)) continue;
        if (ex + ey > 0.0f && size > 2.0f) return body(kCap[0], a);
        if (k % 4 == 0) return body(kStem[3], a);
        return body(ex + ey < 0.0f ? kCap[3] : kCap[1], a);
    }
    for (const Spark& s : sparks) {
        if (std::fmax(std::fabs(qx - s.x), std::fabs(qy - s.y)) < 0.6f) return i <= 1 ? hot_white(a) : accent(255, a);
    }
    if (i == 0) return std::nullopt;
    for (const Cloud& c : clouds) {
        // spore_cloud doubles the vertical offset itself, so passing 0.6 qy stretches it by 1.2 in
        // total and the clouds come out nearly round. The centres in clouds must carry the same
        // 0.6.
        if (const Pixel p = spore_cloud(qx, 0.6f * qy, c.x, c.y, c.r, cloud_alpha, 363 + i)) return p;
    }
    return std::nullopt;
}

// Sparks of the bursts: ten on a flattened ring that rises with the lift b.
std::vector<Spark> burst_sparks(std::uint32_t seed, const Burst& row) {
    std::vector<Spark> sparks;
    for (std::uint32_t k = 0; k < 10; ++k) {
        // A tenth of a turn apart plus a hash. The frame number is not hashed, so each spark keeps
        // its direction while row.a moves it outwards.
        const float theta = hash(seed, k, 2) + (fx(k) / 10.0f) * kit::kTau;
        const float d = (hash(seed, k, 3) * 0.5f + 0.85f) * row.a;
        sparks.push_back({d * engine::maths::cos(theta), ((0.7f * d) * engine::maths::sin(theta) - 1.5f * row.b) - 3.0f});
    }
    return sparks;
}

}  // namespace

std::optional<LayerSample> spore_cloud(float dx, float dy, float cx, float cy, float r, std::uint8_t alpha,
                                       std::uint32_t seed) {
    // Doubling the vertical offset makes the cloud half as high as it is wide.
    const float ex = dx - cx, ey = 2.0f * (dy - cy);
    const float reach = kit::length(ex, ey);
    // The raggedness moves the edge by under 0.175 r: far outside, the noise is not needed.
    if (reach > 1.2f * r + 1.0f) return std::nullopt;
    const float n = value_noise(dx / 3.0f, 0.5f * dy, seed);
    // Noise of 0.5 leaves the edge in place; other values push it in or out. The same w is used
    // for the light patch below, so its border is ragged in step with the edge.
    const float w = (n - 0.5f) * (0.35f * r);
    const float d = reach + w;
    if (d > r) return std::nullopt;
    // floor and not truncation, because truncation would merge the cells on either side of zero
    // into one double-sized cell.
    const std::int32_t hx = engine::saturating_cast<std::int32_t>(std::floor(dx));
    const std::int32_t hy = engine::saturating_cast<std::int32_t>(std::floor(dy));
    // Bright spores are scattered before any shading is chosen. Their alpha is raised by 40, with
    // the test at 215 to stop it wrapping past 255.
    if (lattice_hash(seed + 1, hx, hy) < 0.07f) return accent(255, static_cast<std::uint8_t>(alpha > 215 ? 255 : alpha + 40));
    if (kit::length(ex + 0.35f * r, ey + 0.35f * r) + w < 0.7f * r) return body(kStem[3], alpha);
    // The lower right rim is dark for 1.5 inside the ragged edge; the light patch above sits at
    // the upper left.
    if (ex + ey > 0.0f && d > r - 1.5f) return body(kStem[0], alpha);
    return body(kStem[2], alpha);
}

std::vector<Layers> quill_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Point ab = kQuillFlight[i];
        frames.push_back(effect_layers(32, [=](float dx, float dy, std::uint32_t x, std::uint32_t) {
            return quill_pixel(i, ab.x, ab.y, dx, dy, x);
        }));
    }
    return frames;
}

std::vector<Layers> spore_puff_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const Puff& row = kPuffs[i];
        // The outer clouds move out along four diagonals as t grows; at t = 0.42 they stand 17.64
        // across and 9.24 up or down from the centre. A smaller cloud follows each at 0.55 of the
        // way.
        const float ox = 42.0f * row.t, oy = 22.0f * row.t;
        const float inner = 0.62f * row.outer;
        const std::array<Cloud, 8> clouds = {{{ox, oy, row.outer},
                                              {0.55f * ox, 0.55f * oy, inner},
                                              {-ox, oy, row.outer},
                                              {0.55f * -ox, 0.55f * oy, inner},
                                              {ox, -oy, row.outer},
                                              {0.55f * ox, 0.55f * -oy, inner},
                                              {-ox, -oy, row.outer},
                                              {0.55f * -ox, 0.55f * -oy, inner}}};
        // The closure refers to locals of this iteration, so it must not be kept beyond it.
        frames.push_back(effect_layers(120, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return spore_puff_pixel(i, row, clouds, dx, dy, x, y);
        }));
    }
    return frames;
}

std::vector<Layers> quill_burst_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const Burst& row = kQuillBurst[i];
        std::vector<Dart> darts;
        for (std::uint32_t k = 0; k < 11; ++k) {
            // The hash arguments leave out the frame, so quill k keeps its heading and speed
            // through the burst; only row.a, row.b and the turn phi change.
            const float theta = hash(302, k, 0) + (fx(k) / 11.0f) * kit::kTau;
            const float d = (hash(302, k, 1) * 0.6f + 0.6f) * row.a;
            const float c = engine::maths::cos(theta), s = engine::maths::sin(theta);
            const float vy0 = 0.6f * s;
            // Never zero, because flattening the sine by 0.6 leaves a length of at least 0.6, so
            // the division below holds for every angle.
            const float vl = kit::length(c, vy0);
            const Point v = {c / vl, vy0 / vl};
            // The turn away from the flight direction grows with the frame: none in frame 0, and
            // with a hash of 0.9 it is 0.5 radians in frame 5.
            const float phi = (hash(302, k, 4) - 0.5f) * (0.25f * fx(i));
            const float cp = engine::maths::cos(phi), sp = engine::maths::sin(phi);
            const Point u = {v.x * cp - v.y * sp, v.y * cp + v.x * sp};
            // The quill is 11 long and centred on its flight position, so length2 is about 121 and
            // can be divided by.
            const Point q0 = {-5.5f * u.x, -5.5f * u.y}, q1 = {5.5f * u.x, 5.5f * u.y};
            const Point along = {q1.x - q0.x, q1.y - q0.y};
            const float length2 = along.x * along.x + along.y * along.y;
            darts.push_back({d * c, d * vy0, v, q0, along, length2, std::sqrt(length2), along.x < 0.0f ? -1.0f : 1.0f});
        }
        std::vector<Spark> sparks;
        // In the last frame the list stays empty and no sparks are drawn.
        if (i <= 4) sparks = burst_sparks(304, row);
        frames.push_back(effect_layers(80, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return quill_burst_pixel(i, row, darts, sparks, dx, dy, x, y);
        }));
    }
    return frames;
}

std::vector<Layers> puffcap_burst_frames() {
    // Built once for the whole animation; it has to match the cap centre and half axes that
    // swollen and swollen_cap use.
    const sculpt::Form cap = sculpt::Dome{{64, 60}, {45, 36}, 58, 9};
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const Burst& row = kCapBurst[i];
        const float f = fx(i) / 5.0f;
        std::vector<Spark> fragments;
        for (std::uint32_t k = 0; k < 12; ++k) {
            const float theta = hash(361, k, 0) + (fx(k) / 12.0f) * kit::kTau;
            const float d = (hash(361, k, 1) * 0.6f + 0.6f) * row.a;
            fragments.push_back({d * engine::maths::cos(theta), (0.6f * d) * engine::maths::sin(theta) - row.b});
        }
        std::vector<Spark> sparks;
        if (i <= 4) sparks = burst_sparks(362, row);
        // The cloud size grows quickly at first, from 6 to 24, while cloud_alpha falls from 0.95
        // to 0.6 of the row's alpha and y0 lifts the group from -2 to -8.
        const float big = std::sqrt(f) * 18.0f + 6.0f;
        const std::uint8_t cloud_alpha = kit::scaled(0.95f - 0.35f * f, row.alpha);
        const float y0 = -2.0f - 6.0f * f;
        std::array<Cloud, 7> clouds{};
        // The middle cloud closes to radius zero by the last frame, which leaves the six around it
        // as an opening ring.
        clouds[0] = {0, 0.6f * y0, (1.0f - f) * big};
        for (std::size_t k = 0; k < 6; ++k)
            clouds[k + 1] = {(0.9f * big) * kRing[k][0], 0.6f * ((0.9f * big) * kRing[k][1] + y0), kRing[k][2] * big};
        frames.push_back(effect_layers(96, [&, cap](float dx, float dy, std::uint32_t, std::uint32_t) {
            return puffcap_burst_pixel(i, row, cap, fragments, sparks, clouds, cloud_alpha, dx, dy);
        }));
    }
    return frames;
}

}  // namespace zorv_art::forest
