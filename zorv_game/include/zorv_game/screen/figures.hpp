#pragma once
// How a robot figure is drawn: its look and the two art layers it is made of. The figure
// builders of the board grow here; so far only the art layers that portraits use.

#include <cstdint>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/sprites.hpp"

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

// The kind's body and accent with the look's colours; a kind beyond the bank stops the program.
RobotArt robot_art(const FigureLook& look, const Sprites& sprites);

// An in-flow size x size node with the creature's body and accent; the least form until the
// creature art lands draws the node alone.
void creature_portrait(engine::ChildSpawner& spawner, const Sprites& sprites, rules::CreatureKind kind,
                       engine::ui::Color colour, engine::ui::Color tint, float size);

}  // namespace zorv_game::screen
