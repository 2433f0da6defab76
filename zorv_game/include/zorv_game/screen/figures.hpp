#pragma once
// How a robot figure is drawn: its look and the two art layers it is made of. The figure
// builders of the board grow here; so far only the art layers that portraits use.

#include <cstdint>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/state.hpp"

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

// A robot's figure and meter boxes while the local player may command it.
// Stand-in until the unit figures land.
struct Eligible {
    friend bool operator==(Eligible, Eligible) = default;
};

// The unit box at cell (x, y) with the look's body and accent. Stand-in until the unit figures
// land: the box and its two layers, no statuses.
engine::EntityCommands posed_robot_figure(engine::ChildSpawner& spawner, const Sprites& sprites, const FigureLook& look,
                                          std::int8_t x, std::int8_t y, const combat::Statuses& statuses);

struct BoardPiece;

// The robot's and the creature's figure at cell (x, y), and a piece's meters.
// Stand-ins until the unit figures land: nothing is drawn.
void robot(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::size_t index, std::int8_t x,
           std::int8_t y);
void creature(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::size_t index,
              std::int8_t x, std::int8_t y);
void piece_meters(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::int8_t x,
                  std::int8_t y, const BoardPiece& piece);

}  // namespace zorv_game::screen
