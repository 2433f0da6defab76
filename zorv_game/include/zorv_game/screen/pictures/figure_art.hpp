#pragma once
// A unit's art as image nodes: a robot's body and accent in its squad's colours and highlight,
// a creature's in its colour and tint.

#include <cstdint>
#include <span>
#include <utility>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

enum class Highlight : std::uint8_t { None, Spent, Faded, Struck };

struct FigureLook {
    std::uint8_t kind = 0;  // robot kind
    ColorScheme scheme;
    float alpha = 1.0f;
    Highlight highlight = Highlight::None;
    friend bool operator==(const FigureLook&, const FigureLook&) = default;
};

// An image node filling its parent (absolute, 100 % by 100 %).
struct FillLayer {
    engine::ui::Node node;
    engine::ui::ImageNode image;
};

struct RobotArt {
    engine::ui::ImageNode body;  // tinted by the primary colour
    FillLayer accent;            // over the body, tinted by the secondary colour
};
using CreatureArt = RobotArt;

// The kind's body and accent with the look's colours; a kind beyond the bank stops the program.
RobotArt robot_art(const FigureLook& look, const Sprites& sprites);
// Body tinted by the tint, accent by creature colour x tint, multiplied in linear light.
CreatureArt creature_art(rules::CreatureKind kind, engine::ui::Color colour, engine::ui::Color tint,
                         std::span<const std::pair<ImageHandle, ImageHandle>> art);

// An absolutely placed node filling its parent, showing the image in that colour.
engine::EntityCommands fill_layer(engine::ChildSpawner& spawner, ImageHandle image, engine::ui::Color color);

}  // namespace zorv_game::screen
