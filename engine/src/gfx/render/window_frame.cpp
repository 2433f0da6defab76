#include "gfx/render/impl.hpp"

#include <SDL.h>

#include <cmath>

#include "engine/check.hpp"
#include "engine/log.hpp"
#include "engine/window.hpp"
#include "gfx/render/textures.hpp"

namespace engine::render {

namespace {

// The window's framebuffer is of that size.
bool window_is(int w, int h) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return false;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return dw == w && dh == h;
}

}  // namespace

bool Renderer::Impl::frame_for_window(int w, int h) {
    window.choose([&] { return window_fits(w, h); }, window.keeps_shown && window_is(w, h));
    ensure_frame(w, h);
    return window.showing == Showing::Direct;
}

bool Renderer::Impl::window_fits(int w, int h) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return false;
    if (window != this->window.probed) {
        this->window.probed = window;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint encoding = 0, alpha = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING,
                                              &encoding);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
        const bool failed = glGetError() != GL_NO_ERROR;
        this->window.srgb = !failed && encoding == GL_SRGB && alpha >= 8;
        log::debug("render", "window framebuffer {} drawn into directly", this->window.srgb ? "is" : "is not");
    }
    return this->window.srgb && window_is(w, h);
}

void Renderer::Impl::ensure_frame(int w, int h) {
    window.w = w;
    window.h = h;
    if (!window.buffer) glGenFramebuffers(1, &window.buffer);
    if (window.texture && window.texture_w == w && window.texture_h == h) return;
    make_texture(window.texture, w, h, nullptr);
    attach_framebuffer(window.buffer, window.texture, "window frame is complete");
    window.texture_w = w;
    window.texture_h = h;
}

void Renderer::set_window_keeps_frame(bool keeps) {
    if (impl_->window.keep_shown(keeps)) forget_window_frame();
}
void Renderer::forget_window_frame() {
    if (const auto it = impl_->caches.find(WindowFrame::kKey); it != impl_->caches.end()) it->second.keeping = Keeping::Nothing;
}
const std::vector<std::array<int, 4>>& Renderer::shown_parts() const { return impl_->window.shown; }
unsigned Renderer::shown_from() const {
    return impl_->window.showing == Showing::FromOwnPicture ? impl_->window.buffer : 0;
}

bool Renderer::present(ui::Vec2 window_size, bool again) {
    WindowFrame& f = impl_->window;
    if (!f.buffer || (!f.changed && !again)) return false;
    if (f.showing == Showing::FromOwnPicture) {
        // The window is shown the parts that changed; after a frame that drew nothing, the
        // whole frame again.
        if (!f.changed || again) f.shown.clear();
        return true;
    }
    if (f.showing == Showing::Direct) {
        // Drawn straight into the window; after a frame that drew nothing, from its copy.
        if (!f.changed) {
            blit_plain(f.buffer, 0, {0, 0, f.w, f.h}, {0, 0, f.w, f.h});
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        return true;
    }
    f.shown.clear();
    ui::Vec2 drawable = window_size;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (dw > 0 && dh > 0) drawable = {static_cast<float>(dw), static_cast<float>(dh)};
    }
    // A frame of another size than the window's framebuffer (a fixed frame, or a scale the
    // display does not have) is shown whole, scaled to fit, with black bars.
    const auto shown = window::fit_frame({static_cast<float>(f.w), static_cast<float>(f.h)}, drawable);
    const bool same = static_cast<int>(shown.width) == f.w && static_cast<int>(shown.height) == f.h;
    if (!same) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The frame keeps its top row first; the window's framebuffer starts at the bottom.
    const auto x0 = static_cast<GLint>(std::lround(shown.x)), x1 = static_cast<GLint>(std::lround(shown.x + shown.width));
    const auto top = static_cast<GLint>(std::lround(drawable.y - shown.y)),
               bottom = static_cast<GLint>(std::lround(drawable.y - shown.y - shown.height));
    blit_plain(f.buffer, 0, {0, 0, f.w, f.h}, {x0, top, x1, bottom}, same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

}  // namespace engine::render
