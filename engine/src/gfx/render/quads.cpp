/*
 * Turns a laid-out UI frame into a list of quad instances and the batches that draw them. `build`
 * walks the frame's stack in order and hands each visible node of the target to
 * `QuadBuilder::node`, which records its shadow, box, image, text, material and outline, later
 * ones over earlier ones. Quads go through `push`, which drops those out of sight, closes the open
 * batch when the kind or clipping changes, and keeps `areas`, `boxes` and `shaped` in step with
 * the instances. Text layouts are cached between frames in `texts`, and `finish` must run last to
 * close the final batch.
 */
#include "gfx/render/impl.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/check.hpp"

namespace engine::render {

namespace {

// A channel decoded from sRGB, remembered by its bits: a frame decodes the same few colours
// for every quad that shows them. An entry of zeros holds the decode of 0.
float decoded(float c) {
    struct Entry {
        std::uint32_t bits = 0;
        float value = 0.0f;
    };
    // One table per thread, so no lock is needed.
    thread_local std::array<Entry, 256> known{};
    const auto bits = std::bit_cast<std::uint32_t>(c);
    // The top 8 bits of the wrapped product pick one of 256 entries: 1.0 has bits 0x3F800000 and
    // lands in entry 103. Two values that share an entry just replace each other, since the full
    // bits are compared before the value is used.
    Entry& e = known[(bits * 0x9E3779B1u) >> 24];
    if (e.bits != bits) e = {bits, srgb_to_linear(c)};
    return e.value;
}

void put(float (&dst)[4], const std::array<float, 4>& v) { std::copy(v.begin(), v.end(), dst); }
void put(float (&dst)[4], float a, float b, float c, float d) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
}

// The store of an atlas picture, where its quad reads it.
void put_store(Instance& q, const Store& store) {
    // An atlas picture has no corners or borders of its own, so its quad carries the store in the
    // fields a box uses for those. A standalone picture leaves them zero.
    put(q.radii, static_cast<float>(store.x0), static_cast<float>(store.y0), static_cast<float>(store.x1),
        static_cast<float>(store.y1));
    put(q.top, static_cast<float>(store.dx), static_cast<float>(store.dy), 0, 0);
}

}  // namespace

// Alpha is clamped but not decoded, and premultiplying comes after decoding, as blending in linear
// light needs. White at alpha 0.5 becomes 0.5 in all four channels when premultiplied, and 1, 1,
// 1, 0.5 when not.
std::array<float, 4> linear(ui::Color c, bool premultiply) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    std::array<float, 4> out{decoded(std::clamp(c.r, 0.0f, 1.0f)), decoded(std::clamp(c.g, 0.0f, 1.0f)),
                             decoded(std::clamp(c.b, 0.0f, 1.0f)), a};
    if (premultiply)
        for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] *= a;
    return out;
}

// The key is the raw bytes of what the layout is keyed on: width, scale, line height, wrapping,
// and each span's font, size and text. Colour is left out, so recoloured text reuses its layout,
// and `text` reads colours from the spans instead. A new input to the layout must be added to the
// key too.
const text::Laid& Renderer::Impl::laid_text(const ui::Text& t, float width, float scale) {
    key.clear();
    auto raw = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    raw(width);
    raw(scale);
    raw(t.line_height);
    key += t.wrap ? '1' : '0';
    for (const auto& span : t.spans) {
        raw(span.font.index);
        raw(span.size);
        // The length goes before the text so that neighbouring spans cannot run together: "ab",
        // "c" and "a", "bc" get different keys.
        raw(span.text.size());
        key += span.text;
    }
    auto [it, fresh] = texts.try_emplace(key);
    if (fresh) it->second.laid = fonts.lay_out(t, width, scale);
    // Marked before the purge below, so the entry about to be returned can never be erased by it.
    it->second.used = frame_number;
    if (texts.size() > 8192) {
        // Forget the texts not drawn in the last frames.
        std::erase_if(texts, [&](const auto& kv) { return kv.second.used + 2 < frame_number; });
    }
    return it->second.laid;
}

