/*
 * Turns SDL events into the engine's input events and keeps the key, mouse button and window state
 * in step with them. A frame starts with begin_frame(), then feed() takes each SDL event in order,
 * and end_batch() closes the batch. A key press is not queued at once but held in pending_,
 * because SDL sends the typed text as a separate event after it; the next event or end_batch()
 * releases it.
 */
#include "engine/input.hpp"

#include <SDL.h>

#include <utility>

namespace engine::input {

namespace {

struct ScanKey {
    SDL_Scancode scancode;
    Key key;
};

// Keys outside the runs that key_from_scancode() computes. A scancode missing from both becomes
// Key::Unidentified.
constexpr ScanKey kScanKeys[] = {
    {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_SPACE, Key::Space}, {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equal}, {SDL_SCANCODE_LEFTBRACKET, Key::BracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, Key::BracketRight}, {SDL_SCANCODE_BACKSLASH, Key::Backslash},
    {SDL_SCANCODE_SEMICOLON, Key::Semicolon}, {SDL_SCANCODE_APOSTROPHE, Key::Quote},
    {SDL_SCANCODE_GRAVE, Key::Backquote}, {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period}, {SDL_SCANCODE_SLASH, Key::Slash},
    {SDL_SCANCODE_CAPSLOCK, Key::CapsLock}, {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock}, {SDL_SCANCODE_PAUSE, Key::Pause},
    {SDL_SCANCODE_INSERT, Key::Insert}, {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_PAGEUP, Key::PageUp}, {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_END, Key::End}, {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_RIGHT, Key::ArrowRight}, {SDL_SCANCODE_LEFT, Key::ArrowLeft},
    {SDL_SCANCODE_DOWN, Key::ArrowDown}, {SDL_SCANCODE_UP, Key::ArrowUp},
    {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter}, {SDL_SCANCODE_KP_PLUS, Key::NumpadAdd},
    {SDL_SCANCODE_KP_MINUS, Key::NumpadSubtract}, {SDL_SCANCODE_KP_MULTIPLY, Key::NumpadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, Key::NumpadDivide}, {SDL_SCANCODE_KP_PERIOD, Key::NumpadDecimal},
    {SDL_SCANCODE_KP_0, Key::Numpad0}, {SDL_SCANCODE_KP_1, Key::Numpad1},
    {SDL_SCANCODE_KP_2, Key::Numpad2}, {SDL_SCANCODE_KP_3, Key::Numpad3},
    {SDL_SCANCODE_KP_4, Key::Numpad4}, {SDL_SCANCODE_KP_5, Key::Numpad5},
    {SDL_SCANCODE_KP_6, Key::Numpad6}, {SDL_SCANCODE_KP_7, Key::Numpad7},
    {SDL_SCANCODE_KP_8, Key::Numpad8}, {SDL_SCANCODE_KP_9, Key::Numpad9},
    {SDL_SCANCODE_LCTRL, Key::ControlLeft}, {SDL_SCANCODE_LSHIFT, Key::ShiftLeft},
    {SDL_SCANCODE_LALT, Key::AltLeft}, {SDL_SCANCODE_LGUI, Key::SuperLeft},
    {SDL_SCANCODE_RCTRL, Key::ControlRight}, {SDL_SCANCODE_RSHIFT, Key::ShiftRight},
    {SDL_SCANCODE_RALT, Key::AltRight}, {SDL_SCANCODE_RGUI, Key::SuperRight},
};

// SDL's two extra buttons become Back and Forward; further ones share Other, so they cannot be
// told apart.
MouseButton mouse_button(std::uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        case SDL_BUTTON_X1: return MouseButton::Back;
        case SDL_BUTTON_X2: return MouseButton::Forward;
        default: return MouseButton::Other;
    }
}

}  // namespace

Key key_from_scancode(int sdl_scancode) {
    // The runs are mapped by offset, so the Key values must be consecutive and in the same order:
    // SDL_SCANCODE_C is 2 past A and gives KeyA + 2.
    const auto sc = static_cast<SDL_Scancode>(sdl_scancode);
    // SDL numbers the letters, digits and function keys in runs.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::KeyA) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
    // SDL places 0 after 9, so it is not part of the run from 1.
    if (sc == SDL_SCANCODE_0) return Key::Digit0;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    for (const auto& k : kScanKeys)
        if (k.scancode == sc) return k.key;
    return Key::Unidentified;
}

