// The trailer director on the 1/60 s clock: gliding, buttons found, scrolled into view and
// clicked, time-outs, quitting after the encoders, the menus hidden, the diorama filling the
// window, the pinned window, and the arrow.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/assets.hpp"
#include "engine/log.hpp"
#include "platform/special_files.hpp"
#include "match_fixture.hpp"
#include "navigation_resources.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/title/pointer_input.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/trailer/director.hpp"
#include "zorv_game/screen/widgets/trailer_pointer.hpp"

namespace zorv_game::screen::trailer {
namespace {

namespace fs = std::filesystem;
namespace ui = engine::ui;
namespace input = engine::input;
using engine::layout::px;

// A chosen id, so that a test can tell that events carry the window's own id and not a default.
constexpr input::WindowId kWindow = 7;

// The director with a UI of its own and what it sends, frame by frame.
struct DirectorHarness : screen::testing::UiHarness {
    // Recorder writes its clips and cue files here; the folder lives as long as the harness.
    platform::testing::TempFolder folder;
    std::vector<input::WindowEvent> events;
    std::vector<input::MouseWheel> wheels;
    int exits = 0;

    // Builds the same window twice, as the harness's size and as PrimaryWindow's. They agree at a
    // scale of 1.8, where 2560 / 1.8 is about 1422.22 and 1440 / 1.8 is 800.
    explicit DirectorHarness(std::vector<Step> steps) : UiHarness({1422.2223f * kScale, 800.0f * kScale}) {
        // A fixed step in nanoseconds, close to 1/60 s, makes durations into frame counts: 0.5 s
        // is about 30 frames.
        app.insert_resource(engine::TimeStep{engine::Duration{16'666'667}});
        engine::PrimaryWindow window;
        window.state.id = kWindow;
        window.state.scale_factor = kScale;
        window.state.physical_size = {2560, 1440};
        app.insert_resource(std::move(window));
        app.insert_resource(Director{.steps = std::move(steps)});
        app.insert_resource(Recorder{.folder = folder.path, .clips = {}, .current = nullptr, .waiting = {}});
        app.init_resource<title::Screen>();
        app.init_resource<State>();
        app.init_resource<engine::capture::Screenshots>();
        app.add_message<input::WindowEvent>();
        app.add_message<input::MouseWheel>();
        app.add_message<input::MouseButtonInput>();
        app.add_message<engine::capture::Captured>();
        // The schedules give the order within a frame: captures are piped first, then the director
        // acts, then its messages are read, and last the recorder asks for the next frame. An
        // encoder that ends in First is therefore already gone when the director looks in
        // PreUpdate.
        app.add_systems(engine::First, pipe_captures);
        app.add_systems(engine::PreUpdate, direct);
        // Collects in Update what the director sent in PreUpdate of the same frame. The lambda
        // holds `this`, so the harness must stay where it was constructed.
        app.add_systems(engine::Update, [this](engine::MessageReader<input::WindowEvent> e,
                                               engine::MessageReader<input::MouseWheel> w,
                                               engine::MessageReader<engine::AppExit> exit) {
            for (const auto& m : e.read()) events.push_back(m);
            for (const auto& m : w.read()) wheels.push_back(m);
            exits += static_cast<int>(exit.read().size());
        });
        app.add_systems(engine::Last, record);
        // POINTER is shared by the whole process, so a position left by an earlier test would
        // otherwise show up in this one.
        const std::lock_guard guard(POINTER.lock);
        POINTER.at.reset();
    }
    // Leaves no published pointer behind for tests that run later without this harness.
    ~DirectorHarness() {
        const std::lock_guard guard(POINTER.lock);
        POINTER.at.reset();
    }
    const Director& director() { return world().resource<Director>(); }
    // Frames until the step at `index` is done, at most `limit`.
    int frames_until_done(std::size_t index, int limit) {
        // Counts the updates made by this call, the finishing one included. A step that was
        // already done still costs one update and gives 1.
        for (int n = 1; n <= limit; ++n) {
            app.update();
            if (director().next > index) return n;
        }
        // A step that never ended gives -1, which fails the exact and the at-least comparisons.
        return -1;
    }
    template <class E>
    int count() const {
        int n = 0;
        for (const auto& e : events) n += std::holds_alternative<E>(e) ? 1 : 0;
        return n;
    }
};

TEST(TrailerDirector, StepsCompleteOnTheManualClock) {
    {
        // A pointer step to where the pointer already is moves nothing, and takes 0.32 s.
        DirectorHarness h({step::Pointer{0, 0}});
        // 0.32 s at 60 frames a second is 19.2 frames, so the step ends on the 20th.
        EXPECT_EQ(h.frames_until_done(0, 100), 20);
        EXPECT_EQ(h.count<input::CursorMoved>(), 0);
        EXPECT_EQ(pointer(), std::nullopt);
    }
    struct Case {
        Step step;
        // A range, because adding up the rounded frame time may pass the limit one frame sooner or
        // later.
        int at_least, at_most;
        const char* warning;
    };
    // No button exists in this harness, so the button steps run to their time-outs: 150 frames is
    // 2.5 s for MaybeClick, and 900 frames is 15 s for Click and Hover. Conditions that already
    // hold end their step on the first frame, whatever the limit.
    const Case cases[] = {
        {step::Wait{0.5f}, 30, 31, nullptr},
        {step::MaybeClick{"Quit"}, 150, 152, "trailer: no button Quit"},
        {step::Click{"Quit"}, 900, 902, "trailer: no button Quit"},
        {step::Hover{"Quit"}, 900, 902, "trailer: no button Quit"},
        {step::UntilScreen{"Hangar", 1.0f}, 60, 62, "trailer: timed out on UntilScreen(\"Hangar\", 1)"},
        {step::UntilScreen{"Title", 1.0f}, 1, 1, nullptr},
        {step::UntilPhase{"Deploy", 600.0f}, 1, 1, nullptr},
    };
    for (const auto& c : cases) {
        engine::log::Capture logged;
        // The long wait behind the tested step keeps the script from running out while the frames
        // are counted.
        DirectorHarness h({c.step, step::Wait{100}});
        const int frames = h.frames_until_done(0, 1000);
        EXPECT_GE(frames, c.at_least) << debug_text(c.step);
        EXPECT_LE(frames, c.at_most) << debug_text(c.step);
        if (c.warning) {
            EXPECT_TRUE(logged.contains(c.warning)) << c.warning;
        }
        // The done line is logged for a step that timed out as well, after its warning.
        EXPECT_TRUE(logged.contains("trailer: done " + debug_text(c.step)));
    }
}

TEST(TrailerDirector, AGlidePublishesThePointerAndButtonsAndWheelsGoOutAsInput) {
    DirectorHarness h({step::Pointer{100, 50}, step::Scroll{2}, step::Button{input::ButtonState::Pressed}});
    // The glide starts on its first frame: one move is sent and the pointer is published at once.
    h.app.update();
    ASSERT_TRUE(pointer());
    EXPECT_EQ(h.count<input::CursorMoved>(), 1);
    // One frame has been spent above, and 1 + 19 makes the 20 frames of a glide.
    EXPECT_EQ(h.frames_until_done(0, 100), 19);
    EXPECT_EQ(h.director().pointer_at, (Vec2{100, 50}));
    // The published pointer is in physical px, while the director keeps its own in logical px.
    EXPECT_EQ(pointer(), (Vec2{100 * kScale, 50 * kScale}));
    const auto& last = std::get<input::CursorMoved>(h.events.back());
    EXPECT_EQ(last.window, kWindow);
    EXPECT_EQ(last.logical, (Vec2{100, 50}));
    h.events.clear();
    // Two frames are enough for the scroll and the button press, which take no time of their own.
    h.app.update();
    h.app.update();
    ASSERT_EQ(h.wheels.size(), 1u);
    EXPECT_EQ(h.wheels[0].y, -2.0f);  // positive lines scroll down
    ASSERT_EQ(h.events.size(), 2u);
    // A wheel turn goes out twice, as a MouseWheel message and inside a WindowEvent, so readers of
    // either see it.
    EXPECT_TRUE(std::holds_alternative<input::MouseWheel>(h.events[0]));
    EXPECT_EQ(std::get<input::MouseButtonInput>(h.events[1]).state, input::ButtonState::Pressed);
    // One past the last of the three steps: the script is finished.
    EXPECT_EQ(h.director().next, 3u);
}

// A menu column 300 px high holding a button 900 px down (or, when it can never come into view,
// placed past the column's content), with the game's own wheel scrolling and pointer input: the click must
// reach the button's action through them.
struct BelowTheFold {
    DirectorHarness h;
    // Only its `online` part moves into the app; the rest stays here for as long as the fixture
    // lives.
    online::Online::ForTests session = online::Online::for_tests();
    engine::Entity button{};

