#include "gfx/render/impl.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <span>
#include <system_error>
#include <thread>

#include "engine/check.hpp"
#include "engine/heap.hpp"
#include "engine/log.hpp"
#include "engine/thread_name.hpp"
#include "gfx/render/textures.hpp"

namespace engine::render {

namespace {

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

// Runs work(item, scratch) once for every item, on a few threads when there are many (a
// start-up full of pictures), each thread with scratch of its own.
template <class T, class Work>
void on_threads(std::span<T> items, const Work& work) {
    constexpr std::size_t kPerThread = 64, kMostThreads = 8;
    const std::size_t threads =
        items.size() < kPerThread ? 1 : std::min({items.size() / kPerThread + 1, std::size_t{thread::processors()}, kMostThreads});
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        std::vector<std::uint8_t> scratch;
        for (std::size_t i = next++; i < items.size(); i = next++) work(items[i], scratch);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // the calling thread does the rest
        }
    }
    run();
}

}  // namespace

Slot allocate(std::vector<Page>& pages, int w, int h) {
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

void Renderer::Impl::ensure_layers() {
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

void Renderer::Impl::place_store(const Slot& room, Store& store, bool stored_before, Image::Bounds keep) {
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

void Renderer::Impl::upload(const Slot& room, const Store& store, std::span<const std::uint8_t> rgba, int width) {
    if (store.x1 <= store.x0 || store.y1 <= store.y0) return;
    const std::size_t first = (static_cast<std::size_t>(store.y0 - room.y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(store.x0 - room.x)) * 4;
    upload_stored(store, rgba.data() + first, width);
}

void Renderer::Impl::upload_stored(const Store& store, const std::uint8_t* first, int row) {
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

void Renderer::Impl::attach(GpuImage& img) {
    if (!img.framebuffer) glGenFramebuffers(1, &img.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, img.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, img.texture, 0);
    ensure(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "render target is complete");
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::Impl::place_image(GpuImage& img, const Image& value, const ImageSettings& settings) {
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

const GlyphSlot& Renderer::Impl::glyph(ui::FontId font, float size, std::uint32_t index) {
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

void Renderer::sync(const Assets<Image>& assets, const ImageSettingsTable& settings) { impl_->sync(assets, settings, {}); }

void Renderer::sync_for(const Assets<Image>& assets, const ImageSettingsTable& settings, std::span<const ui::Element> drawn) {
    std::vector<bool> shown;
    for (const ui::Element& e : drawn) {
        if (!e.image) continue;
        const std::uint32_t id = e.image->image.id;
        if (id >= shown.size()) shown.resize(id + 1);
        shown[id] = true;
    }
    impl_->sync(assets, settings, &shown);
}

void Renderer::Impl::sync(const Assets<Image>& assets, const ImageSettingsTable& settings, const std::vector<bool>* shown) {
    auto& m = *this;
    // Adding an asset does not move the store's revision; its size tells.
    const std::size_t count = assets.size();
    if (m.synced && assets.revision() == m.revision && count == m.asset_count && settings.by_id.size() == m.settings_count &&
        m.waiting.empty())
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
        bool waited = false;  // left waiting by the last call: its texels go now
    };
    std::vector<Upload> uploads;
    bool shrank = false;  // a target's texture got smaller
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
            uploads.push_back({handle.id, &value, {}, same_room});
        } else if (img.target && (before.w != img.slot.w || before.h != img.slot.h)) {
            // A target of another size draws afresh: the pictures kept at the old one go now,
            // not when the target has gone undrawn long enough.
            m.forget(handle.id);
            shrank = shrank || std::int64_t{img.slot.w} * img.slot.h < std::int64_t{before.w} * before.h;
        }
    });
    on_threads(std::span(uploads), [](Upload& u, std::vector<std::uint8_t>&) { u.keep = u.value->bounds(); });
    // Tall stores first: the shelves of the layers then waste little.
    std::ranges::stable_sort(uploads, std::greater<>{}, [](const Upload& u) { return u.keep.y1 - u.keep.y0; });
    for (const Upload& u : uploads) m.place_store(m.images[u.id].slot, m.images[u.id].store, u.stored_before, u.keep);
    m.ensure_layers();
    // Those the last call left waiting and that did not change since (a changed one was placed
    // again above) have their room: their cells and texels go now. Those this frame does not show
    // wait for the next call.
    for (const Waiting& w : std::exchange(m.waiting, {})) {
        const Image* value = assets.get(ImageHandle{w.id});
        if (value && m.images[w.id].version == w.version && assets.version(ImageHandle{w.id}) == w.version)
            uploads.push_back({w.id, value, w.keep, false, true});
    }
    const auto waits = [&](const Upload& u) {
        return shown && !u.stored_before && !u.waited && (u.id >= shown->size() || !(*shown)[u.id]);
    };
    const auto now = std::ranges::stable_partition(uploads, [&](const Upload& u) { return !waits(u); });
    for (const Upload& u : now) m.waiting.push_back({u.id, m.images[u.id].version, u.keep});
    uploads.erase(now.begin(), now.end());
    // Each picture's own cells; the pixels then go to the texture on this thread alone.
    on_threads(std::span(uploads), [&](const Upload& u, std::vector<std::uint8_t>& scratch) {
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
    });
    std::vector<std::uint8_t> scratch;  // what a packed picture stores, one at a time
    for (const Upload& u : uploads) {
        GpuImage& img = m.images[u.id];
        if (u.value->is_packed()) {
            m.upload_stored(img.store, u.value->pixels_within(u.keep, scratch).data(),
                            static_cast<int>(u.keep.x1 - u.keep.x0));
        } else {
            m.upload(img.slot, img.store, u.value->rgba, static_cast<int>(u.value->width));
        }
    }
    // What a smaller target and its kept pictures gave back lies among the heap's chunks (the
    // first frames' big buffers come from the heap): it goes back to the system now.
    if (shrank) heap::trim();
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

}  // namespace engine::render
