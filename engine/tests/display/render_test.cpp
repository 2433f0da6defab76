// Drawing tests: they need a display (Xvfb with Mesa) and read back what the renderer drew.

#include "engine/assets.hpp"
#include "engine/render.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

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

using namespace engine;
using engine::layout::px;

namespace {

struct Png {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

bool load_png(const std::string& path, Png& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

bool save_png(const std::string& path, const Png& in) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = in.width;
    image.height = in.height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, in.rgba.data(), 0, nullptr) != 0;
}

// A change to what is drawn, and its undoing.
// Damage that leaves out where the last frame's quads were, or where pictures that only moved
// may draw differently: faults the equalities with whole frames must catch.
struct ForgetsLeftPlaces : render::Damage {
    bool pairs_moved() const override { return false; }  // it knows no places of the last frame
    void left(std::span<const render::PixelRect>, std::vector<render::PixelRect>&) const override {}
};
struct ForgetsMovedPictures : render::Damage {
    void moved(std::vector<render::PixelRect>& changed, std::size_t first) const override { changed.resize(first); }
};
const render::Damage kCounted;
const ForgetsLeftPlaces kForgetsLeftPlaces;
const ForgetsMovedPictures kForgetsMovedPictures;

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

    static std::unique_ptr<window::Window> window_;
    static std::unique_ptr<text::Fonts> fonts_;
    static std::unique_ptr<render::Renderer> renderer_;
    // One image store for the whole run, as in the program: the renderer follows its handles.
    static std::unique_ptr<Assets<Image>> images_;
    static std::unique_ptr<render::ImageSettingsTable> settings_;
};

std::unique_ptr<window::Window> Display::window_;
std::unique_ptr<text::Fonts> Display::fonts_;
std::unique_ptr<render::Renderer> Display::renderer_;
std::unique_ptr<Assets<Image>> Display::images_;
std::unique_ptr<render::ImageSettingsTable> Display::settings_;

Image checker(std::uint32_t w, std::uint32_t h) {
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

ui::Node absolute(float w, float h) {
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

const std::uint8_t* pixel(const std::vector<std::uint8_t>& p, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    return &p[(std::size_t{y} * width + x) * 4];
}

TEST_F(Display, PanelImageAndTextMatchTheGoldenPicture) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto pattern = images.add(checker(4, 4));
    renderer_->sync(images, settings);

    ui::Node root;
    root.width = px(96);
    root.height = px(64);
    root.padding = layout::Sides::all(px(8));
    root.direction = layout::FlexDirection::Column;
    root.row_gap = px(4);
    root.align_items = layout::Align::Start;
    ui::Node icon;
    icon.width = px(12);
    icon.height = px(8);
    ui::Node label;
    const ui::BackgroundColor fill{ui::Color::srgb(0.094f, 0.239f, 0.216f)};
    const ui::BorderColor bevel{ui::Color::srgb(1.0f, 0.95f, 0.8f, 0.5f), ui::Color::srgb(0, 0, 0, 0.6f),
                                ui::Color::srgb(0, 0, 0, 0.6f), ui::Color::srgb(1.0f, 0.95f, 0.8f, 0.5f)};
    root.border = layout::Sides::all(px(2));
    const ui::BorderRadius radius = ui::BorderRadius::all(6);
    const ui::BoxShadow shadow{ui::Color::srgb(0.035f, 0.1f, 0.09f, 0.7f), 0, 3, 0, 0};
    const ui::ImageNode tinted{pattern, ui::Color::srgb(1.0f, 0.49f, 0.46f), ui::ImageMode::Tiled, true, true, 2.0f};
    ui::Text text;
    text.spans.push_back({"ZORV 42", ui::FontId{0}, 15, ui::Color::srgb(1.0f, 0.953f, 0.796f)});
    text.wrap = false;

    std::vector<ui::Element> elements(3);
    elements[0].node = &root;
    elements[0].children = {1, 2};
    elements[0].background = &fill;
    elements[0].border_color = &bevel;
    elements[0].radius = &radius;
    elements[0].shadow = &shadow;
    elements[1].parent = 0;
    elements[1].node = &icon;
    elements[1].image = &tinted;
    elements[2].parent = 0;
    elements[2].node = &label;
    elements[2].text = &text;
    // The root sits 8 px in so its shadow shows.
    ui::Node placed = root;
    placed.position = layout::PositionType::Absolute;
    placed.inset.left = px(8);
    placed.inset.top = px(4);
    elements[0].node = &placed;

    const ui::Vec2 size{112, 80};
    const auto frame = lay_out(elements, {{size, 1.0f}});
    renderer_->draw(frame, elements, 0, std::nullopt, size, ui::Color::srgb(0.2f, 0.2f, 0.25f));
    Png got{112, 80, renderer_->read_pixels(std::nullopt)};

    const std::string golden = std::string(ZORV_TEST_DATA) + "/panel.png";
    if (std::getenv("ZORV_WRITE_GOLDEN")) {
        ASSERT_TRUE(save_png(golden, got));
    }
    Png want;
    ASSERT_TRUE(load_png(golden, want)) << golden;
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    int off = 0;
    for (std::size_t i = 0; i < got.rgba.size(); ++i)
        if (std::abs(int(got.rgba[i]) - int(want.rgba[i])) > 3) ++off;
    // A few edge pixels may round differently between Mesa versions.
    EXPECT_LE(off, 12) << "channels differing from " << golden;
    save_png(::testing::TempDir() + "panel-got.png", got);
}

TEST_F(Display, SecondCameraDrawsIntoAnImageAtItsOwnScale) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 32, 16);
    renderer_->sync(images, settings);

    // Target 1: a root of 8 by 4 logical px at scale 2 fills half the image, red on transparent.
    ui::Node small;
    small.width = px(8);
    small.height = px(4);
    const ui::BackgroundColor red{ui::Color::srgb(1, 0, 0)};
    // Target 0: a node showing the image.
    ui::Node shown;
    shown.width = px(32);
    shown.height = px(16);
    const ui::ImageNode image{target, ui::kWhite, ui::ImageMode::Stretch, true, true, 1.0f};
    std::vector<ui::Element> elements(2);
    elements[0].node = &small;
    elements[0].background = &red;
    elements[0].target = 1;
    elements[1].node = &shown;
    elements[1].image = &image;
    const auto frame = lay_out(elements, {{{40, 20}, 1.0f}, {{32, 16}, 2.0f}});
    EXPECT_FLOAT_EQ(frame.placed[0].computed.size.x, 16);

    renderer_->draw(frame, elements, 1, target, {32, 16}, ui::kTransparent);
    const auto off_screen = renderer_->read_pixels(target);
    EXPECT_EQ(pixel(off_screen, 32, 3, 3)[0], 255);
    EXPECT_EQ(pixel(off_screen, 32, 15, 7)[3], 255);
    EXPECT_EQ(pixel(off_screen, 32, 16, 3)[3], 0);
    EXPECT_EQ(pixel(off_screen, 32, 3, 8)[3], 0);

    renderer_->draw(frame, elements, 0, std::nullopt, {40, 20}, ui::Color::srgb(0, 0, 1));
    const auto shown_pixels = renderer_->read_pixels(std::nullopt);
    const auto* inside = pixel(shown_pixels, 40, 4, 4);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[2], 0);
    const auto* beside = pixel(shown_pixels, 40, 20, 4);
    EXPECT_EQ(beside[0], 0);
    EXPECT_EQ(beside[2], 255);
}

TEST_F(Display, CustomMaterialMixesItsTwoImagesByItsValue) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto a = render::add_render_target(images, settings, 8, 8);
    const auto b = render::add_render_target(images, settings, 8, 8);
    renderer_->sync(images, settings);

    auto fill = [&](render::ImageHandle target, ui::Color c) {
        ui::Node n;
        n.width = px(8);
        n.height = px(8);
        const ui::BackgroundColor bg{c};
        std::vector<ui::Element> e(1);
        e[0].node = &n;
        e[0].background = &bg;
        const auto f = lay_out(e, {{{8, 8}, 1.0f}});
        renderer_->draw(f, e, 0, target, {8, 8}, ui::kTransparent);
    };
    fill(a, ui::Color::srgb(1, 0, 0));
    fill(b, ui::Color::srgb(0, 0, 1));

    const auto material = renderer_->add_material(R"(#version 330 core
in vec2 uv;
uniform sampler2D first;
uniform sampler2D second;
uniform float value;
uniform vec2 node_size;
out vec4 color;
void main() {
    ivec2 size = textureSize(second, 0);
    ivec2 texel = min(ivec2(floor(uv * vec2(size))), size - 1);
    color = mix(texelFetch(first, texel, 0), texelFetch(second, texel, 0), value);
}
)");
    ASSERT_TRUE(material.has_value()) << material.error();
    EXPECT_FALSE(renderer_->add_material("not a shader").has_value());

    ui::Node n;
    n.width = px(16);
    n.height = px(16);
    struct Row {
        float value;
        std::uint8_t red, blue;
    };
    // Linear-light halves: 0.5 linear is 188 in sRGB.
    const Row rows[] = {{0.0f, 255, 0}, {1.0f, 0, 255}, {0.5f, 188, 188}};
    for (const auto& r : rows) {
        const ui::MaterialNode node{*material, a, b, r.value};
        std::vector<ui::Element> e(1);
        e[0].node = &n;
        e[0].material = &node;
        const auto f = lay_out(e, {{{16, 16}, 1.0f}});
        renderer_->draw(f, e, 0, std::nullopt, {16, 16}, ui::kTransparent);
        const auto pixels = renderer_->read_pixels(std::nullopt);
        const auto* p = pixel(pixels, 16, 5, 9);
        EXPECT_NEAR(p[0], r.red, 1) << r.value;
        EXPECT_NEAR(p[2], r.blue, 1) << r.value;
        EXPECT_EQ(p[3], 255) << r.value;
    }
}

