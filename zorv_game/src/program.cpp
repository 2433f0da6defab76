#include "zorv_game/program.hpp"

#include <cstdlib>

#include "engine/launch_report.hpp"
#include "engine/stop_signals.hpp"
#include "engine/window.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/crash_log.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/plugin.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game {

engine::window::WindowSettings window_settings() {
    engine::window::WindowSettings w;
    w.title = "Vantreth / ZORV";
    w.width = 1540;
    w.height = 980;
    w.scale_factor = 1.0f;
    w.scale_factor_override.reset();
    w.min_width = 1280;
    w.min_height = 800;
    w.max_width.reset();
    w.max_height.reset();
    w.resizable = true;
    return w;
}

engine::window::FramePacing frame_pacing() {
    return {std::chrono::nanoseconds{16'666'667}, std::chrono::nanoseconds{33'333'333}};
}

void build(engine::App& app) {
    // The pictures and sound effects are generated while the window and its renderer come up;
    // the start-up systems register them.
    app.insert_resource(screen::generate_pictures_ahead());
    if (std::getenv("ZORV_MUTE") == nullptr) app.insert_resource(screen::audio::render_effects_ahead());
    app.add_plugins(engine::DefaultPlugins{engine::WindowPlugin{window_settings(), frame_pacing()}},
                    screen::GamePlugin{});
    // So is the ground of the first frame's diorama: the first demonstration's board (built in
    // the first frame, shown in the next) or, with the demonstration switched off, the standoff.
    const auto& demo = app.world().resource<screen::demo::Demo>();
    const screen::demo::NextBoard first =
        demo.switched_on ? screen::demo::next_board(demo, screen::trailer::demo_setup()) : [] {
            const screen::title::Scene standoff = screen::title::Scene::standoff(0);
            return screen::demo::NextBoard{standoff.map, standoff.columns, standoff.rows};
        }();
    app.insert_resource(screen::ground_ahead(static_cast<std::uint8_t>(first.map), static_cast<std::uint8_t>(first.columns),
                                             static_cast<std::uint8_t>(first.rows)));
}

int run_windowed() {
    // The launch benchmark's marks, only when it names a file for them.
    if (const char* report = std::getenv("ZORV_LAUNCH_REPORT")) {
        engine::launch_report::open(report);
        engine::launch_report::mark("main");
    }
    crash_log::install();
    // From here on SIGINT and SIGTERM close the window, at any stage of start-up.
    engine::catch_stop_signals();
    engine::window::start_core();  // after the signals (SDL leaves them alone), before any thread starts
    engine::App app;
    build(app);
    // The loop's own status: a window that cannot open is a failure, not a success.
    return app.run().status;
}

}  // namespace zorv_game
