// Frames drawn where they changed: equal to whole frames, through pictures shown whole and frames of
// the last version.

#include "render_fixture.hpp"

namespace render_tests {
namespace {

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

}  // namespace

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

}  // namespace render_tests
