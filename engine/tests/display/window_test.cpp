// What a window that keeps its frame puts on the screen: the parts it is asked to show, the right
// way up and in their colours, and nothing else.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/window.hpp"
#include "engine/window_plugin.hpp"
// Last: Xlib's macros would reach into the engine's headers.
#include <epoxy/gl.h>
#include <epoxy/glx.h>

using namespace engine;

namespace window_show {

constexpr int kW = 160, kH = 120;  // a part of 8 by 8 is worth showing alone

// The window's pixels as the X server holds them, 0xRRGGBB, rows from the top.
std::vector<std::uint32_t> on_screen() {
    Display* display = glXGetCurrentDisplay();
    XSync(display, False);
    XImage* image = XGetImage(display, glXGetCurrentDrawable(), 0, 0, kW, kH, AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    if (!image) return out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    return out;
}

// Fills a rectangle of the window's framebuffer, from its bottom-left corner.
void fill(int x, int y, int w, int h, float r, float g, float b) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

std::uint32_t at(const std::vector<std::uint32_t>& p, int x, int y) { return p[static_cast<std::size_t>(y * kW + x)]; }

// The screen shows black with red at the top left and blue at the bottom right.
void expect_red_and_blue_corners() {
    const std::vector<std::uint32_t> seen = on_screen();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kW * kH));
    EXPECT_EQ(at(seen, 3, 3), 0xff0000u);
    EXPECT_EQ(at(seen, kW - 3, kH - 3), 0x0000ffu);
    EXPECT_EQ(at(seen, kW - 3, 3), 0u);
    EXPECT_EQ(at(seen, 3, kH - 3), 0u);
}

// A window of kW by kH at the left edge, `top` pixels down: away from the centred windows of
// other tests, and from each other's.
auto open_window(int top) {
    window::WindowSettings s;
    s.title = "window show test";
    s.width = kW;
    s.height = kH;
    s.resizable = false;
    s.position = window::WindowPosition{0, top};
    return window::Window::open(s);
}

}  // namespace window_show

TEST(WindowShow, AWindowThatKeepsItsFrameShowsOnlyThePartsAskedForTheRightWayUp) {
    using namespace window_show;
    auto opened = open_window(0);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    window::Window& win = **opened;
    if (!win.keeps_frame()) GTEST_SKIP() << "this window is swapped, not copied";
    XRaiseWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    // The first show gives the framebuffer its size, and with it no frame.
    fill(0, 0, kW, kH, 0, 0, 0);
    EXPECT_FALSE(win.show());

    // Black, red at the top left, blue at the bottom right: rows run from the bottom in GL.
    fill(0, 0, kW, kH, 0, 0, 0);
    fill(0, kH / 2, kW / 2, kH / 2, 1, 0, 0);
    fill(kW / 2, 0, kW / 2, kH / 2, 0, 0, 1);
    EXPECT_TRUE(win.show());
    expect_red_and_blue_corners();
    std::vector<std::uint32_t> seen;

    // Two corners turn green, only the bottom left is shown; twice, as the second show's parts
    // go into the memory the first one's were read from.
    for (const float g : {1.0f, 128.0f / 255.0f}) {
        fill(0, 0, 8, 8, 0, g, 0);
        fill(kW - 8, kH - 8, 8, 8, 0, g, 0);
        const std::array<int, 4> part{0, 0, 8, 8};
        EXPECT_TRUE(win.show(std::span(&part, 1)));
        seen = on_screen();
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(kW * kH));
        const std::uint32_t green = g == 1.0f ? 0x00ff00u : 0x008000u;
        EXPECT_EQ(at(seen, 0, kH - 1), green);
        EXPECT_EQ(at(seen, 7, kH - 8), green);
        EXPECT_EQ(at(seen, 8, kH - 8), 0u);  // beside the part: as it was
        EXPECT_EQ(at(seen, 7, kH - 9), 0u);  // above it
        EXPECT_EQ(at(seen, kW - 1, 0), 0u);  // the top right: not asked for
        EXPECT_EQ(at(seen, 3, 3), 0xff0000u);
    }
    // Shown whole again: the top right too.
    EXPECT_TRUE(win.show());
    seen = on_screen();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kW * kH));
    EXPECT_EQ(at(seen, kW - 1, 0), 0x008000u);
}

