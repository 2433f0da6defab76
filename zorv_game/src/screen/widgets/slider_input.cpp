// One frame of slider input over the hit tests' results; the frame system that gathers them
// and hands the commit to the menu dispatcher wraps it.

#include <algorithm>

#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::slider {
namespace {

constexpr float RECENT_SECONDS = 1.5f;
constexpr float FIRST_REPEAT = 0.4f;
constexpr float NEXT_REPEAT = 0.08f;
constexpr float KEYS_SETTLE = 0.4f;

// The value a new step starts from: the drag's, else the recent commit, else the track's.
std::int32_t current(const Sliders& s, const SliderTrack& t) {
    if (s.drag && s.drag->track.key == t.key) return s.drag->value;
    if (const auto r = s.recent.find(t.key); r != s.recent.end()) return r->second.first;
    return t.value;
}

template <class T>
void set(std::optional<T>& field, std::optional<T> value) {
    if (field != value) field = std::move(value);
}

std::int64_t key_steps(engine::input::Key key, std::int64_t n) {
    using K = engine::input::Key;
    const std::int64_t page = std::max<std::int64_t>(2, (n - 1) / 5);
    switch (key) {
        case K::End: return n - 1;
        case K::Home: return 1 - n;
        case K::PageUp: return page;
        case K::PageDown: return -page;
        case K::ArrowRight: return 1;
        case K::ArrowLeft: return -1;
        default: return 0;
    }
}

}  // namespace

std::optional<Action> drive_frame(Sliders& s, const FrameInput& in, const TrackLookup& tracks) {
    std::erase_if(s.recent, [&](const auto& entry) { return in.now - entry.second.second >= RECENT_SECONDS; });

    // Hover and the star preview.
    const SliderTrack* under = in.pointer && in.track_under ? tracks.track(*in.track_under) : nullptr;
    if (under) {
        set(s.hovered, std::optional(under->key));
        std::optional<std::pair<SliderKey, std::int32_t>> preview;
        if (under->images && !s.drag)
            if (const auto p = tracks.pointed(under->key)) preview = std::pair{under->key, p->value};
        set(s.preview, preview);
    } else {
        set(s.hovered, std::optional<SliderKey>{});
        set(s.preview, std::optional<std::pair<SliderKey, std::int32_t>>{});
    }

    // Press: a nudge button, else a track, else nothing is active. A new drag drops the old one.
    if (in.pressed) {
        const SliderTrack* nudged = nullptr;
        if (in.pointer && in.button_under && in.button_under->variant == ActionVariant::NudgeSlider)
            nudged = tracks.track(in.button_under->slider_key());
        if (nudged) {
            const std::int8_t step = in.button_under->nudge();
            const std::int32_t value = step_stops(nudged->stops, current(s, *nudged), step);
            s.drag = SliderDrag{*nudged, std::nullopt, DragMode{DragMode::Repeat, step, in.now + FIRST_REPEAT}, value};
            s.active = nudged->key;
        } else if (under) {
            s.drag = SliderDrag{*under, std::nullopt, DragMode{DragMode::Pointer}, current(s, *under)};
            s.active = under->key;
        } else {
            s.active.reset();
        }
    }

    // Advance the drag; a drag whose track has gone keeps its value.
    if (s.drag) {
        SliderDrag& d = *s.drag;
        if (d.mode.kind == DragMode::Pointer && in.pointer) {
            if (const SliderTrack* t = tracks.track(d.track.key)) {
                d.track = *t;
                if (const auto p = tracks.pointed(t->key)) {
                    d.value = p->value;
                    d.fraction = p->fraction;
                }
            }
        } else if (d.mode.kind == DragMode::Repeat && in.now >= d.mode.time) {
            d.value = step_stops(d.track.stops, d.value, d.mode.step);
            d.mode.time = in.now + NEXT_REPEAT;
        }
    }

    // Keys step the active slider, never while the pointer or a nudge drives it.
    const SliderTrack* target = s.active && in.keys_allowed ? tracks.track(*s.active) : nullptr;
    if (!target) {
        s.active.reset();
    } else {
        std::int64_t sum = 0;
        for (const engine::input::Key k : in.keys) sum += key_steps(k, static_cast<std::int64_t>(target->stops.size()));
        if (sum != 0 && (!s.drag || s.drag->mode.kind == DragMode::Keys)) {
            const std::int32_t value = step_stops(target->stops, current(s, *target), sum);
            s.drag = SliderDrag{*target, std::nullopt, DragMode{DragMode::Keys, 0, in.now}, value};
        }
    }

    // Commit once the drag is over, and only when it changed something.
    if (!s.drag) return std::nullopt;
    const SliderDrag& d = *s.drag;
    const bool over = d.mode.kind == DragMode::Keys ? in.now - d.mode.time >= KEYS_SETTLE : !in.held;
    if (!over) return std::nullopt;
    const SliderDrag done = std::move(*s.drag);
    s.drag.reset();
    const auto recent = s.recent.find(done.track.key);
    const bool changed = done.value != done.track.value ||
                         (recent != s.recent.end() && recent->second.first != done.track.value);
    if (!changed || !done.track.action) return std::nullopt;
    s.recent[done.track.key] = {done.value, in.now};
    return done.track.action(done.value);
}

}  // namespace zorv_game::screen::slider
