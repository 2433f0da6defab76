// The yeti, the frost wisp and the snow hare.

#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "palette.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {

namespace {

using sculpt::Blade;
using sculpt::Capsule;
using sculpt::Ellipse;
using sculpt::Eye;
using sculpt::Part;
using sculpt::Shades;

constexpr Shades kFurPaint{{kFur[0], kFur[1], kFur[2], kFur[3]}};
// Entries run from dark to light, so one index lower is one shade darker.
constexpr Shades kSlatePaint{{{{0x34, 0x3a, 0x58}, {0x50, 0x58, 0x7a}, {0x72, 0x7a, 0x9c}, {0x98, 0xa0, 0xbe}}}};
constexpr Shades kHornPaint{{{{0x78, 0x68, 0x58}, {0xac, 0x9c, 0x7e}, {0xd6, 0xca, 0xa8}, {0xf4, 0xee, 0xd4}}}};
constexpr Shades kIcePaint{{kIce[0], kIce[1], kIce[2], kIce[3]}};
using kit::kTintGreys;
using kit::kTintRamp;
constexpr Rgba kShadowColour = {18, 28, 62, 110};

// The wisp's crown: base and tip of each spike as stored, fanned around (64, 38).
struct Spike {
    Point base, tip;
};
// Bases all lie 7 from the centre, while the tips reach from about 20 at the two outer spikes to
// 27 at the upright one, index 3. The others mirror each other about x 64.
constexpr Spike kCrown[7] = {
    {{57.9378204f, 34.5f}, {46.3908157f, 27.8333321f}},       {{59.9849663f, 32.2659378f}, {50.7440109f, 19.0684891f}},
    {{62.1882668f, 31.2385197f}, {57.4432526f, 13.5298786f}}, {{64, 31}, {64, 11}},
    {{65.8117371f, 31.2385197f}, {70.5567551f, 13.5298786f}}, {{68.0150375f, 32.265934f}, {77.2559891f, 19.0684853f}},
    {{70.0621796f, 34.5f}, {81.6091843f, 27.8333321f}},
};


// A remainder made non-negative.
float wrapped(float v, float m) {
    // std::fmod keeps the sign of its first argument, so -3 over 10 gives -3, and adding 10 turns
    // it into 7. Without that step the pattern would break at negative coordinates.
    const float r = std::fmod(v, m);
    return r < 0.0f ? r + m : r;
}

}  // namespace

// The last number of each entry is its group, and yeti_decoration picks out the fur for its
// chevrons by groups 3, 11 and 13. Renumber a part here and the test there must change with it.
std::vector<Part> yeti_parts() {
    std::vector<Part> p;
    p.push_back({kFurPaint, Ellipse{{46, 93}, {12, 7}, 0}, 1});
    p.push_back({kFurPaint, Ellipse{{82, 93}, {12, 7}, 0}, 2});
    // The four tinted blades have groups 20 to 23, which the decoration does not accept, so they
    // stay free of chevrons.
    p.push_back({kTintRamp, Blade{{32, 50}, {24, 28}, 9}, 20});
    p.push_back({kTintRamp, Blade{{96, 50}, {104, 28}, 9}, 22});
    p.push_back({kTintRamp, Blade{{43, 45}, {44, 24}, 8}, 21});
    p.push_back({kTintRamp, Blade{{85, 45}, {84, 24}, 8}, 23});
    // These three ellipses share group 3, so the decoration treats them as one piece of fur and
    // its pattern runs on across them.
    p.push_back({kFurPaint, Ellipse{{64, 72}, {32, 25}, 0}, 3});
    p.push_back({kFurPaint, Ellipse{{39, 54}, {17, 14}, 0}, 3});
    p.push_back({kFurPaint, Ellipse{{89, 54}, {17, 14}, 0}, 3});
    p.push_back({kFurPaint, Ellipse{{64, 50}, {14, 12}, 0}, 4});
    kit::append_limb(p, {{55, 43}, {45, 37}, {39, 43}, {42, 51}}, 4, 1.2f, kHornPaint, 5);
    kit::append_limb(p, {{73, 43}, {83, 37}, {89, 43}, {86, 51}}, 4, 1.2f, kHornPaint, 6);
    p.push_back({kSlatePaint, Ellipse{{65, 54}, {9.5f, 7.5f}, 0}, 7});
    // The face is centred on x 65.5, not on the body's 64: the eyes at 61 and 70, and the
    // horn-coloured capsules at 62 and 69, lie evenly about it. Move them together.
    p.push_back({Eye{}, Ellipse{{61, 52}, {2.8f, 1.4f}, 0.3f}, 8});
    p.push_back({Eye{}, Ellipse{{70, 52}, {2.8f, 1.4f}, -0.3f}, 9});
    p.push_back({sculpt::Ink{}, Ellipse{{65.5f, 58}, {5, 1.8f}, 0}, 10});
    p.push_back({kHornPaint, Capsule{{62, 57.5f}, {62, 60.5f}, 1, 0}, 15});
    p.push_back({kHornPaint, Capsule{{69, 57.5f}, {69, 60.5f}, 1, 0}, 16});
    kit::append_limb(p, {{34, 60}, {25, 72}, {25, 82}}, 10, 8, kFurPaint, 11);
    p.push_back({kSlatePaint, Ellipse{{25, 88}, {9.5f, 7.5f}, 0}, 12});
    kit::append_limb(p, {{94, 60}, {103, 72}, {103, 82}}, 10, 8, kFurPaint, 13);
    p.push_back({kSlatePaint, Ellipse{{103, 88}, {9.5f, 7.5f}, 0}, 14});
    return p;
}

