// Slider descriptions, value labels and the rows they spawn, laid out without a window.

#include "zorv_game/screen/widgets/slider.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "slider_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::slider {
namespace {

namespace ui = engine::ui;
using testing::plain;
using testing::range;
using testing::UiHarness;

// Follows a slider from its description to the entities it spawns: the builders edit the stop
// list, the formatters turn a value into text, and Row spawns the result so that parts can be read
// back by kind. Row adds no system and sets no input state, so the colours, images and positions
// seen here are a row's starting look. The image ids are an empty, a half and a full star, in that
// order.
const std::array<ui::ImageId, 3> kStars{ui::ImageId{10}, ui::ImageId{11}, ui::ImageId{12}};

TEST(SliderBuilders, StopsAndLabels) {
    const Slider stars = Slider::stars("RATING", 7, 0, 10, Action::SetRows, kStars);
    EXPECT_EQ(stars.stops, range(0, 10));
    EXPECT_EQ(stars.format(7), "3.5 STARS");
    // A star row whose lowest rating is 2 still offers 0 in front, so the stops jump from 0 to 2.
    std::vector<std::int32_t> from2 = range(2, 10);
    from2.insert(from2.begin(), 0);
    EXPECT_EQ(Slider::stars("R", 2, 2, 10, Action::SetRows, kStars).stops, from2);
    // A negative low end is cut to 0, and 0 is not added a second time.
    EXPECT_EQ(Slider::stars("R", 2, -3, 4, Action::SetRows, kStars).stops, range(0, 4));
    // The extra stop goes in at its sorted place; one that is already there, as on the next line,
    // is not doubled.
    EXPECT_EQ(plain({0, 2, 10}, 0).with(5).stops, (std::vector<std::int32_t>{0, 2, 5, 10}));
    EXPECT_EQ(plain({0, 2, 10}, 0).with(2).stops, (std::vector<std::int32_t>{0, 2, 10}));
    // From 5 on only every second stop stays: 5, 7 and 9. The old last stop 10 falls out, so the
    // top of the range can shrink.
    EXPECT_EQ(plain(range(0, 10), 0).coarser_from(5, 2).stops, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 7, 9}));
    // A step of 0 leaves the list as it was.
    EXPECT_EQ(plain(range(0, 4), 0).coarser_from(2, 0).stops, range(0, 4));
    // The later call wins, so an empty note removes an earlier one.
    EXPECT_EQ(plain({1}, 0).with_note("AUTO").with_note(std::nullopt).note, std::nullopt);

    struct Label {
        std::string (*format)(std::int32_t);
        std::int32_t value;
        const char* text;
    };
    // Parts that are zero are left out, so 60 has no seconds, and a negative time keeps its sign.
    // Star values count halves, and only exactly one star is singular: 1 gives "0.5 STARS" and 2
    // gives "1 STAR".
    const Label labels[] = {
        {Slider::seconds, 0, "NONE"},        {Slider::seconds, 45, "45 s"},      {Slider::seconds, 60, "1 min"},
        {Slider::seconds, 90, "1 min 30 s"}, {Slider::seconds, 600, "10 min"},   {Slider::seconds, -30, "-30 s"},
        {Slider::half_stars, 1, "0.5 STARS"}, {Slider::half_stars, 2, "1 STAR"}, {Slider::half_stars, 4, "2 STARS"},
        {Slider::square, 7, "7 BY 7"},       {Slider::limit, 0, "NONE"},         {Slider::limit, 12, "12"},
    };
    for (const Label& l : labels) EXPECT_EQ(l.format(l.value), l.text) << l.value;
}

