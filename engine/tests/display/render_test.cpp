// Drawing tests: they need a display (Xvfb with Mesa) and read back what the renderer drew.
// Each kind of quad, materials, transforms, clips, glyphs and the window's own frame.

#include "render_fixture.hpp"

#include <png.h>

namespace render_tests {
namespace {

// Draws small element trees, reads the pixels back as RGBA bytes with the top row first, and
// checks them against a golden PNG, hand-worked coordinates or a second drawing of the same scene.
// The usual path is to add images and sync them to the renderer, link elements by index, place
// them with lay_out, draw one target of the frame and read it back. Elements hold plain pointers
// to nodes and styles, so those must stay alive and in place until the drawing is done. A picture
// that another one shows or mixes has to be drawn first.
struct Png {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Returns false if the file can't be opened or decoded. When opening fails, out is left as it was;
// when decoding fails, its size is already set and its pixels are not to be used.
bool load_png(const std::string& path, Png& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between the two read calls, this makes libpng convert whatever the file stores to four
    // 8-bit channels. PNG_IMAGE_SIZE depends on the format, so it must be set before the resize:
    // 112 by 80 gives 35840 bytes.
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, top row first, the same order the tests
    // use for read-back pixels.
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// The pixel vector must hold width * height * 4 bytes: libpng gets only a pointer and works out
// the length from the size and format.
bool save_png(const std::string& path, const Png& in) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = in.width;
    image.height = in.height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, in.rgba.data(), 0, nullptr) != 0;
}


// A 160 by 120 scene of every kind of quad: a strip that clips a solid and a square (element
// 3, which the test fills), and a bordered, rounded, shadowed panel with a label.
struct WindowScene {
    // The nodes and styles are members because the elements in e point at them; they live exactly
    // as long as the scene does.
    ui::Node root, strip, wide, square, panel, text_node;
    ui::BackgroundColor green{ui::Color::srgb(0, 1, 0)};
    ui::BackgroundColor fill;
    ui::BorderColor edge{ui::Color::srgb(1, 1, 1)};
    ui::BorderRadius round = ui::BorderRadius::all(6);
    ui::BoxShadow shadow{ui::Color::srgb(0, 0, 0, 0.6f), 3, 4, 1, 2};
    ui::Text label;
    // Indices are fixed, as tests reach in by number: 0 root, 1 strip, 2 wide, 3 square, 4 panel,
    // 5 label.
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
        // Without this the strip would squeeze its children to fit and nothing would be clipped.
        // Unshrunk they need 50 + 4 + 40 = 94 px in a strip of 70, so the square starts at x 60
        // and is cut at x 76.
        wide.shrink = 0;
        // Copied after shrink is set, so the square keeps its full size too. Being 40 px high in a
        // strip of 30, it is also cut at the bottom, at y 36.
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
        // The square gets a node but no look of its own; it stays invisible until a test sets a
        // material or an image on element 3.
        e[3].node = &square;
        e[4].node = &panel;
        e[4].background = &fill;
        e[4].border_color = &edge;
        e[4].radius = &round;
        e[4].shadow = &shadow;
        e[4].children = {5};
        e[5].node = &text_node;
        e[5].text = &label;
        // Derives parents from the child lists so that the two agree: element 1 becomes the parent
        // of 2 and 3, element 4 the parent of 5. The root's own children are linked on the line
        // after the loop.
        for (std::uint32_t i = 1; i < e.size(); ++i)
            for (auto c : e[i].children) e[c].parent = i;
        e[1].parent = e[4].parent = 0;
    }
    // A copy's elements would still point at the nodes and styles of the scene it was copied from,
    // so copying is ruled out.
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;
};

}  // namespace

