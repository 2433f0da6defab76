// Burning: a small fire, the fire put out, steam, a fire catching and the burn tick's flare.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/hazards.hpp"

namespace zorv_art::hazards {

using fx::hyp;
using fx::in_square;
using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

// Paints five fire animations pixel by pixel, most of them out of flame tongues coloured by
// tongue_colour. The burning loop and its dousing share burn_tongues, so the dying fire starts
// from the same tongues as the living one; the other three compute their shapes inside a per-pixel
// rule run by timed. Rules return at their first hit, so the order of tests and of tongues decides
// what lies in front. All randomness is hashed from fixed seeds, with the frame number mixed in
// where something should flicker and left out where it should stay put.
constexpr Rgb kFlame[] = {{0x70, 0x1e, 0x16}, {0xd6, 0x48, 0x24}, {0xf8, 0x8c, 0x30}, {0xff, 0xcc, 0x60}, {0xff, 0xf4, 0xbe}};
// Angles round a flattened ring, y downwards: they run from just behind the right end, across the
// front, to just behind the left end, leaving the far side open.
constexpr float kTongueAngles[] = {-0.3f, 0.3f, 0.9f, 1.5f, 2.1f, 2.7f, 3.4f};

struct Spark {
    float x, y;
};
// Unit directions, all up and to the left, which tick_pixel scales by the distance travelled.
constexpr Spark kTickSparks[] = {{-0.34863207f, -0.9372597f}, {-0.77900094f, -0.6270228f}, {-0.90076804f, -0.4343005f},
                                 {-0.99085027f, -0.13496585f}, {-0.9343047f, -0.35647538f}, {-0.7829731f, -0.62205553f},
                                 {-0.5830897f, -0.81240773f}, {-0.19299388f, -0.9812f}};

std::int32_t signed_of(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// The earliest tongue in the span wins, so callers must pass the front ones first, as burn_tongues
// does.
std::optional<Rgba> first_tongue(std::span<const FlameTongue> tongues, float px, float py) {
    for (const FlameTongue& t : tongues) {
        if (const auto c = tongue_colour(t, px, py)) return c;
    }
    return std::nullopt;
}

// A channel moved towards the dark ember colour as the flames shrink.
std::uint8_t darkened(std::uint8_t c, std::uint8_t target, float f) {
    // f = 1 leaves the channel alone and f near 0 moves it 80% of the way. Red 248 towards 112 at
    // f = 0.5 gives 248 - 136 * 0.4 = 193.6.
    const float v = static_cast<float>(c) + (static_cast<float>(target) - static_cast<float>(c)) * 0.8f * (1.0f - f);
    return engine::saturating_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

Pixel douse_pixel(std::span<const FlameTongue> tongues, std::uint32_t i, float t, float f, std::uint32_t x, std::uint32_t y) {
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    // At f = 0 the tongues have no height, yet tongue_colour still accepts points up to 2 below
    // the foot. Without this test slivers of flame would remain.
    if (f > 0.0f) {
        if (const auto c = first_tongue(tongues, px, py)) {
            return Rgba{darkened((*c)[0], 112, f), darkened((*c)[1], 30, f), darkened((*c)[2], 22, f), 255};
        }
    }
    if (tongues.empty() || t < 0.15f) return std::nullopt;
    // Hashed once per pixel and frame, not per puff, so a hole in one puff is not filled by
    // another behind it.
    const float o = lattice_hash(996 + i, signed_of(x), signed_of(y));  // a per-pixel speckle
    const auto fi = signed_of(i);
    // k means the same tongue in every frame, since the feet that burn_tongues sorts by do not
    // depend on the frame. That keeps each ember and puff on its own tongue.
    for (std::size_t k = 0; k < tongues.size(); ++k) {
        const FlameTongue& tg = tongues[k];
        const auto sk = static_cast<std::int32_t>(k);
        // The hash takes the tongue and the frame but not the pixel, so an ember blinks as a
        // whole.
        if (0.25f <= t && t < 0.85f && in_square(px, py, tg.x, tg.y - 1.0f, 1.0f) && lattice_hash(994, sk, fi) < 0.75f) {
            return fx::with_alpha(kFlame[t < 0.5f ? 3 : 1], 255);  // an ember
        }
        // Only tongues with an even index give off smoke: four of the seven.
        if (k % 2 != 0) continue;
        const float r = 3.0f * t + 2.0f;
        const float cx = tg.x + 3.0f * engine::maths::sin(static_cast<float>(k) + 6.0f * t);
        // The climb factor is fixed per puff, so puffs rise at different speeds without jitter. At
        // t = 0.5 the shared part is 34 * 0.5 + 6 = 23 pixels.
        const float cy = tg.y - (0.7f + 0.4f * lattice_hash(995, sk, 0)) * (34.0f * t + 6.0f);
        const float dist = len(px - cx, py - cy);
        if (dist < r && o < 0.85f) {
            const std::uint8_t alpha = fx::alpha_of((1.0f - 0.9f * t) * 210.0f);
            // A dark rim one pixel wide; the rest is split along a diagonal into a lit upper left
            // and a shaded lower right.
            if (dist > r - 1.0f) return Rgba{46, 40, 60, alpha};
            return (px - cx) + (py - cy) < 0.0f ? Rgba{168, 164, 188, alpha} : Rgba{96, 90, 116, alpha};
        }
    }
    return std::nullopt;
}

constexpr float kSteamX[] = {-9, -3, 3, 9};
constexpr float kSteamRise[] = {0.6f, 0.8f, 1.0f, 1.2f};

Pixel steam_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    if (lattice_hash(846 + i, signed_of(x), signed_of(y)) >= 0.85f) return std::nullopt;  // holes in the steam
    // At t = 0.5 a puff has radius 5, or 6 for the odd ones, and alpha 126.5 before conversion.
    // The third puff has then climbed from 12 to 12 - 17 = -5.
    const float r = 4.0f * t + 3.0f;
    const float rise = 22.0f * t + 6.0f;
    for (std::size_t k = 0; k < 4; ++k) {
        const float cx = kSteamX[k] + 3.0f * engine::maths::sin(5.0f * t + static_cast<float>(k));
        const float cy = 12.0f - kSteamRise[k] * rise;
        if (!(len(dx - cx, dy - cy) < (k % 2 == 1 ? r + 1.0f : r))) continue;
        const std::uint8_t alpha = fx::alpha_of((1.0f - 0.85f * t) * 220.0f);
        return (dx - cx) + (dy - cy) < 0.0f ? Rgba{244, 248, 252, alpha} : Rgba{196, 206, 216, alpha};
    }
    return std::nullopt;
}

Pixel ignite_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float up = dy + 8.0f;  // the fire's centre 8 above the frame's
    const float ring = 30.0f * t + 8.0f;
    // Doubling the vertical distance flattens the ring to half its width: at t = 0.5 it reaches 23
    // sideways but 11.5 up and down.
    const float q = 2.0f * up;
    const float e = std::sqrt(dx * dx + q * q);
    const float off = std::fabs(e - ring);
    // The band thins as the ring grows, with a bright middle and darker edges. It comes first, so
    // the frame 0 core fills only what the band leaves.
    if (off < 3.0f - 1.5f * t) return fx::with_alpha(kFlame[off < 1.2f ? 3 : 1], 255);
    if (i == 0 && e < 10.0f) return fx::with_alpha(kFlame[4], 255);
    if (i >= 2) {
        for (std::int32_t k = 0; k < 5; ++k) {
            const float a = 0.4f + kTau * static_cast<float>(k) / 5.0f;
            // Tongues are tallest at t = 0.6 and lose height in proportion on either side.
            const float height = (0.7f + 0.5f * lattice_hash(847, k, signed_of(i))) * (1.0f - std::fabs(t - 0.6f)) * 18.0f;
            // The feet stand on an ellipse inside the ring, about half as deep as wide to match
            // it. They are relative to the raised centre, hence up and not dy below.
            const FlameTongue tongue = {0.55f * ring * engine::maths::cos(a), 0.27f * ring * engine::maths::sin(a), height, 4.0f, 2.0f};
            if (const auto c = tongue_colour(tongue, dx, up)) return c;
        }
    }
    // The frame is in the seed, so these sparks scatter anew each time.
    if (e < ring && lattice_hash(848 + i, signed_of(x), signed_of(y)) < 0.08f) return Rgba{255, 168, 64, 200};
    return std::nullopt;
}

Pixel tick_pixel(std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    if (i == 0 && hyp(dx, 1.4f * dy) < 10.0f) return Rgba{255, 250, 230, 230};
    const float rise = 2.0f * t - 0.6f;
    // The height starts at 0.64 * 30 = 19.2, peaks at 30 when t = 0.3, and is held at 3 or more so
    // that it never turns negative late on.
    const FlameTongue tongue = {0.0f, 14.0f, std::max(1.0f - rise * rise, 0.1f) * 30.0f, 9.0f - 4.0f * t,
                                (lattice_hash(843, signed_of(i), 0) - 0.5f) * 4.0f};
    if (const auto c = tongue_colour(tongue, dx, dy)) return c;
    const float reach = 22.0f * t + 6.0f;
    for (std::int32_t k = 0; k < 8; ++k) {
        // The factor depends on the spark alone, so each one flies straight out from a point 10
        // below the centre.
        const float step = (0.7f + 0.5f * lattice_hash(844, k, 1)) * reach;
        if (!in_square(dx, dy, step * kTickSparks[k].x, 10.0f + step * kTickSparks[k].y, 0.8f)) continue;
        // The spark mask is tied to the pixel, the same in every frame.
        if (i == 0 || !(lattice_hash(845, signed_of(x), signed_of(y)) < 0.9f)) return std::nullopt;
        return fx::with_alpha(kFlame[3], 255);
    }
    return std::nullopt;
}

// For rules that need nothing prepared per frame. Douse builds its tongues once for each frame, so
// it calls frame_list itself.
template <class Rule>
std::vector<Image> timed(std::uint32_t n, std::uint32_t size, Rule rule) {
    return frame_list(n, [&](std::uint32_t i) {
        const float t = frame_time(i, n);
        return effect_frame(size, [&, i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) { return rule(i, t, dx, dy, x, y); });
    });
}

}  // namespace