TEST_F(Display, ClippedAndHiddenNodesDrawNothingOutsideTheirRoom) {
    ui::Node root;
    root.width = px(20);
    root.height = px(10);
    root.overflow_x = layout::Overflow::Clip;
    root.overflow_y = layout::Overflow::Clip;
    ui::Node wide;
    wide.width = px(40);
    wide.height = px(10);
    wide.shrink = 0;
    ui::Node hidden = root;
    hidden.position = layout::PositionType::Absolute;
    hidden.inset.left = px(30);
    const ui::BackgroundColor green{ui::Color::srgb(0, 1, 0)};
    std::vector<ui::Element> e(3);
    e[0].node = &root;
    e[0].children = {1};
    e[1].parent = 0;
    e[1].node = &wide;
    e[1].background = &green;
    e[2].node = &hidden;
    e[2].background = &green;
    e[2].visibility = ui::Visibility::Hidden;
    const auto f = lay_out(e, {{{50, 10}, 1.0f}});
    renderer_->draw(f, e, 0, std::nullopt, {50, 10}, ui::kTransparent);
    const auto pixels = renderer_->read_pixels(std::nullopt);
    EXPECT_EQ(pixel(pixels, 50, 19, 5)[1], 255);
    EXPECT_EQ(pixel(pixels, 50, 20, 5)[3], 0);
    EXPECT_EQ(pixel(pixels, 50, 35, 5)[3], 0);
}

Image flat(std::uint32_t size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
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
std::array<std::uint8_t, 3> shown_colour(render::Renderer& renderer, const ui::Frame& f, render::ImageHandle image) {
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

TEST_F(Display, ImagesKeepTheirPixelsWhenTheAtlasGrows) {
    // 64 by 64 images overflow one atlas page well before the program's ~1,700 pictures; the
    // second batch grows the atlas under the first.
    auto& images = *images_;
    std::vector<render::ImageHandle> handles;
    const auto add = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i < to; ++i)
            handles.push_back(images.add(flat(64, static_cast<std::uint8_t>(i & 0xff), static_cast<std::uint8_t>(i >> 8), 77)));
        renderer_->sync(images, *settings_);
    };
    add(0, 1700);
    add(1700, 2600);
    ui::Node n;
    n.width = px(4);
    n.height = px(4);
    std::vector<ui::Element> e(1);
    e[0].node = &n;
    const auto f = lay_out(e, {{{4, 4}, 1.0f}});
    for (const std::uint32_t i : {0u, 960u, 1699u, 1700u, 2599u})
        EXPECT_EQ(shown_colour(*renderer_, f, handles[i]),
                  (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(i & 0xff), static_cast<std::uint8_t>(i >> 8), 77}))
            << i;
}

// The atlas stores only the texels that are not transparent black; every picture still draws
// texel for texel, packed or plain, its visible texels at the room's edges or inside, and a
// picture redrawn with other texels takes them.
TEST_F(Display, SparsePicturesDrawTexelForTexelWhereverTheirTexelsAreStored) {
    struct Shown {
        std::uint32_t x, y;
        std::uint8_t r, g, b;
    };
    struct Case {
        const char* name;
        std::uint32_t w, h;
        std::vector<Shown> shown;
        bool pack;
    };
    const Case cases[] = {
        {"inside", 9, 7, {{3, 2, 200, 10, 30}, {5, 4, 20, 220, 40}}, true},
        {"corners", 12, 5, {{0, 0, 255, 0, 0}, {11, 4, 0, 0, 255}}, true},
        {"one row", 16, 3, {{2, 1, 90, 90, 9}, {13, 1, 9, 90, 90}}, false},
        {"nothing", 6, 6, {}, true},
    };
    const auto make = [](const Case& c) {
        Image img = Image::filled(c.w, c.h, 0, 0, 0, 0);
        for (const Shown& s : c.shown) {
            std::uint8_t* px = &img.rgba[(std::size_t{s.y} * c.w + s.x) * 4];
            px[0] = s.r;
            px[1] = s.g;
            px[2] = s.b;
            px[3] = 255;
        }
        if (c.pack) img.pack();
        return img;
    };
    const auto drawn = [&](render::ImageHandle handle, const Case& c) {
        ui::Node n;
        n.width = px(static_cast<float>(c.w));
        n.height = px(static_cast<float>(c.h));
        const ui::ImageNode shown{handle, ui::kWhite, ui::ImageMode::Stretch, true, true, 1.0f};
        std::vector<ui::Element> e(1);
        e[0].node = &n;
        e[0].image = &shown;
        const ui::Vec2 size{static_cast<float>(c.w), static_cast<float>(c.h)};
        const auto f = lay_out(e, {{size, 1.0f}});
        renderer_->draw(f, e, 0, std::nullopt, size, ui::kTransparent);
        return renderer_->read_pixels(std::nullopt);
    };
    std::vector<render::ImageHandle> handles;
    for (const Case& c : cases) handles.push_back(images_->add(make(c)));
    renderer_->sync(*images_, *settings_);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::vector<std::uint8_t> expected = make(c).pixels();
        EXPECT_EQ(drawn(handles[i], c), expected) << c.name;
    }
    // New texels, elsewhere in the same picture.
    Case moved = cases[0];
    moved.shown = {{0, 6, 1, 2, 3}, {8, 0, 250, 251, 252}, {4, 3, 60, 70, 80}};
    images_->set(handles[0], make(moved));
    renderer_->sync(*images_, *settings_);
    EXPECT_EQ(drawn(handles[0], moved), make(moved).pixels());
    EXPECT_EQ(drawn(handles[1], cases[1]), make(cases[1]).pixels());
}

TEST_F(Display, TransformsTurnTheDrawnNodeAndOutlinesRingIt) {
    // A 20 by 4 bar turned a quarter about its centre stands upright; an outline 2 px wide,
    // 1 px out, rings a square.
    ui::Node root;
    root.width = px(40);
    root.height = px(40);
    ui::Node bar;
    bar.position = layout::PositionType::Absolute;
    bar.inset.left = px(10);
    bar.inset.top = px(18);
    bar.width = px(20);
    bar.height = px(4);
    ui::Node square = bar;
    square.inset.left = px(30);
    square.inset.top = px(30);
    square.width = px(6);
    square.height = px(6);
    const ui::BackgroundColor white{ui::kWhite};
    const ui::UiTransform turn{{0, 0}, std::numbers::pi_v<float> / 2, {1, 1}};
    const ui::Outline ring{2, 1, ui::Color::srgb(0, 1, 0)};
    std::vector<ui::Element> e(3);
    e[0].node = &root;
    e[0].children = {1, 2};
    e[1].parent = 0;
    e[1].node = &bar;
    e[1].background = &white;
    e[1].transform = &turn;
    e[2].parent = 0;
    e[2].node = &square;
    e[2].outline = &ring;
    const auto f = lay_out(e, {{{40, 40}, 1.0f}});
    renderer_->draw(f, e, 0, std::nullopt, {40, 40}, ui::kTransparent);
    const auto pixels = renderer_->read_pixels(std::nullopt);
    auto alpha = [&](std::uint32_t x, std::uint32_t y) { return pixel(pixels, 40, x, y)[3]; };
    auto green = [&](std::uint32_t x, std::uint32_t y) { return pixel(pixels, 40, x, y)[1]; };
    EXPECT_EQ(alpha(19, 11), 255);  // upright: x 18..21, y 10..29
    EXPECT_EQ(alpha(19, 28), 255);
    EXPECT_EQ(alpha(12, 19), 0);    // where the unturned bar would lie
    EXPECT_EQ(alpha(27, 19), 0);
    EXPECT_EQ(green(28, 33), 255);  // the ring: x 27..28 left of the square's 30..35
    EXPECT_EQ(alpha(29, 33), 0);    // the 1 px gap
    EXPECT_EQ(alpha(32, 32), 0);    // inside stays empty
}

// A 160 by 120 scene of every kind of quad: a strip that clips a solid and a square (element
// 3, which the test fills), and a bordered, rounded, shadowed panel with a label.
struct WindowScene {
    ui::Node root, strip, wide, square, panel, text_node;
    ui::BackgroundColor green{ui::Color::srgb(0, 1, 0)};
    ui::BackgroundColor fill;
    ui::BorderColor edge{ui::Color::srgb(1, 1, 1)};
    ui::BorderRadius round = ui::BorderRadius::all(6);
    ui::BoxShadow shadow{ui::Color::srgb(0, 0, 0, 0.6f), 3, 4, 1, 2};
    ui::Text label;
    std::vector<ui::Element> e = std::vector<ui::Element>(6);

    WindowScene(ui::Color panel_fill, const char* text) : fill{panel_fill} {
        root.width = px(160);
        root.height = px(120);
        root.direction = layout::FlexDirection::Column;
        root.padding = layout::Sides::all(px(6));
        root.row_gap = px(8);
        strip.width = px(70);
        strip.height = px(30);
        strip.overflow_x = layout::Overflow::Clip;
        strip.overflow_y = layout::Overflow::Clip;
        strip.column_gap = px(4);
        wide.width = px(50);
        wide.height = px(20);
        wide.shrink = 0;
        square = wide;
        square.width = px(40);
        square.height = px(40);
        panel.width = px(90);
        panel.height = px(40);
        panel.border = layout::Sides::all(px(2));
        panel.padding = layout::Sides::all(px(4));
        label.spans.push_back({text, ui::FontId{0}, 13, ui::Color::srgb(1, 0.8f, 0.2f)});
        e[0].node = &root;
        e[0].children = {1, 4};
        e[1].node = &strip;
        e[1].children = {2, 3};
        e[2].node = &wide;
        e[2].background = &green;
        e[3].node = &square;
        e[4].node = &panel;
        e[4].background = &fill;
        e[4].border_color = &edge;
        e[4].radius = &round;
        e[4].shadow = &shadow;
        e[4].children = {5};
        e[5].node = &text_node;
        e[5].text = &label;
        for (std::uint32_t i = 1; i < e.size(); ++i)
            for (auto c : e[i].children) e[c].parent = i;
        e[1].parent = e[4].parent = 0;
    }
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;
};