// Drops the last frame's events and its just-pressed and just-released marks, while keys still
// held stay held. Events must be read before this call.
void Translator::begin_frame() {
    events_.clear();
    keys_.clear_just();
    mouse_.clear_just();
}

void Translator::flush_pending() {
    if (pending_) {
        events_.emplace_back(std::move(*pending_));
        // Moving the value out leaves the optional filled, so without the reset the same press
        // would be queued again.
        pending_.reset();
    }
}

// Without this, a press that ends the batch would wait for an event in a later one.
void Translator::end_batch() { flush_pending(); }

void Translator::feed(const SDL_Event& e) {
    // Typed text belongs to the key press just before it.
    if (e.type == SDL_TEXTINPUT) {
        // Pressing A gives key down, text, key up, and leaves one Pressed event carrying the text
        // followed by one Released event.
        if (pending_) {
            pending_->text += e.text.text;
            flush_pending();
        } else {
            // Text with no press waiting, such as a second text event after one key, still gets
            // through as a press of an unidentified key.
            events_.emplace_back(KeyboardInput{window_.id, Key::Unidentified, ButtonState::Pressed, false, e.text.text});
        }
        return;
    }
    // Any other event first releases the waiting press, so events keep the order in which they
    // happened.
    flush_pending();

    const float s = window_.scale_factor;
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            // SDL reports the position in logical units; at a scale factor of 2, (100, 50) becomes
            // (200, 100) in physical pixels.
            const ui::Vec2 logical{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            window_.cursor = logical;
            events_.emplace_back(CursorMoved{window_.id, logical, {logical.x * s, logical.y * s}});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto b = mouse_button(e.button.button);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down) mouse_.press(b);
            else mouse_.release(b);
            events_.emplace_back(MouseButtonInput{window_.id, b, down ? ButtonState::Pressed : ButtonState::Released});
            break;
        }
        case SDL_MOUSEWHEEL: {
            // The precise values keep the fractions of a step that smooth wheels and touchpads
            // report.
            float x = e.wheel.preciseX, y = e.wheel.preciseY;
            // A flipped direction means that the system has reversed the values, so negating them
            // restores the usual signs.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                x = -x;
                y = -y;
            }
            events_.emplace_back(MouseWheel{window_.id, ScrollUnit::Line, x, y});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = key_from_scancode(e.key.keysym.scancode);
            const bool down = e.type == SDL_KEYDOWN;
            if (down) keys_.press(key);
            else keys_.release(key);
            // Presses repeated by a held key are queued too, marked by the repeat flag.
            KeyboardInput k{window_.id, key, down ? ButtonState::Pressed : ButtonState::Released, e.key.repeat != 0, {}};
            // Only a press can be followed by text, so a release is queued at once.
            if (down) pending_ = std::move(k);
            else events_.emplace_back(std::move(k));
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_ENTER: events_.emplace_back(CursorEntered{window_.id}); break;
                case SDL_WINDOWEVENT_LEAVE:
                    // No position is kept while the pointer is outside; the next motion event sets
                    // it again.
                    window_.cursor.reset();
                    events_.emplace_back(CursorLeft{window_.id});
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    window_.focused = true;
                    events_.emplace_back(WindowFocused{window_.id, true});
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    window_.focused = false;
                    // Releases that happen while away never arrive.
                    keys_.release_all();
                    // No Released events are queued for the keys let go here, so code that tracks
                    // keys by events must also watch for this one.
                    events_.emplace_back(WindowFocused{window_.id, false});
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    // The event gives the size in logical units, so it is scaled like the cursor:
                    // 800 x 600 at 1.5 is stored as 1200 x 900.
                    const ui::Vec2 size{static_cast<float>(e.window.data1) * s, static_cast<float>(e.window.data2) * s};
                    window_.physical_size = size;
                    events_.emplace_back(WindowResized{window_.id, size});
                    break;
                }
                case SDL_WINDOWEVENT_CLOSE:
                    // Only records and announces the request; the window is not closed here.
                    window_.close_requested = true;
                    events_.emplace_back(WindowCloseRequested{window_.id});
                    break;
                default: break;
            }
            break;
        // A request to quit the application is reported in the same way as closing the window.
        case SDL_QUIT:
            window_.close_requested = true;
            events_.emplace_back(WindowCloseRequested{window_.id});
            break;
        default: break;
    }
}

}  // namespace engine::input
