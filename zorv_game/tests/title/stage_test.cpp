/*
 * Checks what stands behind the menu pages: which scene a page stages, when its board is built
 * anew, and how sky and weather follow the map. staged_for turns the page and several resources
 * into a Staged value, which holds either a Scene or the number of a live match. refresh_diorama
 * builds the board under the one DioramaStage entity and keeps it while that value compares equal,
 * so the equality of scenes decides about rebuilding. The positions of haze, motes and clouds are
 * checked as plain functions of time and screen size.
 */
#include <gtest/gtest.h>

#include <variant>

#include "../placeholder_bank.hpp"
#include "menu_fixture.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/title/backdrop.hpp"
#include "zorv_game/screen/title/demo_board.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/void_sky.hpp"

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;

TEST(Standoff, ThePracticeBoardWithTwoSquadsOfThree) {
    // The argument selects the map, here 2 for WildTundra; the number of squads stays two, as the
    // schemes show.
    const Scene s = Scene::standoff(2);
    EXPECT_EQ(s.columns, 8);
    EXPECT_EQ(s.rows, 8);
    EXPECT_EQ(s.map, rules::Map::WildTundra);
    EXPECT_EQ(s.tiles.size(), 64u);
    EXPECT_EQ(s.terrain, (std::vector<rules::Pos>{{1, 1}, {6, 1}, {1, 6}, {6, 6}}));
    EXPECT_TRUE(s.creatures.empty());
    EXPECT_FALSE(s.area.has_value());
    EXPECT_EQ(s.schemes, default_schemes(2));
    // The last number of a unit is its squad: three units carry 0 and three carry 1.
    const std::vector<Scene::Unit> units{{0, 2, 3, 0}, {1, 0, 3, 0}, {3, 3, 6, 0},
                                         {4, 5, 4, 1}, {1, 4, 1, 1}, {2, 7, 2, 1}};
    EXPECT_EQ(s.units, units);
}

TEST(Standoff, TilesCompareTheirSquadOnlyOnAFlagBase) {
    Scene a = Scene::standoff(0), b = a;
    // The second byte of a tile is its squad. On ground it has no meaning, so a difference there
    // must not make scenes unequal, as that would rebuild the board for nothing.
    b.tiles[5][1] = 3;
    EXPECT_EQ(a, b) << "ground carries no squad";
    a.tiles[5] = {static_cast<std::uint8_t>(rules::Tile::FlagBase), 0};
    b.tiles[5] = {static_cast<std::uint8_t>(rules::Tile::FlagBase), 1};
    EXPECT_NE(a, b);
    // A scene and a match number never compare equal, so switching between a still scene and the
    // live match counts as a change.
    EXPECT_NE((Staged{{a}}), (Staged{{std::uint32_t{4}}}));
    EXPECT_EQ((Staged{{std::uint32_t{4}}}), (Staged{{std::uint32_t{4}}}));
}

// Runs refresh_diorama on one stage entity with placeholder pictures, and lets tests ask for the
// staged value directly through staged().
class Stage : public testing::MenuTest {
protected:
    engine::Entity stage{};

    Stage() {
        app.init_resource<State>();
        app.init_resource<Plateaus>();
        app.init_resource<Streams>();
        app.init_resource<engine::Assets<engine::Image>>();
        app.init_resource<digitize::SceneFrames>();
        auto& images = get<engine::Assets<engine::Image>>();
        // The four pictures are added one by one so that each has a handle of its own; the
        // backdrop test tells the two vignettes apart by handle.
        Sprites sprites = placeholder_sprites(images);
        for (ImageHandle* picture : {&sprites.vignette, &sprites.void_vignette, &sprites.cloud_shadow, &sprites.void_haze})
            *picture = images.add(engine::Image::filled(1, 1, 255, 255, 255, 255));
        app.insert_resource(std::move(sprites));
        // With the demonstration on, the title page could follow the live match instead of the
        // standoff that the tests start from.
        get<demo::Demo>().switched_on = false;
        app.add_systems(engine::Update, refresh_diorama);
        stage = app.world().spawn(DioramaStage{});
    }
    template <class T>
    T& get() {
        return app.world().resource_mut<T>().write();
    }
    // The board node under the stage; null unless exactly one.
    engine::Entity board() {
        const auto children = app.world().children(stage);
        return children.size() == 1 ? children[0] : engine::Entity::null();
    }
    // Counts the entity itself and everything below it, at any depth, for which the predicate
    // holds.
    std::size_t count_under(engine::Entity e, auto has) {
        std::size_t n = has(e) ? 1 : 0;
        for (const engine::Entity c : app.world().children(e)) n += count_under(c, has);
        return n;
    }
    std::size_t robots() {
        return count_under(board(), [&](engine::Entity e) { return app.world().get<Idle>(e) != nullptr; });
    }
    // Exactly one BoardDynamic marks a board that shows the live match; a still scene has none.
    bool live() {
        return count_under(board(), [&](engine::Entity e) { return app.world().get<BoardDynamic>(e) != nullptr; }) == 1;
    }
    Staged staged(Screen page) {
        // A fresh cache for each call keeps an earlier preview from being handed back.
        lobby::PreviewCache cache;
        return staged_for(page, get<demo::Demo>(), get<State>(), session(), get<account::Form>(), cache);
    }
};

