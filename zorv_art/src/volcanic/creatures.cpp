// The golem, the cinder crab and the magma toad: sculpted parts with glowing lines.

#include <span>
#include <vector>

#include "../creature_kit.hpp"
#include "palette.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {

namespace {

using kit::kTintRamp;
using kit::Segment;
using sculpt::Blade;
using sculpt::Capsule;
using sculpt::Dome;
using sculpt::Ellipse;
using sculpt::Eye;
using sculpt::Part;
using sculpt::Polygon;

constexpr Rgba kShadowColour = {20, 12, 14, 110};
constexpr LayerSample kGlow = kit::accent(230);

// The second pair is a step from the first, not an end point: {64, 66} plus {-10, -8} reaches {54,
// 58}, where the first crack starts. Moving a crack means changing its start alone, but any crack
// that continues from its end must move too.
constexpr Segment kGolemCracks[] = {
    {{54, 58}, {-4, -8}}, {{64, 66}, {-10, -8}}, {{76, 60}, {4, -8}}, {{64, 66}, {12, -6}},
    {{64, 66}, {-8, 10}}, {{56, 76}, {-2, 10}},  {{64, 66}, {10, 10}}, {{74, 76}, {8, 4}},
};
// The first four segments form one line across the shell, each starting where the one before ends:
// {36, 74} plus {12, -6} is {48, 68}. The last three branch off at its inner corners.
constexpr Segment kShellCracks[] = {
    {{36, 74}, {12, -6}}, {{48, 68}, {16, 3}}, {{64, 71}, {16, -3}}, {{80, 68}, {12, 6}},
    {{48, 68}, {-1, -8}}, {{80, 68}, {1, -8}}, {{64, 71}, {0, 13}},
};
constexpr Segment kToadStripes[] = {
    {{34, 66}, {6, -4}}, {{88, 62}, {6, 4}}, {{30, 78}, {6, -2}}, {{92, 76}, {6, 2}},
};

// True as soon as one segment lies strictly closer than the limit; an empty list gives false.
bool near_any(std::span<const Segment> segments, float x, float y, float within) {
    for (const Segment& s : segments) {
        if (kit::distance(s, x, y) < within) return true;
    }
    return false;
}

Polygon slab(std::vector<Point> points, Point tilt) { return Polygon{std::move(points), tilt, 1.0f, 4.5f}; }

// The whole limb shares one group number, however many joints it has.
void limb(std::vector<Part>& parts, std::initializer_list<Point> joints, float from, float to, std::uint8_t group) {
    kit::append_limb(parts, joints, from, to, kStonePaint, group);
}

}  // namespace

// Everything is mirrored about x = 64: a point at x on one side has its twin at 128 - x, and the
// sideways tilt and eye angle change sign. A change to one side needs the same change on the
// other. The group numbers are not in push order; golem_decoration looks for group 3, the body
// slab, so that number must stay with it.
std::vector<Part> golem_parts() {
    const Point upright = {0, -0.3f};
    std::vector<Part> parts;
    parts.push_back({kStonePaint, slab({{44, 82}, {58, 82}, {58, 100}, {42, 100}}, upright), 1});
    parts.push_back({kStonePaint, slab({{70, 82}, {84, 82}, {86, 100}, {70, 100}}, upright), 2});
    parts.push_back({kStonePaint,
                     slab({{42, 40}, {86, 40}, {96, 54}, {90, 80}, {76, 90}, {52, 90}, {38, 80}, {32, 54}}, upright), 3});
    parts.push_back({kTintRamp, Blade{{30, 48}, {24, 26}, 8}, 10});
    parts.push_back({kTintRamp, Blade{{98, 48}, {104, 26}, 8}, 12});
    parts.push_back({kTintRamp, Blade{{40, 46}, {42, 30}, 7}, 11});
    parts.push_back({kTintRamp, Blade{{88, 46}, {86, 30}, 7}, 13});
    parts.push_back({kTintRamp, Blade{{64, 34}, {64, 16}, 8}, 14});
    parts.push_back({kStonePaint,
                     slab({{18, 52}, {25, 41}, {39, 38}, {48, 45}, {47, 59}, {35, 66}, {22, 63}}, {-0.4f, -0.6f}), 4});
    parts.push_back({kStonePaint,
                     slab({{110, 52}, {103, 41}, {89, 38}, {80, 45}, {81, 59}, {93, 66}, {106, 63}}, {0.4f, -0.6f}), 5});
    parts.push_back({kStonePaint, slab({{54, 30}, {74, 30}, {78, 38}, {75, 48}, {53, 48}, {50, 38}}, upright), 6});
    parts.push_back({Eye{}, Ellipse{{59, 40}, {3.2f, 1.3f}, 0.25f}, 7});
    parts.push_back({Eye{}, Ellipse{{69, 40}, {3.2f, 1.3f}, -0.25f}, 8});
    parts.push_back({kStonePaint,
                     slab({{10, 80}, {17, 69}, {31, 66}, {42, 72}, {43, 86}, {33, 95}, {16, 93}}, {-0.3f, -0.3f}), 15});
    parts.push_back({kStonePaint,
                     slab({{118, 80}, {111, 69}, {97, 66}, {86, 72}, {85, 86}, {95, 95}, {112, 93}}, {0.3f, -0.3f}), 16});
    // Sits on {64, 66}, where four of the cracks begin. Its own group keeps the crack test, which
    // wants group 3, from marking it.
    parts.push_back({Eye{}, Ellipse{{64, 66}, {5.5f, 5.5f}, 0}, 9});
    return parts;
}