// Swaps rather than copies, so a second call with the same `built` puts everything back. The four
// lists must move together: `areas`, `boxes` and `shaped` have one entry per quad, and `shaped`
// holds ranges into `shapes`.
void Renderer::Impl::trade_boxes(Built& built) {
    std::swap(areas, built.areas);
    std::swap(boxes, built.boxes);
    std::swap(shaped, built.shaped);
    std::swap(shapes, built.shapes);
}


namespace {

// Where a node's quads start from: its frame, half size and scale, and the quad all of them share.
struct NodeQuads {
    // References into the frame, valid only while `node` runs.
    const ui::Placed& p;
    const ui::Element& e;
    const ui::ComputedNode& c;
    // Half sizes, because a node's own frame has its origin at the centre: the node spans -hw to
    // hw and -hh to hh.
    float hw = 0.0f, hh = 0.0f, scale = 1.0f;
    Instance base{};
};

}  // namespace

// Records a frame's nodes as quads, one element kind of a node at a time, into the renderer's
// stream, with where each quad may draw.
class Renderer::Impl::QuadBuilder {
public:
    // Clears the renderer's stream and its side lists, so making a builder discards what the
    // previous build recorded there.
    QuadBuilder(Renderer::Impl& m, std::optional<ImageHandle> into, int w, int h, bool flip)
        : m_(m), out_(m.stream.instances), batches_(m.stream.batches), into_(into), w_(w), h_(h), flip_(flip),
          cull_{0, 0, static_cast<float>(w), static_cast<float>(h)} {
        m.stream.clear();
        m.areas.clear();
        m.boxes.clear();
        m.shaped.clear();
        m.shapes.clear();
    }

    // The order of the calls is the paint order: the shadow lies under the box and the outline
    // over everything else. A node is skipped only when both sides are empty, so one with a single
    // zero side still goes on.
    void node(const ui::Placed& p, const ui::Element& e) {
        const ui::ComputedNode& c = p.computed;
        if (c.size.x <= 0.0f && c.size.y <= 0.0f) return;
        if (p.clip && (p.clip->width() <= 0.0f || p.clip->height() <= 0.0f)) return;
        NodeQuads n{p, e, c, c.size.x * 0.5f, c.size.y * 0.5f, 1.0f / c.inverse_scale_factor, {}};
        put(n.base.xform, p.global.a, p.global.b, p.global.c, p.global.d);
        put(n.base.xt, p.global.tx, p.global.ty, 0, 0);
        // A node without a clip gets limits of 1e30 either way, so `push` can compare against a
        // clip without a special case.
        if (p.clip) put(n.base.clip, p.clip->min_x, p.clip->min_y, p.clip->max_x, p.clip->max_y);
        else put(n.base.clip, -1e30f, -1e30f, 1e30f, 1e30f);
        if (e.shadow && e.shadow->color.a > 0.0f) shadow(n);
        box(n);
        if (e.image && e.image->image.id > 0 && e.image->image.id < m_.images.size() && e.image->tint.a > 0.0f) image(n);
        if (e.text && !e.text->spans.empty()) text(n);
        // Program 0 marks an id that was reserved or whose source failed to link, and such a
        // material draws nothing.
        if (e.material && e.material->material > 0 && e.material->material < m_.materials.size() &&
            m_.materials[e.material->material].program)
            material(n);
        if (e.outline && e.outline->width > 0.0f && e.outline->color.a > 0.0f) outline(n);
    }

    void finish() { flush(); }

private:
    // Closes the quads recorded since the last batch, and does nothing when there are none. The
    // first quad's kind stands for the whole run, because `push` closes the run before a different
    // kind joins it.
    void flush() {
        if (out_.size() == batched_) return;
        Batch batch;
        batch.kind = static_cast<int>(out_[batched_].xt[2]);
        batch.single = single_batch_ ? bound_single_ : 0;
        batch.live = single_batch_ && single_live_;
        batch.clipped = clipped_;
        batch.first = batched_;
        batch.count = out_.size() - batched_;
        batches_.push_back(batch);
        batched_ = out_.size();
    }

