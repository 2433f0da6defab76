/*
 * Turns a list of allowed integers into a slider row: a caption, the value as text, and a track. A
 * Slider is configured through chained rvalue calls and used up by spawn, which moves its fields
 * into a SliderTrack. The track is drawn as stars when it has images, as one cell per stop when
 * there are fewer than 12, and otherwise as a rail with a knob between two nudge buttons. Pieces
 * that change later carry a SliderPart with the track's key, which is how show_sliders finds them.
 */
#include "zorv_game/screen/widgets/slider.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::slider {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

constexpr Color CELL_EDGE{DARK_INK.r, DARK_INK.g, DARK_INK.b, 0.6f};
constexpr Color KNOB_LIGHT{1.0f, 0.9f, 0.62f, 1.0f};
constexpr Color KNOB_DARK{0.42f, 0.3f, 0.1f, 1.0f};

// Row texts are set at their final pixel size, without the kit's extra pixel.
void plain_text(engine::ChildSpawner& parent, std::string label, float size, Color colour, ui::FontId font,
                std::optional<SliderPart> part = std::nullopt) {
    auto made = parent.spawn(ui::Node{}, ui::Text::plain(std::move(label), size, colour, font));
    // A text that never changes carries no part, so show_sliders leaves it alone.
    if (part) made.insert(*part);
}

std::string value_text(const SliderTrack& t) {
    std::string s = t.format(t.value);
    if (t.note) s += ", " + *t.note;
    return s;
}

}  // namespace

// Values count half stars, so 5 means two and a half. Negative bounds are raised to 0, and the
// closing with(0) puts the "NONE" stop in front: lo 3 and hi 6 give the stops 0, 3, 4, 5, 6.
Slider Slider::stars(std::string_view label, std::int32_t value, std::int32_t lo, std::int32_t hi, MakeAction action,
                     std::array<ui::ImageId, 3> images) {
    Slider s;
    s.label = std::string(label);
    for (std::int32_t v = std::max(lo, 0); v <= std::max(hi, 0); ++v) s.stops.push_back(v);
    s.format = half_stars;
    s.action = std::move(action);
    s.value = value;
    s.images = images;
    return std::move(s).with(0);
}

// Adds v as a stop without changing the value; a stop already there is not doubled. Sorting
// matters because other code takes the front as the lowest stop, the back as the highest, and an
// index as a place along the track.
Slider Slider::with(std::int32_t v) && {
    if (std::find(stops.begin(), stops.end(), v) == stops.end()) {
        stops.push_back(v);
        std::sort(stops.begin(), stops.end());
    }
    return std::move(*this);
}

Slider Slider::with_note(std::optional<std::string_view> text) && {
    note = text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
    return std::move(*this);
}

// Thins the stops from t upwards to one in k and keeps those below t. Stops 1 to 10 with t 5 and k
// 3 become 1, 2, 3, 4, 5, 8: the first stop at or above t stays, but the last may go, so a value
// that must remain is added by calling with afterwards.
Slider Slider::coarser_from(std::int32_t t, std::uint32_t k) && {
    // A k of 0 counts as 1, which keeps the remainder below from dividing by zero.
    const std::uint32_t step = std::max<std::uint32_t>(k, 1);
    std::vector<std::int32_t> kept;
    std::uint32_t upper = 0;
    for (const std::int32_t v : stops) {
        if (v < t) {
            kept.push_back(v);
            continue;
        }
        if (upper % step == 0) kept.push_back(v);
        ++upper;
    }
    stops = std::move(kept);
    return std::move(*this);
}

std::string Slider::limit(std::int32_t v) { return v == 0 ? std::string("NONE") : std::to_string(v); }

std::string Slider::square(std::int32_t v) { return fmt::format("{} BY {}", v, v); }

std::string Slider::half_stars(std::int32_t v) {
    if (v == 0) return "NONE";
    if (v == 2) return "1 STAR";
    if (v % 2 == 0) return fmt::format("{} STARS", v / 2);
    // Integer division drops the half that the text adds back: 5 gives 2 and so "2.5 STARS".
    return fmt::format("{}.5 STARS", v / 2);
}

// Examples: 45 gives "45 s", 120 gives "2 min" and 90 gives "1 min 30 s".
std::string Slider::seconds(std::int32_t v) {
    if (v == 0) return "NONE";
    if (v > -60 && v < 60) return fmt::format("{} s", v);
    if (v % 60 == 0) return fmt::format("{} min", v / 60);
    return fmt::format("{} min {} s", v / 60, v % 60);
}

// Returns an index, not a value. Differences are taken in 64 bits so distant values can't
// overflow, and a tie keeps the earlier stop: 15 between 10 and 20 gives the 10. An empty list
// also returns 0, so callers must check the size before indexing.
std::size_t nearest_stop(const std::vector<std::int32_t>& stops, std::int32_t value) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (std::llabs(std::int64_t{stops[i]} - value) < std::llabs(std::int64_t{stops[best]} - value)) best = i;
    return best;
}

