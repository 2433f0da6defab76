// The pinch, the crab crack and the toad slump.

#include <algorithm>
#include <array>
#include <compare>
#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {

namespace {

// The pixel answers, hashes and helpers every creature animation shares.
using namespace kit;


// Shade level of a unit normal under the plate and body light.
std::uint8_t level_of(float nx, float ny, float nz) {
    // Dot product with a light of unit length from the upper left and front. A surface facing the
    // viewer gets 0.74 * 3 = 2.2, so level 2, and one turned away gets 0.
    const float d = (nx * -0.4036037f + ny * -0.5381383f) + nz * 0.7399401f;
    return static_cast<std::uint8_t>(kit::palette_index(std::round(std::fmax(0.0f, d) * 3.0f), 4));
}

// Pinch jaw

constexpr Point kJawCentre = {-10, 9};
// The end of the jaw arc at -37 degrees, radius 13 around kJawCentre. It must move with the
// centre, the radius and the angles in jaw_arc.
constexpr Point kJawTip = {0.38226223f, 1.176405f};
struct Tooth {
    float position;
    Point v[3];
};
constexpr Tooth kTeeth[] = {
    {0.28f, {{-14.843654f, 1.4729259f}, {-11.486381f, 0.17342073f}, {-11.793317f, 4.3669624f}}},
    {0.44f, {{-12.582491f, -0.48491675f}, {-8.9944935f, -0.7786431f}, {-10.478448f, 3.1555505f}}},
    {0.6f, {{-9.602483f, -1.7049327f}, {-6.07856f, -0.96874666f}, {-8.617606f, 2.3828564f}}},
    {0.76f, {{-6.1575236f, -1.9414489f}, {-2.9872098f, -0.23583776f}, {-6.372734f, 2.2577991f}}},
};

// The arc's 24 centres, computed once.
const std::array<Point, 24>& jaw_arc() {
    // Filled on the first call and kept, as the pixel functions ask for the arc many times. The
    // angles run from -140 degrees in steps of 103 / 24, so the last centre stops just short of
    // the tip.
    static const std::array<Point, 24> arc = [] {
        std::array<Point, 24> a{};
        for (std::uint32_t k = 0; k < 24; ++k) {
            const float u = fx(k) / 24.0f;
            const float beta = (u * 103.0f - 140.0f) * kit::kDegree;
            a[k] = {13.0f * engine::maths::cos(beta) - 10.0f, 13.0f * engine::maths::sin(beta) + 9.0f};
        }
        return a;
    }();
    return arc;
}

struct Jaw {
    JawHit hit;
    Point spine;  // the arc point the claw sample belongs to
};

// Finds the claw or tooth at a point in the jaw's own coordinates. The claw is a chain of discs
// that shrink from radius 6.3 at the root to about 0.9, followed by one of 0.7 at the tip. The
// first disc that holds the point gives the result, so the value is the earliest match and not the
// nearest. Teeth come last and show only where they stick out of the claw.
Jaw jaw_at(float qx, float qy) {
    const std::array<Point, 24>& arc = jaw_arc();
    for (std::uint32_t k = 0; k < 24; ++k) {
        const float u = fx(k) / 24.0f;
        if (kit::length(qx - arc[k].x, qy - arc[k].y) < (1.0f - u) * 5.6f + 0.7f) return {{JawHit::Claw, u}, arc[k]};
    }
    if (kit::length(qx - kJawTip.x, qy - kJawTip.y) < 0.7f) return {{JawHit::Claw, 1.0f}, kJawTip};
    for (const Tooth& t : kTeeth) {
        if (inside_convex(qx, qy, t.v)) return {{JawHit::Tooth, t.position}, {}};
    }
    return {};
}

// One frame of the bite. The gap is how far each jaw is moved away from the middle: 15, 8, then
// 1.5 when it shuts in frame 2, and wider again as it fades.
struct PinchRow {
    float gap;
    std::uint8_t alpha;
};
constexpr PinchRow kPinch[] = {{15, 255}, {8, 255}, {1.5f, 255}, {3.5f, 220}, {7, 120}};

struct Spark {
    float x = 0, y = 0, half = 0;
    bool white = false;
};

Pixel pinch_pixel(std::uint32_t i, const PinchRow& row, const std::vector<Spark>& sparks, std::uint8_t spark_alpha,
                  float dx, float dy) {
    for (const Spark& s : sparks) {
        if (std::fabs(dx - s.x) <= s.half && std::fabs(dy - s.y) <= s.half)
            return s.white ? accent(kWhite, spark_alpha) : hot_white(spark_alpha);
    }
    // A slightly flattened distance for the flash. Frame 2 shows it as a filled spot, frame 3 as a
    // faint ring 2 pixels wide.
    const float r = engine::maths::hypot(dx, 1.2f * dy);
    if (i == 2) {
        if (r < 2.5f) return hot_white();
        if (r < 5.0f) return accent(kWhite, 220);
    }
    if (i == 3 && std::fabs(r - 6.5f) < 1.0f) return accent(kWhite, 120);
    // The second entry is the first with dx and dy negated, so the right jaw is the left one
    // turned by half a circle and jaw_at serves both.
    const Point sides[2] = {{dx + row.gap, dy + 3.0f}, {row.gap - dx, 3.0f - dy}};
    for (std::uint32_t side = 0; side < 2; ++side) {
        const Point q = sides[side];
        const Jaw jaw = jaw_at(q.x, q.y);
        if (jaw.hit.kind == JawHit::Nothing) continue;
        if (jaw.hit.kind == JawHit::Tooth) return accent(kWhite, row.alpha);
        const auto off = [](float px, float py) { return jaw_at(px, py).hit.kind == JawHit::Nothing; };
        // A neighbour that is a tooth counts as covered, so no ink line separates the teeth from
        // the claw.
        if (off(q.x + 1.0f, q.y) || off(q.x - 1.0f, q.y) || off(q.x, q.y + 1.0f) || off(q.x, q.y - 1.0f))
            return kit::ink(row.alpha);
        const Point c = jaw.spine;
        if (jaw.hit.value < 0.8f && kit::length(q.x - c.x, q.y - c.y) < 0.7f) return accent(kWhite, row.alpha);
        const bool outer = kit::length(q.x - kJawCentre.x, q.y - kJawCentre.y) >
                           kit::length(c.x - kJawCentre.x, c.y - kJawCentre.y);
        // The half turn also swaps which flank faces the light. The outer flank is lit on the
        // first jaw and the inner one on the second, so both are lit from the same side.
        return body((outer == (side == 0)) ? kLitStone : kDarkStone, row.alpha);
    }
    return std::nullopt;
}

// Crab crack

constexpr Point kPlates[5] = {{-17.46875f, -6.046875f}, {0, -8.0625f}, {17.46875f, -6.046875f}, {-9.40625f, 5.375f}, {9.40625f, 5.375f}};
constexpr Point kShell = {0, 10.375f};
constexpr Point kShellRadii = {22.171875f, 10.75f};
constexpr std::uint8_t kCrackAlpha[] = {255, 255, 255, 250, 220, 140};
constexpr std::uint8_t kBurstAlpha[] = {255, 240, 200, 120};  // frames 2 to 5

struct Plate {
    std::uint32_t g;
    Point offset;
    std::uint8_t level;
};

Pixel crab_crack_pixel(std::uint32_t i, float t, const std::vector<Plate>& plates, const std::vector<Spark>& sparks,
                       float dx, float dy) {
    const std::uint8_t a = kCrackAlpha[i];
    for (const Spark& s : sparks) {
        // The sparks list is filled only from frame 2 on, which is what keeps i - 2 from wrapping
        // below zero. Adding sparks to an earlier frame would index outside kBurstAlpha.
        if (std::fabs(dx - kShell.x - s.x) <= s.half && std::fabs(dy - kShell.y - s.y) <= s.half)
            return s.white ? accent(kWhite, kBurstAlpha[i - 2]) : hot_white(kBurstAlpha[i - 2]);
    }
    const float swell = i == 1 ? 1.06f : 1.0f;
    for (const Plate& p : plates) {
        // Takes the plate's flight back out, so the point can be tested against the whole shell. A
        // plate is the part of the shell ellipse that lies closest to its own centre.
        const float qx = dx - kShell.x - p.offset.x, qy = dy - kShell.y - p.offset.y;
        const float e = kit::length(qx / (swell * kShellRadii.x), qy / (swell * kShellRadii.y));
        if (e > 1.0f) continue;
        float d[5];
        std::uint32_t nearest = 0;
        for (std::uint32_t j = 0; j < 5; ++j) {
            const float ex = kPlates[j].x - qx, ey = kPlates[j].y - qy;
            d[j] = ex * ex + ey * ey;
            if (d[j] < d[nearest]) nearest = j;
        }
        // This spot of the shell belongs to another plate, which has flown elsewhere, so it must
        // not be drawn here.
        if (nearest != p.g) continue;
        // Starts from an index other than nearest. Starting from nearest itself would leave it as
        // the smallest and make the division below zero by zero.
        std::uint32_t second = nearest == 0 ? 1 : 0;
        for (std::uint32_t j = 0; j < 5; ++j) {
            if (j != nearest && d[j] < d[second]) second = j;
        }
        const Point pg = kPlates[p.g], pj = kPlates[second];
        // Distance to the line midway between the two closest centres. For plates 3 and 4 and a
        // point at (4, 5), the squares are 179.87 and 29.37, and 150.5 / 37.625 = 4, which is its
        // distance from x = 0.
        const float border = (d[second] - d[p.g]) / (2.0f * kit::length(pg.x - pj.x, pg.y - pj.y));
        // While the shell is still whole, these borders are glowing cracks that widen from frame 0
        // to 1, with a hot part around the middle. Later they become the inked edges of loose
        // plates.
        if (i <= 1) {
            const float h = i == 0 ? 0.6f : 1.1f;
            if (border < 0.5f * h && kit::length(qx, qy) < 6.0f * fx(i) + 6.0f) return hot_white();
            if (border < h) return accent(kWhite);
        } else if (border < 0.8f) {
            return kit::ink(a);
        }
        if (e > 1.0f - 1.2f / kShellRadii.y) return kit::ink(a);
        return body(kStone[p.level], a);
    }
    // The pool and the core lie behind the plates and appear only once those fly, so v starts at 0
    // in frame 2 and reaches 3 in frame 5.
    if (i <= 1) return std::nullopt;
    const float v = t - 1.0f;
    const std::uint8_t a2 = kBurstAlpha[i - 2];
    const float pool = kit::length(dx / (5.0f * v + 10.0f), (dy - 22.46875f) / (1.6f * v + 3.5f));
    // The core sinks one pixel per frame and shrinks from 8 by 6 to 3.8 by 3. Both radii stay
    // above zero up to frame 5. More frames would need other factors.
    const float core = kit::length((dx - kShell.x) / (8.0f - 1.4f * v), (dy - kShell.y - (v + 4.0f)) / (6.0f - v));
    if (i <= 3 && core < 0.45f) return hot_white();
    if (pool < 0.55f || core < 1.0f) return accent(kWhite, a2);
    if (pool < 1.0f) return accent(kPaleGrey, a2);
    return std::nullopt;
}

// A flat plate's level: its centre's direction on the shell, lifted onto a sphere.
std::uint8_t plate_level(Point p) {
    const float lx = p.x / kShellRadii.x, ly = p.y / kShellRadii.y;
    // Height of the sphere over the plate centre. The top middle plate has ly = -0.75 and lz =
    // 0.66, which level_of turns into 2.68, so level 3. The fmax keeps the root defined for a
    // centre outside the shell.
    const float lz = std::sqrt(std::fmax(0.0f, (1.0f - lx * lx) - ly * ly));
    const float sum = (lx * lx + ly * ly) + lz * lz;
    if (!(sum > 0.0f) || !std::isfinite(sum)) return 0;
    const sculpt::Normal n = sculpt::normalise(lx, ly, lz);
    return level_of(n.x, n.y, n.z);
}

// Toad slump

struct Slump {
    // One frame of the sinking body: half its width, its height above kGround, its depth below it,
    // and the share of the noise range that glows.
    float w, h, s, glow;
};
constexpr Slump kSlump[] = {{26, 34, 3, 0.2f}, {29, 25, 4, 0.5f}, {32, 16, 5.5f, 0.72f},
                            {34, 10, 7, 0.6f}, {35, 6, 8, 0.36f}, {35, 4.5f, 8.5f, 0.14f}};
constexpr float kGround = 26.5f;

struct Toad {
    std::uint32_t i;
    Slump row;
    Point eye[2];
    Point eye_radii;
    std::array<Point, 5> embers;