    // Quads that land wholly outside the target or their clip are dropped here.
    void push(const Instance& q) {
        // The corners are moved into target pixels and their bounding box is what gets tested. For
        // a turned node that box is larger than the quad, so a quad just out of sight may be kept,
        // but a visible one is not dropped.
        const float xs[4] = {q.rect[0], q.rect[0] + q.rect[2], q.rect[0], q.rect[0] + q.rect[2]};
        const float ys[4] = {q.rect[1], q.rect[1], q.rect[1] + q.rect[3], q.rect[1] + q.rect[3]};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int k = 0; k < 4; ++k) {
            const float x = q.xform[0] * xs[k] + q.xform[2] * ys[k] + q.xt[0];
            const float y = q.xform[1] * xs[k] + q.xform[3] * ys[k] + q.xt[1];
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        const float cx0 = std::max(cull_.min_x, q.clip[0]), cy0 = std::max(cull_.min_y, q.clip[1]);
        const float cx1 = std::min(cull_.max_x, q.clip[2]), cy1 = std::min(cull_.max_y, q.clip[3]);
        if (x1 <= cx0 || x0 >= cx1 || y1 <= cy0 || y0 >= cy1) return;
        // Only a quad that reaches past its own clip needs the clipped program: with a clip ending
        // at 40, one from 10 to 50 is cut and one from 10 to 40 is not. Leaving the target alone
        // does not count, as the viewport handles that.
        const bool cut = x0 < q.clip[0] || y0 < q.clip[1] || x1 > q.clip[2] || y1 > q.clip[3];
        // Must come before `clipped_` changes, since `flush` stores the old value in the batch it
        // closes.
        if (out_.size() > batched_ && (out_.back().xt[2] != q.xt[2] || cut != clipped_)) flush();
        clipped_ = cut;
        out_.push_back(q);
        // An opaque colour costs about what copying it back would: it does not count.
        const float blended = (std::min(x1, cx1) - std::max(x0, cx0)) * (std::min(y1, cy1) - std::max(y0, cy0));
        m_.areas.push_back(static_cast<int>(q.xt[2]) == KindOpaque ? 0.0f : blended);
        m_.boxes.push_back({std::max(x0, cx0), std::max(y0, cy0), std::min(x1, cx1), std::min(y1, cy1)});
        // Adds an entry for every quad kept, so these lists share the instances' indices. The
        // empty range says the quad has no finer parts; `cells` replaces it for some pictures.
        m_.shaped.emplace_back(0, 0);
    }

    // The part of `q` from (a0, b0) to (a1, b1) in the node's frame, when it has an area.
    void strip(const Instance& q, float a0, float b0, float a1, float b1) {
        if (a1 <= a0 || b1 <= b0) return;
        // Only the rectangle changes: the part keeps the half sizes and radii of the whole shape,
        // so its edges and corners are still worked out from the full box.
        Instance part = q;
        put(part.rect, a0, b0, a1 - a0, b1 - b0);
        push(part);
    }

    // A box as its ring of border and rounded corners, shaped by distance, plus its plain
    // inside as one solid quad (left out when the box has no fill).
    void emit_box(Instance q, float hw, float hh, float bl, float bt, float br, float bb, bool filled) {
        put(q.p1, hw, hh, 0, 0);
        const float* rad = q.radii;
        // The largest inner corner radius, each being the outer radius less the thicker of the two
        // borders that meet there. Moving the inside in by this much on all sides keeps it clear
        // of every curve.
        const float rr = std::max({std::max(0.0f, rad[0] - std::max(bl, bt)), std::max(0.0f, rad[1] - std::max(br, bt)),
                                   std::max(0.0f, rad[2] - std::max(br, bb)), std::max(0.0f, rad[3] - std::max(bl, bb))});
        // With half sizes 50 and 20, borders of 2 and radii of 10, `rr` is 8 and the inside runs
        // from -40 to 40 and -10 to 10. The ring is then two strips of 100 by 10 and two of 10 by
        // 20.
        const float x0 = -hw + bl + rr, x1 = hw - br - rr, y0 = -hh + bt + rr, y1 = hh - bb - rr;
        // Small boxes stay one quad; the parts share their edges exactly, so no seam shows.
        if (x1 - x0 < 8.0f || y1 - y0 < 8.0f) {
            put(q.rect, -hw, -hh, 2 * hw, 2 * hh);
            push(q);
            return;
        }
        strip(q, -hw, -hh, hw, y0);
        strip(q, -hw, y1, hw, hh);
        strip(q, -hw, y0, x0, y1);
        strip(q, x1, y0, hw, y1);
        if (filled) {
            Instance solid = q;
            // A fill of full alpha gets its own kind, since it needs no blending and `push` counts
            // no area for it.
            solid.xt[2] = q.fill[3] >= 1.0f ? KindOpaque : KindSolid;
            put(solid.rect, x0, y0, x1 - x0, y1 - y0);
            push(solid);
        }
    }

