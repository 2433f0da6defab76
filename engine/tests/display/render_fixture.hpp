#pragma once
// The display tests of the renderer share one window, one renderer and one image store, and
// the small scenes several of them draw.

#include "engine/assets.hpp"
#include "engine/render.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "engine/fonts.hpp"
#include "engine/window.hpp"

namespace render_tests {

using namespace engine;
using engine::layout::px;

// Damage that leaves out where the last frame's quads were, or where pictures that only moved
// may draw differently: faults the equalities with whole frames must catch.
struct ForgetsLeftPlaces : render::Damage {
    bool pairs_moved() const override { return false; }  // it knows no places of the last frame
    void left(std::span<const render::PixelRect>, std::vector<render::PixelRect>&) const override {}
};
struct ForgetsMovedPictures : render::Damage {
    void moved(std::vector<render::PixelRect>& changed, std::size_t first) const override { changed.resize(first); }
};
inline const render::Damage kCounted;
inline const ForgetsLeftPlaces kForgetsLeftPlaces;
inline const ForgetsMovedPictures kForgetsMovedPictures;


// A change to what is drawn, and its undoing.
struct Change {
    const char* what;
    std::function<void()> make, undo;
};

class Display : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window::WindowSettings s;
        s.title = "display tests";
        s.width = 160;
        s.height = 120;
        s.visible = false;
        auto w = window::Window::open(s);
        ASSERT_TRUE(w.has_value()) << w.error();
        window_ = std::move(*w);
        fonts_ = std::make_unique<text::Fonts>();
        ASSERT_TRUE(fonts_->install(ui::FontId{0}, fonts::pixelify_sans()).has_value());
        ASSERT_TRUE(fonts_->install(ui::FontId{1}, fonts::departure_mono()).has_value());
        renderer_ = std::make_unique<render::Renderer>(*fonts_);
        images_ = std::make_unique<Assets<Image>>();
        settings_ = std::make_unique<render::ImageSettingsTable>();
    }
    static void TearDownTestSuite() {
        renderer_.reset();
        fonts_.reset();
        images_.reset();
        settings_.reset();
        window_.reset();
        SDL_Quit();
    }

    // The frame as a second renderer draws it whole: an empty frame before it leaves that
    // renderer nothing steady to keep.
    static std::vector<std::uint8_t> drawn_whole(render::Renderer& whole, const ui::Frame& frame,
                                                 const std::vector<ui::Element>& e,
                                                 std::optional<render::ImageHandle> into, ui::Vec2 size,
                                                 ui::Color clear) {
        whole.set_tracking(render::Tracking::Whole);
        whole.sync(*images_, *settings_);
        whole.draw(frame, e, 1, into, size, clear);
        whole.draw(frame, e, 0, into, size, clear);
        EXPECT_EQ(whole.last_stats().cached_quads, 0u);
        return whole.read_pixels(into);
    }

    // One texel of the image changed, and put back; the renderer syncs each time.
    static Change texel_change(const char* what, render::ImageHandle image) {
        const std::uint8_t kept = images_->get(image)->rgba[0];
        return {what, [image] { set_texel(image, 9); }, [image, kept] { set_texel(image, kept); }};
    }
    static void set_texel(render::ImageHandle image, std::uint8_t value) {
        images_->get_mut(image)->rgba[0] = value;
        renderer_->sync(*images_, *settings_);
    }

    static ui::Frame lay_out(const std::vector<ui::Element>& elements, std::vector<ui::Target> targets) {
        return ui::run(elements, targets, [](const ui::Text& t, std::optional<float> w, layout::Space ws, float s) {
            return fonts_->measure(t, w, ws, s);
        });
    }

    // The kept pictures of whole frames, as a frame that changed much draws them, for one test.
    struct WholeFrames {
        WholeFrames() { renderer_->set_tracking(render::Tracking::Whole); }
        ~WholeFrames() { renderer_->set_tracking(render::Tracking::Changes); }
        WholeFrames(const WholeFrames&) = delete;
        WholeFrames& operator=(const WholeFrames&) = delete;
    };

    static inline std::unique_ptr<window::Window> window_;
    static inline std::unique_ptr<text::Fonts> fonts_;
    static inline std::unique_ptr<render::Renderer> renderer_;
    // One image store for the whole run, as in the program: the renderer follows its handles.
    static inline std::unique_ptr<Assets<Image>> images_;
    static inline std::unique_ptr<render::ImageSettingsTable> settings_;
};


inline Image checker(std::uint32_t w, std::uint32_t h) {
    Image img;
    img.width = w;
    img.height = h;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t v = ((x + y) & 1) ? 255 : 64;
            img.rgba.insert(img.rgba.end(), {v, v, v, 255});
        }
    return img;
}

inline ui::Node absolute(float w, float h) {
    ui::Node n;
    n.position = layout::PositionType::Absolute;
    n.width = px(w);
    n.height = px(h);
    return n;
}

// A picture moving over a tiled ground and under a veil of haze; the elements point into it.
struct MoverUnderVeil {
    MoverUnderVeil(float w, float h, render::ImageHandle ground, render::ImageHandle picture, render::ImageHandle haze)
        : root(absolute(w, h)),
          full(absolute(w, h)),
          tiles{ground, ui::Color::srgb(1, 1, 1, 0.8f), ui::ImageMode::Tiled, true, true, 1.0f},
          shade{picture, ui::Color::srgb(1, 1, 1, 0.9f)},
          veil{haze, ui::Color::srgb(0.9f, 0.8f, 1, 0.35f)},
          e(4) {
        root.position = layout::PositionType::Relative;
        mover.position = layout::PositionType::Absolute;
        e[0].node = &root;
        e[0].background = &under;
        e[0].children = {1, 2, 3};
        e[1].node = &full;
        e[1].image = &tiles;
        e[2].node = &mover;
        e[2].image = &shade;
        e[3].node = &full;
        e[3].image = &veil;
        for (std::uint32_t i = 1; i < e.size(); ++i) e[i].parent = 0;
    }
    MoverUnderVeil(const MoverUnderVeil&) = delete;
    MoverUnderVeil& operator=(const MoverUnderVeil&) = delete;

    ui::Node root, full, mover;
    const ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::ImageNode tiles, shade, veil;
    std::vector<ui::Element> e;
};

inline const std::uint8_t* pixel(const std::vector<std::uint8_t>& p, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    return &p[(std::size_t{y} * width + x) * 4];
}

inline Image flat(std::uint32_t size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image img;
    img.width = img.height = size;
    img.rgba.resize(std::size_t{size} * size * 4);
    for (std::size_t p = 0; p < std::size_t{size} * size; ++p) {
        img.rgba[p * 4 + 0] = r;
        img.rgba[p * 4 + 1] = g;
        img.rgba[p * 4 + 2] = b;
        img.rgba[p * 4 + 3] = 255;
    }
    return img;
}

// The first pixel of the image drawn alone into a 4 by 4 frame.
inline std::array<std::uint8_t, 3> shown_colour(render::Renderer& renderer, const ui::Frame& f, render::ImageHandle image) {
    ui::Node n;
    n.width = px(4);
    n.height = px(4);
    const ui::ImageNode shown{image, ui::kWhite, ui::ImageMode::Stretch, true, true, 1.0f};
    std::vector<ui::Element> e(1);
    e[0].node = &n;
    e[0].image = &shown;
    renderer.draw(f, e, 0, std::nullopt, {4, 4}, ui::kTransparent);
    const auto pixels = renderer.read_pixels(std::nullopt);
    return {pixels[0], pixels[1], pixels[2]};
}

}  // namespace render_tests
