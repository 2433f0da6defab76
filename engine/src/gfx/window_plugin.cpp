#include "engine/window_plugin.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "engine/assets.hpp"
#include "engine/heap.hpp"
#include "engine/launch_report.hpp"
#include "engine/log.hpp"
#include "engine/stop_signals.hpp"

namespace engine {

std::optional<std::string> Clipboard::text() const {
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

bool Clipboard::set_text(std::string_view text) const {
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

void deliver_input(World& world) {
    auto& queue = world.init_resource<InputQueue>();
    const auto& t = queue.translator;
    auto events = world.resource_mut<Messages<input::WindowEvent>>();
    auto keys = world.resource_mut<Messages<input::KeyboardInput>>();
    auto wheels = world.resource_mut<Messages<input::MouseWheel>>();
    for (const auto& e : t.events()) {
        if (const auto* k = std::get_if<input::KeyboardInput>(&e)) keys->write(*k);
        if (const auto* w = std::get_if<input::MouseWheel>(&e)) wheels->write(*w);
        events->write(e);
    }
    // Replaced in place: their sets keep their buckets from frame to frame.
    const auto replace = [&]<class T>(const T& now) {
        if (auto* box = world.resource_box<T>()) {
            box->value = now;
            box->ticks.changed = world.tick();
        } else {
            world.insert_resource(T(now));
        }
    };
    replace(t.keys());
    replace(t.mouse());
    auto window = world.resource_mut<PrimaryWindow>();
    window->state = t.window();
    auto& viewport = world.init_resource<ui::UiViewport>();
    viewport = ui::UiViewport{t.window().physical_size, t.window().scale_factor};
}

namespace {

// The materials added since the last call; `compiled` counts those built.
void build_materials(World& world, render::Renderer& renderer, std::size_t& compiled) {
    if (const auto* shaders = world.get_resource<ui::MaterialShaders>()) {
        for (; compiled < shaders->sources.size(); ++compiled) {
            const bool shows_second = compiled < shaders->shows_second.size() && shaders->shows_second[compiled];
            if (auto r = renderer.set_material(static_cast<std::uint32_t>(compiled + 1), shaders->sources[compiled],
                                               shows_second);
                !r)
                log::error("render", "material {} does not build: {}", compiled + 1, r.error());
        }
    }
}

}  // namespace

bool draw_frame(World& world, render::Renderer& renderer, ui::Vec2 window_size, std::size_t& compiled, bool again) {
    build_materials(world, renderer, compiled);
    const auto* images = world.get_resource<Assets<Image>>();
    const auto* settings = world.get_resource<render::ImageSettingsTable>();
    const auto& ui = world.resource<ui::UiFrame>();
    if (images && settings) renderer.sync_for(*images, *settings, ui.elements);
    if (ui.frame.placed.size() != ui.elements.size()) return false;
    for (std::uint32_t t = 1; t < ui.targets.size(); ++t) {
        // A camera aimed at an image that is not a render target draws nothing.
        if (!renderer.is_target(*ui.target_images[t])) continue;
        renderer.draw(ui.frame, ui.elements, t, ui.target_images[t], ui.targets[t].physical_size, ui.target_clears[t]);
    }
    renderer.draw(ui.frame, ui.elements, 0, std::nullopt, window_size, ui.target_clears.empty() ? ui::Color{0, 0, 0, 1} : ui.target_clears[0]);
    return renderer.present(window_size, again);
}

void WindowPlugin::build(App& app) {
    app.add_message<input::WindowEvent>();
    app.add_message<input::KeyboardInput>();
    app.add_message<input::MouseWheel>();
    app.add_message<input::MouseButtonInput>();
    app.add_message<capture::Captured>();
    app.init_resource<capture::Screenshots>();
    app.insert_resource(window::FramePacing{pacing});
    app.init_resource<Keys>();
    app.init_resource<MouseButtons>();
    app.init_resource<Clipboard>();
    input::WindowState state;
    state.physical_size = {static_cast<float>(primary.width), static_cast<float>(primary.height)};
    state.scale_factor = primary.scale_factor_override.value_or(primary.scale_factor);
    app.insert_resource(PrimaryWindow{primary, state});
    app.insert_resource(InputQueue{input::Translator(state)});
    app.insert_resource(ui::UiViewport{state.physical_size, state.scale_factor});
    app.add_systems(PreUpdate, deliver_input);
    app.set_runner([settings = primary](App& a) { return run_window(a, settings); });
}

void DefaultPlugins::build(App& app) { app.add_plugins(std::move(window), ui::UiPlugin{}, std::move(audio)); }

namespace {

void deliver_captures(World& world, std::vector<capture::Captured> shots) {
    if (shots.empty()) return;
    auto messages = world.resource_mut<Messages<capture::Captured>>();
    for (auto& shot : shots) messages->write(std::move(shot));
}

}  // namespace

AppExit run_window(App& app, const window::WindowSettings& given) {
    // Plugins added after the window layer may have changed the primary window's settings.
    const auto* primary = app.world().get_resource<PrimaryWindow>();
    const window::WindowSettings settings = primary ? primary->settings : given;
    auto opened = window::Window::open(settings);
    if (!opened) {
        log::error("window", "{}", opened.error());
        return AppExit::error();
    }
    auto& win = **opened;
    launch_report::mark("window_open");
    World& world = app.world();
    {
        auto& queue = world.init_resource<InputQueue>().translator;
        queue.window().id = win.id();
        queue.window().physical_size = win.physical_size();
        queue.window().scale_factor = win.scale_factor();
    }
    if (!world.init_resource<ui::TextFonts>().fonts) ui::update_ui(world);  // installs the fonts the renderer draws with
    render::Renderer renderer(*world.resource<ui::TextFonts>().fonts);
    renderer.set_window_keeps_frame(win.keeps_frame());
    // While the first update waits for the pictures; so are the materials the plugins added.
    renderer.warm_up();
    std::size_t compiled = 0;
    build_materials(world, renderer, compiled);
    launch_report::mark("renderer_ready");
    bool started = false;
    [[maybe_unused]] bool shown = false;
    constexpr std::size_t kRestWarmedAt = 30;
    std::size_t turns = 0;

    AppExit result = AppExit::success();
    window::WindowSettings applied = settings;
    const auto now = [&world] {
        const auto* clock = world.get_resource<window::FrameClock>();
        return clock && clock->now ? clock->now() : window::steady_now();
    };
    std::optional<std::chrono::nanoseconds> due;  // when the last update was due to begin
    window::SteadyShow steady;
    for (;;) {
        if (const auto* primary = world.get_resource<PrimaryWindow>(); primary && !(primary->settings.width == applied.width &&
            primary->settings.height == applied.height && primary->settings.scale_factor_override == applied.scale_factor_override &&
            primary->settings.scale_factor == applied.scale_factor && primary->settings.position == applied.position &&
            primary->settings.fixed_frame == applied.fixed_frame)) {
            win.apply(primary->settings, applied);
            applied = primary->settings;
            auto& state = world.resource_mut<InputQueue>()->translator.window();
            state.scale_factor = win.scale_factor();
            state.physical_size = win.physical_size();
        }
        const auto* paced = world.get_resource<window::FramePacing>();
        const auto interval = (paced ? *paced : window::FramePacing{}).wait(win.focused());
        // The frame's interval counts from when the last was due, so its work is part of it and a
        // late frame is made up; the first frame does not wait.
        const auto wait = due ? window::wait_left(interval, *due, now()) : std::chrono::nanoseconds{0};
        world.insert_resource(FrameWait{window::event_timeout(wait)});
        auto& translator = world.resource_mut<InputQueue>()->translator;
        translator.begin_frame();
        // The event wait counts whole milliseconds: with no event, the rest of the wait is slept
        // here, or the early wake would be taken as the frame's due time and every frame come early.
        if (!win.pump(translator, wait) && due)
            if (const auto rest = window::wait_left(interval, *due, now()); rest > std::chrono::nanoseconds{0})
                std::this_thread::sleep_for(rest);
        const auto woke = now();
        due = due ? window::due_at(*due, interval, woke) : woke;
        // A stop signal closes the window as the window system's own close does.
        if (stop_signal() != 0 && !translator.window().close_requested) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            translator.feed(quit);
        }
        const bool closing = translator.window().close_requested;
        deliver_captures(world, renderer.take_reads());
        app.update();
        if (!std::exchange(started, true)) launch_report::mark("startup_done");
        if (auto exit = app.should_exit()) {
            result = *exit;
            break;
        }
        // Closing the window ends the loop once the frame that saw it has run; a window that is
        // going away is not drawn again.
        if (closing) break;
        // The first frame allocates the atlas and clears it: on huge pages that is a few faults.
        if (!shown) heap::reserve_huge();
        // A frame that changed nothing is not shown again, unless the window system lost it.
        const bool fresh = draw_frame(world, renderer, win.physical_size(), compiled, win.take_exposed());
        if (auto* shots = world.get_resource<capture::Screenshots>(); shots && !shots->asked.empty()) {
            for (const std::uint64_t id : shots->asked) renderer.start_read(id, shots->target);
            shots->asked.clear();
        }
        if (fresh) {
            // On a software renderer a frame's work is much of its interval and differs from
            // frame to frame; shown as soon as drawn, frames would reach the screen unevenly.
            if (win.keeps_frame()) {
                win.finish_drawing();
                if (const auto hold = steady.hold(now() - *due, interval); hold > std::chrono::nanoseconds{0})
                    std::this_thread::sleep_for(hold);
            }
            if (!win.show(renderer.shown_parts(), renderer.shown_from())) renderer.forget_window_frame();
            launch_report::swapped();
        } else {
            launch_report::mark("unshown");
        }
        // What start-up allocated and freed (generation scratch, staging) goes back to the system
        // once the first frame is up, instead of staying in the allocator's free lists.
        if (!std::exchange(shown, true)) heap::trim();
        // The ways of drawing the first frame did not need, half a second on: the frames right
        // after it (the demonstration's board) make what they draw with themselves.
        if (++turns == kRestWarmedAt) renderer.warm_up_rest();
    }
    return result;
}

}  // namespace engine
