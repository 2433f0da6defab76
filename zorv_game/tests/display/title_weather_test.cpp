// The title's moving backdrop (cloud shadows, weather, flashes and the void sky under the
// vignette) as the program draws it, through the scene frames and the digitize material, on
// every map: each frame drawn where it changed equals the same frame drawn whole.

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "window_fixture.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"
#include "zorv_game/screen/title/backdrop.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_game/screen/title/void_sky.hpp"

namespace zorv_game::screen::title {
namespace {

namespace render = engine::render;

struct Played {
    int differ = 0;   // frames whose window differs from the whole one
    std::size_t colours = 0;  // in a sample of the last whole frame
};

// The window's sprites as a resource, and each frame a sixtieth of a second on.
Sprites with_sprites_at_sixtieths(testing::WindowHarness& window) {
    const Sprites sprites = window.sprites();
    window.world().insert_resource(Sprites(sprites));
    window.world().insert_resource(
        engine::TimeStep{std::chrono::duration_cast<engine::Duration>(std::chrono::microseconds(16667))});
    return sprites;
}

// `frames` frames of the title on `map`, a 60th of a second apart, drawn by a renderer that
// follows `tracking` and by one that draws every frame whole. `keeps`: the first takes the
// window to keep its frame; the second leaves the same frame there while they agree.
Played play(std::uint8_t map, render::Tracking tracking, int frames, bool keeps) {
    constexpr std::uint32_t kWidth = 1540, kHeight = 980;
    testing::WindowHarness window(kWidth, kHeight);
    EXPECT_TRUE(window.opened());
    if (!window.opened()) return {};
    auto& world = window.world();
    const Sprites sprites = with_sprites_at_sixtieths(window);
    digitize::ensure_frames(world);
    digitize::fit_frames(world);
    window.app.add_systems(engine::Update,
                           engine::chain(drift_clouds, animate_rain, animate_ash, flash_lightning, animate_void_sky));
    {
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        spawn_title(commands, sprites, world.resource<digitize::SceneFrames>(), map);
        queue.apply(world);
    }
    window.app.update();  // the fonts are installed in the first frame
    auto& fonts = *world.resource<engine::ui::TextFonts>().fonts;
    render::Renderer tracked(fonts), whole(fonts);
    tracked.set_tracking(tracking);
    tracked.set_window_keeps_frame(keeps);
    whole.set_tracking(render::Tracking::Whole);
    std::size_t tracked_compiled = 0, whole_compiled = 0;
    const engine::ui::Vec2 size{float(kWidth), float(kHeight)};
    Played got;
    for (int k = 0; k < frames; ++k) {
        window.app.update();
        engine::draw_frame(world, tracked, size, tracked_compiled);
        // Read before the other renderer draws into the same window.
        const auto shown = tracked.read_pixels(std::nullopt);
        engine::draw_frame(world, whole, size, whole_compiled);
        const auto drawn = whole.read_pixels(std::nullopt);
        if (shown != drawn) ++got.differ;
        if (k + 1 == frames) {
            std::set<std::uint32_t> colours;
            for (std::size_t i = 0; i + 3 < drawn.size(); i += 4 * 97)
                colours.insert(drawn[i] | drawn[i + 1] << 8 | drawn[i + 2] << 16);
            got.colours = colours.size();
        }
    }
    return got;
}

TEST(TitleWeather, FramesDrawnWhereTheyChangedEqualWholeFramesOnEveryMap) {
    for (const bool keeps : {false, true})
        for (std::uint8_t map = 0; map < 4; ++map) {
            const Played tracked = play(map, render::Tracking::Changes, 40, keeps);
            EXPECT_EQ(tracked.differ, 0) << "map " << int(map) << (keeps ? ", the window keeping its frame" : "");
            EXPECT_GT(tracked.colours, 200u) << "map " << int(map) << " draws a scene, not a fill";
        }
}

// What a page over the backdrop costs a frame once it came from the title on `from`: the title
// played a second, then the page's backdrop changed over to the forest (the map a lobby page
// shows), and once that had settled the quads drawn and the pixels they reach in every target
// summed over `frames` frames.
struct Drawn {
    std::size_t quads = 0, pixels = 0;
};
Drawn after_title_on(std::uint8_t from, int frames) {
    constexpr std::uint32_t kWidth = 1540, kHeight = 980;
    constexpr int kTitleFrames = 60, kSettle = 60;
    testing::WindowHarness window(kWidth, kHeight);
    EXPECT_TRUE(window.opened());
    if (!window.opened()) return {};
    auto& world = window.world();
    const Sprites sprites = with_sprites_at_sixtieths(window);
    auto session = online::Online::for_tests();
    session.online.last_map = static_cast<rules::Map>(from);
    world.insert_resource(std::move(session.online));
    world.insert_resource(Screen::Title);
    world.insert_resource(demo::Demo{.switched_on = false});
    world.init_resource<State>();
    digitize::ensure_frames(world);
    digitize::fit_frames(world);
    window.app.add_systems(engine::Update, engine::chain(refresh_backdrop, drift_clouds, animate_rain, animate_ash,
                                                         flash_lightning, animate_void_sky));
    {
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        spawn_title(commands, sprites, world.resource<digitize::SceneFrames>(), from);
        queue.apply(world);
    }
    window.app.update();  // the fonts are installed in the first frame
    auto& fonts = *world.resource<engine::ui::TextFonts>().fonts;
    render::Renderer renderer(fonts);
    renderer.set_window_keeps_frame(true);
    std::size_t compiled = 0;
    const engine::ui::Vec2 size{float(kWidth), float(kHeight)};
    Drawn drawn;
    for (int k = 0; k < kTitleFrames + kSettle + frames; ++k) {
        if (k == kTitleFrames) {
            world.resource_mut<online::Online>()->last_map = rules::Map::EvergreenForest;
            world.insert_resource(Screen::Lobby);
        }
        window.app.update();
        if (k < kTitleFrames + kSettle) {
            engine::draw_frame(world, renderer, size, compiled);
            continue;
        }
        // As the runner draws a frame, each target's work counted.
        const auto& ui = world.resource<engine::ui::UiFrame>();
        renderer.sync(world.resource<engine::Assets<engine::Image>>(), world.resource<render::ImageSettingsTable>());
        const auto counted = [&] {
            drawn.quads += renderer.last_stats().quads;
            drawn.pixels += renderer.last_stats().pixels;
        };
        for (std::uint32_t t = 1; t < ui.targets.size(); ++t) {
            if (!renderer.is_target(*ui.target_images[t])) continue;
            renderer.draw(ui.frame, ui.elements, t, ui.target_images[t], ui.targets[t].physical_size, ui.target_clears[t]);
            counted();
        }
        renderer.draw(ui.frame, ui.elements, 0, std::nullopt, size, ui.target_clears[0]);
        counted();
        renderer.present(size);
    }
    return drawn;
}

TEST(TitleWeather, APageOverTheBackdropCostsTheSameFromTheTitleOnEveryMap) {
    const Drawn forest = after_title_on(0, 30);
    EXPECT_GT(forest.quads, 0u);
    for (std::uint8_t map = 1; map < 4; ++map) {
        const Drawn after = after_title_on(map, 30);
        EXPECT_NEAR(double(after.quads), double(forest.quads), 0.05 * double(forest.quads)) << "map " << int(map);
        EXPECT_NEAR(double(after.pixels), double(forest.pixels), 0.05 * double(forest.pixels)) << "map " << int(map);
    }
}

}  // namespace
}  // namespace zorv_game::screen::title
