/*
 * Lays out the fixed part of the board, fits it to the viewport and repaints its tiles. The layout
 * spawns a stack of nodes per tile and tags them with their cell, along with empty layers for
 * falls, hover, moving pieces and pickups. The painting system later finds these nodes by their
 * tags and fills in ground art, streams, flag bases and falls. It remembers what it last painted,
 * so frames without a change cost little more than a comparison.
 */
#include "zorv_game/screen/board/field.hpp"

#include <algorithm>
#include <string>

#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;

namespace {

// Right and bottom stay automatic, so position and size follow from left, top, width and height
// alone.
ui::Node absolute_at(float left, float top, engine::layout::Val width, engine::layout::Val height) {
    ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    node.inset.left = px(left);
    node.inset.top = px(top);
    node.inset.right = engine::layout::auto_val;
    node.inset.bottom = engine::layout::auto_val;
    node.width = width;
    node.height = height;
    return node;
}

ui::Node filling() { return absolute_at(0.0f, 0.0f, percent(100.0f), percent(100.0f)); }

// A layer node of automatic (zero) size at the origin.
ui::Node at_origin() { return absolute_at(0.0f, 0.0f, engine::layout::auto_val, engine::layout::auto_val); }

// Map numbers above 3 share the art at index 3.
const MapArt& map_art(const Sprites& sprites, std::uint8_t map) { return sprites.maps[std::min<std::size_t>(map, 3)]; }

// The box is 22 by 20 and centres its text, which is why callers subtract 11 and 10 from the point
// they want to label.
void spawn_label(engine::ChildSpawner& origin, const Sprites&, float left, float top, std::string text,
                 Coordinate coordinate) {
    ui::Node box = absolute_at(left, top, px(22.0f), px(20.0f));
    box.justify = engine::layout::Justify::Center;
    box.align_items = engine::layout::Align::Center;
    origin.spawn(box).with_children([&](engine::ChildSpawner& label) {
        label.spawn(ui::Node{}, ui::Text::plain(std::move(text), 13.0f, kLabelColor, MONO_FONT),
                    ui::TextShadow{ui::Color::srgb(0.035f, 0.1f, 0.09f, 0.8f), 1.0f, 1.0f}, coordinate);
    });
}

}  // namespace

// The ground is spawned first and lies below everything else. Returns the zero-sized origin node,
// to which board coordinates are relative; a diorama gets it without any layers, and labels appear
// on the match screen alone.
engine::Entity board_field(engine::ChildSpawner& parent, ImageHandle ground, const Sprites& sprites, BoardShape board,
                           FieldVariant variant, bool labels) {
    parent.spawn(filling(), ui::ImageNode{.image = ground});
    const ui::Vec2 origin = board_origin(board.size);
    auto node = parent.spawn(absolute_at(origin.x, origin.y, px(0.0f), px(0.0f)), BoardOrigin{});
    if (variant != FieldVariant::Diorama) {
        node.with_children([&](engine::ChildSpawner& layers) {
            board_layers(layers, sprites, board, labels && variant == FieldVariant::MatchScreen);
        });
    }
    return node.id();
}