// Spawns one slider and offers its parts as plain values to compare. The helpers that take front()
// need a row that has such a part.
struct Row {
    UiHarness h;
    explicit Row(Slider s) {
        h.build([&](engine::ChildSpawner& p) { std::move(s).spawn(p); });
    }
    std::vector<engine::Entity> parts(SliderPart::Kind kind) {
        std::vector<engine::Entity> out;
        for (const engine::Entity e : h.with<SliderPart>(h.root))
            if (h.get<SliderPart>(e).kind == kind) out.push_back(e);
        return out;
    }
    std::string value() { return h.span(parts(SliderPart::Value).front()).text; }
    const SliderTrack& track() { return h.get<SliderTrack>(h.with<SliderTrack>(h.root).front()); }
    // Reads each button's text from its first child, so a button without children would break
    // this.
    std::vector<std::string> nudges() {
        std::vector<std::string> out;
        for (const engine::Entity b : h.with<Button>(h.root)) out.push_back(h.span(h.children(b).front()).text);
        return out;
    }
    std::vector<Color> cells() {
        std::vector<Color> out;
        for (const engine::Entity e : parts(SliderPart::Segment)) out.push_back(h.get<ui::BackgroundColor>(e).color);
        return out;
    }
};

// Twelve stops is where the row changes form: eleven still get a cell each and no buttons, twelve
// get a rail with a minus and a plus button.
TEST(SliderRows, SegmentsOrRail) {
    Row eleven(plain(range(0, 10), 3));
    EXPECT_TRUE(eleven.track().segmented);
    EXPECT_TRUE(eleven.nudges().empty());
    EXPECT_EQ(eleven.track().key, ActionVariant::SetRows);
    Row twelve(plain(range(0, 11), 3));
    EXPECT_FALSE(twelve.track().segmented);
    EXPECT_EQ(twelve.nudges(), (std::vector<std::string>{"-", "+"}));
    for (const engine::Entity b : twelve.h.with<Button>(twelve.h.root))
        EXPECT_EQ(twelve.h.get<Action>(b).variant, ActionVariant::NudgeSlider);
}

TEST(SliderRows, SegmentColours) {
    struct Case {
        std::vector<std::int32_t> stops;
        std::int32_t value;
        std::vector<Color> cells;  // the OFF cell first when there is one
        std::optional<Color> off_label;
    };
    // Lists the expected colours in row order: the OFF cell if there is one, then the gold cells
    // up to the value, then the green ones above it.
    const auto lit = [](std::size_t gold, std::size_t moss, std::optional<Color> first) {
        std::vector<Color> v;
        if (first) v.push_back(*first);
        v.insert(v.end(), gold, GOLD_INK);
        v.insert(v.end(), moss, MOSS_GREEN);
        return v;
    };
    // An OFF cell appears only when the first stop is 0. At 3 on 0 to 10 the OFF cell is green, 1
    // to 3 are gold and seven stay green. The row from -2 to 2 contains 0 but does not start with
    // it, so -2, -1 and 0 are ordinary gold cells.
    const Case cases[] = {
        {range(0, 10), 0, lit(0, 10, SALMON), DARK_INK},
        {range(0, 10), 3, lit(3, 7, MOSS_GREEN), SAGE_INK},
        {range(4, 9), 6, lit(3, 3, std::nullopt), std::nullopt},
        {range(-2, 2), 0, lit(3, 2, std::nullopt), std::nullopt},
    };
    for (const Case& c : cases) {
        Row r(plain(c.stops, c.value));
        EXPECT_EQ(r.cells(), c.cells) << c.value;
        const auto off = r.parts(SliderPart::OffLabel);
        EXPECT_EQ(off.size(), c.off_label ? 1u : 0u);
        // The size check above does not stop the test when it fails, so the list is tested again
        // before front() is used.
        if (c.off_label && !off.empty()) {
            EXPECT_EQ(r.h.span(off.front()).text, "OFF");
            EXPECT_EQ(r.h.span(off.front()).color, *c.off_label);
        }
    }
}