    void shadow(const NodeQuads& n) {
        const auto& s = *n.e.shadow;
        const ui::BorderRadius& r = n.c.radius;
        const float hw = n.hw, hh = n.hh, scale = n.scale;
        Instance q = n.base;
        const float spread = s.spread * scale, blur = std::max(0.0f, s.blur * scale);
        const float sx = s.x_offset * scale, sy = s.y_offset * scale;
        // A strongly negative spread would turn the shadow inside out, so its half sizes stop at
        // zero.
        const float shw = std::max(0.0f, hw + spread), shh = std::max(0.0f, hh + spread);
        const float pad = blur;
        q.xt[2] = KindShadow;
        put(q.fill, linear(s.color, true));
        put(q.p0, sx, sy, shw, shh);
        // Square corners stay square whatever the spread. A radius of 8 becomes 12 with a spread
        // of 4, and 0 with a spread of -10.
        auto grow = [&](float v) { return v > 0.0f ? std::max(0.0f, v + spread) : 0.0f; };
        put(q.radii, grow(r.top_left), grow(r.top_right), grow(r.bottom_right), grow(r.bottom_left));
        q.p1[0] = blur;
        // An opaque fill hides the shadow inside the border: the shadow is drawn as the
        // strips around that area, keeping the rounded corners in them.
        const auto& bw = n.c.border;
        const bool opaque = n.e.background && n.e.background->color.a >= 1.0f;
        // The area inside the border, which the background covers. It hides the shadow only when
        // the background is opaque and the borders leave some room.
        const float fx0 = -hw + bw.left, fx1 = hw - bw.right, fy0 = -hh + bw.top, fy1 = hh - bw.bottom;
        const bool hides = opaque && fx1 > fx0 && fy1 > fy0;
        const float ir_tl = std::max(0.0f, r.top_left - std::max(bw.left, bw.top));
        const float ir_tr = std::max(0.0f, r.top_right - std::max(bw.right, bw.top));
        const float ir_br = std::max(0.0f, r.bottom_right - std::max(bw.right, bw.bottom));
        const float ir_bl = std::max(0.0f, r.bottom_left - std::max(bw.left, bw.bottom));
        if (hides) {
            // Passes the hidden area as half size, centre and corner radii, in fields a box uses
            // for border colours. When nothing is hidden they keep the zeros of the base quad.
            put(q.top, (fx1 - fx0) * 0.5f, (fy1 - fy0) * 0.5f, (fx0 + fx1) * 0.5f, (fy0 + fy1) * 0.5f);
            put(q.right, ir_tl, ir_tr, ir_br, ir_bl);
        }
        const float x0 = sx - shw - pad, x1 = sx + shw + pad, y0 = sy - shh - pad, y1 = sy + shh + pad;
        const float rr = std::max({ir_tl, ir_tr, ir_br, ir_bl});
        // Moved in by the largest inner radius, this rectangle lies wholly under the rounded fill,
        // so leaving it out cannot show at a corner.
        const float ix0 = fx0 + rr, ix1 = fx1 - rr, iy0 = fy0 + rr, iy1 = fy1 - rr;
        // Falls back to one quad unless the hole lies strictly inside the shadow. A node of half
        // size 50 with radii of 10, no border and a blur of 8 has a hole from -40 to 40 in a
        // shadow from -58 to 58, giving strips of 116 by 18 and 18 by 80. Shifted right by 100,
        // the shadow starts at 42 and stays whole.
        if (!hides || ix1 <= ix0 || iy1 <= iy0 || ix0 <= x0 || ix1 >= x1 || iy0 <= y0 || iy1 >= y1) {
            strip(q, x0, y0, x1, y1);
        } else {
            strip(q, x0, y0, x1, iy0);
            strip(q, x0, iy1, x1, y1);
            strip(q, x0, iy0, ix0, iy1);
            strip(q, ix1, iy0, x1, iy1);
        }
    }

