#pragma once
// The smallest builders of every screen: text, number, icon and robot-picture nodes, the two
// fonts they name, the kit's named colours, and the rating and stat rows. Each node builder
// spawns exactly one child of the parent it is given and returns nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/commands.hpp"
#include "engine/handle.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/pictures/figure_art.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/rules/catalogue.hpp"

namespace zorv_game::screen {

using engine::ui::Color;

// ---- Named colours (sRGB; the alpha is set at each use) ----------------------------------

inline constexpr Color CREAM_INK{1.0f, 0.953f, 0.796f, 1.0f};
inline constexpr Color DARK_INK{0.035f, 0.1f, 0.09f, 1.0f};
inline constexpr Color PANEL_GREEN{0.094f, 0.239f, 0.216f, 1.0f};
inline constexpr Color GOLD_INK{0.945f, 0.745f, 0.373f, 1.0f};
inline constexpr Color SAGE_INK{0.71f, 0.796f, 0.647f, 1.0f};
inline constexpr Color READY_GREEN{0.635f, 0.859f, 0.486f, 1.0f};
inline constexpr Color MOSS_GREEN{0.141f, 0.325f, 0.275f, 1.0f};
inline constexpr Color SALMON{0.93f, 0.55f, 0.5f, 1.0f};

// Status colours.
inline constexpr Color WATER_BLUE{0.47f, 0.8f, 0.82f, 1.0f};
inline constexpr Color BURN_ORANGE{1.0f, 0.58f, 0.28f, 1.0f};
inline constexpr Color ANGRY_RED{1.0f, 0.47f, 0.3f, 1.0f};
inline constexpr Color FROST_BLUE{0.62f, 0.86f, 1.0f, 1.0f};
inline constexpr Color SHOCK_YELLOW{0.98f, 0.9f, 0.42f, 1.0f};
inline constexpr Color SHIELD_BLUE{0.46f, 0.75f, 1.0f, 1.0f};

// The bevel of the standard panels: light top and left, dark right and bottom.
inline constexpr Color BEVEL_LIGHT{1.0f, 0.95f, 0.8f, 0.16f};
inline constexpr Color BEVEL_DARK{0.0f, 0.0f, 0.0f, 0.4f};
inline constexpr engine::ui::BorderColor PANEL_BEVEL{BEVEL_LIGHT, BEVEL_DARK, BEVEL_DARK, BEVEL_LIGHT};

// The colours of a squad without a scheme: coral and mint, the palettes' first entries.
inline constexpr Color FALLBACK_PRIMARY{zorv_rules::palette::PRIMARY[0].rgb[0], zorv_rules::palette::PRIMARY[0].rgb[1],
                                        zorv_rules::palette::PRIMARY[0].rgb[2], 1.0f};
inline constexpr Color FALLBACK_SECONDARY{zorv_rules::palette::SECONDARY[0].rgb[0],
                                          zorv_rules::palette::SECONDARY[0].rgb[1],
                                          zorv_rules::palette::SECONDARY[0].rgb[2], 1.0f};

// ---- Buttons and fonts --------------------------------------------------------------------

// Marks a clickable node; it carries an `Action` beside it. The pointer input finds buttons by it.
struct Button {
    friend constexpr bool operator==(Button, Button) = default;
};

// The display face is the UI layer's default font; the monospace face is the program's first
// font asset.
inline constexpr engine::ui::FontId DISPLAY_FONT{0};
inline constexpr engine::ui::FontId MONO_FONT{1};

// Adds the embedded monospace face as a font asset; it must be the first one, so that it lands
// under MONO_FONT, or the program stops.
void add_mono_font(engine::Assets<engine::Font>& fonts);

// ---- Node builders ------------------------------------------------------------------------

// A requested size s is drawn at s + 1 px.
void text(engine::ChildSpawner& parent, std::string_view label, float size, Color colour);
// As text, in the monospace face; callers format their numbers.
void number(engine::ChildSpawner& parent, std::string_view label, float size, Color colour);
// One line, its size shrunk so the whole text fits the width at 0.6 of the size per character.
void line_text(engine::ChildSpawner& parent, std::string label, float size, float width, Color colour);
// Wrapping text, its size shrunk so the longest word fits the width.
void wrapped_text(engine::ChildSpawner& parent, std::string label, float size, float width, Color colour);
// A size by size image node that does not shrink, untinted.
void icon(engine::ChildSpawner& parent, engine::ui::ImageId image, float size);
// A size by size robot portrait: the body layer with the accent layer over it, in a figure look
// (Faded for a destroyed robot).
void sprite(engine::ChildSpawner& parent, const Sprites& sprites, zorv_rules::rules::Kind kind,
            const ColorScheme& scheme, float size, Highlight look = Highlight::None);

// Each piece between single spaces keeps its first character; the rest is lower-cased.
std::string title_case(std::string_view label);

// Star i of five: full while rating - i >= 1, half while >= 0.5, else empty.
engine::ui::ImageId star_image(const Sprites& sprites, double rating, int i);
// The five stars, `gap` px apart.
void spawn_star_row(engine::ChildSpawner& parent, const Sprites& sprites, double rating, float star_size,
                    float gap = 1.0f);
// Cells for health, move and damage above 0: the stat's icon and its value in the monospace face.
void spawn_icon_number(engine::ChildSpawner& parent, const Sprites& sprites, std::int32_t health,
                       std::int32_t move, std::int32_t damage);

}  // namespace zorv_game::screen