TEST(SliderRows, RailKnobAtTheNearerStop) {
    struct Case {
        std::vector<std::int32_t> stops;
        std::int32_t value;
        float x;
    };
    std::vector<std::int32_t> evens;
    // 0 to 22 in twos makes twelve stops, just enough for a rail, with 11 as the last index.
    for (std::int32_t i = 0; i <= 22; i += 2) evens.push_back(i);
    // The knob's place is the index of the nearest stop over the last index. For 9 the stops 8 and
    // 10 tie, so index 4 gives 4/11, and 100 clamps to the last stop. A single stop has last index
    // 0 and must give 0 instead of dividing by it.
    const Case cases[] = {
        {evens, 7, 3.0f / 11.0f},  // halfway between 6 and 8: the lower wins
        {evens, 8, 4.0f / 11.0f},
        {evens, 9, 4.0f / 11.0f},
        {evens, 100, 1.0f},
        {{5}, 5, 0.0f},
    };
    for (const Case& c : cases) {
        Slider s = plain(c.stops, c.value);
        Row r(std::move(s));
        if (c.stops.size() < 12) {
            // A one-stop track is segmented; its rail parts come from the track itself.
            UiHarness h;
            SliderTrack t;
            t.stops = c.stops;
            t.value = c.value;
            h.build([&](engine::ChildSpawner& p) { t.rail(p); });
            // The knob is the rail's third child and the fill its second, so this depends on the
            // order in which rail spawns them.
            const auto& knob = h.get<ui::Node>(h.children(h.root)[2]);
            EXPECT_EQ(knob.inset.left, engine::layout::percent(0.0f));
            EXPECT_EQ(h.get<ui::Node>(h.children(h.root)[1]).width, engine::layout::percent(0.0f));
            continue;
        }
        const auto& knob = r.h.get<ui::Node>(r.parts(SliderPart::Knob).front());
        EXPECT_FLOAT_EQ(knob.inset.left.value, 100.0f * c.x) << c.value;
        // The margin draws the knob back by up to 12 px as it moves right: at 3/11 it sits at
        // 27.27 percent less 3.27 px. At the far end a knob 12 px wide would stop flush with the
        // rail.
        EXPECT_FLOAT_EQ(knob.margin.left.value, -12.0f * c.x) << c.value;
        EXPECT_FLOAT_EQ(r.h.get<ui::Node>(r.parts(SliderPart::Fill).front()).width.value, 100.0f * c.x) << c.value;
    }
}

TEST(SliderRows, StarsAndNotes) {
    Row seven(Slider::stars("RATING", 7, 0, 10, Action::SetRows, kStars));
    std::vector<std::uint32_t> images;
    for (const engine::Entity e : seven.parts(SliderPart::Star)) images.push_back(seven.h.get<ui::ImageNode>(e).image.id);
    EXPECT_EQ(images, (std::vector<std::uint32_t>{12, 12, 12, 11, 10}));
    EXPECT_EQ(seven.value(), "3.5 STARS");
    EXPECT_EQ(seven.h.span(seven.parts(SliderPart::OffLabel).front()).text, "NONE");

    // Copies the tints out before the row is destroyed on return.
    const auto alphas = [](Slider s) {
        Row r(std::move(s));
        std::vector<float> a;
        for (const engine::Entity e : r.parts(SliderPart::Star)) a.push_back(r.h.get<ui::ImageNode>(e).tint.a);
        return a;
    };
    EXPECT_EQ(alphas(Slider::stars("R", 4, 2, 10, Action::SetRows, kStars)), (std::vector<float>(5, 1.0f)));
    // With 4 as the lowest rating the first star stands for 1 and 2, neither of which can be
    // chosen, so it is dimmed. The second stands for 3 and 4, and 4 is enough to keep it bright,
    // as 2 was for the first star above.
    const auto from4 = alphas(Slider::stars("R", 4, 4, 10, Action::SetRows, kStars));
    EXPECT_EQ(from4[0], 0.3f);
    EXPECT_EQ(from4[1], 1.0f);

    Slider noted = plain(range(0, 20), 4);
    noted = std::move(noted).with_note("AUTO");
    EXPECT_EQ(Row(std::move(noted)).value(), "4, AUTO");

    // No stops: an empty segment track, no OFF cell, no stars, and no crash.
    Row empty(plain({}, 0));
    // The OFF cell is also a Segment part, so this one check covers it as well.
    EXPECT_TRUE(empty.parts(SliderPart::Segment).empty());
}

}  // namespace
}  // namespace zorv_game::screen::slider
