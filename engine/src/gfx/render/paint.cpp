#include "gfx/render/impl.hpp"

#include <algorithm>
#include <utility>

#include "gfx/render/matching.hpp"
#include "gfx/render/textures.hpp"

namespace engine::render {

void Renderer::Impl::restore_last(TargetCache& cache) {
    if (!last_moved) return;
    cache.last = stream;
    last_moved = false;
}

void Renderer::Impl::paint(std::uint32_t key, GLuint fb, GLuint texture, int w, int h, bool flip, const std::array<float, 4>& clear,
                           bool reused, Stats& stats) {
    TargetCache& cache = caches[key];
    cache.used = frame_number;
    ++cache.paints;
    Base& base = cache.base;
    painting = {key, fb, texture};
    const bool over_held = cache.keeping == Keeping::OverStill;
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

    // Every target's texture keeps its frame, and the window's framebuffer has a copy that does;
    // following a frame needs copies between textures.
    const bool keeps = copy_image;
    // Finding what changed costs about a third of a millisecond for a few hundred quads on a
    // slow processor: where it is too much, frame after frame, and the kept picture serves,
    // it is looked for less often.
    constexpr std::uint64_t kMostSkipped = 16;  // paints
    if (keeps && paint_changes(cache, fb, texture, w, h, flip, clear, reused, stats)) {
        cache.changes_skipped = 0;
        painted(key, cache, keeps ? Keeping::Frame : Keeping::Nothing, w, h, flip, clear, stats);
        return;
    }
    restore_last(cache);
    const Cursor end{stream.batches.size(), 0, stream.instances.size()};
    // The frame a window is shown parts of is redrawn where it changed or whole, as the
    // window's own framebuffer was: its parts shown follow the rectangles redrawn.
    if (keeps && !flip && !window.shown_in_parts(key) && paint_over_still(cache, fb, texture, w, h, clear, over_held, stats)) {
        if (std::exchange(cache.changed_much, false)) {
            cache.changes_skipped = std::clamp<std::uint64_t>(2 * cache.changes_skipped, 1, kMostSkipped);
            cache.changes_retry_at = cache.paints + cache.changes_skipped + 1;
        }
        painted(key, cache, Keeping::OverStill, w, h, flip, clear, stats);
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
    painted(key, cache, keeps ? Keeping::Frame : Keeping::Nothing, w, h, flip, clear, stats);
    // Targets no longer drawn give their pictures back.
    std::erase_if(caches, [&](auto& kv) {
        if (kv.second.used + kForgetFrames >= frame_number) return false;
        release(kv.second.base);
        release(kv.second.still);
        return true;
    });
}

void Renderer::Impl::painted(std::uint32_t key, TargetCache& cache, Keeping holds, int w, int h, bool flip,
                             const std::array<float, 4>& clear, const Stats& stats) {
    // A picture target drawn whole that held the last frame tells the targets showing it
    // where it changed.
    const bool held = !WindowFrame::is_window(key) && cache.holds(key_now(w, h, flip, clear));
    std::vector<Rect> since;
    const bool followed = !stats.partial && held && tracking != Tracking::Whole &&
                          changes_since_last(cache, w, h, since);
    cache.since = cache.painted_at;
    cache.painted_at = frame_number;
    cache.kept_as = key_now(w, h, flip, clear);
    // The window's own framebuffer, when it does not keep its frame, is copied to be kept
    // only while frames change little.
    const bool copied = window.drawn_direct(key);
    const bool kept = holds != Keeping::Nothing && (!copied || stats.partial || cache.worth_keeping);
    cache.keeping = kept ? holds : Keeping::Nothing;
    if (copied) window.copy_holds = kept;
    if (!stats.partial) {
        if (kept && copied) blit_plain(0, window.buffer, {0, 0, w, h}, {0, 0, w, h});
        cache.changed_whole = !followed;
        cache.changed = std::move(since);
        reach_all(w, h, cache.last_reached);
    }
    if (WindowFrame::is_window(key)) {
        window.changed = !stats.partial || !cache.changed.empty();
        window.shown.clear();
        if (stats.partial)
            for (const Rect& r : cache.changed) window.shown.push_back({r.x0, h - r.y1, r.x1 - r.x0, r.y1 - r.y0});
    }
    std::swap(cache.last, stream);
    last_moved = false;
}

}  // namespace engine::render
