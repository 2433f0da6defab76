/*
 * Builds the lowland ground picture: a noise-coloured floor with ridges and specks, then floating
 * rocks painted over it. lowland_color answers for one pixel, and lowland_image scatters rocks on
 * a coarse grid, sorts them and hands them to draw_rock. Cell size times the third argument of
 * periodic is the same in each noise layer, as in 96 * 4, 24 * 16 and 12 * 32, so a new layer has
 * to keep that product for the picture to repeat.
 */
#include "terrain/lowland.hpp"
#include "engine/maths.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

using lowland::periodic;
using lowland::put;
using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kBasin[] = {paint::hex3(0x06040c), paint::hex3(0x0a0712), paint::hex3(0x0e0a19), paint::hex3(0x130d21)};
constexpr Rgb kRidgePurple[] = {paint::hex3(0x160e26), paint::hex3(0x1e1232), paint::hex3(0x281740)};
constexpr Rgb kRidgeTeal[] = {paint::hex3(0x091620), paint::hex3(0x0c1e2a), paint::hex3(0x0f2834)};

struct Rock {
    float x, y, size;
    bool spire;
};

// One floating rock, complete: underside, top, glint and spire.
void draw_rock(Image& image, const Rock& r) {
    // The size divides the offsets further down, so it must be above zero. lowland_image passes 3
    // or more.
    const float s = r.size;
    const std::int32_t ix = engine::saturating_cast<std::int32_t>(r.x), iy = engine::saturating_cast<std::int32_t>(r.y);
    const int n = engine::saturating_cast<int>(std::ceil(s * 1.2f));
    for (int i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        // The half-width shrinks row by row towards the bottom, and the hash varies it by row for
        // a ragged edge. At size 7 there are 9 rows, and the first is at least 6 pixels to each
        // side.
        const int w = engine::saturating_cast<int>(
            std::round((0.3f * hash(713, ix, i) + 0.8f) * ((1.0f - fi / static_cast<float>(n)) * s)));
        for (int j = -w; j <= w; ++j) {
            const Rgba c = j == -w ? hex(0x2c2442) : (j > w / 3 ? hex(0x0c0914) : hex(0x161122));
            put(image, r.x + static_cast<float>(j), r.y + fi, c);
        }
    }
    // The top is a flat ellipse, s wide and 0.4 s high to each side. It is painted after the
    // underside and covers its first rows.
    const float hh = std::fmax(s * 0.4f, 1.0f);
    const int rows = engine::saturating_cast<int>(std::ceil(hh));
    const int reach = engine::saturating_cast<int>(s) + 1;
    for (int i = -rows; i <= rows; ++i) {
        for (int j = -reach; j <= reach; ++j) {
            const float u = static_cast<float>(j) / s, vi = static_cast<float>(i) / hh;
            const float e2 = u * u + vi * vi;
            if (e2 > 1.0f) continue;
            Rgba c;
            if (e2 > 0.6f) c = u + vi < 0.0f ? hex(0x645a84) : hex(0x1e192c);  // the rim, lit on its upper left
            else c = u < 0.1f ? hex(0x463e5e) : hex(0x342e46);
            put(image, r.x + static_cast<float>(j), r.y + static_cast<float>(i), c);
        }
    }
    if (hash(714, ix, iy) < 0.5f) {
        const Rgba glint = hash(715, ix, iy) < 0.5f ? hex(0x50dcd0) : hex(0xa870f4);
        put(image, r.x + 1.0f, r.y - 1.0f, glint);
        put(image, r.x + 1.0f, r.y - 2.0f, glint);
    }
    if (!r.spire) return;
    const float tall = 2.6f * s;
    const int steps = engine::saturating_cast<int>(tall);
    for (int j = 0; j < steps; ++j) {
        const float fj = static_cast<float>(j);
        // The sine covers 1.6 half turns, so the spire leans right for its lower third and then
        // bends back to the left of its foot.
        const float sway = engine::maths::sin(fj / tall * 3.1415927f * 1.6f);
        // Half-width of the spire: 3 at the foot, since 2.2 + 0.4 rounds up, and narrowing with
        // height.
        const int t = engine::saturating_cast<int>(std::round((1.0f - fj / tall) * 2.2f + 0.4f));
        for (int k = -t; k <= t; ++k) {
            put(image, ((static_cast<float>(k) + 2.0f * sway) + r.x) - 2.0f, r.y - 1.0f - fj, k == -t ? hex(0x543c82) : hex(0x120e1c));
        }
    }
}

}  // namespace

Rgba lowland_color(std::uint32_t column, std::uint32_t row) {
    // Reduced first, so the specks repeat with the noise.
    const std::uint32_t x = column % lowland::kWidth, y = row % lowland::kHeight;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float e = 0.6f * periodic(fx / 96.0f, fy / 48.0f, 4, 700) + 0.4f * periodic(fx / 12.0f, fy / 6.0f, 32, 701);
    const float f = 0.6f * periodic(fx / 96.0f, fy / 48.0f, 4, 702) + 0.3f * periodic(fx / 24.0f, fy / 12.0f, 16, 703) +
                    0.1f * periodic(fx / 12.0f, fy / 6.0f, 32, 704);
    // Above 0.6 the ridge is solid. Between 0.57 and 0.6 only alternate pixels belong to it, which
    // softens its border with the basin.
    if (f > 0.6f || (f > 0.57f && (x + y) % 2 == 0)) {
        const bool teal = periodic(fx / 96.0f, fy / 48.0f, 4, 705) > 0.55f;
        const float t = e * 0.25f + std::fmin((f - 0.57f) * 4.0f, 1.0f) * 0.75f;
        return teal ? dithered(kRidgeTeal, t, x, y) : dithered(kRidgePurple, t, x, y);
    }
    if (hash(706, x, y) < 0.0016f) return hex(0x463468);
    return dithered(kBasin, e * 0.9f, x, y);
}

Image lowland_image() {
    Image image = lowland::ground_picture(lowland_color);
    std::vector<Rock> rocks;
    for (std::int64_t k = 0; k < 12; ++k) {
        for (std::int64_t l = 0; l < 16; ++l) {
            const float pn = periodic(static_cast<float>(l) * 0.25f, static_cast<float>(k) / 3.0f, 4, 707);
            // The noise gathers rocks into groups. A cell needs pn of at least 0.48, and then a
            // higher pn makes a rock likelier: at 0.6 the hash may reach 0.51.
            if (!(pn >= 0.48f && hash(708, l, k) <= 0.85f * pn)) continue;
            float x = 24.0f * static_cast<float>(l) + 12.0f * hash(709, l, k);
            if (k % 2 == 1) x = x + 12.0f;
            const float y = std::floor(8.0f * hash(710, l, k) + 16.0f * static_cast<float>(k));
            const float size = 3.0f + 7.0f * hash(711, l, k);
            // The spire test uses the size before rounding down, so a rock of 7.4 is drawn at size
            // 7 and can still carry a spire.
            rocks.push_back({std::floor(x), y, std::floor(size), size > 7.0f && hash(712, l, k) < 0.6f});
        }
    }
    // Rocks may overlap, and a later one paints over an earlier one, so the sort must come before
    // the drawing.
    lowland::sort_by_y(rocks);
    for (const Rock& r : rocks) draw_rock(image, r);
    return image;
}

}  // namespace zorv_art::void_stage
