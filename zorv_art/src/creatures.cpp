// The creature catalogue, the slime and its splat.

#include <cmath>

#include "engine/maths.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/forest.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art {

namespace {

using sculpt::Ellipse;
using sculpt::Eye;
using sculpt::Part;
using sculpt::Tint;

// Shared by the four body ellipses of slime_layers, which all sit in group 0, the group that
// slime_decoration paints over.
constexpr Tint kSlimeRamp{{72, 124, 178, 228}};
constexpr LayerSample kSlimeHighlight{LayerSample::Body, 240, 250, 244, 255};

// The offset is divided by r, so r must not be zero. A point exactly on the rim counts as inside.
bool in_circle(float x, float y, float cx, float cy, float r) {
    const float a = (y - cy) / r, b = (x - cx) / r;
    return a * a + b * b <= 1.0f;
}

// Mouth, two highlights and a reflection on the body parts (group 0); eyes keep their paint.
std::optional<LayerSample> slime_decoration(float x, float y, std::uint32_t, const Part& part,
                                            const sculpt::Surface&, std::uint8_t) {
    if (part.group != 0) return std::nullopt;
    const float c = (x - 63.0f) / 15.0f;
    if (std::fabs(c) < 1.0f) {
        // c runs from -1 to 1 over x 48 to 78. At x = 63 the mouth spans y 72 to 77.5; near the
        // corners it narrows to about 75 to 76.5, so it droops at both ends.
        const float top = (c * 3.0f) * c + 72.0f;
        const float bottom = (1.0f - c * c) * 4.0f + (top + 1.5f);
        if (top <= y && y < bottom) return LayerSample{LayerSample::Body, sculpt::kInk[0], sculpt::kInk[1], sculpt::kInk[2], 255};
    }
    // The offset from (46, 50) turned by 0.75 radians, so the long axis of the highlight rises to
    // the right.
    const float u = (x - 46.0f) * 0.731688857f - (y - 50.0f) * 0.681638777f;
    const float v = (x - 46.0f) * 0.681638777f + (y - 50.0f) * 0.731688857f;
    const float hu = u / 6.0f, hv = v / 2.4f;
    if (hu * hu + hv * hv <= 1.0f) return kSlimeHighlight;
    if (in_circle(x, y, 38.0f, 62.0f, 1.6f)) return kSlimeHighlight;
    if (in_circle(x, y, 84.0f, 82.0f, 2.6f)) return LayerSample{LayerSample::Accent, 228, 228, 228, 255};
    return std::nullopt;
}

// One frame of the splat: how far the droplets have flown, the radius of each and the alpha. Down
// the table they spread, shrink and fade.
struct SplatRow {
    float spread, drop;
    std::uint8_t alpha;
};
constexpr SplatRow kSplat[] = {{5, 4, 255}, {11, 3, 250}, {16, 2.5f, 210}, {20, 2, 140}};

using Builder = Layers (*)();
struct Entry {
    std::uint8_t performer;
    Builder build;
};
// Creature sprites by animation identity, one per creature kind.
constexpr Entry kCreatures[] = {
    {39, slime_layers},
    {40, volcanic::golem_layers},
    {41, tundra::yeti_layers},
    {42, void_stage::lurker_layers},
    {43, forest::quillhog_layers},
    {44, forest::puffcap_layers},
    {45, volcanic::cinder_crab_layers},
    {46, volcanic::magma_toad_layers},
    {47, tundra::frost_wisp_layers},
    {48, tundra::snow_hare_layers},
    {49, void_stage::phase_shade_layers},
    {50, void_stage::shardback_layers},
};

}  // namespace

// The parts overlap into one body with a foot on either side; the eyes carry groups 2 and 3, so
// the decoration leaves them alone.
Layers slime_layers() {
    const Part parts[] = {
        {kSlimeRamp, Ellipse{{64, 91}, {42, 8}, 0}, 0},
        {kSlimeRamp, Ellipse{{34, 88}, {11, 8}, -0.3f}, 0},
        {kSlimeRamp, Ellipse{{95, 89}, {10, 7}, 0.3f}, 0},
        {kSlimeRamp, Ellipse{{63, 68}, {33, 30}, -0.08f}, 0},
        {Eye{}, Ellipse{{54, 64}, {4.6f, 2.2f}, 0.35f}, 2},
        {Eye{}, Ellipse{{71, 64}, {4.6f, 2.2f}, -0.35f}, 3},
    };
    const sculpt::Shadow shadow{{64, 98}, {44, 6}, {18, 36, 26, 110}};
    return sculpt::sculpt(parts, shadow, slime_decoration);
}

std::vector<Layers> splat_frames() {
    std::vector<Layers> frames;
    frames.reserve(std::size(kSplat));
    for (const SplatRow& row : kSplat) {
        frames.push_back(effect_layers(48, [row](float dx, float dy, std::uint32_t, std::uint32_t) -> std::optional<LayerSample> {
            bool splat = false;
            for (std::int32_t k = 0; k < 9 && !splat; ++k) {
                // Nine directions a ninth of a turn apart, each shifted by its hash. The hash
                // takes no frame number, so a droplet keeps its direction from frame to frame.
                const float theta = lattice_hash(96, k, 0) + (static_cast<float>(k) / 9.0f) * 6.2831855f;
                const float d = (lattice_hash(97, k, 1) * 0.5f + 0.7f) * row.spread;
                // Only the ring of droplets is flattened, by 0.7; each droplet stays round. With a
                // hash of 0.5 and spread 20, d is 19.
                splat = engine::maths::hypot(dx - d * engine::maths::cos(theta), dy - 0.7f * (d * engine::maths::sin(theta))) < row.drop;
            }
            // The central puddle dries up as the droplets leave: radius 5.33 at spread 5 and 0.33
            // at spread 20. The floor of zero matters for a spread above 21.
            if (!splat) splat = engine::maths::hypot(dx, 1.4f * dy) < std::fmax(7.0f - row.spread / 3.0f, 0.0f);
            if (!splat) return std::nullopt;
            const std::uint8_t g = dx + dy < -1.0f ? 214 : 104;
            return LayerSample{LayerSample::Accent, g, g, g, row.alpha};
        }));
    }
    return frames;
}

std::optional<Layers> creature_art(std::uint8_t performer) {
    // The first match wins, so identities must stay unique. The art is built afresh on each call,
    // and an unlisted identity gives nullopt.
    for (const Entry& e : kCreatures) {
        if (e.performer == performer) return e.build();
    }
    return std::nullopt;
}

}  // namespace zorv_art
