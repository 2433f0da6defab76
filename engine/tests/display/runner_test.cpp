// The reactive runner with a real window.

#include "engine/window_plugin.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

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

TEST(Runner, WakesWithoutEventsAndEndsOnTheExitMessageWithItsStatus) {
    App app;
    app.add_plugins(DefaultPlugins{WindowPlugin{small_window(), {}}});
    int frames = 0;
    app.add_systems(Update, [&](MessageWriter<AppExit> exit) {
        if (++frames == 4) exit.write(AppExit::error(3));
    });
    const auto start = std::chrono::steady_clock::now();
    const AppExit result = app.run();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(frames, 4);
    // Four frames need at most four waits of 1/30 s, with room for a slow machine.
    EXPECT_LT(took, std::chrono::seconds(2));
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