std::vector<Part> cinder_crab_parts() {
    std::vector<Part> parts;
    limb(parts, {{46, 76}, {26, 62}, {16, 90}}, 5.5f, 1, 1);
    limb(parts, {{82, 76}, {102, 62}, {112, 90}}, 5.5f, 1, 2);
    limb(parts, {{46, 82}, {24, 72}, {14, 97}}, 5.5f, 1, 3);
    limb(parts, {{82, 82}, {104, 72}, {114, 97}}, 5.5f, 1, 4);
    parts.push_back({kStonePaint, Capsule{{57, 64}, {54, 46}, 2.4f, 2}, 20});
    parts.push_back({kStonePaint, Capsule{{71, 64}, {74, 46}, 2.4f, 2}, 21});
    parts.push_back({Eye{}, Ellipse{{54, 44}, {3.6f, 3.6f}, 0}, 22});
    parts.push_back({Eye{}, Ellipse{{74, 44}, {3.6f, 3.6f}, 0}, 23});
    parts.push_back({kStonePaint, Dome{{64, 80}, {33, 24}, 80, 8}, 10});
    parts.push_back({sculpt::Ink{}, Ellipse{{64, 91}, {6, 1.8f}, 0}, 24});
    limb(parts, {{38, 90}, {27, 94}}, 3.28f, 0.8f, 30);
    parts.push_back({kStonePaint, Ellipse{{30, 86}, {9.02f, 7.38f}, -0.4f}, 31});
    limb(parts, {{36, 80}, {26, 76}, {20, 84}}, 4.1f, 0.8f, 32);
    limb(parts, {{90, 90}, {101, 94}}, 4, 0.8f, 34);
    parts.push_back({kStonePaint, Ellipse{{98, 86}, {11, 9}, 0.4f}, 35});
    limb(parts, {{92, 80}, {102, 76}, {108, 84}}, 5, 0.8f, 36);
    return parts;
}

// Two ovals share group 3, so the body they form counts as one surface for magma_toad_decoration
// and its mouth and stripes can run across both. The other parts have groups of their own and get
// neither.
std::vector<Part> magma_toad_parts() {
    const auto oval = [](Point c, Point r) { return Ellipse{c, r, 0}; };
    return {
        {kStonePaint, oval({32, 82}, {16, 15}), 1},  {kStonePaint, oval({96, 82}, {16, 15}), 2},
        {kStonePaint, oval({64, 76}, {35, 22}), 3},  {kStonePaint, oval({64, 60}, {29, 17}), 3},
        {kStonePaint, oval({46, 46}, {9, 8}), 4},    {kStonePaint, oval({82, 46}, {9, 8}), 5},
        {Eye{}, oval({46, 45}, {4.4f, 2.2f}), 6},    {Eye{}, oval({82, 45}, {4.4f, 2.2f}), 7},
        {kTintRamp, oval({64, 82}, {15, 9}), 8},     {kStonePaint, oval({42, 96}, {9, 4.5f}), 9},
        {kStonePaint, oval({86, 96}, {9, 4.5f}), 10},
    };
}

// A limit of 1 on either side of the segment gives cracks about two units wide. An empty result
// asks for no mark at this pixel.
kit::Pixel golem_decoration(float x, float y, std::uint32_t, const Part& part, const sculpt::Surface&, std::uint8_t) {
    if (part.group == 3 && near_any(kGolemCracks, x, y, 1.0f)) return kGlow;
    return std::nullopt;
}

kit::Pixel cinder_crab_decoration(float x, float y, std::uint32_t, const Part& part, const sculpt::Surface&,
                                  std::uint8_t) {
    if (part.group == 10 && near_any(kShellCracks, x, y, 1.0f)) return kGlow;
    return std::nullopt;
}

kit::Pixel magma_toad_decoration(float x, float y, std::uint32_t, const Part& part, const sculpt::Surface&,
                                 std::uint8_t) {
    if (part.group != 3) return std::nullopt;
    // v runs from -1 at x = 44 to 1 at x = 84, which are the ends of the mouth. The curve is at y
    // = 66 in the middle and 69 at the ends, so the corners droop. At x = 74, v is 0.5 and the
    // centre is 66.75, giving ink from about 65.95 to 67.55.
    const float v = (x - 64.0f) / 20.0f;
    if (std::fabs(v) < 1.0f && std::fabs(y - ((3.0f * v) * v + 66.0f)) < 0.8f) return kit::ink();
    if (near_any(kToadStripes, x, y, 1.4f)) return kGlow;
    return std::nullopt;
}

Layers golem_layers() {
    // Parts and decoration must come from the same creature, because group numbers mean something
    // only within one list: 10 is the crab's shell but one of the golem's blades.
    return sculpt::sculpt(golem_parts(), {{64, 99}, {48, 6}, kShadowColour}, golem_decoration);
}

Layers cinder_crab_layers() {
    return sculpt::sculpt(cinder_crab_parts(), {{64, 98}, {50, 6}, kShadowColour}, cinder_crab_decoration);
}

Layers magma_toad_layers() {
    return sculpt::sculpt(magma_toad_parts(), {{64, 98}, {48, 6}, kShadowColour}, magma_toad_decoration);
}

}  // namespace zorv_art::volcanic
