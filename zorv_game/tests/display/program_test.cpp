// The game window: its title and sizes as SDL reports them, and the ways the loop ends.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>
#include <string>

#include "engine/window_plugin.hpp"
#include "zorv_game/program.hpp"

namespace zorv_game {
namespace {

// ctest runs each test in its own process, side by side: each keeps its own data root.
void fresh_data_root() {
    const auto root = std::filesystem::path(::testing::TempDir()) / ("zorv-program-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
}

struct Seen {
    std::string title;
    int width = 0, height = 0, min_width = 0, min_height = 0;
};

TEST(Window, TitleSizesAndTheQuitActionEndWithSuccess) {
    fresh_data_root();
    engine::App app;
    build(app);
    Seen seen;
    int frames = 0;
    // What the menu's Quit action does: the exit message with a success status.
    app.add_systems(engine::Update, [&](engine::MessageWriter<engine::AppExit> exit) {
        if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
            seen.title = SDL_GetWindowTitle(w);
            SDL_GetWindowSize(w, &seen.width, &seen.height);
            SDL_GetWindowMinimumSize(w, &seen.min_width, &seen.min_height);
        }
        if (++frames == 3) exit.write(engine::AppExit::success());
    });
    EXPECT_EQ(app.run().status, 0);
    EXPECT_EQ(seen.title, "Vantreth / ZORV");
    EXPECT_EQ(seen.width, 1540);
    EXPECT_EQ(seen.height, 980);
    EXPECT_EQ(seen.min_width, 1280);
    EXPECT_EQ(seen.min_height, 800);
    SDL_Quit();
}

TEST(Window, ClosingItEndsWithSuccess) {
    fresh_data_root();
    engine::App app;
    build(app);
    int frames = 0;
    app.add_systems(engine::Update, [&] {
        if (++frames == 2) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_EQ(app.run().status, 0);
    SDL_Quit();
}

// Without a display the window cannot open, and the program says so in its status.
TEST(WindowDeath, NoDisplayIsAFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fresh_data_root();
    EXPECT_EXIT(
        {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            std::exit(run_windowed());
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
}

}  // namespace
}  // namespace zorv_game