// Covers fill, two-tone border, rounded corners, shadow, tiled tinted image and text in a single
// picture, compared channel by channel with a stored PNG.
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
    // Element 0 now uses the offset copy instead of root. The copy was taken after root was fully
    // set up, so later changes to root would not reach the picture.
    elements[0].node = &placed;

    const ui::Vec2 size{112, 80};
    const auto frame = lay_out(elements, {{size, 1.0f}});
    renderer_->draw(frame, elements, 0, std::nullopt, size, ui::Color::srgb(0.2f, 0.2f, 0.25f));
    Png got{112, 80, renderer_->read_pixels(std::nullopt)};

    const std::string golden = std::string(ZORV_TEST_DATA) + "/panel.png";
    // With this variable set, the golden file is replaced before it is loaded, so the comparison
    // below is then between the picture and itself. Only a run without it tests anything against
    // an earlier picture.
    if (std::getenv("ZORV_WRITE_GOLDEN")) {
        ASSERT_TRUE(save_png(golden, got));
    }
    Png want;
    ASSERT_TRUE(load_png(golden, want)) << golden;
    // The sizes are asserted before the loop because it indexes both pixel vectors with the same
    // counter.
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    // Counts channels, not pixels: one wrong pixel can add up to 4. A difference of 3 or less is
    // ignored, and 12 of the 35840 channels may differ by more.
    int off = 0;
    for (std::size_t i = 0; i < got.rgba.size(); ++i)
        if (std::abs(int(got.rgba[i]) - int(want.rgba[i])) > 3) ++off;
    // A few edge pixels may round differently between Mesa versions.
    EXPECT_LE(off, 12) << "channels differing from " << golden;
    // EXPECT_LE does not end the test, so the drawn picture is saved for a look even when the
    // comparison fails.
    save_png(::testing::TempDir() + "panel-got.png", got);
}

// One frame holds two targets with their own size and scale. An element's target number picks the
// entry in lay_out's list, and the third argument of draw picks which target's elements are
// painted.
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
    // Computed sizes are in physical pixels: 8 logical px at scale 2 give 16.
    EXPECT_FLOAT_EQ(frame.placed[0].computed.size.x, 16);

    // The image has to be drawn before the window, because the window's node shows its content.
    renderer_->draw(frame, elements, 1, target, {32, 16}, ui::kTransparent);
    const auto off_screen = renderer_->read_pixels(target);
    // The red root covers x 0..15 and y 0..7. Pixel 15, 7 is its last corner inside; 16, 3 is the
    // first column to the right and 3, 8 the first row below, both still transparent.
    EXPECT_EQ(pixel(off_screen, 32, 3, 3)[0], 255);
    EXPECT_EQ(pixel(off_screen, 32, 15, 7)[3], 255);
    EXPECT_EQ(pixel(off_screen, 32, 16, 3)[3], 0);
    EXPECT_EQ(pixel(off_screen, 32, 3, 8)[3], 0);

    renderer_->draw(frame, elements, 0, std::nullopt, {40, 20}, ui::Color::srgb(0, 0, 1));
    const auto shown_pixels = renderer_->read_pixels(std::nullopt);
    // The image is shown at one texel per pixel, so 4, 4 falls in its red half and hides the blue.
    // Pixel 20, 4 falls in the transparent half, where the blue clear colour must come through.
    const auto* inside = pixel(shown_pixels, 40, 4, 4);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[2], 0);
    const auto* beside = pixel(shown_pixels, 40, 20, 4);
    EXPECT_EQ(beside[0], 0);
    EXPECT_EQ(beside[2], 255);
}

