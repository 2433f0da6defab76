#pragma once
// What a frame is recorded as: quads (one instance each) in batches, drawn in order.

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render.hpp"

namespace engine::render {

enum Kind : int { KindBox = 0, KindImage = 1, KindShadow = 2, KindSolid = 3, KindOpaque = 4 };
constexpr int kKinds = 4;  // programs; opaque solids use the solid one with blending off
constexpr int kSingle = kKinds;  // the program of images with a texture of their own
// Each program comes twice: testing the clip per pixel, and without the test for quads that lie
// inside their clip (a pixel test stops a software rasteriser's fast paths for opaque quads).
constexpr std::size_t kPrograms = 2 * (kKinds + 1);
inline std::size_t program_index(int kind, bool single, bool clipped) {
    const int k = single ? kSingle : kind == KindOpaque ? KindSolid : kind;
    return static_cast<std::size_t>(k) + (clipped ? kKinds + 1 : 0);
}

// One quad; every field is a vec4 attribute of the instanced draw.
struct Instance {
    float rect[4];     // quad in the node frame: x, y, w, h
    float xform[4];    // a, b, c, d
    float xt[4];       // tx, ty, kind, page (-1: the bound standalone texture)
    float clip[4];     // min x, min y, max x, max y (target px)
    float fill[4];     // premultiplied linear colour / image tint (straight)
    float p0[4];       // box: border left, top, right, bottom | image: texel rect | shadow: shape centre, half size
    float radii[4];    // top left, top right, bottom right, bottom left | atlas image: stored texels, min x, y, max x, y
    float top[4], right[4], bottom[4], left[4];  // box border colours, premultiplied linear | atlas image: top.xy the
                                                 // shift from the room to where its texels are stored
    float p1[4];       // image: tile size x, y, tiled x, tiled y | shadow: blur
};
constexpr int kAttributes = static_cast<int>(sizeof(Instance) / (4 * sizeof(float)));
static_assert(kAttributes <= 16);

// A material's one draw, with its uniforms.
struct MaterialDraw {
    std::size_t material = 0;
    float rect[4], xform[4], xt[2], node_size[2];
    float value = 0.0f;
    GLuint first = 0, second = 0;
    bool scissor = false;
    GLint sx = 0, sy = 0, sw = 0, sh = 0;
    // Shows the second image, opaque, over the whole target: drawn as a copy of it, and
    // what lies under it is not drawn.
    bool replaces = false;
    GLuint second_fb = 0;
    std::uint32_t second_image = 0;
};
struct Batch {
    int kind = KindBox;
    GLuint single = 0;      // the standalone texture of a single-image batch
    bool live = false;      // reads a render target or runs a material: differs from frame to frame
    bool clipped = false;   // some quad reaches past its clip, which is then tested per pixel
    std::size_t first = 0, count = 0;
    std::optional<MaterialDraw> material;
};
struct Stream {
    std::vector<Instance> instances;
    std::vector<Batch> batches;
    void clear() {
        instances.clear();
        batches.clear();
    }
};
// A place in a stream: before instance `offset` of batch `batch`.
struct Cursor {
    std::size_t batch = 0, offset = 0, quads = 0;
};

using Rect = PixelRect;

inline bool same_batch(const Batch& x, const Batch& y) {
    return x.kind == y.kind && x.single == y.single && x.clipped == y.clipped;
}

// Into `out`, the quads of `s` below instance `top` that `keep`, in order.
template <class Keep>
void pick(const Stream& s, std::size_t top, Keep keep, Stream& out) {
    out.clear();
    for (const Batch& b : s.batches)
        for (std::size_t i = b.first; i < b.first + b.count && i < top; ++i) {
            if (!keep(i)) continue;
            if (out.batches.empty() || !same_batch(out.batches.back(), b)) {
                Batch part = b;
                part.first = out.instances.size();
                part.count = 0;
                out.batches.push_back(part);
            }
            out.instances.push_back(s.instances[i]);
            ++out.batches.back().count;
        }
}

}  // namespace engine::render