    // The silhouette joins a half ellipse above kGround, a flatter one below it and, up to frame
    // 2, the two eyes. The frame check must stay before the eyes, because their radii turn
    // negative from frame 3 on.
    bool inside(float px, float py) const {
        const float ux = px / row.w;
        const float up = (kGround - py) / row.h, down = (py - kGround) / row.s;
        if (py <= kGround && up * up + ux * ux <= 1.0f) return true;
        if (down * down + ux * ux <= 1.0f) return true;
        if (i > 2) return false;
        for (const Point& e : eye) {
            const float ex = (px - e.x) / eye_radii.x, ey = (py - e.y) / eye_radii.y;
            if (ex * ex + ey * ey <= 1.0f) return true;
        }
        return false;
    }
};

Pixel toad_slump_pixel(const Toad& toad, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = toad.i;
    const Slump& row = toad.row;
    if (i >= 1 && i <= 4) {
        for (const Point& e : toad.embers) {
            if (std::fmax(std::fabs(dx - e.x), std::fabs(dy - e.y)) < 0.6f) return i <= 2 ? hot_white(220) : accent(kWhite, 220);
        }
    }
    if (!toad.inside(dx, dy)) return std::nullopt;
    // The extra test towards the lower right thickens the ink on that side.
    if (!toad.inside(dx + 1.0f, dy) || !toad.inside(dx - 1.0f, dy) || !toad.inside(dx, dy + 1.0f) ||
        !toad.inside(dx, dy - 1.0f) || !toad.inside(dx + 1.0f, dy + 1.0f))
        return kit::ink();
    if (i <= 2) {
        for (std::uint32_t side = 0; side < 2; ++side) {
            const float qx = dx - toad.eye[side].x, qy = dy - toad.eye[side].y;
            if (!(kit::length(qx / toad.eye_radii.x, qy / toad.eye_radii.y) < 1.0f)) continue;
            // The slope is mirrored between the eyes, so both slits slant down towards the middle
            // of the face.
            const float k = side == 0 ? 0.45f : -0.45f;
            // Height relative to the slanted lid. From 0 to 1.6 is the glowing slit, the pixel
            // above it is ink, and the rest of the eyeball is lit above and dark below.
            const float f = qy - (k * qx + 0.3f);
            if (f >= 0.0f && f < 1.6f) return std::fabs(qx) >= 1.0f ? accent(kWhite) : hot_white();
            if (f >= -1.0f && f < 0.0f) return kit::ink();
            return body(f < -1.0f ? kLitStone : kDarkStone);
        }
    }
    // The mouth is a shallow curve that drops 1.5 pixels at 10 pixels from the middle and ends at
    // about 13.5 to either side.
    if (i == 0 && std::fabs((dy - (kGround - 0.56f * row.h)) - 0.015f * (dx * dx)) < 0.6f && std::fabs(dx) < 0.52f * row.w)
        return kit::ink();
    if (i <= 1) {
        const float b = kit::length((dy - (kGround - 0.25f * row.h)) / (0.17f * row.h), dx / (0.38f * row.w));
        if (b < 1.0f) return b < 0.35f ? hot_white() : accent(kWhite);
    }
    const float n = value_noise(fx(x) * 0.25f, fx(y) / 3.0f, 188);
    // The noise does not change between frames, only the threshold does, so glowing patches grow
    // from the same spots up to frame 2 and then shrink back. The next 0.06 of the range forms a
    // dim border around them.
    if (n < row.glow) {
        if (i <= 2 && n < 0.12f * row.glow) return hot_white();
        return accent(i <= 3 ? kWhite : kPaleGrey);
    }
    if (n < row.glow + 0.06f) return accent(112);
    float nx, ny, nz, r;
    // The part at and below the ground line gets a normal that tilts upwards, so the spread-out
    // foot is lit from above. The constants under the roots are the squares of nz.
    if (dy > 25.5f) {
        nx = (0.5f * dx) / row.w, ny = -0.8f, nz = 0.6f;
        r = 1.0f / std::sqrt((nx * nx + ny * ny) + 0.36f);
    } else {
        nx = dx / row.w, ny = (dy - kGround) / row.h, nz = 0.8f;
        r = 1.0f / std::sqrt((nx * nx + ny * ny) + 0.64000005f);
    }
    return body(kStone[level_of(nx * r, ny * r, nz * r)]);
}

}  // namespace