    BelowTheFold(std::vector<Step> steps, bool reachable) : h(std::move(steps)) {
        auto& w = h.world();
        w.insert_resource(ui::UiViewport{{2560, 1440}, kScale});
        w.insert_resource(testing::showing(rules::Match::make()));
        testing::insert_pointer_input_resources(h.app, std::move(session.online));
        w.init_resource<scroll::MenuScrolled>();
        // Chained, so a click is handled before the menus scroll within a frame.
        h.app.add_systems(engine::Update, engine::chain(pointer_input, scroll::scroll_menus));
        button = h.build([&](engine::ChildSpawner& root) {
            ui::Node frame;
            frame.width = px(300);
            frame.height = px(300);
            engine::Entity made{};
            root.spawn(frame).with_children([&](engine::ChildSpawner& inside) {
                scroll::scroll_column(inside, 0, ui::Node{}, ui::Node{}, [&](engine::ChildSpawner& content) {
                    ui::Node gap;
                    // With the 900 px gap and the 40 px button the content is at least 940 px high
                    // in a 300 px frame, so the column must scroll. With a gap of 10 there is next
                    // to nothing to scroll.
                    gap.height = px(reachable ? 900 : 10);
                    // Without this the layout could squeeze the gap to fit the frame, and the
                    // button would be in view from the start.
                    gap.shrink = 0;
                    content.spawn(gap);
                    ui::Node node;
                    node.width = px(100);
                    node.height = px(40);
                    node.shrink = 0;
                    if (!reachable) {  // placed beyond what the column can scroll to
                        // An absolute node takes no room in the column's flow, so the button lies
                        // 900 px down without making the content longer.
                        node.position = engine::layout::PositionType::Absolute;
                        node.inset.top = px(900);
                    }
                    // The director finds the button by its action: "ToggleMenu" in the steps names
                    // this one.
                    made = content.spawn(node, Button{}, Action::ToggleMenu()).id();
                });
            });
            return made;
        });
    }
    bool menu_open() { return h.world().resource<State>().menu_open; }
};

TEST(TrailerDirector, AButtonBelowTheFoldIsScrolledIntoViewThenClickedOnce) {
    BelowTheFold f({step::Click{"ToggleMenu"}, step::Wait{100}}, true);
    DirectorHarness& h = f.h;
    int turns = 0;
    // Runs until the director has settled on a target, which it does only once the button is in
    // view; the cap of 100 keeps a failure from looping forever.
    for (int frame = 0; frame < 100 && !h.director().target; ++frame) {
        h.app.update();
        turns = static_cast<int>(h.wheels.size());
        if (!h.wheels.empty() && !h.director().target) {
            // Held 40 px inside the column's clip while it turns.
            const auto& clip = h.world().get<ui::CalculatedClip>(f.button)->clip;
            // The clip is in physical px, so the director's logical pointer is scaled up before
            // comparing. The wheel scrolls what lies under the pointer, which is why it must be
            // inside the clip.
            EXPECT_NEAR(h.director().pointer_at.y * kScale, clip.max_y - 40.0f, 0.01f) << turns;
        }
    }
    ASSERT_TRUE(h.director().target);
    EXPECT_GT(turns, 3);
    for (const auto& w : h.wheels) EXPECT_EQ(w.y, -1.0f);  // one line down a frame
    EXPECT_GT(h.world().resource<scroll::MenuScrolled>().offsets[0], 0.0f);  // the menus' own scrolling moved it
    // The centre is now 24 px inside the clip.
    const auto& global = h.world().get<ui::UiGlobalTransform>(f.button)->value;
    const auto& clip = h.world().get<ui::CalculatedClip>(f.button)->clip;
    EXPECT_LE(global.ty, clip.max_y - 24.0f);
    // The transform is physical and the target logical. The comparison below is exact, so
    // multiplying by the inverse matters: a plain division could round differently.
    const Vec2 centre{global.tx * (1.0f / kScale), global.ty * (1.0f / kScale)};
    EXPECT_EQ(*h.director().target, centre);
    // Scrolling alone must not press anything.
    EXPECT_FALSE(f.menu_open());
    // Drops the moves and wheel turns so far, so the count below covers the click alone.
    h.events.clear();
    EXPECT_EQ(h.frames_until_done(0, 100), 20);  // glides and clicks 0.32 s after the target is known
    // One press and one release, the release last.
    EXPECT_EQ(h.count<input::MouseButtonInput>(), 2);
    EXPECT_EQ(std::get<input::MouseButtonInput>(h.events.back()).state, input::ButtonState::Released);
    EXPECT_EQ(h.director().pointer_at, centre);
    // Gives the game's input a few frames to act on the release, and a wrong second click time to
    // show.
    for (int n = 0; n < 5; ++n) h.app.update();
    EXPECT_TRUE(f.menu_open());  // the action ran exactly once: a second run would close it again
}

TEST(TrailerDirector, AButtonTheColumnCannotBringIntoViewEndsTheStep) {
    engine::log::Capture logged;
    BelowTheFold f({step::Click{"ToggleMenu"}, step::Wait{100}}, false);
    // The button exists but scrolling cannot help, so the step gives up within 3 frames and does
    // not wait out the 15 s of a missing button. The warning is the same.
    EXPECT_LE(f.h.frames_until_done(0, 100), 3);
    EXPECT_TRUE(logged.contains("trailer: no button ToggleMenu"));
    EXPECT_FALSE(f.menu_open());
}

// An `ffmpeg` that takes its input and ends with it.
void draining_encoder(const fs::path& bin) {
    // The script names /bin/cat in full because PATH will hold nothing but this folder.
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\n/bin/cat > /dev/null\n";
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
}

TEST(TrailerDirector, QuitWaitsUntilTheLastClipHasItsFramesAndItsEncoderHasEnded) {
    platform::testing::TempFolder bin;
    draining_encoder(bin.path);
    // Copied into a string, since setenv may invalidate the pointer getenv returned.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.path.c_str(), 1);
    DirectorHarness h({step::Record{"x"}, step::Quit{}});
    h.app.update();  // record: one frame asked
    // Nothing in this app answers screenshot requests, so the frame stays outstanding until the
    // test writes it, and Quit has to wait.
    for (int n = 0; n < 5; ++n) h.app.update();  // the capture is still on its way
    EXPECT_EQ(h.exits, 0);
    const auto& waiting = h.world().resource<Recorder>().waiting;
    ASSERT_FALSE(waiting.empty());
    // The id must be the one the recorder is waiting for, or the frame would not be matched to its
    // clip. Two by two pixels of four bytes make the 16.
    engine::capture::Captured shot{.id = waiting.front().first, .width = 2, .height = 2,
                                   .format = engine::capture::PixelFormat::Rgba8, .pixels = std::vector<std::uint8_t>(16, 1)};
    h.world().resource_mut<engine::Messages<engine::capture::Captured>>()->write(std::move(shot));
    // One update does it all: the frame is piped and the clip closed in First, the director sees
    // nothing encoding in PreUpdate and quits, and the exit is counted in Update.
    h.app.update();
    EXPECT_EQ(h.exits, 1);
    EXPECT_EQ(h.app.should_exit(), engine::AppExit::success());
    EXPECT_FALSE(h.world().resource<Recorder>().encoding());
    ::setenv("PATH", old_path.c_str(), 1);
}

TEST(TrailerScene, MenusStayHiddenAcrossRebuildsAndShowOnceAfter) {
    DirectorHarness h({});
    // Runs in Last, after a page spawned or changed during the frame, so a rebuilt menu is hidden
    // before the frame ends.
    h.app.add_systems(engine::Last, hide_menus);
    // As the pages spawn them: most without a visibility of their own.
    const auto spawn_menus = [&] {
        return std::array{h.world().spawn(ui::Node{}, title::MenuFront{}),
                          h.world().spawn(ui::Node{}, ui::Visibility::Inherited, title::PageTitle{}),
                          h.world().spawn(ui::Node{}, online::LinkIndicator{})};
    };
    // Carries none of the menu markers, so it must stay visible throughout.
    const auto other = h.world().spawn(ui::Node{}, ui::Visibility::Visible);
    auto menus = spawn_menus();
    h.world().resource_mut<Director>()->menus_hidden = true;
    h.app.update();
    for (const auto e : menus) EXPECT_EQ(*h.world().get<ui::Visibility>(e), ui::Visibility::Hidden);
    // The new entities have never been hidden, so hiding only at the moment the flag turns on
    // would miss them.
    for (const auto e : menus) h.world().despawn(e);
    menus = spawn_menus();  // the page is rebuilt
    h.app.update();
    for (const auto e : menus) EXPECT_EQ(*h.world().get<ui::Visibility>(e), ui::Visibility::Hidden);
    h.world().resource_mut<Director>()->menus_hidden = false;
    h.app.update();
    // The menus return to Inherited, and not to a forced Visible, so they follow their parents
    // again.
    for (const auto e : menus) EXPECT_EQ(*h.world().get<ui::Visibility>(e), ui::Visibility::Inherited);
    // Once: a later change of the page's own stays.
    *h.world().get_mut<ui::Visibility>(menus[0]) = ui::Visibility::Hidden;
    // Were Inherited written on every frame with the flag off, the page could never hide its own
    // menu.
    h.app.update();
    EXPECT_EQ(*h.world().get<ui::Visibility>(menus[0]), ui::Visibility::Hidden);
    EXPECT_EQ(*h.world().get<ui::Visibility>(other), ui::Visibility::Visible);
}

TEST(TrailerScene, TheDioramaFillsTheWindowOverTheFit) {
    const float w = 1422.2223f, h = 800.0f;
    // The width allows 1336.9 / 760, about 1.76, and the height 752 / 519.4, about 1.45, so the
    // height decides for this window.
    const float a = 0.94f * w / (42.0f * 16 + 88), b = 0.94f * h / (22.0f * 16 + 75.4f + 58 + 34);
    EXPECT_EQ(filling_scale(w, h, 16), std::min(a, b));
    // A width that is not a number is ignored. The order of arguments matters for this:
    // std::min(NaN, b) gives NaN, while std::min(b, NaN) gives b.
    EXPECT_EQ(filling_scale(NAN, h, 16), b);

    DirectorHarness harness({});
    // The fit writes its own transform on every frame, so fill_diorama must come after it and
    // write again each time, or the fit would win.
    harness.app.add_systems(engine::Update, engine::chain(
        [](engine::Query<ui::UiTransform&> boards) {  // stands for the fit, earlier in the frame
            for (auto t : boards) t.write() = ui::UiTransform{.translation = {5, 5}, .rotation = 0, .scale = {0.3f, 0.3f}};
        },
        fill_diorama));
    const auto board = harness.world().spawn(title::Diorama{8, 8}, ui::UiTransform{});
    harness.app.update();
    EXPECT_EQ(harness.world().get<ui::UiTransform>(board)->scale.x, 0.3f);  // menus shown: the fit stands
    harness.world().resource_mut<Director>()->menus_hidden = true;
    harness.app.update();
    const auto& t = *harness.world().get<ui::UiTransform>(board);
    // The 16 is the 8 + 8 of the Diorama spawned above, and the window goes in as logical px.
    EXPECT_FLOAT_EQ(t.scale.x, filling_scale(2560 / kScale, 1440 / kScale, 16));
    EXPECT_EQ(t.scale.x, t.scale.y);
    // The fit's translation of (5, 5) is replaced, not added to.
    EXPECT_EQ(t.translation, (Vec2{0, -20}));
}

TEST(TrailerScene, TheWindowIsPinnedOnceAndLeftAlone) {
    engine::App app;
    app.insert_resource(engine::PrimaryWindow{});
    std::vector<bool> changed;
    // Chained behind size_window, so it sees in the same frame whether the window was written.
    app.add_systems(engine::First, engine::chain(size_window, [&](engine::Res<engine::PrimaryWindow> w) {
        changed.push_back(w.is_changed());
    }));
    app.update();
    const auto& s = app.world().resource<engine::PrimaryWindow>().settings;
    EXPECT_EQ(s.scale_factor_override, kScale);
    EXPECT_EQ(s.width, 2560u);
    EXPECT_EQ(s.height, 1440u);
    EXPECT_EQ(s.position, (engine::window::WindowPosition{0, 0}));
    app.update();
    app.update();
    // A size_window that wrote the same values on every frame would give true three times, and
    // everything that reacts to window changes would run each frame.
    EXPECT_EQ(changed, (std::vector<bool>{true, false, false}));
}

TEST(TrailerArrow, ImageFollowsTheMapAndTheArrowShowsOnlyAfterAGlide) {
    const engine::Image image = arrow_image();
    ASSERT_EQ(image.width, 11u);
    ASSERT_EQ(image.height, 17u);
    const std::pair<char, std::array<std::uint8_t, 4>> colours[] = {
        {'X', {16, 14, 24, 255}}, {'o', {250, 246, 232, 255}}, {'.', {0, 0, 0, 0}}};
    for (std::size_t y = 0; y < 17; ++y)
        for (std::size_t x = 0; x < 11; ++x)
            for (const auto& [c, rgba] : colours)
                if (kArrow[y][x] == c) {
                    // Four bytes a pixel, row by row: the pixel at x 2, y 1 starts at byte (11 +
                    // 2) * 4 = 52.
                    for (std::size_t k = 0; k < 4; ++k) ASSERT_EQ(image.rgba[(y * 11 + x) * 4 + k], rgba[k]) << x << "," << y;
                }

    DirectorHarness h({step::Wait{0.1f}, step::Pointer{30, 40}, step::Wait{1}});
    h.app.add_systems(engine::Startup, spawn_pointer);
    h.app.add_systems(engine::Last, draw_pointer);
    // Copies the components out, so the values stay good after later updates. With no arrow it
    // records a failure and returns defaults, letting the test run on.
    const auto arrow = [&] {
        for (const auto [e, node, z, v] : engine::query<engine::Entity, const ui::Node&, const ui::GlobalZIndex&,
                                                        const ui::Visibility&, engine::With<DrawnPointer>>(h.world()))
            return std::tuple{node, z, v};
        ADD_FAILURE() << "no arrow";
        return std::tuple{ui::Node{}, ui::GlobalZIndex{}, ui::Visibility{}};
    };
    h.frames_until_done(0, 100);
    EXPECT_EQ(std::get<2>(arrow()), ui::Visibility::Hidden);  // waits only: never shown
    // The highest z index there is, so no other interface is drawn above the arrow.
    EXPECT_EQ(std::get<1>(arrow()).value, INT32_MAX);
    h.frames_until_done(1, 100);
    // The script is on its last wait now: the arrow stays shown after the glide is over.
    h.app.update();
    const auto [node, z, visibility] = arrow();
    EXPECT_EQ(visibility, ui::Visibility::Inherited);
    // The arrow's top left corner sits on the pointer, in logical px.
    EXPECT_EQ(node.inset.left, px(30));
    EXPECT_EQ(node.inset.top, px(40));
    // The 11 by 17 image is drawn at twice its size.
    EXPECT_EQ(node.width, px(22));
    EXPECT_EQ(node.height, px(34));
}

}  // namespace
}  // namespace zorv_game::screen::trailer
