// Kept pictures: the steady base, and the still picture under quads that move.

#include "render_fixture.hpp"

namespace render_tests {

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

}  // namespace render_tests
