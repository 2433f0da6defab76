// The yo-yo with its string, and the chain arc of three jagged strands.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::attacks::bolt {

using fx::in_square;
using fx::kTau;
using fx::len;
using fx::Pixel;

namespace {

// Builds the yo-yo, its string and the chain arc as frame lists. The yo-yo and string colour a
// pixel by simple distance tests in a fixed order. The arc first works out each frame's geometry,
// three strands and ten sparks between the fixed ends kFrom and kTo, and then colours each pixel
// by its distance to the nearest strand.
constexpr Rgb kYoyo[] = {{90, 20, 30}, {168, 44, 48}, {226, 84, 76}, {255, 214, 206}};

// One row per arc frame: u is the share of the way from kFrom to kTo that the tip has reached, w
// the half-width of the bright core. The arc grows over rows 0 to 2, then thins out at full
// length.
struct ArcRow {
    float u, w;
    bool sparks;
};
constexpr ArcRow kArcs[] = {{0.45f, 1.0f, false}, {0.8f, 1.4f, false}, {1.0f, 1.7f, true},
                            {1.0f, 1.3f, true},   {1.0f, 0.9f, false}, {1.0f, 0.5f, false}};
constexpr Point kFrom = {-22, -3}, kTo = {22, 0};

float distance_to(Point p, std::span<const Point> line) {
    // A line without a distance counts as infinitely far, so it fails every width test and draws
    // nothing.
    return fx::polyline_distance(p, line).value_or(std::numeric_limits<float>::infinity());
}

}  // namespace

std::vector<Image> yoyo_frames() {
    return frame_list(4, [](std::uint32_t i) {
        const float th = static_cast<float>(i) * 0.25f * kTau - 0.6f;  // a quarter turn a frame
        // The glint's centre is 4.2 out and its radius 1.4, so it spans 2.8 to 5.6 and clears both
        // the hub (2.6) and the rim (6.6).
        const float gx = 4.2f * engine::maths::cos(th), gy = 4.2f * engine::maths::sin(th);
        return effect_frame(24, [gx, gy](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            const float d = len(dx, dy);
            if (d > 7.6f) return std::nullopt;
            if (d > 6.6f) return Rgba{12, 38, 22, 255};
            if (d < 1.6f) return Rgba{236, 190, 84, 255};
            if (d < 2.6f) return Rgba{150, 104, 30, 255};
            if (len(dx - gx, dy - gy) < 1.4f) return Rgba{255, 214, 206, 255};
            // The lighter half is chosen by screen offset, so it stays at the upper left while the
            // glint goes round.
            return fx::with_alpha(kYoyo[d > 5.4f ? 0 : dx + dy < -1.0f ? 2 : 1], 255);
        });
    });
}

std::vector<Image> yoyo_string_frames() {
    return frame_list(1, [](std::uint32_t) {
        return effect_frame(4, [](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            if (std::fabs(dx) < 1.0f && std::fabs(dy) < 1.0f) return Rgba{236, 226, 196, 255};
            return std::nullopt;
        });
    });
}

std::vector<Image> chain_arc_frames() {
    return frame_list(6, [](std::uint32_t e) {
        const ArcRow row = kArcs[e];
        // In frame 0 the tip is at x = -22 + 0.45 x 44 = -2.2.
        const Point tip = {kFrom.x + row.u * (kTo.x - kFrom.x), kFrom.y + row.u * (kTo.y - kFrom.y)};
        std::array<std::vector<Point>, 3> strands;
        for (std::uint32_t l = 0; l < 3; ++l) {
            const float fl = static_cast<float>(l);
            // The strands start 4 apart around kFrom. Their spread at the tip shrinks with 1 - u:
            // 2.2 apart in frame 0, none once u is 1, so they meet in kTo. The seed differs for
            // each strand and frame: 941 to 943, then 944 to 946.
            strands[l] = jagged({kFrom.x, kFrom.y + 4.0f * fl - 4.0f}, {tip.x, tip.y + (1.0f - row.u) * (fl - 1.0f) * 4.0f}, 7,
                                1.5f * fl + 4.5f, l + 3 * e + 941);
        }
        std::array<Point, 10> sparks{};
        for (std::int32_t k = 0; k < 10; ++k) {
            const auto fe = static_cast<std::int32_t>(e);
            // The sparks sit 36 degrees apart round kTo, each pushed on by its hash.
            const float angle = lattice_hash(942, k, fe) + static_cast<float>(k) / 10.0f * kTau;
            const float radius = lattice_hash(942, k, fe + 11) * 9.0f + 4.0f;
            sparks[k] = {kTo.x + radius * engine::maths::cos(angle), kTo.y + radius * engine::maths::sin(angle)};
        }
        return effect_frame(64, [&](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            const Point p = {dx, dy};
            // The middle strand is the thickest.
            const float d = std::min({distance_to(p, strands[0]) + 0.7f, distance_to(p, strands[1]), distance_to(p, strands[2]) + 0.7f});
            // The widths nest, so the order matters. With w = 1.7 the limits are 0.85, 1.7, 2.9
            // and 4.7, the last one drawn on alternate pixels only.
            if (d < 0.5f * row.w) return Rgba{255, 255, 255, 255};
            if (d < row.w) return Rgba{200, 186, 255, 255};
            if (d < row.w + 1.2f) return Rgba{150, 120, 255, 255};
            if (d < row.w + 3.0f && (x + y) % 2 == 0) return Rgba{96, 64, 200, 255};
            if (row.sparks) {
                // Tested last, so a spark never covers a strand or its glow.
                for (const Point& c : sparks) {
                    if (in_square(dx, dy, c.x, c.y, 0.7f)) return Rgba{240, 236, 255, 255};
                }
            }
            return std::nullopt;
        });
    });
}

}  // namespace zorv_art::attacks::bolt