std::vector<FlameTongue> burn_tongues(std::uint32_t i) {
    std::vector<FlameTongue> tongues;
    tongues.reserve(std::size(kTongueAngles));
    const auto fi = signed_of(i);
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(std::size(kTongueAngles)); ++k) {
        const float a = kTongueAngles[k];
        // The first factor is the tongue's own size, the second its flicker. For hashes from 0 to
        // 1 the height lies between 4.2 and 14.4, which fits above the feet in a 30 pixel high
        // image.
        const float height = (6.0f + 6.0f * lattice_hash(841, k, 0)) * (0.7f + 0.5f * lattice_hash(840, k, fi));
        tongues.push_back({30.0f + 22.0f * engine::maths::cos(a), 22.0f + 6.0f * engine::maths::sin(a), height, 2.5f + lattice_hash(841, k, 1),
                           (lattice_hash(842, k, fi) - 0.5f) * 3.0f});
    }
    // Front first; equal feet keep their order.
    std::stable_sort(tongues.begin(), tongues.end(), [](const FlameTongue& a, const FlameTongue& b) { return a.y > b.y; });
    return tongues;
}

std::vector<Image> burn_frames() {
    return frame_list(6, [](std::uint32_t i) {
        const std::vector<FlameTongue> tongues = burn_tongues(i);
        // The image is not square and the tongues are already in image pixels, so this loop
        // samples pixel centres directly.
        Image image = Image::blank(60, 30);
        for (std::uint32_t y = 0; y < 30; ++y) {
            for (std::uint32_t x = 0; x < 60; ++x) {
                if (const auto c = first_tongue(tongues, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) image.set(x, y, *c);
            }
        }
        return image;
    });
}

std::vector<Image> douse_frames() {
    return frame_list(7, [](std::uint32_t i) {
        const float t = frame_time(i, 7);
        const float f = std::max(1.0f - 1.6f * t, 0.0f);  // flames in frames 0 to 3 only
        std::vector<FlameTongue> tongues = burn_tongues(i);
        for (FlameTongue& tg : tongues) {
            // Moves the fire into the lower half of the 60 x 60 frame, leaving the upper half for
            // smoke.
            tg.y = tg.y + 30.0f;
            tg.height = tg.height * f;
            // Width shrinks more slowly than height: at f = 0.2 a tongue keeps 60% of its width
            // but 20% of its height.
            tg.half_width = tg.half_width * (0.5f + 0.5f * f);
        }
        return effect_frame(60, [&, i, t, f](float, float, std::uint32_t x, std::uint32_t y) { return douse_pixel(tongues, i, t, f, x, y); });
    });
}

std::vector<Image> steam_frames() { return timed(6, 48, steam_pixel); }
std::vector<Image> ignite_frames() { return timed(6, 96, ignite_pixel); }
std::vector<Image> burn_tick_frames() { return timed(5, 48, tick_pixel); }

}  // namespace zorv_art::hazards
