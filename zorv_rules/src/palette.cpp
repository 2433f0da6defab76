/*
 * Looks up named colours by id and picks a fresh colour that stands apart from those already in
 * use. The search in farthest() works in Oklab, where straight-line distance roughly follows
 * perceived difference. It walks a fixed grid, drops points that sRGB cannot show or that sit near
 * a ground colour, and keeps the point whose nearest taken colour is farthest away. Nothing is
 * stored between calls, so equal input gives equal output.
 */
#include "zorv_rules/palette.hpp"

#include <cmath>
#include <limits>

#include "engine/maths.hpp"
#include "engine/saturate.hpp"

namespace zorv_rules::palette {
namespace {

template <std::size_t N>
std::optional<NamedColor> find(const std::array<NamedColor, N>& colors, std::string_view id) {
    for (const auto& c : colors)
        if (c.id == id) return c;
    return std::nullopt;
}

double linearise(double c) { return c <= 0.04045 ? c / 12.92 : engine::maths::pow((c + 0.055) / 1.055, 2.4); }
double encode(double x) { return x > 0.0031308 ? 1.055 * engine::maths::pow(x, 1.0 / 2.4) - 0.055 : 12.92 * x; }

// Linear sRGB from Oklab, the inverse of the forward transform in oklab().
std::array<double, 3> linear_from_oklab(const Oklab& p) {
    // These three sums undo the final matrix of oklab(); cubing them then undoes its cube roots,
    // so both sets of constants must change together.
    const double l_ = p[0] + 0.3963377774 * p[1] + 0.2158037573 * p[2];
    const double m_ = p[0] - 0.1055613458 * p[1] - 0.0638541728 * p[2];
    const double s_ = p[0] - 0.0894841775 * p[1] - 1.2914855480 * p[2];
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    return {+4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

double squared_distance(const Oklab& a, const Oklab& b) {
    const double dl = a[0] - b[0], da = a[1] - b[1], db = a[2] - b[2];
    return dl * dl + da * da + db * db;
}

double smallest_distance(const Oklab& p, const std::vector<Oklab>& others) {
    // Starting from infinity means an empty list limits nothing. The result stays squared, so
    // thresholds compared with it must be squared too.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& o : others) best = std::min(best, squared_distance(p, o));
    return best;
}

std::uint8_t to_byte(double linear) {
    const double v = std::round(encode(linear) * 255.0);
    return engine::saturating_cast<std::uint8_t>(v);
}

}  // namespace

std::optional<NamedColor> primary(std::string_view id) { return find(PRIMARY, id); }
std::optional<NamedColor> secondary(std::string_view id) { return find(SECONDARY, id); }

Oklab oklab(double red, double green, double blue) {
    const double r = linearise(red), g = linearise(green), b = linearise(blue);
    const double l = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
    const double m = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
    const double s = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
    const double l_ = engine::maths::cbrt(l), m_ = engine::maths::cbrt(m), s_ = engine::maths::cbrt(s);
    return {0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_,
            1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_,
            0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_};
}

Rgb8 farthest(std::vector<Oklab> taken) {
    std::vector<Oklab> grounds;
    for (const auto& g : GROUND_COLORS) grounds.push_back(oklab(g[0] / 255.0, g[1] / 255.0, g[2] / 255.0));

    // Starting below zero lets a point at distance 0 still win over having no point. If no point
    // survives the filters, kept stays at zero and the result is black.
    std::int64_t kept_key = -1;
    std::array<double, 3> kept{};
    for (int i = 70; i <= 90; ++i) {
        for (int j = -48; j <= 48; ++j) {
            for (int k = -48; k <= 48; ++k) {
                const int chroma2 = j * j + k * k;
                // Chroma in grid steps of 0.005: 784 is 28 squared and 2304 is 48 squared, so
                // chroma stays within 0.14 to 0.24.
                if (chroma2 < 784 || chroma2 > 2304) continue;
                const Oklab point{i / 100.0, j / 200.0, k / 200.0};
                const auto linear = linear_from_oklab(point);
                bool inside = true;
                for (double c : linear) inside = inside && c >= 0.0 && c <= 1.0;
                if (!inside) continue;
                // The limit is squared: 0.01 keeps points at least 0.1 from each ground colour.
                if (smallest_distance(point, grounds) < 0.01) continue;
                // A squared distance of 0.01 becomes key 10000000. Rounding to integers turns tiny
                // floating-point differences into ties, and ties keep the earlier grid point. With
                // nothing taken, each key is the maximum, so the first surviving point wins.
                const std::int64_t key =
                    taken.empty() ? std::numeric_limits<std::int64_t>::max()
                                  : engine::saturating_cast<std::int64_t>(
                                        std::round(smallest_distance(point, taken) * 1e9));
                if (key > kept_key) {
                    kept_key = key;
                    kept = linear;
                }
            }
        }
    }
    return {to_byte(kept[0]), to_byte(kept[1]), to_byte(kept[2])};
}

}  // namespace zorv_rules::palette
