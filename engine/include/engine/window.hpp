#pragma once
// The one window: an SDL window with an OpenGL 3.3 core context, its event pump, and the
// system clipboard.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/input.hpp"

struct SDL_Window;

namespace engine::window {

// A window's top-left corner on the screen, in the window system's units.
struct WindowPosition {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

struct WindowSettings {
    std::string title = "App";
    std::uint32_t width = 1280, height = 720;  // physical px
    float scale_factor = 1.0f;
    std::optional<float> scale_factor_override;
    std::uint32_t min_width = 0, min_height = 0;
    std::optional<std::uint32_t> max_width, max_height;  // none: unbounded
    bool resizable = true;
    bool visible = true;
    bool vsync = false;  // frame pacing comes from the runner's waits
    std::optional<WindowPosition> position;  // none: centred; some window systems ignore it
    // Frames are drawn at exactly width x height physical pixels off screen and shown scaled
    // to fit the window, whatever size the window system gives it; the pointer is mapped back.
    bool fixed_frame = false;
};

// Where a frame of `frame` pixels is shown in a drawable of `drawable` pixels: scaled to fit,
// keeping its aspect, centred (x, y, width, height, from the top left).
struct ShownFrame {
    float x = 0, y = 0, width = 0, height = 0;
};
ShownFrame fit_frame(ui::Vec2 frame, ui::Vec2 drawable);

// How long a frame may last, from one wake to the next, when nothing happens; any event wakes
// the loop at once.
struct FramePacing {
    std::chrono::nanoseconds focused_wait{16'666'667};
    std::chrono::nanoseconds unfocused_wait{33'333'333};

    std::chrono::nanoseconds wait(bool focused) const { return focused ? focused_wait : unfocused_wait; }
};

// The runner's clock: monotonic time from any start. A resource of this type replaces the steady
// clock, so a test can step it by hand.
struct FrameClock {
    std::function<std::chrono::nanoseconds()> now;
};
std::chrono::nanoseconds steady_now();

// What is left of a pacing wait counted from the last wake (when the last update began, or was
// due to: see due_at) at `now`: nothing once the frame's work took the whole wait or longer.
std::chrono::nanoseconds wait_left(std::chrono::nanoseconds wait, std::chrono::nanoseconds woke,
                                   std::chrono::nanoseconds now);

// When the frame that woke at `woke` was due, the last one having been due at `last_due`: one
// wait later, so that a frame that ran late is made up by the next ones and the frames keep
// their rate. A wake before that (an event) is due when it came, and so is one more than a wait
// behind it: a long stall is not made up by a burst of frames.
std::chrono::nanoseconds due_at(std::chrono::nanoseconds last_due, std::chrono::nanoseconds wait,
                                std::chrono::nanoseconds woke);

// When a frame drawn is shown: at a steady time after it was due, the time by which most recent
// frames were ready, so frames whose work differs are still shown evenly spaced, each at the
// same distance from the time it pictures. A frame ready later is shown at once. The steady
// time is at most three quarters of the pacing wait, so the next wake keeps its time.
class SteadyShow {
public:
    // How long to hold a frame that was ready `took` after it was due, under a pacing wait of
    // `wait`; the frame joins the recent ones.
    std::chrono::nanoseconds hold(std::chrono::nanoseconds took, std::chrono::nanoseconds wait);

private:
    static constexpr std::size_t kRecent = 60;
    std::array<std::chrono::nanoseconds, kRecent> recent_{};
    std::size_t count_ = 0;
};

// The time-out the window's event wait is given for a wait: whole milliseconds, rounded down so
// it never passes the wait, and never negative.
std::chrono::milliseconds event_timeout(std::chrono::nanoseconds wait);

// Starts SDL with its audio subsystem before the program starts its threads, and keeps it up
// for the run: SDL's first start may fork a session-bus helper, which is cheap only while the
// process is small, and a device that fails to open then quits without waiting on SDL's
// device-watch thread.
void start_core();

class Window {
public:
    static std::expected<std::unique_ptr<Window>, std::string> open(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Sleeps until an event arrives or the wait has passed, then hands every waiting event to
    // the translator, in order. False when the wait ran out with no event.
    bool pump(input::Translator& translator, std::chrono::nanoseconds wait);
    // Applies the scale override, physical size and position of `now` that differ from
    // `before` (the settings applied last), as a system may change them while the loop runs.
    void apply(const WindowSettings& now, const WindowSettings& before);
    // Shows the frame drawn: swaps, or, when the window keeps its frame, copies these parts of
    // it to the screen (x, y, width, height from the bottom-left corner; none: all of it), read
    // from the framebuffer `from` (rows from the top) or the window's own. False when the window
    // keeps its frame and this one was swapped instead (at a new size, which the framebuffer
    // takes only then): the framebuffer holds no frame now.
    bool show(std::span<const std::array<int, 4>> parts = {}, unsigned from = 0);
    // Waits until the frame drawn is finished, so only the show is left of it.
    void finish_drawing();
    // Whether the framebuffer keeps its frame from one show to the next (shown by copying, not
    // swapped). It does where the window system offers the copy and the renderer is a software
    // one, which pays for every pixel it writes.
    bool keeps_frame() const { return keeps_frame_; }
    void make_current();
    // Whether the window system has shown, uncovered or resized the window since the last call:
    // what it showed must be drawn again.
    bool take_exposed() { return std::exchange(exposed_, false); }

    ui::Vec2 physical_size() const;
    float scale_factor() const { return scale_factor_; }
    bool focused() const;
    std::uint32_t id() const;
    SDL_Window* handle() const { return window_; }

    std::optional<std::string> clipboard_text() const;
    bool set_clipboard_text(std::string_view text);

private:
    Window() = default;
    void map_pointer(SDL_Event& event) const;
    void note(SDL_Event& event);  // notes an exposure, maps the pointer
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    float scale_factor_ = 1.0f;
    std::optional<ui::Vec2> fixed_;  // the fixed frame's physical size
    bool exposed_ = true;
    bool keeps_frame_ = false;
    // What the window holds at the drawable's size: nothing yet, frames put through shared
    // memory while the framebuffer keeps an older size, or a framebuffer swapped at this size.
    enum class AtSize : std::uint8_t { Nothing, ThroughMemory, Swapped };
    AtSize at_size_ = AtSize::Nothing;
    int shown_w_ = 0, shown_h_ = 0;  // the drawable's size at the last show
    // Where the window keeps its frame: the picture the shown parts are put from, in memory the
    // window system shares (none where it can't).
    struct SharedImage;
    std::unique_ptr<SharedImage> shared_;
    bool unshared_ = false;  // the window system can't share one
};

}  // namespace engine::window
