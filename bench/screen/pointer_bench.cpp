// The button hit test over a UI stack of about the match screen's size (3,000 nodes), the hit
// near the bottom, so the walk passes over almost every node.

#include <benchmark/benchmark.h>

#include "engine/app.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/pointer.hpp"

namespace {

using namespace zorv_game::screen;
namespace ui = engine::ui;

ui::Node cell(float left, float top, float size) { return placed_node(left, top, size, size); }

void BM_ButtonAtOverAFullStack(benchmark::State& bench) {
    engine::App app;
    app.add_plugins(ui::UiPlugin{});
    app.insert_resource(ui::UiViewport{{1540, 980}, 1.0f});
    app.init_resource<engine::MouseButtons>();
    app.insert_resource(engine::PrimaryWindow{});
    auto& world = app.world();
    ui::Node full;
    full.width = engine::layout::percent(100);
    full.height = engine::layout::percent(100);
    const auto root = world.spawn(full);
    // The button first, so it is drawn at the bottom; then 3,000 plain nodes and a few buttons
    // elsewhere above it.
    world.add_child(root, world.spawn(cell(10, 10, 40), Button{}, Action::Ready()));
    for (int i = 0; i < 3000; ++i) {
        const auto e = i % 100 == 0 ? world.spawn(cell(600.0f + float(i % 30) * 20.0f, 400, 16), Button{}, Action::NextBot())
                                    : world.spawn(cell(float(i % 60) * 24.0f + 100.0f, float(i / 60) * 18.0f + 60.0f, 12));
        world.add_child(root, e);
    }
    app.update();
    app.add_systems(engine::Update, [&bench](PointerTargets targets) {
        for (auto _ : bench) benchmark::DoNotOptimize(targets.button_at({20, 20}));
    });
    app.update();
}
BENCHMARK(BM_ButtonAtOverAFullStack)->Unit(benchmark::kMicrosecond);

}  // namespace
