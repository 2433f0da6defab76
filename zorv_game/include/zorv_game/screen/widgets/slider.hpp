#pragma once
// Slider rows: one integer out of an ordered list of stops, shown as a strip of stars, a row
// of segments or a rail with a knob and nudge buttons. A row keeps no state: the track holds
// the value it was spawned with, and a new value travels only as an action.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands.hpp"
#include "engine/input.hpp"
#include "engine/messages.hpp"
#include "engine/time.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/core/action.hpp"

namespace zorv_game::screen::slider {

using Format = std::function<std::string(std::int32_t)>;
using MakeAction = std::function<Action(std::int32_t)>;

struct Slider {
    std::string label;
    std::vector<std::int32_t> stops;  // ascending, no duplicates
    std::optional<std::string> note{};
    std::optional<std::array<engine::ui::ImageId, 3>> images{};  // empty, half, full star
    Format format = [](std::int32_t v) { return std::to_string(v); };
    MakeAction action;
    std::int32_t value = 0;

    // Stops max(lo, 0) to max(hi, 0) with 0 added, labelled in half stars.
    static Slider stars(std::string_view label, std::int32_t value, std::int32_t lo, std::int32_t hi, MakeAction action,
                        std::array<engine::ui::ImageId, 3> images);
    // Adds v to the stops unless present, keeping them sorted.
    Slider with(std::int32_t v) &&;
    // Replaces the note (none clears it); named apart from the field.
    Slider with_note(std::optional<std::string_view> text) &&;
    // Below t every stop stays; from t up only the first and every k-th after it (k 0 counts as 1).
    Slider coarser_from(std::int32_t t, std::uint32_t k) &&;

    static std::string limit(std::int32_t v);
    static std::string square(std::int32_t v);
    static std::string half_stars(std::int32_t v);
    static std::string seconds(std::int32_t v);

    // The row as the parent's last child.
    void spawn(engine::ChildSpawner& parent) &&;
};

// On a row's track node.
struct SliderTrack {
    std::vector<std::int32_t> stops;
    std::optional<std::string> note{};
    std::optional<std::array<engine::ui::ImageId, 3>> images{};
    Format format;
    MakeAction action;
    SliderKey key{};
    std::int32_t value = 0;  // the committed value
    bool segmented = false;

    void segments(engine::ChildSpawner& track) const;
    void off_cell(engine::ChildSpawner& track) const;
    void rail(engine::ChildSpawner& track) const;
};

// The stop index a rail draws for a value: the nearest, ties to the lower.
std::size_t nearest_stop(const std::vector<std::int32_t>& stops, std::int32_t value);

// On each live part of a row, for the display.
struct SliderPart {
    enum class Kind : std::uint8_t { Value, Segment, OffLabel, Star, Fill, Knob };
    using enum Kind;
    SliderKey key{};
    Kind kind = Value;
    std::int32_t segment = 0;  // Segment: the stop's value
    std::uint32_t star = 0;    // Star: its index
    friend bool operator==(const SliderPart&, const SliderPart&) = default;
};

// A "-" or "+" button carrying NudgeSlider with the key and the step.
void nudge_button(engine::ChildSpawner& parent, SliderKey key, std::int8_t step);

// ---- Input state ----------------------------------------------------------------------------

// How the interaction in progress is driven.
struct DragMode {
    enum class Kind : std::uint8_t { Pointer, Repeat, Keys };
    using enum Kind;
    Kind kind = Pointer;
    std::int8_t step = 0;  // Repeat
    float time = 0.0f;     // Repeat: the next repetition; Keys: the last press (frame-clock seconds)
};

struct SliderDrag {
    SliderTrack track;                 // a copy; its value is the committed one
    std::optional<float> fraction{};   // a rail under the pointer, 0 to 1
    DragMode mode{};
    std::int32_t value = 0;            // the tentative value
};

// Created empty at start-up; the input system writes it, the display reads it.
struct Sliders {
    std::optional<SliderKey> active{};
    std::optional<SliderKey> hovered{};
    std::optional<std::pair<SliderKey, std::int32_t>> preview{};
    std::optional<SliderDrag> drag{};
    std::map<SliderKey, std::pair<std::int32_t, float>> recent{};  // value and commit time
};

// The stop d stops from the one nearest the value (ties to the lower), clamped to the ends.
std::int32_t step_stops(const std::vector<std::int32_t>& stops, std::int32_t value, std::int64_t d);

// A slider part's box across, physical px.
struct PartBox {
    SliderPart part;
    float centre = 0.0f, width = 0.0f;
};
struct Pointed {
    std::int32_t value = 0;
    std::optional<float> fraction{};  // rails only
    friend bool operator==(const Pointed&, const Pointed&) = default;
};
// The stop under the pointer's x for a track whose node is centred at `centre` and `width`
// wide (physical px), with the parts of its row.
std::optional<Pointed> pointed(const SliderTrack& track, float centre, float width, float inverse_scale,
                               std::span<const PartBox> parts, float x);

// ---- One frame of input ------------------------------------------------------------------

// What the frame's hit tests and devices found, for the slider step.
struct FrameInput {
    float now = 0.0f;                           // frame-clock seconds
    bool pointer = false;                       // a pointer inside the window (or scripted)
    bool pressed = false, held = false;         // the left button
    std::optional<Action> button_under{};       // the button under the pointer, if any
    std::optional<SliderKey> track_under{};     // the key of the track under the pointer, if any
    std::vector<engine::input::Key> keys{};     // pressed this frame, repeats included
    bool keys_allowed = true;                   // false on the Online and Replay pages
};

// The tracks on screen, and the stop the pointer names on one of them.
struct TrackLookup {
    std::function<const SliderTrack*(SliderKey)> track;
    std::function<std::optional<Pointed>(SliderKey)> pointed;
};

// Steps 1 and 4 to 8 of the slider input for one frame: forgets old commits, hovers, presses,
// advances the drag, steps by keys and commits. Returns the action to hand to the menu
// dispatcher when a drag ends on a new value.
std::optional<Action> drive_frame(Sliders& sliders, const FrameInput& input, const TrackLookup& tracks);

// ---- Display ------------------------------------------------------------------------------

using Parts = engine::Query<const SliderPart&, engine::ui::Node*, engine::ui::Text*, engine::ui::BackgroundColor*,
                            engine::ui::BorderColor*, engine::ui::ImageNode*>;
// Per frame, no run condition: restyles the live parts of every row to the value being chosen,
// the value just committed or the star under the pointer; writes only what differs.
void show_sliders(engine::Res<Sliders> sliders, engine::Query<const SliderTrack&> tracks, Parts parts);

}  // namespace zorv_game::screen::slider