// A frame of the window's own size is drawn straight into the window, whose rows run the
// other way: clips, scissors, materials and read-back must come out as drawn off screen.
TEST_F(Display, WindowSizedFramesMatchTheOffScreenPicture) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 160, 120);
    renderer_->sync(images, settings);
    const auto material = renderer_->add_material(R"(#version 330 core
in vec2 uv;
out vec4 color;
void main() { color = vec4(uv, 0.0, 1.0); }
)");
    ASSERT_TRUE(material.has_value()) << material.error();

    const ui::MaterialNode shader{*material, {}, {}, 0.0f};
    WindowScene scene(ui::Color::srgb(0.2f, 0.4f, 0.6f), "TOP");
    scene.e[3].material = &shader;
    const auto& e = scene.e;
    const auto frame = lay_out(e, {{{160, 120}, 1.0f}});

    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    renderer_->draw(frame, e, 0, std::nullopt, {160, 120}, clear);
    renderer_->present({160, 120});
    const auto direct = renderer_->read_pixels(std::nullopt);
    renderer_->draw(frame, e, 0, target, {160, 120}, clear);
    const auto off_screen = renderer_->read_pixels(target);
    ASSERT_EQ(direct.size(), off_screen.size());
    int off = 0;
    for (std::size_t i = 0; i < direct.size(); ++i)
        if (std::abs(int(direct[i]) - int(off_screen[i])) > 1) ++off;
    EXPECT_EQ(off, 0);
    // Top rows first: the green strip is at the top, the clipped square's lower rows are gone.
    EXPECT_EQ(pixel(direct, 160, 10, 10)[1], 255);
    EXPECT_EQ(pixel(direct, 160, 10, 40)[1], pixel(direct, 160, 150, 115)[1]);
    EXPECT_GT(pixel(direct, 160, 62, 30)[0], 0);  // the material's uv grows rightwards and down
}

TEST_F(Display, ARendererThatWarmedUpDrawsWhatOneThatDidNotDraws) {
    const auto target = render::add_render_target(*images_, *settings_, 160, 120);
    const auto pattern = images_->add(checker(9, 7));
    const ui::ImageNode tiled{pattern, ui::Color::srgb(1.0f, 0.8f, 0.6f), ui::ImageMode::Tiled, true, true, 1.0f};
    WindowScene scene(ui::Color::srgb(0.2f, 0.4f, 0.6f, 0.8f), "WARM");
    scene.e[3].image = &tiled;
    const auto& e = scene.e;
    const auto frame = lay_out(e, {{{160, 120}, 1.0f}});
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);

    render::Renderer warmed(*fonts_);
    warmed.warm_up();
    render::Renderer cold(*fonts_);
    for (const std::optional<render::ImageHandle> into : {std::optional<render::ImageHandle>{}, std::optional{target}}) {
        const auto want = drawn_whole(cold, frame, e, into, {160, 120}, clear);
        EXPECT_EQ(drawn_whole(warmed, frame, e, into, {160, 120}, clear), want) << (into ? "picture" : "window");
    }
}

TEST_F(Display, ASourceRectangleCropsTheImageTexelByTexel) {
    // Four columns in four colours; the crop from x 1.5 to 3.5 spreads over four pixels.
    Image strip;
    strip.width = 4;
    strip.height = 2;
    const std::uint8_t reds[] = {10, 80, 150, 220};
    for (std::uint32_t y = 0; y < 2; ++y)
        for (const std::uint8_t r : reds) strip.rgba.insert(strip.rgba.end(), {r, 0, 0, 255});
    const auto handle = images_->add(std::move(strip));
    renderer_->sync(*images_, *settings_);

    struct Case {
        ui::Rect source;
        std::vector<int> columns;  // the red of each drawn pixel, -1 for nothing drawn
    };
    const Case cases[] = {
        {{1.5f, 0.0f, 3.5f, 2.0f}, {80, 150, 150, 220}},
        {{0.0f, 0.0f, 4.0f, 2.0f}, {10, 80, 150, 220}},
        {{2.0f, 1.0f, 9.0f, 2.0f}, {150, 150, 220, 220}},  // clamped to the image
        {{5.0f, 0.0f, 6.0f, 2.0f}, {-1, -1, -1, -1}},      // wholly outside: nothing
    };
    for (const Case& c : cases) {
        ui::Node n;
        n.width = px(4);
        n.height = px(2);
        ui::ImageNode shown{handle, ui::kWhite, ui::ImageMode::Stretch, true, true, 1.0f};
        shown.source = c.source;
        std::vector<ui::Element> e(1);
        e[0].node = &n;
        e[0].image = &shown;
        const auto f = lay_out(e, {{{4, 2}, 1.0f}});
        renderer_->draw(f, e, 0, std::nullopt, {4, 2}, ui::kTransparent);
        const auto pixels = renderer_->read_pixels(std::nullopt);
        for (std::uint32_t x = 0; x < 4; ++x) {
            const std::uint8_t* p = pixel(pixels, 4, x, 1);
            if (c.columns[x] < 0) {
                EXPECT_EQ(p[3], 0) << c.source.min_x << " column " << x;
            } else {
                EXPECT_EQ(p[0], c.columns[x]) << c.source.min_x << " column " << x;
            }
        }
    }
}

// Every glyph of a small label keeps all its columns and rows, the same pixels as the glyph
// drawn alone at its pen rounded to whole pixels, wherever the layout puts the node: an odd
// text width or a fractional left edge puts the node's centre between pixels.
TEST_F(Display, SmallGlyphsLandWholeOnFractionalNodePlaces) {
    auto& images = *images_;
    auto& settings = *settings_;
    constexpr std::uint32_t kW = 160, kH = 24;
    const auto target = render::add_render_target(images, settings, kW, kH);
    renderer_->sync(images, settings);

    const char* const labels[] = {"ELIMINATION", "CAPTURE THE FLAG", "AREA CAPTURE", "TOWER DEFENSE"};
    for (const char* label : labels)
        for (const float size : {10.0f, 11.0f, 12.0f, 13.0f})
            for (const float left : {3.0f, 3.25f, 3.5f}) {
                SCOPED_TRACE(::testing::Message() << label << " at " << size << " px, left " << left);
                ui::Node root;
                root.width = px(float(kW));
                root.height = px(float(kH));
                root.padding = {px(left), px(0), px(2), px(0)};
                root.align_items = layout::Align::Start;
                const ui::Node node;
                ui::Text text;
                text.spans.push_back({label, ui::FontId{0}, size, ui::kWhite});
                text.wrap = false;
                std::vector<ui::Element> e(2);
                e[0].node = &root;
                e[0].children = {1};
                e[1].node = &node;
                e[1].text = &text;
                e[1].parent = 0;
                const auto frame = lay_out(e, {{{float(kW), float(kH)}, 1.0f}});
                renderer_->draw(frame, e, 0, target, {float(kW), float(kH)}, ui::kTransparent);
                const auto drawn = renderer_->read_pixels(target);

                const ui::Placed& placed = frame.placed[1];
                const float x = placed.global.tx - placed.computed.size.x * 0.5f;
                const float y = placed.global.ty - placed.computed.size.y * 0.5f;
                std::vector<bool> alone(std::size_t{kW} * kH, false);
                for (const auto& g : fonts_->lay_out(text, std::nullopt).glyphs) {
                    const text::Bitmap bm = fonts_->rasterize(g.font, g.size, g.index);
                    const int x0 = int(std::round(x + g.x)) + bm.left, y0 = int(std::round(y + g.y)) - bm.top;
                    for (int r = 0; r < bm.height; ++r)
                        for (int c = 0; c < bm.width; ++c)
                            if (bm.alpha[std::size_t(r * bm.width + c)])
                                alone[std::size_t((y0 + r) * int(kW) + x0 + c)] = true;
                }
                int off = 0;
                for (std::uint32_t py = 0; py < kH; ++py)
                    for (std::uint32_t px = 0; px < kW; ++px)
                        if ((pixel(drawn, kW, px, py)[3] > 127) != alone[std::size_t{py} * kW + px]) ++off;
                EXPECT_EQ(off, 0);
            }
}

TEST_F(Display, ReadsThroughPixelBuffersEqualTheDirectReadBack) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 48, 24);
    renderer_->sync(images, settings);
    // A red block in the top-left corner, so a frame read upside down differs.
    ui::Node root;
    root.width = px(48);
    root.height = px(24);
    ui::Node block;
    block.width = px(10);
    block.height = px(6);
    const ui::BackgroundColor red{ui::Color::srgb(1, 0, 0)};
    std::vector<ui::Element> e(2);
    e[0].node = &root;
    e[0].children = {1};
    e[1].node = &block;
    e[1].background = &red;
    e[1].parent = 0;
    const auto frame = lay_out(e, {{{160, 120}, 1.0f}});

    for (const std::optional<render::ImageHandle> into : {std::optional<render::ImageHandle>{}, std::optional{target}}) {
        const ui::Vec2 size = into ? ui::Vec2{48, 24} : ui::Vec2{160, 120};
        renderer_->draw(frame, e, 0, into, size, ui::Color::srgb(0, 0, 1));
        if (!into) renderer_->present(size);
        const auto direct = renderer_->read_pixels(into);
        renderer_->start_read(7, into);
        renderer_->start_read(8, into);
        EXPECT_EQ(renderer_->reads_in_flight(), 2u);
        const auto shots = renderer_->take_reads(true);
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_EQ(shots[0].id, 7u);
        EXPECT_EQ(shots[1].id, 8u);
        EXPECT_EQ(shots[0].width, static_cast<std::uint32_t>(size.x));
        EXPECT_EQ(shots[0].height, static_cast<std::uint32_t>(size.y));
        EXPECT_EQ(shots[0].format, capture::PixelFormat::Rgba8);
        EXPECT_EQ(shots[0].pixels, direct);
        EXPECT_EQ(pixel(shots[0].pixels, static_cast<std::uint32_t>(size.x), 2, 2)[0], 255);
        EXPECT_EQ(renderer_->reads_in_flight(), 0u);
    }
}

