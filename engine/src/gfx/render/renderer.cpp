/*
 * Creates and destroys the renderer's GL objects and steers each draw. A draw settles on its
 * target, an image or the window, then compares what the frame would be built from with what that
 * target's cache was last built from. If they agree, the stored stream is painted again; otherwise
 * build records a new one. Both ways end in the same paint step.
 */
#include "engine/render.hpp"

#include <algorithm>

#include "engine/check.hpp"
#include "engine/maths.hpp"
#include "gfx/render/impl.hpp"

namespace engine::render {

// The sRGB curve, straight near black and a power above: 0.5 becomes about 0.214. linear_to_srgb
// is its inverse, and its threshold is this one's divided by 12.92.
float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : engine::maths::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * engine::maths::pow(c, 1.0f / 2.4f) - 0.055f;
}

Renderer::Renderer(text::Fonts& fonts) : impl_(std::make_unique<Impl>(fonts)) { impl_->make_programs(); }

// The GL context that made these objects must still be current here. Reads never taken are dropped
// with their fences and buffers.
Renderer::~Renderer() {
    auto& m = *impl_;
    for (auto& read : m.reads) {
        if (read.fence) glDeleteSync(read.fence);
        if (read.buffer) glDeleteBuffers(1, &read.buffer);
    }
    for (auto& img : m.images) {
        if (img.texture) glDeleteTextures(1, &img.texture);
        if (img.framebuffer) glDeleteFramebuffers(1, &img.framebuffer);
    }
    for (auto& mat : m.materials)
        if (mat.program) glDeleteProgram(mat.program);
    for (auto& [key, cache] : m.caches) {
        release(cache.base);
        release(cache.still);
    }
    if (m.window.texture) glDeleteTextures(1, &m.window.texture);
    if (m.window.buffer) glDeleteFramebuffers(1, &m.window.buffer);
    if (m.atlas) glDeleteTextures(1, &m.atlas);
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
    glDeleteVertexArrays(1, &m.empty_vao);
    for (auto program : m.programs) glDeleteProgram(program);
}

void Renderer::set_tracking(Tracking tracking) { impl_->tracking = tracking; }
// Only the address is kept, so the caller's object must outlive the draws that use it.
void Renderer::set_damage(const Damage& damage) { impl_->damage = &damage; }

void Renderer::draw(const ui::Frame& frame, std::span<const ui::Element> elements, std::uint32_t ui_target,
                    std::optional<ImageHandle> into, ui::Vec2 size, ui::Color clear) {
    auto& m = *impl_;
    stats_ = {};
    // A size below one pixel, such as 0.5, is raised to 1; an image target replaces both values
    // with its own size.
    int w = std::max(1, static_cast<int>(size.x)), h = std::max(1, static_cast<int>(size.y));
    bool flip = false;
    if (into) {
        ensure(into->id > 0 && into->id < m.images.size() && m.images[into->id].target, "drawn image is a synced render target");
        GpuImage& img = m.images[into->id];
        w = img.slot.w;
        h = img.slot.h;
    } else {
        flip = m.frame_for_window(w, h);
    }
    // A flipped frame goes straight to framebuffer 0, the window's own, which has no texture to
    // hand on.
    const GLuint target_fb = into ? m.images[into->id].framebuffer : flip ? 0 : m.window.buffer;
    const GLuint target_texture = into ? m.images[into->id].texture : flip ? 0 : m.window.texture;
    const auto cl = linear(clear, true);

    ++m.frame_number;
    const std::uint32_t key = into ? into->id : WindowFrame::kKey;
    Built& built = m.caches[key].built;  // paint forgets only targets not drawn lately
    const auto paint = [&](bool reused) {
        m.paint(key, target_fb, target_texture, w, h, flip, cl, reused, stats_);
        m.trade_boxes(built);
        // Over an opaque clear every blend keeps alpha at 1.
        if (into) m.images[into->id].opaque = cl[3] >= 1.0f;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    const Built::From from{frame.version, m.look, ui_target, w, h, flip, cl};
    // Version 0 never counts as unchanged, so such a frame is built on each draw.
    if (frame.version != 0 && built.from == from) {
        std::swap(m.stream, m.caches[key].last);
        m.last_moved = true;
        m.trade_boxes(built);
        paint(true);
        return;
    }
    m.build(frame, elements, ui_target, into, w, h, flip);
    // Noted only once build has returned, so a build that throws does not pass for this frame
    // later.
    built.from = from;
    paint(false);
}

}  // namespace engine::render
