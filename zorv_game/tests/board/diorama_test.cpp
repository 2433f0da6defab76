/*
 * Tests how a title scene becomes an ordered list of drawables and then a tree of nodes.
 * small_scene supplies a scene that the tests alter before use: one test reads the sorted list
 * straight from diorama_drawables, the others hand the scene to Field, which queues the spawns,
 * applies them and then searches the finished tree by picture or by component. The expected order
 * follows from depth, which grows by 22 for each step of x + y, and the expected animation phases
 * follow from a piece's place in that order.
 */
#include <gtest/gtest.h>

#include "../placeholder_bank.hpp"
#include "engine/assets.hpp"
#include "engine/commands.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/title/diorama_board.hpp"
#include "zorv_game/screen/board/pieces.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using title::Scene;

// A 6 x 6 board on the forest with one obstacle, a creature and a robot on one diagonal, and
// a robot behind the area.
Scene small_scene() {
    Scene s;
    s.columns = 6;
    s.rows = 6;
    s.tiles.assign(36, {0, 0});
    s.terrain = {{0, 0}};
    s.creatures = {{1, 2, 0}};
    s.units = {{1, 2, 1, 0}, {0, 4, 4, 1}};
    s.schemes = default_schemes(2);
    return s;
}

TEST(DioramaDrawables, SortedByDepthKeepingTheCollectionOrder) {
    Scene s = small_scene();
    s.area = Scene::Area{3, 3, 1};
    const auto drawn = diorama_drawables(s);
    struct Row {
        std::uint8_t kind;
        float depth;
    };
    // Pieces lie at 22 * (x + y): the creature at (1, 2) and the robot at (2, 1) both give 66, the
    // robot at (4, 4) gives 176. The area's corners lie 22 above, level with and 22 below the
    // centre 132 of cell (3, 3), each with 0.5 added, which puts them after a piece of the same
    // depth.
    const Row expected[] = {
        {0, 0.0f},    // the obstacle at (0, 0)
        {1, 66.0f},   // creature before robot on the same diagonal
        {2, 66.0f},
        {3, 110.5f},  // area corners: top, right and left (equal depths), bottom
        {3, 132.5f},
        {3, 132.5f},
        {3, 154.5f},
        {2, 176.0f},
    };
    // A size mismatch has to end the test here, since the loop indexes expected by the size of
    // drawn.
    ASSERT_EQ(drawn.size(), std::size(expected));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].kind, expected[i].kind) << i;
        EXPECT_EQ(drawn[i].depth, expected[i].depth) << i;
    }
    EXPECT_EQ(drawn[4].point, (ui::Vec2{42.0f, 132.0f})) << "right corner";
    EXPECT_EQ(drawn[5].point, (ui::Vec2{-42.0f, 132.0f})) << "left corner";
}

struct Field {
    engine::World world;
    engine::Entity root;
    Sprites sprites;

    explicit Field(const Scene& scene) {
        world.insert_resource(engine::Assets<engine::Image>{});
        auto& images = world.resource_mut<engine::Assets<engine::Image>>().write();
        sprites = placeholder_sprites(images);
        // Each call adds a new image, so the sprites set below have handles of their own and
        // showing() can tell them apart.
        const auto one = [&] { return images.add(engine::Image::filled(1, 1, 255, 255, 255, 255)); };
        for (auto& frames : sprites.area_tiles) frames = {one()};
        sprites.area_pennants = {std::vector{one()}, std::vector{one()}};
        sprites.flag = {one(), one(), one()};
        sprites.boulders = {one(), one()};
        root = world.spawn();
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        engine::ChildSpawner spawner(commands, root);
        diorama_field(spawner, sprites, scene, DioramaArt{one(), nullptr, ui::kWhite, ui::kWhite});
        // The builder only queues its spawns; the searches below find them once the queue is
        // applied.
        queue.apply(world);
    }
    // Lists e itself, then each child's whole subtree in child order, so with() returns components
    // in tree order.
    std::vector<engine::Entity> all(engine::Entity e) const {
        std::vector<engine::Entity> out{e};
        for (const engine::Entity c : world.children(e))
            for (const engine::Entity d : all(c)) out.push_back(d);
        return out;
    }
    std::size_t showing(ImageHandle image) const {
        std::size_t n = 0;
        for (const engine::Entity e : all(root))
            if (const auto* node = world.get<ui::ImageNode>(e); node && node->image == image) ++n;
        return n;
    }
    template <class T>
    std::vector<const T*> with() const {
        std::vector<const T*> out;
        for (const engine::Entity e : all(root))
            if (const T* c = world.get<T>(e)) out.push_back(c);
        return out;
    }
};

TEST(DioramaField, TheCaptureAreaDrawsItsGlazeAndFourPennants) {
    const Field none(small_scene());
    EXPECT_EQ(none.showing(none.sprites.area_pennants[0].front()), 0u) << "no area, no pennant";
    for (const auto& glaze : none.sprites.area_tiles) EXPECT_EQ(none.showing(glaze.front()), 0u);

    Scene s = small_scene();
    s.area = Scene::Area{3, 3, 1};
    const Field one(s);
    EXPECT_EQ(one.showing(one.sprites.area_tiles[15].front()), 1u) << "a one-cell area is glaze shape 15";
    EXPECT_EQ(one.showing(one.sprites.area_pennants[0].front()), 4u);
    EXPECT_TRUE(one.with<AreaPart>().empty()) << "the diorama's area never fades with the live one";
}

TEST(DioramaField, IdleLoopsStaggeredBySortedPosition) {
    Scene s = small_scene();
    // Without the obstacle the creatures take sorted positions 0 and 1 and the robots 2 and 3. A
    // creature's phase is 1.3 times its position and a robot's 0.9 times, so the first robot
    // starts at 1.8 and not at 0.
    s.terrain.clear();
    s.creatures = {{0, 0, 0}, {1, 0, 0}};
    s.units = {{1, 3, 3, 0}, {0, 5, 5, 1}};
    const Field field(s);
    const auto wobbles = field.with<Wobble>();
    ASSERT_EQ(wobbles.size(), 2u);
    EXPECT_EQ(wobbles[0]->phase, 0.0f);
    EXPECT_EQ(wobbles[1]->phase, 1.3f);
    const auto idles = field.with<title::Idle>();
    ASSERT_EQ(idles.size(), 2u);
    EXPECT_EQ(idles[0]->phase, 2.0f * 0.9f);
    EXPECT_EQ(idles[1]->phase, 3.0f * 0.9f);
    EXPECT_EQ(field.with<Flow>().size(), 0u) << "no stream art, no flowing tile";
}

TEST(DioramaFieldDeathTest, ARobotWithoutASchemeStops) {
    Scene s = small_scene();
    // The last number is the squad; 5 lies beyond the schemes set up by small_scene.
    s.units = {{0, 2, 2, 5}};
    EXPECT_DEATH(Field{s}, "squad 5 has no colour scheme");
}

}  // namespace
}  // namespace zorv_game::screen
