// The menu page rebuild: a frame of refresh_menu that finds nothing to rebuild on the largest
// pages, and one rebuild of each page.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/app.hpp"
#include "zorv_game/screen/title/backdrop.hpp"
#include "zorv_game/screen/title/menu.hpp"
#include "zorv_game/screen/title/void_sky.hpp"

namespace {

using namespace zorv_game::screen;

// Times the title menu's frame work without a window or server. MenuApp fills an app with the
// resources the pages use, a made-up account with long lists, and the menu layer, then runs one
// frame so the first page build falls outside the timing. The idle benchmark repeats frames with
// nothing changed, while the rebuild one alters the lobby code before each frame. The backdrop
// benchmark does not use MenuApp; it sets up a smaller app of its own with only the animated
// layers.
struct MenuApp {
    engine::App app;
    online::Online::ForTests session = online::Online::for_tests();

    explicit MenuApp(title::Screen page) {
        app.insert_resource(page);
        app.init_resource<lobby::Lobby>();
        app.init_resource<account::Form>();
        app.init_resource<hangar::Hangar>();
        app.init_resource<history::History>();
        app.init_resource<saved::SavedMatches>();
        app.init_resource<device::BoardLabels>();
        app.init_resource<audio::Mixer>();
        app.init_resource<title::MenuFocus>();
        app.insert_resource(demo::Demo{});
        app.init_resource<matchmaking::Matchmaking>();
        app.init_resource<Sprites>();
        online::Online& online = session.online;
        online.resumed = true;
        online.account_id = "a1";
        online.profile.emplace();
        online.profile->id = "p1";
        zorv_server_api::Hangar record;
        for (int i = 0; i < 60; ++i) {
            zorv_server_api::BotDefinition bot;
            bot.id = fmt::format("bot_{}", i);
            bot.name = fmt::format("BOT {}", i);
            record.catalog.push_back(bot);
            record.bots.push_back({bot.id, "2026-01-01T00:00:00Z", fmt::format("owned_{}", i)});
        }
        for (int i = 0; i < 30; ++i) {
            zorv_server_api::Squad squad;
            squad.id = fmt::format("squad_{}", i);
            squad.botDefinitionIds = {"bot_0", "bot_1", "bot_2"};
            record.squads.push_back(squad);
        }
        online.hangar = record;
        app.insert_resource(std::move(online));
        auto& saved = app.world().resource_mut<saved::SavedMatches>().get();
        for (int i = 0; i < 100; ++i) saved.list.matches.push_back({fmt::format("/replays/{}.zorv", i), {}});
        saved.list.listed = true;
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        title::spawn_menu_layer(commands);
        queue.apply(app.world());
        app.add_systems(engine::Update, title::refresh_menu);
        app.update();
    }
};

void BM_RefreshMenuIdle(benchmark::State& bench) {
    MenuApp menus(static_cast<title::Screen>(bench.range(0)));
    // MenuApp already ran the frame that builds the page, so these updates find it up to date.
    for (auto _ : bench) menus.app.update();
}
BENCHMARK(BM_RefreshMenuIdle)
    ->Arg(static_cast<int>(title::Screen::Hangar))
    ->Arg(static_cast<int>(title::Screen::MatchHistory))
    ->Unit(benchmark::kMicrosecond);

// A join-code character changes the snapshot, so every frame rebuilds the page.
void BM_RebuildPage(benchmark::State& bench) {
    MenuApp menus(static_cast<title::Screen>(bench.range(0)));
    // Taken once and held through the loop, so a pass pays only for the text change and the frame.
    auto& code = menus.app.world().resource_mut<lobby::Lobby>()->code;
    for (auto _ : bench) {
        // Flips between "A" and empty, so each frame differs from the one before. Writing the same
        // text each time would cause a rebuild only once.
        code = code.empty() ? "A" : "";
        menus.app.update();
    }
}
// Eleven runs, for the Screen values 0 to 10. A page with a higher value needs this range widened.
BENCHMARK(BM_RebuildPage)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

// The backdrop systems of one menu frame over the busiest layers: full snow and the void sky
// (about 385 moving nodes), the map unchanged so nothing respawns.
void BM_Backdrop(benchmark::State& bench) {
    engine::App app;
    auto session = online::Online::for_tests();
    session.online.last_map = zorv_rules::rules::Map::WildTundra;
    app.insert_resource(std::move(session.online));
    app.insert_resource(title::Screen::Title);
    app.insert_resource(demo::Demo{.switched_on = false});
    app.init_resource<State>();
    Sprites sprites;
    // Four default sprites stand in for loaded images. They must be in place before the resource
    // is inserted, as spawn_void_sky reads it from the world below.
    sprites.rift_lightning.resize(4);
    app.insert_resource(std::move(sprites));
    auto& world = app.world();
    // This app has no UI plugin to lay nodes out, so the window's size is written by hand into the
    // nodes that get it.
    const engine::ui::ComputedNode window{{1540.0f, 980.0f}, {}, 1.0f, {}, {}, {}};
    world.spawn(title::TitleRoot{}, window);
    world.spawn(title::Backdrop{2}, engine::ui::ImageNode{}, window);
    world.spawn(title::Lightning{}, engine::ui::BackgroundColor{});
    engine::CommandQueue queue;
    engine::Commands commands(world, queue);
    // Spawned through commands, so the entity and its flakes wait in the same queue until apply.
    const engine::Entity snow = commands.spawn(title::Weather{}).id();
    engine::ChildSpawner flakes(commands, snow);
    title::spawn_weather(flakes, 2);
    const engine::Entity sky = commands.spawn(title::VoidSky{}, window).id();
    engine::ChildSpawner motes(commands, sky);
    title::spawn_void_sky(motes, world.resource<Sprites>(), title::TITLE_MOTES);
    // Must come before the first update, or the systems would find neither snow nor sky.
    queue.apply(world);
    // chain runs the systems in the order listed, so each frame does the same work in the same
    // sequence.
    app.add_systems(engine::Update, engine::chain(title::refresh_backdrop, title::animate_rain, title::animate_ash,
                                                  title::drift_clouds, title::flash_lightning, title::animate_void_sky));
    // One frame outside the timing takes any first-run work.
    app.update();
    for (auto _ : bench) app.update();
}
BENCHMARK(BM_Backdrop)->Unit(benchmark::kMicrosecond);

}  // namespace