void board_layers(engine::ChildSpawner& origin, const Sprites& sprites, BoardShape board, bool labels) {
    const rules::Size size = board.size;
    const MapArt& art = map_art(sprites, board.map);
    // Walks the diagonals x + y from the back to the front, so nearer tiles overlap farther ones.
    // A board 3 by 2 has the sums 0 to 3.
    for (int s = 0; s <= size.width + size.height - 2; ++s) {
        for (int column = 0; column < size.width; ++column) {
            const auto x = static_cast<std::int8_t>(column);
            const auto y = static_cast<std::int8_t>(s - column);
            // A column can give a row off the board: sum 0 with column 2 means y = -2.
            if (!size.contains(x, y)) continue;
            const ui::Rect box = tile_box(x, y);
            origin.spawn(absolute_at(box.min_x, box.min_y, px(kTileWidth), px(kTileHeight)))
                .with_children([&](engine::ChildSpawner& tile) {
                    // The children stack as art, flag base, fill and outline. Fill and outline
                    // start transparent and show nothing until they are given a colour.
                    fill_layer(tile, art.tiles[terrain_variant(x, y)], ui::kWhite).insert(TileArt{{x, y}});
                    tile.spawn(filling(), TileBase{{x, y}});
                    fill_layer(tile, sprites.tile_fill, ui::kTransparent).insert(TileFace{{x, y}});
                    fill_layer(tile, sprites.tile_ring, ui::kTransparent).insert(TileOutline{{x, y}});
                });
        }
    }
    origin.spawn(at_origin(), FallLayer{});
    if (labels) {
        for (std::int8_t y = 0; y < size.height; ++y) {
            // This is the point (x - y) * kStepX, (x + y) * kStepY for x = -1, one step off the
            // edge beside row y; the column labels below do the same with y = -1.
            spawn_label(origin, sprites, -static_cast<float>(y + 1) * kStepX - 11.0f, static_cast<float>(y - 1) * kStepY - 10.0f,
                        std::string(1, static_cast<char>('A' + y)), Coordinate{0, y});
        }
        for (std::int8_t x = 0; x < size.width; ++x) {
            spawn_label(origin, sprites, static_cast<float>(x + 1) * kStepX - 11.0f, static_cast<float>(x - 1) * kStepY - 10.0f,
                        std::to_string(x + 1), Coordinate{1, x});
        }
    }
    // The order of these three sets the stacking: hover marks under the moving pieces, pickups
    // above both.
    origin.spawn(at_origin(), HoverDynamic{});
    origin.spawn(at_origin(), BoardDynamic{});
    origin.spawn(at_origin(), PickupLayer{});
}

// The tighter axis sets the scale, with 12 pixels kept free and at least 1 left to divide. A
// viewport of 812 by 612 and a field of 1000 by 600 give 0.8. The offsets, here -94 and 6, centre
// the unscaled field and may be negative.
Fit fit_for(ui::Vec2 viewport, rules::Size size) {
    const ui::Vec2 field = field_size(size);
    const float scale = std::min(std::max(viewport.x - 12.0f, 1.0f) / field.x, std::max(viewport.y - 12.0f, 1.0f) / field.y);
    return {(viewport.x - field.x) * 0.5f, (viewport.y - field.y) * 0.5f, scale};
}

void fit_board(engine::Res<State> state, engine::Query<const ui::ComputedNode&, engine::With<BoardViewport>> viewports,
               engine::Query<Battlefield&, ui::Node&, ui::UiTransform&> fields) {
    const ui::ComputedNode* viewport = viewports.single();
    auto field = fields.single();
    if (viewport == nullptr || !field) return;
    auto& [battlefield, node, transform] = *field;
    // The computed size times the inverse scale factor gives the logical pixels that node
    // positions use.
    const ui::Vec2 v{viewport->size.x * viewport->inverse_scale_factor, viewport->size.y * viewport->inverse_scale_factor};
    const float dx = v.x - battlefield->width, dy = v.y - battlefield->height;
    // Changes of up to half a pixel (0.25 squared) are ignored, so rounding does not cause a new
    // fit each frame.
    if (dx * dx + dy * dy <= 0.25f) return;
    battlefield.write() = Battlefield{v.x, v.y};
    const Fit fit = fit_for(v, state->match.size);
    // Edits a copy and writes it back only if it differs, so an unchanged node is not marked as
    // changed.
    ui::Node placed = *node;
    placed.inset.left = px(fit.left);
    placed.inset.top = px(fit.top);
    node.set_if_neq(placed);
    ui::UiTransform scaled = *transform;
    scaled.scale = {fit.scale, fit.scale};
    transform.set_if_neq(scaled);
}

// Lists the tiles row by row, in the order of the match's own list, so that the two can be
// compared directly.
std::vector<rules::Tile> shown_tiles(const State& state) {
    const rules::Size size = state.match.size;
    std::vector<rules::Tile> tiles;
    tiles.reserve(state.match.tiles.size());
    for (std::int8_t y = 0; y < size.height; ++y) {
        for (std::int8_t x = 0; x < size.width; ++x) {
            // Stops at the end of a short tile list and returns the rows read so far.
            if (static_cast<std::size_t>(x) + static_cast<std::size_t>(size.width) * static_cast<std::size_t>(y) >=
                state.match.tiles.size())
                return tiles;
            tiles.push_back(combat::staged_tile(state, x, y));
        }
    }
    return tiles;
}