// Fills two render targets with plain red and blue, then draws a node whose shader mixes them, at
// three mix values.
TEST_F(Display, CustomMaterialMixesItsTwoImagesByItsValue) {
    auto& images = *images_;
    auto& settings = *settings_;
    const auto a = render::add_render_target(images, settings, 8, 8);
    const auto b = render::add_render_target(images, settings, 8, 8);
    renderer_->sync(images, settings);

    // Uses the renderer itself to give an image a single known colour; the node covers all 8 by 8
    // pixels, so no clear colour is left.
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

    // The shader turns uv into a texel index and caps it at size - 1, so that a uv of 1.0 reads
    // the last texel and not one past it. On the 16 px node, pixel 5 has uv 5.5 / 16 = 0.34, which
    // times 8 texels is 2.75, so texel 2.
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
    // Asserted, not expected, because the handle is dereferenced below. Source that does not
    // compile must come back as an error value, which the next line checks.
    ASSERT_TRUE(material.has_value()) << material.error();
    EXPECT_FALSE(renderer_->add_material("not a shader").has_value());

    ui::Node n;
    n.width = px(16);
    n.height = px(16);
    // One mix value with the red and blue bytes it should give. At 0 only the first image shows,
    // at 1 only the second. At 0.5 a mix of the encoded bytes would give about 128 instead of 188,
    // so that row tells whether mixing happens in linear light.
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

// Checks two ways for a node to leave no pixels: being cut by a clipping parent, and being hidden.
TEST_F(Display, ClippedAndHiddenNodesDrawNothingOutsideTheirRoom) {
    ui::Node root;
    root.width = px(20);
    root.height = px(10);
    root.overflow_x = layout::Overflow::Clip;
    root.overflow_y = layout::Overflow::Clip;
    ui::Node wide;
    wide.width = px(40);
    wide.height = px(10);
    // Keeps the child at 40 px; shrunk to the parent's 20 it would have nothing to clip.
    wide.shrink = 0;
    // Takes the root's 20 by 10 size. Element 2 has no parent and is placed at x 30..49, clear of
    // the clipped pair.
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
    // Column 19 is the last inside the clip and 20 the first outside, though the child reaches on
    // to 39. Column 35 lies in the hidden node, which would be green there if its visibility were
    // ignored.
    EXPECT_EQ(pixel(pixels, 50, 19, 5)[1], 255);
    EXPECT_EQ(pixel(pixels, 50, 20, 5)[3], 0);
    EXPECT_EQ(pixel(pixels, 50, 35, 5)[3], 0);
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
    // Copies the absolute placement, so the bar and the square do not push each other around;
    // inset and size are then replaced.
    ui::Node square = bar;
    square.inset.left = px(30);
    square.inset.top = px(30);
    square.width = px(6);
    square.height = px(6);
    const ui::BackgroundColor white{ui::kWhite};
    // No shift, a quarter turn in radians and a scale of 1. The bar covers x 10..29 and y 18..21,
    // so its centre is 20, 20, and turning about that point swaps its extents.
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
    // The square has an outline but no background, so a painted pixel in the gap or inside it
    // could only come from a wrongly placed ring.
    e[2].outline = &ring;
    const auto f = lay_out(e, {{{40, 40}, 1.0f}});
    renderer_->draw(f, e, 0, std::nullopt, {40, 40}, ui::kTransparent);
    const auto pixels = renderer_->read_pixels(std::nullopt);
    auto alpha = [&](std::uint32_t x, std::uint32_t y) { return pixel(pixels, 40, x, y)[3]; };
    auto green = [&](std::uint32_t x, std::uint32_t y) { return pixel(pixels, 40, x, y)[1]; };
    EXPECT_EQ(alpha(19, 11), 255);  // upright: x 18..21, y 10..29
    EXPECT_EQ(alpha(19, 28), 255);
    // Both points lie in the bar's unturned area but outside x 18..21, so they catch a transform
    // that was not applied.
    EXPECT_EQ(alpha(12, 19), 0);    // where the unturned bar would lie
    EXPECT_EQ(alpha(27, 19), 0);
    EXPECT_EQ(green(28, 33), 255);  // the ring: x 27..28 left of the square's 30..35
    EXPECT_EQ(alpha(29, 33), 0);    // the 1 px gap
    EXPECT_EQ(alpha(32, 32), 0);    // inside stays empty
}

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

    // The shader samples no images, so both handles stay empty. It paints uv as red and green,
    // which makes a flipped or shifted material visible in the comparison.
    const ui::MaterialNode shader{*material, {}, {}, 0.0f};
    WindowScene scene(ui::Color::srgb(0.2f, 0.4f, 0.6f), "TOP");
    // The material goes on the square that the strip cuts off, so clipping and shader coordinates
    // are tested together.
    scene.e[3].material = &shader;
    const auto& e = scene.e;
    const auto frame = lay_out(e, {{{160, 120}, 1.0f}});

    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);
    renderer_->draw(frame, e, 0, std::nullopt, {160, 120}, clear);
    // Reading back after present means that the frame must still be readable once it has been
    // shown.
    renderer_->present({160, 120});
    const auto direct = renderer_->read_pixels(std::nullopt);
    renderer_->draw(frame, e, 0, target, {160, 120}, clear);
    const auto off_screen = renderer_->read_pixels(target);
    // Guards the loop, which indexes both pictures with one counter. A channel may differ by 1 for
    // rounding; no channel may differ by more.
    ASSERT_EQ(direct.size(), off_screen.size());
    int off = 0;
    for (std::size_t i = 0; i < direct.size(); ++i)
        if (std::abs(int(direct[i]) - int(off_screen[i])) > 1) ++off;
    EXPECT_EQ(off, 0);
    // Top rows first: the green strip is at the top, the clipped square's lower rows are gone.
    EXPECT_EQ(pixel(direct, 160, 10, 10)[1], 255);
    // Row 40 lies between the strip's end at y 36 and the panel's start at y 44, so it must show
    // the same clear colour as the empty corner at 150, 115.
    EXPECT_EQ(pixel(direct, 160, 10, 40)[1], pixel(direct, 160, 150, 115)[1]);
    EXPECT_GT(pixel(direct, 160, 62, 30)[0], 0);  // the material's uv grows rightwards and down
}

