/*
 * Checks the asset stores and the packed form of images. The store tests follow handles through
 * add, get, get_mut and remove, watching the version of one asset and the revision of the whole
 * store. The image tests build pictures, pack them and demand the same pixels, bounds and equality
 * as an unpacked copy, with a simple row-by-row crop as the reference for reading an area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "engine/app.hpp"
#include "engine/assets.hpp"

namespace {

using namespace engine;

TEST(Assets, HandlesNameTheirAssetAndOnlyGetMutCountsAsAChange) {
    Assets<Image> images;
    const Handle<Image> red = images.add(Image::filled(2, 1, 255, 0, 0, 255));
    const Handle<Image> blue = images.add(Image::filled(1, 1, 0, 0, 255, 255));
    const Handle<Image> copy = red;
    EXPECT_EQ(copy, red);
    EXPECT_NE(red, blue);
    EXPECT_FALSE(Handle<Image>{});
    EXPECT_EQ(images.get(Handle<Image>{}), nullptr);

    ASSERT_NE(images.get(red), nullptr);
    EXPECT_TRUE(images.get(red)->is_consistent());
    EXPECT_EQ(images.get(red)->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
    // Kept to show that the plain get on the next line moves neither the revision nor the version.
    const auto revision = images.revision();
    (void)images.get(red);
    EXPECT_EQ(images.version(red), 1u);
    EXPECT_EQ(images.revision(), revision);

    // Only the red asset's version rises, from 1 to 2, while the store's revision covers both. The
    // write is then visible through the copied handle, which names the same asset.
    images.get_mut(red)->rgba[0] = 9;
    EXPECT_EQ(images.version(red), 2u);
    EXPECT_EQ(images.version(blue), 1u);
    EXPECT_GT(images.revision(), revision);
    EXPECT_EQ(images.get(copy)->rgba[0], 9);
}

// A w by h picture, transparent black but for the listed pixels.
Image sparse(std::uint32_t w, std::uint32_t h, std::vector<std::array<std::uint32_t, 3>> shown) {
    Image image = Image::filled(w, h, 0, 0, 0, 0);
    for (const auto& [x, y, v] : shown) {
        std::uint8_t* px = &image.rgba[(std::size_t{y} * w + x) * 4];
        px[0] = static_cast<std::uint8_t>(v);
        px[1] = static_cast<std::uint8_t>(v >> 8);
        px[2] = 7;
        px[3] = static_cast<std::uint8_t>(v >> 16);
    }
    return image;
}

// The bytes of `area`, cut out of a plain picture row by row.
std::vector<std::uint8_t> crop(const Image& plain, Image::Bounds area) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = area.y0; y < area.y1; ++y) {
        const auto row = plain.rgba.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * plain.width) * 4);
        out.insert(out.end(), row + area.x0 * 4, row + area.x1 * 4);
    }
    return out;
}

TEST(Image, PackingKeepsEveryByteAndTheBoundsOfWhatShows) {
    // The packs field tells whether pack is expected to change the form at all. Bounds are half
    // open: a single pixel at 5, 7 gives {5, 7, 6, 8}.
    struct Case {
        const char* name;
        Image image;
        bool packs;
        Image::Bounds bounds;
    };
    std::vector<Case> cases;
    cases.push_back({"one pixel", sparse(40, 30, {{{5, 7, 0xff0102}}}), true, {5, 7, 6, 8}});
    cases.push_back({"corners", sparse(300, 200, {{{0, 0, 0x010101}, {299, 199, 0xff0000}}}), true, {0, 0, 300, 200}});
    // Colour under zero alpha is kept: only all four bytes zero count as empty.
    cases.push_back({"hidden colour", sparse(64, 64, {{{10, 3, 0x000500}, {11, 3, 0x000600}, {30, 40, 0}}}), true, {10, 3, 31, 41}});
    // Pixels 199, 200 and 201 in memory order: one unbroken stretch that crosses from the first
    // row into the second.
    cases.push_back({"row ends", sparse(200, 3, {{{199, 0, 0x20ffff}, {0, 1, 0x20ffff}, {1, 1, 0x20ffff}}}), true, {0, 0, 200, 2}});
    cases.push_back({"all clear", Image::filled(129, 130, 0, 0, 0, 0), true, {}});
    cases.push_back({"opaque", Image::filled(16, 16, 1, 2, 3, 255), false, {0, 0, 16, 16}});
    cases.push_back({"empty", Image{}, false, {}});
    for (Case& c : cases) {
        // Copied before packing, as the reference for everything below.
        const Image plain = c.image;
        EXPECT_EQ(plain.bounds(), c.bounds) << c.name;
        c.image.pack();
        EXPECT_EQ(c.image.is_packed(), c.packs) << c.name;
        EXPECT_TRUE(c.image.is_consistent()) << c.name;
        EXPECT_EQ(c.image.pixels(), plain.rgba) << c.name;
        EXPECT_EQ(c.image.bounds(), c.bounds) << c.name;
        EXPECT_EQ(c.image, plain) << c.name;
        // An area read alone: what shows, and one cut across it from the picture's corner.
        const Image::Bounds corner{0, 0, (c.bounds.x0 + c.bounds.x1 + 1) / 2, (c.bounds.y0 + c.bounds.y1 + 1) / 2};
        for (const Image::Bounds area : {c.bounds, corner}) {
            std::vector<std::uint8_t> packed_scratch, plain_scratch;
            const auto expected = crop(plain, area);
            const auto from_packed = c.image.pixels_within(area, packed_scratch);
            const auto from_plain = plain.pixels_within(area, plain_scratch);
            EXPECT_TRUE(std::ranges::equal(from_packed, expected)) << c.name;
            EXPECT_TRUE(std::ranges::equal(from_plain, expected)) << c.name;
        }
        if (c.packs) {
            // The packed form may hold at most half as many entries as there were plain bytes:
            // 2400 for the 40 by 30 picture with its 4800.
            EXPECT_LE(c.image.runs.size() * 2, plain.rgba.size()) << c.name;
            EXPECT_EQ(c.image.rgba.capacity(), 0u) << c.name;  // the plain buffer goes back
        }
    }
    // Differs from the first case by one in the red byte of its only pixel. The loop packed that
    // case in place, so two packed images are compared here.
    Image other = sparse(40, 30, {{{5, 7, 0xff0103}}});
    other.pack();
    EXPECT_NE(other, cases[0].image);
}

TEST(Image, DamagedRunsAreNotConsistent) {
    Image image = sparse(50, 50, {{{20, 20, 0xff0000}}});
    image.pack();
    ASSERT_TRUE(image.is_packed());
    // Each copy breaks one thing: runs that end too early, runs that go on past the picture, and a
    // height that no longer fits what the runs cover.
    Image short_runs = image;
    short_runs.runs.pop_back();
    EXPECT_FALSE(short_runs.is_consistent());
    Image long_runs = image;
    long_runs.runs.insert(long_runs.runs.end(), {1, 0});
    EXPECT_FALSE(long_runs.is_consistent());
    Image other_size = image;
    other_size.height = 49;
    EXPECT_FALSE(other_size.is_consistent());
}

TEST(Assets, ARemovedHandleMissesAndIdsAreNotReused) {
    Assets<AudioSource> sounds;
    const auto first = sounds.add(AudioSource::from_samples({1, 2}));
    EXPECT_TRUE(sounds.remove(first));
    EXPECT_FALSE(sounds.remove(first));
    // Added after the removal, so a reused id would make the old handle reach this sound.
    const auto second = sounds.add(AudioSource::from_samples({3}));
    EXPECT_NE(first, second);
    EXPECT_EQ(sounds.get(first), nullptr);
    EXPECT_EQ(sounds.get_mut(first), nullptr);
    EXPECT_FALSE(sounds.set(first, AudioSource{}));
    // Only the second sound is left: the refused set did not bring the first one back.
    EXPECT_EQ(sounds.size(), 1u);
}

TEST(Assets, StoresAreResourcesOfTheApp) {
    App app;
    app.init_asset<Font>().init_asset<Font>();
    Handle<Font> handle;
    // Runs the lambda as a system on the spot, so it can hand the new handle out through a local
    // variable.
    run_once(app.world(), [&](ResMut<Assets<Font>> fonts) { handle = fonts->add(Font{"display", {0, 1}}); });
    EXPECT_EQ(app.world().resource<Assets<Font>>().get(handle)->name, "display");
}

}  // namespace
