// Stepping along the stops, the stop under the pointer, and the per-frame restyling of rows.

#include <algorithm>
#include <cmath>
#include <map>

#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::slider {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;

// These two must match the knob colours in slider.cpp, since show_sliders rewrites the border that
// rail first gave the knob.
constexpr Color KNOB_LIGHT{1.0f, 0.9f, 0.62f, 1.0f};
constexpr Color KNOB_DARK{0.42f, 0.3f, 0.1f, 1.0f};

// How far x lies outside [left, right]; 0 inside.
float outside(float x, float left, float right) { return x < left ? left - x : x > right ? x - right : 0.0f; }

// Gives the first match in list order, which is the lowest star value a player can pick because
// star stops are sorted and not negative.
std::optional<std::int32_t> first_non_zero(const std::vector<std::int32_t>& stops) {
    const auto it = std::find_if(stops.begin(), stops.end(), [](std::int32_t v) { return v != 0; });
    return it == stops.end() ? std::nullopt : std::optional(*it);
}

// What a row displays this frame. settled is true only when the value is the track's own, not one
// from a drag or a recent commit. The pointer leads into the queried component, so it must not be
// kept past the call.
struct Shown {
    const SliderTrack* track = nullptr;
    std::int32_t value = 0;
    bool settled = true;
};

// Repeats the colour rule of off_cell and segments for a value that may still be moving: a leading
// 0 lights only when 0 is shown, and other cells fill up to the shown value.
Color segment_colour(const SliderTrack& t, std::int32_t v, std::int32_t shown) {
    if (v == 0 && !t.stops.empty()) {
        if (t.stops.front() == 0) return shown == 0 ? SALMON : MOSS_GREEN;
        return shown >= 0 ? GOLD_INK : MOSS_GREEN;
    }
    return v <= shown ? GOLD_INK : MOSS_GREEN;
}

}  // namespace

// Moves d places along the list, not d units, and stops at the ends. With stops 0, 5, 10, 20, a
// value of 10 and d = -1 gives 5, and d = 5 gives 20. A value between stops starts from the
// nearest one, so 7 with d = 1 goes from 5 to 10.
std::int32_t step_stops(const std::vector<std::int32_t>& stops, std::int32_t value, std::int64_t d) {
    if (stops.empty()) return value;
    const auto at = static_cast<std::int64_t>(nearest_stop(stops, value)) + d;
    return stops[static_cast<std::size_t>(std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(stops.size()) - 1))];
}

// Finds the value under x, which must be in the same pixels as the boxes, centre and width. A
// fraction comes back only for a rail. An empty result means there is nothing to point at yet, and
// drive_frame then keeps the drag's value.
std::optional<Pointed> pointed(const SliderTrack& track, float centre, float width, float inverse_scale,
                               std::span<const PartBox> parts, float x) {
    if (track.images) {
        const PartBox* off = nullptr;
        std::vector<const PartBox*> stars;
        for (const PartBox& p : parts) {
            if (p.part.key != track.key) continue;
            if (p.part.kind == SliderPart::Segment && p.part.segment == 0) off = &p;
            if (p.part.kind == SliderPart::Star) stars.push_back(&p);
        }
        if (stars.empty()) return std::nullopt;
        const auto left_of = [](const PartBox* p) { return p->centre - p->width / 2.0f; };
        const float first_left =
            left_of(*std::min_element(stars.begin(), stars.end(), [&](auto a, auto b) { return left_of(a) < left_of(b); }));
        // The border between none and the first star runs through the middle of the gap: an off
        // cell ending at 44 and a star starting at 54 split at 49.
        if (off && x < ((off->centre + off->width / 2.0f) + first_left) / 2.0f) return Pointed{0, std::nullopt};
        const PartBox* nearest = stars.front();
        // Distance is 0 inside a star, so a pointer in a gap or past the end still finds the
        // closest one.
        for (const PartBox* s : stars)
            if (outside(x, left_of(s), left_of(s) + s->width) < outside(x, left_of(nearest), left_of(nearest) + nearest->width))
                nearest = s;
        const auto i = static_cast<std::int32_t>(nearest->part.star);
        // The left half of a star gives the odd value and the right half the even one: the second
        // star, i = 1, gives 3 or 4.
        const std::int32_t candidate = x < nearest->centre ? 2 * i + 1 : 2 * i + 2;
        const auto low = first_non_zero(track.stops);
        if (!low) return std::nullopt;
        // Faded stars can be pressed too but yield the lowest stop above none: with stops from 3,
        // the first star gives 3.
        return Pointed{std::clamp(candidate, *low, std::max(*low, track.stops.back())), std::nullopt};
    }
    if (track.segmented) {
        const PartBox* best = nullptr;
        float best_distance = 0.0f;
        for (const PartBox& p : parts) {
            if (p.part.key != track.key || p.part.kind != SliderPart::Segment) continue;
            const float left = p.centre - p.width / 2.0f;
            const float d = outside(x, left, left + p.width);
            // On equal distance the left cell wins, so the result doesn't depend on the order of
            // the parts.
            if (!best || d < best_distance || (d == best_distance && left < best->centre - best->width / 2.0f)) {
                best = &p;
                best_distance = d;
            }
        }
        if (!best) return std::nullopt;
        return Pointed{best->part.segment, std::nullopt};
    }
    if (width <= 0.0f || track.stops.empty()) return std::nullopt;
    // The knob is 12 logical pixels, while the boxes are in physical ones: an inverse scale of 0.5
    // makes it 24.
    const float knob = 12.0f / inverse_scale;
    const float left = centre - width / 2.0f;
    // The knob's centre travels from half a knob inside the left end to half a knob inside the
    // right. For a width of 212, a knob of 12 and x 56 from the left, t is 50 / 200 = 0.25. The
    // lower bound of 1 covers a track no wider than its knob.
    const float t = std::clamp((x - left - knob / 2.0f) / std::max(width - knob, 1.0f), 0.0f, 1.0f);
    const auto last = static_cast<float>(track.stops.size() - 1);
    const auto index = static_cast<std::size_t>(std::clamp(std::round(last * t), 0.0f, last));
    // The value snaps to a stop while t stays unrounded, so the knob can follow the pointer
    // smoothly.
    return Pointed{track.stops[index], t};
}