// Frames whose bottom quads stay the same keep them as a picture and copy it; anything those
// quads show changing draws them again. Either way the pixels are those of a full drawing.
TEST_F(Display, SteadyBottomLayersAreCopiedAndRedrawnWhenTheyChange) {
    const WholeFrames whole_frames;
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 160, 120);
    const auto ground = images.add(checker(8, 8));
    renderer_->sync(images, settings);

    ui::Node root;
    root.width = px(160);
    root.height = px(120);
    ui::Node layer;
    layer.position = layout::PositionType::Absolute;
    layer.width = px(160);
    layer.height = px(120);
    ui::Node mover;
    mover.position = layout::PositionType::Absolute;
    mover.width = px(20);
    mover.height = px(14);
    ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::ImageNode tiles{ground, ui::Color::srgb(1, 1, 1, 0.8f), ui::ImageMode::Tiled, true, true, 1.0f};
    const ui::BackgroundColor spark{ui::Color::srgb(1, 0.6f, 0.1f, 0.7f)};
    std::vector<ui::Element> e(4);
    e[0].node = &root;
    e[0].background = &under;
    e[0].children = {1, 2, 3};
    e[1].node = &layer;
    e[1].image = &tiles;
    e[2].node = &mover;
    e[2].background = &spark;
    ui::Node label_node;
    label_node.position = layout::PositionType::Absolute;
    ui::Text label;
    label.spans.push_back({"ROUND 3", ui::FontId{0}, 13, ui::kWhite});
    e[3].node = &label_node;
    e[3].text = &label;
    for (std::uint32_t i = 1; i < e.size(); ++i) e[i].parent = 0;

    render::Renderer whole(*fonts_);
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    for (const std::optional<render::ImageHandle> into : {std::optional<render::ImageHandle>{}, std::optional{target}}) {
        SCOPED_TRACE(into ? "image target" : "window");
        auto draw = [&](float x, ui::Color with) {
            mover.inset.left = px(x);
            const auto frame = lay_out(e, {{{160, 120}, 1.0f}});
            renderer_->draw(frame, e, 0, into, {160, 120}, with);
            if (!into) renderer_->present({160, 120});
            const auto stats = renderer_->last_stats();
            EXPECT_EQ(renderer_->read_pixels(into), drawn_whole(whole, frame, e, into, {160, 120}, with))
                << "mover at " << x;
            return stats;
        };
        draw(10, clear);
        EXPECT_EQ(draw(30, clear).base_redraws, 1u);  // the same bottom twice: kept
        for (const float x : {50.0f, 10.0f}) {
            const auto copied = draw(x, clear);
            EXPECT_EQ(copied.cached_quads, 2u);
            EXPECT_EQ(copied.base_redraws, 0u);
        }

        const ui::BackgroundColor kept = under;
        const Change changes[] = {
            {"background colour", [&] { under.color = ui::Color::srgb(0.6f, 0.2f, 0.2f); }, [&] { under = kept; }},
            texel_change("image texels", ground),
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.what);
            for (const auto& step : {change.make, change.undo}) {
                step();
                EXPECT_EQ(draw(20, clear).cached_quads, 0u);
                draw(40, clear);
                EXPECT_EQ(draw(20, clear).cached_quads, 2u);
            }
        }
        EXPECT_EQ(draw(40, ui::Color::srgb(0.3f, 0.1f, 0.1f)).cached_quads, 0u);  // another clear colour
    }
}

// A target drawn at another size gives back the pictures kept at the old one at once, and draws
// afresh at the new one.
TEST_F(Display, AResizedTargetLetsGoOfItsKeptPictures) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 160, 120);
    render::Renderer renderer(*fonts_);  // of its own: no other test's targets
    renderer.set_tracking(render::Tracking::Whole);
    renderer.sync(images, settings);
    ui::Node root;
    root.width = px(160);
    root.height = px(120);
    ui::Node mover;
    mover.position = layout::PositionType::Absolute;
    mover.width = px(20);
    mover.height = px(14);
    ui::Node layer;
    layer.position = layout::PositionType::Absolute;
    layer.width = px(160);
    layer.height = px(120);
    const ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::BackgroundColor veil{ui::Color::srgb(0.9f, 0.9f, 1, 0.4f)};
    const ui::BackgroundColor spark{ui::Color::srgb(1, 0.6f, 0.1f, 0.7f)};
    std::vector<ui::Element> e(3);
    e[0].node = &root;
    e[0].background = &under;
    e[0].children = {1, 2};
    e[1].node = &layer;
    e[1].background = &veil;
    e[2].node = &mover;
    e[2].background = &spark;
    for (std::uint32_t i = 1; i < e.size(); ++i) e[i].parent = 0;
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    render::Renderer whole(*fonts_);
    const auto draw = [&](float x, ui::Vec2 size) {
        mover.inset.left = px(x);
        const auto frame = lay_out(e, {{size, 1.0f}});
        renderer.draw(frame, e, 0, target, size, clear);
        EXPECT_EQ(renderer.read_pixels(target), drawn_whole(whole, frame, e, target, size, clear)) << "mover at " << x;
    };
    draw(10, {160, 120});
    draw(30, {160, 120});
    ASSERT_EQ(renderer.kept_pictures(), 1u) << "the steady background is kept";

    const auto resize = [&](std::uint32_t w, std::uint32_t h) {
        auto* image = images.get_mut(target);
        image->width = w;
        image->height = h;
        renderer.sync(images, settings);
    };
    resize(1, 1);
    EXPECT_EQ(renderer.kept_pictures(), 0u);
    resize(160, 120);
    for (const float x : {10.0f, 30.0f, 50.0f}) draw(x, {160, 120});
    EXPECT_EQ(renderer.kept_pictures(), 1u) << "kept again at the new size";
}

// A steady layer over moving quads: the steady quads' picture is kept, and only the movers'
// rectangles are drawn anew under whatever moves on top. The pixels are a full drawing's.
TEST_F(Display, SteadyLayersOverMovingQuadsKeepTheirPictureAndRedrawOnlyTheMovers) {
    const WholeFrames whole_frames;
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 160, 120);
    const auto ground = images.add(checker(8, 8));
    const auto haze = images.add(checker(5, 3));
    renderer_->sync(images, settings);

    ui::Node root = absolute(160, 120), ground_node = absolute(160, 120), veil_node = absolute(160, 120);
    root.position = layout::PositionType::Relative;
    ui::Node mover = absolute(26, 18), hopper = absolute(9, 9);
    ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::ImageNode tiles{ground, ui::Color::srgb(1, 1, 1, 0.8f), ui::ImageMode::Tiled, true, true, 1.0f};
    ui::ImageNode veil{haze, ui::Color::srgb(0.9f, 0.8f, 1, 0.55f)};
    const ui::BackgroundColor spark{ui::Color::srgb(1, 0.6f, 0.1f, 0.7f)}, drop{ui::Color::srgb(0.3f, 0.7f, 1, 0.6f)};
    std::vector<ui::Element> e(5);
    e[0].node = &root;
    e[0].background = &under;
    e[0].children = {1, 2, 3, 4};
    e[1].node = &ground_node;
    e[1].image = &tiles;
    e[2].node = &mover;
    e[2].background = &spark;
    e[3].node = &veil_node;
    e[3].image = &veil;
    e[4].node = &hopper;
    e[4].background = &drop;
    for (std::uint32_t i = 1; i < e.size(); ++i) e[i].parent = 0;

    render::Renderer whole(*fonts_);
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    auto draw = [&](float x) {
        mover.inset.left = px(x);
        mover.inset.top = px(x / 2);
        hopper.inset.left = px(150 - x);
        hopper.inset.top = px(40);
        const auto frame = lay_out(e, {{{160, 120}, 1.0f}});
        renderer_->draw(frame, e, 0, target, {160, 120}, clear);
        const auto stats = renderer_->last_stats();
        EXPECT_EQ(renderer_->read_pixels(target), drawn_whole(whole, frame, e, target, {160, 120}, clear))
            << "mover at " << x;
        return stats;
    };
    // Two frames to see what stays, the third keeps it; the movers reach past the edges too.
    draw(10);
    draw(30);
    EXPECT_EQ(draw(50).base_redraws, 1u);
    for (const float x : {150.0f, -12.0f, 70.0f}) {
        const auto copied = draw(x);
        EXPECT_GT(copied.cached_quads, 0u) << x;
        EXPECT_EQ(copied.base_redraws, 0u) << x;
    }

    const ui::ImageNode kept_veil = veil;
    const Change changes[] = {
        {"the steady layer's tint", [&] { veil.tint.a = 0.3f; }, [&] { veil = kept_veil; }},
        texel_change("its image's texels", haze),
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        for (const auto& step : {change.make, change.undo}) {
            step();
            for (const float x : {20.0f, 40.0f, 60.0f}) draw(x);
            EXPECT_GT(draw(80).cached_quads, 0u);
        }
    }
}

// A picture that draws only in a ring, its corners and middle clear, moving under a veil over
// the whole target: by fractions of a pixel, large, over the kept picture of what stays, and
// small, where only what changed is drawn; and several pixels a frame, inside the target, out
// through its edge and out of a room that clips it. The frames are drawn anew only around the
// parts of the ring that draw there or drew where it was, also the rows of it already cut
// away, and equal whole frames.
TEST_F(Display, PicturesThatDrawInPartsMovingUnderAVeilEqualWholeFrames) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 160, 120);
    const auto ground = images.add(checker(8, 8));
    const auto haze = images.add(checker(5, 3));
    Image ring;
    ring.width = 40;
    ring.height = 32;
    for (std::uint32_t y = 0; y < ring.height; ++y)
        for (std::uint32_t x = 0; x < ring.width; ++x) {
            const std::uint32_t edge = std::min({x, y, ring.width - 1 - x, ring.height - 1 - y});
            const bool corner = (x < 9 || x > 30) && (y < 9 || y > 22);
            const auto a = static_cast<std::uint8_t>(edge < 7 && !corner ? 90 + 20 * edge : 0);
            ring.rgba.insert(ring.rgba.end(), {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 7), 120, a});
        }
    const auto sparse = images.add(std::move(ring));

    MoverUnderVeil scene(160, 120, ground, sparse, haze);
    ui::Node& mover = scene.mover;
    // The same, with the picture in a room narrower than the target that clips it.
    ui::Node room = absolute(110, 120);
    room.overflow_x = layout::Overflow::Clip;
    std::vector<ui::Element> roomed = scene.e;
    roomed.insert(roomed.begin() + 2, ui::Element{});
    roomed[0].children = {1, 2, 4};
    roomed[2].node = &room;
    roomed[2].parent = 0;
    roomed[2].children = {3};
    roomed[3].parent = 2;

    struct Case {
        const char* what;
        float scale;   // of the picture's texels
        float x, y;    // the first place
        float dx, dy;  // a frame
        bool in_room;
    };
    constexpr Case kCases[] = {{"large, over the kept picture", 2.6f, 12.0f, 9.0f, 0.37f, 0.23f, false},
                               {"small, drawn where it changed", 1.1f, 12.0f, 9.0f, 0.37f, 0.23f, false},
                               {"jumping right", 1.5f, 2.3f, 20.2f, 7.3f, 1.1f, false},
                               {"leaving through the target's left edge", 2.0f, 70.4f, 10.6f, -6.7f, 0.6f, false},
                               {"leaving its room's clip on the right", 1.5f, 50.2f, 30.3f, 5.9f, -0.7f, true}};
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    for (const Case& c : kCases) {
        const auto& e = c.in_room ? roomed : scene.e;
        render::Renderer tracked(*fonts_), whole(*fonts_);
        tracked.sync(images, settings);
        mover.width = px(40 * c.scale);
        mover.height = px(32 * c.scale);
        int drawn_in_part = 0;
        for (int k = 0; k < 24; ++k) {
            mover.inset.left = px(c.x + c.dx * static_cast<float>(k));
            mover.inset.top = px(c.y + c.dy * static_cast<float>(k));
            const auto frame = lay_out(e, {{{160, 120}, 1.0f}});
            tracked.draw(frame, e, 0, target, {160, 120}, clear);
            const auto stats = tracked.last_stats();
            if (stats.partial || stats.cached_quads > 0) ++drawn_in_part;
            EXPECT_EQ(tracked.read_pixels(target), drawn_whole(whole, frame, e, target, {160, 120}, clear))
                << c.what << ", frame " << k;
        }
        EXPECT_GT(drawn_in_part, 12) << c.what;
    }
}