std::vector<Part> frost_wisp_parts() {
    std::vector<Part> p;
    // Each spike gets a group of its own, 20 to 26. The sum 20 + k is an int, and a braced list
    // refuses to narrow it, hence the cast.
    for (std::uint8_t k = 0; k < 7; ++k) p.push_back({kTintRamp, Blade{kCrown[k].base, kCrown[k].tip, 5.5f}, static_cast<std::uint8_t>(20 + k)});
    kit::append_limb(p, {{54, 70}, {46, 82}, {48, 92}}, 4, 0.6f, kIcePaint, 2);
    kit::append_limb(p, {{74, 70}, {82, 82}, {80, 92}}, 4, 0.6f, kIcePaint, 3);
    kit::append_limb(p, {{64, 68}, {62, 82}, {66, 94}}, 12, 0.8f, kIcePaint, 1);
    p.push_back({kIcePaint, Ellipse{{64, 60}, {15, 14}, 0}, 4});
    kit::append_limb(p, {{52, 54}, {39, 58}, {31, 70}}, 5, 3.4f, kIcePaint, 5);
    // Three capsules fan out from one point just past the limb's end and share a group. The other
    // hand mirrors them about x 64, so x 24 here answers to 104 there; change both sides alike.
    p.push_back({kIcePaint, Capsule{{31, 71}, {24, 77}, 2.2f, 0}, 6});
    p.push_back({kIcePaint, Capsule{{31, 71}, {30, 81}, 2.2f, 0}, 6});
    p.push_back({kIcePaint, Capsule{{31, 71}, {36, 78}, 2.2f, 0}, 6});
    kit::append_limb(p, {{76, 54}, {89, 58}, {97, 70}}, 5, 3.4f, kIcePaint, 7);
    p.push_back({kIcePaint, Capsule{{97, 71}, {104, 77}, 2.2f, 0}, 8});
    p.push_back({kIcePaint, Capsule{{97, 71}, {98, 81}, 2.2f, 0}, 8});
    p.push_back({kIcePaint, Capsule{{97, 71}, {92, 78}, 2.2f, 0}, 8});
    p.push_back({kIcePaint, Ellipse{{64, 38}, {11, 11}, 0}, 9});
    p.push_back({sculpt::Ink{}, Ellipse{{65, 41}, {7, 6}, 0}, 10});
    p.push_back({Eye{}, Ellipse{{61.5f, 40}, {2.2f, 1.6f}, 0.3f}, 11});
    p.push_back({Eye{}, Ellipse{{68.5f, 40}, {2.2f, 1.6f}, -0.3f}, 12});
    p.push_back({Eye{}, Ellipse{{64, 61}, {5.5f, 5.5f}, 0}, 13});
    return p;
}

