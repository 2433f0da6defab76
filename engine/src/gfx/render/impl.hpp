#pragma once
// The renderer's state, shared by its parts (one file a concern, beside this one):
//   programs.cpp      programs and materials, their warm-up
//   atlas.cpp         the atlas, images and glyphs
//   quads.cpp         the quad builder: a UI frame's elements as a stream of batches
//   batches.cpp       running a stream of batches into a target
//   matching.cpp      the quads of a frame found in the frame before
//   pictures.cpp      kept pictures: the base and the still picture under moving quads
//   damage.cpp        where a frame changed, and the paint of those rectangles
//   paint.cpp         a target's frame: the way it is drawn, and what it keeps
//   window_frame.cpp  the window's own kept frame and its shown parts
//   read_back.cpp     pixels read back, at once or through pixel buffers
//   rects.cpp         the damage's rectangles: reach, tiles and the few drawn, through
//   region.cpp        Region, pixel sets over pixman

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets.hpp"
#include "engine/render.hpp"
#include "engine/text.hpp"
#include "gfx/render/atlas.hpp"
#include "gfx/render/pictures.hpp"
#include "gfx/render/stream.hpp"
#include "gfx/render/window_frame.hpp"

namespace engine::render {

// The renderer's own damage: all of it counts.
inline const Damage kCounted;

// A colour in linear light, its alpha clamped; `premultiply`: the channels times alpha.
std::array<float, 4> linear(ui::Color c, bool premultiply);

struct Material {
    GLuint program = 0;
    GLint rect = -1, xform = -1, xt = -1, size = -1, flip = -1, value = -1, node_size = -1;
    bool shows_second = false;  // at value 1 and more: the second image, texel for texel
};

// A read of a frame into a pixel buffer, under way.
struct Read {
    std::uint64_t id = 0;
    GLuint buffer = 0;
    GLsync fence = nullptr;
    int w = 0, h = 0;
    bool flip = false;  // the window frame's rows start at the bottom
};

// A text laid out, and the frame it was last drawn in.
struct CachedText {
    text::Laid laid;
    std::uint64_t used = 0;
};

struct Renderer::Impl {
    text::Fonts& fonts;
    std::array<GLuint, kPrograms> programs{};
    std::array<GLint, kPrograms> u_sizes{}, u_flips{};
    GLuint vao = 0, vbo = 0;
    GLuint atlas = 0;
    int atlas_layers = 0;
    bool atlas_used = false;  // texels were uploaded into the atlas
    std::vector<Page> pages;   // where rooms are placed; bookkeeping only
    std::vector<Page> layers;  // where stores are placed; may run ahead of atlas_layers until ensure_layers()
    std::vector<GpuImage> images{1};  // by handle id; 0 is no image
    // Pictures of the atlas placed by the last sync whose texels wait for the next one: no frame
    // drawn meanwhile shows them.
    struct Waiting {
        std::uint32_t id = 0;
        std::uint64_t version = 0;
        Image::Bounds keep;
    };
    std::vector<Waiting> waiting;
    std::uint64_t revision = 0;
    std::size_t settings_count = 0, asset_count = 0;
    bool synced = false;
    std::unordered_map<std::uint64_t, GlyphSlot> glyphs;
    std::vector<Material> materials{1};
    GLuint empty_vao = 0;
    // The window's frame, kept from frame to frame so that a frame redraws only where it changed.
    WindowFrame window;
    Tracking tracking = Tracking::Changes;
    const Damage* damage = &kCounted;
    std::deque<Read> reads;
    std::unordered_map<std::uint32_t, TargetCache> caches;  // by target image id, 0 the window
    std::uint64_t generation = 0;  // moves whenever texels an earlier frame read may have changed
    std::uint64_t look = 0;  // moves whenever the pictures or materials a stream names may have changed
    const bool copy_image = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    Stream stream;
    // The target's last stream was moved into `stream` to be drawn again, leaving its place
    // empty: it is copied back only where a paint reads both (see restore_last).
    bool last_moved = false;
    struct Painting {
        std::uint32_t key = 0;
        GLuint fb = 0, texture = 0;  // the target being painted; texture 0 for the window drawn directly
    } painting;
    std::vector<float> areas;  // target pixels each instance of `stream` shades and blends, at most
    std::vector<std::array<float, 4>> boxes;  // where each instance of `stream` may draw: x0, y0, x1, y1
    // Of an image instance whose picture keeps its cells: the boxes around the runs of cells
    // that draw, within its box (first, count in `shapes`; no count: the box alone).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shaped;
    std::vector<std::array<float, 4>> shapes;
    std::vector<Rect> reached;  // the same in whole pixels with one to spare, while a frame is painted
    std::uint64_t frame_number = 0;