// A frame-shaped picture over a quad that moves inside its clear middle, as the title's
// vignette lies over its scene: the rectangles drawn anew there leave the picture out, which
// draws nothing there, and every frame equals the frame drawn whole. The same picture with a
// faint middle is drawn in them.
TEST_F(Display, ARectangleInsideAPicturesClearMiddleLeavesThePictureOut) {
    auto& images = *images_;
    auto& settings = *settings_;
    constexpr float W = 320, H = 240;
    const auto target = render::add_render_target(images, settings, 320, 240);
    const auto ground = images.add(checker(8, 8));
    const auto spot = images.add(checker(4, 4));
    // 64 by 48 texels, five pixels each: the middle 32 by 16 texels clear, or faint.
    const auto frame_picture = [&](std::uint8_t middle) {
        Image ring;
        ring.width = 64;
        ring.height = 48;
        for (std::uint32_t y = 0; y < ring.height; ++y)
            for (std::uint32_t x = 0; x < ring.width; ++x) {
                const bool inside = x >= 16 && x < 48 && y >= 16 && y < 32;
                ring.rgba.insert(ring.rgba.end(), {static_cast<std::uint8_t>(x * 4), 90, static_cast<std::uint8_t>(y * 5),
                                                   inside ? middle : std::uint8_t{160}});
            }
        return images.add(std::move(ring));
    };
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    const auto quads_drawn = [&](render::ImageHandle ring) {
        MoverUnderVeil scene(W, H, ground, spot, ring);
        scene.mover.width = px(8);
        scene.mover.height = px(8);
        render::Renderer tracked(*fonts_), whole(*fonts_);
        tracked.sync(images, settings);
        std::size_t quads = 0;
        int partial = 0;
        for (int k = 0; k < 12; ++k) {
            // Within the tile from 96 to 128 on both axes, far inside the clear middle.
            scene.mover.inset.left = px(100.0f + static_cast<float>(k));
            scene.mover.inset.top = px(101.0f + 0.5f * static_cast<float>(k));
            const auto frame = lay_out(scene.e, {{{W, H}, 1.0f}});
            tracked.draw(frame, scene.e, 0, target, {W, H}, clear);
            const auto stats = tracked.last_stats();
            if (k > 0 && stats.partial) {
                ++partial;
                quads += stats.quads;
            }
            EXPECT_EQ(tracked.read_pixels(target), drawn_whole(whole, frame, scene.e, target, {W, H}, clear)) << "frame " << k;
        }
        EXPECT_GE(partial, 10);
        return std::pair{quads, partial};
    };
    const auto [with_clear, clear_frames] = quads_drawn(frame_picture(0));
    const auto [with_faint, faint_frames] = quads_drawn(frame_picture(6));
    ASSERT_EQ(clear_frames, faint_frames);
    EXPECT_EQ(with_clear + static_cast<std::size_t>(clear_frames), with_faint) << "one quad fewer in each frame";
}

// A picture drifting a fraction of a pixel a frame, as the title's cloud shadows do, under a
// veil: it draws what it drew until a pixel centre crosses to another of its texels, so those
// frames redraw nothing, and every frame equals the frame drawn whole. A renderer that takes
// a moved picture to draw what it drew is caught.
TEST_F(Display, PicturesDriftingLessThanATexelRedrawOnlyWhenAPixelCrossesToAnother) {
    auto& images = *images_;
    auto& settings = *settings_;
    constexpr float W = 200, H = 120;
    const auto target = render::add_render_target(images, settings, 200, 120);
    const auto ground = images.add(checker(8, 8));
    const auto haze = images.add(checker(5, 3));
    Image blot;  // soft edges, no two neighbours alike
    blot.width = 30;
    blot.height = 20;
    for (std::uint32_t y = 0; y < blot.height; ++y)
        for (std::uint32_t x = 0; x < blot.width; ++x) {
            const std::uint32_t edge = std::min({x, y, blot.width - 1 - x, blot.height - 1 - y});
            blot.rgba.insert(blot.rgba.end(), {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 12),
                                               static_cast<std::uint8_t>(40 + 7 * ((x * 3 + y) % 11)),
                                               static_cast<std::uint8_t>(std::min(edge, 4u) * 50)});
        }
    const auto drifting = images.add(std::move(blot));

    MoverUnderVeil scene(W, H, ground, drifting, haze);
    ui::Node& mover = scene.mover;
    const auto& e = scene.e;

    struct Case {
        const char* what;
        float scale;   // target pixels a texel
        float dx, dy;  // a frame
        int quiet;     // frames at least that redraw nothing though it moved
    };
    constexpr Case kCases[] = {{"four pixels a texel, drifting right", 4.0f, 0.2f, 0.0f, 12},
                               {"2.6 pixels a texel, drifting both ways", 2.6f, 0.37f, 0.23f, 0},
                               {"a pixel a texel, drifting down", 1.0f, 0.0f, 0.3f, 10},
                               {"smaller than its texels, drifting left", 0.7f, -0.31f, 0.17f, 0}};
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    const auto play = [&](const Case& c, const render::Damage& damage) {
        render::Renderer tracked(*fonts_), whole(*fonts_);
        tracked.set_damage(damage);
        tracked.sync(images, settings);
        mover.width = px(30 * c.scale);
        mover.height = px(20 * c.scale);
        int differ = 0, quiet = 0;
        for (int k = 0; k < 30; ++k) {
            mover.inset.left = px(60.3f + c.dx * static_cast<float>(k));
            mover.inset.top = px(20.3f + c.dy * static_cast<float>(k));
            const auto frame = lay_out(e, {{{W, H}, 1.0f}});
            tracked.draw(frame, e, 0, target, {W, H}, clear);
            const auto stats = tracked.last_stats();
            if (k > 0 && stats.partial && stats.redrawn_pixels == 0) ++quiet;
            if (tracked.read_pixels(target) != drawn_whole(whole, frame, e, target, {W, H}, clear)) ++differ;
        }
        return std::pair{differ, quiet};
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto [differ, quiet] = play(c, kCounted);
        EXPECT_EQ(differ, 0);
        EXPECT_GE(quiet, c.quiet);
        EXPECT_GT(play(c, kForgetsMovedPictures).first, 0);
    }
}

// Layers under a steady veil that move in turns, never all in one frame, as drifting haze does.
// The kept picture follows the frames, redrawn only where they moved since the last one, so
// one picture serves throughout, even when every layer has moved within a few frames of it.
TEST_F(Display, LayersMovingInTurnsUnderASteadyVeilKeepOnePictureWhileItServes) {
    const WholeFrames whole_frames;
    auto& images = *images_;
    auto& settings = *settings_;
    constexpr float W = 320, H = 240;
    const auto target = render::add_render_target(images, settings, 320, 240);
    const auto ground = images.add(checker(8, 8));
    const auto haze = images.add(checker(5, 3));
    renderer_->sync(images, settings);
    render::Renderer whole(*fonts_);
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);

    struct Scene {
        const char* what;
        int layers;
        float side;
    };
    for (const Scene& scene : {Scene{"two small layers", 2, 64}, Scene{"four large layers", 4, 96}}) {
        SCOPED_TRACE(scene.what);
        ui::Node root = absolute(W, H), full = absolute(W, H);
        root.position = layout::PositionType::Relative;
        std::vector<ui::Node> layer(static_cast<std::size_t>(scene.layers), absolute(scene.side, scene.side));
        const ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
        const ui::ImageNode tiles{ground, ui::Color::srgb(1, 1, 1, 0.8f), ui::ImageMode::Tiled, true, true, 1.0f};
        const ui::ImageNode cloud{haze, ui::Color::srgb(1, 0.9f, 0.8f, 0.5f)};
        const ui::ImageNode veil{haze, ui::Color::srgb(0.9f, 0.8f, 1, 0.55f)};
        std::vector<ui::Element> e(static_cast<std::size_t>(scene.layers) + 3);
        e[0].node = &root;
        e[0].background = &under;
        e[1].node = &full;
        e[1].image = &tiles;
        for (std::size_t k = 0; k < layer.size(); ++k) {
            e[k + 2].node = &layer[k];
            e[k + 2].image = &cloud;
        }
        e.back().node = &full;
        e.back().image = &veil;
        for (std::uint32_t i = 1; i < e.size(); ++i) {
            e[0].children.push_back(i);
            e[i].parent = 0;
        }

        std::size_t kept_frames = 0, redraws = 0;
        for (int frame = 0; frame < 160; ++frame) {
            for (std::size_t k = 0; k < layer.size(); ++k) {
                // Layer k has moved one step for each of the frames so far that were its turn.
                const int steps = (frame + scene.layers - 1 - static_cast<int>(k)) / scene.layers;
                const float column = static_cast<float>(k % 2) * (W - scene.side) * 0.9f;
                layer[k].inset.left = px(column + 2.0f * static_cast<float>(steps % 20));
                layer[k].inset.top = px(static_cast<float>(k / 2) * (H - scene.side) + 8.0f);
            }
            const auto frame_layout = lay_out(e, {{{W, H}, 1.0f}});
            renderer_->draw(frame_layout, e, 0, target, {W, H}, clear);
            const auto stats = renderer_->last_stats();
            ASSERT_EQ(renderer_->read_pixels(target), drawn_whole(whole, frame_layout, e, target, {W, H}, clear))
                << "frame " << frame;
            if (stats.cached_quads > 0) ++kept_frames;
            redraws += stats.still_redraws;
        }
        EXPECT_GE(kept_frames, 150u);
        EXPECT_EQ(redraws, 1u);
    }
}

