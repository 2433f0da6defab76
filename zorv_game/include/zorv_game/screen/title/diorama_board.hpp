#pragma once
// The diorama form of the board field: the ground and the origin, filled once with a fixed
// scene (tiles, falls, capture area, flags, obstacles, creatures and robots) instead of the
// live layers. Afterwards only the frame and idle animations touch it.

#include <cstdint>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen::title {
struct Scene;
}

namespace zorv_game::screen {

// What the diorama draws beside its scene.
struct DioramaArt {
    ImageHandle ground{};
    StreamArt streams{};
    engine::ui::Color area{};      // the capture area's glaze and pennants
    engine::ui::Color creature{};  // the creatures' accent
};

// Builds the field under `parent` (the board node) and fills its origin with the scene.
// A robot of a squad without a scheme cannot be drawn and stops the program.
engine::Entity diorama_field(engine::ChildSpawner& parent, const Sprites& sprites, const title::Scene& scene,
                             const DioramaArt& art);

// One thing of the scene drawn in depth order: 0 obstacle, 1 creature, 2 robot, 3 area corner.
struct Drawable {
    float depth = 0.0f;
    std::uint8_t kind = 0;
    std::int8_t x = 0, y = 0;
    std::uint8_t payload = 0;     // creature kind or squad
    std::uint8_t robot_kind = 0;
    engine::ui::Vec2 point{};     // area corners only
};

// The scene's drawables, sorted back to front; equal depths keep obstacles, creatures,
// robots, corners in that order.
std::vector<Drawable> diorama_drawables(const title::Scene& scene);

}  // namespace zorv_game::screen
