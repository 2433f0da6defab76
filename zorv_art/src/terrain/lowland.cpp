/*
 * Builds the tiling ground picture for a biome number: 1 to 3 go to their own painters, and other
 * values get the forest picture made here. Each forest pixel is coloured on its own from periodic
 * noise and hashed specks, then bushes are scattered over the result. The bushes are gathered and
 * sorted by y before any is drawn, because one pass lays all the shadows and a second the bushes.
 */
#include "terrain/lowland.hpp"

#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art {

using lowland::periodic;
using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kLowland[] = {paint::hex3(0x3e624c), paint::hex3(0x466c52), paint::hex3(0x4f7658), paint::hex3(0x58805e)};

struct Bush {
    float x, y, r;
};

}  // namespace

Rgba forest_lowland_color(std::uint32_t column, std::uint32_t row) {
    // Reduced first, so the specks repeat with the noise.
    const std::uint32_t x = column % lowland::kWidth, y = row % lowland::kHeight;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The periods fit the picture: 384 / 48 and 192 / 24 are both 8, 384 / 12 and 192 / 6 are both
    // 32, so both layers meet themselves at the edges.
    const float t = 0.7f * periodic(fx / 48.0f, fy / 24.0f, 8, 60) + 0.3f * periodic(fx / 12.0f, fy / 6.0f, 32, 61);
    if (hash(63, x / 2, y) < 0.0012f) return hex(0x848a7a);
    if (t > 0.55f && hash(62, x, y) < 0.04f) return hex(0x608a62);
    return dithered(kLowland, t, x, y);
}

Image lowland_image(std::uint8_t biome) {
    switch (biome) {
        case 1: return volcanic::lowland_image();
        case 2: return tundra::lowland_image();
        case 3: return void_stage::lowland_image();
        default: break;
    }
    Image image = lowland::ground_picture(forest_lowland_color);
    std::vector<Bush> bushes;
    lowland::each_site(64, [&](std::int64_t l, std::int64_t k, float pn) {
        // Sites below 0.52 stay bare, and above that the chance of a bush grows with the noise, so
        // bushes gather in thickets.
        if (!(pn >= 0.52f && hash(65, l, k) <= pn)) return;
        float x = 16.0f * static_cast<float>(l) + 8.0f * hash(66, l, k);
        if (k % 2 == 1) x = x + 8.0f;
        const float y = 12.0f * static_cast<float>(k) + 6.0f * hash(67, l, k);
        bushes.push_back({x, y, 3.5f + 2.5f * hash(68, l, k)});
    });
    lowland::sort_by_y(bushes);
    // All shadows go down before the first bush, or a shadow would darken a neighbour. The extra 3
    // pixels of loop range cover the shadow's shift of 2.5 right and 2 down.
    for (const Bush& b : bushes) {
        const int c = engine::saturating_cast<int>(std::ceil(b.r));
        for (int dy = -(c + 3); dy <= c + 3; ++dy)
            for (int dx = -(c + 3); dx <= c + 3; ++dx) {
                const float u = (static_cast<float>(dx) - 2.5f) / b.r, v = (static_cast<float>(dy) - 2.0f) / (0.75f * b.r);
                if (u * u + v * v <= 1.0f) lowland::put(image, b.x + static_cast<float>(dx), b.y + static_cast<float>(dy), hex(0x2c4a3a));
            }
    }
    for (const Bush& b : bushes) {
        const int c = engine::saturating_cast<int>(std::ceil(b.r));
        for (int j = -c; j <= c; ++j)
            for (int i = -c; i <= c; ++i) {
                const float fi = static_cast<float>(i), fj = static_cast<float>(j);
                const float u = fi / b.r, v = fj / (0.85f * b.r);
                if (u * u + v * v > 1.0f) continue;
                const float px = b.x + fi, py = b.y + fj;
                const float h = hash(69, engine::saturating_cast<std::int32_t>(px), engine::saturating_cast<std::int32_t>(py));
                // With r = 4 the limit is -1.4: offset (-1, -1) gives -2.2 and is lit, (0, -1)
                // gives -1.2 and is not.
                const bool lit = -0.35f * b.r > fi + 1.2f * fj;  // the upper left catches the light
                const Rgba colour = lit ? (h < 0.18f ? hex(0x6e9c62) : hex(0x548454)) : (h < 0.18f ? hex(0x426e4a) : hex(0x345c40));
                lowland::put(image, px, py, colour);
            }
    }
    return image;
}

}  // namespace zorv_art