// Rain over a steady veil, with a picture drifting under it: each frame is drawn over the kept
// picture, copied back from it only where drops fell last frame and where the picture moved.
// Forgetting where the drops fell leaves them standing in the frame. Once the rain stops, the
// frames are drawn again only where the picture moved.
TEST_F(Display, RainOverASteadyVeilIsWipedWhereItFell) {
    auto& images = *images_;
    auto& settings = *settings_;
    constexpr float W = 320, H = 240;
    const auto target = render::add_render_target(images, settings, 320, 240);
    const auto ground = images.add(checker(8, 8));
    const auto drifting = images.add(checker(24, 16));
    const auto haze = images.add(checker(5, 3));
    renderer_->sync(images, settings);
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);

    MoverUnderVeil scene(W, H, ground, drifting, haze);
    scene.mover.width = px(48);
    scene.mover.height = px(32);
    constexpr std::size_t kColumns = 8, kRows = 5;
    std::vector<ui::Node> drops(kColumns * kRows, absolute(3, 9));
    const ui::BackgroundColor water{ui::Color::srgb(0.7f, 0.8f, 1.0f, 0.6f)};
    std::vector<ui::Element>& e = scene.e;
    for (ui::Node& d : drops) {
        e[0].children.push_back(static_cast<std::uint32_t>(e.size()));
        ui::Element& element = e.emplace_back();
        element.node = &d;
        element.background = &water;
        element.parent = 0;
    }

    struct Played {
        int differ = 0, over_still = 0, partial_at_end = 0;
    };
    const auto play = [&](const render::Damage& damage, bool software) {
        render::Renderer tracked(*fonts_), whole(*fonts_);
        tracked.set_damage(damage);
        tracked.set_window_keeps_frame(software);  // many small copies, else a few larger ones
        tracked.sync(images, settings);
        Played got;
        for (int k = 0; k < 70; ++k) {
            scene.mover.inset.left = px(40.0f + 1.5f * static_cast<float>(k));
            scene.mover.inset.top = px(60.0f);
            const int fell = std::min(k, 39);  // the rain stops after 40 frames
            for (std::size_t i = 0; i < drops.size(); ++i) {
                const float fall = static_cast<float>((static_cast<int>(i) * 37 + 7 * fell) % static_cast<int>(H));
                drops[i].inset.left = px(static_cast<float>(i % kColumns) * (W / kColumns) + 11.0f);
                drops[i].inset.top = px(fall);
            }
            const auto frame = lay_out(e, {{{W, H}, 1.0f}});
            tracked.draw(frame, e, 0, target, {W, H}, clear);
            const auto stats = tracked.last_stats();
            if (!stats.partial && stats.cached_quads > 0) ++got.over_still;
            if (k >= 60 && stats.partial) ++got.partial_at_end;
            if (tracked.read_pixels(target) != drawn_whole(whole, frame, e, target, {W, H}, clear)) ++got.differ;
        }
        return got;
    };
    for (const bool software : {true, false}) {
        SCOPED_TRACE(software ? "a software rasteriser" : "a graphics card");
        const Played tracked = play(kCounted, software);
        EXPECT_EQ(tracked.differ, 0);
        EXPECT_GE(tracked.over_still, 30);
        EXPECT_EQ(tracked.partial_at_end, 10);
    }
    EXPECT_GT(play(kForgetsLeftPlaces, true).differ, 0);
}

// A transition between two pictures of a scene: at a value of 1 and more the second alone.
constexpr const char* kShowSource = R"(#version 330 core
in vec2 uv;
uniform sampler2D first;
uniform sampler2D second;
uniform float value;
uniform vec2 node_size;
out vec4 color;
void main() {
    ivec2 at = ivec2(min(floor(uv * vec2(textureSize(second, 0))), vec2(textureSize(second, 0) - 1)));
    color = value >= 1.0 ? texelFetch(second, at, 0) : mix(texelFetch(first, at, 0), texelFetch(second, at, 0), value);
}
)";

// A scene drawn into a picture and shown whole in the window through a material, with a panel
// and a pointer over it, as the title and the match screen are. Every frame drawn where it
// changed equals the same frame drawn whole, through motion, frames where nothing moves, a
// transition, a page change and a resize; a frame where nothing changed draws and shows
// nothing; and a renderer that forgets where the quads were is caught.
TEST_F(Display, FramesDrawnWhereTheyChangedEqualWholeFrames) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto scene_frame = render::add_render_target(images, settings, 160, 120);
    const auto old_frame = render::add_render_target(images, settings, 160, 120);
    const auto ground = images.add(checker(8, 8));
    const auto haze = images.add(checker(5, 3));
    constexpr std::uint32_t kShow = 60;

    ui::Node scene_root = absolute(160, 120), full = absolute(160, 120), cloud = absolute(24, 14), unit = absolute(6, 6);
    scene_root.position = layout::PositionType::Relative;
    ui::Node window_root = absolute(160, 120), panel = absolute(70, 30), label_node, pointer = absolute(6, 6);
    window_root.position = layout::PositionType::Relative;
    panel.border = layout::Sides::all(px(2));
    panel.padding = layout::Sides::all(px(3));
    const ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::ImageNode tiles{ground, ui::Color::srgb(1, 1, 1, 0.8f), ui::ImageMode::Tiled, true, true, 1.0f};
    const ui::ImageNode drift{haze, ui::Color::srgb(1, 0.9f, 0.8f, 0.5f)};
    const ui::ImageNode veil{haze, ui::Color::srgb(0.9f, 0.8f, 1, 0.3f)};
    const ui::BackgroundColor spark{ui::Color::srgb(1, 0.6f, 0.1f, 0.7f)}, card{ui::Color::srgb(0.1f, 0.1f, 0.2f, 0.85f)};
    const ui::BorderColor edge{ui::Color::srgb(1, 1, 1)};
    const ui::BorderRadius round = ui::BorderRadius::all(5);
    const ui::BackgroundColor dot{ui::Color::srgb(1, 1, 1)};
    ui::Text label;
    ui::MaterialNode shown{kShow, old_frame, scene_frame, 1.0f};
    std::vector<ui::Element> e(9);
    e[0].node = &scene_root;
    e[0].background = &under;
    e[0].target = 1;
    e[0].children = {1, 2, 3, 4};
    e[1].node = &full;
    e[1].image = &tiles;
    e[2].node = &cloud;
    e[2].image = &drift;
    e[3].node = &unit;
    e[3].background = &spark;
    e[4].node = &full;
    e[4].image = &veil;
    for (std::uint32_t i = 1; i <= 4; ++i) e[i].parent = 0;
    e[5].node = &window_root;
    e[5].material = &shown;
    e[5].children = {6, 8};
    e[6].node = &panel;
    e[6].background = &card;
    e[6].border_color = &edge;
    e[6].radius = &round;
    e[6].children = {7};
    e[7].node = &label_node;
    e[7].text = &label;
    e[7].parent = 6;
    e[8].node = &pointer;
    e[8].background = &dot;
    e[6].parent = e[8].parent = 5;

    const auto scene_clear = ui::Color::srgb(0.1f, 0.1f, 0.3f), window_clear = ui::Color::srgb(0, 0, 0);
    constexpr int kFrames = 60;
    // The scene at frame k: the cloud drifts every frame, the unit every other one until frame
    // 20, nothing moves from 20 to 27, a transition runs from 30 to 34, the page changes at 40
    // and the window shrinks at 50.
    const auto set_up = [&](int k) {
        const int moving = k < 20 ? k : k < 28 ? 20 : k - 7;
        const float w = k < 50 ? 160 : 144, h = k < 50 ? 120 : 104;
        for (ui::Node* n : {&scene_root, &full, &window_root}) {
            n->width = px(w);
            n->height = px(h);
        }
        for (const auto frame : {scene_frame, old_frame})
            if (images.get(frame)->width != static_cast<std::uint32_t>(w)) {
                auto* image = images.get_mut(frame);  // a new version of the picture
                image->width = static_cast<std::uint32_t>(w);
                image->height = static_cast<std::uint32_t>(h);
            }
        cloud.inset.left = px(static_cast<float>(10 + 3 * moving % 90));
        cloud.inset.top = px(36);
        unit.inset.left = px(static_cast<float>(40 + 2 * (moving / 2)));
        unit.inset.top = px(72);
        shown.value = k >= 30 && k < 35 ? static_cast<float>(k - 30) / 5.0f : 1.0f;
        label.spans = {{k < 40 ? "ROUND 3" : "HANGAR", ui::FontId{0}, 13, ui::Color::srgb(1, 0.8f, 0.2f)}};
        panel.inset.left = px(k < 40 ? 8 : 80);
        panel.inset.top = px(k < 40 ? 8 : 70);
        pointer.inset.left = px(static_cast<float>(100 + (moving % 7)));
        pointer.inset.top = px(20);
        return ui::Vec2{w, h};
    };
    const auto draw = [&](render::Renderer& r, ui::Vec2 size, bool& showed) {
        const auto frame = lay_out(e, {{size, 1.0f}, {size, 1.0f}});
        r.sync(images, settings);
        r.draw(frame, e, 1, scene_frame, size, scene_clear);
        const render::Stats scene = r.last_stats();
        r.draw(frame, e, 0, std::nullopt, size, window_clear);
        showed = r.present(size);
        return scene;
    };
    // The frames as a renderer draws them whole, first: a window that keeps its frame must not
    // be drawn into by another renderer between two of its frames.
    std::vector<std::vector<std::uint8_t>> wholes;
    {
        render::Renderer whole(*fonts_);
        EXPECT_TRUE(whole.set_material(kShow, kShowSource, true).has_value());
        whole.set_tracking(render::Tracking::Whole);
        for (int k = 0; k < kFrames; ++k) {
            bool showed = false;
            draw(whole, set_up(k), showed);
            EXPECT_TRUE(showed);
            wholes.push_back(whole.read_pixels(std::nullopt));
        }
    }
    struct Played {
        int differ = 0, partial = 0, rested = 0, followed = 0, unshown = 0;
    };
    // `keeps`: the window keeps its frame, and each frame shows only the parts it lists.
    const auto play = [&](const render::Damage& damage, bool keeps) {
        render::Renderer tracked(*fonts_);
        EXPECT_TRUE(tracked.set_material(kShow, kShowSource, true).has_value());
        tracked.set_damage(damage);
        tracked.set_window_keeps_frame(keeps);
        Played got;
        std::vector<std::uint8_t> before;  // the frame last shown
        for (int k = 0; k < kFrames; ++k) {
            const ui::Vec2 size = set_up(k);
            bool showed = false;
            const render::Stats scene = draw(tracked, size, showed);
            const render::Stats window = tracked.last_stats();
            const auto shown = tracked.read_pixels(std::nullopt);
            if (shown != wholes[static_cast<std::size_t>(k)]) ++got.differ;
            if (window.partial && scene.partial) ++got.partial;
            // The scene drawn whole, or over a kept picture, told the window where it changed.
            if (window.partial && !scene.partial) ++got.followed;
            // Every pixel that changed lies in a part shown, rows counted from the bottom.
            const auto& parts = tracked.shown_parts();
            if (keeps && showed && !parts.empty() && before.size() == shown.size()) {
                const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const std::size_t at = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x);
                        if (std::equal(&shown[at], &shown[at] + 4, &before[at])) continue;
                        const int row = h - 1 - y;
                        if (std::ranges::none_of(parts, [&](const auto& p) {
                                return x >= p[0] && x < p[0] + p[2] && row >= p[1] && row < p[1] + p[3];
                            }))
                            ++got.unshown;
                    }
            }
            if (showed) before = shown;
            // Nothing moved since the last frame, and the one before was kept: nothing drawn,
            // nothing shown. A swapped window draws the frame after the last change whole
            // again, to keep a copy of it.
            if (k > (keeps ? 20 : 21) && k < 28) {
                EXPECT_TRUE(scene.partial && window.partial) << "frame " << k;
                EXPECT_EQ(scene.redrawn_pixels + window.redrawn_pixels, 0u) << "frame " << k;
                EXPECT_EQ(window.draw_calls, 0u) << "frame " << k;
                EXPECT_FALSE(showed) << "frame " << k;
                ++got.rested;
            } else if (k > 0) {
                EXPECT_TRUE(showed) << "frame " << k;
            }
            // A transition, and the first frame of a new size, are drawn whole.
            if ((k >= 30 && k < 35) || k == 50) {
                EXPECT_FALSE(window.partial) << "frame " << k;
            }
        }
        return got;
    };
    for (const bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "the window keeps its frame" : "the window is swapped");
        const Played tracked = play(kCounted, keeps);
        EXPECT_EQ(tracked.differ, 0);
        EXPECT_EQ(tracked.unshown, 0);
        EXPECT_EQ(tracked.rested, keeps ? 7 : 6);
        EXPECT_GE(tracked.partial, 15);
        if (keeps) {
            EXPECT_GT(tracked.followed, 0);
        }
        EXPECT_GT(play(kForgetsLeftPlaces, keeps).differ, 0);
    }
}

