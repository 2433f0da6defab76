/*
 * Draws a title Scene as a board: ground, tiles, falls, area glaze, flags and then the standing
 * pieces. Nodes spawned later cover earlier ones, so the order of the calls in diorama_field is
 * the layering. diorama_tiles walks the grid by diagonals from back to front, and
 * diorama_drawables sorts terrain, creatures, robots and area pennants into one list by depth. A
 * scene's tiles are stored row by row, and base_owner reads them by that index for both the flag
 * bases and the flags.
 */
#include "zorv_game/screen/title/diorama_board.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "engine/check.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/pieces.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;
using engine::layout::percent;

namespace {

rules::Tile tile_of(const std::array<std::uint8_t, 2>& t) {
    return rules::Tile{static_cast<rules::Tile::Variant>(t[0]), t[1]};
}

ui::Node filling() {
    ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    node.width = percent(100.0f);
    node.height = percent(100.0f);
    return node;
}

// The squad whose flag base lies on the cell, when the scene has a scheme for it.
std::optional<std::uint8_t> base_owner(const title::Scene& scene, std::size_t at) {
    // A scene may hold fewer tiles than its grid has cells; the rest count as having no base. A
    // base whose squad has no scheme is skipped too, so callers can index schemes with the result.
    if (at >= scene.tiles.size()) return std::nullopt;
    const rules::Tile tile = tile_of(scene.tiles[at]);
    if (tile.variant != rules::Tile::FlagBase || tile.team >= scene.schemes.size()) return std::nullopt;
    return tile.team;
}

void diorama_tiles(engine::ChildSpawner& origin, const Sprites& sprites, const title::Scene& scene, const StreamArt& streams) {
    const auto w = scene.columns, h = scene.rows;
    // Maps above 3 use the last entry, which keeps the index inside the art table.
    const MapArt& art = sprites.maps[std::min<std::size_t>(static_cast<std::size_t>(scene.map), 3)];
    // Cells with the same x + y lie equally deep. On a board of 3 by 2, s runs from 0 to 3, and s
    // = 1 visits (0, 1) and then (1, 0).
    for (int s = 0; s <= w + h - 2; ++s) {
        for (int column = 0; column < w; ++column) {
            const auto x = static_cast<std::int8_t>(column);
            const auto y = static_cast<std::int8_t>(s - column);
            // A diagonal reaches beyond the grid near the corners, and those cells are dropped.
            if (y < 0 || y >= h) continue;
            const ui::Rect box = tile_box(x, y);
            const StreamCell* stream = nullptr;
            // A stream cell replaces the normal tile picture, and its first frame is shown at
            // once, so its frame list must not be empty. Flow then receives the whole list.
            if (streams)
                for (const StreamCell& cell : *streams)
                    if (cell.cell == rules::Pos{x, y}) stream = &cell;
            auto node = origin.spawn(absolute_box(box.min_x, box.min_y, kTileWidth, kTileHeight),
                                     ui::ImageNode{.image = stream ? stream->frames.front() : art.tiles[terrain_variant(x, y)]});
            if (stream) node.insert(Flow{stream->frames});
            // Row by row: on a board 8 wide, (3, 2) is 3 + 8 * 2 = 19.
            const std::size_t at = static_cast<std::size_t>(x) + static_cast<std::size_t>(w) * static_cast<std::size_t>(y);
            if (const auto owner = base_owner(scene, at))
                node.with_children([&](engine::ChildSpawner& tile) {
                    sprites.flag_base.spawn(tile, SquadLook{scene.schemes[*owner], 1.0f, 0}, filling());
                });
        }
    }
}

}  // namespace

// Returns the standing pieces from back to front. The kinds are 0 terrain, 1 creature, 2 robot and
// 3 area corner, and diorama_field switches on these numbers. The payload is the creature's kind
// or the robot's squad, depending on that number.
std::vector<Drawable> diorama_drawables(const title::Scene& scene) {
    std::vector<Drawable> out;
    const auto depth = [](std::int8_t x, std::int8_t y) { return static_cast<float>(x + y) * 22.0f; };
    for (const rules::Pos p : scene.terrain) out.push_back({depth(p.x, p.y), 0, p.x, p.y, 0, 0, {}});
    for (const auto& c : scene.creatures) out.push_back({depth(c.x, c.y), 1, c.x, c.y, c.kind, 0, {}});
    for (const auto& u : scene.units) out.push_back({depth(u.x, u.y), 2, u.x, u.y, u.squad, u.kind, {}});
    if (scene.area) {
        // s is the step from the area's first cell to its last, so size 1 gives 0 and the corners
        // of a single tile.
        const float x = scene.area->x, y = scene.area->y, s = static_cast<float>(scene.area->size) - 1.0f;
        // Top, right, bottom and left corners of the area's diamond, with 42 and 22 as half a
        // tile's width and height. For x = 2, y = 1 and size 3 they are (42, 44), (168, 110), (42,
        // 176) and (-84, 110).
        const ui::Vec2 corners[4] = {
            {(x - y) * 42.0f, (x + y) * 22.0f - 22.0f},
            {((x + s) - y) * 42.0f + 42.0f, (x + s + y) * 22.0f},
            {(x - y) * 42.0f, (x + s + y + s) * 22.0f + 22.0f},
            {(x - (y + s)) * 42.0f - 42.0f, (x + y + s) * 22.0f},
        };
        // Corners fall on multiples of 22, like the depths of pieces. The extra half puts a
        // pennant just in front of pieces at the same depth.
        for (const ui::Vec2 c : corners) out.push_back({c.y + 0.5f, 3, 0, 0, 0, 0, c});
    }
    // Stability matters for ties: pieces of equal depth keep the order they were added in, so the
    // picture does not vary between rebuilds.
    std::stable_sort(out.begin(), out.end(), [](const Drawable& a, const Drawable& b) {
        return std::strong_order(a.depth, b.depth) < 0;
    });
    return out;
}