    // The background and border.
    void box(const NodeQuads& n) {
        const ui::Element& e = n.e;
        const bool has_fill = e.background && e.background->color.a > 0.0f;
        const auto& b = n.c.border;
        const bool has_border = e.border_color && (b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0);
        if (!has_fill && !has_border) return;
        const ui::BorderRadius& r = n.c.radius;
        Instance q = n.base;
        q.xt[2] = KindBox;
        // A box with only a border gets a clear fill, and passing `has_fill` on to `emit_box`
        // leaves its inside out altogether.
        put(q.fill, has_fill ? linear(e.background->color, true) : std::array<float, 4>{0, 0, 0, 0});
        put(q.p0, b.left, b.top, b.right, b.bottom);
        put(q.radii, r.top_left, r.top_right, r.bottom_right, r.bottom_left);
        if (e.border_color) {
            put(q.top, linear(e.border_color->top, true));
            put(q.right, linear(e.border_color->right, true));
            put(q.bottom, linear(e.border_color->bottom, true));
            put(q.left, linear(e.border_color->left, true));
        }
        emit_box(q, n.hw, n.hh, b.left, b.top, b.right, b.bottom, has_fill);
    }

    void image(const NodeQuads& n) {
        const ui::ImageNode& node = *n.e.image;
        const GpuImage& img = m_.images[node.image.id];
        const auto& crop = node.source;
        // A crop that misses the picture entirely draws nothing. It is tested against the
        // picture's own size, before any place in the atlas is added.
        const bool drawn = !crop || (std::min(crop->max_x, float(img.slot.w)) > std::max(crop->min_x, 0.0f) &&
                                     std::min(crop->max_y, float(img.slot.h)) > std::max(crop->min_y, 0.0f));
        if (!img.live || img.slot.w <= 0 || img.slot.h <= 0 || !drawn) return;
        const ui::Placed& p = n.p;
        // A negative page means the picture has a texture of its own rather than a place in the
        // atlas.
        const bool single = img.slot.page < 0;
        if (single) {
            // Atlas and standalone pictures share `KindImage`, so `push` cannot tell them apart.
            // The flush here and the one after the quad keep each standalone picture in a batch of
            // its own, with its texture.
            flush();
            single_batch_ = true;
            bound_single_ = img.texture;
            single_live_ = img.target;
        }
        Instance q = n.base;
        put(q.rect, -n.hw, -n.hh, n.c.size.x, n.c.size.y);
        put(q.xt, p.global.tx, p.global.ty, KindImage, static_cast<float>(single ? -1 : img.store.layer));
        if (!single) put_store(q, img.store);
        put(q.fill, linear(node.tint, false));
        if (const auto& src = node.source) {
            // Clamped to the image, so a crop never reads a neighbour in the atlas.
            const float w = static_cast<float>(img.slot.w), h = static_cast<float>(img.slot.h);
            const float x0 = std::clamp(src->min_x, 0.0f, w), y0 = std::clamp(src->min_y, 0.0f, h);
            // For a picture 64 wide, a crop from 50 to 80 reads from 50 to 64, a width of 14. The
            // lower limit of `x0` keeps a reversed crop from giving a negative width.
            const float x1 = std::clamp(src->max_x, x0, w), y1 = std::clamp(src->max_y, y0, h);
            put(q.p0, static_cast<float>(img.slot.x) + x0, static_cast<float>(img.slot.y) + y0, x1 - x0, y1 - y0);
        } else {
            put(q.p0, static_cast<float>(img.slot.x), static_cast<float>(img.slot.y), static_cast<float>(img.slot.w),
                static_cast<float>(img.slot.h));
        }
        if (node.mode == ui::ImageMode::Tiled) {
            // The floor keeps a zero or negative tile scale from making tiles of no size. A
            // picture 16 wide at tile scale 2 and node scale 1.5 repeats every 48 units.
            const float ts = std::max(node.tile_scale, 1e-3f) * n.scale;
            put(q.p1, static_cast<float>(img.slot.w) * ts, static_cast<float>(img.slot.h) * ts, node.tile_x ? 1.0f : 0.0f,
                node.tile_y ? 1.0f : 0.0f);
        }
        // `push` may drop the quad, and `cells` writes to the last entries of the side lists, so
        // the count shows whether those entries belong to this picture.
        const std::size_t before = out_.size();
        push(q);
        // `cells` maps corners by scale and offset alone and expects minimum and maximum to keep
        // their order, so turned, skewed and mirrored nodes are left out.
        const bool upright = p.global.a > 0.0f && p.global.d > 0.0f && p.global.b == 0.0f && p.global.c == 0.0f;
        if (out_.size() > before && img.cells_kept && !node.source && node.mode != ui::ImageMode::Tiled && upright)
            cells(n, img);
        if (single) {
            flush();
            single_batch_ = false;
        }
    }

