#pragma once
// Keyboard, mouse and window input as engine messages: one window-event stream in arrival
// order, plus button states for keys and mouse buttons. SDL events go in through Translator.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/ui.hpp"

union SDL_Event;

namespace engine::input {

// Physical key positions (US layout names), as on the keyboard whatever the layout.
enum class Key : std::uint16_t {
    Unidentified,
    KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Enter, Escape, Backspace, Tab, Space, Minus, Equal, BracketLeft, BracketRight, Backslash,
    Semicolon, Quote, Backquote, Comma, Period, Slash, CapsLock,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PrintScreen, ScrollLock, Pause, Insert, Home, PageUp, Delete, End, PageDown,
    ArrowRight, ArrowLeft, ArrowDown, ArrowUp,
    NumpadEnter, NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    ControlLeft, ShiftLeft, AltLeft, SuperLeft, ControlRight, ShiftRight, AltRight, SuperRight,
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };
enum class ButtonState : std::uint8_t { Pressed, Released };
enum class ScrollUnit : std::uint8_t { Line, Pixel };

using WindowId = std::uint32_t;

struct CursorMoved {
    WindowId window = 0;
    ui::Vec2 logical;   // window px, origin top left, y down
    ui::Vec2 physical;  // logical times the scale factor
};
struct CursorEntered {
    WindowId window = 0;
};
struct CursorLeft {
    WindowId window = 0;
};
struct MouseButtonInput {
    WindowId window = 0;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Pressed;
};
// A key going down or up. The characters it typed ride on its press, so a key is one message
// (SDL reports them apart); text typed without a key (an input method) comes as Unidentified.
struct KeyboardInput {
    WindowId window = 0;
    Key key = Key::Unidentified;
    ButtonState state = ButtonState::Pressed;
    bool repeat = false;
    std::string text;  // UTF-8, empty when the key typed nothing
};
// Positive y: the wheel turned away from the user (up).
struct MouseWheel {
    WindowId window = 0;
    ScrollUnit unit = ScrollUnit::Line;
    float x = 0.0f, y = 0.0f;
};
struct WindowResized {
    WindowId window = 0;
    ui::Vec2 physical;
};
struct WindowFocused {
    WindowId window = 0;
    bool focused = false;
};
struct WindowCloseRequested {
    WindowId window = 0;
};

using WindowEvent = std::variant<CursorMoved, CursorEntered, CursorLeft, MouseButtonInput, KeyboardInput,
                                 MouseWheel, WindowResized, WindowFocused, WindowCloseRequested>;

// Held, just pressed and just released buttons; the just sets last one frame.
template <class T>
class ButtonInput {
public:
    void press(T b) {
        if (pressed_.insert(b).second) just_pressed_.insert(b);
    }
    void release(T b) {
        if (pressed_.erase(b)) just_released_.insert(b);
    }
    void release_all() {
        for (auto b : pressed_) just_released_.insert(b);
        pressed_.clear();
    }
    // Start of a frame.
    void clear_just() {
        just_pressed_.clear();
        just_released_.clear();
    }
    bool pressed(T b) const { return pressed_.contains(b); }
    bool just_pressed(T b) const { return just_pressed_.contains(b); }
    bool just_released(T b) const { return just_released_.contains(b); }
    bool any_pressed(std::initializer_list<T> bs) const {
        for (auto b : bs)
            if (pressed(b)) return true;
        return false;
    }

private:
    struct Hash {
        std::size_t operator()(T v) const { return static_cast<std::size_t>(v); }
    };
    std::unordered_set<T, Hash> pressed_, just_pressed_, just_released_;
};

// The window as input sees it.
struct WindowState {
    WindowId id = 0;
    ui::Vec2 physical_size;
    float scale_factor = 1.0f;
    bool focused = true;
    std::optional<ui::Vec2> cursor;  // logical px, while over the window
    bool close_requested = false;
};

// Turns SDL events into engine messages in arrival order and keeps the button states.
class Translator {
public:
    explicit Translator(WindowState window = {}) : window_(window) {}

    void begin_frame();                // clears the just sets and the stream
    void feed(const SDL_Event& event);
    void end_batch();                  // delivers a key press still waiting for its text

    const std::vector<WindowEvent>& events() const { return events_; }
    const ButtonInput<Key>& keys() const { return keys_; }
    const ButtonInput<MouseButton>& mouse() const { return mouse_; }
    const WindowState& window() const { return window_; }
    WindowState& window() { return window_; }

private:
    void flush_pending();

    WindowState window_;
    std::vector<WindowEvent> events_;
    ButtonInput<Key> keys_;
    ButtonInput<MouseButton> mouse_;
    std::optional<KeyboardInput> pending_;  // a press whose typed text may follow
};

Key key_from_scancode(int sdl_scancode);

}  // namespace engine::input
