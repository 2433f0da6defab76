#include "gfx/render/impl.hpp"

#include <algorithm>

#include "engine/check.hpp"
#include "gfx/render/matching.hpp"
#include "gfx/render/rects.hpp"
#include "gfx/render/textures.hpp"

namespace engine::render {

void release(const Base& base) {
    if (base.texture) glDeleteTextures(1, &base.texture);
    if (base.framebuffer) glDeleteFramebuffers(1, &base.framebuffer);
}

void Renderer::Impl::forget(std::uint32_t key) {
    const auto it = caches.find(key);
    if (it == caches.end()) return;
    release(it->second.base);
    release(it->second.still);
    caches.erase(it);
}

void Renderer::Impl::ensure_base(Base& base, int w, int h) {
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

void Renderer::Impl::draw_picture(Base& picture, int w, int h, const std::array<float, 4>& clear, Stats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    const Stream& s = picture.stream;
    run(s, {}, {s.batches.size(), 0, s.instances.size()}, w, h, false, stats);
    picture.drawn_for = key_now(w, h, false, clear);
    picture.valid = true;
    ++stats.base_redraws;
}

namespace {

// Target areas the stayed quads above the others blend, at least: the kept base serves the
// ones below.
constexpr double kLeastStill = 0.5;
constexpr double kLayer = 0.125;  // of the target's pixels
// A picture that stops serving sooner than this waits twice as long as the last one before
// another is drawn, up to kLongestWait frames.
constexpr std::uint64_t kShortLived = 32, kLongestWait = 512;

}  // namespace

bool Renderer::Impl::still_serves(TargetCache& cache, int w, int h, OverStill& over) {
    Base& kept = cache.still;
    std::vector<Rect> changed;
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
    if (over.top > 0 && kept_cover >= kLayer * w * h &&
        plan(changed, w, h, over.floor, over.top, areas, reached, over.rects))
        return true;
    over.top = 0;
    if (!kept.failed) {
        kept.failed = true;
        const bool short_lived = cache.paints - kept.drawn_at < kShortLived;
        cache.wait = short_lived ? std::clamp<std::uint64_t>(2 * cache.wait, 8, kLongestWait) : 0;
        cache.wait_until = cache.paints + cache.wait;
    }
    return false;
}

bool Renderer::Impl::new_still(TargetCache& cache, int w, int h, const std::array<float, 4>& clear, OverStill& over,
                               Stats& stats) {
    Base& kept = cache.still;
    std::vector<Rect> changed;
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
        if (plan(changed, w, h, over.floor, over.top, areas, reached, over.rects)) break;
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
    return true;
}

bool Renderer::Impl::paint_over_still(TargetCache& cache, GLuint fb, GLuint texture, int w, int h,
                                      const std::array<float, 4>& clear, bool over_held, Stats& stats) {
    for (const Batch& b : stream.batches)
        if (b.live || b.material) return false;
    // Nothing large enough to keep: no need to match the quads at all.
    if (std::ranges::none_of(areas, [&](float a) { return a >= kLayer * w * h; })) return false;

    reach_all(w, h, reached);
    Base& kept = cache.still;
    OverStill over;
    // The kept picture, while it serves; else a new one.
    const bool serves = fits(kept, w, h, false, clear) && still_serves(cache, w, h, over);
    if (!serves && !new_still(cache, w, h, clear, over, stats)) return false;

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
    cache.over_top.assign(reached.begin() + static_cast<std::ptrdiff_t>(over.top), reached.end());
    kept.failed = false;
    stats.cached_quads = kept.stream.instances.size();
    return true;
}

void Renderer::Impl::bring_up(const TargetCache& cache, GLuint fb, GLuint texture, int w, int h, bool held, const OverStill& over) {
    constexpr double kMostCopied = 0.5;  // of the target's pixels, past which it is copied whole
    const Base& kept = cache.still;
    std::vector<Rect> places, rects;
    bool whole = !held || window.drawn_direct(painting.key) || kept.drawn_at == cache.paints || tracking == Tracking::Whole;
    if (!whole) {
        places = over.rects;
        damage->left(cache.over_top, places);
        // Many fine copies only where each pixel costs more than a copy (see paint_changes).
        const std::optional<double> area = cover(places, w, h, window.keeps_shown, rects);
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

bool Renderer::Impl::covers(const Cursor& top, int w, int h) const {
    double cover = 0.0;
    for (std::size_t i = 0; i < top.quads; ++i) cover += areas[i];
    return cover >= kBaseCover * w * h;
}

void Renderer::Impl::keep_base(Base& base, const Cursor& top, bool flip, const std::array<float, 4>& clear, Stats& stats) const {
    base.stream.instances.assign(stream.instances.begin(), stream.instances.begin() + static_cast<std::ptrdiff_t>(top.quads));
    base.stream.batches.assign(stream.batches.begin(), stream.batches.begin() + static_cast<std::ptrdiff_t>(top.batch));
    if (top.offset > 0) {
        base.stream.batches.push_back(stream.batches[top.batch]);
        base.stream.batches.back().count = top.offset;
    }
    base.quads = top.quads;
    base.drawn_for = key_now(base.w, base.h, flip, clear);
    base.valid = true;
    ++stats.base_redraws;
}

std::size_t Renderer::Impl::rebase(TargetCache& cache, int w, int h, bool flip, const std::array<float, 4>& clear, double area,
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

std::size_t Renderer::kept_pictures() const {
    std::size_t kept = 0;
    for (const auto& [key, cache] : impl_->caches) kept += (cache.base.texture != 0) + (cache.still.texture != 0);
    return kept;
}

}  // namespace engine::render
