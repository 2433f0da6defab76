// The title backdrop with the standoff diorama on each of the four maps, as the scene camera
// draws it, written as title_<map>.png into the working folder for review.

#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/title/diorama_board.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_game/screen/title/void_sky.hpp"

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;
using engine::layout::PositionType;
using engine::layout::percent;
using engine::layout::px;

// Out of the layout flow and as large as its parent, so that sibling layers cover one another
// instead of sharing the space.
ui::Node filling() {
    ui::Node node;
    node.position = PositionType::Absolute;
    node.width = percent(100.0f);
    node.height = percent(100.0f);
    return node;
}

// One window serves all four maps in turn; each pass clears it, builds the scene's art, spawns the
// layers and captures the result.
TEST(TitlePicture, TheStandoffOnEveryMap) {
    testing::WindowHarness window(1540, 980);
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();
    for (std::uint8_t map = 0; map < 4; ++map) {
        // Removes the previous map's nodes, which would otherwise stay in the next picture.
        window.build([&](engine::ChildSpawner& root) { root.commands().entity(root.parent()).despawn_descendants(); });
        auto& images = window.world().resource_mut<engine::Assets<engine::Image>>().get();
        const Scene scene = Scene::standoff(map);
        Plateaus plateaus;
        const Plateau ground = plateaus.ground(images, map, 8, 8);
        std::vector<rules::Tile> tiles;
        // Each scene tile is a pair: its first number is cast to the tile's variant, its second is
        // passed on unchanged.
        for (const auto& t : scene.tiles) tiles.push_back({static_cast<rules::Tile::Variant>(t[0]), t[1]});
        Streams streams;
        const StreamArt flows = streams.art(images, map, 8, 8, tiles);
        const auto [creature, area] = neutral_colors(scene.schemes);
        window.build([&](engine::ChildSpawner& root) {
            root.spawn(filling(), ui::ImageNode{.image = sprites.maps[map].lowland, .mode = ui::ImageMode::Tiled, .tile_scale = 2.0f});
            root.spawn(filling()).with_children([&](engine::ChildSpawner& sky) {
                // Map 3 alone gets the void sky, and its own vignette further down; on the other
                // maps this layer stays empty.
                if (map == 3) spawn_void_sky(sky, sprites, TITLE_MOTES);
            });
            ui::Node stage = filling();
            // The padding takes space from the top only, so the centred board sits a little below
            // the window's middle.
            stage.padding.top = px(40);
            stage.justify = engine::layout::Justify::Center;
            stage.align_items = engine::layout::Align::Center;
            root.spawn(stage).with_children([&](engine::ChildSpawner& inside) {
                const Diorama board{8, 8};
                const ui::Vec2 size = diorama_size(16);
                ui::Node node;
                node.width = px(size.x);
                node.height = px(size.y);
                // The fit is worked out from the window's size, written here as numbers: it has to
                // change together with the harness size above.
                const ui::UiTransform fit = diorama_fit(board, free_area(Screen::Title, {1540, 980}, 320.0f), {1540, 980});
                inside.spawn(node, board, fit).with_children([&](engine::ChildSpawner& field) {
                    diorama_field(field, sprites, scene, DioramaArt{ground.image, flows, area, creature});
                });
            });
            root.spawn(filling(), ui::ImageNode{.image = map == 3 ? sprites.void_vignette : sprites.vignette});
            root.spawn(filling()).with_children([&](engine::ChildSpawner& layer) { spawn_weather(layer, map); });
        });
        const testing::Picture shot = window.capture(fmt::format("title_{}.png", map));
        std::set<std::uint32_t> colours;
        // Takes every 97th pixel, four bytes each: about 15,559 samples of a 1540 by 980 picture.
        // As 97 does not divide 1540, the sampled columns shift from row to row. Alpha is left out
        // of the packed colour.
        for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4 * 97)
            colours.insert(shot.rgba[i] | shot.rgba[i + 1] << 8 | shot.rgba[i + 2] << 16);
        // A flat fill would give a single colour. No golden image is compared, so this tells a
        // drawn scene from a blank one and leaves its looks to the written picture. The cast
        // prints the map as a number, not as a character.
        EXPECT_GT(colours.size(), 200u) << "map " << int(map) << " draws a scene, not a fill";
    }
}

}  // namespace
}  // namespace zorv_game::screen::title
