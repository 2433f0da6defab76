// The lurker, the phase shade and the shardback.

#include <cmath>
#include <vector>

#include "../creature_kit.hpp"
#include "palette.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

namespace {

using kit::Segment;
using sculpt::Blade;
using sculpt::Capsule;
using sculpt::Dome;
using sculpt::Ellipse;
using sculpt::Eye;
using sculpt::Part;

constexpr sculpt::Shades kVoidPaint{{kVoid[0], kVoid[1], kVoid[2], kVoid[3]}};
using kit::kTintGreys;
using kit::kTintRamp;
constexpr Rgba kShadowColour = {6, 4, 12, 120};

// Each seam is a start and an extent: the first runs from (64, 43) to (64, 72). The side seams
// join up, as (50, 46) plus (-6, 12) is the start of the next, (44, 58).
constexpr Segment kBackSeams[] = {
    {{64, 43}, {0, 29}}, {{50, 46}, {-6, 12}}, {{44, 58}, {-2, 12}}, {{78, 46}, {6, 12}}, {{84, 58}, {2, 12}},
};

LayerSample glow(std::uint8_t level) { return kit::accent(kTintGreys[level]); }
LayerSample glow_capped(std::uint8_t level) { return kit::accent(kTintGreys[level < 2 ? level : 2]); }

void limb(std::vector<Part>& parts, std::initializer_list<Point> joints, float from, float to, std::uint8_t group) {
    kit::append_limb(parts, joints, from, to, kVoidPaint, group);
}

}  // namespace

// The group numbers are a contract with lurker_decoration, which lights groups from 20 up as
// spikes and draws seams on group 11. Renumber them in both places.
std::vector<Part> lurker_parts() {
    std::vector<Part> p;
    limb(p, {{46, 76}, {30, 82}, {20, 94}, {28, 100}}, 6.5f, 1, 1);
    limb(p, {{56, 84}, {50, 96}, {42, 99}}, 5, 1, 3);
    limb(p, {{82, 76}, {98, 82}, {108, 94}, {100, 100}}, 6.5f, 1, 2);
    limb(p, {{72, 84}, {78, 96}, {86, 99}}, 5, 1, 4);
    // The spikes mirror each other about x = 64, so the x values of a pair add up to 128, as in
    // 32.050453 + 95.94955.
    const Capsule spikes[] = {
        {{32.050453f, 60.475555f}, {21.55722f, 56.65633f}, 5, 0}, {{43.067513f, 50.663765f}, {34.55086f, 39.76295f}, 5, 0},
        {{58.095963f, 46.33423f}, {55.28865f, 30.41317f}, 5, 0},  {{69.90404f, 46.33423f}, {72.71135f, 30.41317f}, 5, 0},
        {{84.932495f, 50.663765f}, {93.44914f, 39.76295f}, 5, 0}, {{95.94955f, 60.475555f}, {106.44278f, 56.65633f}, 5, 0},
    };
    for (std::uint8_t k = 0; k < 6; ++k) p.push_back({kVoidPaint, spikes[k], static_cast<std::uint8_t>(20 + k)});
    p.push_back({kVoidPaint, Ellipse{{64, 80}, {24, 13}, 0}, 5});
    p.push_back({Eye{}, Ellipse{{64, 80}, {5, 5}, 0}, 6});
    p.push_back({Eye{}, Ellipse{{53, 78}, {3.2f, 3}, 0}, 7});
    p.push_back({Eye{}, Ellipse{{75, 78}, {3.2f, 3}, 0}, 8});
    p.push_back({Eye{}, Ellipse{{57, 87}, {2.4f, 2.2f}, 0}, 9});
    p.push_back({Eye{}, Ellipse{{71, 87}, {2.4f, 2.2f}, 0}, 10});
    // This is the back that carries the seams. The implosion in animations.cpp uses 38 * 0.671875
    // = 25.53125 as its body's half width, so a change here should be carried over.
    p.push_back({kVoidPaint, Dome{{64, 68}, {38, 26}, 66, 8}, 11});
    return p;
}

// The dissolve animation does not read these parts but holds its own scaled figures for hood,
// robe, arms and eyes. Reshaping the shade here means updating those too.
std::vector<Part> phase_shade_parts() {
    std::vector<Part> p;
    // The lower ends stop at different heights, from 96 to 100, which gives the robe a ragged hem.
    const Capsule hems[] = {{{46, 88}, {43.3f, 97}, 4.5f, 0}, {{55, 88}, {53.65f, 99}, 4.5f, 0}, {{64, 88}, {64, 97}, 4.5f, 0},
                            {{73, 88}, {74.35f, 100}, 4.5f, 0}, {{82, 88}, {84.7f, 96}, 4.5f, 0}};
    for (std::uint8_t k = 0; k < 5; ++k) p.push_back({kVoidPaint, hems[k], static_cast<std::uint8_t>(10 + k)});
    // Group 1 is the robe, the one group phase_shade_decoration draws on.
    p.push_back({kVoidPaint, sculpt::Polygon{{{54, 48}, {74, 48}, {86, 90}, {42, 90}}, {0, -0.2f}, 1, 7}, 1});
    limb(p, {{54, 54}, {40, 62}, {32, 74}}, 5.5f, 3.5f, 3);
    p.push_back({kTintRamp, Capsule{{32, 75}, {26, 84}, 1.8f, 0}, 4});
    p.push_back({kTintRamp, Capsule{{32, 75}, {31, 86}, 1.8f, 0}, 4});
    p.push_back({kTintRamp, Capsule{{32, 75}, {36, 83}, 1.8f, 0}, 4});
    limb(p, {{74, 54}, {88, 62}, {96, 74}}, 5.5f, 3.5f, 5);
    p.push_back({kTintRamp, Capsule{{96, 75}, {102, 84}, 1.8f, 0}, 6});
    p.push_back({kTintRamp, Capsule{{96, 75}, {97, 86}, 1.8f, 0}, 6});
    p.push_back({kTintRamp, Capsule{{96, 75}, {92, 83}, 1.8f, 0}, 6});
    p.push_back({kVoidPaint, Capsule{{64, 34}, {59, 18}, 7, 0}, 7});
    // Shares group 7 with the hood's tip above, so both carry the same number as one hood.
    p.push_back({kVoidPaint, Ellipse{{64, 40}, {14, 15}, 0}, 7});
    p.push_back({sculpt::Ink{}, Ellipse{{65, 44}, {8.5f, 9}, 0}, 8});
    // Opposite tilts of 0.3 and -0.3 mirror the eyes.
    p.push_back({Eye{}, Ellipse{{61, 44}, {2.6f, 1.5f}, 0.3f}, 9});
    p.push_back({Eye{}, Ellipse{{69, 44}, {2.6f, 1.5f}, -0.3f}, 10});
    return p;
}

