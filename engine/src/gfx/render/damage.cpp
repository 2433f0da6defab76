#include "gfx/render/impl.hpp"

#include <algorithm>

#include "gfx/render/matching.hpp"
#include "gfx/render/rects.hpp"
#include "gfx/render/textures.hpp"

namespace engine::render {

void Renderer::Impl::reach_all(int w, int h, std::vector<Rect>& out) const {
    out.clear();
    for (const auto& b : boxes) out.push_back(reach(b, w, h));
}

void Renderer::Impl::add_reach(std::size_t i, int w, int h, std::vector<Rect>& out) const {
    const auto [first, count] = shaped[i];
    if (count == 0) {
        out.push_back(reached[i]);
        return;
    }
    for (std::uint32_t k = first; k < first + count; ++k) out.push_back(reach(shapes[k], w, h));
}

bool Renderer::Impl::draws_in(std::size_t i, const Rect& r, int w, int h) const {
    if (!meet(reached[i], r)) return false;
    const auto [first, count] = shaped[i];
    if (count == 0) return true;
    for (std::uint32_t k = first; k < first + count; ++k)
        if (meet(reach(shapes[k], w, h), r)) return true;
    return false;
}

void Renderer::Impl::moved_places(const TargetCache& cache, int w, int h, std::vector<Rect>& out) const {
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

bool Renderer::Impl::paint_changes(TargetCache& cache, GLuint fb, GLuint texture, int w, int h, bool flip,
                                   const std::array<float, 4>& clear, bool reused, Stats& stats) {
    // The window's own framebuffer: unlike a texture, its pixels never hold its last frame.
    const bool direct = window.drawn_direct(painting.key);
    // The frame of a window that keeps what it shows is redrawn in many fine rectangles,
    // each a copy of memory and the quads over it: on a software rasteriser a pixel drawn
    // costs much more than one copied. So it takes much of the window before drawing it whole.
    const bool fine = window.shown_in_parts(painting.key);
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
        if (cache.keeping == Keeping::Nothing) return false;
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
            uncovered(stream, boxes, shown.changed, w, h, changed);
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
    cache.worth_keeping = !direct || little_before || rects.empty();
    if (cache.keeping == Keeping::Nothing) return false;

    // Inside the rectangles: the target shown under the quads, or the kept base and the
    // quads above it, or the clear and every quad.
    std::size_t from = 0;
    if (!under && fits(cache.base, w, h, flip, clear) && agreement(stream, cache.base.stream).quads == cache.base.quads) {
        from = cache.base.quads;
        cache.unbased = 0.0;
    } else if (!under && !rects.empty()) {
        from = rebase(cache, w, h, flip, clear, area, stats);
    }
    redraw(rects, from, under, cache.base, fb, texture, w, h, flip, clear, stats);
    stats.partial = true;
    stats.redrawn_pixels = static_cast<std::size_t>(area);
    cache.changed = std::move(rects);
    cache.changed_whole = false;
    cache.last_reached = reached;
    return true;
}

void Renderer::Impl::redraw(const std::vector<Rect>& rects, std::size_t from, const MaterialDraw* under, const Base& base,
                            GLuint fb, GLuint texture, int w, int h, bool flip, const std::array<float, 4>& clear,
                            Stats& stats) {
    const bool direct = window.drawn_direct(painting.key);
    // A rectangle's first row in the target.
    const auto row = [&](const Rect& r) { return flip ? h - r.y1 : r.y0; };
    const auto blit = [&](GLuint from, GLuint to, const Rect& r, bool turn) {
        const GLint y0 = turn ? r.y0 : row(r), y1 = turn ? r.y1 : row(r) + (r.y1 - r.y0);
        blit_plain(from, to, {r.x0, y0, r.x1, y1}, {r.x0, turn ? h - r.y0 : y0, r.x1, turn ? h - r.y1 : y1});
    };
    if (direct && !rects.empty()) blit(window.buffer, 0, {0, 0, w, h}, false);
    for (const Rect& r : rects) {
        if (under && flip) {
            blit(under->second_fb, fb, r, true);  // the target shown is upright
        } else if (direct) {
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
    if (direct)
        for (const Rect& r : rects) blit(0, window.buffer, r, false);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
}

bool Renderer::Impl::changes_since_last(const TargetCache& cache, int w, int h, std::vector<Rect>& out) {
    for (const Stream* s : std::array<const Stream*, 2>{&stream, &cache.last})
        for (const Batch& b : s->batches)
            if (b.live || b.material) return false;
    if (cache.last_reached.size() != cache.last.instances.size()) return false;
    reach_all(w, h, reached);
    moved_places(cache, w, h, out);
    return true;
}

}  // namespace engine::render
