// Pictures that move: drawn anew only where their pixels may differ, equal to whole frames.

#include "render_fixture.hpp"

namespace render_tests {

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

}  // namespace render_tests
