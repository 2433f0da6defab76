#include <gtest/gtest.h>

#include "engine/app.hpp"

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
    const auto revision = images.revision();
    (void)images.get(red);
    EXPECT_EQ(images.version(red), 1u);
    EXPECT_EQ(images.revision(), revision);

    images.get_mut(red)->rgba[0] = 9;
    EXPECT_EQ(images.version(red), 2u);
    EXPECT_EQ(images.version(blue), 1u);
    EXPECT_GT(images.revision(), revision);
    EXPECT_EQ(images.get(copy)->rgba[0], 9);
}

TEST(Assets, ARemovedHandleMissesAndIdsAreNotReused) {
    Assets<AudioSource> sounds;
    const auto first = sounds.add(AudioSource::from_samples({1, 2}));
    EXPECT_TRUE(sounds.remove(first));
    EXPECT_FALSE(sounds.remove(first));
    const auto second = sounds.add(AudioSource::from_samples({3}));
    EXPECT_NE(first, second);
    EXPECT_EQ(sounds.get(first), nullptr);
    EXPECT_EQ(sounds.get_mut(first), nullptr);
    EXPECT_FALSE(sounds.set(first, AudioSource{}));
    EXPECT_EQ(sounds.size(), 1u);
}

TEST(Assets, StoresAreResourcesOfTheApp) {
    App app;
    app.init_asset<Font>().init_asset<Font>();
    Handle<Font> handle;
    run_once(app.world(), [&](ResMut<Assets<Font>> fonts) { handle = fonts->add(Font{"display", {0, 1}}); });
    EXPECT_EQ(app.world().resource<Assets<Font>>().get(handle)->name, "display");
}

}  // namespace
