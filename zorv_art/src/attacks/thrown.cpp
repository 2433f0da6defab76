// Thrown projectiles in flight: the fireball and three tumbling ones (ice bomb, magma bomb,
// canister) whose markings turn an eighth of a turn per frame.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks {

using fx::in_square;
using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

// Each picture is a pixel rule that turns an offset (dx, dy) into a colour or into nothing, with
// the first matching test deciding. The exported functions hand their rule to frame_list and
// effect_frame for four frames each. The three tumbling projectiles go through tumbling, which
// builds one Tumble per frame and passes it to the rule, while the fireball takes the bare frame
// number. No rule keeps state between pixels: variation comes from lattice_hash and value_noise
// with fixed seeds.
constexpr Rgb kFire[] = {{112, 30, 22}, {214, 72, 36}, {248, 140, 48}, {255, 204, 96}, {255, 244, 190}};

std::int32_t signed_of(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// A tumbling projectile's frame: the turn th = i x 2 pi / 8 and its cosine and sine.
struct Tumble {
    std::uint32_t i;
    float c, s;
    explicit Tumble(std::uint32_t frame) : i(frame) {
        const float th = static_cast<float>(frame) * kTau / 8.0f;
        c = engine::maths::cos(th), s = engine::maths::sin(th);
    }
    // Projects a screen offset on the body's long axis (c, s), and across does so on (-s, c), so
    // markings are tested in coordinates that turn with the body. In frame 2 (c = 0, s = 1) the
    // offset (0, 5) gives along 5 and across 0.
    float along(float dx, float dy) const { return dx * c + dy * s; }
    float across(float dx, float dy) const { return dy * c - dx * s; }
};

// The first of four trailing particles at (-9 - 6 h, 8 h' - 4) under a half-size of 0.7.
bool trailing(std::uint32_t seed, std::uint32_t i, float dx, float dy) {
    const auto fi = signed_of(i);
    // The frame number goes into the hash, so the particles jump to new places each frame. The
    // offsets are screen offsets, so the trail stays on the negative x side while the body turns.
    for (std::int32_t k = 0; k < 4; ++k) {
        if (in_square(dx, dy, -9.0f - 6.0f * lattice_hash(seed, k, fi), 8.0f * lattice_hash(seed, k, fi + 3) - 4.0f, 0.7f)) return true;
    }
    return false;
}

Pixel fireball_pixel(std::uint32_t i, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const auto fi = signed_of(i);
    // The embers are tested before the body, so they show on top of the tail as well as behind it.
    // The +7 keeps the y draws (7 to 10) apart from the x draws (0 to 3) over the four frames.
    for (std::int32_t k = 0; k < 6; ++k) {
        const float cx = -4.0f - 22.0f * lattice_hash(883, k, fi);
        const float cy = 10.0f * lattice_hash(883, k, fi + 7) - 5.0f;
        if (in_square(dx, dy, cx, cy, 0.8f)) return Rgba{255, 204, 96, 255};
    }
    const float a = dx - 8.0f;
    // The noise coordinate moves 2.5 per frame and 0.25 per unit of a, so the pattern slides 10
    // units towards the tail each frame.
    const float p = value_noise(2.5f * static_cast<float>(i) + 0.25f * a, dy / 3.0f, 884);
    // The outline's half-width: about 9 and more around the head, tapering behind it to zero at a
    // = -24, which is dx = -16. Halfway there, at a = -12, the factor is 0.5.
    const float q = a > 0.0f ? 2.0f * p + 9.0f : std::max(1.0f - std::fabs(a) / 24.0f, 0.0f) * (3.0f * p + 9.0f);
    const float front = std::max(a, 0.0f);
    const float r = std::sqrt(front * front + dy * dy);  // from the centre in front, the axis behind
    if (r > q) return std::nullopt;
    // Heat mixes closeness to the outline (40%) with distance from the head's centre (60%). The
    // centre gives 0 and the palest zone 4; on the axis at a = -9, r is 0, so k is 0.6 and the
    // zone 2. The max keeps the division finite where the tail thins out.
    const float k = 0.4f * r / std::max(q, 1.0f) + 0.6f * std::min(std::sqrt(a * a + dy * dy) / 9.0f, 1.0f);
    const std::size_t zone = k < 0.3f ? 4 : k < 0.5f ? 3 : k < 0.72f ? 2 : k < 0.9f ? 1 : 0;
    // The hash takes the pixel but not the frame, so the holes stay at the same pixels from frame
    // to frame. Zones 3 and 4 stay solid.
    if (zone <= 2 && lattice_hash(885, signed_of(x), signed_of(y)) >= 0.97f) return std::nullopt;  // flicker
    return fx::with_alpha(kFire[zone], 255);
}

Pixel ice_bomb_pixel(const Tumble& tb, float dx, float dy) {
    const float d = len(dx, dy);
    if (d > 8.0f) return trailing(900, tb.i, dx, dy) ? Pixel(Rgba{255, 255, 255, 255}) : std::nullopt;
    const float l = tb.along(dx, dy), g = tb.across(dx, dy);
    // One strap along the body and two across it at l = -4 and 4. The pattern is unchanged by a
    // half turn, so four frames of an eighth turn close the loop.
    const bool strap = std::fabs(g) < 0.8f || std::fabs(std::fabs(l) - 4.0f) < 0.7f;
    const bool highlight = std::max(std::fabs(dx + 3.0f), std::fabs(dy + 3.5f)) < 1.0f;
    // The rim is decided before highlight and strap, so the markings never cut through the outer
    // ring.
    if (d > 7.0f) return Rgba{44, 72, 120, 255};
    if (highlight) return Rgba{255, 255, 255, 255};
    // It uses dx and dy, not the turned l and g, so the shading stays put while the straps turn.
    // At (-4, -4) sh is 0.7, at (4, 4) it is -0.7.
    const float sh = -0.075f * dx - 0.1f * dy;  // light from the upper left
    if (strap) return sh > 0.0f ? Rgba{255, 255, 255, 255} : Rgba{222, 244, 252, 255};
    if (sh > 0.45f) return Rgba{222, 244, 252, 255};
    if (sh > -0.2f) return Rgba{176, 220, 244, 255};
    return Rgba{120, 176, 220, 255};
}

Pixel magma_bomb_pixel(const Tumble& tb, float dx, float dy) {
    const float d = len(dx, dy);
    if (d > 8.0f) return trailing(895, tb.i, dx, dy) ? Pixel(Rgba{255, 160, 60, 255}) : std::nullopt;
    const float l = tb.along(dx, dy), g = tb.across(dx, dy);
    // Three cracks in body coordinates: a wavy one along the body, a branch near l = -2 on the
    // negative g side and one near l = 3 where g exceeds 1.
    const bool crack = std::fabs(1.5f * engine::maths::sin(-0.9f * l) + g) < 0.8f || (g < 0.0f && std::fabs(l + 2.0f - 0.3f * g) < 0.7f) ||
                       (std::fabs(l - 3.0f + 0.2f * g) < 0.7f && g > 1.0f);
    if (d > 7.0f) return Rgba{40, 26, 28, 255};
    const float sh = -0.075f * dx - 0.1f * dy;
    if (crack) return sh > 0.0f ? Rgba{255, 238, 170, 255} : Rgba{255, 160, 60, 255};
    return sh > 0.45f ? Rgba{96, 64, 58, 255} : Rgba{72, 40, 34, 255};
}

// Distances of the five sparks from the vent point. They are the same in each frame, only the
// angle changes; the loop bound of 5 in canister_pixel must match this table.
constexpr float kVents[] = {1.5416718f, 3.2950897f, 2.7843628f, 2.5504913f, 1.0036163f};
constexpr Rgba kCanisterDark = {20, 18, 22, 255};

Pixel canister_pixel(const Tumble& tb, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float l = tb.along(dx, dy), g = tb.across(dx, dy);
    if (std::fabs(l) < 5.5f && std::fabs(g) < 3.5f) {
        // Tested before the caps, so the dark outline runs round them too.
        const bool rim = std::fabs(g) > 2.6f || std::fabs(l) > 4.6f;
        if (rim) return kCanisterDark;
        if (std::fabs(l) > 3.6f) return Rgba{228, 134, 36, 255};  // the caps
        // The side shade takes its sign from g's sign bit, so -0 is the dark side.
        const float sigma = std::signbit(g) ? -1.0f : 1.0f;
        const Rgba side = -0.6f * sigma * tb.s > -0.8f * sigma * tb.c ? Rgba{222, 218, 206, 255} : Rgba{124, 126, 120, 255};
        // A stripe pattern repeating every 2.5 along the body. At l = -1 the remainder of 5 is 0,
        // so a stripe starts, and it ends at l = 0, where the remainder reaches 1.
        float band = std::fmod(l + 6.0f, 2.5f);
        if (band < 0.0f) band += 2.5f;
        if (band < 1.0f && std::fabs(g) < 1.2f) return Rgba{48, 52, 50, 255};
        return side;
    }
    // The point lies 6.5 back along the long axis, one unit past the body's end at 5.5, and turns
    // with it: (-6.5, 0) in frame 0, (0, -6.5) in frame 2.
    const float ex = -6.5f * tb.c, ey = -6.5f * tb.s;  // the vent behind the canister
    const auto fi = static_cast<std::int32_t>(tb.i);
    for (std::int32_t k = 0; k < 5; ++k) {
        const float angle = kTau * lattice_hash(853, k, fi);
        if (in_square(dx, dy, ex + kVents[k] * engine::maths::cos(angle), ey + kVents[k] * engine::maths::sin(angle), 0.6f)) {
            return Rgba{255, 236, 150, 255};
        }
    }
    // The smoke keeps only pixels whose hash is below 0.5, and the frame number in the seed
    // changes the pattern each frame. It reaches 10.4 + 3.5 = 13.9 from the centre, just inside
    // half of the 28-pixel frame.
    if (len(dx + 10.4f * tb.c, dy + 10.4f * tb.s) < 3.5f && lattice_hash(854 + tb.i, signed_of(x), signed_of(y)) < 0.5f) {
        return Rgba{168, 164, 188, 170};
    }
    return std::nullopt;
}

template <class Rule>
std::vector<Image> tumbling(std::uint32_t size, Rule rule) {
    return frame_list(4, [&](std::uint32_t i) {
        const Tumble tb(i);
        return effect_frame(size, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) { return rule(tb, dx, dy, x, y); });
    });
}

}  // namespace

std::vector<Image> fireball_frames() {
    return frame_list(4, [](std::uint32_t i) {
        return effect_frame(48, [i](float dx, float dy, std::uint32_t x, std::uint32_t y) { return fireball_pixel(i, dx, dy, x, y); });
    });
}

std::vector<Image> ice_bomb_frames() {
    // The lambda drops the pixel position, which this rule does not need, to fit the five
    // arguments tumbling passes.
    return tumbling(32, [](const Tumble& tb, float dx, float dy, std::uint32_t, std::uint32_t) { return ice_bomb_pixel(tb, dx, dy); });
}

std::vector<Image> magma_bomb_frames() {
    return tumbling(32, [](const Tumble& tb, float dx, float dy, std::uint32_t, std::uint32_t) { return magma_bomb_pixel(tb, dx, dy); });
}

std::vector<Image> canister_frames() { return tumbling(28, canister_pixel); }

}  // namespace zorv_art::attacks
