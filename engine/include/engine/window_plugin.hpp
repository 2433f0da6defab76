#pragma once
// The window layer on the App: one primary window, input as messages and resources, and the
// reactive runner that sleeps until an event arrives or the pacing wait has passed, runs one
// frame, draws it, and ends on an AppExit message or when the window closes.
//
// Per frame, in PreUpdate, `deliver_input` writes the window events of the frame, in arrival
// order, as `input::WindowEvent` messages (and the key presses and wheel turns also as
// `input::KeyboardInput` and `input::MouseWheel` messages), and refreshes `Keys`,
// `MouseButtons` and `PrimaryWindow`.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/app.hpp"
#include "engine/audio.hpp"
#include "engine/capture.hpp"
#include "engine/input.hpp"
#include "engine/ui_plugin.hpp"
#include "engine/window.hpp"

namespace engine {

using Keys = input::ButtonInput<input::Key>;
using MouseButtons = input::ButtonInput<input::MouseButton>;

struct PrimaryWindow {
    window::WindowSettings settings;
    input::WindowState state;  // size, scale factor, focus and cursor as of this frame
    // The cursor in physical px, when it is over the window.
    std::optional<ui::Vec2> physical_cursor() const {
        if (!state.cursor) return std::nullopt;
        return ui::Vec2{state.cursor->x * state.scale_factor, state.cursor->y * state.scale_factor};
    }
};

// The runner reads the pacing from the `window::FramePacing` resource every frame (WindowPlugin
// inserts its own), so a later plugin may replace it. It applies changes a system makes to
// `PrimaryWindow::settings` (scale override, size, position) before the next frame. It asks
// the renderer for the screenshots of `capture::Screenshots` after drawing, and writes each
// `capture::Captured` before the first frame after its readback has finished.
//
// How long the runner let the window sleep for events before this frame, at most: what was
// left of the pacing's wait for the window's focus since the last update began (by the
// `window::FrameClock` resource when there is one), as the window's event time-out.
struct FrameWait {
    std::chrono::milliseconds timeout{0};
};

// The events the runner gathered for the next frame.
struct InputQueue {
    input::Translator translator;
};

// The system clipboard, for text.
struct Clipboard {
    std::optional<std::string> text() const;
    bool set_text(std::string_view text) const;
};

void deliver_input(World& world);

// Draws the UI frame: image cameras first, then the window, then shows it when it changed or
// `again`; true when it did (the window's buffers are to be swapped). Compiles the material
// shaders added since the last frame (compiled counts those done).
bool draw_frame(World& world, render::Renderer& renderer, ui::Vec2 window_size, std::size_t& compiled,
                bool again = false);

struct WindowPlugin {
    window::WindowSettings primary;
    window::FramePacing pacing;
    void build(App& app);
};

// The engine's standard set: the window layer with this primary window, the UI layer and the
// audio output.
struct DefaultPlugins {
    DefaultPlugins() = default;
    explicit DefaultPlugins(WindowPlugin window, AudioPlugin audio = {}) : window(std::move(window)), audio(audio) {}

    WindowPlugin window;
    AudioPlugin audio;
    void build(App& app);
};

// The runner WindowPlugin installs.
AppExit run_window(App& app, const window::WindowSettings& settings);

}  // namespace engine
