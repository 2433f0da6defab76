#include "engine/render.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <compare>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "engine/log.hpp"
#include "engine/maths.hpp"
#include "engine/window.hpp"
#include "render_shaders.hpp"

namespace engine::render {

float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : engine::maths::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * engine::maths::pow(c, 1.0f / 2.4f) - 0.055f;
}

namespace {

const Damage kCounted;  // all of it

constexpr int kPage = 2048;  // atlas page side in texels
constexpr std::size_t kFlushQuads = 1024;
// A steady run of bottom quads is kept as a picture once the pixels it blends come to this
// many target areas.
constexpr double kBaseCover = 1.0;
constexpr std::uint64_t kForgetFrames = 600;  // frames a target's cache outlives its last draw
// An atlas picture of at least kCellPictures texels a side, and at most kMostCellTexels in all,
// keeps which kCell by kCell squares of it hold a texel that draws: where it moves, only
// those squares are drawn anew.
constexpr int kCell = 8;
// A window that keeps its frame redraws it in tiles of kFineTile pixels, each rectangle of them
// a copy of its own: past kMostFineRects rectangles, in tiles twice as large, up to kCoarsestFine.
constexpr int kFineTile = 8, kCoarsestFine = 64;
constexpr std::size_t kMostFineRects = 384;
constexpr int kCellPictures = 32;
constexpr int kMostCellTexels = 256 * 256;

enum Kind : int { KindBox = 0, KindImage = 1, KindShadow = 2, KindSolid = 3, KindOpaque = 4 };
constexpr int kKinds = 4;  // programs; opaque solids use the solid one with blending off
constexpr int kSingle = kKinds;  // the program of images with a texture of their own
// Each program comes twice: testing the clip per pixel, and without the test for quads that lie
// inside their clip (a pixel test stops a software rasteriser's fast paths for opaque quads).
constexpr std::size_t kPrograms = 2 * (kKinds + 1);
std::size_t program_index(int kind, bool single, bool clipped) {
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

// Makes `texture` (a new one when 0) an sRGB picture of that size, read texel for texel;
// `rgba` may be null, its texels then undefined.
void make_texture(GLuint& texture, int w, int h, const std::uint8_t* rgba, GLint wrap = GL_CLAMP_TO_EDGE) {
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Copies `src` of framebuffer `from` onto `dst` of `to` byte for byte: no sRGB conversion.
void blit_plain(GLuint from, GLuint to, std::array<GLint, 4> src, std::array<GLint, 4> dst) {
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(src[0], src[1], src[2], src[3], dst[0], dst[1], dst[2], dst[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_FRAMEBUFFER_SRGB);
}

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

struct Shelf {
    int y = 0, height = 0, x = 0;
};

struct Page {
    std::vector<Shelf> shelves;
    int next_y = 0;
};

struct Slot {
    int page = -1;  // -1: a texture of its own
    int x = 0, y = 0, w = 0, h = 0;
};

// An atlas picture has a room and a store. The room is where the shaders pick its texels,
// placed exactly as rooms always were (the float sums that pick a texel depend on the place);
// the store is where the texels that are not transparent black really lie in the atlas, packed
// tighter. The texels outside the store draw nothing.
struct Store {
    int layer = 0;
    int dx = 0, dy = 0;              // from room to store
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the stored texels, in room coordinates of its page
};

struct GpuImage {
    Slot slot;
    Store store;
    GLuint texture = 0;  // standalone images and render targets
    GLuint framebuffer = 0;
    bool target = false;
    bool live = false;
    bool opaque = false;  // a render target last drawn over an opaque clear: every alpha is 1
    std::uint64_t version = 0;
    // The runs of kCell squares along a row that hold a texel with alpha above 0, kept for a
    // picture whose squares do not all draw: row, first square, one past the last.
    struct CellRun {
        int row, first, end;
    };
    std::vector<CellRun> cell_runs;
    bool cells_kept = false;
};

struct GlyphSlot {
    Slot slot;
    Store store;
    int left = 0, top = 0;
};

// A channel decoded from sRGB, remembered by its bits: a frame decodes the same few colours
// for every quad that shows them. An entry of zeros holds the decode of 0.
float decoded(float c) {
    struct Entry {
        std::uint32_t bits = 0;
        float value = 0.0f;
    };
    thread_local std::array<Entry, 256> known{};
    const auto bits = std::bit_cast<std::uint32_t>(c);
    Entry& e = known[(bits * 0x9E3779B1u) >> 24];
    if (e.bits != bits) e = {bits, srgb_to_linear(c)};
    return e.value;
}

std::array<float, 4> linear(ui::Color c, bool premultiply) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    std::array<float, 4> out{decoded(std::clamp(c.r, 0.0f, 1.0f)), decoded(std::clamp(c.g, 0.0f, 1.0f)),
                             decoded(std::clamp(c.b, 0.0f, 1.0f)), a};
    if (premultiply)
        for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] *= a;
    return out;
}

void put(float (&dst)[4], const std::array<float, 4>& v) { std::copy(v.begin(), v.end(), dst); }
void put(float (&dst)[4], float a, float b, float c, float d) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
}

void put_store(Instance& q, const Store& store) {
    put(q.radii, static_cast<float>(store.x0), static_cast<float>(store.y0), static_cast<float>(store.x1),
        static_cast<float>(store.y1));
    put(q.top, static_cast<float>(store.dx), static_cast<float>(store.dy), 0, 0);
}

// Calls `found(first, end)` for each run of set marks along row `row` of a grid `cols` wide.
template <class Mark, class Found>
void each_run(const std::vector<Mark>& marks, int cols, int row, Found found) {
    for (int x = 0; x < cols;) {
        if (!marks[static_cast<std::size_t>(row * cols + x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < cols && marks[static_cast<std::size_t>(row * cols + end)]) ++end;
        found(x, end);
        x = end;
    }
}

}  // namespace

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
    std::uint64_t revision = 0;
    std::size_t settings_count = 0, asset_count = 0;
    bool synced = false;
    std::unordered_map<std::uint64_t, GlyphSlot> glyphs;
    struct Material {
        GLuint program = 0;
        GLint rect = -1, xform = -1, xt = -1, size = -1, flip = -1, value = -1, node_size = -1;
        bool shows_second = false;  // at value 1 and more: the second image, texel for texel
    };
    std::vector<Material> materials{1};
    GLuint empty_vao = 0;
    // The window's frame, kept from frame to frame so that a frame redraws only where it
    // changed. Where the window keeps what it shows, it is shown parts of the frame's picture
    // when the frame has its size (frame_shown). Else the frame is drawn straight into the
    // window when the window's framebuffer is sRGB with alpha and of the frame's size
    // (frame_flipped: the kept copy's rows start at the bottom, as the window's do), or off
    // screen and copied to the window by present().
    GLuint frame_texture = 0, frame_buffer = 0;
    int frame_w = 0, frame_h = 0;
    int texture_w = 0, texture_h = 0;  // of frame_texture
    bool frame_flipped = false;
    bool frame_shown = false;
    bool frame_copied = false;  // drawn into the window: the copy holds the last frame too
    SDL_Window* probed = nullptr;  // the window whose framebuffer was looked at
    bool window_srgb = false;      // its framebuffer is sRGB with alpha
    bool window_changed = true;    // the last window frame drew something
    bool window_holds = false;     // the window keeps what it shows between presents
    std::vector<std::array<int, 4>> shown;  // see Renderer::shown_parts
    Tracking tracking = Tracking::Changes;
    const Damage* damage = &kCounted;
    struct Read {
        std::uint64_t id = 0;
        GLuint buffer = 0;
        GLsync fence = nullptr;
        int w = 0, h = 0;
        bool flip = false;  // the window frame's rows start at the bottom
    };
    std::deque<Read> reads;

    bool window_fits(int w, int h) {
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
    // The window's framebuffer is of that size.
    static bool window_is(int w, int h) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window) return false;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return dw == w && dh == h;
    }
    // A frame is recorded as a stream of batches over its instances, then drawn.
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
    // What a target's frame was drawn for: its size, orientation and clear, from the texels of
    // a generation.
    struct PictureKey {
        int w = 0, h = 0;
        bool flip = false;
        std::array<float, 4> clear{};
        std::uint64_t generation = 0;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey key_now(int w, int h, bool flip, const std::array<float, 4>& clear) const {
        return {w, h, flip, clear, generation};
    }
    // The picture of a target's bottom quads while they stay the same from frame to frame: the
    // next frame copies it in place of the clear and those quads. It holds only while the
    // quads, the target's size, clear colour and orientation and every image's texels are those
    // it was drawn with.
    struct Base {
        Stream stream;
        std::size_t quads = 0;
        GLuint texture = 0, framebuffer = 0;
        int w = 0, h = 0;
        bool flip = false;
        std::array<float, 4> clear{};
        std::uint64_t generation = 0;
        bool valid = false;
        // The kept picture of quads below those drawn over it each frame: where each quad may
        // draw, when it was drawn whole, and whether it has stopped serving since.
        std::vector<Rect> reached;
        std::uint64_t drawn_at = 0;
        bool failed = false;
    };
    // What a target's last stream was built from, and the boxes found with it (they trade places
    // with the frame's while it is painted): a frame built from the same has that stream and
    // those boxes again.
    struct Built {
        struct From {
            std::uint64_t version = 0;  // of the UI frame; 0 when not known
            std::uint64_t look = 0;
            std::uint32_t ui_target = 0;
            int w = 0, h = 0;
            bool flip = false;
            std::array<float, 4> clear{};
            friend bool operator==(const From&, const From&) = default;
        } from;
        std::vector<float> areas;
        std::vector<std::array<float, 4>> boxes;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> shaped;
        std::vector<std::array<float, 4>> shapes;
    };
    void trade_boxes(Built& built) {
        std::swap(areas, built.areas);
        std::swap(boxes, built.boxes);
        std::swap(shaped, built.shaped);
        std::swap(shapes, built.shapes);
    }
    struct TargetCache {
        Stream last;  // the stream drawn last frame
        Built built;
        Base base;
        // The quads below a layer that blends much of the target: drawn first of those that
        // stayed from one frame to the next alone, then brought up to each frame's where its
        // quads changed (see paint_over_still).
        Base still;
        std::uint64_t paints = 0;  // frames drawn into the target
        std::uint64_t found_at = 0;  // the last of them that chose quads to keep so
        std::uint64_t wait = 0, wait_until = 0;  // no picture of them is drawn before wait_until
        double unbased = 0.0;  // pixels drawn in parts from the clear since the base last served
        std::uint64_t used = 0;
        // The target's texture holds the frame of `last`, drawn at this size and clear from the
        // texels of this generation; `last_reached` is where each of its quads may draw.
        bool kept = false;
        bool worth_keeping = false;  // the last frame changed little: the window keeps a copy of it
        bool changed_little = false;  // the last frame changed at most kMostChanged of the target
        PictureKey kept_as;
        std::vector<Rect> last_reached;
        // What the last paint (draw number painted_at) changed since the one before (since):
        // all of it, or the rectangles.
        std::uint64_t painted_at = 0, since = 0;
        bool changed_whole = true;
        std::vector<Rect> changed;
        // The texture holds the kept picture (still) with the quads above it drawn over it,
        // which reached over_top: the next frame over it copies the picture back only there.
        bool over_holds = false;
        std::vector<Rect> over_top;
        // Redrawing only what changed was given up for too much change while the kept picture
        // served (see paint): it is looked at again at paint changes_retry_at, later each time.
        bool changed_much = false;
        std::uint64_t changes_skipped = 0, changes_retry_at = 0;
    };
    std::unordered_map<std::uint32_t, TargetCache> caches;  // by target image id, 0 the window
    std::uint64_t generation = 0;  // moves whenever texels an earlier frame read may have changed
    std::uint64_t look = 0;  // moves whenever the pictures or materials a stream names may have changed
    const bool copy_image = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    Stream stream;
    // The target's last stream was moved into `stream` to be drawn again, leaving its place
    // empty: it is copied back only where a paint reads both (see restore_last).
    bool last_moved = false;
    void restore_last(TargetCache& cache) {
        if (!last_moved) return;
        cache.last = stream;
        last_moved = false;
    }
    struct Painting {
        GLuint fb = 0, texture = 0;  // the target being painted; texture 0 for the window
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
    struct CachedText {
        text::Laid laid;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::string, CachedText> texts;
    std::string key;

    const text::Laid& laid_text(const ui::Text& t, float width, float scale) {
        key.clear();
        auto raw = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
        raw(width);
        raw(scale);
        raw(t.line_height);
        key += t.wrap ? '1' : '0';
        for (const auto& span : t.spans) {
            raw(span.font.index);
            raw(span.size);
            raw(span.text.size());
            key += span.text;
        }
        auto [it, fresh] = texts.try_emplace(key);
        if (fresh) it->second.laid = fonts.lay_out(t, width, scale);
        it->second.used = frame_number;
        if (texts.size() > 8192) {
            // Forget the texts not drawn in the last frames.
            std::erase_if(texts, [&](const auto& kv) { return kv.second.used + 2 < frame_number; });
        }
        return it->second.laid;
    }