// Works in two passes: the first settles one value per key, the second restyles the parts by that
// key. A drag comes before a recent commit, and that before the track's own value, so a committed
// choice stays on screen until its entry expires.
void show_sliders(engine::Res<Sliders> sliders, engine::Query<const SliderTrack&> tracks, Parts parts) {
    std::map<SliderKey, Shown> table;
    for (const SliderTrack& t : tracks) {
        Shown s{&t, t.value, true};
        if (sliders->drag && sliders->drag->track.key == t.key)
            s = {&t, sliders->drag->value, false};
        else if (const auto r = sliders->recent.find(t.key); r != sliders->recent.end())
            s = {&t, r->second.first, false};
        table[t.key] = s;
    }
    for (auto [part, node, text, background, border, image] : parts) {
        const auto found = table.find(part.key);
        // A part whose track is absent keeps its last look.
        if (found == table.end()) continue;
        const Shown& shown = found->second;
        const SliderTrack& t = *shown.track;
        const bool dragged = sliders->drag && sliders->drag->track.key == part.key;
        const bool previewed = sliders->preview && sliders->preview->first == part.key;
        // The preview reaches the cells and stars only. The text keeps the shown value, so
        // hovering hints at a choice without announcing it.
        const std::int32_t display = previewed ? sliders->preview->second : shown.value;
        const bool focus = sliders->hovered == part.key || dragged;
        // A rail dragged by the pointer uses its exact fraction; otherwise the knob rests on the
        // stop nearest the value.
        float x = 0.0f;
        if (dragged && sliders->drag->fraction)
            x = *sliders->drag->fraction;
        else if (t.stops.size() >= 2)
            x = static_cast<float>(nearest_stop(t.stops, shown.value)) / static_cast<float>(t.stops.size() - 1);

        switch (part.kind) {
            case SliderPart::Value: {
                if (!text || text->spans.empty()) break;
                std::string label = t.format ? t.format(shown.value) : std::to_string(shown.value);
                // The note belongs to the stored value, so it is dropped while another one is
                // shown.
                if (shown.settled && t.note) label += ", " + *t.note;
                // Compared before writing, so an unchanged label isn't touched each frame.
                if (text->spans.front().text != label) text.write().spans.front().text = std::move(label);
                break;
            }
            case SliderPart::Segment:
                if (background) background.set_if_neq(ui::BackgroundColor{segment_colour(t, part.segment, display)});
                break;
            case SliderPart::OffLabel: {
                if (!text || text->spans.empty()) break;
                const Color ink = display == 0 ? DARK_INK : SAGE_INK;
                if (text->spans.front().color != ink) text.write().spans.front().color = ink;
                break;
            }
            case SliderPart::Star: {
                if (!image || !t.images) break;
                const auto i = static_cast<std::int32_t>(part.star);
                ui::ImageNode next = *image;
                next.image = (*t.images)[static_cast<std::size_t>(std::min(std::max(display - 2 * i, 0), 2))];
                const auto low = first_non_zero(t.stops);
                // Out of reach comes first: such a star stays at 0.3 even during a preview, which
                // dims the others to 0.7.
                next.tint = ui::kWhite.with_alpha(low && 2 * i + 2 < *low ? 0.3f : previewed && !sliders->drag ? 0.7f : 1.0f);
                image.set_if_neq(next);
                break;
            }
            case SliderPart::Fill:
                if (node && node->width != percent(100.0f * x)) node.write().width = percent(100.0f * x);
                break;
            case SliderPart::Knob: {
                if (node) {
                    ui::Node next = *node;
                    next.inset.left = percent(100.0f * x);
                    // Has to move together with the inset, by the same 12 pixel rule as in rail,
                    // or the knob would stick out at the right end.
                    next.margin = {px(-12.0f * x), px(0), px(0), px(0)};
                    node.set_if_neq(next);
                }
                if (border) {
                    const Color light = focus ? CREAM_INK : KNOB_LIGHT;
                    border.set_if_neq(ui::BorderColor{light, KNOB_DARK, KNOB_DARK, light});
                }
                break;
            }
        }
    }
}

}  // namespace zorv_game::screen::slider
