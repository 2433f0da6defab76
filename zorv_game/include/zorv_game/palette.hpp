#pragma once
// Team colours: a squad's two palette colours, the hue distance that keeps squads apart, and
// the choice of a scheme that contrasts with those already given out.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/ui.hpp"
#include "zorv_rules/palette.hpp"

namespace zorv_game::palette {

using zorv_rules::palette::NamedColor;

struct ColorScheme {
    NamedColor primary;
    NamedColor secondary;
    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// Hue distance in degrees, 0 to 180; 0 for two greyish colours, 120 when only one is greyish.
float distance(const NamedColor& x, const NamedColor& y);

// The next scheme after those already given out, in seat order.
ColorScheme contrasting(std::span<const ColorScheme> taken);

// A record's colour ids as a scheme; an id the palette lacks falls back to coral or mint.
ColorScheme scheme_of(std::string_view primary_id, std::string_view secondary_id);

// Palette bytes as an opaque UI colour.
engine::ui::Color color_of(zorv_rules::palette::Rgb8 bytes);

// A colour's 0-1 sRGB channels in Oklab.
zorv_rules::palette::Oklab oklab_of(const std::array<float, 3>& rgb);

}  // namespace zorv_game::palette

namespace zorv_game::screen {

using palette::ColorScheme;

// One scheme per seat, seat 0 first and always (coral, mint); never empty.
std::vector<ColorScheme> default_schemes(std::size_t seats);

}  // namespace zorv_game::screen