// The scene moves between two pictures as the title's does: shown whole for a while, then
// mixed with the picture it left, shown whole from the other one, once off the window's
// corner, and back, with a texel of the ground changing in the frame that transition starts.
// The picture shown whole stays what its last frame drew whenever something reads it: the
// transition that leaves it, a screenshot of it taken frames later, the window where it is
// not shown whole. Each window frame and each screenshot equals a renderer's that draws every
// frame whole and reads each picture back as soon as it has drawn it.
TEST_F(Display, PicturesShownWholeStayWhatTheyDrewForWhatReadsThemLater) {
    auto& images = *images_;
    auto& settings = *settings_;
    const std::array frames{render::add_render_target(images, settings, 160, 120),
                            render::add_render_target(images, settings, 160, 120)};
    const auto ground = images.add(checker(8, 8));
    const auto haze = images.add(checker(5, 3));
    constexpr std::uint32_t kShow = 61;

    ui::Node scene_root = absolute(160, 120), full = absolute(160, 120), cloud = absolute(24, 14), unit = absolute(6, 6);
    scene_root.position = layout::PositionType::Relative;
    ui::Node window_root = absolute(160, 120), panel = absolute(70, 30), label_node;
    window_root.position = layout::PositionType::Relative;
    panel.border = layout::Sides::all(px(2));
    panel.padding = layout::Sides::all(px(3));
    panel.inset.left = px(8);
    panel.inset.top = px(8);
    const ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::ImageNode tiles{ground, ui::Color::srgb(1, 1, 1, 0.8f), ui::ImageMode::Tiled, true, true, 1.0f};
    const ui::ImageNode drift{haze, ui::Color::srgb(1, 0.9f, 0.8f, 0.5f)};
    const ui::ImageNode veil{haze, ui::Color::srgb(0.9f, 0.8f, 1, 0.3f)};
    const ui::BackgroundColor spark{ui::Color::srgb(1, 0.6f, 0.1f, 0.7f)}, card{ui::Color::srgb(0.1f, 0.1f, 0.2f, 0.85f)};
    const ui::BorderColor edge{ui::Color::srgb(1, 1, 1)};
    ui::Text label;
    label.spans = {{"VANTRETH", ui::FontId{0}, 13, ui::Color::srgb(1, 0.8f, 0.2f)}};
    ui::MaterialNode shown{kShow, frames[1], frames[0], 1.0f};
    std::vector<ui::Element> e(8);
    e[0].node = &scene_root;
    e[0].background = &under;
    e[0].target = 1;
    e[0].children = {1, 2, 3, 4};
    e[1].node = &full;
    e[1].image = &tiles;
    e[2].node = &cloud;
    e[2].image = &drift;
    e[3].node = &unit;
    e[3].background = &spark;
    e[4].node = &full;
    e[4].image = &veil;
    for (std::uint32_t i = 1; i <= 4; ++i) e[i].parent = 0;
    e[5].node = &window_root;
    e[5].material = &shown;
    e[5].children = {6};
    e[6].node = &panel;
    e[6].background = &card;
    e[6].border_color = &edge;
    e[6].children = {7};
    e[6].parent = 5;
    e[7].node = &label_node;
    e[7].text = &label;
    e[7].parent = 6;

    const auto scene_clear = ui::Color::srgb(0.1f, 0.1f, 0.3f), window_clear = ui::Color::srgb(0, 0, 0);
    constexpr ui::Vec2 kSize{160, 120};
    const std::uint8_t kept_texel = images.get(ground)->rgba[0];
    // Frame k: the scene moves every frame, into picture 0 until frame 12, picture 1 until
    // frame 26 and picture 0 again, each move a transition of four frames from the picture
    // left; the window shows the picture a pixel off its corner at frames 20 and 21, and the
    // ground's first texel changes at frame 26.
    const auto set_up = [&](int k) {
        const std::size_t now = k < 12 ? 0 : k < 26 ? 1 : 0;
        const int since = k < 12 ? 12 : k < 26 ? k - 12 : k - 26;
        cloud.inset.left = px(static_cast<float>(10 + 3 * k % 90));
        cloud.inset.top = px(36);
        unit.inset.left = px(static_cast<float>(40 + k));
        unit.inset.top = px(72);
        shown.first = frames[1 - now];
        shown.second = frames[now];
        shown.value = since < 4 ? static_cast<float>(since) / 4.0f : 1.0f;
        window_root.inset.left = px(k == 20 || k == 21 ? 1.0f : 0.0f);
        if (k == 26) set_texel(ground, 9);
        return frames[now];
    };
    // Screenshots: of the picture shown whole at frame 8, and at frame 30 of the one the scene
    // left at frame 26.
    const auto screenshot = [&](int k) -> std::optional<render::ImageHandle> {
        if (k == 8) return frames[0];
        if (k == 30) return frames[1];
        return std::nullopt;
    };

    render::Renderer tracked(*fonts_), whole(*fonts_);
    for (render::Renderer* r : {&tracked, &whole}) ASSERT_TRUE(r->set_material(kShow, kShowSource, true).has_value());
    whole.set_tracking(render::Tracking::Whole);
    // Both draw into the one window: each frame is read before the other renderer draws.
    const auto window_frame = [&](render::Renderer& r, const ui::Frame& frame, render::ImageHandle into) {
        r.sync(images, settings);
        r.draw(frame, e, 1, into, kSize, scene_clear);
        if (&r == &whole) r.read_pixels(into);
        r.draw(frame, e, 0, std::nullopt, kSize, window_clear);
        r.present(kSize);
        return r.read_pixels(std::nullopt);
    };
    for (int k = 0; k < 34; ++k) {
        const render::ImageHandle into = set_up(k);
        const auto frame = lay_out(e, {{kSize, 1.0f}, {kSize, 1.0f}});
        EXPECT_TRUE(window_frame(tracked, frame, into) == window_frame(whole, frame, into)) << "window frame " << k;
        if (const auto picture = screenshot(k)) {
            tracked.start_read(static_cast<std::uint64_t>(k), picture);
            const auto taken = tracked.take_reads(true);
            ASSERT_EQ(taken.size(), 1u);
            EXPECT_TRUE(taken[0].pixels == whole.read_pixels(picture)) << "screenshot at frame " << k;
        }
    }
    set_texel(ground, kept_texel);
}


