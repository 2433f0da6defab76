/*
 * Picks pairs of primary and secondary colours that stay apart in hue from the pairs already
 * taken. Colours are compared by their angle on the colour wheel, with greyish ones handled apart
 * because their angle says little. A primary is chosen first, then a secondary measured against
 * it. default_schemes repeats this seat by seat, feeding each result into the next choice.
 */
#include "zorv_game/palette.hpp"

#include <algorithm>
#include <cmath>

namespace zorv_game::palette {

namespace {

using zorv_rules::palette::PRIMARY;
using zorv_rules::palette::SECONDARY;

struct Hue {
    float degrees = 0.0f;
    bool greyish = false;
};

// The hue angle of the HSV model. For (0.2, 0.4, 0.8) blue is greatest and chroma is 0.6, so h is
// -0.2 / 0.6 + 4, about 3.67, or 220 degrees.
Hue hue(const NamedColor& c) {
    const float r = c.rgb[0], g = c.rgb[1], b = c.rgb[2];
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float chroma = max - min;
    // Also keeps the divisions below from dividing by zero, for black as well as for pure greys.
    if (chroma < 0.0001f) return {0.0f, true};
    float h = 0.0f;
    if (max == r) {
        h = std::fmod((g - b) / chroma, 6.0f);
        // fmod keeps the sign, so a red leaning to blue comes out negative: (1, 0, 0.5) gives
        // -0.5, moved to 5.5, which is 330 degrees.
        if (h < 0.0f) h += 6.0f;
    } else if (max == g) {
        h = (b - r) / chroma + 2.0f;
    } else {
        h = (r - g) / chroma + 4.0f;
    }
    return {h * 60.0f, chroma / max < 0.25f};
}

// The smallest distance from c to any of the taken primaries; 180 when none is taken.
float nearest(const NamedColor& c, std::span<const ColorScheme> taken) {
    float key = 180.0f;
    for (const ColorScheme& s : taken) key = std::min(key, distance(c, s.primary));
    return key;
}

// The entry with the greatest key; strictly greater only, so the earliest entry wins a tie.
template <class Key>
NamedColor greatest(const std::vector<NamedColor>& list, Key key) {
    // The list must not be empty; both callers refill it from the full palette when their filters
    // leave nothing.
    NamedColor best = list.front();
    float best_key = key(best);
    for (const NamedColor& c : list)
        if (const float k = key(c); k > best_key) best = c, best_key = k;
    return best;
}

// Yields the primary whose nearest taken primary is farthest away. With none taken all entries
// score 180, so the first of PRIMARY wins.
NamedColor pick_primary(std::span<const ColorScheme> taken) {
    std::vector<NamedColor> candidates;
    for (const float threshold : {45.0f, 30.0f, 18.0f}) {
        for (const NamedColor& c : PRIMARY)
            if (nearest(c, taken) >= threshold) candidates.push_back(c);
        if (!candidates.empty()) break;
    }
    if (candidates.empty()) candidates.assign(PRIMARY.begin(), PRIMARY.end());
    return greatest(candidates, [&](const NamedColor& c) { return nearest(c, taken); });
}

NamedColor pick_secondary(const NamedColor& primary, std::span<const ColorScheme> taken) {
    const auto far_from_primary = [&](const NamedColor& c) { return distance(c, primary) >= 60.0f; };
    const auto unused = [&](const NamedColor& c) {
        return std::none_of(taken.begin(), taken.end(), [&](const ColorScheme& s) { return s.secondary.id == c.id; });
    };
    const auto apart_from_taken = [&](const NamedColor& c) {
        return std::all_of(taken.begin(), taken.end(),
                           [&](const ColorScheme& s) { return distance(c, s.primary) >= 30.0f; });
    };
    const auto pick = [&](auto&& keep) {
        std::vector<NamedColor> list;
        for (const NamedColor& c : SECONDARY)
            if (keep(c)) list.push_back(c);
        return list;
    };
    // The conditions are dropped one at a time: first the distance to others' primaries, then
    // being unused, and last the distance to its own primary.
    std::vector<NamedColor> list =
        pick([&](const NamedColor& c) { return far_from_primary(c) && apart_from_taken(c) && unused(c); });
    if (list.empty()) list = pick([&](const NamedColor& c) { return far_from_primary(c) && unused(c); });
    if (list.empty()) list = pick(far_from_primary);
    if (list.empty()) list.assign(SECONDARY.begin(), SECONDARY.end());
    return greatest(list, [&](const NamedColor& c) { return distance(c, primary); });
}

}  // namespace

// The shorter way round the wheel: 350 and 10 degrees differ by 340, so the result is 20. Two
// greyish colours count as the same, and a greyish one is a fixed 120 from any other.
float distance(const NamedColor& x, const NamedColor& y) {
    const Hue a = hue(x), b = hue(y);
    if (a.greyish && b.greyish) return 0.0f;
    if (a.greyish || b.greyish) return 120.0f;
    const float d = std::fmod(std::fabs(a.degrees - b.degrees), 360.0f);
    return std::min(d, 360.0f - d);
}

ColorScheme contrasting(std::span<const ColorScheme> taken) {
    const NamedColor primary = pick_primary(taken);
    return {primary, pick_secondary(primary, taken)};
}

ColorScheme scheme_of(std::string_view primary_id, std::string_view secondary_id) {
    // Each id falls back to its palette's first entry by itself, so one unknown id does not lose
    // the other colour.
    return {zorv_rules::palette::primary(primary_id).value_or(PRIMARY[0]),
            zorv_rules::palette::secondary(secondary_id).value_or(SECONDARY[0])};
}

engine::ui::Color color_of(zorv_rules::palette::Rgb8 bytes) {
    return engine::ui::Color::srgb(static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                                   static_cast<float>(bytes[2]) / 255.0f, 1.0f);
}

zorv_rules::palette::Oklab oklab_of(const std::array<float, 3>& rgb) {
    return zorv_rules::palette::oklab(rgb[0], rgb[1], rgb[2]);
}

}  // namespace zorv_game::palette

namespace zorv_game::screen {

std::vector<ColorScheme> default_schemes(std::size_t seats) {
    // The first scheme is there even for 0 seats, so the result is never empty.
    std::vector<ColorScheme> schemes{{zorv_rules::palette::PRIMARY[0], zorv_rules::palette::SECONDARY[0]}};
    // Each choice depends only on the schemes before it, so a longer list begins with the same
    // schemes as a shorter one.
    for (std::size_t i = 1; i < seats; ++i) schemes.push_back(palette::contrasting(schemes));
    return schemes;
}

}  // namespace zorv_game::screen
