// The frost breath: a beam whose length follows its argument, bursting into an ice star.

#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {

namespace {

using kit::accent;
using kit::body;
using kit::Pixel;

// front and tail are fractions of the beam's length and become pixels in frost_breath_frames;
// bloom and alpha are handed on unscaled.
struct Phase {
    float front, tail, bloom;
    std::uint8_t alpha;
};
// The front reaches full length in the third phase, where the bloom starts; the tail leaves the
// source in the fifth, and alpha drops from the sixth.
constexpr Phase kPhases[8] = {{0.3f, 0, 0, 255},    {0.66f, 0, 0, 255},   {1, 0, 0.3f, 255},     {1, 0, 0.7f, 255},
                              {1, 0.1f, 1, 255},    {1, 0.4f, 1, 230},    {1, 0.7f, 0.85f, 175}, {1, 0.92f, 0.6f, 110}};

constexpr Point kBloomArms[6] = {{0.980066597f, 0.198669329f}, {0.317980528f, 0.948097229f},  {-0.66208607f, 0.749427795f},
                                 {-0.980066538f, -0.198669463f}, {-0.317980677f, -0.948097169f}, {0.662086129f, -0.749427736f}};
struct Spike {
    Point dir;
    float length;  // per unit of bloom
};
// Every x here is positive, so the spikes burst onward in the beam's direction, while the six arms
// go all round.
constexpr Spike kBloomSpikes[5] = {{{0.469471604f, -0.882947564f}, 12.2999992f}, {{0.866025388f, -0.5f}, 15},
                                   {{1, 0}, 16.7999992f},
                                   {{0.882947564f, 0.469471574f}, 14.0999994f},
                                   {{0.529919267f, 0.848048091f}, 12.75f}};

// One drifting sparkle of a frame, placed once for the frame.
struct Sparkle {
    float pos, yy, w;
    Rgb colour;
};

// Everything one frame needs, filled before its pixels are drawn. frost_breath_pixel indexes the
// tables without a check, so the first three need an entry for every column and the last two for
// every row.
struct Breath {
    std::uint32_t k;
    float length, front, tail, bloom, fade;
    std::uint8_t alpha;
    std::vector<Sparkle> sparkles;
    // Beam terms that depend on the column alone or on the row alone, worked out once a frame.
    std::vector<float> wave, reach, spread;  // per column
    std::vector<float> ragged, head;          // per row
};

// The first match wins: bloom, sparkles, beam, then a hot spot at the source. Column j runs along
// the beam and row i across it, so y is the distance from the source and a the offset from the
// axis.
Pixel frost_breath_pixel(const Breath& b, std::uint32_t j, std::uint32_t i) {
    const float y = (static_cast<float>(j) + 0.5f) - 6.0f;
    const float a = (static_cast<float>(i) + 0.5f) - 20.0f;
    const float k = static_cast<float>(b.k);
    if (b.bloom > 0.0f) {
        if (Pixel p = breath_bloom(y - b.length, a, b.bloom)) {
            p->a = static_cast<std::uint8_t>(static_cast<std::uint32_t>(b.alpha) * p->a / 255);
            return p;
        }
    }
    for (const Sparkle& s : b.sparkles) {
        if (kit::sparkle(std::fabs(y - s.pos), std::fabs(a - s.yy), s.w)) return body(s.colour, b.alpha);
    }
    if (y < 0.0f) return std::nullopt;
    const float wave = b.wave[j], q = b.reach[j], sp = b.spread[j];
    const float m2 = b.ragged[i];
    bool beam = !(b.tail + (6.0f * b.fade) * m2 >= y);
    float v = 0, m1 = 0;
    if (beam) {
        m1 = value_noise((y - 6.0f * k) / 6.0f, a / 3.0f, 340);
        // v is 0 on the wavy axis and about 1 at the edge. The half width is 3 at the source and
        // nears 13.5 far out, and fade narrows it.
        v = std::fabs(a + q * wave) / ((1.0f - 0.3f * b.fade) * (sp + 3.0f));
        beam = !(v >= 1.0f + (m1 - 0.5f) * 0.45f);
    }
    if (beam) {
        const float m3 = b.head[i];
        // Subtracting 6 * v * v rounds the nose: at v 1 the front lies 6 pixels behind its tip,
        // before the noise is added.
        beam = !(y >= (b.front - 6.0f * (v * v)) + (m3 - 0.5f) * 3.0f);
    }
    if (beam) {
        // The beam dissolves in the last three frames, as the threshold climbs through 0.175, 0.35
        // and 0.525.
        if (lattice_hash(345 + b.k, static_cast<std::int32_t>(j), static_cast<std::int32_t>(i)) < 0.7f * b.fade)
            return std::nullopt;
        // This noise moves 12 pixels a frame against 6 for m1, so the inner streaks outrun the
        // edge.
        const float m4 = value_noise((y - 12.0f * k) / 7.0f, a / 1.7f, 343);
        if (v < 0.3f && m4 > 0.35f) return accent(m4 > 0.6f ? 255 : 176, b.alpha);
        // The same m1 term shifts the outer limit, so the rim stays 0.2 of v thick however the
        // edge bulges.
        if (v > 0.8f + (m1 - 0.5f) * 0.45f) return body(kIce[0], b.alpha);
        if (v < 0.62f) return body(m4 > 0.55f ? Rgb{0xf0, 0xf8, 0xff} : kIce[3], b.alpha);
        return body(m4 > 0.5f ? kIce[2] : kIce[1], b.alpha);
    }
    if (b.k <= 1 && std::sqrt(y * y + a * a) < 2.5f) return kit::hot_white();
    return std::nullopt;
}

}  // namespace

