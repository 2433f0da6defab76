#pragma once
// The title scene's roots and the menu layer's marked nodes.

#include <cstdint>
#include <optional>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/digitize.hpp"
#include "zorv_game/screen/sprites.hpp"

namespace zorv_game::screen::title {

// On each root of a scene; switching between the menus and a match despawns them.
struct ScreenRoot {
    friend constexpr bool operator==(ScreenRoot, ScreenRoot) = default;
};
// The menu layer's root, drawn in the window.
struct TitleRoot {
    friend constexpr bool operator==(TitleRoot, TitleRoot) = default;
};
// The front-card host: its children are the shown page.
struct MenuFront {
    friend constexpr bool operator==(MenuFront, MenuFront) = default;
};
// The page caption.
struct PageTitle {
    friend constexpr bool operator==(PageTitle, PageTitle) = default;
};
struct PreviewLabel {
    friend constexpr bool operator==(PreviewLabel, PreviewLabel) = default;
};

// The backdrop image node, with the map it shows.
struct Backdrop {
    std::uint8_t map = 0;
    friend constexpr bool operator==(Backdrop, Backdrop) = default;
};
// Layer nodes of the scene.
struct Weather {
    friend constexpr bool operator==(Weather, Weather) = default;
};
struct VoidSky {
    friend constexpr bool operator==(VoidSky, VoidSky) = default;
};
struct Lightning {
    friend constexpr bool operator==(Lightning, Lightning) = default;
};
// Weather particles; every parameter is a fixed function of the particle's index.
struct Raindrop {
    float speed = 0, phase = 0;
    friend constexpr bool operator==(Raindrop, Raindrop) = default;
};
// Ash, embers (rising) and snowflakes.
struct Ash {
    float speed = 0, phase = 0, amplitude = 0, frequency = 0, drift = 0;
    bool rising = false;
    friend constexpr bool operator==(Ash, Ash) = default;
};

inline constexpr engine::ui::Color TITLE_GREEN{0.07f, 0.172f, 0.153f, 1.0f};

// The menu layer: the hidden preview label and the column of the caption and the front-card
// host. Returns its root.
engine::Entity spawn_menu_layer(engine::Commands& commands, const digitize::SceneFrames* frames = nullptr);

// The title scene: the backdrop root (backdrop, void sky layer, diorama stage, weather and the
// flash overlay) drawn first, then the menu layer. Returns the menu layer's root.
// The backdrop root is drawn by the scene camera into the current frame, which the menu layer
// shows through the digitize material.
engine::Entity spawn_title(engine::Commands& commands, const Sprites& sprites, const digitize::SceneFrames& frames,
                           std::uint8_t map);

// The weather particles of the map as children of the layer: rain, ash and embers, or snow.
void spawn_weather(engine::ChildSpawner& layer, std::uint8_t map);

// frac(d·c) in single precision, d·c first.
float frac_of(std::uint32_t index, float c);

}  // namespace zorv_game::screen::title
