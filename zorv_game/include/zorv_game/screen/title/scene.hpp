#pragma once
// The title scene's roots and the menu layer's marked nodes.

#include <cstdint>
#include <optional>
#include <vector>
#include <array>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/digitize.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/title/screen.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::title {

// The backdrop scene the title diorama draws: a board with its terrain, creatures and deployed
// squads, compared whole to decide whether the diorama is restaged. The least form until the
// diorama lands: the record the lobby's preview fills.
struct Scene {
    struct Creature {
        std::int8_t x = 0, y = 0;
        std::uint8_t kind = 0;
        friend bool operator==(const Creature&, const Creature&) = default;
    };
    struct Unit {
        std::uint8_t kind = 0;
        std::int8_t x = 0, y = 0;
        std::uint8_t squad = 0;
        friend bool operator==(const Unit&, const Unit&) = default;
    };
    struct Area {
        std::int8_t x = 0, y = 0;
        std::uint8_t size = 0;
        friend bool operator==(const Area&, const Area&) = default;
    };
    std::vector<std::array<std::uint8_t, 2>> tiles;  // tile kind, team; in the match's tile order
    std::vector<zorv_rules::rules::Pos> terrain;
    std::vector<Creature> creatures;
    std::vector<Unit> units;
    std::vector<palette::ColorScheme> schemes;  // one per squad
    std::optional<Area> area;
    std::int8_t columns = 0, rows = 0;
    zorv_rules::rules::Map map = zorv_rules::rules::Map::EvergreenForest;
    friend bool operator==(const Scene&, const Scene&) = default;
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
