/*
 * Copies a frame from the GPU into RGBA bytes, either at once or in two halves. read_pixels blocks
 * until the bytes arrive; start_read has the GPU copy into a pack buffer behind a fence and queues
 * the request, and take_reads later maps the queue's buffers from front to back, so results come
 * out in the order they were asked for. Both paths pick the same source: the given image's
 * framebuffer, else the window's buffer, else the back buffer where no copy holds the frame.
 */
#include "gfx/render/impl.hpp"

#include <algorithm>

#include "engine/check.hpp"

namespace engine::render {

std::vector<std::uint8_t> Renderer::read_pixels(std::optional<ImageHandle> from) const {
    const auto& m = *impl_;
    // The rows are reversed whenever this holds, even if the pixels come from the window's copy;
    // only `back` decides which framebuffer is read.
    const bool direct = !from && m.window.showing == Showing::Direct;
    GLuint fb = m.window.buffer;
    int w = m.window.w, h = m.window.h;
    const bool back = direct && !m.window.copy_holds;  // only the window holds the frame
    if (from) {
        ensure(from->id > 0 && from->id < m.images.size() && m.images[from->id].target, "read image is a synced render target");
        const GpuImage& img = m.images[from->id];
        fb = img.framebuffer;
        w = img.slot.w;
        h = img.slot.h;
    }
    // Zero filled, so without a framebuffer the caller gets a black transparent picture of the
    // full size, not an empty vector.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (!fb) return pixels;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, back ? 0 : fb);
    if (back) glReadBuffer(GL_BACK);
    // Rows must follow each other without padding: under an alignment of 8, a row of 3 pixels (12
    // bytes) would take 16 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (direct && h > 1) {
        const auto row = static_cast<std::size_t>(w) * 4;
        // With 5 rows this swaps 0 with 4 and 1 with 3 and leaves 2 in place. The test for h > 1
        // keeps h - 1 from wrapping round when h is 0.
        for (std::size_t top = 0, bottom = static_cast<std::size_t>(h) - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
                             pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                             pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    }
    return pixels;
}

void Renderer::start_read(std::uint64_t id, std::optional<ImageHandle> from) {
    auto& m = *impl_;
    Read read{.id = id};
    GLuint fb = m.window.buffer;
    read.w = m.window.w;
    read.h = m.window.h;
    read.flip = !from && m.window.showing == Showing::Direct;
    const bool back = read.flip && !m.window.copy_holds;  // only the window holds the frame
    if (from) {
        ensure(from->id > 0 && from->id < m.images.size() && m.images[from->id].target, "read image is a synced render target");
        const GpuImage& img = m.images[from->id];
        fb = img.framebuffer;
        read.w = img.slot.w;
        read.h = img.slot.h;
    }
    // With nothing to read the request is still queued, without buffer or fence, so its id gets an
    // answer with no pixels.
    if (fb && read.w > 0 && read.h > 0) {
        glGenBuffers(1, &read.buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(read.w) * read.h * 4, nullptr, GL_STREAM_READ);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, back ? 0 : fb);
        if (back) glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // While a pack buffer is bound the pointer is an offset into it, so null means its start.
        glReadPixels(0, 0, read.w, read.h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Left bound, it would make the pointer read_pixels passes count as an offset.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        read.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // Sends the fence to the GPU now, so that a later poll with no timeout can find it
        // signalled.
        glFlush();
    }
    m.reads.push_back(read);
}

std::vector<capture::Captured> Renderer::take_reads(bool wait) {
    auto& m = *impl_;
    std::vector<capture::Captured> out;
    while (!m.reads.empty()) {
        Read& read = m.reads.front();
        if (read.fence) {
            const GLenum state = glClientWaitSync(read.fence, GL_SYNC_FLUSH_COMMANDS_BIT, wait ? 1'000'000'000 : 0);
            // A poll stops at the first unfinished read, keeping it and those behind it queued. A
            // waiting call gives the fence one second (the timeout is in nanoseconds), then goes
            // on to the map, which itself waits for the copy.
            if (state == GL_TIMEOUT_EXPIRED && !wait) break;
            glDeleteSync(read.fence);
            read.fence = nullptr;
        }
        capture::Captured shot{.id = read.id, .width = static_cast<std::uint32_t>(std::max(read.w, 0)),
                               .height = static_cast<std::uint32_t>(std::max(read.h, 0)), .pixels = {}};
        if (read.buffer) {
            const auto row = static_cast<std::size_t>(read.w) * 4;
            const auto size = row * static_cast<std::size_t>(read.h);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
            // If the map fails, the shot is still returned with its width and height but no
            // pixels.
            if (const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT)) {
                shot.pixels.resize(size);
                const auto* bytes = static_cast<const std::uint8_t*>(mapped);
                for (std::size_t y = 0, rows = static_cast<std::size_t>(read.h); y < rows; ++y) {
                    const std::size_t from_row = read.flip ? rows - 1 - y : y;
                    std::copy_n(bytes + from_row * row, row, shot.pixels.data() + y * row);
                }
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            }
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glDeleteBuffers(1, &read.buffer);
        }
        out.push_back(std::move(shot));
        m.reads.pop_front();
    }
    return out;
}

std::size_t Renderer::reads_in_flight() const { return impl_->reads.size(); }

}  // namespace engine::render