    // The runs of cells of the picture just pushed that draw, each a texel wider on every side
    // than its texels, in target pixels, within the quad's box.
    void cells(const NodeQuads& n, const GpuImage& img) {
        const auto& g = n.p.global;
        const float hw = n.hw, hh = n.hh;
        // Node units per texel: a picture 100 wide shown 200 wide gives 2, so the one-texel margin
        // becomes 2 units.
        const float tw = n.c.size.x / static_cast<float>(img.slot.w), th = n.c.size.y / static_cast<float>(img.slot.h);
        const auto box = m_.boxes.back();
        const auto first = static_cast<std::uint32_t>(m_.shapes.size());
        for (const GpuImage::CellRun& run : img.cell_runs) {
            const float lx0 = -hw + (static_cast<float>(run.first * kCell) - 1.0f) * tw;
            // `run.end` is one past the last cell. A picture whose size is no multiple of `kCell`
            // has a short last cell, so the end stops at the picture's real edge before the margin
            // is added.
            const float lx1 = -hw + (static_cast<float>(std::min(run.end * kCell, img.slot.w)) + 1.0f) * tw;
            const float ly0 = -hh + (static_cast<float>(run.row * kCell) - 1.0f) * th;
            const float ly1 = -hh + (static_cast<float>(std::min((run.row + 1) * kCell, img.slot.h)) + 1.0f) * th;
            const std::array<float, 4> part{std::max(box[0], g.a * lx0 + g.tx), std::max(box[1], g.d * ly0 + g.ty),
                                            std::min(box[2], g.a * lx1 + g.tx), std::min(box[3], g.d * ly1 + g.ty)};
            if (part[2] > part[0] && part[3] > part[1]) m_.shapes.push_back(part);
        }
        const auto count = static_cast<std::uint32_t>(m_.shapes.size()) - first;
        // A picture that draws nowhere keeps one empty box, so that it changes nothing.
        if (count == 0) m_.shapes.push_back({box[0], box[1], box[0], box[1]});
        // Stores where the parts start and how many there are, for the quad `push` has just added.
        // The count is at least 1 to match the empty box put in when no run draws.
        m_.shaped.back() = {first, std::max<std::uint32_t>(count, 1)};
    }