engine::Entity diorama_field(engine::ChildSpawner& parent, const Sprites& sprites, const title::Scene& scene,
                             const DioramaArt& art) {
    const BoardShape shape{rules::Size{scene.columns, scene.rows}, static_cast<std::uint8_t>(scene.map)};
    const engine::Entity origin = board_field(parent, art.ground, sprites, shape, FieldVariant::Diorama, false);
    std::vector<rules::Tile> tiles;
    tiles.reserve(scene.tiles.size());
    for (const auto& t : scene.tiles) tiles.push_back(tile_of(t));
    const auto map = static_cast<std::uint8_t>(scene.map);

    // Everything below hangs from the origin that board_field returned, so positions are relative
    // to it and not to the parent.
    engine::ChildSpawner spawner(parent.commands(), origin);
    diorama_tiles(spawner, sprites, scene, art.streams);
    sprites.spawn_falls(spawner, map, static_cast<std::uint8_t>(scene.columns), static_cast<std::uint8_t>(scene.rows), tiles);
    if (scene.area)
        area_glaze(spawner, sprites, rules::Area{scene.area->size, {scene.area->x, scene.area->y}}, art.area, std::nullopt);
    // All flags are spawned before the sorted pieces, so a robot standing near a flag covers it
    // whichever of them is deeper.
    for (std::int8_t y = 0; y < scene.rows; ++y)
        for (std::int8_t x = 0; x < scene.columns; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) + static_cast<std::size_t>(scene.columns) * static_cast<std::size_t>(y);
            const auto owner = base_owner(scene, at);
            if (!owner) continue;
            const ui::Vec2 c = cell_centre(x, y);
            sprites.flag.spawn(spawner, SquadLook{scene.schemes[*owner], 1.0f, 0},
                               absolute_box(c.x - 18.0f, c.y - 25.2f, 36.0f, 36.0f));
        }

    const std::vector<Drawable> drawables = diorama_drawables(scene);
    for (std::size_t m = 0; m < drawables.size(); ++m) {
        const Drawable& d = drawables[m];
        const float order = static_cast<float>(m);
        switch (d.kind) {
        case 0: {
            const Obstacle obstacle = sprites.obstacle(std::min<std::uint8_t>(map, 3), false);
            const ui::Vec2 c = cell_centre(d.x, d.y);
            // The box reaches 44 above the cell centre and 12 below it, so the obstacle stands on
            // the tile instead of being centred on it.
            auto node = spawner.spawn(absolute_box(c.x - 32.0f, c.y - 44.0f, 64.0f, 56.0f), obstacle.image);
            if (obstacle.frames) node.insert(Looping{obstacle.frames->first, obstacle.frames->second});
            break;
        }
        case 1: {
            const auto kind = static_cast<rules::CreatureKind>(d.payload);
            auto box = creature_figure(spawner, sprites, kind, art.creature, ui::kWhite, d.x, d.y);
            // The index in the sorted list offsets the animation, so neighbouring creatures do not
            // move in unison. The robots below use the same idea with a factor of 0.9: the piece
            // at index 2 gets phase 1.8.
            idle_creature(box, kind, order * 1.3f);
            break;
        }
        case 2: {
            // Stops with a message before schemes is indexed out of range. A base without a scheme
            // is merely left out, but a robot without one means that the scene was put together
            // wrongly.
            if (d.payload >= scene.schemes.size())
                engine::fail(fmt::format("a diorama robot of squad {} has no colour scheme (the scene has {})", d.payload,
                                         scene.schemes.size()));
            const FigureLook look{d.robot_kind, scene.schemes[d.payload]};
            auto box = posed_robot_figure(spawner, sprites, look, d.x, d.y, combat::Statuses{});
            box.insert(title::Idle{order * 0.9f});
            break;
        }
        // What remains is kind 3, which carries its place in point because an area corner lies
        // between cells.
        default: pennant(spawner, sprites, d.point.x, d.point.y, art.area, std::nullopt); break;
        }
    }
    return origin;
}

}  // namespace zorv_game::screen