namespace {

// Whether a cell holds a flag base, and whose, in a painted list.
std::optional<rules::Team> base_of(const std::vector<rules::Tile>& tiles, std::size_t at) {
    // An index past the end counts as no base, as the list may be shorter than the board.
    if (at >= tiles.size() || tiles[at].variant != rules::Tile::FlagBase) return std::nullopt;
    return tiles[at].team;
}

}  // namespace

// Compares map, size and shown tiles with the last painting and stops if they match. Newly spawned
// tile art forces a repaint, since fresh nodes have not been painted yet.
void paint_tiles(PaintTiles res, engine::Query<engine::Entity, const TileArt&, ui::ImageNode&, const Flow*> arts,
                 engine::Query<engine::Entity, const TileBase&> bases, engine::Query<engine::Entity, engine::Added<TileBase>> added_bases,
                 engine::Query<engine::Entity, engine::With<FallLayer>> falls, engine::Query<engine::Entity, engine::Added<TileArt>> added_arts,
                 engine::Local<std::optional<Painted>> painted) {
    const State& state = *res.state;
    const rules::Match& live = state.match;
    const auto map = static_cast<std::uint8_t>(live.map);
    const rules::Size size = live.size;
    Painted now{map, size, shown_tiles(state)};
    std::optional<Painted>& last = *painted;
    if (last && *last == now && added_arts.empty()) return;

    const auto w = static_cast<std::uint8_t>(size.width), h = static_cast<std::uint8_t>(size.height);
    Streams& streams = *res.streams;
    engine::Assets<engine::Image>& images = *res.images;
    // Warm the cache for the tiles the board returns to once the staging ends.
    if (now.tiles != live.tiles) (void)streams.art(images, map, w, h, live.tiles);
    const StreamArt art = streams.art(images, map, w, h, now.tiles);
    const MapArt& ground = res.sprites->maps[std::min<std::size_t>(map, 3)];

    for (auto [entity, tile, image, flow] : arts) {
        const auto found = std::find_if(art->begin(), art->end(),
                                        [&](const StreamCell& c) { return c.cell == rules::Pos{tile.x, tile.y}; });
        ui::ImageNode shown = *image;
        if (found != art->end()) {
            shown.image = found->frames.front();
            // Flow is replaced only when the frames differ, so a stream that is already running is
            // not restarted by a repaint elsewhere.
            if (flow == nullptr || flow->frames != found->frames) res.commands.entity(entity).insert(Flow{found->frames});
        } else {
            shown.image = ground.tiles[terrain_variant(tile.x, tile.y)];
            // Without this, a tile that is no longer a stream would keep its old animation.
            if (flow != nullptr) res.commands.entity(entity).remove<Flow>();
        }
        image.set_if_neq(shown);
    }

    // Old and new tiles can be compared by index only on the same map and size; otherwise each
    // base is redone.
    const bool same_layout = last && last->map == map && last->size == size;
    const auto& schemes = state.schemes;
    for (auto [entity, base] : bases) {
        const std::size_t at = static_cast<std::size_t>(base.x) + static_cast<std::size_t>(w) * static_cast<std::size_t>(base.y);
        const auto owner = base_of(now.tiles, at);
        // Skips bases whose owner is unchanged, including cells that had none before and have none
        // now. A new node is empty and must be filled either way.
        if (same_layout && !added_bases.contains(entity) && owner == base_of(last->tiles, at)) continue;
        auto node = res.commands.entity(entity);
        // Clearing comes before the owner test, so a base that has vanished leaves an empty node.
        node.despawn_descendants();
        if (!owner) continue;
        const palette::ColorScheme scheme = *owner < schemes.size() ? schemes[*owner] : default_schemes(1).front();
        node.with_children([&](engine::ChildSpawner& spawner) {
            ui::Node fill;
            fill.position = engine::layout::PositionType::Absolute;
            fill.width = percent(100.0f);
            fill.height = percent(100.0f);
            res.sprites->flag_base.spawn(spawner, SquadLook{scheme, 1.0f, 0}, fill);
        });
    }

    for (const engine::Entity layer : falls) {
        auto node = res.commands.entity(layer);
        // The old falls go first, or each repaint would add another set on top.
        node.despawn_descendants();
        node.with_children([&](engine::ChildSpawner& spawner) { res.sprites->spawn_falls(spawner, map, w, h, now.tiles); });
    }
    // Comes last because the base loop still reads the previous tiles, and the move empties the
    // new list.
    last = std::move(now);
}

}  // namespace zorv_game::screen