    void text(const NodeQuads& n) {
        const ui::Placed& p = n.p;
        const ui::Element& e = n.e;
        const auto& b = n.c.border;
        const float content_w = n.c.size.x - b.left - b.right - n.c.padding.left - n.c.padding.right;
        // The width is half a unit more than the content box, so a line that is wider only by a
        // rounding error still fits. Taking the maximum first keeps borders and padding larger
        // than the node from giving a negative width.
        const text::Laid& laid = m_.laid_text(*e.text, std::max(content_w, 0.0f) + 0.5f, n.scale);
        const float ox = -n.hw + b.left + n.c.padding.left, oy = -n.hh + b.top + n.c.padding.top;
        // A glyph's texels land on whole target pixels: its pen is rounded where it falls
        // in the target, not in the node's frame, whose centre may lie between pixels
        // (nearest sampling at pixel edges would drop or double columns). A turned node
        // rounds in its own frame.
        const bool upright = p.global.b == 0.0f && p.global.c == 0.0f && p.global.a != 0.0f && p.global.d != 0.0f;
        auto pen = [&](float x, float y) -> std::pair<float, float> {
            if (!upright) return {std::round(x), std::round(y)};
            // Rounds in the target, then goes back to the node's frame. With a scale of 1 and an
            // offset of 100.5, an x of 10.2 falls at 110.7, rounds to 111 and returns as 10.5. The
            // zero checks in `upright` guard this division.
            return {(std::round(p.global.a * x + p.global.tx) - p.global.tx) / p.global.a,
                    (std::round(p.global.d * y + p.global.ty) - p.global.ty) / p.global.d};
        };
        // `only` gives every glyph one colour, as the shadow needs; null takes each glyph's colour
        // from its span. Both passes use the same layout.
        auto emit = [&](float dx, float dy, const ui::Color* only) {
            for (const auto& g : laid.glyphs) {
                const ui::Color color = only ? *only : e.text->spans[g.span].color;
                if (color.a <= 0.0f) continue;
                const GlyphSlot& gs = m_.glyph(g.font, g.size, g.index);
                // A glyph without texels, such as a space, needs no quad.
                if (gs.slot.w == 0) continue;
                Instance q = n.base;
                const auto [px, py] = pen(ox + g.x + dx, oy + g.y + dy);
                const float gx = px + static_cast<float>(gs.left);
                // `top` counts upwards from the baseline while y grows downwards, hence the
                // subtraction.
                const float gy = py - static_cast<float>(gs.top);
                put(q.rect, gx, gy, static_cast<float>(gs.slot.w), static_cast<float>(gs.slot.h));
                put(q.xt, p.global.tx, p.global.ty, KindImage, static_cast<float>(gs.store.layer));
                put_store(q, gs.store);
                put(q.fill, linear(color, false));
                put(q.p0, static_cast<float>(gs.slot.x), static_cast<float>(gs.slot.y), static_cast<float>(gs.slot.w),
                    static_cast<float>(gs.slot.h));
                push(q);
            }
        };
        // The shadow's glyphs are recorded first, so the text itself lies over them.
        if (e.text_shadow) emit(e.text_shadow->x_offset * n.scale, e.text_shadow->y_offset * n.scale, &e.text_shadow->color);
        emit(0, 0, nullptr);
    }

    void material(const NodeQuads& n) {
        const ui::Placed& p = n.p;
        const ui::MaterialNode& node = *n.e.material;
        const float w = static_cast<float>(w_), h = static_cast<float>(h_);
        // Quads recorded so far must be drawn before the material, so their batch is closed first.
        // The material then gets a batch that adds no instances, and `batched_` stays where it is.
        flush();
        MaterialDraw mat;
        mat.material = node.material;
        put(mat.rect, -n.hw, -n.hh, n.c.size.x, n.c.size.y);
        put(mat.xform, p.global.a, p.global.b, p.global.c, p.global.d);
        mat.xt[0] = p.global.tx;
        mat.xt[1] = p.global.ty;
        mat.node_size[0] = n.c.size.x;
        mat.node_size[1] = n.c.size.y;
        mat.value = node.value;
        auto texture = [&](ui::ImageId image) -> GLuint {
            // Id 0 and ids past the end give texture 0, so a material may leave either picture
            // unset.
            return image.id > 0 && image.id < m_.images.size() ? m_.images[image.id].texture : 0;
        };
        mat.first = texture(node.first);
        mat.second = texture(node.second);
        // At a value of 1 or more such a material shows just its second picture. `replaces` is set
        // when that picture could stand for the whole target: an opaque render target of the same
        // size, placed unscaled, covering it exactly, unclipped, and not the image being drawn
        // into.
        if (m_.materials[mat.material].shows_second && mat.value >= 1.0f && node.second.id < m_.images.size()) {
            // Placed as the vertex shader places it: the node's corners on the target's.
            const GpuImage& shown = m_.images[node.second.id];
            const bool upright = p.global.a == 1.0f && p.global.b == 0.0f && p.global.c == 0.0f && p.global.d == 1.0f;
            // Compared exactly, with no tolerance. In a target of 800 by 600, a node of that size
            // centred at 400, 300 starts at -400 + 400 = 0 and ends at 800, so it passes; half a
            // pixel off, it does not.
            const bool whole = mat.rect[0] + mat.xt[0] == 0.0f && mat.rect[1] + mat.xt[1] == 0.0f &&
                               mat.rect[0] + mat.rect[2] + mat.xt[0] == w && mat.rect[1] + mat.rect[3] + mat.xt[1] == h;
            const bool unclipped =
                !p.clip || (p.clip->min_x <= 0.0f && p.clip->min_y <= 0.0f && p.clip->max_x >= w && p.clip->max_y >= h);
            mat.replaces = shown.target && shown.opaque && shown.slot.w == w_ && shown.slot.h == h_ && upright && whole &&
                           unclipped && !(into_ && into_->id == node.second.id);
            mat.second_fb = shown.framebuffer;
            mat.second_image = node.second.id;
        }
        if (p.clip) {
            mat.scissor = true;
            // Rounded outwards, so pixels the clip covers in part are kept: a clip from 10.4 to
            // 20.2 becomes 10 to 21, a width of 11.
            const GLint x0 = static_cast<GLint>(std::floor(std::max(p.clip->min_x, 0.0f)));
            const GLint y0 = static_cast<GLint>(std::floor(std::max(p.clip->min_y, 0.0f)));
            const GLint x1 = static_cast<GLint>(std::ceil(std::min(p.clip->max_x, w)));
            const GLint y1 = static_cast<GLint>(std::ceil(std::min(p.clip->max_y, h)));
            mat.sx = x0;
            // When the target is flipped, rows count from the other edge: with a height of 600, a
            // clip from 100 to 150 starts at 600 - 150 = 450.
            mat.sy = flip_ ? h_ - y1 : y0;
            // A clip wholly outside the target would give a negative size, which `glScissor`
            // rejects, so it becomes zero and nothing draws.
            mat.sw = std::max(0, x1 - x0);
            mat.sh = std::max(0, y1 - y0);
        }
        Batch batch;
        batch.live = true;
        batch.first = out_.size();
        batch.material = mat;
        batches_.push_back(batch);
    }

