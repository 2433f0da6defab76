/*
 * Colours a repeating ground tile and sets snowy pines on it. lowland_color works from column and
 * row alone and tests lake, rock, brush, streaks and specks in that order, falling back to
 * dithered ground. lowland_image hands it to the ground painter, then collects tree sites, sorts
 * them by y and draws all shadows before any tree, so no shadow falls across a crown.
 */
#include "terrain/lowland.hpp"
#include "zorv_art/tundra.hpp"

namespace zorv_art::tundra {

using lowland::periodic;
using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kGround[] = {paint::hex3(0x5c6886), paint::hex3(0x667290), paint::hex3(0x707c9a), paint::hex3(0x7c88a4)};
constexpr Rgb kIce[] = {paint::hex3(0x3a5880), paint::hex3(0x46668e), paint::hex3(0x54749a)};

struct Pine {
    float x, y, h;
};

}  // namespace

Rgba lowland_color(std::uint32_t column, std::uint32_t row) {
    // Reduced first, so the specks repeat with the noise.
    const std::uint32_t x = column % lowland::kWidth, y = row % lowland::kHeight;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // In each periodic call of this function the divisor times the third argument is 384 across
    // and 192 down, as in 48 * 8 and 24 * 8. Keep these products when changing a scale, so that
    // the noise layers go on repeating together.
    const float g = 0.6f * periodic(fx / 48.0f, fy / 24.0f, 8, 200) + 0.4f * periodic(fx / 12.0f, fy / 6.0f, 32, 201);
    const float q = 0.6f * periodic(fx / 96.0f, fy / 48.0f, 4, 202) + 0.4f * periodic(fx / 24.0f, fy / 12.0f, 16, 202);
    if (q > 0.66f) {  // a frozen lake
        if (q < 0.68f) return hex(0xa6b4ca);
        const auto cracks = [](float px, float py) { return periodic(px / 24.0f, py / 12.0f, 16, 207); };
        if (contour(cracks, fx, fy) < 0.5f) return hex(0x82a0c0);
        return dithered(kIce, 0.7f * periodic(fx / 12.0f, fy / 6.0f, 32, 208) + 0.3f, x, y);
    }
    // Lake needs q above 0.66, while rock and brush need q below 0.6, so the band between them
    // stays open ground along the shore.
    const bool rock = periodic(fx / 96.0f, fy / 48.0f, 4, 204) > 0.66f && periodic(fx / 12.0f, fy / 6.0f, 32, 204) > 0.45f &&
                      q < 0.6f;
    if (rock) {
        const auto field = [](float px, float py) { return periodic(px / 24.0f, py / 12.0f, 16, 203); };
        if (contour(field, fx, fy) < 0.6f) return hex(0x1e2846);
        // Looking one row further down lights the pixel just above a dark line.
        if (contour(field, fx, fy + 1.0f) < 0.6f) return hex(0xb0bcd2);
    }
    if (periodic(fx / 12.0f, fy / 6.0f, 32, 206) > 0.78f && q < 0.6f && hash(209, x / 2, y) < 0.3f) {
        // Brush stems two pixels wide, lit at their tips.
        return hash(209, x / 2, std::int64_t{y} - 1) >= 0.3f ? hex(0xb2bcd0) : hex(0x404250);
    }
    // Noise bends streaks that return every 5 rows: at noise 0.5 the sum is 3 + fy, so rows 2 and
    // 7 give p = 0.
    const float p = std::fmod(6.0f * periodic(fx / 12.0f, fy / 6.0f, 32, 205) + fy, 5.0f);
    if (g > 0.45f && p < 1.0f) return dithered(kGround, g - 0.3f, x, y);
    if (hash(210, x, y) < 0.012f) return hex(0xb0bcd2);
    return dithered(kGround, g, x, y);
}

Image lowland_image() {
    Image image = lowland::ground_picture(lowland_color);
    std::vector<Pine> pines;
    lowland::each_site(211, [&](std::int64_t l, std::int64_t k, float pn) {
        if (!(pn >= 0.5f && hash(212, l, k) <= pn)) return;
        const Point foot = lowland::site_foot(213, 214, l, k);
        pines.push_back({foot.x, foot.y, std::floor(6.0f * hash(215, l, k) + 7.0f)});
    });
    lowland::sort_by_y(pines);
    for (const Pine& p : pines) {
        const int h = engine::saturating_cast<int>(p.h);
        for (int j = 0; j < h; ++j) {
            const float fj = static_cast<float>(j);
            const float y = p.y + 0.45f * fj, x = p.x + 0.9f * fj;
            for (float dx : {0.0f, 1.0f, 2.0f}) lowland::put(image, x + dx, y, hex(0x546080));
        }
    }
    for (const Pine& p : pines) {
        lowland::put(image, p.x, p.y, hex(0x281e1e));
        const int h = engine::saturating_cast<int>(p.h);
        for (int c = 0; c <= h - 2; ++c) {
            const float row = ((p.y - p.h) + 1.0f) + static_cast<float>(c);
            const int tier = c % 3;
            // The tier term makes the crown widen in steps: with p.h = 10, c = 5 gives m = 3, c =
            // 6 falls back to 2 and c = 8 reaches 4.
            const int m = engine::saturating_cast<int>(
                std::floor(static_cast<float>(tier) * 0.5f + static_cast<float>(c) / p.h * 4.0f));
            for (int v = -m; v <= m; ++v) {
                Rgba colour;
                if (tier == 0) colour = v <= 0 ? hex(0xced8e8) : hex(0x16282c);  // snow on the lit side
                else colour = v < 0 ? hex(0x223c3a) : hex(0x16282c);
                if (tier == 1 && v == -m) colour = hex(0xced8e8);
                lowland::put(image, p.x + static_cast<float>(v), row, colour);
            }
        }
    }
    return image;
}

}  // namespace zorv_art::tundra
