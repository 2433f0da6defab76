#pragma once
// The windowed program: its window, its frame pacing and the app they build.

#include "engine/app.hpp"
#include "engine/window.hpp"

namespace zorv_game {

// "Vantreth / ZORV", 1540 by 980 physical px at scale 1.0, resizable down to 1280 by 800.
engine::window::WindowSettings window_settings();
// At least a frame every 1/60 s with focus, every 1/30 s without.
engine::window::FramePacing frame_pacing();

// The engine's standard plugins with that window, then the game plugin.
void build(engine::App& app);

// Installs the crash log, takes SIGINT and SIGTERM as the window's close, builds the app and runs
// it; the loop's exit status.
int run_windowed();

}  // namespace zorv_game
