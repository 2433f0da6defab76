// One rebuild of the board's dynamic layer (the builder and the command flush) for a crowded
// round during a staged volley: it happens at every hit moment of a staged event.

#include <benchmark/benchmark.h>

#include "engine/assets.hpp"
#include "engine/render.hpp"
#include "zorv_art/bank.hpp"
#include "engine/app.hpp"
#include "staged_round.hpp"
#include "zorv_game/screen/board/dynamic.hpp"
#include "zorv_game/screen/board/refresh.hpp"

namespace {

using namespace zorv_game::screen;

void BM_LayerRebuild(benchmark::State& bench) {
    const State state = bench::staged_round();
    engine::World world;
    engine::Assets<engine::Image> images;
    engine::render::ImageSettingsTable settings;
    const auto list = zorv_art::bank::startup_list();
    const Sprites sprites = register_sprites(art::AddArt{images, settings},
                                             zorv_art::bank::run<zorv_art::bank::Slot>(zorv_art::bank::jobs_of(list)));
    std::vector<std::vector<AttackPreview>> previews;
    preview_grid(state, previews);
    const engine::Entity layer = world.spawn(engine::ui::Node{});
    for (auto _ : bench) {
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        commands.entity(layer).despawn_descendants();
        engine::ChildSpawner spawner(commands, layer);
        board_dynamic(spawner, state, sprites, previews, AreaShown{});
        queue.apply(world);
    }
    bench.counters["nodes"] = static_cast<double>(world.children(layer).size());
}
BENCHMARK(BM_LayerRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
