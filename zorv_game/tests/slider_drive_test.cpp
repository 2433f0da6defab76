// The slider input system in simulated frames: the test moves the cursor, holds the left
// button, writes key messages and steps the frame clock by a fixed 0.1 s; commits land in the
// mixer through the menu dispatcher.

#include <gtest/gtest.h>

#include "navigation_resources.hpp"
#include "slider_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/title/slider_drive.hpp"
#include "zorv_game/screen/widgets/slider.hpp"
#include "zorv_game/screen/title/navigation.hpp"

namespace zorv_game::screen::slider {
namespace {

namespace ui = engine::ui;
namespace input = engine::input;
using input::Key;
using testing::range;

struct Rows {
    testing::UiHarness ui;
    online::Online::ForTests session = online::Online::for_tests();

    explicit Rows(title::Screen page = title::Screen::Settings) {
        auto& w = ui.world();
        w.insert_resource(page);
        testing::insert_navigation_resources(w, std::move(session.online));
        ui.app.add_message<engine::AppExit>();
        w.init_resource<engine::MouseButtons>();
        w.init_resource<Sliders>();
        ui.app.add_message<input::KeyboardInput>();
        engine::PrimaryWindow window;
        window.state.physical_size = {1540, 980};
        w.insert_resource(window);
        ui.app.insert_resource(engine::TimeStep{engine::from_seconds(0.1)});
        ui.app.add_systems(engine::Update, drive_sliders);
    }

    // A music row (action SetMusic) over the stops at the value, 600 px wide.
    void spawn(std::vector<std::int32_t> stops, std::int32_t value) {
        ui.build([&](engine::ChildSpawner& root) {
            ui::Node box;
            box.width = engine::layout::px(600);
            box.direction = engine::layout::FlexDirection::Column;
            root.spawn(box).with_children([&](engine::ChildSpawner& c) {
                Slider s = testing::plain(std::move(stops), value);
                s.action = Action::SetMusic;
                std::move(s).spawn(c);
            });
        });
    }
    ui::Vec2 centre(engine::Entity e) {
        const auto& g = ui.get<ui::UiGlobalTransform>(e).value;
        return {g.tx, g.ty};
    }
    engine::Entity track() { return ui.with<SliderTrack>(ui.root).front(); }
    engine::Entity nudge(std::int8_t step) { return ui.button_with(Action::NudgeSlider(ActionVariant::SetMusic, step)); }

