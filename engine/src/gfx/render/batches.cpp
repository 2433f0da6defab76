/*
 * Draws a stretch of a recorded stream of batches into the framebuffer bound at the time. Quad
 * batches are sent as instances through one vertex buffer, while a batch with a material goes to a
 * plain copy or to that material's own program. The paths share GL state: blending must be on at
 * entry, since opaque batches turn it off and then on again, and a copy ends with its destination
 * bound so that later batches land there.
 */
#include "gfx/render/impl.hpp"

#include <algorithm>

#include "gfx/render/textures.hpp"

namespace engine::render {

namespace {

// Compared after a whole batch is drawn, so a batch is not split: batches of 600 and 500 quads
// give one flush, at 1100.
constexpr std::size_t kFlushQuads = 1024;

}  // namespace

// Draws the stream's batches from one place to another.
void Renderer::Impl::run(const Stream& s, Cursor from, Cursor to, int w, int h, bool flip, Stats& stats) {
    std::size_t unflushed = 0;  // quads handed over since the last glFlush
    // Where the quads may reach, in the target's rows from the top: for the pixels counted.
    float reach_x0 = 0.0f, reach_y0 = 0.0f, reach_x1 = float(w), reach_y1 = float(h);
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint box[4] = {0, 0, w, h};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        reach_x0 = float(box[0]);
        reach_x1 = float(box[0] + box[2]);
        // GL measures the box from the bottom row, so a flipped target turns it over: with h 600,
        // a box at 100 of height 200 reaches from 300 to 500.
        reach_y0 = float(flip ? h - box[1] - box[3] : box[1]);
        reach_y1 = float(flip ? h - box[1] : box[1] + box[3]);
    }
    // Sums the upright box around each transformed quad, cut to its clip and the reach. A turned
    // quad thus counts more than its own area, and overlapping quads count again.
    const auto count_pixels = [&](const Instance* q, std::size_t n) {
        double sum = 0.0;
        for (const Instance* end = q + n; q != end; ++q) {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (int k = 0; k < 4; ++k) {
                // The low bit of k picks the right side and the high bit the bottom one, which
                // gives the four corners.
                const float lx = q->rect[0] + float(k & 1) * q->rect[2], ly = q->rect[1] + float(k >> 1) * q->rect[3];
                const float x = q->xform[0] * lx + q->xform[2] * ly + q->xt[0];
                const float y = q->xform[1] * lx + q->xform[3] * ly + q->xt[1];
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
            const float cw = std::min({x1, q->clip[2], reach_x1}) - std::max({x0, q->clip[0], reach_x0});
            const float ch = std::min({y1, q->clip[3], reach_y1}) - std::max({y0, q->clip[1], reach_y0});
            // Both sides are tested, as two negative ones would multiply to a positive area.
            if (cw > 0.0f && ch > 0.0f) sum += double(cw) * double(ch);
        }
        stats.pixels += static_cast<std::size_t>(sum);
    };
    // The last batch is included because `to` may stand inside it: from {2, 10} to {4, 5} draws
    // batch 2 from quad 10, all of batch 3 and the first five quads of batch 4.
    for (std::size_t i = from.batch; i < s.batches.size() && i <= to.batch; ++i) {
        const Batch& b = s.batches[i];
        if (b.material) {
            // A cursor at a material stands before it, so the material is left to a run that
            // starts there.
            if (i == to.batch) break;
            if (b.material->replaces) {
                copy(b.material->second_fb, b.material->second, painting.fb, painting.texture, w, h, flip);
                ++stats.draw_calls;
                ++stats.quads;
                stats.pixels += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
            } else {
                draw_material(*b.material, w, h, flip, stats);
            }
            continue;
        }
        const std::size_t begin = i == from.batch ? from.offset : 0;
        const std::size_t end = i == to.batch ? to.offset : b.count;
        if (end <= begin) continue;
        const std::size_t program = program_index(b.kind, b.single != 0, b.clipped);
        // An opaque colour replaces what is under it: the same pixels without reading them.
        const bool opaque = b.kind == KindOpaque;
        if (opaque) glDisable(GL_BLEND);
        glUseProgram(this->program(program));
        glUniform1f(u_flips[program], flip ? 1.0f : 0.0f);
        glUniform2f(u_sizes[program], static_cast<float>(w), static_cast<float>(h));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, atlas);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.single);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const std::size_t n = end - begin;
        // New storage for each batch lets the driver keep the old one for draws still under way,
        // and puts this batch's first quad at instance 0.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Instance)), &s.instances[b.first + begin],
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(n));
        count_pixels(&s.instances[b.first + begin], n);
        if (opaque) glEnable(GL_BLEND);
        // A software rasteriser starts on what was handed over while the rest is sent.
        unflushed += n;
        if (unflushed >= kFlushQuads) {
            glFlush();
            unflushed = 0;
        }
        stats.quads += n;
        ++stats.draw_calls;
    }
}

void Renderer::Impl::draw_material(const MaterialDraw& d, int w, int h, bool flip, Stats& stats) {
    // A material without a program draws nothing and is not counted.
    if (d.material >= materials.size() || !materials[d.material].program) return;
    const auto& mat = materials[d.material];
    glUseProgram(mat.program);
    glUniform4f(mat.rect, d.rect[0], d.rect[1], d.rect[2], d.rect[3]);
    glUniform4f(mat.xform, d.xform[0], d.xform[1], d.xform[2], d.xform[3]);
    glUniform2f(mat.xt, d.xt[0], d.xt[1]);
    glUniform2f(mat.size, static_cast<float>(w), static_cast<float>(h));
    glUniform1f(mat.flip, flip ? 1.0f : 0.0f);
    glUniform1f(mat.value, d.value);
    glUniform2f(mat.node_size, d.node_size[0], d.node_size[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.first);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.second);
    if (d.scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(d.sx, d.sy, d.sw, d.sh);
    }
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Turned off even if d.scissor was not set, so the batches after a material are drawn without
    // a scissor.
    glDisable(GL_SCISSOR_TEST);
    ++stats.draw_calls;
    ++stats.quads;
}

void Renderer::Impl::copy(GLuint from, GLuint from_texture, GLuint to, GLuint to_texture, int w, int h, bool flip) {
    // An image copy cannot mirror rows and needs a texture at both ends, so other cases take the
    // blit.
    if (!flip && from_texture && to_texture && copy_image) {
        glCopyImageSubData(from_texture, GL_TEXTURE_2D, 0, 0, 0, 0, to_texture, GL_TEXTURE_2D, 0, 0, 0, 0, w, h, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, to);
        return;
    }
    glDisable(GL_SCISSOR_TEST);
    // Swapped destination rows mirror the picture: with h 600, source row 0 lands on row 599.
    blit_plain(from, to, {0, 0, w, h}, {0, flip ? h : 0, w, flip ? 0 : h});
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}

}  // namespace engine::render
