#pragma once
// A real window for screens shown as pictures: the window layer (engine::DefaultPlugins) with
// both fonts, one root node to build under, and a frame drawn, read back and written as a PNG
// into the test's working folder.

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets.hpp"
#include "engine/capture.hpp"
#include "engine/commands.hpp"
#include "engine/window.hpp"
#include "engine/render.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/widgets/tree.hpp"

namespace zorv_game::screen::testing {

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // sRGB, rows top to bottom
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return &rgba[(std::size_t{y} * width + x) * 4];
    }
};

// A captured window frame as the window showed it: RGBA and opaque.
inline Picture shown_picture(const engine::capture::Captured& shot) {
    Picture picture{shot.width, shot.height, shot.pixels};
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        if (shot.format == engine::capture::PixelFormat::Bgra8) std::swap(picture.rgba[i], picture.rgba[i + 2]);
        picture.rgba[i + 3] = 255;
    }
    return picture;
}

// A colour channel as the read-back picture holds it.
inline int byte(float c) { return static_cast<int>(std::lround(c * 255.0f)); }

inline bool write_png(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

inline bool read_png(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// Compares a region of the picture with the reviewed golden image in the test data folder;
// with ZORV_WRITE_GOLDEN set, writes it first. A few edge pixels may round differently
// between Mesa versions, hence the tolerance.
inline void expect_golden(const Picture& picture, std::uint32_t x0, std::uint32_t y0, std::uint32_t width,
                          std::uint32_t height, const std::string& name) {
    Picture region{width, height, {}};
    for (std::uint32_t y = y0; y < y0 + height; ++y)
        region.rgba.insert(region.rgba.end(), picture.at(x0, y), picture.at(x0, y) + std::size_t{width} * 4);
    // Appended, not concatenated: g++ 12 sees a false overflow in the inlined temporaries.
    std::string golden = ZORV_TEST_DATA;
    golden += '/';
    golden += name;
    if (std::getenv("ZORV_WRITE_GOLDEN")) {
        ASSERT_TRUE(write_png(golden, region)) << golden;
    }
    Picture want;
    ASSERT_TRUE(read_png(golden, want)) << golden;
    ASSERT_EQ(want.width, width);
    ASSERT_EQ(want.height, height);
    int off = 0;
    for (std::size_t i = 0; i < region.rgba.size(); ++i)
        if (std::abs(int(region.rgba[i]) - int(want.rgba[i])) > 3) ++off;
    EXPECT_LE(off, 24) << "channels differing from " << golden;
}

// Turns the wheel down `notches` times, as the window hands the events on.
inline void wheel_down(engine::input::Translator& input, int notches) {
    for (int notch = 0; notch < notches; ++notch) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = -1;
        wheel.wheel.preciseY = -1.0f;
        input.feed(wheel);
    }
}

class WindowHarness {
public:
    explicit WindowHarness(std::uint32_t width = 1540, std::uint32_t height = 980,
                           engine::ui::Color clear = {0.05f, 0.12f, 0.11f, 1.0f}) {
        settings_.title = "display test";
        settings_.width = width;
        settings_.height = height;
        settings_.visible = false;
        auto opened = engine::window::Window::open(settings_);
        if (!opened) {
            ADD_FAILURE() << opened.error();
            return;
        }
        window_ = std::move(*opened);
        app.add_plugins(engine::DefaultPlugins{engine::WindowPlugin{settings_, {}}});
        app.insert_resource(engine::ui::UiViewport{{float(width), float(height)}, 1.0f});
        add_mono_font(world().resource_mut<engine::Assets<engine::Font>>().get());
        world().spawn(engine::ui::Camera{0, true, clear, std::nullopt, 1.0f});
        engine::ui::Node full;
        full.width = engine::layout::percent(100);
        full.height = engine::layout::percent(100);
        root = world().spawn(full);
    }
    ~WindowHarness() {
        window_.reset();
        SDL_Quit();
    }
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    bool opened() const { return window_ != nullptr; }
    engine::World& world() { return app.world(); }

    template <class F>
    void build(F&& builder) {
        engine::CommandQueue queue;
        engine::Commands commands(world(), queue);
        engine::ChildSpawner spawner(commands, root);
        std::forward<F>(builder)(spawner);
        queue.apply(world());
    }

    // Runs one frame, draws it and writes it to `file` in the working folder.
    Picture capture(const std::string& file) {
        app.update();
        auto renderer = std::make_unique<engine::render::Renderer>(*world().resource<engine::ui::TextFonts>().fonts);
        std::size_t compiled = 0;
        const engine::ui::Vec2 size{float(settings_.width), float(settings_.height)};
        engine::draw_frame(world(), *renderer, size, compiled);
        Picture out{settings_.width, settings_.height, renderer->read_pixels(std::nullopt)};
        renderer.reset();  // its GL objects go before the context
        EXPECT_TRUE(write_png(file, out)) << file;
        return out;
    }

    // The start-up sprite bank in this window's asset stores, with the drawn tree symbols.
    Sprites sprites() {
        auto& images = world().resource_mut<engine::Assets<engine::Image>>().get();
        if (!world().contains_resource<engine::render::ImageSettingsTable>())
            world().init_resource<engine::render::ImageSettingsTable>();
        auto& settings = world().resource_mut<engine::render::ImageSettingsTable>().get();
        const auto list = zorv_art::bank::startup_list();
        Sprites bank = register_sprites(art::AddArt{images, settings},
                                        zorv_art::bank::run<zorv_art::bank::Slot>(zorv_art::bank::jobs_of(list)));
        bank.icons.symbols = tree::Symbols::draw(images);
        return bank;
    }

    engine::App app;
    engine::Entity root;

private:
    engine::window::WindowSettings settings_;
    std::unique_ptr<engine::window::Window> window_;
};

}  // namespace zorv_game::screen::testing