    // Glyph runs of the texts drawn lately, so an unchanged text is not laid out every frame.
    std::unordered_map<std::string, CachedText> texts;
    std::string key;

    explicit Impl(text::Fonts& f) : fonts(f) {}

    PictureKey key_now(int w, int h, bool flip, const std::array<float, 4>& clear) const {
        return {w, h, flip, clear, generation};
    }

    // programs.cpp
    // Links the programs a first frame draws with; the others link at their first use.
    void make_programs();
    // The quad program at that index, linked now if it was not yet.
    GLuint program(std::size_t at);
    // Has the software rasteriser compile the code frames draw with: the quad programs but the
    // standalone-texture one, into a picture target, opaque solids unblended, and a picture
    // copied into the window. `first`: the ways a first frame draws; else the others, linked
    // now. The quads have no area; the copy reaches a corner that every frame covers.
    void warm_up(bool first);

    // atlas.cpp
    // Makes the atlas texture as deep as the pages handed out. The old layers are copied over
    // on the GPU; the rooms already used keep their place.
    void ensure_layers();
    // Renderer::sync; given what the next frame shows, the atlas's new pictures it does not wait.
    void sync(const Assets<Image>& assets, const ImageSettingsTable& settings, const std::vector<bool>* shown);
    // A store of that many texels for a room: kept from before when it has the same size.
    void place_store(const Slot& room, Store& store, bool stored_before, Image::Bounds keep);
    // The stored texels of a picture whose plain bytes, `width` texels a row, start at its room's corner.
    void upload(const Slot& room, const Store& store, std::span<const std::uint8_t> rgba, int width);
    // The stored texels from bytes that start at the store's first texel, `row` texels a row.
    void upload_stored(const Store& store, const std::uint8_t* first, int row);
    void attach(GpuImage& img);
    // Uploads the image, or, for a picture of the atlas, gives it its room and returns true: the
    // caller uploads it once the atlas is deep enough.
    bool place_image(GpuImage& img, const Image& value, const ImageSettings& settings);
    const GlyphSlot& glyph(ui::FontId font, float size, std::uint32_t index);

    // quads.cpp
    const text::Laid& laid_text(const ui::Text& t, float width, float scale);
    void trade_boxes(Built& built);
    class QuadBuilder;
    // Records the UI target's nodes of `frame` into `stream`, with their boxes.
    void build(const ui::Frame& frame, std::span<const ui::Element> elements, std::uint32_t ui_target,
               std::optional<ImageHandle> into, int w, int h, bool flip);

    // batches.cpp
    // Draws the stream's batches from one place to another.
    void run(const Stream& s, Cursor from, Cursor to, int w, int h, bool flip, Stats& stats);
    void draw_material(const MaterialDraw& d, int w, int h, bool flip, Stats& stats);
    // Copies a whole picture byte for byte, no sRGB conversion: between textures as a plain
    // copy of memory where the context can, else (and always for the window) by a blit.
    // `flip`: into the window, whose rows start at the bottom.
    void copy(GLuint from, GLuint from_texture, GLuint to, GLuint to_texture, int w, int h, bool flip = false);

