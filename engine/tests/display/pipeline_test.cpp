// Nodes on entities, through the UI layer, into pixels: a scene camera drawing into an image
// and a full-window node showing it through a custom material.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/assets.hpp"
#include "engine/window_plugin.hpp"

using namespace engine;
using engine::layout::percent;
using engine::layout::px;

TEST(Pipeline, SceneCameraImageShownThroughAMaterial) {
    window::WindowSettings s;
    s.title = "pipeline test";
    s.width = 40;
    s.height = 30;
    s.visible = false;
    auto win = window::Window::open(s);
    ASSERT_TRUE(win.has_value()) << win.error();

    App app;
    app.add_plugins(DefaultPlugins{WindowPlugin{s, {}}});
    World& w = app.world();
    auto& images = w.resource_mut<Assets<Image>>().get();
    auto& settings = w.resource_mut<render::ImageSettingsTable>().get();
    const auto frame = render::add_render_target(images, settings, 40, 30);
    const std::uint32_t material = w.resource_mut<ui::MaterialShaders>()->add(R"(#version 330 core
in vec2 uv;
uniform sampler2D first;
uniform sampler2D second;
uniform float value;
out vec4 color;
void main() {
    ivec2 size = textureSize(first, 0);
    vec4 c = texelFetch(first, min(ivec2(floor(uv * vec2(size))), size - 1), 0);
    color = vec4(c.g, c.r, c.b, c.a) * value;  // swaps red and green
}
)");

    const Entity scene_camera = w.spawn(ui::Camera{0, true, ui::Color::srgb(1, 0, 0), frame, 1.0f});
    w.spawn(ui::Camera{1, true, ui::Color::srgb(0, 0, 1), std::nullopt, 1.0f});
    ui::Node full;
    full.width = percent(100);
    full.height = percent(100);
    // The scene: red everywhere, a white square in the corner.
    const Entity scene = w.spawn(full, ui::UiTargetCamera{scene_camera});
    const Entity square = w.spawn(ui::Node{}, ui::BackgroundColor{ui::kWhite});
    w.get_mut<ui::Node>(square)->width = px(10);
    w.get_mut<ui::Node>(square)->height = px(10);
    w.add_child(scene, square);
    // The window: the scene through the material.
    w.spawn(full, ui::MaterialNode{material, frame, frame, 1.0f});

    app.update();
    auto renderer = std::make_unique<render::Renderer>(*w.resource<ui::TextFonts>().fonts);
    std::size_t compiled = 0;
    draw_frame(w, *renderer, {40, 30}, compiled);
    EXPECT_EQ(compiled, 1u);
    const auto pixels = renderer->read_pixels(std::nullopt);
    renderer.reset();  // its GL objects go before the context
    auto at = [&](int x, int y) { return &pixels[static_cast<std::size_t>(y * 40 + x) * 4]; };
    EXPECT_EQ(at(20, 20)[0], 0);    // red became green
    EXPECT_EQ(at(20, 20)[1], 255);
    EXPECT_EQ(at(2, 2)[0], 255);    // white stays white
    EXPECT_EQ(at(2, 2)[2], 255);

    // The clipboard carries text while the video system runs.
    const Clipboard clipboard;
    EXPECT_TRUE(clipboard.set_text("JOIN 4F7Q"));
    EXPECT_EQ(clipboard.text(), "JOIN 4F7Q");
    win->reset();
    SDL_Quit();
}
