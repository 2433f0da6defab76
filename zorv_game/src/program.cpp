#include "zorv_game/program.hpp"

#include "engine/stop_signals.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/crash_log.hpp"
#include "zorv_game/screen/plugin.hpp"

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
    app.add_plugins(engine::DefaultPlugins{engine::WindowPlugin{window_settings(), frame_pacing()}},
                    screen::GamePlugin{});
}

int run_windowed() {
    crash_log::install();
    // From here on SIGINT and SIGTERM close the window, at any stage of start-up.
    engine::catch_stop_signals();
    engine::App app;
    build(app);
    // The loop's own status: a window that cannot open is a failure, not a success.
    return app.run().status;
}

}  // namespace zorv_game
