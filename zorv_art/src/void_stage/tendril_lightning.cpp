// The tendril, whose frames widen with its reach, and the rift lightning.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "../creature_kit.hpp"
#include "engine/maths.hpp"
#include "palette.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

namespace {

using kit::accent;
using kit::body;
using kit::kPi;
using kit::Pixel;

// One frame of the lash: extent is the share of the full reach, wave the height of the bends in
// pixels, and open selects the wider arc of the hook. The fourth frame overshoots the reach by 4
// percent.
struct Lash {
    float extent, wave;
    bool open;
};
constexpr Lash kLashes[8] = {{0.25f, 7, false}, {0.6f, 6, false}, {0.92f, 3, false}, {1.04f, 1, false},
                             {1, 1, true},      {0.8f, 3, true},  {0.5f, 5, true},   {0.2f, 6, true}};

using Line = std::array<Point, 25>;

// A segment of a polyline with the box around it, widened by how near a pixel must come to
// matter: segments whose box misses the pixel cannot change what it shows.
struct Span {
    kit::Segment segment;
    float x0, y0, x1, y1;
};

// The near margin must be at least the largest distance the caller compares with. A smaller one
// would drop segments that still matter and cut notches into the shape.
template <std::size_t N>
std::array<Span, N - 1> spans(const std::array<Point, N>& points, float near) {
    std::array<Span, N - 1> out{};
    for (std::size_t j = 0; j + 1 < N; ++j) {
        const Point a = points[j], b = points[j + 1];
        out[j] = {{a, {b.x - a.x, b.y - a.y}}, std::fmin(a.x, b.x) - near, std::fmin(a.y, b.y) - near,
                  std::fmax(a.x, b.x) + near, std::fmax(a.y, b.y) + near};
    }
    return out;
}

// The distance to the nearest segment whose box holds the point, or the largest float.
float near_distance(std::span<const Span> line, float x, float y) {
    float d = std::numeric_limits<float>::max();
    for (const Span& s : line) {
        if (x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1) continue;
        d = std::fmin(d, kit::distance(s.segment, x, y));
    }
    // With no box around the point the result stays at the largest float, which the callers'
    // distance tests treat as too far to draw.
    return d;
}

Pixel tendril_pixel(float length, bool open, const Line& line, std::span<const Span> near, std::uint32_t c,
                    std::uint32_t q) {
    // Column 6 and row 20 are the root of the tendril, so x runs along its length and y is
    // negative above it.
    const float x = (static_cast<float>(c) + 0.5f) - 6.0f;
    const float y = (static_cast<float>(q) + 0.5f) - 20.0f;
    const float vx = x - (length - 2.0f), vy = y + 4.0f;
    // Distance from a circle of radius 5 centred just behind and above the tip. The hook is a part
    // of this ring, and it is tested before the body so that it lies in front.
    const float rho = kit::length(vx, vy) - 5.0f;
    if (std::fabs(rho) < 1.6f) {
        const float theta = engine::maths::atan2(vy, vx);
        if (open ? (theta >= -2.6f && theta < 1.6f) : (theta >= -2.2f && theta < 0.9f)) {
            if (rho < -0.6f) return accent(176);
            return body(vy < 0.0f ? kVoid[3] : kVoid[2]);
        }
    }
    // A reach of zero gives length zero. Leaving here keeps the division by length below from
    // being reached.
    if (length < 1.0f) return std::nullopt;
    // The body is at most 4.5 thick: a farther segment never decides.
    const float d = near_distance(near, x, y);
    const float along = std::clamp(x / length, 0.0f, 1.0f);
    // Half the thickness, tapering from 4.5 at the root to 2 at the tip. The outermost pixel of it
    // becomes ink.
    const float r = along * -2.5f + 4.5f;
    if (d > r) return std::nullopt;
    if (d > r - 1.0f) return kit::ink();
    float cy = 0;
    for (std::size_t j = 0; j + 1 < line.size(); ++j) {
        const Point a = line[j], b = line[j + 1];
        // The points of the line run from left to right, so the first segment that spans x gives
        // the height of the centre line. Before the root and past the tip cy stays 0, the height
        // of both ends.
        if (a.x <= x && x <= b.x) {
            cy = (b.y - a.y) * ((x - a.x) / std::fmax(b.x - a.x, 0.001f)) + a.y;
            break;
        }
    }
    if (cy - 0.3f * r > y) return body(kVoid[3]);
    // Position within a band of 6 pixels. The first 2.4 pixels of a band glow, but only below the
    // centre line.
    const float m = x / 6.0f - std::trunc(x / 6.0f);
    if (m >= 0.4f) return body(kVoid[1]);
    return y > cy ? accent(176) : body(kVoid[1]);
}

struct Bolt {
    std::uint8_t alpha;
    float width;
};
constexpr Bolt kBolts[4] = {{255, 2}, {230, 1.6f}, {150, 1.2f}, {70, 0.8f}};

}  // namespace