// Offsets are taken from the burst's centre and c is its size. Even at c 0 the disc test would
// paint a radius of 1, so frost_breath_pixel calls this only for a bloom above 0.
std::optional<LayerSample> breath_bloom(float e, float b, float c) {
    const float r = std::sqrt(e * e + b * b);
    if (c > 0.5f && r < 1.3f) return kit::hot_white();
    if (r < 2.2f * c + 1.0f) return accent(255);
    const float l = 10.0f * c + 4.0f;
    for (const Point& u : kBloomArms) {
        const float h = u.x * e + u.y * b;
        if (!(h >= 0.0f && h < l)) continue;
        // With h along the arm, m is the distance to its side. At h 5 a barb is centred 1.35 off
        // the stem, so barbs slant outward, and the lost sign repeats them on both sides.
        const float m = std::fabs(u.y * e - u.x * b);
        // The stem always; past 3 pixels also the barbs every 3.5 pixels, out to 2.5.
        const bool barb = h > 3.0f && m < 2.5f && std::fabs(m - 0.9f * std::fmod(h, 3.5f)) < 0.7f;
        if (m < 0.8f || barb) return h / l < 0.45f ? accent(176) : body(Rgb{0xf0, 0xf8, 0xff});
    }
    for (const Spike& s : kBloomSpikes) {
        const float length = s.length * c;
        const float p = s.dir.x * e + s.dir.y * b;
        if (!(p >= 0.0f && p < length)) continue;
        const float side = s.dir.y * e - s.dir.x * b;
        // Half the width shrinks from 3 at the base to 0 at the tip. side keeps its sign, which
        // gives the two flanks different shades.
        if (std::fabs(side) < (1.0f - p / length) * 3.0f) {
            if (p / length > 0.75f) return body(kIce[3]);
            return body(side < 0.0f ? kIce[2] : kIce[0]);
        }
    }
    return std::nullopt;
}

std::vector<Layers> frost_breath_frames(std::uint8_t n) {
    const float length = static_cast<float>(n) * 47.38f;
    // There are 6 columns before the source and 20 past the end, enough for the longest spike of
    // 16.8. An n of 2 gives 121 columns; an n of 0 still gives eight frames, without sparkles.
    const std::uint32_t width = engine::saturating_cast<std::uint32_t>(std::ceil((length + 6.0f) + 20.0f));
    const std::uint32_t count = 8u * n;
    std::vector<Layers> frames;
    for (std::uint32_t k = 0; k < 8; ++k) {
        const Phase& ph = kPhases[k];
        // The values go in by position, so they must follow the order of the fields in Breath. k
        // is unsigned, and without the test k - 4 would wrap round in the first four frames.
        Breath b{k, length, ph.front * length, ph.tail * length, ph.bloom,
                 static_cast<float>(k > 4 ? k - 4 : 0) * 0.25f, ph.alpha, {}, {}, {}, {}, {}, {}};
        for (std::uint32_t s = 0; s < count; ++s) {
            const float loop = length + 8.0f;
            // The hash leaves out k, so sparkle s keeps its starting place and drifts 9 pixels a
            // frame, wrapping at the loop's end.
            const float pos = std::fmod(lattice_hash(344, static_cast<std::int32_t>(s), 0) * loop + 9.0f * static_cast<float>(k), loop);
            if (!(pos > b.tail && pos > 4.0f && pos < b.front + 3.0f)) continue;
            const float spread = (1.0f - engine::maths::exp(-pos / 32.0f)) * 10.5f + 3.0f;
            const float yy = engine::maths::sin(pos / 7.0f) * 1.5f + (lattice_hash(344, static_cast<std::int32_t>(s), 1) - 0.5f) * 2.2f * spread;
            const float w = (k + s) % 3 == 0 ? 2.0f : 1.0f;
            b.sparkles.push_back({pos, yy, w, (w < 2.0f || s % 4 == 0) ? kIce[3] : Rgb{0xfc, 0xfe, 0xff}});
        }
        const float fk = static_cast<float>(k);
        for (std::uint32_t j = 0; j < width; ++j) {
            // This must stay the same formula as in frost_breath_pixel, which reads the tables by
            // j.
            const float y = (static_cast<float>(j) + 0.5f) - 6.0f;
            b.wave.push_back(-1.6f * engine::maths::sin(y / 9.0f - 1.3f * fk));
            b.reach.push_back(std::fmin(y / length, 1.0f));
            b.spread.push_back((1.0f - engine::maths::exp(-y / 32.0f)) * 10.5f);
        }
        for (std::uint32_t i = 0; i < 40; ++i) {
            const float a = (static_cast<float>(i) + 0.5f) - 20.0f;
            b.ragged.push_back(value_noise(a / 3.0f, fk, 342));
            b.head.push_back(value_noise(a / 3.0f, fk, 341));
        }
        frames.push_back(layers(width, 40, [&](std::uint32_t j, std::uint32_t i) { return frost_breath_pixel(b, j, i); }));
    }
    return frames;
}

}  // namespace zorv_art::tundra
