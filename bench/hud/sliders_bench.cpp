// The slider display over 20 idle rows: every part compared, nothing written.

#include <benchmark/benchmark.h>

#include "engine/app.hpp"
#include "engine/commands.hpp"
#include "engine/schedule.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace {

namespace slider = zorv_game::screen::slider;
using zorv_game::screen::Action;

// Times updates of a slider display that nobody touches. The rows are queued as commands under one
// root, applied to the world, and updated once before the loop, so their creation stays out of the
// time.
void BM_IdleSliders(benchmark::State& bench) {
    engine::App app;
    app.init_resource<slider::Sliders>();
    app.add_systems(engine::Update, slider::show_sliders);
    const engine::Entity root = app.world().spawn(engine::ui::Node{});
    engine::CommandQueue queue;
    engine::Commands commands(app.world(), queue);
    engine::ChildSpawner spawner(commands, root);
    for (int row = 0; row < 20; ++row) {
        slider::Slider s;
        s.label = "ROW";
        // Alternate segmented rows of 11 stops and rails of 31, each with its own key.
        for (std::int32_t v = 0; v <= (row % 2 == 0 ? 10 : 30); ++v) s.stops.push_back(v);
        // The offset runs from 0 to 7, so the enum needs seven more values after SetRows. Row 9
        // gets SetRows plus 1, as row 1 does.
        const auto key = static_cast<zorv_game::screen::ActionVariant>(
            static_cast<std::uint8_t>(zorv_game::screen::ActionVariant::SetRows) + row % 8);
        // The key is captured by copy because it goes out of scope when the loop turn ends.
        s.action = [key](std::int32_t v) {
            Action a = Action::SetRows(v);
            a.variant = key;
            return a;
        };
        // A stop in both kinds of row, since 3 lies within 0 to 10 and 0 to 30.
        s.value = 3;
        std::move(s).spawn(spawner);
    }
    queue.apply(app.world());
    app.update();
    for (auto _ : bench) app.update();
}
BENCHMARK(BM_IdleSliders)->Unit(benchmark::kMicrosecond);

}  // namespace