// Warmed up for a first frame only, a renderer links the ways it left for later at their first
// use: the strip's clipped picture draws, as with every way warmed up and with none.
TEST_F(Display, ARendererThatWarmedUpDrawsWhatOneThatDidNotDraws) {
    const auto target = render::add_render_target(*images_, *settings_, 160, 120);
    const auto pattern = images_->add(checker(9, 7));
    const ui::ImageNode tiled{pattern, ui::Color::srgb(1.0f, 0.8f, 0.6f), ui::ImageMode::Tiled, true, true, 1.0f};
    WindowScene scene(ui::Color::srgb(0.2f, 0.4f, 0.6f, 0.8f), "WARM");
    scene.e[3].image = &tiled;
    const auto& e = scene.e;
    const auto frame = lay_out(e, {{{160, 120}, 1.0f}});
    const auto clear = ui::Color::srgb(0.1f, 0.1f, 0.3f);

    // Three renderers differ only in preparation: first has had warm_up, warmed has had
    // warm_up_rest as well, and cold neither. The cold one's picture is the reference, and the
    // others must equal it byte for byte, without tolerance.
    render::Renderer first(*fonts_);
    first.warm_up();
    render::Renderer warmed(*fonts_);
    warmed.warm_up();
    warmed.warm_up_rest();
    render::Renderer cold(*fonts_);
    // The same renderers draw into the window first and then into the image, so the second pass
    // also runs with whatever the first one left set up.
    for (const std::optional<render::ImageHandle> into : {std::optional<render::ImageHandle>{}, std::optional{target}}) {
        const auto want = drawn_whole(cold, frame, e, into, {160, 120}, clear);
        EXPECT_EQ(drawn_whole(first, frame, e, into, {160, 120}, clear), want) << (into ? "picture" : "window");
        EXPECT_EQ(drawn_whole(warmed, frame, e, into, {160, 120}, clear), want) << (into ? "picture" : "window");
        // The square reaches past the strip's end: its picture is drawn clipped, and drawn.
        const auto at = [&](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* p = pixel(want, 160, x, y);
            return std::array{p[0], p[1], p[2], p[3]};
        };
        // Both points lie within the square's full area, x 60..99 and y 6..45, but only the first
        // is inside the strip, which ends at y 36. If the square were not drawn at all, both would
        // show the clear colour and be equal.
        EXPECT_NE(at(66, 12), at(66, 40)) << (into ? "picture" : "window");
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
    // The image is moved into the store, so strip must not be used after this; the handle stands
    // for it from here on. The sync below has to follow before anything draws it.
    const auto handle = images_->add(std::move(strip));
    renderer_->sync(*images_, *settings_);

    // A crop in texels and what each of the four pixels should show. A pixel takes the texel under
    // its centre: for 1.5 to 3.5 the centres fall at 1.75, 2.25, 2.75 and 3.25, so texels 1, 2, 2,
    // 3 and reds 80, 150, 150, 220. The crop 2 to 9 is first cut to 2 to 4, which gives texels 2,
    // 2, 3, 3.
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
        // White leaves the texel colours unchanged, so the reds can be compared exactly.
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
            // For an empty crop alpha is checked, not red, because a red of 0 alone would not tell
            // black from nothing drawn.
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
    // One row of text fits in this picture, and the labels must stay inside it: the expected
    // pixels below are indexed straight from glyph positions.
    constexpr std::uint32_t kW = 160, kH = 24;
    const auto target = render::add_render_target(images, settings, kW, kH);
    renderer_->sync(images, settings);

    const char* const labels[] = {"ELIMINATION", "CAPTURE THE FLAG", "AREA CAPTURE", "TOWER DEFENSE"};
    for (const char* label : labels)
        for (const float size : {10.0f, 11.0f, 12.0f, 13.0f})
            for (const float left : {3.0f, 3.25f, 3.5f}) {
                // Names the label, size and left edge in a failure message, as 4 labels, 4 sizes
                // and 3 edges make 48 pictures.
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
                // The placed transform holds the node's centre, so half the size is taken off to
                // get the top-left corner that glyph positions count from. With an odd width, such
                // as 81, that half is 40.5, which is how a centre ends up between pixels.
                const float x = placed.global.tx - placed.computed.size.x * 0.5f;
                const float y = placed.global.ty - placed.computed.size.y * 0.5f;
                // Builds the expected picture without the renderer: one flag per pixel, set where
                // a glyph's own bitmap has coverage.
                std::vector<bool> alone(std::size_t{kW} * kH, false);
                for (const auto& g : fonts_->lay_out(text, std::nullopt).glyphs) {
                    const text::Bitmap bm = fonts_->rasterize(g.font, g.size, g.index);
                    // The pen is rounded before the bitmap's whole-pixel offsets are added: a node
                    // at 3.25 and a glyph at 7.5 give 10.75, so 11. The top offset is subtracted
                    // because it counts upwards from the baseline while rows count down.
                    const int x0 = int(std::round(x + g.x)) + bm.left, y0 = int(std::round(y + g.y)) - bm.top;
                    for (int r = 0; r < bm.height; ++r)
                        for (int c = 0; c < bm.width; ++c)
                            if (bm.alpha[std::size_t(r * bm.width + c)])
                                alone[std::size_t((y0 + r) * int(kW) + x0 + c)] = true;
                }
                // Counts pixels that are set in one picture and not in the other, so both lost and
                // extra columns or rows show up. A drawn pixel counts as set above alpha 127, an
                // expected one at any coverage above 0, so a glyph pixel drawn faintly is a
                // mismatch too.
                int off = 0;
                for (std::uint32_t py = 0; py < kH; ++py)
                    for (std::uint32_t px = 0; px < kW; ++px)
                        if ((pixel(drawn, kW, px, py)[3] > 127) != alone[std::size_t{py} * kW + px]) ++off;
                EXPECT_EQ(off, 0);
            }
}

}  // namespace render_tests
