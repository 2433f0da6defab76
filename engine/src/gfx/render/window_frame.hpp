#pragma once
// The window's own frame: how the window is given it, and the picture it is kept in.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace engine::render {

// How the window gets a frame.
enum class Showing : std::uint8_t {
    // Drawn straight into the window's framebuffer (sRGB with alpha, of the frame's size), whose
    // rows start at the bottom; the frame's picture holds a copy while frames change little.
    Direct,
    // Drawn into the frame's picture, copied whole into the window by present().
    Copied,
    // The window keeps what it shows: drawn into the frame's picture, of the window's size, and
    // shown the parts that changed.
    FromOwnPicture,
};

struct WindowFrame {
    static constexpr std::uint32_t kKey = 0;  // the window's place among the targets

    Showing showing = Showing::Copied;
    bool keeps_shown = false;  // the window keeps what it shows between presents
    GLuint texture = 0, buffer = 0;  // the frame's picture
    int w = 0, h = 0;
    int texture_w = 0, texture_h = 0;  // of `texture`
    bool copy_holds = false;  // drawn directly: the picture holds the last frame too
    bool changed = true;      // the last frame drew something
    std::vector<std::array<int, 4>> shown;  // see Renderer::shown_parts
    SDL_Window* probed = nullptr;  // the window whose framebuffer was looked at
    bool srgb = false;             // its framebuffer is sRGB with alpha

    // The one test of whether a target is the window's frame.
    static bool is_window(std::uint32_t key) { return key == kKey; }
    // The target is the window's framebuffer itself, which keeps nothing between frames.
    bool drawn_direct(std::uint32_t key) const { return is_window(key) && showing == Showing::Direct; }
    // The target is the frame the window is shown parts of.
    bool shown_in_parts(std::uint32_t key) const { return is_window(key) && showing == Showing::FromOwnPicture; }

    // The way a frame of that size is shown: `fits_direct` whether it may be drawn into the
    // window (asked only of a window that does not keep what it shows), `window_sized` whether
    // it has the window's size.
    template <class FitsDirect>
    void choose(FitsDirect fits_direct, bool window_sized) {
        if (keeps_shown) showing = window_sized ? Showing::FromOwnPicture : Showing::Copied;
        else showing = fits_direct() ? Showing::Direct : Showing::Copied;
    }
    // The window keeps what it shows, or no longer: what it or the picture held was kept the
    // other way. False: no change.
    bool keep_shown(bool keeps) {
        if (keeps_shown == keeps) return false;
        keeps_shown = keeps;
        copy_holds = false;
        return true;
    }
};

}  // namespace engine::render
