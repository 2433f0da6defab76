/*
 * Colours the volcanic ground from layers of repeating noise, and builds a full picture of it with
 * small cones and dead trees on top. Single pixels and the full picture run the same ground code;
 * they differ only in whether the vein field is computed or read from a table. In the picture the
 * ground comes first, then all the shadows, then the props in sorted order.
 */
#include "terrain/lowland.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::volcanic {

using lowland::periodic;
using paint::hash;
using paint::hex;

namespace {

constexpr Rgb kAsh[] = {paint::hex3(0x1b171a), paint::hex3(0x231d1f), paint::hex3(0x2c2424), paint::hex3(0x362c29)};
constexpr Rgb kRock[] = {paint::hex3(0x322e2f), paint::hex3(0x3c3838), paint::hex3(0x46413f), paint::hex3(0x504b47)};

struct Prop {
    float x, y, length;
    bool cone;  // else a dead tree
};

// In each noise call here, scale times repeat count comes to 384 across and 192 down (24 * 16 and
// 12 * 16 in this one). Change a scale and its count together, or the layers stop repeating at the
// same place.
float vein_field(float px, float py) { return periodic(px / 24.0f, py / 12.0f, 16, 165); }

// The ground at a pixel of the picture; vein(px, py) is the vein field at whole pixels.
template <class Vein>
Rgba ground(std::uint32_t x, std::uint32_t y, Vein&& vein) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const auto river = [](float px, float py) { return periodic(px / 48.0f, py / 24.0f, 8, 166); };
    const float w = periodic(fx / 96.0f, fy / 48.0f, 4, 164);
    const float v = periodic(fx / 96.0f, fy / 48.0f, 4, 167);
    // Tested first, so a river covers veins, crevices and rock. Its colour darkens outward in
    // three bands.
    if (v > 0.64f && w > 0.4f) {
        const float dr = contour(river, fx, fy);
        if (dr < 0.5f) return hex(0xec9648);
        if (dr < 1.2f) return hex(0xbc4e24);
        if (dr < 3.0f) return hex(0x48221c);
    }
    // The vein distance is read by the glowing veins and the crevices only.
    const float dk = w > 0.6f ? contour(vein, fx, fy) : 0.0f;
    if (w > 0.6f && dk < 0.5f) return dk < 0.2f && hash(168, x, y) < 0.6f ? hex(0xb04a24) : hex(0x68281c);
    const float c = periodic(fx / 96.0f, fy / 48.0f, 4, 162);
    const float d = periodic(fx / 24.0f, fy / 12.0f, 16, 163);
    const float e = periodic(fx / 12.0f, fy / 6.0f, 32, 163);
    const float g = c * 0.55f + d * 0.3f + e * 0.15f;
    // Where w is above 0.6, distances under 0.5 have already returned, so crevices show only at w
    // of 0.6 or less. Testing g first avoids a needless contour.
    if (g < 0.58f && (w > 0.6f ? dk : contour(vein, fx, fy)) < 0.35f) return hex(0x130f12);
    const float a = periodic(fx / 48.0f, fy / 24.0f, 8, 160);
    const float b = periodic(fx / 12.0f, fy / 6.0f, 32, 161);
    const float m = a * 0.55f + b * 0.45f;
    // Between 0.57 and 0.6 only every other pixel is rock, which softens the border with the ash.
    if (g > 0.6f || (g > 0.57f && (x + y) % 2 == 0)) {
        // The rock lightens inward from its border: g = 0.67 adds 0.28, and from 0.82 on the full
        // 0.7.
        return dithered(kRock, m * 0.3f + std::fmin((g - 0.57f) * 4.0f, 1.0f) * 0.7f, x, y);
    }
    if (hash(169, x, y) < 0.02f) return hex(0x463c38);
    return dithered(kAsh, m, x, y);
}

}  // namespace

Rgba lowland_color(std::uint32_t column, std::uint32_t row) {
    // Reduced first, so the specks repeat with the noise.
    return ground(column % lowland::kWidth, row % lowland::kHeight, vein_field);
}

