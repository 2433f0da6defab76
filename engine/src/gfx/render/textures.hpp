#pragma once
// GL textures and copies the renderer's parts share.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace engine::render {

// Makes `texture` (a new one when 0) an sRGB picture of that size, read texel for texel;
// `rgba` may be null, its texels then undefined.
void make_texture(GLuint& texture, int w, int h, const std::uint8_t* rgba, GLint wrap = GL_CLAMP_TO_EDGE);
// Copies `src` of framebuffer `from` onto `dst` of `to` byte for byte, no sRGB conversion (scaled
// by `filter` where the two differ in size).
void blit_plain(GLuint from, GLuint to, std::array<GLint, 4> src, std::array<GLint, 4> dst, GLenum filter = GL_NEAREST);
// A texture of `depth` square pages, as the atlas keeps them; left bound.
GLuint make_pages(int side, int depth);
// A framebuffer (a new one when 0) drawing into `texture`; `what` names it when incomplete.
void attach_framebuffer(GLuint& framebuffer, GLuint texture, const char* what);

}  // namespace engine::render
