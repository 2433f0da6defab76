// A full rebuild of every HUD panel: the frame despawned and spawned again, the commands
// flushed, the panels built, laid out and their text measured (no drawing), for six squads on
// an 18 x 18 board with a full queue, an inspected robot and the in-match menu open.

#include <benchmark/benchmark.h>

#include "../screen/staged_round.hpp"
#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "engine/commands.hpp"
#include "engine/render.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/widgets/tree.hpp"

namespace {

using namespace zorv_game::screen;
namespace ui = engine::ui;

void BM_FullRebuild(benchmark::State& bench) {
    engine::App app;
    app.add_plugins(ui::UiPlugin{});
    app.insert_resource(ui::UiViewport{{1540, 980}, 1.0f});
    engine::World& w = app.world();
    add_mono_font(w.resource_mut<engine::Assets<engine::Font>>().get());
    {
        auto& images = w.resource_mut<engine::Assets<engine::Image>>().get();
        engine::render::ImageSettingsTable settings;
        const auto list = zorv_art::bank::startup_list();
        Sprites sprites = register_sprites(art::AddArt{images, settings},
                                           zorv_art::bank::run<zorv_art::bank::Slot>(zorv_art::bank::jobs_of(list)));
        sprites.icons.symbols = tree::Symbols::draw(images);
        w.insert_resource(std::move(sprites));
    }
    State state = bench::staged_round();
    state.focused = rules::Unit::robot(0);
    state.menu_open = true;
    const rules::Match& m = state.match;
    const Plateau ground{{}, static_cast<std::uint8_t>(m.size.width), static_cast<std::uint8_t>(m.size.height),
                         static_cast<std::uint8_t>(m.map)};
    const std::size_t squads = m.turns.size();
    app.insert_resource(std::move(state));
    app.init_resource<audio::Mixer>();
    app.init_resource<hud::StripWidth>();
    app.add_systems(engine::Update, hud::refresh_panels);

    std::optional<engine::Entity> screen;
    const auto rebuild = [&] {
        if (screen) {
            w.despawn_descendants(*screen);
            w.despawn(*screen);
        }
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        screen = hud::spawn_screen(commands, w.resource<Sprites>(), ground, squads, false);
        queue.apply(w);
        // A rebuild comes from a changed state, so the tree is laid out and its text measured
        // again: the layout kept from an identical tree must not stand in for that work.
        if (auto* frame = w.get_resource<ui::UiFrame>()) frame->layout_cache.invalidate();
        app.update();
    };
    rebuild();
    for (auto _ : bench) rebuild();
}
BENCHMARK(BM_FullRebuild)->Name("FullRebuild")->Unit(benchmark::kMillisecond);

}  // namespace
