/*
 * Builds the GL programs that draw the UI: one per quad kind, unclipped or clipped, and one per
 * material. Both go through `link`, but a quad program is made from the built-in sources on demand
 * and kept in `programs`, while a material's source comes from the caller and a failure is
 * returned as text. `make_programs` creates the vertex array and buffer, so it must run before
 * `warm_up`, which draws once into a tiny picture with the quad programs. Quad uniform locations
 * are filled together with the program at the same index, and a material's id is its place in
 * `materials`.
 */
#include "gfx/render/impl.hpp"

#include <fmt/format.h>

#include "engine/check.hpp"
#include "gfx/render/textures.hpp"
#include "render_shaders.hpp"

namespace engine::render {

namespace {

// Passes the length explicitly, so `source` needs no terminating zero. On failure it returns 0,
// which GL never uses as a shader name, and `log` holds at most 2047 characters of the driver's
// message.
GLuint compile(GLenum type, std::string_view source, std::string& log) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(shader, sizeof buffer, &n, buffer);
        log.assign(buffer, static_cast<std::size_t>(n));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The caller owns the returned program. Each failure path deletes what was created before it, and
// the error text says which stage failed.
std::expected<GLuint, std::string> link(std::string_view vertex, std::string_view fragment) {
    std::string log;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, log);
    if (!vs) return std::unexpected(fmt::format("the vertex shader does not compile: {}", log));
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        return std::unexpected(fmt::format("the fragment shader does not compile: {}", log));
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader deleted while attached is only marked: it lives on until the program goes, so
    // nothing needs to keep these names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(program, sizeof buffer, &n, buffer);
        glDeleteProgram(program);
        return std::unexpected(fmt::format("the shaders do not link: {}", std::string_view(buffer, static_cast<std::size_t>(n))));
    }
    return program;
}

// The ways a first frame draws: every kind unclipped, and boxes (rounded panels) clipped too.
bool drawn_first(int kind, bool clipped) { return !clipped || kind == KindBox; }

}  // namespace

// Returns the cached program, or builds it at first use. Indices 0 to `kSingle` are the unclipped
// kinds and the same run follows for the clipped ones, so index `kSingle + 1` is kind 0, clipped.
GLuint Renderer::Impl::program(std::size_t at) {
    if (programs[at]) return programs[at];
    const bool clipped = at > static_cast<std::size_t>(kSingle);
    const int kind = static_cast<int>(at % static_cast<std::size_t>(kSingle + 1));
    // `#version` has to come before the rest of the shader, so the defines go right after it and
    // ahead of the shared code that may test them.
    const std::string source =
        fmt::format("#version 330 core\n#define KIND {}\n#define CLIPPED {}\n{}{}", kind, clipped ? 1 : 0,
                    shaders::pick_texel, kind == kSingle ? shaders::single_fragment : shaders::quad_fragment);
    auto linked = link(shaders::quad_vertex, source);
    if (!linked) fail(linked.error());
    programs[at] = *linked;
    u_sizes[at] = glGetUniformLocation(*linked, "u_size");
    u_flips[at] = glGetUniformLocation(*linked, "u_flip");
    // `glUniform1i` writes to the program in use, hence the bind, which stays in place on return.
    // The sampler unit is kept by the program, so it is set only here: unit 1 for a single
    // texture, unit 0 for the atlas.
    glUseProgram(*linked);
    glUniform1i(glGetUniformLocation(*linked, kind == kSingle ? "u_single" : "u_atlas"), kind == kSingle ? 1 : 0);
    return *linked;
}

void Renderer::Impl::make_programs() {
    auto& m = *this;
    for (const bool clipped : {false, true})
        for (int kind = 0; kind <= kSingle; ++kind)
            if (drawn_first(kind, clipped)) m.program(program_index(kind, kind == kSingle, clipped));

    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    // Reads `Instance` as `kAttributes` consecutive groups of four floats: attribute 2 starts at
    // byte 2 * 4 * 4 = 32. A change to the order or size of its fields must be matched here and in
    // the vertex shader.
    for (int i = 0; i < kAttributes; ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i) * 4 * sizeof(float)));
        // Advances once per instance, so the four corners of a strip read the same `Instance`.
        glVertexAttribDivisor(static_cast<GLuint>(i), 1);
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &m.empty_vao);
    // No atlas yet: the first sync sizes it for the pictures it finds, and the software
    // rasteriser clears every layer it allocates.
}

