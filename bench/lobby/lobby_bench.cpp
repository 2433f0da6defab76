// The lobby page's rebuild (players card and the game-mode panel with every section open,
// laid out once) and the backdrop preview for six seats on an 18 by 18 board.

#include <benchmark/benchmark.h>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "engine/commands.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/title/lobby_preview.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace {

namespace api = zorv_server_api;
using namespace zorv_game::screen;

// Both benchmarks run on one made-up lobby, built in memory by six_seats so that no server is
// involved. The page benchmark puts it in a test session, derives a view from it once, then in
// each pass spawns the widgets, lays them out in a real app frame and tears them down. The preview
// benchmark hands the lobby straight to the preview function. The board side is the only thing
// that differs between the two lobbies: 8 for the page, 18 for the preview.
api::Lobby six_seats(std::int32_t side) {
    api::Lobby l;
    l.code = "A7KQ2M";
    l.hostProfileId = "host";
    l.hostHandle = "Rook";
    l.status = "open";
    l.mode = "capture_the_flag";
    l.map.id = "wild_tundra";
    l.map.width = side;
    l.map.height = side;
    l.stream = "enabled";
    l.terrain = "heavy";
    l.creatures = 2;
    l.respawns = true;
    l.flagsResetWithTime = true;
    const char* primaries[] = {"coral", "sky", "amber", "violet", "rose", "ice"};
    const char* secondaries[] = {"mint", "orange", "lemon", "cyan", "magenta", "white"};
    for (int i = 0; i < 6; ++i) {
        api::Seat s;
        s.id = "seat-" + std::to_string(i);
        s.index = i;
        s.kind = i == 0 ? "player" : "ai";
        s.name = "Seat " + std::to_string(i);
        s.controllerProfileId = "host";
        // Only seat 0 gets a profile id, and it equals hostProfileId. The five AI seats leave it
        // unset and carry a difficulty instead.
        if (i == 0) s.profileId = "host";
        s.aiDifficulty = i == 0 ? std::nullopt : std::optional<std::string>("expert");
        s.primaryColor = primaries[i];
        s.secondaryColor = secondaries[i];
        s.squad = api::SeatSquad{{"punch", "cannon", "air"}, "sq", "Squad"};
        s.squadWithinBounds = true;
        // Alternates so both outcomes are present: true for seats 0, 2 and 4, false for 1, 3 and
        // 5.
        s.hangarMeetsBounds = i % 2 == 0;
        l.seats.push_back(std::move(s));
    }
    return l;
}

void LobbyPageBuild(benchmark::State& state) {
    engine::App app;
    app.add_plugins(engine::ui::UiPlugin{});
    app.insert_resource(engine::ui::UiViewport{{1540, 980}, 1.0f});
    add_mono_font(app.world().resource_mut<engine::Assets<engine::Font>>().get());
    auto made = online::Online::for_tests();
    made.online.profile = api::Profile{};
    made.online.profile->id = "host";
    made.online.lobby = six_seats(8);
    // The result is dereferenced at once, so the profile and lobby must be filled in first. Made
    // outside the loop, the view adds nothing to the timing.
    const lobby::View view = *lobby::View::of(made.online);
    lobby::Lobby page;
    page.panel = lobby::LobbyPanel::Mode;
    page.toggle(5);  // the timers too
    const Sprites sprites;
    engine::ui::Node column;
    column.width = engine::layout::px(900);
    column.direction = engine::layout::FlexDirection::Column;
    std::size_t nodes = 0;  // laid out a frame
    for (auto _ : state) {
        // The root is spawned directly in the world, so it already exists when the builders below
        // queue children under it.
        const engine::Entity root = app.world().spawn(column);
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        engine::ChildSpawner spawner(commands, root);
        lobby::players_card(spawner, view, page, made.online, sprites);
        lobby::settings_buttons(spawner, view, page, sprites);
        lobby::mode_panel(spawner, view, page, sprites);
        // The builders only record commands. Without this the update below would lay out a root
        // with no children.
        queue.apply(app.world());
        // A rebuild comes from a changed lobby, so the page is laid out and its text measured
        // again: the layout kept from an identical tree must not stand in for that work.
        if (auto* frame = app.world().get_resource<engine::ui::UiFrame>()) frame->layout_cache.invalidate();
        app.update();
        // Overwritten in each pass, so the counter reports the last frame's element count, not a
        // sum.
        nodes = app.world().resource<engine::ui::UiFrame>().elements.size();
        // Clears the tree before the next pass; otherwise old pages would pile up and each frame
        // would lay out more than the one before.
        app.world().despawn_descendants(root);
        app.world().despawn(root);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(LobbyPageBuild)->Unit(benchmark::kMicrosecond);

void LobbyPreview(benchmark::State& state) {
    const api::Lobby lobby = six_seats(18);
    // DoNotOptimize keeps the compiler from dropping a preview whose result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(lobby::preview(lobby, zorv_rules::rules::Map::EvergreenForest));
}
BENCHMARK(LobbyPreview)->Unit(benchmark::kMicrosecond);

}  // namespace