    // An outline is a box with no fill whose border is the outline, drawn around the node. With a
    // half width of 50, an offset of 2 and a width of 3, the ring runs from 52 to 55, and a radius
    // of 8 grows to 13 while square corners stay square.
    void outline(const NodeQuads& n) {
        const auto& o = *n.e.outline;
        const ui::BorderRadius& r = n.c.radius;
        const float ow = o.width * n.scale, off = o.offset * n.scale;
        const float ehw = n.hw + off + ow, ehh = n.hh + off + ow;
        Instance q = n.base;
        q.xt[2] = KindBox;
        put(q.fill, 0, 0, 0, 0);
        put(q.p0, ow, ow, ow, ow);
        auto grow = [&](float v) { return v > 0.0f ? v + off + ow : 0.0f; };
        put(q.radii, grow(r.top_left), grow(r.top_right), grow(r.bottom_right), grow(r.bottom_left));
        const auto oc = linear(o.color, true);
        put(q.top, oc);
        put(q.right, oc);
        put(q.bottom, oc);
        put(q.left, oc);
        emit_box(q, ehw, ehh, ow, ow, ow, ow, false);
    }

    Renderer::Impl& m_;
    std::vector<Instance>& out_;
    std::vector<Batch>& batches_;
    std::optional<ImageHandle> into_;
    int w_, h_;
    bool flip_;
    GLuint bound_single_ = 0;  // the standalone texture of a single-image batch
    bool single_batch_ = false;
    bool single_live_ = false;  // that texture is a render target
    std::size_t batched_ = 0;   // instances already closed into batches
    bool clipped_ = false;      // the open batch tests its clip per pixel
    ui::Rect cull_;
};

// `frame.placed` and `elements` share the same ids, and the stack's order becomes the drawing
// order. Nodes that are hidden or belong to another target are passed over, so each target needs
// its own build.
void Renderer::Impl::build(const ui::Frame& frame, std::span<const ui::Element> elements, std::uint32_t ui_target,
                           std::optional<ImageHandle> into, int w, int h, bool flip) {
    QuadBuilder quads(*this, into, w, h, flip);
    for (const std::uint32_t id : frame.stack) {
        const ui::Placed& p = frame.placed[id];
        if (p.visible && p.target == ui_target) quads.node(p, elements[id]);
    }
    quads.finish();
}

}  // namespace engine::render