// The button holds no value of its own: its action carries the key and the step, from which
// drive_frame looks up the track and starts a repeating drag.
void nudge_button(engine::ChildSpawner& parent, SliderKey key, std::int8_t step) {
    ui::Node n;
    n.width = px(22);
    n.height = percent(100);
    n.shrink = 0.0f;
    n.border = Sides::all(px(1));
    n.justify = engine::layout::Justify::Center;
    n.align_items = engine::layout::Align::Center;
    parent.spawn(n, ui::BackgroundColor{MOSS_GREEN}, PANEL_BEVEL, ui::BorderRadius::all(2.0f), Button{},
                 Action::NudgeSlider(key, step))
        .with_children([&](engine::ChildSpawner& label) {
            plain_text(label, step < 0 ? "-" : "+", 13.0f, CREAM_INK, MONO_FONT);
        });
}

// Draws the cell for the value 0. It is tagged as segment 0, which pointed looks for to tell a
// press on "NONE" from one on a star; its label has a part of its own because the ink changes
// separately from the fill.
void SliderTrack::off_cell(engine::ChildSpawner& track) const {
    const bool star_row = images.has_value();
    ui::Node n;
    n.width = px(star_row ? 44.0f : 30.0f);
    n.height = percent(100);
    n.shrink = 0.0f;
    n.border = Sides::all(px(1));
    n.justify = engine::layout::Justify::Center;
    n.align_items = engine::layout::Align::Center;
    Color fill;
    // When 0 is the lowest stop it means off, and the cell lights up only while 0 is chosen.
    // Otherwise it fills like any cell at or below the value. segment_colour must follow the same
    // rule, or the cell would change colour at the first restyle.
    if (!stops.empty() && stops.front() == 0)
        fill = value == 0 ? SALMON : MOSS_GREEN;
    else
        fill = value < 0 ? MOSS_GREEN : GOLD_INK;
    track
        .spawn(n, ui::BackgroundColor{fill}, ui::BorderColor::all(CELL_EDGE), ui::BorderRadius::all(2.0f),
               SliderPart{.key = key, .kind = SliderPart::Segment, .segment = 0})
        .with_children([&](engine::ChildSpawner& cell) {
            plain_text(cell, star_row ? "NONE" : "OFF", 10.0f, value == 0 ? DARK_INK : SAGE_INK, DISPLAY_FONT,
                       SliderPart{.key = key, .kind = SliderPart::OffLabel});
        });
}

void SliderTrack::segments(engine::ChildSpawner& track) const {
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const std::int32_t stop = stops[i];
        // Only a leading 0 becomes the off cell. In -2, -1, 0, 1 the zero is an ordinary segment.
        if (stop == 0 && i == 0) {
            off_cell(track);
            continue;
        }
        ui::Node n;
        n.height = percent(100);
        n.grow = 1.0f;
        n.border = Sides::all(px(1));
        // Cells fill up to the value: with stops 0, 5, 10, 20 and a value of 10, the cells 5 and
        // 10 are gold and 20 is not.
        track.spawn(n, ui::BackgroundColor{stop <= value ? GOLD_INK : MOSS_GREEN}, ui::BorderColor::all(CELL_EDGE),
                    ui::BorderRadius::all(2.0f), SliderPart{.key = key, .kind = SliderPart::Segment, .segment = stop});
    }
}

void SliderTrack::rail(engine::ChildSpawner& track) const {
    // The place goes by index, not by size, so uneven stops are spaced evenly: the fourth of 13
    // stops sits at 3 / 12 = 0.25. Fewer than two stops would divide by zero and stay at the left
    // end.
    const float x = stops.size() >= 2 ? static_cast<float>(nearest_stop(stops, value)) /
                                            static_cast<float>(stops.size() - 1)
                                      : 0.0f;
    ui::Node groove;
    groove.position = engine::layout::PositionType::Absolute;
    groove.inset = {px(0), px(0), px(5), px(5)};
    groove.border = Sides::all(px(1));
    track.spawn(groove, ui::BackgroundColor{DARK_INK.with_alpha(0.55f)}, ui::BorderColor::all(DARK_INK.with_alpha(0.8f)),
                ui::BorderRadius::all(2.0f));
    ui::Node fill;
    fill.position = engine::layout::PositionType::Absolute;
    fill.inset.left = px(0);
    fill.inset.top = px(6);
    fill.inset.bottom = px(6);
    fill.width = percent(100.0f * x);
    track.spawn(fill, ui::BackgroundColor{GOLD_INK.with_alpha(0.85f)}, ui::BorderRadius::all(1.0f),
                SliderPart{.key = key, .kind = SliderPart::Fill});
    ui::Node knob;
    knob.position = engine::layout::PositionType::Absolute;
    knob.inset.left = percent(100.0f * x);
    knob.inset.top = px(0);
    knob.inset.bottom = px(0);
    // Pulls the 12 pixel knob back in proportion to x, so it stays within the rail: nothing at x =
    // 0, 6 at the middle, all 12 at the right end. The end of the fill therefore stays under the
    // knob.
    knob.margin.left = px(-12.0f * x);
    knob.width = px(12);
    knob.border = Sides::all(px(2));
    track.spawn(knob, ui::BackgroundColor{GOLD_INK}, ui::BorderColor{KNOB_LIGHT, KNOB_DARK, KNOB_DARK, KNOB_LIGHT},
                ui::BorderRadius::all(2.0f), SliderPart{.key = key, .kind = SliderPart::Knob});
}

