#pragma once
// Where pictures and glyphs lie in the shared atlas, and the images of the asset store as the
// GPU holds them.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace engine::render {

constexpr int kPage = 2048;  // atlas page side in texels
// An atlas picture of at least kCellPictures texels a side, and at most kMostCellTexels in all,
// keeps which kCell by kCell squares of it hold a texel that draws: where it moves, only
// those squares are drawn anew.
constexpr int kCell = 8;
constexpr int kCellPictures = 32;
constexpr int kMostCellTexels = 256 * 256;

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

// Room on a page of `pages`; a new page when none has it (for stores, the texture follows in
// ensure_layers()).
Slot allocate(std::vector<Page>& pages, int w, int h);

}  // namespace engine::render