    // matching.cpp
    // Pairs the pictures that only moved: a quad of `now` that `at` leaves unpaired with one
    // of `before` left unpaired between the same paired neighbours, when both are the same
    // upright picture drawn untiled, apart from their place. Such a picture draws at a pixel
    // the texel its centre falls on, so it draws what it drew wherever no pixel centre crossed
    // over to another texel or over its edge, as a slow drift does in most frames. For each
    // pair: its place in `at`, and into `out` the columns and rows where its pixels may differ.
    // Returns which quads of `now` were paired so.
    std::vector<char> pair_moved(const Stream& now, const Stream& before, std::vector<std::size_t>& at, int w, int h,
                                 std::vector<Rect>& out) const;
    // Narrows the changes of picture `i`, moved from `was` to `now` and put in `out` from `spans`
    // on, to where it draws here or drew there: its shapes (cut to what it may show) and those
    // moved back by the shift and widened by it, in a few bands, and where the picture is cut,
    // the strips that wide along the cutting edges, since a shape cut away here may have shown
    // there. Elsewhere its texels are transparent in both places.
    void within_shapes(std::size_t i, const Instance& was, const Instance& now, int w, int h,
                       std::vector<Rect>& out, std::size_t spans) const;

    // pictures.cpp
    void ensure_base(Base& base, int w, int h);
    // Gives back the pictures kept of one target.
    void forget(std::uint32_t key);
    // Whether a kept picture was drawn for a target of this size, orientation and clear, from
    // the texels there are now: the one test of whether it serves.
    bool fits(const Base& picture, int w, int h, bool flip, const std::array<float, 4>& clear) const {
        return picture.valid && picture.drawn_for == key_now(w, h, flip, clear);
    }
    // Draws a kept picture's quads over the clear, upright, into its own texture.
    void draw_picture(Base& picture, int w, int h, const std::array<float, 4>& clear, Stats& stats);
    // When quads that stay from frame to frame blend much of the target over others that move,
    // the frame is a kept picture of the quads up to that layer, first of the stayed ones alone,
    // with the rectangles the others reach drawn anew into it, scissored, and then the quads
    // above. The picture so becomes this frame's below them, and the next frame redraws only
    // what changed since. It serves as long as that is cheap to redraw: a pixel outside the
    // rectangles is reached by the same quads, in the same order, in the picture and in the
    // frame. False: the frame is drawn as usual.
    // `over_held`: the target holds last frame's picture drawn so.
    bool paint_over_still(TargetCache& cache, GLuint fb, GLuint texture, int w, int h,
                          const std::array<float, 4>& clear, bool over_held, Stats& stats);
    // Whether the kept still picture serves this frame, while what changed since it was drawn
    // is cheap to redraw (the quads not in it and its quads no longer drawn): into `over`, how
    // the frame is drawn over it.
    bool still_serves(TargetCache& cache, int w, int h, OverStill& over);
    // Else a new still picture of the quads that stayed from last frame, below the highest one
    // that blends a good part of the target and whose other quads below are cheap to redraw;
    // drawn once the same choice was found two frames running. False: none.
    bool new_still(TargetCache& cache, int w, int h, const std::array<float, 4>& clear, OverStill& over,
                   Stats& stats);
    // Brings the target to the kept picture: where it differs, when it holds last frame drawn
    // over the picture (see paint_over_still), else whole. It differs where last frame's quads
    // over the picture reached and where the picture was drawn anew. A software rasteriser
    // copies on the calling thread, after the drawing it waits for: copying a whole picture
    // under a few small movers such as rain costs more than drawing them.
    void bring_up(const TargetCache& cache, GLuint fb, GLuint texture, int w, int h, bool held, const OverStill& over);
    // Whether the stream's first quads, up to `top`, blend enough of the target to be kept.
    bool covers(const Cursor& top, int w, int h) const;
    // Notes that the base holds the stream's first quads, up to `top`, drawn now.
    void keep_base(Base& base, const Cursor& top, bool flip, const std::array<float, 4>& clear, Stats& stats) const;
    // A target drawn in parts from its clear, `area` pixels this frame: once such pixels since
    // its base last served come to the target's area, the quads at the bottom that stayed since
    // the last frame, when they blend as much as a base's, are drawn apart as its new base. The
    // place the parts are drawn from: the base's top, or 0.
    std::size_t rebase(TargetCache& cache, int w, int h, bool flip, const std::array<float, 4>& clear, double area,
                       Stats& stats);