TEST_F(Stage, WhatEachPageStages) {
    session().last_map = rules::Map::VolcanicEdge;
    EXPECT_EQ(staged(Screen::Title), (Staged{{Scene::standoff(1)}}));

    sign_in();
    auto& record = lobby_record("p1", {{"player", "p1"}});
    EXPECT_EQ(staged(Screen::Lobby), (Staged{{lobby::preview(record, rules::Map::VolcanicEdge)}}));

    // With the demonstration shown, the home pages follow the live match; the lobby keeps its preview.
    get<demo::Demo>() = demo::Demo{.match_number = get<State>().number};
    EXPECT_EQ(staged(Screen::Title), (Staged{{get<State>().number}}));
    EXPECT_EQ(staged(Screen::Settings), (Staged{{get<State>().number}}));
    EXPECT_TRUE(std::holds_alternative<Scene>(staged(Screen::Lobby).value));

    // Index 10 wraps to 10 mod 8 = 2 and index 3 stays 3, which gives PRIMARY[2] and SECONDARY[3]
    // below.
    get<account::Form>().primary = 10;
    get<account::Form>().secondary = 3;
    const Scene profile = std::get<Scene>(staged(Screen::CompleteProfile).value);
    EXPECT_EQ(profile.units, (std::vector<Scene::Unit>{{0, 3, 2, 0}, {1, 2, 4, 0}, {2, 5, 4, 0}}));
    ASSERT_EQ(profile.schemes.size(), 1u);
    EXPECT_EQ(profile.schemes[0], (ColorScheme{zorv_rules::palette::PRIMARY[2], zorv_rules::palette::SECONDARY[3]}))
        << "the form's colours, modulo 8";
}

TEST_F(Stage, RebuildsOnlyWhenTheStagedValueChanges) {
    app.update();
    // The board's entity serves as the sign of a rebuild: the same entity means it was kept, a
    // different one means it was built again.
    const engine::Entity first = board();
    ASSERT_NE(first, engine::Entity::null());
    EXPECT_EQ(*app.world().get<Diorama>(first), (Diorama{8, 8}));
    EXPECT_EQ(*app.world().get<ui::Visibility>(first), ui::Visibility::Hidden) << "hidden until fitted";
    EXPECT_EQ(robots(), 6u);
    app.update();
    EXPECT_EQ(board(), first) << "an equal staged value rebuilds nothing";

    get<Screen>() = Screen::CompleteProfile;
    app.update();
    EXPECT_EQ(robots(), 3u);
    const engine::Entity profile = board();
    get<account::Form>().primary = 4;
    app.update();
    EXPECT_NE(board(), profile) << "a new colour rebuilds the stage";

    get<Screen>() = Screen::Title;
    get<demo::Demo>() = demo::Demo{.match_number = get<State>().number};
    app.update();
    EXPECT_TRUE(live()) << "the live match's field";

    // A new stage is built on its first frame, even with the same staged value.
    app.world().despawn(stage);
    stage = app.world().spawn(DioramaStage{});
    app.update();
    EXPECT_TRUE(live());
}

// The system needs exactly one stage; with two it fills neither rather than choosing between them.
TEST_F(Stage, TwoStagesDoNothing) {
    const engine::Entity other = app.world().spawn(DioramaStage{});
    app.update();
    EXPECT_TRUE(app.world().children(stage).empty());
    EXPECT_TRUE(app.world().children(other).empty());
}

