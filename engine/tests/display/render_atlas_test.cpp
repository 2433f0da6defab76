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

}  // namespace render_tests