void Slider::spawn(engine::ChildSpawner& parent) && {
    SliderTrack t{.stops = std::move(stops),
                  .note = std::move(note),
                  .images = images,
                  .format = std::move(format),
                  .action = std::move(action),
                  .value = value};
    // Parts, drags and recent commits are matched by this key alone, so sliders shown together
    // need actions of different variants, and an action must give the same variant for each value.
    t.key = t.action ? t.action(value).variant : SliderKey{};
    // A star row counts as segmented whatever its number of stops, so it never gets nudge buttons.
    t.segmented = t.images.has_value() || t.stops.size() < 12;

    ui::Node row;
    row.width = percent(100);
    row.direction = engine::layout::FlexDirection::Column;
    row.row_gap = px(5);
    parent.spawn(row).with_children([&](engine::ChildSpawner& lines) {
        ui::Node caption;
        caption.width = percent(100);
        caption.justify = engine::layout::Justify::SpaceBetween;
        lines.spawn(caption).with_children([&](engine::ChildSpawner& c) {
            plain_text(c, label, 12.0f, SAGE_INK, DISPLAY_FONT);
            plain_text(c, value_text(t), 13.0f, CREAM_INK, MONO_FONT, SliderPart{.key = t.key, .kind = SliderPart::Value});
        });
        ui::Node line;
        line.width = percent(100);
        line.height = px(t.images ? 24.0f : 18.0f);
        line.column_gap = px(6);
        line.align_items = engine::layout::Align::Center;
        lines.spawn(line).with_children([&](engine::ChildSpawner& l) {
            if (!t.segmented) nudge_button(l, t.key, -1);
            ui::Node track;
            track.height = percent(100);
            track.grow = 1.0f;
            if (t.images) {
                track.column_gap = px(10);
                track.align_items = engine::layout::Align::Center;
            } else if (t.segmented) {
                track.column_gap = px(3);
            }
            // The component gets its own copy because t is still read while the parts are built.
            const SliderTrack copy = t;
            l.spawn(track, copy).with_children([&](engine::ChildSpawner& parts) {
                if (t.images) {
                    t.off_cell(parts);
                    ui::Node strip;
                    strip.height = percent(100);
                    strip.column_gap = px(4);
                    strip.align_items = engine::layout::Align::Center;
                    parts.spawn(strip).with_children([&](engine::ChildSpawner& stars) {
                        const std::int32_t m = t.stops.empty() ? 0 : t.stops.back();
                        const auto first_non_zero = std::find_if(t.stops.begin(), t.stops.end(), [](std::int32_t v) { return v != 0; });
                        // Two half stars share a picture, rounded up: a highest stop of 9 needs 5
                        // stars.
                        const std::int32_t count = m > 0 ? (m + 1) / 2 : 0;
                        for (std::int32_t i = 0; i < count; ++i) {
                            // A value of 5 picks pictures 2, 2, 1, 0 for the first four stars.
                            const auto picture = static_cast<std::size_t>(std::min(std::max(t.value - 2 * i, 0), 2));
                            // Star i stands for the values 2i + 1 and 2i + 2, and is faded when
                            // even the higher lies below the lowest stop above none. With a lowest
                            // stop of 3 the first star fades and the second, for 3 and 4, does
                            // not.
                            const bool out_of_reach = first_non_zero != t.stops.end() && 2 * i + 2 < *first_non_zero;
                            ui::Node star;
                            star.width = px(24);
                            star.height = px(24);
                            stars.spawn(star,
                                        ui::ImageNode{.image = (*t.images)[picture],
                                                      .tint = ui::kWhite.with_alpha(out_of_reach ? 0.3f : 1.0f)},
                                        SliderPart{.key = t.key, .kind = SliderPart::Star, .star = static_cast<std::uint32_t>(i)});
                        }
                    });
                } else if (t.segmented) {
                    t.segments(parts);
                } else {
                    t.rail(parts);
                }
            });
            if (!t.segmented) nudge_button(l, t.key, +1);
        });
    });
}

}  // namespace zorv_game::screen::slider
