// One frame of slider input at a time, over given hit-test results and a stepped clock.

#include <gtest/gtest.h>

#include <map>

#include "slider_fixture.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::slider {
namespace {

using engine::input::Key;
using testing::range;

constexpr SliderKey ROWS = ActionVariant::SetRows;

// One track on screen; the pointer names `pointed_value` on it.
struct Screen {
    SliderTrack track;
    std::optional<std::int32_t> pointed_value{};
    Sliders sliders{};
    std::vector<Action> sent{};
    float now = 0.0f;

    explicit Screen(std::vector<std::int32_t> stops, std::int32_t value) {
        track.stops = std::move(stops);
        track.value = value;
        track.key = ROWS;
        track.action = Action::SetRows;
        track.format = [](std::int32_t v) { return std::to_string(v); };
        track.segmented = track.stops.size() < 12;
    }
    TrackLookup lookup() {
        return {[this](SliderKey k) { return k == ROWS ? &track : nullptr; },
                [this](SliderKey) { return pointed_value ? std::optional(Pointed{*pointed_value, 0.5f}) : std::nullopt; }};
    }
    void frame(FrameInput in, float dt = 1.0f / 60.0f) {
        now += dt;
        in.now = now;
        in.pointer = true;
        if (const auto a = drive_frame(sliders, in, lookup())) sent.push_back(*a);
    }
};

FrameInput nudge(std::int8_t step, bool pressed, bool held) {
    return {.pressed = pressed, .held = held, .button_under = Action::NudgeSlider(ROWS, step)};
}
FrameInput on_track(bool pressed, bool held) { return {.pressed = pressed, .held = held, .track_under = ROWS}; }
FrameInput keys(std::vector<Key> k) { return {.keys = std::move(k)}; }

TEST(SliderInput, HoldingPlusRepeatsThenCommitsOnce) {
    Screen s(range(0, 19), 5);
    s.frame(nudge(+1, true, true), 0.0f);
    EXPECT_EQ(s.sliders.drag->value, 6);  // at once
    // 0.1 s frames: the next step at 0.4 s, then one every 0.08 s, at most one a frame.
    std::vector<std::int32_t> values;
    for (int i = 0; i < 6; ++i) {
        s.frame(nudge(+1, false, true), 0.1f);
        values.push_back(s.sliders.drag->value);
    }
    EXPECT_EQ(values, (std::vector<std::int32_t>{6, 6, 6, 7, 8, 9}));
    s.frame(nudge(+1, false, false));
    EXPECT_EQ(s.sent, (std::vector<Action>{Action::SetRows(9)}));
    EXPECT_FALSE(s.sliders.drag);
    EXPECT_EQ(s.sliders.active, ROWS);
}

TEST(SliderInput, CommitsOnlyWhatChanged) {
    Screen low(range(0, 19), 0);
    low.frame(nudge(-1, true, true));
    low.frame(nudge(-1, false, false));
    EXPECT_TRUE(low.sent.empty());

    Screen drag(range(0, 30), 4);
    drag.pointed_value = 9;
    drag.frame(on_track(true, true));
    drag.pointed_value = 4;
    drag.frame(on_track(false, false));
    EXPECT_TRUE(drag.sent.empty()) << "released at the starting stop";
    drag.frame(on_track(true, true));
    drag.pointed_value = 12;
    drag.frame(on_track(false, true));
    drag.frame(on_track(false, false));
    EXPECT_EQ(drag.sent, (std::vector<Action>{Action::SetRows(12)}));

    // Press and release in one frame commit the stop under the pointer.
    Screen click(range(0, 10), 2);
    click.pointed_value = 7;
    click.frame(on_track(true, false));
    EXPECT_EQ(click.sent, (std::vector<Action>{Action::SetRows(7)}));
}

TEST(SliderInput, KeysStepTheActiveSlider) {
    struct Case {
        std::size_t stops;
        std::vector<Key> pressed;
        std::int32_t from, to;
    };
    const Case cases[] = {
        {11, {Key::ArrowRight, Key::ArrowRight, Key::ArrowRight}, 2, 5},
        {11, {Key::PageUp}, 2, 4},
        {31, {Key::PageUp}, 2, 8},
        {31, {Key::End}, 2, 30},
        {31, {Key::Home, Key::ArrowLeft}, 9, 0},
    };
    for (const Case& c : cases) {
        Screen s(range(0, static_cast<std::int32_t>(c.stops) - 1), c.from);
        s.pointed_value = c.from;
        s.frame(on_track(true, false));  // a click makes it active, commits nothing
        ASSERT_TRUE(s.sent.empty());
        s.frame(keys(c.pressed));
        ASSERT_TRUE(s.sliders.drag);
        EXPECT_EQ(s.sliders.drag->value, c.to) << c.stops;
    }

    // A burst of presses commits once, 0.4 s after the last.
    Screen burst(range(0, 10), 2);
    burst.pointed_value = 2;
    burst.frame(on_track(true, false));
    for (int i = 0; i < 3; ++i) burst.frame(keys({Key::ArrowRight}), 0.2f);
    burst.frame({}, 0.3f);
    EXPECT_TRUE(burst.sent.empty());
    burst.frame({}, 0.11f);
    EXPECT_EQ(burst.sent, (std::vector<Action>{Action::SetRows(5)}));

    // No keys on the match pages; the slider stops being active there.
    Screen online(range(0, 10), 2);
    online.pointed_value = 2;
    online.frame(on_track(true, false));
    FrameInput blocked = keys({Key::ArrowRight});
    blocked.keys_allowed = false;
    online.frame(blocked);
    EXPECT_FALSE(online.sliders.drag);
    EXPECT_FALSE(online.sliders.active);
}

TEST(SliderInput, ASecondNudgeStartsFromTheRecentCommit) {
    Screen s(range(0, 19), 5);
    s.frame(nudge(+1, true, true));
    s.frame(nudge(+1, false, false));
    ASSERT_EQ(s.sent.size(), 1u);
    // The row is not respawned yet: its track still says 5.
    s.frame(nudge(+1, true, true), 0.5f);
    EXPECT_EQ(s.sliders.drag->value, 7);
    s.frame(nudge(+1, false, false));
    EXPECT_EQ(s.sent.back(), Action::SetRows(7));
    // 1.5 s later the commit is forgotten.
    s.frame({}, 1.5f);
    EXPECT_TRUE(s.sliders.recent.empty());
}

TEST(SliderInput, PressesElsewhereAndGoneTracks) {
    // A nudge of a slider without a track counts as a press elsewhere.
    Screen s(range(0, 10), 3);
    s.pointed_value = 3;
    s.frame(on_track(true, false));
    ASSERT_EQ(s.sliders.active, ROWS);
    s.frame({.pressed = true, .held = true, .button_under = Action::NudgeSlider(ActionVariant::SetMusic, 1)});
    EXPECT_FALSE(s.sliders.active);

    // A drag whose track went away keeps its value and still commits on release.
    Screen gone(range(0, 10), 3);
    gone.pointed_value = 8;
    gone.frame(on_track(true, true));
    gone.frame(on_track(false, true));
    const TrackLookup none{[](SliderKey) { return nullptr; }, [](SliderKey) { return std::nullopt; }};
    FrameInput release{.now = 1.0f, .pointer = true};
    const auto sent = drive_frame(gone.sliders, release, none);
    EXPECT_EQ(sent, Action::SetRows(8));
}

}  // namespace
}  // namespace zorv_game::screen::slider