    void point(std::optional<ui::Vec2> at) { ui.world().resource_mut<engine::PrimaryWindow>().write().state.cursor = at; }
    // One frame: the button goes down, stays, or goes up; keys arrive as messages.
    enum Button { Up, Press, Held, Release, Click };
    void frame(Button b = Up, std::vector<input::KeyboardInput> keys = {}) {
        auto& mouse = ui.world().resource_mut<engine::MouseButtons>().write();
        mouse.clear_just();
        if (b == Press || b == Click) mouse.press(input::MouseButton::Left);
        if (b == Release || b == Click) mouse.release(input::MouseButton::Left);
        auto messages = ui.world().resource_mut<engine::Messages<input::KeyboardInput>>();
        for (const auto& k : keys) messages.write().write(k);
        ui.app.update();
    }
    const Sliders& sliders() { return ui.world().resource<Sliders>(); }
    std::int8_t music() { return ui.world().resource<audio::Mixer>().music; }
};

input::KeyboardInput down(Key key, bool repeat = false) { return {0, key, input::ButtonState::Pressed, repeat, {}}; }
input::KeyboardInput up(Key key) { return {0, key, input::ButtonState::Released, false, {}}; }

TEST(DriveSliders, HoldingPlusOnARailRepeatsAndCommitsThroughTheDispatcher) {
    Rows r;
    r.spawn(range(0, 19), 5);
    r.point(r.centre(r.nudge(+1)));
    r.frame(Rows::Press);
    ASSERT_TRUE(r.sliders().drag);
    EXPECT_EQ(r.sliders().drag->value, 6);
    EXPECT_EQ(r.sliders().active, ActionVariant::SetMusic);
    std::vector<std::int32_t> values;
    for (int i = 0; i < 6; ++i) {
        r.frame(Rows::Held);
        values.push_back(r.sliders().drag->value);
    }
    EXPECT_EQ(values, (std::vector<std::int32_t>{6, 6, 6, 7, 8, 9}));
    EXPECT_EQ(r.music(), 7) << "nothing is sent while the button is held";
    // The release frame still steps (its repetition is due) before the drag ends.
    r.frame(Rows::Release);
    EXPECT_FALSE(r.sliders().drag);
    EXPECT_EQ(r.music(), 10);
    ASSERT_TRUE(r.sliders().recent.contains(ActionVariant::SetMusic));
    EXPECT_EQ(r.sliders().recent.at(ActionVariant::SetMusic).first, 10);
}

TEST(DriveSliders, DraggingTheRailFollowsThePointer) {
    Rows r;
    r.spawn(range(0, 20), 7);
    const engine::Entity track = r.track();
    const float left = r.ui.left(track), right = r.ui.right(track), y = r.centre(track).y;
    // Press at the middle, drag to the left end, come back and release where it began.
    r.point(ui::Vec2{(left + right) / 2.0f, y});
    r.frame(Rows::Press);
    EXPECT_EQ(r.sliders().hovered, ActionVariant::SetMusic);
    EXPECT_FALSE(r.sliders().preview) << "a rail has no preview";
    ASSERT_TRUE(r.sliders().drag);
    EXPECT_EQ(r.sliders().drag->value, 10);
    r.point(ui::Vec2{left - 10.0f, y + 200.0f});  // off the track, the drag still follows
    r.frame(Rows::Held);
    EXPECT_EQ(r.sliders().drag->value, 0);
    EXPECT_EQ(r.sliders().drag->fraction, 0.0f);
    r.point(ui::Vec2{right - 6.0f, y});
    r.frame(Rows::Release);
    EXPECT_EQ(r.music(), 20);

    // A click elsewhere leaves nothing active; a cursor outside the window is no pointer.
    r.point(ui::Vec2{1200.0f, 900.0f});
    r.frame(Rows::Click);
    EXPECT_FALSE(r.sliders().active);
    r.point(ui::Vec2{(left + right) / 2.0f, y});
    r.frame();
    EXPECT_EQ(r.sliders().hovered, ActionVariant::SetMusic);
    r.point(ui::Vec2{-5.0f, y});
    r.frame();
    EXPECT_FALSE(r.sliders().hovered);
}

TEST(DriveSliders, KeysStepTheActiveSliderAndSettleBeforeCommitting) {
    Rows r;
    r.spawn(range(0, 10), 2);
    r.point(r.centre(r.ui.with<SliderPart>(r.ui.root)[0]));
    // Keys before any press have no target and are consumed, not kept for later.
    r.frame(Rows::Up, {down(Key::ArrowRight)});
    EXPECT_FALSE(r.sliders().drag);
    // Click the "2" cell: active, nothing committed.
    for (const engine::Entity e : r.ui.with<SliderPart>(r.ui.root))
        if (r.ui.get<SliderPart>(e) == SliderPart{ActionVariant::SetMusic, SliderPart::Segment, 2, 0})
            r.point(r.centre(e));
    r.frame(Rows::Click);
    EXPECT_EQ(r.sliders().active, ActionVariant::SetMusic);
    EXPECT_EQ(r.music(), 7) << "clicking the committed value sends nothing";
    r.frame(Rows::Up, {down(Key::ArrowRight), down(Key::ArrowRight, true), up(Key::ArrowRight), down(Key::ArrowRight)});
    ASSERT_TRUE(r.sliders().drag);
    EXPECT_EQ(r.sliders().drag->value, 5);
    r.frame(Rows::Up, {down(Key::PageUp)});  // 2 stops on 11
    EXPECT_EQ(r.sliders().drag->value, 7);
    r.frame();
    r.frame();
    r.frame();
    EXPECT_EQ(r.music(), 7) << "0.3 s after the last key";
    r.frame();
    r.frame();
    EXPECT_FALSE(r.sliders().drag);
    ASSERT_TRUE(r.sliders().recent.contains(ActionVariant::SetMusic));
    EXPECT_EQ(r.sliders().recent.at(ActionVariant::SetMusic).first, 7);
    // 7 equals the mixer's start level, so its commit is seen in the table, not the mixer: End.
    r.frame(Rows::Up, {down(Key::End)});
    for (int i = 0; i < 5; ++i) r.frame();
    EXPECT_EQ(r.music(), 10);
}

TEST(DriveSliders, NoKeysOnTheMatchPages) {
    for (const title::Screen page : {title::Screen::Online, title::Screen::Replay}) {
        Rows r(page);
        r.spawn(range(0, 10), 2);
        r.point(r.centre(r.track()));
        r.frame(Rows::Click);
        r.frame(Rows::Up, {down(Key::End)});
        EXPECT_FALSE(r.sliders().drag);
        EXPECT_FALSE(r.sliders().active);
    }
}

}  // namespace
}  // namespace zorv_game::screen::slider