// A spark moves in the scene only under an opaque panel of the window: the window redraws
// nothing for it. A box moving over the panel, the panel moving and the panel moving off the
// spark are redrawn; each frame equals a whole drawing.
TEST_F(Display, ChangesUnderAnOpaquePanelOfTheWindowAreNotRedrawn) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto frame_target = render::add_render_target(images, settings, 160, 120);
    const auto ground = images.add(checker(8, 8));
    constexpr std::uint32_t kShow = 62;

    ui::Node scene_root = absolute(160, 120), full = absolute(160, 120), spark_node = absolute(6, 6);
    scene_root.position = layout::PositionType::Relative;
    ui::Node window_root = absolute(160, 120), panel = absolute(100, 68), cursor = absolute(8, 8);
    window_root.position = layout::PositionType::Relative;
    panel.border = layout::Sides::all(px(2));
    panel.inset.top = px(30);
    cursor.inset.top = px(60);
    const ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::ImageNode tiles{ground, ui::Color::srgb(1, 1, 1, 0.8f), ui::ImageMode::Tiled, true, true, 1.0f};
    const ui::BackgroundColor spark{ui::Color::srgb(1, 0.6f, 0.1f, 0.7f)},
        card{ui::Color::srgb(0.1f, 0.1f, 0.2f)};
    const ui::BackgroundColor mark{ui::Color::srgb(0.9f, 0.9f, 1, 0.6f)};
    const ui::BorderColor edge{ui::Color::srgb(1, 1, 1)};
    ui::MaterialNode shown{kShow, frame_target, frame_target, 1.0f};
    std::vector<ui::Element> e(7);
    e[0].node = &scene_root;
    e[0].background = &under;
    e[0].target = 1;
    e[0].children = {1, 2};
    e[1].node = &full;
    e[1].image = &tiles;
    e[2].node = &spark_node;
    e[2].background = &spark;
    e[1].parent = e[2].parent = 0;
    e[3].node = &window_root;
    e[3].material = &shown;
    e[3].children = {4, 5};
    e[4].node = &panel;
    e[4].background = &card;
    e[4].border_color = &edge;
    e[5].node = &cursor;
    e[5].background = &mark;
    e[4].parent = e[5].parent = 3;

    // Frame k: the spark moves every frame within the 32-pixel tile at (32, 32), which the
    // panel's inside [32, 128) x [32, 96) holds; the box crosses the panel at frames 8 to 11; the
    // panel moves left at frame 16 and off the spark at frame 22.
    const auto set_up = [&](int k) {
        spark_node.inset.left = px(static_cast<float>(40 + k % 16));
        spark_node.inset.top = px(50);
        cursor.inset.left = px(static_cast<float>(k >= 8 && k < 12 ? 50 + 3 * (k - 8) : 140));
        panel.inset.left = px(k < 16 ? 30.0f : k < 22 ? 20.0f : 100.0f);
    };
    const auto scene_clear = ui::Color::srgb(0.1f, 0.1f, 0.3f), window_clear = ui::Color::srgb(0, 0, 0);
    constexpr ui::Vec2 kSize{160, 120};
    render::Renderer tracked(*fonts_), whole(*fonts_);
    for (render::Renderer* r : {&tracked, &whole})
        ASSERT_TRUE(r->set_material(kShow, kShowSource, true).has_value());
    whole.set_tracking(render::Tracking::Whole);
    const auto window_frame = [&](render::Renderer& r, const ui::Frame& frame) {
        r.sync(images, settings);
        r.draw(frame, e, 1, frame_target, kSize, scene_clear);
        r.draw(frame, e, 0, std::nullopt, kSize, window_clear);
        r.present(kSize);
        return r.read_pixels(std::nullopt);
    };
    for (int k = 0; k < 28; ++k) {
        set_up(k);
        const auto frame = lay_out(e, {{kSize, 1.0f}, {kSize, 1.0f}});
        EXPECT_TRUE(window_frame(tracked, frame) == window_frame(whole, frame)) << "window frame " << k;
        const render::Stats& stats = tracked.last_stats();
        // Past the frames after the window's own changes, drawn whole.
        if ((k >= 3 && k < 8) || (k >= 14 && k < 16) || (k >= 18 && k < 22)) {
            EXPECT_TRUE(stats.partial) << k;
            EXPECT_EQ(stats.redrawn_pixels, 0u) << k;
        } else if (k >= 8 && k < 12) {
            EXPECT_GT(stats.redrawn_pixels, 0u) << k;
        }
    }
    EXPECT_GT(tracked.last_stats().redrawn_pixels, 0u) << "the spark shows beside the panel";
}


// A ground colour and a picture over it in a 96 by 64 target, with a third node the test
// fills in; the elements point into it.
struct PictureOverGround {
    PictureOverGround(render::ImageHandle ground, float picture_left)
        : root(absolute(96, 64)), tile(absolute(40, 40)), picture{ground, ui::Color::srgb(1, 1, 1, 0.9f)}, e(3) {
        tile.inset.left = px(picture_left);
        e[0].node = &root;
        e[0].background = &under;
        e[0].children = {1, 2};
        e[1].node = &tile;
        e[1].image = &picture;
        e[2].node = &third;
        e[1].parent = e[2].parent = 0;
    }
    PictureOverGround(const PictureOverGround&) = delete;
    PictureOverGround& operator=(const PictureOverGround&) = delete;

    ui::Node root, tile, third;
    ui::BackgroundColor under{ui::Color::srgb(0.2f, 0.5f, 0.3f)};
    const ui::ImageNode picture;
    std::vector<ui::Element> e;
};

// A frame of the version the target last drew is drawn from what that draw built: nothing
// changed, so nothing is drawn. A picture it shows that changes still shows anew, as does a
// frame of another version.
TEST_F(Display, AFrameOfTheLastVersionIsDrawnAgainOnlyWhereAPictureChanged) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 96, 64);
    const auto ground = images.add(checker(8, 8));
    PictureOverGround scene(ground, 30);
    scene.third.position = layout::PositionType::Absolute;
    ui::Text label;
    label.spans.push_back({"ROUND 3", ui::FontId{0}, 13, ui::kWhite});
    scene.e[2].text = &label;
    const auto& e = scene.e;
    ui::BackgroundColor& under = scene.under;

    render::Renderer r(*fonts_);
    render::Renderer whole(*fonts_);
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    ui::Frame frame = lay_out(e, {{{96, 64}, 1.0f}});
    frame.version = std::uint64_t{1} << 62;
    const auto draw = [&] {
        r.sync(images, settings);
        r.draw(frame, e, 0, target, {96, 64}, clear);
        EXPECT_EQ(r.read_pixels(target), drawn_whole(whole, frame, e, target, {96, 64}, clear));
        return r.last_stats();
    };
    draw();
    draw();
    const auto rested = draw();
    EXPECT_TRUE(rested.partial);
    EXPECT_EQ(rested.redrawn_pixels, 0u);
    EXPECT_EQ(rested.draw_calls, 0u);

    // The picture's texels change under the same version; then the colour under it, with a
    // new version.
    images.get_mut(ground)->rgba[0] = 9;
    EXPECT_GT(draw().quads, 0u);
    draw();
    EXPECT_EQ(draw().redrawn_pixels, 0u);
    under.color = ui::Color::srgb(0.6f, 0.2f, 0.2f);
    ++frame.version;
    EXPECT_GT(draw().quads, 0u);
    EXPECT_EQ(draw().redrawn_pixels, 0u);
}

// A frame of the same version that shows a picture target is compared with the last one, since
// the target may have been drawn again meanwhile: it follows each change and equals a whole drawing.
TEST_F(Display, AFrameOfTheLastVersionShowingAPictureTargetFollowsItsChanges) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto inner = render::add_render_target(images, settings, 16, 16);
    const auto outer = render::add_render_target(images, settings, 96, 64);
    const auto ground = images.add(checker(8, 8));
    PictureOverGround scene(ground, 48);
    scene.third = absolute(16, 16);
    scene.third.inset.left = px(8);
    scene.third.inset.top = px(8);
    const ui::ImageNode target{inner};
    scene.e[2].image = &target;
    const auto& e = scene.e;
    ui::Frame frame = lay_out(e, {{{96, 64}, 1.0f}});
    frame.version = (std::uint64_t{1} << 62) + 1;

    render::Renderer r(*fonts_);
    render::Renderer whole(*fonts_);
    whole.set_tracking(render::Tracking::Whole);
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    const ui::Color fills[] = {ui::Color::srgb(1, 0, 0), ui::Color::srgb(1, 0, 0), ui::Color::srgb(0, 1, 0),
                               ui::Color::srgb(0, 1, 0), ui::Color::srgb(0, 0, 1)};
    for (std::size_t i = 0; i < std::size(fills); ++i) {
        for (render::Renderer* by : {&r, &whole}) {
            by->sync(images, settings);
            by->draw(ui::Frame{}, {}, 0, inner, {16, 16}, fills[i]);
            by->draw(frame, e, 0, outer, {96, 64}, clear);
        }
        EXPECT_EQ(r.read_pixels(outer), whole.read_pixels(outer)) << i;
        // Past the first frames, only the tile under the target is drawn again.
        if (i > 1) {
            EXPECT_TRUE(r.last_stats().partial) << i;
            EXPECT_LE(r.last_stats().redrawn_pixels, 32u * 32u) << i;
        }
    }
}

// A small picture low in the stack moves to and fro every frame under a veil and over a steady
// ground that no whole frame kept: the frames are drawn in parts from the clear until those
// parts come to the target's area, then the ground becomes the base, drawn apart, and the
// parts are drawn over it. Each frame equals a whole drawing.
TEST_F(Display, PartsDrawnFromTheClearLongEnoughKeepTheSteadyBottomAsTheBase) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto target = render::add_render_target(images, settings, 160, 120);
    const auto ground = images.add(checker(8, 8));
    const auto picture = images.add(flat(16, 40, 90, 200));
    const auto haze = images.add(checker(5, 3));
    MoverUnderVeil scene(160, 120, ground, picture, haze);
    ui::Node& mover = scene.mover;
    const auto& e = scene.e;
    mover.width = px(16);
    mover.height = px(16);
    mover.inset.top = px(40);
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    constexpr int kFrames = 90;
    const auto frame_at = [&](int k) {
        mover.inset.left = px(k % 2 == 0 ? 50.0f : 53.0f);
        return lay_out(e, {{{160, 120}, 1.0f}});
    };
    renderer_->sync(images, settings);
    for (const std::optional<render::ImageHandle> into : {std::optional<render::ImageHandle>{}, std::optional{target}}) {
        SCOPED_TRACE(into ? "image target" : "window");
        // Whole frames first: the window keeps its frame, and no other renderer may draw into it
        // between two of the tracked one's.
        std::vector<std::vector<std::uint8_t>> wholes;
        {
            render::Renderer whole(*fonts_);
            whole.sync(images, settings);
            for (int k = 0; k < kFrames; ++k) wholes.push_back(drawn_whole(whole, frame_at(k), e, into, {160, 120}, clear));
        }
        render::Renderer tracked(*fonts_);
        tracked.set_window_keeps_frame(true);
        tracked.sync(images, settings);
        int rebased_at = -1;
        std::size_t drawn_before = 0, drawn_after = 0;
        for (int k = 0; k < kFrames; ++k) {
            tracked.draw(frame_at(k), e, 0, into, {160, 120}, clear);
            if (!into) tracked.present({160, 120});
            const render::Stats stats = tracked.last_stats();
            EXPECT_EQ(tracked.read_pixels(into), wholes[static_cast<std::size_t>(k)]) << "frame " << k;
            if (k == 0) continue;
            EXPECT_TRUE(stats.partial) << "frame " << k;
            if (stats.base_redraws > 0) {
                EXPECT_EQ(rebased_at, -1) << "frame " << k;
                rebased_at = k;
            } else if (rebased_at < 0) {
                drawn_before = stats.quads;
            } else {
                drawn_after = stats.quads;
            }
        }
        EXPECT_GT(rebased_at, 1);
        EXPECT_LT(drawn_after, drawn_before);
    }
}

}  // namespace
