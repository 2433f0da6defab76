// The step rule, the stop under the pointer, and the rows restyled from the input state.

#include <gtest/gtest.h>

#include "slider_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::slider {
namespace {

namespace ui = engine::ui;
using testing::plain;
using testing::range;
using testing::UiHarness;

// Two kinds of check share this program: the pure functions step_stops and pointed are called
// directly with numbers, while the ShowSliders tests spawn a row, write to the Sliders resource,
// run a frame and read the restyled parts back. That resource is the only channel between test and
// row, so a change to it shows only after the next update. The image ids stand for an empty, a
// half and a full star in that order, which the star expectations rely on.
const std::array<ui::ImageId, 3> kStars{ui::ImageId{10}, ui::ImageId{11}, ui::ImageId{12}};

// The value is first moved to its nearest stop, then d counts stops, not units. For 3 the stops 2
// and 4 are equally near and the lower wins, so d = 0 gives 2 and d = 1 gives 4. From 5, which
// settles on 4, ten steps down end at 0.
TEST(SliderSteps, NearestThenClamped) {
    const std::vector<std::int32_t> stops{0, 2, 4, 6};
    struct Case {
        std::int32_t value;
        std::int64_t d;
        std::int32_t want;
    };
    const Case cases[] = {{3, 1, 4}, {3, 0, 2}, {0, -1, 0}, {6, 5, 6}, {5, -10, 0}, {100, 0, 6}};
    for (const Case& c : cases) EXPECT_EQ(step_stops(stops, c.value, c.d), c.want) << c.value << " " << c.d;
}

// Builds only what pointed needs, without spawning a row. Images force the segmented form however
// many stops there are; otherwise fewer than 12 stops do.
SliderTrack track_of(std::vector<std::int32_t> stops, bool images) {
    SliderTrack t;
    t.stops = std::move(stops);
    if (images) t.images = kStars;
    t.segmented = images || t.stops.size() < 12;
    t.key = ActionVariant::SetRows;
    return t;
}

// Centre, width and pointer are in physical pixels, and the fourth argument is the inverse scale.
// At scale 2 the rail runs from 200 to 800, so 212 still gives stop 0, 788 gives 20, and points
// past either end clamp to the end stop.
TEST(SliderPointed, RailEndsAndMiddleAtBothScales) {
    const SliderTrack rail = track_of(range(0, 20), false);
    for (const float scale : {1.0f, 2.0f}) {
        const float width = 300.0f * scale, centre = 500.0f, left = centre - width / 2.0f;
        struct Case {
            float x;
            std::int32_t stop;
        };
        const Case cases[] = {
            {left + 6 * scale, 0}, {left - 50, 0}, {centre, 10}, {left + width - 6 * scale, 20}, {left + width + 50, 20}};
        for (const Case& c : cases) {
            const auto p = pointed(rail, centre, width, 1.0f / scale, {}, c.x);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->value, c.stop) << scale << " " << c.x;
        }
    }
    // A rail without width gives no stop at all, so callers must test the result before reading
    // it.
    EXPECT_FALSE(pointed(rail, 0, 0, 1, {}, 3));
}