JawHit pinch_jaw(float qx, float qy) { return jaw_at(qx, qy).hit; }

std::vector<Layers> pinch_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 5; ++i) {
        std::vector<Spark> sparks;
        std::uint8_t spark_alpha = 0;
        if (i >= 2) {
            const std::uint32_t m = i - 2;
            const float fm = fx(m);
            spark_alpha = std::array<std::uint8_t, 3>{255, 230, 150}[m];
            for (std::uint32_t k = 0; k < 14; ++k) {
                const float theta = kit::scatter_angle(180, k, 14);
                const float d = (hash(180, k, 1) * 0.7f + 0.45f) * (6.0f * fm + 4.0f);
                // The fall grows with the square of the time since the bite: nothing in frame 2,
                // then 1.5 and 6 times the hashed factor. The flight distance grows from 4 to 10
                // and 16.
                sparks.push_back({engine::maths::cos(theta) * d, (hash(180, k, 2) * 0.8f + 0.6f) * fm * 1.5f * fm + engine::maths::sin(theta) * d * 0.7f,
                                  k % 3 == 0 ? 1.0f : 0.5f, k % 3 == 0 || m == 2});
            }
        }
        frames.push_back(effect_layers(48, [&](float dx, float dy, std::uint32_t, std::uint32_t) {
            return pinch_pixel(i, kPinch[i], sparks, spark_alpha, dx, dy);
        }));
    }
    return frames;
}