    // damage.cpp
    // Where each quad of the stream may draw, into `out`.
    void reach_all(int w, int h, std::vector<Rect>& out) const;
    // Where instance `i` of `stream` may draw: the boxes around the parts of its picture that
    // draw, or its whole reach.
    void add_reach(std::size_t i, int w, int h, std::vector<Rect>& out) const;
    // Whether instance `i` of `stream` may draw in `r`: in one of the parts of its picture that
    // draw, or anywhere in its reach. A picture's transparent middle, such as a vignette's, costs
    // a software rasteriser as much as a pixel drawn.
    bool draws_in(std::size_t i, const Rect& r, int w, int h) const;
    // Into `out`, where the quads of the stream that were not drawn last frame reach (`reached`
    // holds the stream's places), and where last frame's quads no longer drawn reached; of a
    // picture that only moved, where it may draw differently. Only the batches' quads count:
    // those under a target shown whole are left out.
    void moved_places(const TargetCache& cache, int w, int h, std::vector<Rect>& out) const;
    // Redraws the frame only where it differs from the last one drawn into the target, which
    // the target's texture still holds: the rectangles the quads not drawn last frame reach,
    // those that last frame's quads no longer drawn reached, those of quads that read a render
    // target, and where a target shown whole under the quads changed. Every pixel outside them
    // is reached by the same quads, in the same order, over the same pixel below, as last
    // frame. False: the frame is drawn whole.
    // `flip`: the target's rows start at the bottom (the window's frame).
    // `reused`: the stream is the target's last one, built from the same.
    bool paint_changes(TargetCache& cache, GLuint fb, GLuint texture, int w, int h, bool flip,
                       const std::array<float, 4>& clear, bool reused, Stats& stats);
    // Draws `rects` of the target anew, scissored, over what is under them there: the target
    // `under` shown whole, or the kept base holding the quads below `from`, or the clear.
    void redraw(const std::vector<Rect>& rects, std::size_t from, const MaterialDraw* under, const Base& base,
                GLuint fb, GLuint texture, int w, int h, bool flip, const std::array<float, 4>& clear, Stats& stats);
    // Where a frame drawn whole, or over a kept picture, differs from the last one in a target
    // that held it: where the quads not drawn last frame reach and where last frame's quads no
    // longer drawn reached. False when it cannot tell: a quad reads another target or runs a
    // material.
    bool changes_since_last(const TargetCache& cache, int w, int h, std::vector<Rect>& out);

    // paint.cpp
    void restore_last(TargetCache& cache);
    // Draws the recorded stream into the target. The quads at the bottom that were the same
    // last frame and blend at least kBaseCover times the target's pixels are kept as its base;
    // while the next frames start with the same quads they copy it instead.
    void paint(std::uint32_t key, GLuint fb, GLuint texture, int w, int h, bool flip, const std::array<float, 4>& clear,
               bool reused, Stats& stats);
    // Notes what the frame just painted into the target holds (`holds`, unless it is not worth
    // keeping) and changed; it becomes the frame the next one follows.
    void painted(std::uint32_t key, TargetCache& cache, Keeping holds, int w, int h, bool flip,
                 const std::array<float, 4>& clear, const Stats& stats);

    // window_frame.cpp
    bool window_fits(int w, int h);
    // The window frame's size, and its texture at that size.
    void ensure_frame(int w, int h);
    // Chooses how the window is given a frame of that size; true: drawn into it directly.
    bool frame_for_window(int w, int h);
};

}  // namespace engine::render
