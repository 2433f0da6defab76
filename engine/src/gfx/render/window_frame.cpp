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
    frame_shown = window_holds && window_is(w, h);
    frame_flipped = !window_holds && window_fits(w, h);
    ensure_frame(w, h);
    return frame_flipped;
}

bool Renderer::Impl::window_fits(int w, int h) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return false;
    if (window != probed) {
        probed = window;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint encoding = 0, alpha = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING,
                                              &encoding);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
        const bool failed = glGetError() != GL_NO_ERROR;
        window_srgb = !failed && encoding == GL_SRGB && alpha >= 8;
        log::debug("render", "window framebuffer {} drawn into directly", window_srgb ? "is" : "is not");
    }
    return window_srgb && window_is(w, h);
}

void Renderer::Impl::ensure_frame(int w, int h) {
    frame_w = w;
    frame_h = h;
    if (!frame_buffer) glGenFramebuffers(1, &frame_buffer);
    if (frame_texture && texture_w == w && texture_h == h) return;
    make_texture(frame_texture, w, h, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame_texture, 0);
    ensure(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "window frame is complete");
    texture_w = w;
    texture_h = h;
}

void Renderer::set_window_keeps_frame(bool keeps) {
    auto& m = *impl_;
    if (m.window_holds == keeps) return;
    m.window_holds = keeps;
    // What the window's framebuffer or its copy held was kept the other way.
    forget_window_frame();
    m.frame_copied = false;
}
void Renderer::forget_window_frame() {
    if (const auto it = impl_->caches.find(0); it != impl_->caches.end()) it->second.kept = false;
}
const std::vector<std::array<int, 4>>& Renderer::shown_parts() const { return impl_->shown; }
unsigned Renderer::shown_from() const { return impl_->frame_shown ? impl_->frame_buffer : 0; }

bool Renderer::present(ui::Vec2 window_size, bool again) {
    auto& m = *impl_;
    if (!m.frame_buffer || (!m.window_changed && !again)) return false;
    if (m.frame_shown) {
        // The window is shown the parts that changed; after a frame that drew nothing, the
        // whole frame again.
        if (!m.window_changed || again) m.shown.clear();
        return true;
    }
    if (m.frame_flipped) {
        // Drawn straight into the window; after a frame that drew nothing, from its copy.
        if (!m.window_changed) {
            glDisable(GL_FRAMEBUFFER_SRGB);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame_buffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, m.frame_w, m.frame_h, 0, 0, m.frame_w, m.frame_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        return true;
    }
    m.shown.clear();
    ui::Vec2 drawable = window_size;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (dw > 0 && dh > 0) drawable = {static_cast<float>(dw), static_cast<float>(dh)};
    }
    // A frame of another size than the window's framebuffer (a fixed frame, or a scale the
    // display does not have) is shown whole, scaled to fit, with black bars.
    const auto shown = window::fit_frame({static_cast<float>(m.frame_w), static_cast<float>(m.frame_h)}, drawable);
    const bool same = static_cast<int>(shown.width) == m.frame_w && static_cast<int>(shown.height) == m.frame_h;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frame_buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    if (!same) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The frame keeps its top row first; the window's framebuffer starts at the bottom.
    const auto x0 = static_cast<GLint>(std::lround(shown.x)), x1 = static_cast<GLint>(std::lround(shown.x + shown.width));
    const auto top = static_cast<GLint>(std::lround(drawable.y - shown.y)),
               bottom = static_cast<GLint>(std::lround(drawable.y - shown.y - shown.height));
    glBlitFramebuffer(0, 0, m.frame_w, m.frame_h, x0, top, x1, bottom, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

}  // namespace engine::render