// Sorts the plates from the lowest on screen to the highest, giving 3, 4, 0, 2, 1.
// crab_crack_pixel takes the first plate that fits, so lower plates lie in front. The stable sort
// keeps plates of equal height in index order.
std::array<std::uint32_t, 5> crab_plate_order() {
    std::array<std::uint32_t, 5> order = {0, 1, 2, 3, 4};
    std::ranges::stable_sort(order, [](std::uint32_t a, std::uint32_t b) {
        return std::strong_order(kPlates[b].y, kPlates[a].y) < 0;
    });
    return order;
}

std::vector<Layers> crab_crack_frames() {
    const std::array<std::uint32_t, 5> order = crab_plate_order();
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Frames 0 and 1 both get time 0, so the plates have no offset while the cracks glow. The
        // flight starts at 1 in frame 2.
        const float t = fx(i >= 1 ? i - 1 : 0);
        std::vector<Plate> plates;
        for (std::uint32_t g : order) {
            const Point pg = kPlates[g];
            const float len = kit::length(pg.x, pg.y);
            const float ux = pg.x / len, uy = pg.y / len;
            // Plates drift outward evenly while the squared term pulls them down. The top middle
            // one stands at -6.5, -9.8, -9.9 and -6.8 over frames 2 to 5, so it rises, hangs and
            // starts to fall.
            plates.push_back({g, {5.0f * ux * t, ((3.6f * uy * t + 1.6f * (t * t)) - 4.5f * t)}, plate_level(pg)});
        }
        std::vector<Spark> sparks;
        if (i >= 2) {
            for (std::uint32_t k = 0; k < 14; ++k) {
                const float theta = kit::scatter_angle(181, k, 14);
                const float d = (hash(181, k, 1) * 0.7f + 0.45f) * (6.0f * t + 7.0f);
                sparks.push_back({engine::maths::cos(theta) * d, (hash(181, k, 2) * 0.8f + 0.6f) * t * t + engine::maths::sin(theta) * d * 0.7f,
                                  k % 3 == 0 ? 1.0f : 0.5f, k % 3 == 0 || i >= 4});
            }
        }
        frames.push_back(effect_layers(80, [&](float dx, float dy, std::uint32_t, std::uint32_t) {
            return crab_crack_pixel(i, t, plates, sparks, dx, dy);
        }));
    }
    return frames;
}