TEST(SliderPointed, StarsAndSegments) {
    // The NONE cell spans 0..44; star i spans 54 + 28 i .. 78 + 28 i.
    std::vector<PartBox> boxes{{{ActionVariant::SetRows, SliderPart::Segment, 0, 0}, 22, 44}};
    // Each box holds a centre and a width, so a 24 px star every 28 px leaves a gap of 4 px.
    for (std::uint32_t i = 0; i < 5; ++i)
        boxes.push_back({{ActionVariant::SetRows, SliderPart::Star, 0, i}, 66.0f + 28.0f * static_cast<float>(i), 24});
    struct Case {
        std::vector<std::int32_t> stops;
        float x;
        std::int32_t value;
    };
    std::vector<std::int32_t> from4 = range(4, 10);
    from4.insert(from4.begin(), 0);
    // Each star covers two stops, its left half the odd one. Star 2 spans 110 to 134 with its
    // centre at 122, so 115 gives 5 and 128 gives 6. Between NONE and the first star the middle is
    // 49, so 48 gives 0 and 50 gives 1. In the last case the left half of star 0 would mean 1,
    // which is no stop; the result is 4, the lowest stop above 0, although 0 is nearer.
    const Case cases[] = {
        {range(0, 10), 115, 5}, {range(0, 10), 128, 6}, {range(0, 10), 48, 0}, {range(0, 10), 50, 1},
        {range(0, 10), 500, 10}, {from4, 60, 4},
    };
    for (const Case& c : cases) {
        const auto p = pointed(track_of(c.stops, true), 0, 0, 1, boxes, c.x);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->value, c.value) << c.x;
    }

    // Two cells 0..10 and 13..23: a gap picks the nearer, midway the left one.
    const std::vector<PartBox> cells{{{ActionVariant::SetRows, SliderPart::Segment, 1, 0}, 5, 10},
                                     {{ActionVariant::SetRows, SliderPart::Segment, 2, 0}, 18, 10}};
    // Two stops make the track segmented, so the boxes decide and the zero width passed below does
    // not empty the result as it does for a rail.
    const SliderTrack segments = track_of({1, 2}, false);
    EXPECT_EQ(pointed(segments, 0, 0, 1, cells, 12.0f)->value, 2);
    EXPECT_EQ(pointed(segments, 0, 0, 1, cells, 11.5f)->value, 1);
    EXPECT_EQ(pointed(segments, 0, 0, 1, cells, 10.5f)->value, 1);
}

// A spawned row together with the show_sliders system and the state it reads. Tests change that
// state through sliders() and then call update on the app.
struct Display {
    UiHarness h;
    explicit Display(Slider s) {
        h.app.init_resource<Sliders>();
        h.app.add_systems(engine::Update, show_sliders);
        h.build([&](engine::ChildSpawner& p) { std::move(s).spawn(p); });
    }
    Sliders& sliders() { return h.world().resource_mut<Sliders>().get(); }
    // The order matters: the star test compares this list from left to right, and others take the
    // front as the row's first cell. Callers of front() need a row that has a part of this kind.
    std::vector<engine::Entity> parts(SliderPart::Kind kind) {
        std::vector<engine::Entity> out;
        for (const engine::Entity e : h.with<SliderPart>(h.root))
            if (h.get<SliderPart>(e).kind == kind) out.push_back(e);
        return out;
    }
    const SliderTrack& track() { return h.get<SliderTrack>(h.with<SliderTrack>(h.root).front()); }
    std::string value() { return h.span(parts(SliderPart::Value).front()).text; }
};

// Compares changed ticks rather than values, because comparing values would miss a part being
// rewritten with what it already held.
TEST(ShowSliders, AnIdleFrameWritesNothing) {
    Display d(std::move(plain(range(0, 30), 4)).with_note("AUTO"));
    // The first frame may still write to the fresh row, so the ticks are recorded only after it.
    d.h.app.update();
    std::vector<engine::Tick> ticks;
    const auto record = [&] {
        std::vector<engine::Tick> t;
        for (const engine::Entity e : d.h.with<SliderPart>(d.h.root)) {
            // A missing Node is recorded as 0, while a missing border or text adds no entry, so a
            // part that gains or loses one of those also changes the list.
            for (const auto* c : {d.h.world().storage<ui::Node>().ticks(e)}) t.push_back(c ? c->changed : 0);
            if (auto* c = d.h.world().storage<ui::BorderColor>().ticks(e)) t.push_back(c->changed);
            if (auto* c = d.h.world().storage<ui::Text>().ticks(e)) t.push_back(c->changed);
        }
        return t;
    };
    ticks = record();
    d.h.app.update();
    EXPECT_EQ(record(), ticks);
    EXPECT_EQ(d.value(), "4, AUTO");
}

