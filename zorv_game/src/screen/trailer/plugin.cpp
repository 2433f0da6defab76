#include "zorv_game/screen/trailer/plugin.hpp"

#include <cstdlib>
#include <filesystem>

#include "engine/assets.hpp"
#include "engine/window_plugin.hpp"
#include "platform/files.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/trailer/cue.hpp"
#include "zorv_game/screen/trailer/director.hpp"
#include "zorv_game/screen/trailer/recorder.hpp"
#include "zorv_game/screen/trailer/script.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::screen::trailer {
namespace {

constexpr std::size_t kScriptBytes = 16 << 20;

template <class T>
void ensure_resource(engine::App& app) {
    if (!app.world().contains_resource<T>()) app.init_resource<T>();
}

}  // namespace

void TrailerPlugin::build(engine::App& app) const {
    const char* script_path = std::getenv("ZORV_TRAILER");
    if (!script_path) return;
    const auto text = platform::read_file(script_path, kScriptBytes);
    if (!text || !unicode::is_utf8(*text)) engine::fail("the trailer script reads");

    const char* out = std::getenv("ZORV_TRAILER_OUT");
    const std::filesystem::path folder = out ? std::filesystem::path(out) : std::filesystem::path("trailer");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) engine::fail("the trailer folder exists");

    // A frame every loop, focused or not, and exactly 1/60 s of game time per frame.
    app.insert_resource(engine::window::FramePacing{std::chrono::nanoseconds{0}, std::chrono::nanoseconds{0}});
    app.insert_resource(engine::TimeStep{engine::Duration{16'666'667}});

    auto steps = parse_script(*text, session_name());
    if (!steps) engine::fail(steps.error());
    app.insert_resource(Director{.steps = std::move(*steps)});
    app.insert_resource(Recorder{.folder = folder, .clips = {}, .current = nullptr, .waiting = {}});
    {
        const std::lock_guard guard(CUES.lock);
        CUES.collecting = true;
    }

    // What the systems use that a bare set-up (no window layer yet) may lack.
    app.add_message<engine::input::WindowEvent>();
    app.add_message<engine::input::MouseWheel>();
    app.add_message<engine::input::MouseButtonInput>();
    app.add_message<engine::capture::Captured>();
    ensure_resource<engine::capture::Screenshots>(app);
    ensure_resource<engine::Assets<engine::Image>>(app);
    if (!app.world().contains_resource<engine::PrimaryWindow>()) app.insert_resource(engine::PrimaryWindow{});
    // Clips keep the pinned size on any display: frames are drawn off screen at that size and in the window.
    // shown scaled in the window. The window opens pinned, so even a clip started on the first
    // frame has that size; `size_window` keeps it so.
    auto& window = app.world().resource_mut<engine::PrimaryWindow>().write().settings;
    window.fixed_frame = true;
    window.scale_factor_override = kScale;
    window.width = kWidth;
    window.height = kHeight;
    window.position = engine::window::WindowPosition{0, 0};

    app.add_systems(engine::Startup, spawn_pointer);
    app.add_systems(engine::First, engine::chain(size_window, pipe_captures));
    app.add_systems(engine::PreUpdate, direct);  // after the window layer's deliver_input, added before
    app.add_systems(engine::Update, engine::system(fill_diorama).after(title::fit_diorama));
    app.add_systems(engine::Last, engine::chain(hide_menus, draw_pointer, record));
}

}  // namespace zorv_game::screen::trailer