std::vector<Layers> toad_slump_frames() {
    std::vector<Layers> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const Slump row = kSlump[i];
        const float fi = fx(i);
        Toad toad{i, row, {}, {}, {}};
        // Scale of the eyes: 1, 0.6 and 0.2 in the first three frames. It is negative afterwards,
        // when the eyes are no longer used.
        const float shrink = 1.0f - 0.4f * fi;
        toad.eye_radii = {shrink * 6.046875f, shrink * 5.375f};
        toad.eye[0] = {-0.47f * row.w, kGround - 0.97f * row.h};
        toad.eye[1] = {0.47f * row.w, kGround - 0.97f * row.h};
        for (std::uint32_t j = 0; j < 5; ++j) {
            // Embers start at the top of the body and rise at least 2 pixels per frame, with a
            // hashed speed on top. As the hashes leave out the frame, an ember keeps its place
            // across the body's width.
            toad.embers[j] = {(hash(187, j, 0) - 0.5f) * row.w * 1.4f,
                              ((kGround - row.h) - 2.0f * fi) - 3.0f * fi * (hash(187, j, 1) + 0.5f)};
        }
        frames.push_back(effect_layers(96, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return toad_slump_pixel(toad, dx, dy, x, y);
        }));
    }
    return frames;
}

}  // namespace zorv_art::volcanic
