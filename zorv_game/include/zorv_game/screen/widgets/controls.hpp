#pragma once
// Framed boxes and clickable controls every screen uses: the standard panel, buttons in three
// tones, the two-line content button, the greyed stand-in, chips, key caps, and labels whose
// digit runs are set in the monospace face. Buttons have no hover or pressed look of their own.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::hud {

enum class ButtonTone : std::uint8_t { Primary, Secondary, Danger };

struct ToneColors {
    Color fill;
    Color light;  // top and left border
    Color dark;   // right and bottom border
};

// By tone value.
inline constexpr std::array<ToneColors, 3> TONES{{
    {{0.16f, 0.47f, 0.35f, 1.0f}, {0.46f, 0.8f, 0.56f, 1.0f}, {0.05f, 0.2f, 0.14f, 1.0f}},
    {{0.141f, 0.325f, 0.275f, 1.0f}, BEVEL_LIGHT, BEVEL_DARK},
    {{0.5f, 0.17f, 0.16f, 1.0f}, {0.9f, 0.47f, 0.42f, 1.0f}, {0.24f, 0.06f, 0.06f, 1.0f}},
}};

struct SizeClass {
    float padding;  // left and right
    float label;    // requested label size
};

// Large only above 36 px.
constexpr SizeClass size_class(float height) { return height > 36.0f ? SizeClass{22.0f, 18.0f} : SizeClass{12.0f, 13.0f}; }

// The components of a standard panel, for the caller to spawn.
struct Panel {
    engine::ui::Node node;
    engine::ui::BackgroundColor fill;
    engine::ui::BorderColor borders;
    engine::ui::BorderRadius radius;
    engine::ui::BoxShadow shadow;
};

// The caller's layout with 2 px borders and 4 px corners, panel green, the caller's border
// colours and a hard dark drop edge 3 px down.
Panel panel_with(engine::ui::Node layout, engine::ui::BorderColor borders);
// Spawns that panel under the parent.
engine::EntityCommands spawn_panel(engine::ChildSpawner& parent, engine::ui::Node layout, engine::ui::BorderColor borders);

// Label, then the icon (12 px), then the key cap, 8 px apart. Returns the button.
engine::Entity spawn_button(engine::ChildSpawner& parent, std::string_view label, std::optional<engine::ui::ImageId> icon,
                            const Action& action, ButtonTone tone, std::optional<std::string_view> key, float height);
// A title over a subtitle in gold ink. Returns the button.
engine::Entity content_button(engine::ChildSpawner& parent, const Action& action, ButtonTone tone, float height,
                              std::string_view title, std::string_view subtitle);
// The content button's two lines, centred in a column.
void content_lines(engine::ChildSpawner& parent, std::string_view title, std::string_view subtitle);

// Between a label and its key cap.
inline constexpr float KEY_GAP = 8.0f;
// From a button's inner right edge to a key cap standing at that edge.
inline constexpr float EDGE_KEY_INSET = 12.0f;
// A button whose key cap stands at its right edge, EDGE_KEY_INSET in, with the label built by
// `label` centred on the button as long as it keeps KEY_GAP from the cap, and moved left just
// enough where it would not. Returns the button.
engine::Entity edge_key_button(engine::ChildSpawner& parent, const Action& action, ButtonTone tone, float height,
                               std::string_view key, const std::function<void(engine::ChildSpawner&)>& label);
// Stands in for a button while its action is busy or unavailable: no action, not a button.
void disabled_button(engine::ChildSpawner& parent, std::string_view label, float height);
// A small pill-shaped tag in the colour.
void chip(engine::ChildSpawner& parent, std::string_view label, Color colour);
// A chip with one 4 x 4 pip per remaining round.
void rounds_chip(engine::ChildSpawner& parent, std::string_view label, Color colour, std::uint8_t rounds);
// The hint of a keyboard key.
void keycap(engine::ChildSpawner& parent, std::string_view key);
// A label whose runs of ASCII digits are set in the monospace face, in a row.
void title_text(engine::ChildSpawner& parent, std::string_view label, float size, Color colour);

}  // namespace zorv_game::screen::hud
