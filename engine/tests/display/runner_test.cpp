// The reactive runner with a real window.

#include "engine/window_plugin.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace engine;

namespace {

window::WindowSettings small_window() {
    window::WindowSettings s;
    s.title = "runner test";
    s.width = 64;
    s.height = 48;
    s.min_width = 32;
    s.min_height = 24;
    return s;
}

}  // namespace

TEST(Runner, WaitsWhatIsLeftOfTheIntervalSinceTheLastWasDueAndEndsOnTheExitMessage) {
    using namespace std::chrono_literals;
    App app;
    // A wait of its own, so the test sees the runner take it from the pacing.
    app.add_plugins(DefaultPlugins{WindowPlugin{small_window(), window::FramePacing{20'500'000ns, 20'500'000ns}}});
    // The runner's clock moves only by the work each frame reports.
    std::chrono::nanoseconds clock{1'000'000'000};
    app.insert_resource(window::FrameClock{[&clock] { return clock; }});
    const std::chrono::nanoseconds work[] = {5ms, 25ms, 20'500'000ns, 0ns, 20'499'999ns, 1ms};
    std::vector<std::chrono::milliseconds> timeouts;
    app.add_systems(Update, [&](MessageWriter<AppExit> exit, Res<FrameWait> wait) {
        clock += work[timeouts.size()];
        timeouts.push_back(wait->timeout);
        if (timeouts.size() == std::size(work)) exit.write(AppExit::error(3));
    });
    const AppExit result = app.run();
    EXPECT_EQ(result.status, 3);
    // The first frame does not wait; a frame that took the whole interval or longer is not
    // followed by a wait; otherwise the loop sleeps what is left, in whole milliseconds down.
    // The late second and third frames were due 20.5 ms apart, the fourth 4.5 ms before it
    // woke: it leaves 16 ms of its interval.
    EXPECT_EQ(timeouts, (std::vector<std::chrono::milliseconds>{0ms, 15ms, 0ms, 0ms, 16ms, 0ms}));
    SDL_Quit();
}

TEST(Runner, ClosingTheWindowEndsTheLoopWithSuccess) {
    App app;
    app.add_plugins(DefaultPlugins{WindowPlugin{small_window(), {}}});
    int frames = 0;
    bool saw_close = false;
    app.add_systems(Update, [&](MessageReader<input::WindowEvent> events) {
        for (const auto& e : events.read())
            if (std::holds_alternative<input::WindowCloseRequested>(e)) saw_close = true;
        if (++frames == 2) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_TRUE(app.run().is_success());
    EXPECT_TRUE(saw_close);
    EXPECT_EQ(frames, 3);
    SDL_Quit();
}

TEST(Runner, ReadsItsPacingEveryFrameAndDeliversScreenshotsAsMessages) {
    using namespace std::chrono_literals;
    App app;
    app.add_plugins(DefaultPlugins{WindowPlugin{small_window(), {}}});
    // A clock that stands still: every frame may wait its whole interval.
    app.insert_resource(window::FrameClock{[] { return std::chrono::nanoseconds{0}; }});
    std::vector<std::chrono::milliseconds> timeouts;
    std::vector<capture::Captured> shots;
    std::uint64_t asked = 0;
    int frames = 0;
    app.add_systems(Update, [&](Commands commands, Res<FrameWait> wait, ResMut<capture::Screenshots> screenshots,
                                MessageReader<capture::Captured> captured, MessageWriter<AppExit> exit) {
        timeouts.push_back(wait->timeout);
        // A plugin added later replaces the pacing; the next frame waits by it.
        if (frames == 1) commands.insert_resource(window::FramePacing{3ms, 3ms});
        if (frames == 2) asked = screenshots.write().request();
        for (const auto& shot : captured.read()) shots.push_back(shot);
        if (++frames == 40 || !shots.empty()) exit.write(AppExit::success());
    });
    EXPECT_TRUE(app.run().is_success());
    ASSERT_GE(timeouts.size(), 3u);
    EXPECT_TRUE(timeouts[1] == 16ms || timeouts[1] == 33ms) << timeouts[1].count();
    EXPECT_EQ(timeouts[2], 3ms);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].id, asked);
    EXPECT_EQ(shots[0].width, 64u);
    EXPECT_EQ(shots[0].height, 48u);
    EXPECT_EQ(shots[0].pixels.size(), 64u * 48u * 4u);
    SDL_Quit();
}

TEST(Runner, AppliesTheWindowSettingsASystemChanges) {
    App app;
    app.add_plugins(DefaultPlugins{WindowPlugin{small_window(), {}}});
    int frames = 0;
    int width = 0, height = 0;
    app.add_systems(Update, [&](ResMut<PrimaryWindow> primary, MessageWriter<AppExit> exit) {
        if (frames == 0) {
            primary.write().settings.width = 100;
            primary.write().settings.height = 60;
            primary.write().settings.position = window::WindowPosition{0, 0};
        }
        if (++frames == 3) {
            SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &width, &height);
            exit.write(AppExit::success());
        }
    });
    EXPECT_TRUE(app.run().is_success());
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 60);
    SDL_Quit();
}

TEST(Runner, AFixedFrameKeepsItsSizeInAnyWindowAndMapsThePointerBack) {
    window::WindowSettings s = small_window();
    s.width = 96;
    s.height = 64;
    s.scale_factor_override = 2.0f;  // the window itself is 48 by 32
    s.fixed_frame = true;
    App app;
    app.add_plugins(DefaultPlugins{WindowPlugin{s, {}}});
    int frames = 0;
    std::vector<ui::Vec2> sizes;
    std::vector<ui::Vec2> cursor;
    std::vector<capture::Captured> shots;
    app.add_systems(Update, [&](Res<PrimaryWindow> primary, ResMut<capture::Screenshots> screenshots,
                                MessageReader<input::WindowEvent> events, MessageReader<capture::Captured> captured,
                                MessageWriter<AppExit> exit) {
        sizes.push_back(primary->state.physical_size);
        for (const auto& e : events.read())
            if (const auto* moved = std::get_if<input::CursorMoved>(&e)) cursor.push_back(moved->logical);
        for (const auto& shot : captured.read()) shots.push_back(shot);
        if (frames == 0) {
            // A window system that gives the window another shape: the frame is shown 48 by 32,
            // 8 px in from the left.
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 64, 32);
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = 32;
            motion.motion.y = 16;
            SDL_PushEvent(&motion);
            screenshots.write().request();
        }
        if (++frames == 40 || (!shots.empty() && !cursor.empty())) exit.write(AppExit::success());
    });
    EXPECT_TRUE(app.run().is_success());
    for (const auto& size : sizes) EXPECT_EQ(size, (ui::Vec2{96, 64}));
    // The frame's logical pixels: 96 x 64 at scale 2 (the window system may add moves of its own).
    EXPECT_NE(std::find(cursor.begin(), cursor.end(), ui::Vec2{24, 16}), cursor.end()) << cursor.size();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].width, 96u);
    EXPECT_EQ(shots[0].height, 64u);
    SDL_Quit();
}