    explicit Impl(text::Fonts& f) : fonts(f) {}

    // How far two streams agree from their start, up to the first batch that differs from
    // frame to frame.
    static Cursor agreement(const Stream& a, const Stream& b) {
        Cursor at;
        for (; at.batch < a.batches.size() && at.batch < b.batches.size(); ++at.batch) {
            const Batch& x = a.batches[at.batch];
            const Batch& y = b.batches[at.batch];
            if (x.live || y.live || !same_batch(x, y)) break;
            const std::size_t n = std::min(x.count, y.count);
            std::size_t same = 0;
            while (same < n && std::memcmp(&a.instances[x.first + same], &b.instances[y.first + same], sizeof(Instance)) == 0)
                ++same;
            at.quads += same;
            if (same < x.count || same < y.count) {
                at.offset = same;
                break;
            }
        }
        return at;
    }

    // Draws the stream's batches from one place to another.
    void run(const Stream& s, Cursor from, Cursor to, int w, int h, bool flip, Stats& stats) {
        std::size_t unflushed = 0;  // quads handed over since the last glFlush
        // Where the quads may reach, in the target's rows from the top: for the pixels counted.
        float reach_x0 = 0.0f, reach_y0 = 0.0f, reach_x1 = float(w), reach_y1 = float(h);
        if (glIsEnabled(GL_SCISSOR_TEST)) {
            GLint box[4] = {0, 0, w, h};
            glGetIntegerv(GL_SCISSOR_BOX, box);
            reach_x0 = float(box[0]);
            reach_x1 = float(box[0] + box[2]);
            reach_y0 = float(flip ? h - box[1] - box[3] : box[1]);
            reach_y1 = float(flip ? h - box[1] : box[1] + box[3]);
        }
        const auto count_pixels = [&](const Instance* q, std::size_t n) {
            double sum = 0.0;
            for (const Instance* end = q + n; q != end; ++q) {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (int k = 0; k < 4; ++k) {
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
                if (cw > 0.0f && ch > 0.0f) sum += double(cw) * double(ch);
            }
            stats.pixels += static_cast<std::size_t>(sum);
        };
        for (std::size_t i = from.batch; i < s.batches.size() && i <= to.batch; ++i) {
            const Batch& b = s.batches[i];
            if (b.material) {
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
            glUseProgram(programs[program]);
            glUniform1f(u_flips[program], flip ? 1.0f : 0.0f);
            glUniform2f(u_sizes[program], static_cast<float>(w), static_cast<float>(h));
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D_ARRAY, atlas);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, b.single);
            glBindVertexArray(vao);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            const std::size_t n = end - begin;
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

    void draw_material(const MaterialDraw& d, int w, int h, bool flip, Stats& stats) {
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
        glDisable(GL_SCISSOR_TEST);
        ++stats.draw_calls;
        ++stats.quads;
    }

    // Copies a whole picture byte for byte, no sRGB conversion: between textures as a plain
    // copy of memory where the context can, else (and always for the window) by a blit.
    // `flip`: into the window, whose rows start at the bottom.
    void copy(GLuint from, GLuint from_texture, GLuint to, GLuint to_texture, int w, int h, bool flip = false) {
        if (!flip && from_texture && to_texture && copy_image) {
            glCopyImageSubData(from_texture, GL_TEXTURE_2D, 0, 0, 0, 0, to_texture, GL_TEXTURE_2D, 0, 0, 0, 0, w, h, 1);
            glBindFramebuffer(GL_FRAMEBUFFER, to);
            return;
        }
        glDisable(GL_SCISSOR_TEST);
        blit_plain(from, to, {0, 0, w, h}, {0, flip ? h : 0, w, flip ? 0 : h});
        glBindFramebuffer(GL_FRAMEBUFFER, to);
    }

    static void release(const Base& base) {
        if (base.texture) glDeleteTextures(1, &base.texture);
        if (base.framebuffer) glDeleteFramebuffers(1, &base.framebuffer);
    }

    void forget(std::uint32_t key) {
        const auto it = caches.find(key);
        if (it == caches.end()) return;
        release(it->second.base);
        release(it->second.still);
        caches.erase(it);
    }

    void ensure_base(Base& base, int w, int h) {
        if (base.texture && base.w == w && base.h == h) return;
        make_texture(base.texture, w, h, nullptr);
        if (!base.framebuffer) glGenFramebuffers(1, &base.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, base.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, base.texture, 0);
        ensure(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "cached base is complete");
        base.w = w;
        base.h = h;
        base.valid = false;
    }

    // The place in `s` before instance `k`.
    static Cursor cursor_at(const Stream& s, std::size_t k) {
        for (std::size_t b = 0; b < s.batches.size(); ++b)
            if (k < s.batches[b].first + s.batches[b].count) return {b, k - s.batches[b].first, k};
        return {s.batches.size(), 0, s.instances.size()};
    }

    static bool same_batch(const Batch& x, const Batch& y) {
        return x.kind == y.kind && x.single == y.single && x.clipped == y.clipped;
    }

    // Into `out`, the quads of `s` below instance `top` that `keep`, in order.
    template <class Keep>
    static void pick(const Stream& s, std::size_t top, Keep keep, Stream& out) {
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

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // A hash of the quad as drawn in its batch.
    static std::size_t quad_key(const Batch& b, const Instance& q) {
        const std::string_view bytes(reinterpret_cast<const char*>(&q), sizeof(Instance));
        return std::hash<std::string_view>{}(bytes) ^ (static_cast<std::size_t>(b.kind) * 0x9e3779b97f4a7c15ull) ^
               (static_cast<std::size_t>(b.single) << 20) ^ (b.clipped ? 0x51ed27u : 0u);
    }

    // How many quads, from the first, both streams draw alike in alike batches. The search below
    // would find each of them at its own place, so it starts above them.
    static std::size_t same_start(const Stream& now, const Stream& before) {
        const std::size_t n = std::min(now.instances.size(), before.instances.size());
        std::size_t i = 0;
        for (std::size_t a = 0, b = 0; i < n; ++i) {
            while (a < now.batches.size() && i >= now.batches[a].first + now.batches[a].count) ++a;
            while (b < before.batches.size() && i >= before.batches[b].first + before.batches[b].count) ++b;
            if (a == now.batches.size() || b == before.batches.size() || i < now.batches[a].first ||
                i < before.batches[b].first || !same_batch(now.batches[a], before.batches[b]) ||
                std::memcmp(&now.instances[i], &before.instances[i], sizeof(Instance)) != 0)
                break;
        }
        return i;
    }

    // Quads by their key, and in their order within a key: one sorted table, where a map of
    // lists would allocate for every quad of every frame.
    struct Keyed {
        std::size_t key, batch, instance;
        auto operator<=>(const Keyed&) const = default;
    };
    // Where the quads of `key` begin in the sorted table, or its end.
    static std::size_t keyed_first(const std::vector<Keyed>& keyed, std::size_t key) {
        const auto at = std::ranges::lower_bound(keyed, key, {}, &Keyed::key);
        return at != keyed.end() && at->key == key ? static_cast<std::size_t>(at - keyed.begin()) : keyed.size();
    }

    // For each quad of `now`, its place in `before` when it is drawn there too, else kNone. The
    // places rise with the quads: the quads found keep their order among themselves.
    static std::vector<std::size_t> match(const Stream& now, const Stream& before) {
        std::vector<std::size_t> out(now.instances.size(), kNone);
        const std::size_t start = same_start(now, before);
        for (std::size_t i = 0; i < start; ++i) out[i] = i;
        // By key: the batch and instance of each quad of `before` above the common start.
        std::vector<Keyed> where;
        where.reserve(before.instances.size() - std::min(start, before.instances.size()));
        for (std::size_t b = 0; b < before.batches.size(); ++b)
            for (std::size_t i = std::max(before.batches[b].first, start);
                 i < before.batches[b].first + before.batches[b].count; ++i)
                where.push_back({quad_key(before.batches[b], before.instances[i]), b, i});
        std::ranges::sort(where);
        // At each key's first entry: the first of its entries not passed.
        std::vector<std::size_t> next(where.size());
        std::iota(next.begin(), next.end(), std::size_t{0});
        std::size_t after = start;  // positions in `before` below this are passed
        for (const Batch& b : now.batches)
            for (std::size_t i = std::max(b.first, start); i < b.first + b.count; ++i) {
                const std::size_t k = quad_key(b, now.instances[i]);
                const std::size_t first = keyed_first(where, k);
                if (first == where.size()) continue;
                std::size_t& at = next[first];
                while (at < where.size() && where[at].key == k && where[at].instance < after) ++at;
                for (std::size_t p = at; p < where.size() && where[p].key == k; ++p) {
                    const Keyed& place = where[p];
                    if (!same_batch(before.batches[place.batch], b) ||
                        std::memcmp(&before.instances[place.instance], &now.instances[i], sizeof(Instance)) != 0)
                        continue;
                    out[i] = place.instance;
                    after = place.instance + 1;
                    break;
                }
            }
        return out;
    }

    // Pairs the pictures that only moved: a quad of `now` that `at` leaves unpaired with one
    // of `before` left unpaired between the same paired neighbours, when both are the same
    // upright picture drawn untiled, apart from their place. Such a picture draws at a pixel
    // the texel its centre falls on, so it draws what it drew wherever no pixel centre crossed
    // over to another texel or over its edge, as a slow drift does in most frames. For each
    // pair: its place in `at`, and into `out` the columns and rows where its pixels may differ.
    // Returns which quads of `now` were paired so.
    std::vector<char> pair_moved(const Stream& now, const Stream& before, std::vector<std::size_t>& at, int w, int h,
                                 std::vector<Rect>& out) const {
        std::vector<char> shifted(now.instances.size(), 0);
        if (!damage->pairs_moved()) return shifted;
        const auto movable = [](const Batch& b, const Instance& q) {
            return b.kind == KindImage && !b.live && !b.material && q.xform[0] > 0.0f && q.xform[3] > 0.0f &&
                   q.xform[1] == 0.0f && q.xform[2] == 0.0f && q.p1[2] <= 0.5f && q.p1[3] <= 0.5f && q.rect[2] > 0.0f &&
                   q.rect[3] > 0.0f;
        };
        const auto unplaced = [](Instance q) {
            q.xt[0] = q.xt[1] = 0.0f;
            return q;
        };
        const auto key = [&](const Batch& b, const Instance& q) { return quad_key(b, unplaced(q)); };
        std::vector<char> paired(before.instances.size(), 0);
        for (const std::size_t j : at)
            if (j != kNone) paired[j] = 1;
        // By key, the unpaired pictures of `before` that may have moved, in order.
        std::vector<Keyed> where;
        for (std::size_t b = 0; b < before.batches.size(); ++b)
            for (std::size_t i = before.batches[b].first; i < before.batches[b].first + before.batches[b].count; ++i)
                if (!paired[i] && movable(before.batches[b], before.instances[i]))
                    where.push_back({key(before.batches[b], before.instances[i]), b, i});
        if (where.empty()) return shifted;
        std::ranges::sort(where);
        // For each quad of `now`, the place of the next paired one above it.
        std::vector<std::size_t> limit(now.instances.size() + 1, before.instances.size());
        for (std::size_t i = now.instances.size(); i-- > 0;) limit[i] = at[i] != kNone ? at[i] : limit[i + 1];
        std::size_t after = 0;
        for (const Batch& b : now.batches)
            for (std::size_t i = b.first; i < b.first + b.count; ++i) {
                if (at[i] != kNone) {
                    after = at[i] + 1;
                    continue;
                }
                const Instance& q = now.instances[i];
                if (!movable(b, q)) continue;
                const std::size_t k = key(b, q);
                for (std::size_t p = keyed_first(where, k); p < where.size() && where[p].key == k; ++p) {
                    const std::size_t lb = where[p].batch, li = where[p].instance;
                    if (li < after || paired[li]) continue;
                    if (li >= limit[i + 1]) break;
                    const Instance& was = before.instances[li];
                    const Instance a = unplaced(q), c = unplaced(was);
                    if (!same_batch(before.batches[lb], b) || std::memcmp(&a, &c, sizeof(Instance)) != 0) continue;
                    at[i] = li;
                    shifted[i] = 1;
                    paired[li] = 1;
                    after = li + 1;
                    const std::size_t spans = out.size();
                    shift_changes(was, q, w, h, out);
                    within_shapes(i, was, q, w, h, out, spans);
                    damage->moved(out, spans);
                    break;
                }
            }
        return shifted;
    }

    // Narrows the changes of picture `i`, moved from `was` to `now` and put in `out` from `spans`
    // on, to where it draws here or drew there: its shapes (cut to what it may show) and those
    // moved back by the shift and widened by it, in a few bands, and where the picture is cut,
    // the strips that wide along the cutting edges, since a shape cut away here may have shown
    // there. Elsewhere its texels are transparent in both places.
    void within_shapes(std::size_t i, const Instance& was, const Instance& now, int w, int h,
                       std::vector<Rect>& out, std::size_t spans) const {
        const auto [first, count] = shaped[i];
        if (count == 0 || out.size() == spans) return;
        const std::vector<Rect> changed(out.begin() + static_cast<std::ptrdiff_t>(spans), out.end());
        out.resize(spans);
        const auto narrowed = [&](const Rect& part) {
            for (const Rect& c : changed) {
                const Rect r{std::max(part.x0, c.x0), std::max(part.y0, c.y0), std::min(part.x1, c.x1),
                             std::min(part.y1, c.y1)};
                if (r.x1 > r.x0 && r.y1 > r.y0) out.push_back(r);
            }
        };
        const float dx = was.xt[0] - now.xt[0], dy = was.xt[1] - now.xt[1];
        const float mx = std::ceil(std::abs(dx)), my = std::ceil(std::abs(dy));
        // The shapes come a row of cells at a time: each row's box, here and there.
        std::vector<Rect> rows;
        for (std::uint32_t k = first; k < first + count; ++k) {
            const auto& s = shapes[k];
            const Rect both =
                around(reach(s, w, h),
                       reach({s[0] + dx - mx, s[1] + dy - my, s[2] + dx + mx, s[3] + dy + my}, w, h));
            if (k > first && s[1] == shapes[k - 1][1])
                rows.back() = around(rows.back(), both);
            else
                rows.push_back(both);
        }
        // Joined into the one to three bands of the least area: each rectangle redrawn costs a pass.
        const auto band = [&](std::size_t from, std::size_t to) {
            Rect r = rows[from];
            for (std::size_t k = from + 1; k < to; ++k) r = around(r, rows[k]);
            return r;
        };
        const auto area = [](const Rect& r) { return double(r.x1 - r.x0) * double(r.y1 - r.y0); };
        const std::size_t n = rows.size();
        std::size_t cut0 = n, cut1 = n;
        double least = area(band(0, n));
        for (std::size_t top = 1; top < n; ++top)
            for (std::size_t middle = top + 1; middle <= n; ++middle) {
                const double a =
                    area(band(0, top)) + area(band(top, middle)) + (middle < n ? area(band(middle, n)) : 0.0);
                if (a < least) {
                    least = a;
                    cut0 = top;
                    cut1 = middle;
                }
            }
        narrowed(band(0, cut0));
        if (cut0 < n) narrowed(band(cut0, cut1));
        if (cut1 < n) narrowed(band(cut1, n));
        // What the picture may show: the target within its clip.
        const float c0 = std::max(0.0f, now.clip[0]), c1 = std::max(0.0f, now.clip[1]);
        const float c2 = std::min(static_cast<float>(w), now.clip[2]),
                    c3 = std::min(static_cast<float>(h), now.clip[3]);
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Instance* q : {&was, &now}) {
            x0 = std::min(x0, q->xform[0] * q->rect[0] + q->xt[0]);
            x1 = std::max(x1, q->xform[0] * (q->rect[0] + q->rect[2]) + q->xt[0]);
            y0 = std::min(y0, q->xform[3] * q->rect[1] + q->xt[1]);
            y1 = std::max(y1, q->xform[3] * (q->rect[1] + q->rect[3]) + q->xt[1]);
        }
        if (x0 < c0) narrowed(reach({c0, c1, c0 + mx, c3}, w, h));
        if (x1 > c2) narrowed(reach({c2 - mx, c1, c2, c3}, w, h));
        if (y0 < c1) narrowed(reach({c0, c1, c2, c1 + my}, w, h));
        if (y1 > c3) narrowed(reach({c0, c3 - my, c2, c3}, w, h));
    }

    // Where an upright untiled picture moved from `was` to `now` may draw differently: the span
    // of the columns where a pixel centre may lie on another texel or on the other side of an
    // edge, the span of such rows, each across the quads' reach. A centre within kNear of a
    // texel's or the quad's edge counts as crossing it: the rasteriser's sums round.
    static void shift_changes(const Instance& was, const Instance& now, int w, int h, std::vector<Rect>& out) {
        constexpr double kNear = 1.0 / 64.0;  // target pixels
        struct Span {
            int first = 0, end = 0;       // the pixels to look at
            int changed0 = 0, changed1 = -1;  // the span that may differ
        };
        // Along one axis: `k` 0 for columns, 1 for rows.
        const auto along = [&](int k, int size) {
            const double scale = now.xform[k == 0 ? 0 : 3];
            const double from = now.rect[k], length = now.rect[k + 2], texel0 = now.p0[k], texels = now.p0[k + 2];
            const double start[2] = {scale * from + was.xt[k], scale * from + now.xt[k]};
            const double end[2] = {start[0] + scale * length, start[1] + scale * length};
            const double per_pixel = texels / (scale * length);  // texels a pixel
            const double near_texel = kNear * per_pixel;
            const double lowest = std::floor(texel0), highest = std::ceil(texel0 + texels) - 1.0;
            Span s;
            s.first = std::max(0, static_cast<int>(std::floor(std::min(start[0], start[1]))) - 1);
            s.end = std::min(size, static_cast<int>(std::ceil(std::max(end[0], end[1]))) + 1);
            for (int x = s.first; x < s.end; ++x) {
                const double c = x + 0.5;
                // Per place: the texel the centre falls on, -1 outside the quad (no texel is); none when
                // the centre lies too near an edge to tell.
                const auto texel_at = [&](int f) -> std::optional<double> {
                    if (std::abs(c - start[f]) < kNear || std::abs(c - end[f]) < kNear) return std::nullopt;
                    if (c < start[f] || c > end[f]) return -1.0;
                    const double u = texel0 + (c - start[f]) * per_pixel;
                    if (std::abs(u - std::round(u)) < near_texel + 1e-5 * (std::abs(u) + 1.0)) return std::nullopt;
                    return std::clamp(std::floor(u), lowest, highest);
                };
                const auto before = texel_at(0), after = texel_at(1);
                if (before && after && *before == *after) continue;
                if (s.changed1 < s.changed0) s.changed0 = x;
                s.changed1 = x;
            }
            return s;
        };
        const Span cols = along(0, w), rows = along(1, h);
        if (cols.first >= cols.end || rows.first >= rows.end) return;
        if (cols.changed1 >= cols.changed0) out.push_back({cols.changed0, rows.first, cols.changed1 + 1, rows.end});
        if (rows.changed1 >= rows.changed0) out.push_back({cols.first, rows.changed0, cols.end, rows.changed1 + 1});
    }

    // Where each quad of the stream may draw, into `out`.
    void reach_all(int w, int h, std::vector<Rect>& out) const {
        out.clear();
        for (const auto& b : boxes) out.push_back(reach(b, w, h));
    }

    // Whether a kept picture was drawn for a target of this size, orientation and clear, from
    // the texels there are now.
    bool fits(const Base& picture, int w, int h, bool flip, const std::array<float, 4>& clear) const {
        return picture.valid && picture.w == w && picture.h == h && picture.flip == flip && picture.clear == clear &&
               picture.generation == generation;
    }

    // Draws a kept picture's quads over the clear, upright, into its own texture.
    void draw_picture(Base& picture, int w, int h, const std::array<float, 4>& clear, Stats& stats) {
        glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        const Stream& s = picture.stream;
        run(s, {}, {s.batches.size(), 0, s.instances.size()}, w, h, false, stats);
        picture.flip = false;
        picture.clear = clear;
        picture.generation = generation;
        picture.valid = true;
        ++stats.base_redraws;
    }

    // Where a quad may draw, in whole pixels with one to spare.
    static Rect reach(const std::array<float, 4>& b, int w, int h) {
        return Rect{std::max(0, static_cast<int>(std::floor(b[0])) - 1), std::max(0, static_cast<int>(std::floor(b[1])) - 1),
                    std::min(w, static_cast<int>(std::ceil(b[2])) + 1), std::min(h, static_cast<int>(std::ceil(b[3])) + 1)};
    }
    static bool meet(const Rect& a, const Rect& b) { return a.x1 > b.x0 && a.x0 < b.x1 && a.y1 > b.y0 && a.y0 < b.y1; }
    // The box around both.
    static Rect around(const Rect& a, const Rect& b) {
        return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    }

    // Where instance `i` of `stream` may draw: the boxes around the parts of its picture that
    // draw, or its whole reach.
    void add_reach(std::size_t i, int w, int h, std::vector<Rect>& out) const {
        const auto [first, count] = shaped[i];
        if (count == 0) {
            out.push_back(reached[i]);
            return;
        }
        for (std::uint32_t k = first; k < first + count; ++k) out.push_back(reach(shapes[k], w, h));
    }

    // Whether instance `i` of `stream` may draw in `r`: in one of the parts of its picture that
    // draw, or anywhere in its reach. A picture's transparent middle, such as a vignette's, costs
    // a software rasteriser as much as a pixel drawn.
    bool draws_in(std::size_t i, const Rect& r, int w, int h) const {
        if (!meet(reached[i], r)) return false;
        const auto [first, count] = shaped[i];
        if (count == 0) return true;
        for (std::uint32_t k = first; k < first + count; ++k)
            if (meet(reach(shapes[k], w, h), r)) return true;
        return false;
    }

    // How a frame is drawn over the kept picture: the picture, then `rects` drawn anew from the
    // clear or the kept base up to `top`, then the quads from `top` as usual.
    struct OverStill {
        std::size_t top = 0;
        std::size_t floor = 0;  // the quads at the bottom that the kept base may hold
        std::vector<Rect> rects;
    };

    // The rectangles of the tiles (32 px unless said) that `changed` reach: each row's runs of
    // marked tiles, joined with the same run of the row above. False when they are more than
    // `most`.
    static bool tile(const std::vector<Rect>& changed, int w, int h, std::vector<Rect>& rects, int tile_px = 32,
                     std::size_t most = 256) {
        const int cols = (w + tile_px - 1) / tile_px, rows = (h + tile_px - 1) / tile_px;
        std::vector<char> marked(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
        for (const Rect& r : changed) {
            if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
            for (int ty = r.y0 / tile_px; ty <= (r.y1 - 1) / tile_px; ++ty)
                for (int tx = r.x0 / tile_px; tx <= (r.x1 - 1) / tile_px; ++tx)
                    marked[static_cast<std::size_t>(ty * cols + tx)] = 1;
        }
        rects.clear();
        // The rectangles that reach the row above, by their run, left to right.
        std::vector<std::size_t> open, now;
        for (int ty = 0; ty < rows; ++ty) {
            now.clear();
            std::size_t above = 0;  // the first run above not left of this one
            each_run(marked, cols, ty, [&](int tx, int end) {
                const Rect run_rect{tx * tile_px, ty * tile_px, std::min(w, end * tile_px), std::min(h, (ty + 1) * tile_px)};
                while (above < open.size() && rects[open[above]].x0 < run_rect.x0) ++above;
                std::size_t at = rects.size();
                if (above < open.size() && rects[open[above]].x0 == run_rect.x0 && rects[open[above]].x1 == run_rect.x1)
                    at = open[above];
                if (at == rects.size())
                    rects.push_back(run_rect);
                else
                    rects[at].y1 = run_rect.y1;
                now.push_back(at);
            });
            std::swap(open, now);
        }
        return rects.size() <= most;
    }

    // Joins rectangles into their bounding boxes until at most kMostRects are left, those within
    // a step of each other first and a longer step after: each rectangle is drawn on its own,
    // which costs a software rasteriser more than a few pixels more.
    static void gather(std::vector<Rect>& rects) {
        constexpr std::size_t kMostRects = 12;
        const auto near = [](const Rect& a, const Rect& b, int step) {
            return a.x1 + step >= b.x0 && b.x1 + step >= a.x0 && a.y1 + step >= b.y0 && b.y1 + step >= a.y0;
        };
        for (const int step : {0, 32, 128, 512, 1 << 20}) {
            for (bool joined = true; joined;) {
                joined = false;
                for (std::size_t i = 0; i < rects.size(); ++i)
                    for (std::size_t j = i + 1; j < rects.size();) {
                        if (!near(rects[i], rects[j], step)) {
                            ++j;
                            continue;
                        }
                        rects[i] = around(rects[i], rects[j]);
                        rects[j] = rects.back();
                        rects.pop_back();
                        joined = true;
                    }
            }
            if (rects.size() <= kMostRects) return;
        }
    }

    // Into `rects`, the tiles `places` reach and their pixels: fine tiles, many of them, where
    // `fine` (thin movers such as rain leave far fewer pixels), else coarse ones gathered into
    // a few. Nothing when they are too many.
    static std::optional<double> cover(const std::vector<Rect>& places, int w, int h, bool fine, std::vector<Rect>& rects) {
        if (fine) {
            int side = kFineTile;
            while (!tile(places, w, h, rects, side, kMostFineRects))
                if ((side *= 2) > kCoarsestFine) return std::nullopt;
        } else {
            if (!tile(places, w, h, rects)) return std::nullopt;
            gather(rects);
        }
        double area = 0.0;
        for (const Rect& r : rects) area += double(r.x1 - r.x0) * double(r.y1 - r.y0);
        return area;
    }

    // The tiles of `changed` (see tile), unless redrawing them blends more than kWorth of what
    // drawing quads `floor` to `top` would.
    bool plan(const std::vector<Rect>& changed, int w, int h, OverStill& over) const {
        constexpr double kWorth = 0.75;
        if (!tile(changed, w, h, over.rects)) return false;
        const auto& rects = over.rects;
        double whole = 0.0, redrawn = 0.0;
        for (std::size_t i = over.floor; i < over.top; ++i) {
            if (areas[i] <= 0.0f) continue;
            whole += areas[i];
            const Rect& q = reached[i];
            for (const Rect& r : rects)
                if (meet(q, r))
                    redrawn += double(std::min(q.x1, r.x1) - std::max(q.x0, r.x0)) *
                               double(std::min(q.y1, r.y1) - std::max(q.y0, r.y0));
        }
        return redrawn <= kWorth * whole;
    }

    // When quads that stay from frame to frame blend much of the target over others that move,
    // the frame is a kept picture of the quads up to that layer, first of the stayed ones alone,
    // with the rectangles the others reach drawn anew into it, scissored, and then the quads
    // above. The picture so becomes this frame's below them, and the next frame redraws only
    // what changed since. It serves as long as that is cheap to redraw: a pixel outside the
    // rectangles is reached by the same quads, in the same order, in the picture and in the
    // frame. False: the frame is drawn as usual.
    // `over_held`: the target holds last frame's picture drawn so.
    bool paint_over_still(TargetCache& cache, GLuint fb, GLuint texture, int w, int h,
                          const std::array<float, 4>& clear, bool over_held, Stats& stats) {
        // Target areas the stayed quads above the others blend, at least: the kept base
        // serves the ones below.
        constexpr double kLeastStill = 0.5;
        constexpr double kLayer = 0.125;  // of the target's pixels
        // A picture that stops serving sooner than this waits twice as long as the last one
        // before another is drawn, up to kLongestWait frames.
        constexpr std::uint64_t kShortLived = 32, kLongestWait = 512;
        for (const Batch& b : stream.batches)
            if (b.live || b.material) return false;
        // Nothing large enough to keep: no need to match the quads at all.
        if (std::ranges::none_of(areas, [&](float a) { return a >= kLayer * w * h; })) return false;

        reach_all(w, h, reached);
        Base& kept = cache.still;
        OverStill over;
        std::vector<Rect> changed;
        // The kept picture, while what changed since it was drawn is cheap to redraw: the quads
        // not in it and its quads no longer drawn.
        if (fits(kept, w, h, false, clear)) {
            std::vector<std::size_t> at = match(stream, kept.stream);
            const std::vector<char> shifted = pair_moved(stream, kept.stream, at, w, h, changed);
            std::vector<char> drawn(kept.stream.instances.size(), 0);
            for (std::size_t i = 0; i < at.size(); ++i)
                if (at[i] != kNone) {
                    drawn[at[i]] = 1;
                    over.top = i + 1;
                }
            // A picture that moved is in the kept one where it was, not in the kept base.
            while (over.floor < over.top && at[over.floor] == over.floor && !shifted[over.floor]) ++over.floor;
            for (std::size_t i = 0; i < over.top; ++i)
                if (at[i] == kNone) add_reach(i, w, h, changed);
            for (std::size_t k = 0; k < drawn.size(); ++k)
                if (!drawn[k]) changed.push_back(kept.reached[k]);
            // A picture that keeps too little of the frame over the base serves no more, as when
            // the quads it was drawn with are gone (the backdrop under a page changed): else it
            // would stay cheap to keep while every frame draws all the quads above it.
            double kept_cover = 0.0;
            for (std::size_t i = over.floor; i < over.top; ++i)
                if (at[i] != kNone) kept_cover += areas[i];
            if (over.top == 0 || kept_cover < kLayer * w * h || !plan(changed, w, h, over)) {
                over.top = 0;
                if (!kept.failed) {
                    kept.failed = true;
                    const bool short_lived = cache.paints - kept.drawn_at < kShortLived;
                    cache.wait = short_lived ? std::clamp<std::uint64_t>(2 * cache.wait, 8, kLongestWait) : 0;
                    cache.wait_until = cache.paints + cache.wait;
                }
            }
        }
        // Else a new picture of the quads that stayed from last frame, below the highest one
        // that blends a good part of the target and whose other quads below are cheap to
        // redraw; drawn once the same choice was found two frames running.
        if (over.top == 0) {
            const std::vector<std::size_t> at = match(stream, cache.last);
            for (std::size_t layer = at.size(); layer-- > 0;) {
                if (at[layer] == kNone || areas[layer] < kLayer * w * h) continue;
                double still_cover = 0.0;  // what the stayed quads above the first other one blend
                bool moved = false;
                changed.clear();
                for (std::size_t i = 0; i <= layer; ++i) {
                    if (at[i] == kNone) {
                        moved = true;
                        add_reach(i, w, h, changed);
                    } else if (moved) {
                        still_cover += areas[i];
                    }
                }
                if (!moved) break;  // the kept base serves a bottom that stays
                if (still_cover < kLeastStill * w * h) continue;
                over.top = layer + 1;
                over.floor = 0;
                while (over.floor < over.top && at[over.floor] != kNone) ++over.floor;
                if (plan(changed, w, h, over)) break;
                over.top = 0;
            }
            const bool steady = over.top > 0 && cache.found_at + 1 == cache.paints;
            if (over.top > 0) cache.found_at = cache.paints;
            if (!steady || cache.paints < cache.wait_until) return false;
            ensure_base(kept, w, h);
            pick(stream, over.top, [&](std::size_t i) { return at[i] != kNone; }, kept.stream);
            kept.reached.clear();
            for (std::size_t i = 0; i < over.top; ++i)
                if (at[i] != kNone) kept.reached.push_back(reached[i]);
            draw_picture(kept, w, h, clear, stats);
            kept.failed = false;
            kept.drawn_at = cache.paints;
            ++stats.still_redraws;
        }

        // Inside the rectangles the quads below the first that changed are the kept base's,
        // drawn anew when it holds others.
        Base& base = cache.base;
        const bool base_fits = fits(base, w, h, false, clear);
        const std::size_t held = base_fits ? agreement(stream, base.stream).quads : 0;
        std::size_t from = held == base.quads && held <= over.top ? held : 0;
        if (from == 0 && over.floor > 0) {
            // Only what the old base and the kept picture share, so that it does not follow every
            // quad that stays a frame or two.
            const std::size_t floor = base_fits && held > 0 ? std::min(held, over.floor) : over.floor;
            double cover = 0.0;
            for (std::size_t i = 0; i < floor; ++i) cover += areas[i];
            if (cover >= kBaseCover * w * h) {
                ensure_base(base, w, h);
                pick(stream, floor, [](std::size_t) { return true; }, base.stream);
                draw_picture(base, w, h, clear, stats);
                base.quads = floor;
                from = floor;
            }
        }

        if (from > 0)
            for (const Rect& r : over.rects)
                glCopyImageSubData(base.texture, GL_TEXTURE_2D, 0, r.x0, r.y0, 0, kept.texture, GL_TEXTURE_2D, 0, r.x0, r.y0,
                                   0, r.x1 - r.x0, r.y1 - r.y0, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, kept.framebuffer);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        Stream part;  // the quads that reach the rectangle, in order
        for (const Rect& r : over.rects) {
            pick(stream, over.top, [&](std::size_t i) { return i >= from && draws_in(i, r, w, h); }, part);
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            if (from == 0) glClear(GL_COLOR_BUFFER_BIT);
            run(part, {}, {part.batches.size(), 0, part.instances.size()}, w, h, false, stats);
        }
        glDisable(GL_SCISSOR_TEST);
        // The picture now holds this frame's quads below the top.
        pick(stream, over.top, [](std::size_t) { return true; }, kept.stream);
        kept.reached.assign(reached.begin(), reached.begin() + static_cast<std::ptrdiff_t>(over.top));
        bring_up(cache, fb, texture, w, h, over_held, over);
        const Cursor end{stream.batches.size(), 0, stream.instances.size()};
        run(stream, cursor_at(stream, over.top), end, w, h, false, stats);
        cache.over_holds = true;
        cache.over_top.assign(reached.begin() + static_cast<std::ptrdiff_t>(over.top), reached.end());
        kept.failed = false;
        stats.cached_quads = kept.stream.instances.size();
        return true;
    }

    // Brings the target to the kept picture: where it differs, when it holds last frame drawn
    // over the picture (see paint_over_still), else whole. It differs where last frame's quads
    // over the picture reached and where the picture was drawn anew. A software rasteriser
    // copies on the calling thread, after the drawing it waits for: copying a whole picture
    // under a few small movers such as rain costs more than drawing them.
    void bring_up(const TargetCache& cache, GLuint fb, GLuint texture, int w, int h, bool held, const OverStill& over) {
        constexpr double kMostCopied = 0.5;  // of the target's pixels, past which it is copied whole
        const Base& kept = cache.still;
        std::vector<Rect> places, rects;
        bool whole = !held || texture == 0 || kept.drawn_at == cache.paints || tracking == Tracking::Whole;
        if (!whole) {
            places = over.rects;
            damage->left(cache.over_top, places);
            // Many fine copies only where each pixel costs more than a copy (see paint_changes).
            const std::optional<double> area = cover(places, w, h, window_holds, rects);
            whole = !area || *area > kMostCopied * w * h;
        }
        if (whole) {
            copy(kept.framebuffer, kept.texture, fb, texture, w, h);
            return;
        }
        for (const Rect& r : rects)
            glCopyImageSubData(kept.texture, GL_TEXTURE_2D, 0, r.x0, r.y0, 0, texture, GL_TEXTURE_2D, 0, r.x0, r.y0, 0,
                               r.x1 - r.x0, r.y1 - r.y0, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
    }

    // Into `out`, where the quads of the stream that were not drawn last frame reach (`reached`
    // holds the stream's places), and where last frame's quads no longer drawn reached; of a
    // picture that only moved, where it may draw differently. Only the batches' quads count:
    // those under a target shown whole are left out.
    void moved_places(const TargetCache& cache, int w, int h, std::vector<Rect>& out) const {
        std::vector<std::size_t> at = match(stream, cache.last);
        pair_moved(stream, cache.last, at, w, h, out);
        std::vector<char> stays(cache.last.instances.size(), 0);
        for (const Batch& b : stream.batches)
            for (std::size_t i = b.first; i < b.first + b.count; ++i) {
                if (at[i] == kNone) add_reach(i, w, h, out);
                else stays[at[i]] = 1;
            }
        std::vector<Rect> left;
        for (const Batch& b : cache.last.batches)
            for (std::size_t k = b.first; k < b.first + b.count; ++k)
                if (!stays[k]) left.push_back(cache.last_reached[k]);
        damage->left(left, out);
    }

    // Whether the stream's first quads, up to `top`, blend enough of the target to be kept.
    bool covers(const Cursor& top, int w, int h) const {
        double cover = 0.0;
        for (std::size_t i = 0; i < top.quads; ++i) cover += areas[i];
        return cover >= kBaseCover * w * h;
    }

    // Notes that the base holds the stream's first quads, up to `top`, drawn now.
    void keep_base(Base& base, const Cursor& top, bool flip, const std::array<float, 4>& clear, Stats& stats) const {
        base.stream.instances.assign(stream.instances.begin(), stream.instances.begin() + static_cast<std::ptrdiff_t>(top.quads));
        base.stream.batches.assign(stream.batches.begin(), stream.batches.begin() + static_cast<std::ptrdiff_t>(top.batch));
        if (top.offset > 0) {
            base.stream.batches.push_back(stream.batches[top.batch]);
            base.stream.batches.back().count = top.offset;
        }
        base.quads = top.quads;
        base.flip = flip;
        base.clear = clear;
        base.generation = generation;
        base.valid = true;
        ++stats.base_redraws;
    }

    // A target drawn in parts from its clear, `area` pixels this frame: once such pixels since
    // its base last served come to the target's area, the quads at the bottom that stayed since
    // the last frame, when they blend as much as a base's, are drawn apart as its new base. The
    // place the parts are drawn from: the base's top, or 0.
    std::size_t rebase(TargetCache& cache, int w, int h, bool flip, const std::array<float, 4>& clear, double area,
                       Stats& stats) {
        cache.unbased += area;
        if (cache.unbased < double(w) * double(h)) return 0;
        const Cursor steady = agreement(stream, cache.last);
        if (steady.quads == 0 || !covers(steady, w, h)) return 0;
        cache.unbased = 0.0;
        Base& base = cache.base;
        ensure_base(base, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, base.framebuffer);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        run(stream, {}, steady, w, h, flip, stats);
        keep_base(base, steady, flip, clear, stats);
        return steady.quads;
    }

    // Into `out`, the parts of `rects` (of a target shown whole under the stream) that no opaque
    // colour of the stream hides: a pixel wholly inside one shows that colour and the quads over
    // it, whatever changed under it. Such a quad drawn anew is redrawn where it reaches anyway.
    void uncovered(const std::vector<Rect>& rects, int w, int h, std::vector<Rect>& out) const {
        constexpr int kLeastHole = 64 * 64;  // pixels; smaller ones would only cut the rectangles up
        constexpr std::size_t kMostPieces = 4096;
        std::vector<Rect> holes;
        for (const Batch& b : stream.batches) {
            if (b.kind != KindOpaque || b.material) continue;
            for (std::size_t i = b.first; i < b.first + b.count; ++i) {
                const Instance& q = stream.instances[i];
                if (q.xform[1] != 0.0f || q.xform[2] != 0.0f) continue;  // turned: its box is not its shape
                // The pixels wholly inside it.
                const auto& box = boxes[i];
                const Rect hole{std::max(0, static_cast<int>(std::ceil(box[0]))),
                                std::max(0, static_cast<int>(std::ceil(box[1]))),
                                std::min(w, static_cast<int>(std::floor(box[2]))),
                                std::min(h, static_cast<int>(std::floor(box[3])))};
                if (hole.x1 > hole.x0 && hole.y1 > hole.y0 &&
                    (hole.x1 - hole.x0) * (hole.y1 - hole.y0) >= kLeastHole)
                    holes.push_back(hole);
            }
        }
        std::vector<Rect> pieces = rects, next;
        for (const Rect& hole : holes) {
            next.clear();
            for (const Rect& r : pieces) {
                if (!meet(r, hole)) {
                    next.push_back(r);
                    continue;
                }
                // What lies above, below, left and right of the hole.
                if (r.y0 < hole.y0) next.push_back({r.x0, r.y0, r.x1, hole.y0});
                if (r.y1 > hole.y1) next.push_back({r.x0, hole.y1, r.x1, r.y1});
                const int y0 = std::max(r.y0, hole.y0), y1 = std::min(r.y1, hole.y1);
                if (r.x0 < hole.x0) next.push_back({r.x0, y0, hole.x0, y1});
                if (r.x1 > hole.x1) next.push_back({hole.x1, y0, r.x1, y1});
            }
            if (next.size() > kMostPieces) break;
            std::swap(pieces, next);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }

    // Redraws the frame only where it differs from the last one drawn into the target, which
    // the target's texture still holds: the rectangles the quads not drawn last frame reach,
    // those that last frame's quads no longer drawn reached, those of quads that read a render
    // target, and where a target shown whole under the quads changed. Every pixel outside them
    // is reached by the same quads, in the same order, over the same pixel below, as last
    // frame. False: the frame is drawn whole.
    // `flip`: the target's rows start at the bottom (the window's frame).
    // `reused`: the stream is the target's last one, built from the same.
    bool paint_changes(TargetCache& cache, GLuint fb, GLuint texture, int w, int h, bool flip,
                       const std::array<float, 4>& clear, bool reused, Stats& stats) {
        // The window's own framebuffer: unlike a texture, its pixels never hold its last frame.
        const bool window = texture == 0;
        // The frame of a window that keeps what it shows is redrawn in many fine rectangles,
        // each a copy of memory and the quads over it: on a software rasteriser a pixel drawn
        // costs much more than one copied. So it takes much of the window before drawing it whole.
        const bool fine = texture == frame_texture && frame_shown;
        // Of the target's pixels; past it the frame is drawn whole.
        const double most_changed = fine ? 0.75 : 0.3;
        cache.worth_keeping = false;
        const bool little_before = cache.changed_little;
        cache.changed_little = false;
        if (tracking == Tracking::Whole || cache.kept_as != key_now(w, h, flip, clear)) return false;
        // The last frame's stream again, with nothing that reads another target: nothing changed.
        if (reused && std::ranges::none_of(stream.batches, [](const Batch& b) { return b.live || b.material; })) {
            cache.changed_little = true;
            cache.worth_keeping = true;
            if (!cache.kept) return false;
            stats.partial = true;
            cache.changed.clear();
            cache.changed_whole = false;
            return true;
        }
        if (cache.paints < cache.changes_retry_at) return false;
        restore_last(cache);
        reach_all(w, h, reached);
        std::vector<Rect> changed;
        const auto live_places = [&changed](const Stream& s, const std::vector<Rect>& places) {
            for (const Batch& b : s.batches)
                if (b.live && !b.material)
                    changed.insert(changed.end(), places.begin() + static_cast<std::ptrdiff_t>(b.first),
                                   places.begin() + static_cast<std::ptrdiff_t>(b.first + b.count));
        };
        // A material may only show another target whole, as the first batch (what lay under it
        // is gone), and as it did last frame.
        const MaterialDraw* under = nullptr;
        for (std::size_t i = 0; i < stream.batches.size(); ++i) {
            const auto& material = stream.batches[i].material;
            if (!material) continue;
            if (i > 0 || !material->replaces) return false;
            under = &*material;
        }
        const auto& before = cache.last.batches;
        const bool had_under = !before.empty() && before.front().material && before.front().material->replaces;
        if (under || had_under) {
            if (!under || !had_under || before.front().material->second != under->second) return false;
            const auto source = caches.find(under->second_image);
            if (source == caches.end()) return false;
            const TargetCache& shown = source->second;
            // Painted since this target last was: once, and not whole, or not at all.
            if (shown.painted_at > cache.painted_at) {
                if (shown.since > cache.painted_at || shown.changed_whole) return false;
                uncovered(shown.changed, w, h, changed);
            }
        }
        live_places(stream, reached);
        live_places(cache.last, cache.last_reached);
        moved_places(cache, w, h, changed);

        std::vector<Rect> rects;
        const std::optional<double> covered = cover(changed, w, h, fine, rects);
        if (!covered || *covered > most_changed * w * h) {
            cache.changed_much = true;
            return false;
        }
        const double area = *covered;
        // A small change: the next frame may follow this one, which is then kept. The window
        // drawn into directly, when it does not keep its frame, keeps it only when nothing
        // changed or after two small changes running: it is copied whole to be kept, and a frame
        // drawn in part copies it back whole first, so the copy pays only for the frames that
        // change nothing.
        cache.changed_little = true;
        cache.worth_keeping = !window || little_before || rects.empty();
        if (!cache.kept) return false;

        // Inside the rectangles: the target shown under the quads, or the kept base and the
        // quads above it, or the clear and every quad.
        std::size_t from = 0;
        if (!under && fits(cache.base, w, h, flip, clear) && agreement(stream, cache.base.stream).quads == cache.base.quads) {
            from = cache.base.quads;
            cache.unbased = 0.0;
        } else if (!under && !rects.empty()) {
            from = rebase(cache, w, h, flip, clear, area, stats);
        }
        const Base& base = cache.base;
        // A rectangle's first row in the target.
        const auto row = [&](const Rect& r) { return flip ? h - r.y1 : r.y0; };
        const auto blit = [&](GLuint from, GLuint to, const Rect& r, bool turn) {
            const GLint y0 = turn ? r.y0 : row(r), y1 = turn ? r.y1 : row(r) + (r.y1 - r.y0);
            blit_plain(from, to, {r.x0, y0, r.x1, y1}, {r.x0, turn ? h - r.y0 : y0, r.x1, turn ? h - r.y1 : y1});
        };
        if (window && !rects.empty()) blit(frame_buffer, 0, {0, 0, w, h}, false);
        for (const Rect& r : rects) {
            if (under && flip) {
                blit(under->second_fb, fb, r, true);  // the target shown is upright
            } else if (window) {
                if (from > 0) blit(base.framebuffer, fb, r, false);
            } else if (const GLuint below = under ? under->second : from > 0 ? base.texture : 0) {
                glCopyImageSubData(below, GL_TEXTURE_2D, 0, r.x0, row(r), 0, texture, GL_TEXTURE_2D, 0, r.x0, row(r), 0,
                                   r.x1 - r.x0, r.y1 - r.y0, 1);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        Stream part;  // the quads that reach the rectangle, in order
        for (const Rect& r : rects) {
            pick(stream, stream.instances.size(), [&](std::size_t i) { return i >= from && draws_in(i, r, w, h); }, part);
            glScissor(r.x0, row(r), r.x1 - r.x0, r.y1 - r.y0);
            if (!under && from == 0) glClear(GL_COLOR_BUFFER_BIT);
            run(part, {}, {part.batches.size(), 0, part.instances.size()}, w, h, flip, stats);
        }
        glDisable(GL_SCISSOR_TEST);
        if (window)
            for (const Rect& r : rects) blit(0, frame_buffer, r, false);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        stats.partial = true;
        stats.redrawn_pixels = static_cast<std::size_t>(area);
        cache.changed = std::move(rects);
        cache.changed_whole = false;
        cache.last_reached = reached;
        return true;
    }

    // Draws the recorded stream into the target. The quads at the bottom that were the same
    // last frame and blend at least kBaseCover times the target's pixels are kept as its base;
    // while the next frames start with the same quads they copy it instead.
    void paint(std::uint32_t key, GLuint fb, GLuint texture, int w, int h, bool flip, const std::array<float, 4>& clear,
               bool reused, Stats& stats) {
        TargetCache& cache = caches[key];
        cache.used = frame_number;
        ++cache.paints;
        Base& base = cache.base;
        painting = {fb, texture};
        const bool over_held = std::exchange(cache.over_holds, false);
        // What lies under a batch that replaces every pixel is never seen.
        for (std::size_t i = stream.batches.size(); i-- > 0;) {
            const auto& material = stream.batches[i].material;
            if (!material || !material->replaces) continue;
            stream.batches.erase(stream.batches.begin(), stream.batches.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glViewport(0, 0, w, h);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        // The window's own framebuffer keeps nothing between frames: its copy does.
        const bool keeps = copy_image && (texture || (key == 0 && fb == 0));
        // Finding what changed costs about a third of a millisecond for a few hundred quads on a
        // slow processor: where it is too much, frame after frame, and the kept picture serves,
        // it is looked for less often.
        constexpr std::uint64_t kMostSkipped = 16;  // paints
        if (keeps && paint_changes(cache, fb, texture, w, h, flip, clear, reused, stats)) {
            cache.changes_skipped = 0;
            painted(key, cache, keeps, w, h, flip, clear, stats);
            return;
        }
        restore_last(cache);
        const Cursor end{stream.batches.size(), 0, stream.instances.size()};
        // The frame a window is shown parts of is redrawn where it changed or whole, as the
        // window's own framebuffer was: its parts shown follow the rectangles redrawn.
        const bool shown_in_parts = key == 0 && frame_shown;
        if (keeps && !flip && !shown_in_parts && paint_over_still(cache, fb, texture, w, h, clear, over_held, stats)) {
            if (std::exchange(cache.changed_much, false)) {
                cache.changes_skipped = std::clamp<std::uint64_t>(2 * cache.changes_skipped, 1, kMostSkipped);
                cache.changes_retry_at = cache.paints + cache.changes_skipped + 1;
            }
            painted(key, cache, keeps, w, h, flip, clear, stats);
            return;
        }
        cache.changed_much = false;
        cache.changes_skipped = cache.changes_retry_at = 0;
        Cursor from;
        if (fits(base, w, h, flip, clear)) {
            const Cursor held = agreement(stream, base.stream);
            if (held.quads == base.quads) from = held;
        }
        if (from.quads > 0) {
            copy(base.framebuffer, base.texture, fb, texture, w, h);
            stats.cached_quads = from.quads;
        } else if (stream.batches.empty() || !stream.batches[0].material || !stream.batches[0].material->replaces) {
            glClearColor(clear[0], clear[1], clear[2], clear[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }

        const Cursor steady = agreement(stream, cache.last);
        if (steady.quads > from.quads && covers(steady, w, h)) {
            run(stream, from, steady, w, h, flip, stats);
            ensure_base(base, w, h);
            copy(fb, texture, base.framebuffer, base.texture, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            keep_base(base, steady, flip, clear, stats);
            from = steady;
        }
        run(stream, from, end, w, h, flip, stats);
        painted(key, cache, keeps, w, h, flip, clear, stats);
        // Targets no longer drawn give their pictures back.
        std::erase_if(caches, [&](auto& kv) {
            if (kv.second.used + kForgetFrames >= frame_number) return false;
            release(kv.second.base);
            release(kv.second.still);
            return true;
        });
    }

    // Where a frame drawn whole, or over a kept picture, differs from the last one in a target
    // that held it: where the quads not drawn last frame reach and where last frame's quads no
    // longer drawn reached. False when it cannot tell: a quad reads another target or runs a
    // material.
    bool changes_since_last(const TargetCache& cache, int w, int h, std::vector<Rect>& out) {
        for (const Stream* s : std::array<const Stream*, 2>{&stream, &cache.last})
            for (const Batch& b : s->batches)
                if (b.live || b.material) return false;
        if (cache.last_reached.size() != cache.last.instances.size()) return false;
        reach_all(w, h, reached);
        moved_places(cache, w, h, out);
        return true;
    }

    // Notes what the frame just painted into the target holds and changed; it becomes the
    // frame the next one follows.
    void painted(std::uint32_t key, TargetCache& cache, bool keeps, int w, int h, bool flip,
                 const std::array<float, 4>& clear, const Stats& stats) {
        // A picture target drawn whole that held the last frame tells the targets showing it
        // where it changed.
        const bool held = key != 0 && cache.kept && cache.kept_as == key_now(w, h, flip, clear);
        std::vector<Rect> since;
        const bool followed = !stats.partial && held && tracking != Tracking::Whole &&
                              changes_since_last(cache, w, h, since);
        cache.since = cache.painted_at;
        cache.painted_at = frame_number;
        cache.kept_as = key_now(w, h, flip, clear);
        // The window's own framebuffer, when it does not keep its frame, is copied to be kept
        // only while frames change little.
        const bool copied = key == 0 && frame_flipped;
        cache.kept = keeps && (!copied || stats.partial || cache.worth_keeping);
        if (copied) frame_copied = cache.kept;
        if (!stats.partial) {
            if (cache.kept && copied) blit_plain(0, frame_buffer, {0, 0, w, h}, {0, 0, w, h});
            cache.changed_whole = !followed;
            cache.changed = std::move(since);
            reach_all(w, h, cache.last_reached);
        }
        if (key == 0) {
            window_changed = !stats.partial || !cache.changed.empty();
            shown.clear();
            if (stats.partial)
                for (const Rect& r : cache.changed) shown.push_back({r.x0, h - r.y1, r.x1 - r.x0, r.y1 - r.y0});
        }
        std::swap(cache.last, stream);
        last_moved = false;
    }

    // A texture of `depth` square pages, as the atlas keeps them; left bound.
    static GLuint make_pages(int side, int depth) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D_ARRAY, t);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_SRGB8_ALPHA8, side, side, depth, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
        return t;
    }

    // Makes the atlas texture as deep as the pages handed out. The old layers are copied over
    // on the GPU; the rooms already used keep their place.
    void ensure_layers() {
        const int needed = std::max<int>(1, static_cast<int>(layers.size()));
        if (atlas && needed <= atlas_layers) return;
        // Past the first pictures one page to spare, for what the screens add later (board
        // caches, glyphs): growing copies every layer and holds both textures meanwhile. The
        // first pictures leave room on their last layer, and an atlas that holds nothing yet
        // has nothing to copy.
        const bool held = atlas && atlas_used;
        const int depth = held ? needed + 1 : needed;
        const GLuint next = make_pages(kPage, depth);
        if (held) {
            if (copy_image) {
                // A plain copy of the texels; a software rasteriser does it as a memory copy.
                glCopyImageSubData(atlas, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, next, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, kPage,
                                   kPage, atlas_layers);
            } else {
                GLuint fb = 0;
                glGenFramebuffers(1, &fb);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
                for (int layer = 0; layer < atlas_layers; ++layer) {
                    glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, atlas, 0, layer);
                    glCopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, 0, 0, kPage, kPage);
                }
                glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
                glDeleteFramebuffers(1, &fb);
            }
        }
        if (atlas) glDeleteTextures(1, &atlas);
        atlas = next;
        atlas_layers = depth;
        log::debug("render", "atlas of {} layers, {} in use", depth, needed);
    }

    // Room on a page of `in`; a new page when none has it (for stores, the texture follows in
    // ensure_layers()).
    static Slot allocate(std::vector<Page>& pages, int w, int h) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (std::size_t p = 0; p < pages.size(); ++p) {
                Page& page = pages[p];
                for (auto& shelf : page.shelves) {
                    if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.x + w <= kPage) {
                        Slot s{static_cast<int>(p), shelf.x, shelf.y, w, h};
                        shelf.x += w + 1;
                        return s;
                    }
                }
                if (page.next_y + h <= kPage) {
                    page.shelves.push_back({page.next_y, h, w + 1});
                    Slot s{static_cast<int>(p), 0, page.next_y, w, h};
                    page.next_y += h + 1;
                    return s;
                }
            }
            pages.emplace_back();
        }
        fail("atlas allocation fits a new page");
    }

    // A store of that many texels for a room: kept from before when it has the same size.
    void place_store(const Slot& room, Store& store, bool stored_before, Image::Bounds keep) {
        const int w = static_cast<int>(keep.x1 - keep.x0), h = static_cast<int>(keep.y1 - keep.y0);
        const int x0 = room.x + static_cast<int>(keep.x0), y0 = room.y + static_cast<int>(keep.y0);
        if (w <= 0 || h <= 0) {
            store = {};
            return;
        }
        const bool same = stored_before && store.x1 - store.x0 == w && store.y1 - store.y0 == h;
        const int sx = same ? store.x0 + store.dx : 0, sy = same ? store.y0 + store.dy : 0;
        Store next{store.layer, sx - x0, sy - y0, x0, y0, x0 + w, y0 + h};
        if (!same) {
            const Slot at = allocate(layers, w, h);
            next.layer = at.page;
            next.dx = at.x - x0;
            next.dy = at.y - y0;
        }
        store = next;
    }

    // The stored texels of a picture whose plain bytes, `width` texels a row, start at its room's corner.
    void upload(const Slot& room, const Store& store, std::span<const std::uint8_t> rgba, int width) {
        if (store.x1 <= store.x0 || store.y1 <= store.y0) return;
        const std::size_t first = (static_cast<std::size_t>(store.y0 - room.y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(store.x0 - room.x)) * 4;
        upload_stored(store, rgba.data() + first, width);
    }

    // The stored texels from bytes that start at the store's first texel, `row` texels a row.
    void upload_stored(const Store& store, const std::uint8_t* first, int row) {
        const int w = store.x1 - store.x0, h = store.y1 - store.y0;
        if (w <= 0 || h <= 0) return;
        atlas_used = true;
        glBindTexture(GL_TEXTURE_2D_ARRAY, atlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, row);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, store.x0 + store.dx, store.y0 + store.dy, store.layer, w, h, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, first);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }


    void attach(GpuImage& img) {
        if (!img.framebuffer) glGenFramebuffers(1, &img.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, img.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, img.texture, 0);
        ensure(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "render target is complete");
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Uploads the image, or, for a picture of the atlas, gives it its room and returns true: the
    // caller uploads it once the atlas is deep enough.
    bool place_image(GpuImage& img, const Image& value, const ImageSettings& settings) {
        const int w = static_cast<int>(value.width), h = static_cast<int>(value.height);
        img.live = true;
        if (settings.render_target) {
            const int tw = std::max(1, w), th = std::max(1, h);
            if (img.target && img.slot.w == tw && img.slot.h == th) return false;
            make_texture(img.texture, tw, th, nullptr);
            img.target = true;
            img.opaque = false;
            img.slot = {-1, 0, 0, tw, th};
            attach(img);
            return false;
        }
        // A packed picture's runs are checked as they are read.
        ensure(value.is_packed() || value.is_consistent(), "image bytes match its size");
        img.target = false;
        if (w == 0 || h == 0) {
            img.slot = {-1, 0, 0, 0, 0};
            return false;
        }
        if (settings.standalone || w > kPage || h > kPage || img.texture) {
            std::vector<std::uint8_t> scratch;
            const std::uint8_t* bytes = value.pixels(scratch).data();
            make_texture(img.texture, w, h, bytes, settings.address == Address::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
            img.slot = {-1, 0, 0, w, h};
            return false;
        }
        // A new size takes new room in the atlas; the old room stays unused.
        if (img.slot.page < 0 || img.slot.w != w || img.slot.h != h) img.slot = allocate(pages, w, h);
        return true;
    }

    const GlyphSlot& glyph(ui::FontId font, float size, std::uint32_t index) {
        const std::uint64_t key = (std::uint64_t{font.index} << 56) |
                                  ((std::uint64_t(std::lround(size * 64.0f)) & 0xffffffu) << 32) | index;
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        const text::Bitmap bm = fonts.rasterize(font, size, index);
        GlyphSlot g;
        g.left = bm.left;
        g.top = bm.top;
        if (bm.width > 0 && bm.height > 0) {
            g.slot = allocate(pages, bm.width, bm.height);
            place_store(g.slot, g.store, false, {0, 0, static_cast<std::uint32_t>(bm.width), static_cast<std::uint32_t>(bm.height)});
            ensure_layers();
            std::vector<std::uint8_t> rgba(bm.alpha.size() * 4, 255);
            for (std::size_t i = 0; i < bm.alpha.size(); ++i) rgba[i * 4 + 3] = bm.alpha[i];
            upload(g.slot, g.store, rgba, bm.width);
        }
        return glyphs.emplace(key, g).first->second;
    }

    // Has the software rasteriser compile the code the first frames draw with: every quad
    // program but the standalone-texture one, into a picture target, opaque solids unblended,
    // and a picture copied into the window. The quads have no area; the copy reaches a corner
    // that every frame covers.
    void warm_up() {
        GpuImage picture;  // a render target; neither side a power of two, as a frame's
        make_texture(picture.texture, 3, 3, nullptr);
        attach(picture);
        const GLuint picture_fb = picture.framebuffer;
        const GLuint pages = make_pages(1, 1);  // as the atlas is made, one texel deep

        const GLuint targets[] = {picture_fb};
        const Instance none{};
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &none, GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, pages);
        for (const GLuint fb : targets) {
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glViewport(0, 0, 3, 3);
            glEnable(GL_FRAMEBUFFER_SRGB);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_SCISSOR_TEST);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            for (const bool clipped : {false, true})
                for (int kind = 0; kind <= KindOpaque; ++kind) {
                    const std::size_t program = program_index(kind, false, clipped);
                    if (kind == KindOpaque) glDisable(GL_BLEND);
                    else glEnable(GL_BLEND);
                    glUseProgram(programs[program]);
                    glUniform1f(u_flips[program], 0.0f);
                    glUniform2f(u_sizes[program], 3.0f, 3.0f);
                    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
                }
        }
        glEnable(GL_BLEND);
        blit_plain(picture_fb, 0, {0, 0, 1, 1}, {0, 1, 1, 0});
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        glDeleteFramebuffers(1, &picture.framebuffer);
        glDeleteTextures(1, &picture.texture);
        glDeleteTextures(1, &pages);
    }

    // The window frame's size, and its texture at that size.
    void ensure_frame(int w, int h) {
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
};

Renderer::Renderer(text::Fonts& fonts) : impl_(std::make_unique<Impl>(fonts)) {
    auto& m = *impl_;
    for (const bool clipped : {false, true})
        for (int kind = 0; kind <= kSingle; ++kind) {
            const std::string source =
                fmt::format("#version 330 core\n#define KIND {}\n#define CLIPPED {}\n{}{}", kind, clipped ? 1 : 0,
                            shaders::pick_texel, kind == kSingle ? shaders::single_fragment : shaders::quad_fragment);
            auto program = link(shaders::quad_vertex, source);
            if (!program) fail(program.error());
            const std::size_t at = program_index(kind, kind == kSingle, clipped);
            m.programs[at] = *program;
            m.u_sizes[at] = glGetUniformLocation(*program, "u_size");
            m.u_flips[at] = glGetUniformLocation(*program, "u_flip");
            glUseProgram(*program);
            glUniform1i(glGetUniformLocation(*program, kind == kSingle ? "u_single" : "u_atlas"), kind == kSingle ? 1 : 0);
        }

    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    for (int i = 0; i < kAttributes; ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i) * 4 * sizeof(float)));
        glVertexAttribDivisor(static_cast<GLuint>(i), 1);
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &m.empty_vao);
    // No atlas yet: the first sync sizes it for the pictures it finds, and the software
    // rasteriser clears every layer it allocates.
}

void Renderer::warm_up() { impl_->warm_up(); }
void Renderer::set_tracking(Tracking tracking) { impl_->tracking = tracking; }
void Renderer::set_damage(const Damage& damage) { impl_->damage = &damage; }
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
        Impl::release(cache.base);
        Impl::release(cache.still);
    }
    if (m.frame_texture) glDeleteTextures(1, &m.frame_texture);
    if (m.frame_buffer) glDeleteFramebuffers(1, &m.frame_buffer);
    if (m.atlas) glDeleteTextures(1, &m.atlas);
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
    glDeleteVertexArrays(1, &m.empty_vao);
    for (auto program : m.programs) glDeleteProgram(program);
}

ImageHandle add_render_target(Assets<Image>& images, ImageSettingsTable& settings, std::uint32_t width,
                              std::uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(std::size_t{width} * height * 4, 0);
    const ImageHandle handle = images.add(std::move(image));
    settings.set(handle, {Address::Clamp, true, true});
    return handle;
}

void Renderer::sync(const Assets<Image>& assets, const ImageSettingsTable& settings) {
    auto& m = *impl_;
    // Adding an asset does not move the store's revision; its size tells.
    const std::size_t count = assets.size();
    if (m.synced && assets.revision() == m.revision && count == m.asset_count && settings.by_id.size() == m.settings_count)
        return;
    m.settings_count = settings.by_id.size();
    m.asset_count = count;
    m.synced = true;
    ++m.look;
    m.revision = assets.revision();
    // Rooms first, then one texture deep enough for all of them, then the pixels: a start-up
    // full of pictures sizes the atlas once instead of growing it page by page.
    struct Upload {
        std::uint32_t id = 0;
        const Image* value = nullptr;
        Image::Bounds keep;
        bool stored_before = false;
    };
    std::vector<Upload> uploads;
    assets.for_each([&](ImageHandle handle, const Image& value) {
        if (handle.id >= m.images.size()) m.images.resize(handle.id + 1);
        GpuImage& img = m.images[handle.id];
        const std::uint64_t version = assets.version(handle);
        if (img.version == version) return;
        img.version = version;
        // New texels where an earlier frame may have read the old ones.
        if (img.live) ++m.generation;
        const Slot before = img.slot;
        if (m.place_image(img, value, settings.get(handle))) {
            const bool same_room = before.page >= 0 && before.x == img.slot.x && before.y == img.slot.y &&
                                   before.page == img.slot.page;
            uploads.push_back({handle.id, &value, value.bounds(), same_room});
        } else if (img.target && (before.w != img.slot.w || before.h != img.slot.h)) {
            // A target of another size draws afresh: the pictures kept at the old one go now,
            // not when the target has gone undrawn long enough.
            m.forget(handle.id);
        }
    });
    // Tall stores first: the shelves of the layers then waste little.
    std::ranges::stable_sort(uploads, std::greater<>{}, [](const Upload& u) { return u.keep.y1 - u.keep.y0; });
    for (const Upload& u : uploads) m.place_store(m.images[u.id].slot, m.images[u.id].store, u.stored_before, u.keep);
    m.ensure_layers();
    std::vector<std::uint8_t> scratch;  // what a packed picture stores, one at a time
    for (const Upload& u : uploads) {
        GpuImage& img = m.images[u.id];
        const int w = static_cast<int>(u.value->width), h = static_cast<int>(u.value->height);
        img.cell_runs.clear();
        img.cells_kept = false;
        if (w >= kCellPictures && h >= kCellPictures && w * h <= kMostCellTexels) {
            const std::span<const std::uint8_t> rgba = u.value->pixels(scratch);
            const int cells_x = (w + kCell - 1) / kCell, cells_y = (h + kCell - 1) / kCell;
            std::vector<std::uint8_t> cells(static_cast<std::size_t>(cells_x * cells_y), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 + 3] > 0)
                        cells[static_cast<std::size_t>((y / kCell) * cells_x + x / kCell)] = 1;
            // Cells that all draw gain nothing over the quad's box.
            img.cells_kept = !std::ranges::all_of(cells, [](std::uint8_t c) { return c != 0; });
            for (int cy = 0; img.cells_kept && cy < cells_y; ++cy)
                each_run(cells, cells_x, cy, [&](int cx, int end) { img.cell_runs.push_back({cy, cx, end}); });
        }
        if (u.value->is_packed()) {
            m.upload_stored(img.store, u.value->pixels_within(u.keep, scratch).data(),
                            static_cast<int>(u.keep.x1 - u.keep.x0));
        } else {
            m.upload(img.slot, img.store, u.value->rgba, static_cast<int>(u.value->width));
        }
    }
}

bool Renderer::is_target(ImageHandle id) const {
    const auto& m = *impl_;
    return id.id > 0 && id.id < m.images.size() && m.images[id.id].target;
}

ui::Vec2 Renderer::image_size(ImageHandle id) const {
    const auto& m = *impl_;
    if (id.id == 0 || id.id >= m.images.size()) return {};
    return {static_cast<float>(m.images[id.id].slot.w), static_cast<float>(m.images[id.id].slot.h)};
}

std::expected<void, std::string> Renderer::set_material(std::uint32_t id, std::string_view fragment_source,
                                                        bool shows_second) {
    ensure(id > 0, "material ids start at 1");
    ++impl_->look;
    auto& mats = impl_->materials;
    if (mats.size() <= id) mats.resize(id + 1);
    if (mats[id].program) glDeleteProgram(mats[id].program);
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
    Impl::Material mat;
    mat.program = *program;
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

void Renderer::draw(const ui::Frame& frame, std::span<const ui::Element> elements, std::uint32_t ui_target,
                    std::optional<ImageHandle> into, ui::Vec2 size, ui::Color clear) {
    auto& m = *impl_;
    stats_ = {};
    int w = std::max(1, static_cast<int>(size.x)), h = std::max(1, static_cast<int>(size.y));
    bool flip = false;
    if (into) {
        ensure(into->id > 0 && into->id < m.images.size() && m.images[into->id].target, "drawn image is a synced render target");
        GpuImage& img = m.images[into->id];
        w = img.slot.w;
        h = img.slot.h;
    } else {
        m.frame_shown = m.window_holds && Impl::window_is(w, h);
        flip = m.frame_flipped = !m.window_holds && m.window_fits(w, h);
        m.ensure_frame(w, h);
    }
    const GLuint target_fb = into ? m.images[into->id].framebuffer : flip ? 0 : m.frame_buffer;
    const GLuint target_texture = into ? m.images[into->id].texture : flip ? 0 : m.frame_texture;
    const auto cl = linear(clear, true);

    ++m.frame_number;
    const std::uint32_t key = into ? into->id : 0;
    Impl::Built& built = m.caches[key].built;  // paint forgets only targets not drawn lately
    const auto paint = [&](bool reused) {
        m.paint(key, target_fb, target_texture, w, h, flip, cl, reused, stats_);
        m.trade_boxes(built);
        // Over an opaque clear every blend keeps alpha at 1.
        if (into) m.images[into->id].opaque = cl[3] >= 1.0f;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    const Impl::Built::From from{frame.version, m.look, ui_target, w, h, flip, cl};
    if (frame.version != 0 && built.from == from) {
        std::swap(m.stream, m.caches[key].last);
        m.last_moved = true;
        m.trade_boxes(built);
        paint(true);
        return;
    }
    auto& out = m.stream.instances;
    auto& batches = m.stream.batches;
    m.stream.clear();
    m.areas.clear();
    m.boxes.clear();
    m.shaped.clear();
    m.shapes.clear();
    GLuint bound_single = 0;   // the standalone texture of a single-image batch
    bool single_batch = false;
    bool single_live = false;  // that texture is a render target
    std::size_t batched = 0;   // instances already closed into batches
    bool clipped = false;      // the open batch tests its clip per pixel
    auto flush = [&] {
        if (out.size() == batched) return;
        Impl::Batch batch;
        batch.kind = static_cast<int>(out[batched].xt[2]);
        batch.single = single_batch ? bound_single : 0;
        batch.live = single_batch && single_live;
        batch.clipped = clipped;
        batch.first = batched;
        batch.count = out.size() - batched;
        batches.push_back(batch);
        batched = out.size();
    };
    // Quads that land wholly outside the target or their clip are dropped here.
    ui::Rect cull{0, 0, static_cast<float>(w), static_cast<float>(h)};
    auto push = [&](const Instance& q) {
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
        const float cx0 = std::max(cull.min_x, q.clip[0]), cy0 = std::max(cull.min_y, q.clip[1]);
        const float cx1 = std::min(cull.max_x, q.clip[2]), cy1 = std::min(cull.max_y, q.clip[3]);
        if (x1 <= cx0 || x0 >= cx1 || y1 <= cy0 || y0 >= cy1) return;
        const bool cut = x0 < q.clip[0] || y0 < q.clip[1] || x1 > q.clip[2] || y1 > q.clip[3];
        if (out.size() > batched && (out.back().xt[2] != q.xt[2] || cut != clipped)) flush();
        clipped = cut;
        out.push_back(q);
        // An opaque colour costs about what copying it back would: it does not count.
        const float blended = (std::min(x1, cx1) - std::max(x0, cx0)) * (std::min(y1, cy1) - std::max(y0, cy0));
        m.areas.push_back(static_cast<int>(q.xt[2]) == KindOpaque ? 0.0f : blended);
        m.boxes.push_back({std::max(x0, cx0), std::max(y0, cy0), std::min(x1, cx1), std::min(y1, cy1)});
        m.shaped.emplace_back(0, 0);
    };
    // A box as its ring of border and rounded corners, shaped by distance, plus its plain
    // inside as one solid quad (left out when the box has no fill).
    auto emit_box = [&](Instance q, float hw, float hh, float bl, float bt, float br, float bb, bool filled) {
        put(q.p1, hw, hh, 0, 0);
        const float* rad = q.radii;
        const float rr = std::max({std::max(0.0f, rad[0] - std::max(bl, bt)), std::max(0.0f, rad[1] - std::max(br, bt)),
                                   std::max(0.0f, rad[2] - std::max(br, bb)), std::max(0.0f, rad[3] - std::max(bl, bb))});
        const float x0 = -hw + bl + rr, x1 = hw - br - rr, y0 = -hh + bt + rr, y1 = hh - bb - rr;
        // Small boxes stay one quad; the parts share their edges exactly, so no seam shows.
        if (x1 - x0 < 8.0f || y1 - y0 < 8.0f) {
            put(q.rect, -hw, -hh, 2 * hw, 2 * hh);
            push(q);
            return;
        }
        auto strip = [&](float a0, float b0, float a1, float b1) {
            if (a1 <= a0 || b1 <= b0) return;
            Instance part = q;
            put(part.rect, a0, b0, a1 - a0, b1 - b0);
            push(part);
        };
        strip(-hw, -hh, hw, y0);
        strip(-hw, y1, hw, hh);
        strip(-hw, y0, x0, y1);
        strip(x1, y0, hw, y1);
        if (filled) {
            Instance solid = q;
            solid.xt[2] = q.fill[3] >= 1.0f ? KindOpaque : KindSolid;
            put(solid.rect, x0, y0, x1 - x0, y1 - y0);
            push(solid);
        }
    };

    for (const std::uint32_t id : frame.stack) {
        const ui::Placed& p = frame.placed[id];
        if (!p.visible || p.target != ui_target) continue;
        const ui::Element& e = elements[id];
        const ui::ComputedNode& c = p.computed;
        if (c.size.x <= 0.0f && c.size.y <= 0.0f) continue;
        const float hw = c.size.x * 0.5f, hh = c.size.y * 0.5f;
        const float scale = 1.0f / c.inverse_scale_factor;
        if (p.clip && (p.clip->width() <= 0.0f || p.clip->height() <= 0.0f)) continue;

        Instance base{};
        put(base.xform, p.global.a, p.global.b, p.global.c, p.global.d);
        put(base.xt, p.global.tx, p.global.ty, 0, 0);
        if (p.clip) put(base.clip, p.clip->min_x, p.clip->min_y, p.clip->max_x, p.clip->max_y);
        else put(base.clip, -1e30f, -1e30f, 1e30f, 1e30f);
        const ui::BorderRadius& r = c.radius;

        if (e.shadow && e.shadow->color.a > 0.0f) {
            const auto& s = *e.shadow;
            Instance q = base;
            const float spread = s.spread * scale, blur = std::max(0.0f, s.blur * scale);
            const float sx = s.x_offset * scale, sy = s.y_offset * scale;
            const float shw = std::max(0.0f, hw + spread), shh = std::max(0.0f, hh + spread);
            const float pad = blur;
            q.xt[2] = KindShadow;
            put(q.fill, linear(s.color, true));
            put(q.p0, sx, sy, shw, shh);
            auto grow = [&](float v) { return v > 0.0f ? std::max(0.0f, v + spread) : 0.0f; };
            put(q.radii, grow(r.top_left), grow(r.top_right), grow(r.bottom_right), grow(r.bottom_left));
            q.p1[0] = blur;
            // An opaque fill hides the shadow inside the border: the shadow is drawn as the
            // strips around that area, keeping the rounded corners in them.
            const auto& bw = c.border;
            const bool opaque = e.background && e.background->color.a >= 1.0f;
            const float fx0 = -hw + bw.left, fx1 = hw - bw.right, fy0 = -hh + bw.top, fy1 = hh - bw.bottom;
            const bool hides = opaque && fx1 > fx0 && fy1 > fy0;
            const float ir_tl = std::max(0.0f, r.top_left - std::max(bw.left, bw.top));
            const float ir_tr = std::max(0.0f, r.top_right - std::max(bw.right, bw.top));
            const float ir_br = std::max(0.0f, r.bottom_right - std::max(bw.right, bw.bottom));
            const float ir_bl = std::max(0.0f, r.bottom_left - std::max(bw.left, bw.bottom));
            if (hides) {
                put(q.top, (fx1 - fx0) * 0.5f, (fy1 - fy0) * 0.5f, (fx0 + fx1) * 0.5f, (fy0 + fy1) * 0.5f);
                put(q.right, ir_tl, ir_tr, ir_br, ir_bl);
            }
            const float x0 = sx - shw - pad, x1 = sx + shw + pad, y0 = sy - shh - pad, y1 = sy + shh + pad;
            const float rr = std::max({ir_tl, ir_tr, ir_br, ir_bl});
            const float ix0 = fx0 + rr, ix1 = fx1 - rr, iy0 = fy0 + rr, iy1 = fy1 - rr;
            auto strip = [&](float a0, float b0, float a1, float b1) {
                if (a1 <= a0 || b1 <= b0) return;
                Instance part = q;
                put(part.rect, a0, b0, a1 - a0, b1 - b0);
                push(part);
            };
            if (!hides || ix1 <= ix0 || iy1 <= iy0 || ix0 <= x0 || ix1 >= x1 || iy0 <= y0 || iy1 >= y1) {
                strip(x0, y0, x1, y1);
            } else {
                strip(x0, y0, x1, iy0);
                strip(x0, iy1, x1, y1);
                strip(x0, iy0, ix0, iy1);
                strip(ix1, iy0, x1, iy1);
            }
        }

        const bool has_fill = e.background && e.background->color.a > 0.0f;
        const auto& b = c.border;
        const bool has_border = e.border_color && (b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0);
        if (has_fill || has_border) {
            Instance q = base;
            q.xt[2] = KindBox;
            put(q.fill, has_fill ? linear(e.background->color, true) : std::array<float, 4>{0, 0, 0, 0});
            put(q.p0, b.left, b.top, b.right, b.bottom);
            put(q.radii, r.top_left, r.top_right, r.bottom_right, r.bottom_left);
            if (e.border_color) {
                put(q.top, linear(e.border_color->top, true));
                put(q.right, linear(e.border_color->right, true));
                put(q.bottom, linear(e.border_color->bottom, true));
                put(q.left, linear(e.border_color->left, true));
            }
            emit_box(q, hw, hh, b.left, b.top, b.right, b.bottom, has_fill);
        }

        if (e.image && e.image->image.id > 0 && e.image->image.id < m.images.size() && e.image->tint.a > 0.0f) {
            const GpuImage& img = m.images[e.image->image.id];
            const auto& crop = e.image->source;
            const bool drawn = !crop || (std::min(crop->max_x, float(img.slot.w)) > std::max(crop->min_x, 0.0f) &&
                                         std::min(crop->max_y, float(img.slot.h)) > std::max(crop->min_y, 0.0f));
            if (img.live && img.slot.w > 0 && img.slot.h > 0 && drawn) {
                const bool single = img.slot.page < 0;
                if (single) {
                    flush();
                    single_batch = true;
                    bound_single = img.texture;
                    single_live = img.target;
                }
                Instance q = base;
                put(q.rect, -hw, -hh, c.size.x, c.size.y);
                put(q.xt, p.global.tx, p.global.ty, KindImage, static_cast<float>(single ? -1 : img.store.layer));
                if (!single) put_store(q, img.store);
                put(q.fill, linear(e.image->tint, false));
                if (const auto& src = e.image->source) {
                    // Clamped to the image, so a crop never reads a neighbour in the atlas.
                    const float w = static_cast<float>(img.slot.w), h = static_cast<float>(img.slot.h);
                    const float x0 = std::clamp(src->min_x, 0.0f, w), y0 = std::clamp(src->min_y, 0.0f, h);
                    const float x1 = std::clamp(src->max_x, x0, w), y1 = std::clamp(src->max_y, y0, h);
                    put(q.p0, static_cast<float>(img.slot.x) + x0, static_cast<float>(img.slot.y) + y0, x1 - x0, y1 - y0);
                } else {
                    put(q.p0, static_cast<float>(img.slot.x), static_cast<float>(img.slot.y),
                        static_cast<float>(img.slot.w), static_cast<float>(img.slot.h));
                }
                if (e.image->mode == ui::ImageMode::Tiled) {
                    const float ts = std::max(e.image->tile_scale, 1e-3f) * scale;
                    put(q.p1, static_cast<float>(img.slot.w) * ts, static_cast<float>(img.slot.h) * ts,
                        e.image->tile_x ? 1.0f : 0.0f, e.image->tile_y ? 1.0f : 0.0f);
                }
                const std::size_t before = out.size();
                push(q);
                const bool upright = p.global.a > 0.0f && p.global.d > 0.0f && p.global.b == 0.0f && p.global.c == 0.0f;
                if (out.size() > before && img.cells_kept && !e.image->source && e.image->mode != ui::ImageMode::Tiled &&
                    upright) {
                    // The runs of cells that draw, each a texel wider on every side than its
                    // texels, in target pixels, within the quad's box.
                    const float tw = c.size.x / static_cast<float>(img.slot.w), th = c.size.y / static_cast<float>(img.slot.h);
                    const auto& box = m.boxes.back();
                    const auto first = static_cast<std::uint32_t>(m.shapes.size());
                    for (const GpuImage::CellRun& run : img.cell_runs) {
                        const float lx0 = -hw + (static_cast<float>(run.first * kCell) - 1.0f) * tw;
                        const float lx1 = -hw + (static_cast<float>(std::min(run.end * kCell, img.slot.w)) + 1.0f) * tw;
                        const float ly0 = -hh + (static_cast<float>(run.row * kCell) - 1.0f) * th;
                        const float ly1 = -hh + (static_cast<float>(std::min((run.row + 1) * kCell, img.slot.h)) + 1.0f) * th;
                        const std::array<float, 4> part{
                            std::max(box[0], p.global.a * lx0 + p.global.tx), std::max(box[1], p.global.d * ly0 + p.global.ty),
                            std::min(box[2], p.global.a * lx1 + p.global.tx), std::min(box[3], p.global.d * ly1 + p.global.ty)};
                        if (part[2] > part[0] && part[3] > part[1]) m.shapes.push_back(part);
                    }
                    const auto count = static_cast<std::uint32_t>(m.shapes.size()) - first;
                    // A picture that draws nowhere keeps one empty box, so that it changes nothing.
                    if (count == 0) m.shapes.push_back({box[0], box[1], box[0], box[1]});
                    m.shaped.back() = {first, std::max<std::uint32_t>(count, 1)};
                }
                if (single) {
                    flush();
                    single_batch = false;
                }
            }
        }

        if (e.text && !e.text->spans.empty()) {
            const float content_w = c.size.x - b.left - b.right - c.padding.left - c.padding.right;
            const text::Laid& laid = m.laid_text(*e.text, std::max(content_w, 0.0f) + 0.5f, scale);
            const float ox = -hw + b.left + c.padding.left, oy = -hh + b.top + c.padding.top;
            // A glyph's texels land on whole target pixels: its pen is rounded where it falls
            // in the target, not in the node's frame, whose centre may lie between pixels
            // (nearest sampling at pixel edges would drop or double columns). A turned node
            // rounds in its own frame.
            const bool upright = p.global.b == 0.0f && p.global.c == 0.0f && p.global.a != 0.0f && p.global.d != 0.0f;
            auto pen = [&](float x, float y) -> std::pair<float, float> {
                if (!upright) return {std::round(x), std::round(y)};
                return {(std::round(p.global.a * x + p.global.tx) - p.global.tx) / p.global.a,
                        (std::round(p.global.d * y + p.global.ty) - p.global.ty) / p.global.d};
            };
            auto emit = [&](float dx, float dy, const ui::Color* only) {
                for (const auto& g : laid.glyphs) {
                    const ui::Color color = only ? *only : e.text->spans[g.span].color;
                    if (color.a <= 0.0f) continue;
                    const GlyphSlot& gs = m.glyph(g.font, g.size, g.index);
                    if (gs.slot.w == 0) continue;
                    Instance q = base;
                    const auto [px, py] = pen(ox + g.x + dx, oy + g.y + dy);
                    const float gx = px + static_cast<float>(gs.left);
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
            if (e.text_shadow) emit(e.text_shadow->x_offset * scale, e.text_shadow->y_offset * scale, &e.text_shadow->color);
            emit(0, 0, nullptr);
        }

        if (e.material && e.material->material > 0 && e.material->material < m.materials.size() &&
            m.materials[e.material->material].program) {
            flush();
            Impl::MaterialDraw mat;
            mat.material = e.material->material;
            put(mat.rect, -hw, -hh, c.size.x, c.size.y);
            put(mat.xform, p.global.a, p.global.b, p.global.c, p.global.d);
            mat.xt[0] = p.global.tx;
            mat.xt[1] = p.global.ty;
            mat.node_size[0] = c.size.x;
            mat.node_size[1] = c.size.y;
            mat.value = e.material->value;
            auto texture = [&](ui::ImageId image) -> GLuint {
                return image.id > 0 && image.id < m.images.size() ? m.images[image.id].texture : 0;
            };
            mat.first = texture(e.material->first);
            mat.second = texture(e.material->second);
            if (m.materials[mat.material].shows_second && mat.value >= 1.0f && e.material->second.id < m.images.size()) {
                // Placed as the vertex shader places it: the node's corners on the target's.
                const GpuImage& shown = m.images[e.material->second.id];
                const bool upright = p.global.a == 1.0f && p.global.b == 0.0f && p.global.c == 0.0f && p.global.d == 1.0f;
                const bool whole = mat.rect[0] + mat.xt[0] == 0.0f && mat.rect[1] + mat.xt[1] == 0.0f &&
                                   mat.rect[0] + mat.rect[2] + mat.xt[0] == static_cast<float>(w) &&
                                   mat.rect[1] + mat.rect[3] + mat.xt[1] == static_cast<float>(h);
                const bool unclipped = !p.clip || (p.clip->min_x <= 0.0f && p.clip->min_y <= 0.0f &&
                                                   p.clip->max_x >= static_cast<float>(w) &&
                                                   p.clip->max_y >= static_cast<float>(h));
                mat.replaces = shown.target && shown.opaque && shown.slot.w == w && shown.slot.h == h && upright &&
                               whole && unclipped && !(into && into->id == e.material->second.id);
                mat.second_fb = shown.framebuffer;
                mat.second_image = e.material->second.id;
            }
            if (p.clip) {
                mat.scissor = true;
                const GLint x0 = static_cast<GLint>(std::floor(std::max(p.clip->min_x, 0.0f)));
                const GLint y0 = static_cast<GLint>(std::floor(std::max(p.clip->min_y, 0.0f)));
                const GLint x1 = static_cast<GLint>(std::ceil(std::min(p.clip->max_x, static_cast<float>(w))));
                const GLint y1 = static_cast<GLint>(std::ceil(std::min(p.clip->max_y, static_cast<float>(h))));
                mat.sx = x0;
                mat.sy = flip ? h - y1 : y0;
                mat.sw = std::max(0, x1 - x0);
                mat.sh = std::max(0, y1 - y0);
            }
            Impl::Batch batch;
            batch.live = true;
            batch.first = out.size();
            batch.material = mat;
            batches.push_back(batch);
        }

        if (e.outline && e.outline->width > 0.0f && e.outline->color.a > 0.0f) {
            const float ow = e.outline->width * scale, off = e.outline->offset * scale;
            const float ehw = hw + off + ow, ehh = hh + off + ow;
            Instance q = base;
            q.xt[2] = KindBox;
            put(q.fill, 0, 0, 0, 0);
            put(q.p0, ow, ow, ow, ow);
            auto grow = [&](float v) { return v > 0.0f ? v + off + ow : 0.0f; };
            put(q.radii, grow(r.top_left), grow(r.top_right), grow(r.bottom_right), grow(r.bottom_left));
            const auto oc = linear(e.outline->color, true);
            put(q.top, oc);
            put(q.right, oc);
            put(q.bottom, oc);
            put(q.left, oc);
            emit_box(q, ehw, ehh, ow, ow, ow, ow, false);
        }
    }
    flush();
    built.from = from;
    paint(false);
}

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

std::vector<std::uint8_t> Renderer::read_pixels(std::optional<ImageHandle> from) const {
    const auto& m = *impl_;
    GLuint fb = m.frame_buffer;
    int w = m.frame_w, h = m.frame_h;
    const bool back = !from && m.frame_flipped && !m.frame_copied;  // only the window holds the frame
    if (from) {
        ensure(from->id > 0 && from->id < m.images.size() && m.images[from->id].target, "read image is a synced render target");
        const GpuImage& img = m.images[from->id];
        fb = img.framebuffer;
        w = img.slot.w;
        h = img.slot.h;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (!fb) return pixels;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, back ? 0 : fb);
    if (back) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (!from && m.frame_flipped && h > 1) {
        const auto row = static_cast<std::size_t>(w) * 4;
        for (std::size_t top = 0, bottom = static_cast<std::size_t>(h) - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
                             pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                             pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    }
    return pixels;
}

void Renderer::start_read(std::uint64_t id, std::optional<ImageHandle> from) {
    auto& m = *impl_;
    Impl::Read read{.id = id};
    GLuint fb = m.frame_buffer;
    read.w = m.frame_w;
    read.h = m.frame_h;
    read.flip = !from && m.frame_flipped;
    const bool back = read.flip && !m.frame_copied;  // only the window holds the frame
    if (from) {
        ensure(from->id > 0 && from->id < m.images.size() && m.images[from->id].target, "read image is a synced render target");
        const GpuImage& img = m.images[from->id];
        fb = img.framebuffer;
        read.w = img.slot.w;
        read.h = img.slot.h;
    }
    if (fb && read.w > 0 && read.h > 0) {
        glGenBuffers(1, &read.buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(read.w) * read.h * 4, nullptr, GL_STREAM_READ);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, back ? 0 : fb);
        if (back) glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, read.w, read.h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        read.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
    m.reads.push_back(read);
}

std::vector<capture::Captured> Renderer::take_reads(bool wait) {
    auto& m = *impl_;
    std::vector<capture::Captured> out;
    while (!m.reads.empty()) {
        Impl::Read& read = m.reads.front();
        if (read.fence) {
            const GLenum state = glClientWaitSync(read.fence, GL_SYNC_FLUSH_COMMANDS_BIT, wait ? 1'000'000'000 : 0);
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

std::size_t Renderer::kept_pictures() const {
    std::size_t kept = 0;
    for (const auto& [key, cache] : impl_->caches) kept += (cache.base.texture != 0) + (cache.still.texture != 0);
    return kept;
}

}  // namespace engine::render