void Renderer::warm_up() { impl_->warm_up(true); }

void Renderer::warm_up_rest() { impl_->warm_up(false); }

// Drivers may leave part of a program's work to its first draw, so linking alone is not enough.
// With `first` true this covers the unclipped kinds and clipped boxes; with false, the remaining
// clipped kinds.
void Renderer::Impl::warm_up(bool first) {
    GpuImage picture;  // a render target; neither side a power of two, as a frame's
    make_texture(picture.texture, 3, 3, nullptr);
    attach(picture);
    const GLuint picture_fb = picture.framebuffer;
    const GLuint pages = make_pages(1, 1);  // as the atlas is made, one texel deep

    const Instance none{};
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &none, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, pages);
    glBindFramebuffer(GL_FRAMEBUFFER, picture_fb);
    glViewport(0, 0, 3, 3);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const bool clipped : {false, true})
        for (int kind = 0; kind <= KindOpaque; ++kind) {
            if (drawn_first(kind == KindOpaque ? KindSolid : kind, clipped) != first) continue;
            const std::size_t at = program_index(kind, false, clipped);
            if (kind == KindOpaque) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
            // `program(at)` has to run before the uniforms below, since it is what fills
            // `u_flips[at]` and `u_sizes[at]`.
            glUseProgram(program(at));
            glUniform1f(u_flips[at], 0.0f);
            glUniform2f(u_sizes[at], 3.0f, 3.0f);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
        }
    // These are built without a draw. The unclipped one already exists after `make_programs`, so
    // that call just returns it.
    if (!first)
        for (const bool clipped : {false, true}) program(program_index(kSingle, true, clipped));
    // The second pass ends on a clipped `KindOpaque` draw, which leaves blending off.
    glEnable(GL_BLEND);
    // A window that keeps its frame is put the frame's parts from its picture: the copy (a
    // software rasteriser's costliest code to make) is first needed after the first frame.
    if (first != window.keeps_shown) blit_plain(picture_fb, 0, {0, 0, 1, 1}, {0, 1, 1, 0});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glDeleteFramebuffers(1, &picture.framebuffer);
    glDeleteTextures(1, &picture.texture);
    glDeleteTextures(1, &pages);
}

// Puts a material at an id the caller chooses: `add_material` appends it, then the entry moves to
// `id`. With 3 entries and id 5 the list grows to 6, the new one lands at 6, is copied to 5 and
// popped. Ids skipped over keep program 0, which the quad builder does not draw.
std::expected<void, std::string> Renderer::set_material(std::uint32_t id, std::string_view fragment_source,
                                                        bool shows_second) {
    ensure(id > 0, "material ids start at 1");
    ++impl_->look;
    auto& mats = impl_->materials;
    if (mats.size() <= id) mats.resize(id + 1);
    if (mats[id].program) glDeleteProgram(mats[id].program);
    // Cleared before linking, so a source that fails leaves an empty slot rather than the name of
    // a deleted program.
    mats[id] = {};
    auto made = add_material(fragment_source);
    if (!made) return std::unexpected(made.error());
    mats[id] = mats[*made];
    mats[id].shows_second = shows_second;
    mats.pop_back();
    return {};
}

std::expected<std::uint32_t, std::string> Renderer::add_material(std::string_view fragment_source) {
    auto program = link(shaders::material_vertex, fragment_source);
    if (!program) return std::unexpected(program.error());
    ++impl_->look;
    Material mat;
    mat.program = *program;
    // A uniform the source lacks gives location -1, and GL ignores values set there, so a material
    // may leave out the ones it does not need.
    mat.rect = glGetUniformLocation(mat.program, "u_rect");
    mat.xform = glGetUniformLocation(mat.program, "u_xform");
    mat.xt = glGetUniformLocation(mat.program, "u_xt");
    mat.size = glGetUniformLocation(mat.program, "u_size");
    mat.flip = glGetUniformLocation(mat.program, "u_flip");
    mat.value = glGetUniformLocation(mat.program, "value");
    mat.node_size = glGetUniformLocation(mat.program, "node_size");
    glUseProgram(mat.program);
    glUniform1i(glGetUniformLocation(mat.program, "first"), 0);
    glUniform1i(glGetUniformLocation(mat.program, "second"), 1);
    impl_->materials.push_back(mat);
    return static_cast<std::uint32_t>(impl_->materials.size() - 1);
}

}  // namespace engine::render