TEST(WindowShow, PartsOfAPictureAreShownTheRightWayUp) {
    using namespace window_show;
    auto opened = open_window(kH + 20);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    window::Window& win = **opened;
    if (!win.keeps_frame()) GTEST_SKIP() << "this window is swapped, not copied";
    XRaiseWindow(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    // A picture as the renderer keeps a frame in: its rows from the top.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glDisable(GL_FRAMEBUFFER_SRGB);

    // Red at the top left, blue at the bottom right, in the picture's rows. The first show gives
    // the window its size and, asked for no more than a part, shows the picture whole: the
    // window's first frame is no black one.
    fill(0, 0, kW, kH, 0, 0, 0);
    fill(0, 0, kW / 2, kH / 2, 1, 0, 0);
    fill(kW / 2, kH / 2, kW / 2, kH / 2, 0, 0, 1);
    const std::array<int, 4> corner{0, 0, 8, 8};
    EXPECT_TRUE(win.show(std::span(&corner, 1), framebuffer));
    expect_red_and_blue_corners();
    EXPECT_TRUE(win.show({}, framebuffer));
    expect_red_and_blue_corners();
    std::vector<std::uint32_t> seen;

    // The top left and bottom right corners turn green; only the part at the top left is shown,
    // given from the window's bottom-left corner as the renderer gives its parts.
    fill(0, 0, 8, 8, 0, 1, 0);
    fill(kW - 8, kH - 8, 8, 8, 0, 1, 0);
    const std::array<int, 4> part{0, kH - 8, 8, 8};
    EXPECT_TRUE(win.show(std::span(&part, 1), framebuffer));
    seen = on_screen();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kW * kH));
    EXPECT_EQ(at(seen, 0, 0), 0x00ff00u);
    EXPECT_EQ(at(seen, 7, 7), 0x00ff00u);
    EXPECT_EQ(at(seen, 8, 7), 0xff0000u);  // beside the part: as it was
    EXPECT_EQ(at(seen, 7, 8), 0xff0000u);
    EXPECT_EQ(at(seen, kW - 1, kH - 1), 0x0000ffu);  // not asked for
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

// The window's first frame, as the X server holds it once the runner showed it: the picture
// drawn, not the black of a framebuffer given its size.
TEST(WindowShow, TheRunnersFirstFrameShownHoldsThePictureDrawn) {
    App app;
    window::WindowSettings s;
    s.title = "first frame test";
    s.width = 64;
    s.height = 48;
    s.position = window::WindowPosition{0, 2 * window_show::kH + 40};
    app.add_plugins(DefaultPlugins{WindowPlugin{s, {}}});
    app.world().spawn(ui::Camera{0, true, ui::Color::srgb(0.8f, 0.4f, 0.2f), std::nullopt, 1.0f});
    std::vector<std::uint32_t> seen;
    int frames = 0;
    app.add_systems(Update, [&](MessageWriter<AppExit> exit) {
        if (frames++ == 0) return;
        Display* display = glXGetCurrentDisplay();
        XSync(display, False);
        if (XImage* image = XGetImage(display, glXGetCurrentDrawable(), 0, 0, 64, 48, AllPlanes, ZPixmap)) {
            for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 24}, std::pair{62, 46}})
                seen.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
            XDestroyImage(image);
        }
        exit.write(AppExit::success());
    });
    EXPECT_TRUE(app.run().is_success());
    EXPECT_EQ(seen, (std::vector<std::uint32_t>(3, 0xcc6633u)));
    SDL_Quit();
}