Image lowland_image() {
    // The vein field's contour reads each whole pixel three times: read it once into a table
    // (one column and one row more than the picture).
    constexpr std::uint32_t kColumns = lowland::kWidth + 1;
    std::vector<float> veins(static_cast<std::size_t>(kColumns) * (lowland::kHeight + 1));
    for (std::uint32_t y = 0; y <= lowland::kHeight; ++y)
        for (std::uint32_t x = 0; x < kColumns; ++x)
            veins[static_cast<std::size_t>(y) * kColumns + x] = vein_field(static_cast<float>(x), static_cast<float>(y));
    const auto vein = [&](float px, float py) {
        // Takes only whole coordinates from 0 up to kWidth and kHeight inclusive; the casts would
        // drop a fraction.
        return veins[static_cast<std::size_t>(py) * kColumns + static_cast<std::size_t>(px)];
    };
    Image image = lowland::ground_picture([&](std::uint32_t x, std::uint32_t y) { return ground(x, y, vein); });
    std::vector<Prop> props;
    lowland::each_site(170, [&](std::int64_t l, std::int64_t k, float pn) {
        // The chance of a prop grows with pn, from 45% at 0.5 to 90% at 1.
        if (!(pn >= 0.5f && hash(171, l, k) <= 0.9f * pn)) return;
        const Point foot = lowland::site_foot(172, 173, l, k);
        props.push_back({foot.x, foot.y, std::floor(6.0f * hash(174, l, k) + 5.0f), hash(175, l, k) < 0.55f});
    });
    lowland::sort_by_y(props);
    // All shadows go down before any prop, so none darkens a neighbour's body.
    for (const Prop& p : props) {
        const int n = engine::saturating_cast<int>(p.length), s = p.cone ? 2 : 0;
        for (int j = 0; j < n; ++j) {
            const float fj = static_cast<float>(j);
            const float y = 0.45f * fj + p.y;
            // Each step goes 0.9 right and 0.45 down: at j = 5 the shadow is 5.5 right of the foot
            // and 2.25 below it.
            for (int k = -s; k <= s; ++k) lowland::put(image, ((static_cast<float>(k) + p.x) + 0.9f * fj) + 1.0f, y, hex(0x0e0a0c));
        }
    }
    for (const Prop& p : props) {
        const int n = engine::saturating_cast<int>(p.length);
        if (p.cone) {
            for (int l = 0; l < n; ++l) {
                const float fl = static_cast<float>(l);
                // Half the row's width, shrinking upward. A length of 5 gives 3, 2, 2, 2, 1, so
                // rows of 7, 5, 5, 5 and 3 pixels.
                const int m = engine::saturating_cast<int>(std::round((fl / p.length * -0.6f + 1.0f) * 2.5f));
                for (int t = -m; t <= m; ++t) {
                    Rgba c = t < 0 ? hex(0x5c565a) : (t == 0 ? hex(0x423d42) : hex(0x2a262c));
                    // Outlines the right side on each row, but the left only on the top row.
                    if (t == m || (t == -m && l == n - 1)) c = hex(0x120e12);
                    lowland::put(image, static_cast<float>(t) + p.x, p.y - fl, c);
                }
            }
            continue;
        }
        for (int j = 0; j < n; ++j) lowland::put(image, p.x, p.y - static_cast<float>(j), hex(0x140f0f));
        const float yb = p.y - std::floor(p.length * 0.55f);
        const float branches[4][2] = {{-1, 0}, {-2, -1}, {1, -2}, {2, -3}};
        for (const auto& b : branches) lowland::put(image, p.x + b[0], yb + b[1], hex(0x140f0f));
        // Lands one pixel above the trunk, whose last pixel is at length - 1.
        lowland::put(image, p.x, p.y - p.length, hex(0x963a20));  // a glowing ember at the top
    }
    return image;
}

}  // namespace zorv_art::volcanic
