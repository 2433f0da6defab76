// The quillhog and the puffcap.

#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/forest.hpp"

namespace zorv_art::forest {

namespace {

using sculpt::Capsule;
using sculpt::Ellipse;
using sculpt::Eye;
using sculpt::Part;
using sculpt::Shades;

// Builds two creatures as ordered lists of sculpted parts and hands each list to the sculptor with
// a ground shadow and a decoration callback. Group numbers tie the two halves together: the part
// builders assign them, and the decorations read them to tell which samples to recolour.
// Renumbering a group in a builder therefore means changing the matching test in its decoration.
// Coordinates are fixed pixel positions with y growing downwards, so the feet and the shadow lie
// near y = 98.
constexpr Shades kBarkPaint{{kBark[0], kBark[1], kBark[2], kBark[3]}};
constexpr Shades kHornPaint{{{{0x78, 0x68, 0x58}, {0xac, 0x9c, 0x7e}, {0xd6, 0xca, 0xa8}, {0xf4, 0xee, 0xd4}}}};
constexpr Shades kSnoutPaint{{{{0x6c, 0x46, 0x42}, {0x9c, 0x6a, 0x58}, {0xc8, 0x94, 0x76}, {0xe8, 0xc0, 0x9c}}}};
constexpr Shades kStemPaint{{kStem[0], kStem[1], kStem[2], kStem[3]}};
constexpr Shades kCapPaint{{kCap[0], kCap[1], kCap[2], kCap[3]}};
constexpr Rgba kShadowColour = {18, 36, 26, 110};
using kit::kTintGreys;

// Row 3 of the quills as stored.
constexpr Point kRowThree[6][2] = {
    {{28.068207f, 84.744385f}, {16.632261f, 88.03516f}}, {{31.849615f, 76.891396f}, {16.932186f, 74.16794f}},
    {{40.66823f, 70.93824f}, {27.209751f, 60.889606f}},  {{52.684692f, 68.12662f}, {45.097755f, 53.141827f}},
    {{65.39264f, 69.04297f}, {65.272606f, 53.879444f}},  {{76.14151f, 73.49615f}, {81.34813f, 62.79563f}},
};

// An ellipse on the cap, in the same coordinates as the puffcap's parts.
struct Spot {
    Point centre, radii;
};
constexpr Spot kSpots[10] = {
    {{46, 38}, {3.6f, 2.7f}}, {{64, 30}, {3, 2.25f}},    {{82, 37}, {3.4f, 2.55f}}, {{97, 50}, {2.6f, 1.95f}},
    {{31, 52}, {2.6f, 1.95f}}, {{52, 52}, {3.4f, 2.55f}}, {{73, 50}, {2.8f, 2.1f}},  {{88, 61}, {2.4f, 1.8f}},
    {{40, 63}, {2.2f, 1.65f}}, {{62, 64}, {2, 1.5f}},
};

// Quill k of a row: its base on the body's rim and its tip, leaning 0.35 forward.
Part quill(float f, float reach, float row_y, std::uint8_t group) {
    // f from 0 to 1 sweeps -176 to -44 degrees, over the back from the tail side towards the head,
    // because negative sines point up.
    const float theta = (f * 132.0f + (-176.0f)) * 0.0174532924f;
    const float bend = f + f - 1.0f;
    // Quills are longest mid-row: with reach 30, f = 0.5 gives 30, while f = 0 or 1 gives 0.7 * 30
    // = 21.
    const float length = ((bend * bend) * (-0.3f) + 1.0f) * reach;
    float s = 0, c = 0;
    s = engine::maths::sin(theta);
    c = engine::maths::cos(theta);
    const Point base = {c * 28.0f + 56.0f, s * 18.0f + row_y};
    float sp = 0, cp = 0;
    sp = engine::maths::sin(theta + (-0.35f));
    cp = engine::maths::cos(theta + (-0.35f));
    return {kBarkPaint, Capsule{base, {base.x + length * cp, base.y + length * sp}, 5, 0}, group};
}

}  // namespace

std::vector<Part> quillhog_parts() {
    std::vector<Part> p;
    p.push_back({kBarkPaint, Ellipse{{34, 93}, {8, 5}, 0}, 1});
    p.push_back({kBarkPaint, Ellipse{{68, 95}, {8, 5}, 0}, 1});
    // Groups 20 to 27. This row goes in before the body and the next two after it, so the list
    // order matters.
    for (std::uint32_t k = 0; k < 8; ++k) p.push_back(quill(static_cast<float>(k) / 7.0f, 30, 72, static_cast<std::uint8_t>(20 + k)));
    p.push_back({kBarkPaint, Ellipse{{56, 76}, {36, 22}, 0}, 2});
    // The half step sets these quills off from the first row. f runs from 0.083 to 1.083, so the
    // last one stands at -33 degrees, past the usual -44. Groups are 28 to 34.
    for (std::uint32_t k = 0; k < 7; ++k)
        p.push_back(quill((static_cast<float>(k) + 0.5f) / 6.0f, 24, 79, static_cast<std::uint8_t>(28 + k)));
    // Groups 35 to 40. The stored points agree with quill() for f = k / 5, reach 17 and row_y 86;
    // changes to its formula do not reach them.
    for (std::uint8_t k = 0; k < 6; ++k)
        p.push_back({kBarkPaint, Capsule{kRowThree[k][0], kRowThree[k][1], 5, 0}, static_cast<std::uint8_t>(35 + k)});
    p.push_back({kBarkPaint, Ellipse{{84, 80}, {18, 15}, 0}, 3});
    p.push_back({kHornPaint, Capsule{{88, 92}, {95, 81}, 2.4f, 0}, 4});
    p.push_back({kSnoutPaint, Ellipse{{97, 87}, {9.5f, 7.5f}, 0}, 5});
    p.push_back({kHornPaint, Capsule{{99, 93}, {106, 83}, 2.2f, 0}, 6});
    p.push_back({sculpt::Ink{}, Ellipse{{104, 85}, {3, 2.4f}, 0}, 7});
    p.push_back({Eye{}, Ellipse{{81, 75}, {3, 1.9f}, 0.3f}, 8});
    p.push_back({Eye{}, Ellipse{{93, 75}, {2.8f, 1.8f}, -0.3f}, 9});
    p.push_back({kBarkPaint, Ellipse{{54, 96}, {8, 4.5f}, 0}, 10});
    p.push_back({kBarkPaint, Ellipse{{86, 97}, {7.5f, 4.2f}, 0}, 11});
    return p;
}

std::vector<Part> puffcap_parts() {
    std::vector<Part> p;
    kit::append_limb(p, {{56, 90}, {40, 98}}, 5, 2, kStemPaint, 0);
    kit::append_limb(p, {{72, 90}, {88, 98}}, 5, 2, kStemPaint, 0);
    p.push_back({kStemPaint, Capsule{{64, 94}, {64, 66}, 14, 12}, 1});
    // Group 2 is the one puffcap_decoration looks for, and the spot table is placed to fall on
    // this dome.
    p.push_back({kCapPaint, sculpt::Dome{{64, 60}, {45, 36}, 58, 9}, 2});
    p.push_back({Eye{}, Ellipse{{58, 78}, {3, 1.8f}, 0.3f}, 3});
    p.push_back({Eye{}, Ellipse{{70, 78}, {3, 1.8f}, -0.3f}, 4});
    p.push_back({sculpt::Ink{}, Ellipse{{64, 85}, {5, 1.8f}, 0}, 5});
    return p;
}

// A quill's outer half glows; its inner half is bark one level darker.
std::optional<LayerSample> quillhog_decoration(float, float, std::uint32_t, const Part& part,
                                               const sculpt::Surface& surface, std::uint8_t level) {
    // Quills hold groups 20 and up; feet, body and face stay below that and keep their plain
    // paint.
    if (part.group < 20) return std::nullopt;
    if (surface.t > 0.5f) return kit::accent(kTintGreys[level]);
    // Level 0 has no darker bark below it, so it stays at 0 instead of wrapping round.
    return kit::body(kBark[level > 0 ? level - 1 : 0]);
}

// The first spot holding the sample decides: a glint at its middle on lit samples, else a glow.
std::optional<LayerSample> puffcap_decoration(float x, float y, std::uint32_t, const Part& part, const sculpt::Surface&,
                                              std::uint8_t level) {
    if (part.group != 2) return std::nullopt;
    for (const Spot& s : kSpots) {
        const float u = (x - s.centre.x) / s.radii.x, v = (y - s.centre.y) / s.radii.y;
        // Inside the spot d is at most 1. The glint's limit of 0.2 reaches about 0.45 of each
        // radius, so 1.6 pixels sideways on the 3.6 wide first spot.
        const float d = u * u + v * v;
        if (d <= 1.0f) return d < 0.2f && level >= 2 ? kit::hot_white() : kit::accent(kTintGreys[level]);
    }
    return std::nullopt;
}

Layers quillhog_layers() {
    return sculpt::sculpt(quillhog_parts(), {{64, 98}, {44, 6}, kShadowColour}, quillhog_decoration);
}

Layers puffcap_layers() { return sculpt::sculpt(puffcap_parts(), {{64, 98}, {40, 6}, kShadowColour}, puffcap_decoration); }

}  // namespace zorv_art::forest
