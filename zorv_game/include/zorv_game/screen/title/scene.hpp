#pragma once
// The title scene's roots and the menu layer's marked nodes.

#include <cstdint>
#include <optional>
#include <vector>
#include <array>
#include <variant>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/pictures/void_sky.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::title {

// A board the diorama shows: its tiles, terrain cells, creatures and robots, one colour
// scheme per squad and the capture area, compared whole to decide whether to restage.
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
    // Tile kind and squad, in the match's tile order; the squad counts only on a flag base.
    std::vector<std::array<std::uint8_t, 2>> tiles;
    std::vector<zorv_rules::rules::Pos> terrain;
    std::vector<Creature> creatures;
    std::vector<Unit> units;
    std::vector<palette::ColorScheme> schemes;  // one per squad
    std::optional<Area> area;                   // the lobby preview's capture area
    std::int8_t columns = 0, rows = 0;
    zorv_rules::rules::Map map = zorv_rules::rules::Map::EvergreenForest;

    // The practice board with two squads of three facing each other, on that map.
    static Scene standoff(std::uint8_t map);

    friend bool operator==(const Scene& a, const Scene& b);
};

// What the diorama shows: the live demonstration match (by its match number) or a scene.
struct Staged {
    std::variant<std::uint32_t, Scene> value;
    friend bool operator==(const Staged&, const Staged&) = default;
};

// The node that holds the diorama.
struct DioramaStage {
    friend constexpr bool operator==(DioramaStage, DioramaStage) = default;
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
struct Lightning {
    friend constexpr bool operator==(Lightning, Lightning) = default;
};
struct Vignette {
    friend constexpr bool operator==(Vignette, Vignette) = default;
};
// Cloud shadows drift across at their speed.
struct CloudShadow {
    float speed = 0, phase = 0;
    friend constexpr bool operator==(CloudShadow, CloudShadow) = default;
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

}  // namespace zorv_game::screen::title
