// Area capture: the "+1", the area tile and the pennant.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/capture.hpp"
#include "zorv_art/effect_frame.hpp"

namespace zorv_art::capture {

using fx::kTau;
using fx::Pixel;

namespace {

// Draws three small looping or one-shot animations pixel by pixel. Each public function asks for a
// fixed number of frames and derives a height, pulse or wave phase from the frame index; per-pixel
// functions then return a colour, or nothing where the image stays transparent. The pennant first
// classifies a point by material and then compares it with its neighbours to find outlines, so its
// shape and its shading both depend on the same phase.
constexpr std::string_view kGlyph[] = {"......##.", "..#..###.", "..#...##.", "#####.##.", "..#...##.", "..#...##.", ".....####"};

struct Rise {
    float c;
    std::uint8_t a;
};
// One entry per frame of plus_one_frames, so the count must stay at 8. y grows downwards, so
// falling values of c lift the glyph, and the alpha drops only from the fifth frame.
constexpr Rise kRises[] = {{2, 255}, {-2, 255}, {-5, 255}, {-7, 255}, {-9, 240}, {-11, 200}, {-12, 140}, {-13, 70}};

// Whether a point falls in a filled 2 x 2 cell of the glyph raised by c.
bool glyph_filled(float px, float py, float c) {
    // Floor matters left of the glyph: px = -9.5 gives -0.25, which becomes column -1 and is
    // rejected, while truncation would give column 0.
    const std::int32_t column = fx::truncated(std::floor((px + 9.0f) * 0.5f));
    const std::int32_t row = fx::truncated(std::floor((py - c + 7.0f) * 0.5f));
    if (column < 0 || column > 8 || row < 0 || row > 6) return false;
    return kGlyph[row][static_cast<std::size_t>(column)] == '#';
}

// The order is also a rank: where two materials meet, the outline is drawn on the lower one.
enum class Material : std::uint8_t { None = 0, Cloth = 1, Pole = 2, Knob = 3, Base = 4 };

struct Sample {
    Material material;
    float wave;  // the cloth's wave angle
};

// The first match wins, so cloth hides the pole where they overlap between o = 7 and 7.5. The
// wave's height grows from 0 at the pole, which pins the cloth there, while the half height
// shrinks from 5 to 0 at v = 13; at v = 6.5 it is 2.5.
Sample pennant_at(float o, float a, float f) {
    if (7.0f <= o && o < 20.0f) {
        const float v = o - 7.0f;
        const float w = v / 12.0f * kTau * 0.8f - f;
        const float lift = engine::maths::sin(w) * v * 1.6f / 12.0f;
        const float taper = 1.0f - v / 13.0f;
        if (taper * 5.0f > std::fabs(a - (13.0f + lift))) return {Material::Cloth, w};
    }
    if (4.5f <= o && o < 7.5f && 5.0f <= a && a < 37.0f) return {Material::Pole, 0};
    const float kx = o - 6.0f, ky = a - 4.0f;
    if (std::sqrt(kx * kx + ky * ky) < 2.6f) return {Material::Knob, 0};
    const float bx = (o - 6.0f) / 4.5f, by = (a - 37.0f) / 2.2f;
    if (std::sqrt(bx * bx + by * by) <= 1.0f) return {Material::Base, 0};
    return {Material::None, 0};
}

Pixel pennant_pixel(const PennantStyle& style, float f, std::uint32_t x, std::uint32_t y) {
    const float o = static_cast<float>(x) + 0.5f, a = static_cast<float>(y) + 0.5f;
    const Sample here = pennant_at(o, a, f);
    if (here.material == Material::None) {
        if (style.tag == PennantTag::ClothInside) return std::nullopt;
        // A ground shadow with half axes 7 and 2, used only where no part of the pennant lies.
        const float sx = (o - 8.0f) / 7.0f, sy = (a - 38.0f) * 0.5f;
        if (std::sqrt(sx * sx + sy * sy) <= 1.0f) return Rgba{12, 32, 22, 110};
        return std::nullopt;
    }
    const Material around[] = {pennant_at(o + 1.0f, a, f).material, pennant_at(o - 1.0f, a, f).material,
                               pennant_at(o, a + 1.0f, f).material, pennant_at(o, a - 1.0f, f).material};
    if (style.tag == PennantTag::ClothInside) {
        // The mask keeps only cloth whose four neighbours are also cloth, so it leaves out the
        // pixels that the other styles use for the outline.
        if (here.material != Material::Cloth || !std::ranges::all_of(around, [](Material m) { return m == Material::Cloth; })) {
            return std::nullopt;
        }
    } else if (std::ranges::any_of(around, [&](Material m) { return m == Material::None || m > here.material; })) {
        return Rgba{12, 38, 22, 255};
    }
    switch (here.material) {
    case Material::Pole:
        return o < 6.0f ? Rgba{222, 218, 206, 255} : Rgba{124, 126, 120, 255};
    case Material::Knob:
        return o + a < 10.0f ? Rgba{250, 186, 76, 255} : Rgba{180, 96, 22, 255};
    case Material::Base:
        return a < 37.0f ? Rgba{172, 170, 162, 255} : Rgba{82, 86, 82, 255};
    default:
        break;
    }
    // Outline pixels have already returned, so an empty pennant keeps its cloth's border.
    if (style.tag == PennantTag::EmptyCloth) return std::nullopt;
    // The shading follows the wave.
    const float s = std::clamp(0.6f - 0.45f * engine::maths::cos(here.wave), 0.0f, 1.0f) * 2.0f;
    std::uint32_t index;
    // Within 0.1 of a half step, a checkerboard mixes the two shades: s = 1.45 gives 1 where x + y
    // is even and 2 where it is odd. Elsewhere s is rounded.
    if (std::fabs(s - std::trunc(s) - 0.5f) < 0.1f) {
        index = engine::saturating_cast<std::uint32_t>(std::floor(s)) + (x + y) % 2;
    } else {
        index = engine::saturating_cast<std::uint32_t>(std::round(s));
    }
    const CapturePalette& palette = style.tag == PennantTag::ClothInside ? kGreyPalette : style.palette;
    // The index runs from 0 to 2, so this picks palette entries 1 to 3 and never entry 0.
    return fx::with_alpha(palette[std::min<std::uint32_t>(index, 2) + 1], 255);
}

}  // namespace

std::vector<Image> plus_one_frames() {
    return frame_list(8, [](std::uint32_t i) {
        const Rise row = kRises[i];
        return effect_frame(40, [row](float dx, float dy, std::uint32_t, std::uint32_t) -> Pixel {
            // The fill is tested first, so the outline cannot cover it; both use row.a and fade
            // together.
            if (glyph_filled(dx, dy, row.c)) return Rgba{255, 255, 255, row.a};
            // An outline with a shadow to the lower right.
            if (glyph_filled(dx - 1.0f, dy, row.c) || glyph_filled(dx + 1.0f, dy, row.c) || glyph_filled(dx, dy - 1.0f, row.c) ||
                glyph_filled(dx, dy + 1.0f, row.c) || glyph_filled(dx + 1.0f, dy + 1.0f, row.c)) {
                return Rgba{12, 38, 22, row.a};
            }
            return std::nullopt;
        });
    });
}

std::vector<Image> area_tile_frames(const CaptureEdges& edges, const CapturePalette& palette) {
    const float k = (42.0f * 22.0f) / engine::maths::hypot(42.0f, 22.0f);  // from the centre to the edges
    return frame_list(8, [&](std::uint32_t i) {
        // The pulse runs from 0 at frame 0 to 1 at frame 4 and back, so the eight frames loop
        // without a jump.
        const float p = 0.5f - engine::maths::cos(static_cast<float>(i) * 0.125f * kTau) * 0.5f;
        return cell_pixels([&](float dx, float dy, std::uint32_t column, std::uint32_t row) {
            return capture_area_pixel(edges, k, palette, p, dx, dy, column, row);
        });
    });
}

std::vector<Image> area_pennant_frames(const PennantStyle& style) {
    return frame_list(4, [&](std::uint32_t i) {
        // Four quarter turns complete one wave period, so the last frame leads back into the
        // first.
        const float f = static_cast<float>(i) * kTau * 0.25f;
        Image image = Image::blank(22, 40);
        for (std::uint32_t y = 0; y < 40; ++y) {
            for (std::uint32_t x = 0; x < 22; ++x) {
                if (const Pixel c = pennant_pixel(style, f, x, y)) image.set(x, y, *c);
            }
        }
        return image;
    });
}

}  // namespace zorv_art::capture
