#pragma once
// The static board field: the ground picture, one stack of image nodes per cell on the
// isometric grid, the coordinate labels and the empty layer nodes the dynamic board fills.
// It is built once per screen; afterwards only `paint_tiles` (terrain, streams, flag bases,
// falls) and `fit_board` (position and scale) touch it. Spawn order is draw order: no node of
// the board carries a z-index.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/pictures/figure_art.hpp"
#include "zorv_game/screen/board/viewport.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// The field node, with the viewport size it was last fitted to.
struct Battlefield {
    float width = 0.0f, height = 0.0f;
    friend bool operator==(Battlefield, Battlefield) = default;
};

struct BoardOrigin {};

struct CellOf {
    std::int8_t x = 0, y = 0;
    friend bool operator==(CellOf, CellOf) = default;
};
struct TileArt : CellOf {};
struct TileBase : CellOf {};
struct TileFace : CellOf {};
struct TileOutline : CellOf {};

struct FallLayer {};
struct HoverDynamic {};
struct BoardDynamic {};
struct PickupLayer {};

// What the field shows: board size and map.
struct BoardShape {
    rules::Size size{};
    std::uint8_t map = 0;
};

enum class FieldVariant : std::uint8_t { MatchScreen, Demonstration, Diorama };


// Builds the field under `parent` (the Battlefield node): the ground, then the origin and its
// contents. The diorama variant leaves the origin empty for the diorama scene; labels are
// drawn only on the match screen.
engine::Entity board_field(engine::ChildSpawner& parent, ImageHandle ground, const Sprites& sprites, BoardShape board,
                           FieldVariant variant, bool labels);

// The cell stacks by diagonal then by x, the fall layer, the labels and the three layers.
void board_layers(engine::ChildSpawner& origin, const Sprites& sprites, BoardShape board, bool labels);

// The field's left, top and scale for a viewport of that logical size.
struct Fit {
    float left = 0.0f, top = 0.0f, scale = 1.0f;
    friend bool operator==(Fit, Fit) = default;
};
Fit fit_for(engine::ui::Vec2 viewport, rules::Size size);

void fit_board(engine::Res<State> state, engine::Query<const engine::ui::ComputedNode&, engine::With<BoardViewport>> viewports,
               engine::Query<Battlefield&, engine::ui::Node&, engine::ui::UiTransform&> fields);

// What paint_tiles painted last.
struct Painted {
    std::uint8_t map = 0;
    rules::Size size{};
    std::vector<rules::Tile> tiles;
    friend bool operator==(const Painted&, const Painted&) = default;
};

// The tiles the board shows now, rows outer; the list ends at the first cell without a tile.
std::vector<rules::Tile> shown_tiles(const State& state);

struct PaintTiles {
    using Params = engine::Params<engine::Commands, engine::Res<State>, engine::Res<Sprites>, engine::ResMut<Streams>,
                                  engine::ResMut<engine::Assets<engine::Image>>>;
    engine::Commands commands;
    engine::Res<State> state;
    engine::Res<Sprites> sprites;
    engine::ResMut<Streams> streams;
    engine::ResMut<engine::Assets<engine::Image>> images;
};

void paint_tiles(PaintTiles res, engine::Query<engine::Entity, const TileArt&, engine::ui::ImageNode&, const Flow*> arts,
                 engine::Query<engine::Entity, const TileBase&> bases, engine::Query<engine::Entity, engine::Added<TileBase>> added_bases,
                 engine::Query<engine::Entity, engine::With<FallLayer>> falls, engine::Query<engine::Entity, engine::Added<TileArt>> added_arts,
                 engine::Local<std::optional<Painted>> painted);

}  // namespace zorv_game::screen
