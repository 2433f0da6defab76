// The atlas: pictures keep their texels where they are stored and when it grows.

#include "render_fixture.hpp"

namespace render_tests {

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

// A start-up full of pictures is read on several threads (where each picture's texels lie and
// which of its cells draw): each picture still draws its own texels, wherever its square lies.
TEST_F(Display, ManyPicturesSyncedAtOnceEachDrawTheirOwnTexels) {
    constexpr std::uint32_t kCount = 300, kW = 40, kH = 36;
    const auto make = [](std::uint32_t i) {
        Image img = Image::filled(kW, kH, 0, 0, 0, 0);
        const std::uint32_t x0 = i * 7 % 32, y0 = i * 5 % 28;
        for (std::uint32_t y = y0; y < y0 + 8; ++y)
            for (std::uint32_t x = x0; x < x0 + 8; ++x) {
                std::uint8_t* px = &img.rgba[(std::size_t{y} * kW + x) * 4];
                px[0] = static_cast<std::uint8_t>(i);
                px[1] = static_cast<std::uint8_t>(i >> 8);
                px[2] = static_cast<std::uint8_t>(x * 6);
                px[3] = 255;
            }
        if (i % 2 == 0) img.pack();
        return img;
    };
    std::vector<render::ImageHandle> handles;
    for (std::uint32_t i = 0; i < kCount; ++i) handles.push_back(images_->add(make(i)));
    renderer_->sync(*images_, *settings_);
    for (const std::uint32_t i : {0u, 1u, 77u, 150u, 223u, 298u, 299u}) {
        ui::Node n;
        n.width = px(static_cast<float>(kW));
        n.height = px(static_cast<float>(kH));
        const ui::ImageNode shown{handles[i], ui::kWhite, ui::ImageMode::Stretch, true, true, 1.0f};
        std::vector<ui::Element> e(1);
        e[0].node = &n;
        e[0].image = &shown;
        const ui::Vec2 size{static_cast<float>(kW), static_cast<float>(kH)};
        renderer_->draw(lay_out(e, {{size, 1.0f}}), e, 0, std::nullopt, size, ui::kTransparent);
        EXPECT_EQ(renderer_->read_pixels(std::nullopt), make(i).pixels()) << i;
    }
}

// Synced for a frame, the pictures it does not show take their room but wait for their texels
// until the next sync, whatever that frame shows; one changed meanwhile (its visible texels
// elsewhere) shows its new texels, not the ones it waited with.
TEST_F(Display, PicturesAFrameDoesNotShowTakeTheirTexelsAtTheNextSync) {
    auto& images = *images_;
    render::Renderer renderer(*fonts_);  // of its own: nothing synced before
    constexpr std::uint32_t kSize = 8;
    // Opaque from column `left` on, in one colour; the rest transparent black.
    const auto picture = [](std::uint32_t left, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool pack) {
        Image img = flat(kSize, r, g, b);
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < left; ++x) std::fill_n(&img.rgba[(std::size_t{y} * kSize + x) * 4], 4, 0);
        if (pack) img.pack();
        return img;
    };
    const auto draw = [&](render::ImageHandle image) {
        ui::Node n;
        n.width = px(kSize);
        n.height = px(kSize);
        const ui::ImageNode shown{image, ui::kWhite, ui::ImageMode::Stretch, true, true, 1.0f};
        std::vector<ui::Element> e(1);
        e[0].node = &n;
        e[0].image = &shown;
        const ui::Vec2 size{kSize, kSize};
        renderer.draw(lay_out(e, {{size, 1.0f}}), e, 0, std::nullopt, size, ui::kTransparent);
        return renderer.read_pixels(std::nullopt);
    };
    const auto first = images.add(picture(0, 200, 10, 10, false));
    const auto plain = images.add(picture(0, 10, 200, 10, false));
    const auto packed = images.add(picture(2, 10, 10, 200, true));
    const auto changed = images.add(picture(0, 90, 90, 90, true));
    ui::Node n;
    const ui::ImageNode shown{first, ui::kWhite, ui::ImageMode::Stretch, true, true, 1.0f};
    std::vector<ui::Element> frame(1);
    frame[0].node = &n;
    frame[0].image = &shown;
    renderer.sync_for(images, *settings_, frame);
    EXPECT_EQ(draw(first), picture(0, 200, 10, 10, false).pixels());
    images.set(changed, picture(5, 30, 160, 250, true));
    renderer.sync_for(images, *settings_, frame);  // the first picture alone again
    const std::pair<render::ImageHandle, Image> expected[] = {{first, picture(0, 200, 10, 10, false)},
                                                              {plain, picture(0, 10, 200, 10, false)},
                                                              {packed, picture(2, 10, 10, 200, true)},
                                                              {changed, picture(5, 30, 160, 250, true)}};
    for (const auto& [image, value] : expected) EXPECT_EQ(draw(image), value.pixels()) << "picture " << image.id;
}

}  // namespace render_tests
