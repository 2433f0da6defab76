/*
 * Checks the pixelated transition between two scene pictures, from its arithmetic up to the
 * systems that run it. The pure functions come first: block size and texel choice for a given
 * progress, then the material as time advances. The later tests run systems in an engine app and
 * share the SceneFrames resource, which holds the two frames, the index of the current one and the
 * material being shown. A test changes that resource, updates the app and looks at the result:
 * digitize passes it on to the camera and the material node, and fit_frames decides from it which
 * frames need the size of the window.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"

namespace zorv_game::screen::digitize {
namespace {

namespace ui = engine::ui;

TEST(DigitizeBlocks, GrowToATwentiethOfTheShortSideAndVanishAtRest) {
    // Both ends must be exactly zero, while the middle reaches 980 / 20 = 49.
    EXPECT_EQ(block_size(0.0f, 1540.0f, 980.0f), 0.0f);
    EXPECT_EQ(block_size(1.0f, 1540.0f, 980.0f), 0.0f);
    EXPECT_FLOAT_EQ(block_size(0.5f, 1540.0f, 980.0f), 49.0f);
    EXPECT_LT(block_size(0.02f, 1540.0f, 499.0f), 1.0f) << "no pixelation in the first step of a small frame";
    EXPECT_LT(block_size(0.98f, 1540.0f, 499.0f), 1.0f);
    // Unpixelated, the texel is the one under the coordinate; a block past the edge takes the last.
    EXPECT_EQ(texel_for(0.5f, 0.5f, 1.0f, 100.0f, 60.0f), (Texel{50, 30}));
    // The short side of 60 gives blocks of 60 / 20 = 3 texels. The first covers 0 to 2 with its
    // centre at 1.5, which falls in texel 1.
    EXPECT_EQ(texel_for(0.0f, 0.0f, 0.5f, 100.0f, 60.0f), (Texel{1, 1})) << "block 3: the centre of the first";
    // Column 99 lies in a block whose centre (100.5) is past the edge; row 59 in one centred at 58.5.
    EXPECT_EQ(texel_for(0.999f, 0.999f, 0.5f, 100.0f, 60.0f), (Texel{99, 58}));
}

TEST(DigitizeTransition, StepsWithTheClockAndRestartsFromTheShownPicture) {
    const ui::ImageId a{1}, b{2}, c{3};
    // At rest on a: the material has finished going from b to a. Asking for b must make a the
    // start and b the end, and 0.1 s already moves the progress by 0.2.
    Digitize material{b, a, 1.0f};
    advance(material, b, 0.1f);
    EXPECT_EQ(material, (Digitize{a, b, 0.2f})) << "the first frame already moves";
    // The call above counts as the first frame. Five steps of 0.1 s at 0.2 each bring the progress
    // to 1.
    int frames = 1;
    while (material.progress < 1.0f) {
        advance(material, b, 0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 5) << "half a second";
    // A third picture is requested while a to b is at 0.4. The new transition starts at b, the
    // picture being headed for, and the old progress is dropped: 0.05 s gives 0.1, not 0.5.
    material = {a, b, 0.4f};
    advance(material, c, 0.05f);
    EXPECT_EQ(material.from_frame, b) << "from the picture that was shown";
    EXPECT_EQ(material.to_frame, c);
    EXPECT_FLOAT_EQ(material.progress, 0.1f);
}

TEST(DigitizeTransition, AtRestTheNodeIsNotTouched) {
    engine::App app;
    SceneFrames frames;
    frames.frames = {ui::ImageId{1}, ui::ImageId{2}};
    // Finished on frames[0], which is also the current frame, and the node spawned below holds the
    // same values. The system therefore has nothing to change.
    frames.material = {frames.frames[1], frames.frames[0], 1.0f};
    frames.shader = 4;
    app.insert_resource(std::move(frames));
    app.add_systems(engine::Update, digitize);
    auto& world = app.world();
    const engine::Entity camera = world.spawn(ui::Camera{}, SceneCamera{});
    const engine::Entity node = world.spawn(ui::MaterialNode{4, ui::ImageId{2}, ui::ImageId{1}, 1.0f});
    // The tick in the component's storage shows whether the node was written at all, which
    // comparing values could not: writing equal values would still mark it as changed.
    const auto tick = [&] {
        auto* store = world.find_storage<ui::MaterialNode>();
        return store->ticks_at(store->find(node)).changed;
    };
    const auto spawned = tick();
    app.update();
    EXPECT_EQ(tick(), spawned);
    EXPECT_EQ(world.get<ui::Camera>(camera)->target, ui::ImageId{1}) << "the camera draws into the current frame";

    // Making the other frame current starts a transition: the node now goes from image 1 to image
    // 2, and the camera moves to image 2.
    world.resource_mut<SceneFrames>()->current = 1;
    app.update();
    const auto& moving = *world.get<ui::MaterialNode>(node);
    EXPECT_EQ(moving.first, ui::ImageId{1});
    EXPECT_EQ(moving.second, ui::ImageId{2});
    EXPECT_EQ(world.get<ui::Camera>(camera)->target, ui::ImageId{2});
}

}  // namespace
}  // namespace zorv_game::screen::digitize

namespace zorv_game::screen::digitize {
namespace {

// The scene frames, fitted at each update to a window of 1540 by 980.
void fit_frames_to_a_window(engine::App& app) {
    // Comes first because the tests read and alter SceneFrames before the first update.
    ensure_frames(app.world());
    engine::PrimaryWindow window;
    window.state.physical_size = {1540.0f, 980.0f};
    app.insert_resource(window);
    app.add_systems(engine::Update, fit_frames);
}

TEST(DigitizeFrames, AResizeKeepsTheProgressAndResizesBothFrames) {
    engine::App app;
    ensure_frames(app.world());
    engine::PrimaryWindow window;
    window.state.physical_size = {1540.0f, 980.0f};
    window.state.scale_factor = 2.0f;
    app.insert_resource(window);
    // Mid-transition both frames are read, so both must get the new size, and the resize must not
    // restart or finish the transition. The size is taken in physical pixels: with a scale factor
    // of 2 the frames are still 1540 wide, not 770.
    app.world().resource_mut<SceneFrames>()->material.progress = 0.4f;
    app.add_systems(engine::Update, fit_frames);
    app.update();
    const auto& frames = app.world().resource<SceneFrames>();
    const auto& images = app.world().resource<engine::Assets<engine::Image>>();
    for (const auto frame : frames.frames) {
        EXPECT_EQ(images.get(frame)->width, 1540u);
        EXPECT_EQ(images.get(frame)->height, 980u);
    }
    EXPECT_EQ(frames.scale_factor, 2.0f);
    EXPECT_EQ(frames.material.progress, 0.4f);
    // A resize would raise the version of the image, so an equal version after another update
    // means the texture was left alone.
    const auto version = images.version(frames.frames[0]);
    app.update();
    EXPECT_EQ(images.version(frames.frames[0]), version) << "an unchanged window resizes nothing";
}

TEST(DigitizeFrames, AtRestOnlyTheShownFrameHasTheWindowsSize) {
    engine::App app;
    fit_frames_to_a_window(app);
    auto& world = app.world();
    const auto [a, b] = world.resource<SceneFrames>().frames;
    const auto& images = world.resource<engine::Assets<engine::Image>>();
    const auto size = [&](ui::ImageId frame) { return std::pair{images.get(frame)->width, images.get(frame)->height}; };
    // A frame that is not needed shrinks to a single texel instead of being removed, so its id
    // stays valid.
    const std::pair window_size{1540u, 980u}, none{1u, 1u};

    app.update();
    EXPECT_EQ(size(a), window_size);
    EXPECT_EQ(size(b), none) << "the frame the material does not show";

    // A switch: the old frame still holds the picture the transition starts from.
    world.resource_mut<SceneFrames>()->current = 1;
    app.update();
    EXPECT_EQ(size(a), window_size);
    EXPECT_EQ(size(b), window_size);
    // Taken once b has its size. The same version at the end proves that b was not remade while a
    // grew unnecessary.
    const auto shown = images.version(b);
    world.resource_mut<SceneFrames>()->material = {a, b, 0.5f};
    app.update();
    EXPECT_EQ(size(a), window_size) << "while the transition reads it";

    world.resource_mut<SceneFrames>()->material = {a, b, 1.0f};
    app.update();
    EXPECT_EQ(size(a), none);
    EXPECT_EQ(size(b), window_size);
    EXPECT_EQ(images.version(b), shown) << "the shown frame keeps its texture";
}

// On the match screen nothing draws or shows the menus' scene: neither frame keeps a texture
// the size of the window, until a page brings the scene's camera back.
TEST(DigitizeFrames, OnTheMatchScreenNeitherFrameHasTheWindowsSize) {
    using title::Screen;
    struct Case {
        Screen page;
        bool camera;
        bool shown_sized;  // the current frame has the window's size
    };
    constexpr Case kCases[] = {
        {Screen::Online, false, false},
        {Screen::Replay, false, false},
        {Screen::Replay, true, true},  // the turn the menus' scene comes back
        {Screen::Title, false, true},
        {Screen::Lobby, true, true},
    };
    for (const Case& c : kCases) {
        engine::App app;
        fit_frames_to_a_window(app);
        auto& world = app.world();
        world.insert_resource(Screen::Title);
        // The first update on the title page gives frame a the window's size. A width of 1 after
        // the page change then means that it was shrunk, not that it was never fitted.
        app.update();
        world.insert_resource(c.page);
        if (c.camera) world.spawn(ui::Camera{0, true, ui::Color{0, 0, 0, 1}, std::nullopt, 1.0f}, SceneCamera{});
        app.update();
        const auto [a, b] = world.resource<SceneFrames>().frames;
        const auto& images = world.resource<engine::Assets<engine::Image>>();
        EXPECT_EQ(images.get(a)->width, c.shown_sized ? 1540u : 1u) << title::name(c.page) << (c.camera ? ", camera" : "");
        // Frame b is neither current nor shown by the material in these cases, so it stays at one
        // texel on each page.
        EXPECT_EQ(images.get(b)->width, 1u) << title::name(c.page);
    }
}

}  // namespace
}  // namespace zorv_game::screen::digitize