TEST(VoidSky, HazeBoltsAndMotesFromTheirIndex) {
    engine::World world;
    world.insert_resource(engine::Assets<engine::Image>{});
    const Sprites sprites = placeholder_sprites(world.resource_mut<engine::Assets<engine::Image>>().write());
    const testing::Built sky([&](engine::ChildSpawner& s) { spawn_void_sky(s, sprites, 40); });
    EXPECT_EQ(sky.with<Haze>(sky.root).size(), 3u);
    const auto bolts = sky.with<RiftBolt>(sky.root);
    ASSERT_EQ(bolts.size(), 2u);
    EXPECT_EQ(*sky.world.get<ui::Visibility>(bolts[1]), ui::Visibility::Hidden);
    const auto motes = sky.with<Mote>(sky.root);
    ASSERT_EQ(motes.size(), 40u);
    // Mote 1 is teal and, with frac(0.414214) under 0.8, two pixels wide.
    EXPECT_EQ(sky.world.get<ui::Node>(motes[1])->width, engine::layout::px(2.0f));
    EXPECT_EQ(sky.world.get<ui::BackgroundColor>(motes[1])->color.g, 0.9f);
    EXPECT_EQ(*sky.world.get<Mote>(motes[0]), (Mote{10.0f, 0.0f, 6.0f, 0.25f}));

    // At time zero the haze starts 640 pixels left of the screen, so it drifts into view and does
    // not pop up.
    EXPECT_EQ(haze_x(Haze{9.0f, 0.0f}, 0.0f, 1540.0f), -640.0f) << "enters from the left";
    EXPECT_EQ(mote_at(Mote{10.0f, 0.0f, 6.0f, 0.25f}, 0.0f, 980.0f), (ui::Vec2{0.0f, 990.0f})) << "rises from the bottom";
    // The shadow covers 14 * 10 = 140 pixels and starts 560 to the left, which puts it at -420.
    // After 150 seconds it has covered 2100, exactly the 1540 of the width plus those 560, so it
    // is back at its start.
    EXPECT_EQ(cloud_x(CloudShadow{14.0f, 0.0f}, 10.0f, 1540.0f), 140.0f - 560.0f);
    EXPECT_EQ(cloud_x(CloudShadow{14.0f, 0.0f}, 150.0f, 1540.0f), 2100.0f - 2100.0f - 560.0f) << "wraps past the right";
}

// Adds refresh_backdrop to the systems of Stage, so an update refreshes both the board and the
// backdrop. count() looks at the whole world, not only below the stage.
class Backdrops : public Stage {
protected:
    Backdrops() { app.add_systems(engine::Update, refresh_backdrop); }
    template <class T>
    std::size_t count() {
        return app.world().storage<T>().entities().size();
    }
};

TEST_F(Backdrops, FromTheVoidStageToTheTundra) {
    engine::CommandQueue queue;
    engine::Commands commands(app.world(), queue);
    spawn_title(commands, app.world().resource<Sprites>(), app.world().resource<digitize::SceneFrames>(), 3);
    // Spawning through commands is deferred; without applying the queue first, the update would
    // find no title entities to refresh.
    queue.apply(app.world());
    session().last_map = rules::Map::VoidStage;
    app.update();
    const Sprites& sprites = app.world().resource<Sprites>();
    // Looks the picture up anew at each call, so the same check works before and after the map
    // changes.
    const auto vignette = [&] {
        return app.world().get<ui::ImageNode>(app.world().storage<Vignette>().entities()[0])->image;
    };
    EXPECT_EQ(count<Haze>(), 3u);
    EXPECT_EQ(count<RiftBolt>(), 2u);
    EXPECT_EQ(count<Mote>(), 120u);
    EXPECT_EQ(vignette(), sprites.void_vignette);
    // The clouds exist on both maps and are only hidden on the void stage. Asserting their number
    // first keeps the loop from passing because it had nothing to visit.
    ASSERT_EQ(count<CloudShadow>(), 3u);
    for (const engine::Entity cloud : app.world().storage<CloudShadow>().entities())
        EXPECT_EQ(*app.world().get<ui::Visibility>(cloud), ui::Visibility::Hidden);

    session().last_map = rules::Map::WildTundra;
    app.update();
    // The counts are unsigned, so a sum of zero means that each of the three kinds is gone, not
    // merely hidden like the clouds.
    EXPECT_EQ(count<Haze>() + count<RiftBolt>() + count<Mote>(), 0u);
    EXPECT_EQ(vignette(), sprites.vignette);
    for (const engine::Entity cloud : app.world().storage<CloudShadow>().entities())
        EXPECT_EQ(*app.world().get<ui::Visibility>(cloud), ui::Visibility::Inherited);
    EXPECT_EQ(count<Ash>(), 260u) << "the snow";
}

}  // namespace
}  // namespace zorv_game::screen::title