std::vector<Layers> tendril_frames(std::uint8_t reach) {
    const float scale = static_cast<float>(reach) * 47.38f;
    // Six columns lie left of the root and 18 are added for the hook and the overshoot. Reach 1
    // gives a scale of 47.38 and a width of 72.
    const std::uint32_t width = engine::saturating_cast<std::uint32_t>(std::ceil((scale + 6.0f) + 18.0f));
    std::vector<Layers> frames;
    for (std::uint32_t k = 0; k < 8; ++k) {
        const Lash& lash = kLashes[k];
        const float length = lash.extent * scale;
        Line line{};
        for (std::uint32_t j = 0; j < 25; ++j) {
            const float s = static_cast<float>(j) / 24.0f;
            // The first sine is zero at both ends, which pins the root and the tip to the axis.
            // The second carries one and a half waves and shifts by 0.9 per frame, so the bends
            // travel towards the tip.
            line[j] = {s * length,
                       (engine::maths::sin(s * kPi) * lash.wave) * engine::maths::sin((s * kit::kTau) * 1.5f + static_cast<float>(k) * -0.9f)};
        }
        const std::array<Span, 24> near = spans(line, 5.5f);
        frames.push_back(layers(width, 40, [&](std::uint32_t c, std::uint32_t q) {
            return tendril_pixel(length, lash.open, line, near, c, q);
        }));
    }
    return frames;
}

std::vector<Image> rift_lightning_frames() {
    std::array<Point, 11> bolt{};
    bolt[0] = {48, 0};
    for (std::int32_t k = 1; k <= 10; ++k) {
        const Point prev = bolt[k - 1];
        // The clamp keeps the bolt 14 columns from either side of the 96, so its 6 pixels of glow
        // are not cut off.
        bolt[k] = {std::clamp(prev.x + (lattice_hash(720, k, 0) - 0.5f) * 22.0f, 14.0f, 82.0f),
                   lattice_hash(720, k, 1) * 4.0f + (prev.y + 15.0f)};
    }
    std::array<Point, 5> branch{};
    // The branch forks from the fifth point of the bolt, so the bolt has to be complete before
    // this.
    branch[0] = bolt[4];
    for (std::int32_t m = 1; m <= 4; ++m) {
        const Point prev = branch[m - 1];
        branch[m] = {(prev.x + 9.0f) + lattice_hash(720, m, 2) * 6.0f, prev.y + 12.0f};
    }
    // Only pixels within 3 w (at most 6) of the bolt are drawn, so the segments near a pixel
    // decide it.
    const std::array<Span, 10> main_near = spans(bolt, 7.0f);
    const std::array<Span, 4> branch_near = spans(branch, 7.0f);
    std::vector<Image> frames;
    for (const Bolt& f : kBolts) {
        Image image = Image::blank(96, 160);
        for (std::uint32_t q = 0; q < 160; ++q) {
            for (std::uint32_t c = 0; c < 96; ++c) {
                const float x = static_cast<float>(c) + 0.5f, y = static_cast<float>(q) + 0.5f;
                // The added 0.6 makes the branch thinner than the bolt. At width 0.8 the bright
                // core needs d below 0.4, so in the last frame the branch has none.
                const float d = std::fmin(near_distance(main_near, x, y), near_distance(branch_near, x, y) + 0.6f);
                if (d < 0.5f * f.width) image.set(c, q, {0xe2, 0xc4, 0xff, f.alpha});
                else if (d < 1.5f * f.width) image.set(c, q, {0xa8, 0x70, 0xf4, f.alpha});
                else if (d < 3.0f * f.width && (c + q) % 2 == 0) image.set(c, q, {0x60, 0x3c, 0x9e, f.alpha});
            }
        }
        frames.push_back(std::move(image));
    }
    return frames;
}

}  // namespace zorv_art::void_stage