// Groups 1 and 7 belong to the two ears, and snow_hare_decoration finds them by these numbers.
std::vector<Part> snow_hare_parts() {
    std::vector<Part> p;
    kit::append_limb(p, {{78, 46}, {72, 30}, {62, 16}}, 4.8f, 2.2f, kFurPaint, 1);
    p.push_back({kFurPaint, Ellipse{{30, 78}, {7, 6}, 0}, 2});
    p.push_back({kFurPaint, Capsule{{68, 82}, {70, 96}, 4.5f, 4}, 13});
    p.push_back({kFurPaint, Ellipse{{62, 74}, {26, 19}, -0.25f}, 4});
    p.push_back({kTintRamp, Blade{{36, 68}, {26, 48}, 8}, 20});
    p.push_back({kTintRamp, Blade{{47, 64}, {44, 44}, 8}, 21});
    p.push_back({kFurPaint, Ellipse{{44, 80}, {18, 17}, 0}, 3});
    p.push_back({kFurPaint, Capsule{{36, 96}, {62, 97}, 5, 4}, 5});
    p.push_back({kFurPaint, Ellipse{{83, 56}, {16, 14}, 0.2f}, 6});
    kit::append_limb(p, {{82, 44}, {82, 26}, {78, 10}}, 5, 2.2f, kFurPaint, 7);
    p.push_back({kFurPaint, Ellipse{{94, 61}, {6.5f, 5.5f}, 0}, 8});
    p.push_back({sculpt::Ink{}, Ellipse{{99, 59}, {1.8f, 1.4f}, 0}, 9});
    p.push_back({Eye{}, Ellipse{{85, 53}, {3, 1.8f}, -0.3f}, 10});
    p.push_back({Eye{}, Ellipse{{95, 52}, {1.6f, 1.3f}, 0}, 11});
    p.push_back({kFurPaint, Capsule{{80, 76}, {86, 96}, 5, 4.4f}, 12});
    return p;
}

// Small downward chevrons, one shade darker, in cells of 10 by 7 samples on the lit fur.
std::optional<LayerSample> yeti_decoration(float x, float y, std::uint32_t, const Part& part, const sculpt::Surface&,
                                           std::uint8_t level) {
    // Level 0 must leave here, because the shade below it would be read from kFur[-1].
    if ((part.group != 3 && part.group != 11 && part.group != 13) || level < 1) return std::nullopt;
    const std::int32_t band = engine::saturating_cast<std::int32_t>(std::floor(y / 7.0f));
    // Odd bands move by half a cell, which staggers the chevrons like bricks. Comparing with != 0
    // also catches negative odd bands, whose remainder is -1.
    const float shifted = band % 2 != 0 ? x + 5.0f : x;
    // d is the distance from the middle of the cell: a shifted x of 12 wraps to 2 and gives 3,
    // which is just too far out to be painted.
    const float d = std::fabs(wrapped(shifted, 10.0f) - 5.0f);
    if (!(d < 3.0f)) return std::nullopt;
    const float m = wrapped(y, 7.0f);
    // The stroke's centre is at m = 4.5 - 0.6 * d: 4.5 in the middle of the cell and 3 at d 2.5,
    // so the arms rise to both sides. It reaches half a sample either way.
    if (std::fabs(0.6f * d + (m - 4.5f)) < 0.5f) return kit::body(kFur[level - 1]);
    return std::nullopt;
}

// The ears' faces toward the viewer take the tint, past the first 15 percent of each capsule.
std::optional<LayerSample> snow_hare_decoration(float, float, std::uint32_t, const Part& part,
                                                const sculpt::Surface& surface, std::uint8_t level) {
    if (part.group != 1 && part.group != 7) return std::nullopt;
    const sculpt::Normal& n = surface.normal;
    // For a unit normal, an x and y length below 0.5 means a tilt of less than 30 degrees from the
    // viewer. The index stops at 2, so level 3 takes the same grey as level 2.
    if (std::sqrt(n.x * n.x + n.y * n.y) < 0.5f && surface.t > 0.15f)
        return kit::accent(kTintGreys[level < 2 ? level : 2]);
    return std::nullopt;
}

Layers yeti_layers() { return sculpt::sculpt(yeti_parts(), {{64, 99}, {50, 6}, kShadowColour}, yeti_decoration); }

// With no decoration passed, the wisp's group numbers are not tied to any test here, unlike those
// of the yeti and the hare.
Layers frost_wisp_layers() {
    return sculpt::sculpt(frost_wisp_parts(), {{64, 100}, {26, 5}, kShadowColour}, sculpt::NoDecoration{});
}

Layers snow_hare_layers() {
    return sculpt::sculpt(snow_hare_parts(), {{64, 99}, {44, 6}, kShadowColour}, snow_hare_decoration);
}

}  // namespace zorv_art::tundra
