// Read-back: at once and through pixel buffers.

#include "render_fixture.hpp"

namespace render_tests {

// Draws one picture into the window and then into a 48 by 24 render target, and compares two ways
// of reading it. read_pixels gives the reference bytes; start_read queues two reads under ids 7
// and 8, and take_reads must return both in that order and leave none in flight.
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
        // One layout, made for 160 by 120, serves both destinations: the root is 48 by 24, so it
        // fits the small target too.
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
        // Pixel 2, 2 lies in the 10 by 6 block; in a flipped picture the blue clear colour, with
        // red 0, would be there.
        EXPECT_EQ(pixel(shots[0].pixels, static_cast<std::uint32_t>(size.x), 2, 2)[0], 255);
        EXPECT_EQ(renderer_->reads_in_flight(), 0u);
    }
}

}  // namespace render_tests
