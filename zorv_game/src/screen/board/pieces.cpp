/*
 * Spawns the board pieces that are not robots or creatures: tile effects, glazed areas with their
 * pennants, towers and obstacles. A piece is placed from its cell's centre or tile rectangle,
 * starts on the first frame of its list and gets a Looping tag where it is animated. Terrain is
 * also passed through combat staging before its node is handed back to the caller.
 */
#include "zorv_game/screen/board/pieces.hpp"

#include "engine/check.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/styles.hpp"
#include "zorv_game/screen/combat/poses.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;

namespace {

ui::Node box(float left, float top, float width, float height) { return absolute_box(left, top, width, height); }

const std::vector<ImageHandle>& frames_of(const std::vector<ImageHandle>& frames) {
    engine::ensure(!frames.empty(), "a board piece's frame list has frames");
    return frames;
}


}  // namespace

void tile_effect_layer(engine::ChildSpawner& spawner, const Sprites& sprites, const rules::TileEffect& effect,
                       std::uint8_t layer, float alpha) {
    // Masking with 1 keeps both indices at 0 or 1, so a layer of 2 wraps round to layer 0.
    const auto kind = static_cast<std::size_t>(effect.kind) & 1;
    const auto& frames = frames_of(sprites.tile_effects[kind][layer & 1]);
    const ui::Vec2 c = cell_centre(effect.pos.x, effect.pos.y);
    // White in linear light is white in sRGB: only the alpha is set.
    spawner.spawn(box(c.x - 44.0f, c.y - 50.0f, 88.0f, 72.0f), ui::ImageNode{frames.front(), ui::kWhite.with_alpha(alpha)},
                  Looping{frames, 6.0f});
}

// Packs which borders of the area a cell touches into four bits: 1 first column, 2 first row, 4
// last column, 8 last row. In a 3 by 3 area the far corner has dx = dy = 2 and gives 4 + 8 = 12,
// the middle gives 0, and a 1 by 1 area gives 15. The result indexes area_tiles directly.
std::uint8_t area_shape(const rules::Area& area, std::int8_t x, std::int8_t y) {
    const int last = area.size - 1;
    const int dx = x - area.corner.x, dy = y - area.corner.y;
    return static_cast<std::uint8_t>((dx == 0 ? 1 : 0) | (dy == 0 ? 2 : 0) | (dx == last ? 4 : 0) | (dy == last ? 8 : 0));
}

void area_glaze(engine::ChildSpawner& spawner, const Sprites& sprites, const rules::Area& area, ui::Color colour,
                std::optional<bool> current) {
    for (int dy = 0; dy < area.size; ++dy)
        for (int dx = 0; dx < area.size; ++dx) {
            const auto x = static_cast<std::int8_t>(area.corner.x + dx), y = static_cast<std::int8_t>(area.corner.y + dy);
            const auto& frames = frames_of(sprites.area_tiles[area_shape(area, x, y)]);
            const ui::Rect tile = tile_box(x, y);
            auto node = spawner.spawn(box(tile.min_x, tile.min_y, kTileWidth, kTileHeight), ui::ImageNode{frames.front(), colour},
                                      Looping{frames, 8.0f});
            // Without a value the tile gets no AreaPart at all, which is different from one
            // holding false.
            if (current) node.insert(AreaPart{*current});
        }
}

void pennant(engine::ChildSpawner& spawner, const Sprites& sprites, float px, float py, ui::Color colour,
             std::optional<bool> current) {
    const auto& pole = frames_of(sprites.area_pennants[0]);
    const auto& cloth = frames_of(sprites.area_pennants[1]);
    // The given point lies 6 units in from the left edge and 3 above the bottom of the 22 by 40
    // picture, near the foot of the pole.
    auto node = spawner.spawn(box(px - 6.0f, py - 37.0f, 22.0f, 40.0f), ui::ImageNode{pole.front()}, Looping{pole, 12.0f});
    if (current) node.insert(AreaPart{*current});
    node.with_children([&](engine::ChildSpawner& layers) {
        // The cloth alone takes the colour; the pole keeps its own. Both are separate nodes, so
        // the loop and the AreaPart tag have to be put on each.
        auto flag = fill_layer(layers, cloth.front(), colour);
        flag.insert(Looping{cloth, 12.0f});
        if (current) flag.insert(AreaPart{*current});
    });
}

engine::EntityCommands terrain_piece(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites,
                                     const combat::StagedTerrain& record) {
    const ui::Vec2 c = cell_centre(record.cell.x, record.cell.y);
    if (record.kind.variant == rules::TerrainKind::Tower) {
        auto node = sprites.tower.spawn(spawner, SquadLook{squad_scheme(state, record.kind.team), 1.0f, 0},
                                        box(c.x - 24.0f, c.y - 49.0f, 48.0f, 60.0f));
        combat::stage_terrain(node, state, record);
        return node;
    }
    // The second argument is true at health 1 or below and false from 2 up, so the obstacle's
    // picture can depend on its remaining health.
    const Obstacle art = sprites.obstacle(static_cast<std::uint8_t>(record.kind.variant), record.health < 2);
    auto node = spawner.spawn(box(c.x - 32.0f, c.y - 44.0f, 64.0f, 56.0f), art.image);
    if (art.frames) node.insert(Looping{art.frames->first, art.frames->second});
    combat::stage_terrain(node, state, record);
    return node;
}

}  // namespace zorv_game::screen