// Group 10 is the shell, which shardback_decoration looks for. Groups from 20 up are blades here
// and do not glow as the lurker's spikes do, because each creature passes its own decoration
// function.
std::vector<Part> shardback_parts() {
    std::vector<Part> p;
    limb(p, {{34, 82}, {22, 96}}, 5, 2.5f, 1);
    limb(p, {{94, 82}, {106, 96}}, 5, 2.5f, 2);
    limb(p, {{44, 88}, {36, 100}}, 5, 2.5f, 3);
    limb(p, {{84, 88}, {92, 100}}, 5, 2.5f, 4);
    // The shatter animation rebuilds this dome from the same centre and radii, scaled by 0.671875;
    // keep the two in step.
    p.push_back({kVoidPaint, Dome{{64, 80}, {40, 26}, 80, 7}, 10});
    p.push_back({kTintRamp, Blade{{34, 70}, {22, 50}, 9}, 20});
    p.push_back({kTintRamp, Blade{{94, 70}, {106, 50}, 9}, 21});
    p.push_back({kTintRamp, Blade{{46, 64}, {38, 36}, 11}, 22});
    p.push_back({kTintRamp, Blade{{82, 64}, {90, 36}, 11}, 23});
    p.push_back({kTintRamp, Blade{{64, 62}, {64, 22}, 13}, 24});
    p.push_back({kVoidPaint, Ellipse{{64, 92}, {13, 7}, 0}, 11});
    p.push_back({Eye{}, Ellipse{{59, 91}, {2.4f, 1.6f}, 0.3f}, 12});
    p.push_back({Eye{}, Ellipse{{69, 91}, {2.4f, 1.6f}, -0.3f}, 13});
    return p;
}

// Spike tips glow at their own shade; then the back's seams glow, never brighter than level 2.
std::optional<LayerSample> lurker_decoration(float x, float y, std::uint32_t, const Part& part,
                                             const sculpt::Surface& surface, std::uint8_t level) {
    // Only the part of a spike where surface.t is above 0.55 glows; the rest returns nothing here,
    // as group 20 and up never equals 11.
    if (part.group >= 20 && surface.t > 0.55f) return glow(level);
    if (part.group == 11) {
        for (const Segment& s : kBackSeams) {
            if (kit::distance(s, x, y) < 0.9f) return glow_capped(level);
        }
    }
    return std::nullopt;
}

std::optional<LayerSample> phase_shade_decoration(float x, float y, std::uint32_t, const Part& part,
                                                  const sculpt::Surface&, std::uint8_t level) {
    // A strip 2.4 wide down the robe's middle. The dissolve repeats it from dy = 0.96875, which is
    // 58 * 0.671875 - 38.
    if (part.group == 1 && y > 58.0f && std::fabs(x - 64.0f) < 1.2f) return glow_capped(level);
    return std::nullopt;
}

// Grooves two samples wide, one every 13 samples, across the shell's upper part.
std::optional<LayerSample> shardback_decoration(float x, float y, std::uint32_t, const Part& part,
                                                const sculpt::Surface&, std::uint8_t) {
    // Adding 0.5 shifts the pattern by half a period, so x = 64 falls midway between the grooves
    // starting at 57.5 and 70.5.
    float r = std::fmod((x - 64.0f) / 13.0f + 0.5f, 1.0f);
    // Left of 57.5 the remainder is negative. At x = 50 it is about -0.577 and becomes 0.423,
    // which keeps the spacing even across the shell.
    if (r < 0.0f) r += 1.0f;
    if (r < 0.09f && y < 80.0f && part.group == 10) return kit::body(kVoid[0]);
    return std::nullopt;
}

Layers lurker_layers() { return sculpt::sculpt(lurker_parts(), {{64, 99}, {48, 6}, kShadowColour}, lurker_decoration); }

// The shadow's centre and radii return in the dissolve as its shrinking pool: 100 * 0.671875 - 38
// = 29.1875, with radii of about 19 and 3.4.
Layers phase_shade_layers() {
    return sculpt::sculpt(phase_shade_parts(), {{64, 100}, {28, 5}, kShadowColour}, phase_shade_decoration);
}

Layers shardback_layers() {
    return sculpt::sculpt(shardback_parts(), {{64, 99}, {50, 6}, kShadowColour}, shardback_decoration);
}

}  // namespace zorv_art::void_stage