TEST(ShowSliders, DragsCommitsAndPreviews) {
    // A rail dragged between stops: knob at the pointer's fraction, text at the stop to commit.
    Display rail(plain(range(0, 30), 4));
    // The fraction and the value disagree on purpose: 0.37 of 30 is 11.1, so the stop is 11, whose
    // own place would be about 36.7 percent. Reading 37 below proves that the knob and fill follow
    // the pointer, not the stop.
    rail.sliders().drag = SliderDrag{rail.track(), 0.37f, DragMode{}, 11};
    rail.sliders().hovered = ActionVariant::SetRows;
    rail.h.app.update();
    const auto& knob = rail.h.get<ui::Node>(rail.parts(SliderPart::Knob).front());
    EXPECT_FLOAT_EQ(knob.inset.left.value, 37.0f);
    EXPECT_FLOAT_EQ(rail.h.get<ui::Node>(rail.parts(SliderPart::Fill).front()).width.value, 37.0f);
    EXPECT_EQ(rail.value(), "11");
    EXPECT_EQ(rail.h.get<ui::BorderColor>(rail.parts(SliderPart::Knob).front()).top, CREAM_INK);
    // Both are cleared, so the next frame must take the knob's border back to its idle colour.
    rail.sliders().drag.reset();
    rail.sliders().hovered.reset();
    rail.h.app.update();
    EXPECT_EQ(rail.h.get<ui::BorderColor>(rail.parts(SliderPart::Knob).front()).top, (Color{1.0f, 0.9f, 0.62f, 1.0f}));

    // After a commit the row shows the committed value, its note hidden while it is recent.
    Display noted(std::move(plain(range(0, 10), 4)).with_note("AUTO"));
    // The row itself still holds 4, so a 7 can come only from this entry.
    noted.sliders().recent[ActionVariant::SetRows] = {7, 0.0f};
    noted.h.app.update();
    EXPECT_EQ(noted.value(), "7");

    // A drag showing 0 on a row whose first stop is 0 lights the OFF cell.
    Display off(plain(range(0, 10), 4));
    // The row was spawned at 4, so the lit OFF cell below can come only from the drag. A segmented
    // row has no knob to place, hence no fraction.
    off.sliders().drag = SliderDrag{off.track(), std::nullopt, DragMode{}, 0};
    off.h.app.update();
    const engine::Entity cell = off.parts(SliderPart::Segment).front();
    EXPECT_EQ(off.h.get<ui::BackgroundColor>(cell).color, SALMON);
    EXPECT_EQ(off.h.span(off.parts(SliderPart::OffLabel).front()).color, DARK_INK);

    // Hovering the right half of the fourth star of an idle row: four full stars at 0.7.
    Display stars(Slider::stars("RATING", 2, 0, 10, Action::SetRows, kStars));
    // The previewed 8 counts half stars, so four are full and the fifth is empty. All five are
    // tinted, the empty one too, while the text keeps naming the row's own value 2, which is one
    // star.
    stars.sliders().preview = std::pair{ActionVariant::SetRows, 8};
    stars.h.app.update();
    std::vector<std::uint32_t> images;
    std::vector<float> alphas;
    for (const engine::Entity e : stars.parts(SliderPart::Star)) {
        images.push_back(stars.h.get<ui::ImageNode>(e).image.id);
        alphas.push_back(stars.h.get<ui::ImageNode>(e).tint.a);
    }
    EXPECT_EQ(images, (std::vector<std::uint32_t>{12, 12, 12, 12, 10}));
    EXPECT_EQ(alphas, (std::vector<float>(5, 0.7f)));
    EXPECT_EQ(stars.value(), "1 STAR");
    stars.sliders().preview.reset();
    stars.h.app.update();
    EXPECT_EQ(stars.h.get<ui::ImageNode>(stars.parts(SliderPart::Star).front()).tint.a, 1.0f);
}

}  // namespace
}  // namespace zorv_game::screen::slider
