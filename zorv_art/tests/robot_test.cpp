/*
 * Checks how robot body pictures are decoded and turned into their accent and silhouette layers.
 * One-pixel images probe accent_layer and silhouette_image at their colour and alpha limits, and
 * slightly larger ones check that the size is kept and wrap is cleared. PNGs built in memory go
 * through robot::decode_stored_picture, which returns 8-bit RGBA pictures and ends the process
 * with a message on the damaged or differently stored ones tried here. The size arithmetic of
 * robot::frame_bytes is checked on numbers alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "png_write.hpp"
#include "zorv_art/robot.hpp"

using namespace zorv_art;

namespace {

Image one_pixel(Rgba c) {
    Image i = Image::blank(1, 1);
    i.set(0, 0, c);
    return i;
}

// A grey stands for that value in all three colour channels at alpha 255; without one the pixel
// must come out as four zeros.
struct AccentCase {
    const char* what;
    Rgba pixel;
    std::optional<std::uint8_t> grey;  // none: not an accent pixel
};

// The expected greys are the HSL lightness plus a quarter, scaled to 255 and cut down to a whole
// number: {204, 51, 0} has lightness 0.4, so 0.65 x 255 = 165.75 gives 165. The hue range takes in
// 15 degrees but not 45, and the lightness range takes in 0.2. "flame too light" has a fitting
// hue, about 37, but fails at lightness 0.79.
const AccentCase kAccents[] = {
    {"trim darkest", {0x74, 0x3c, 0x14, 255}, 131},
    {"trim dark", {0xb4, 0x60, 0x16, 255}, 164},
    {"trim light", {0xe4, 0x86, 0x24, 255}, 195},
    {"trim lightest", {0xfa, 0xba, 0x4c, 255}, 226},
    {"lamp", {0xf0, 0xa0, 0x34, 255}, 209},
    {"lamp light", {0xfc, 0xcc, 0x68, 255}, 241},
    {"flame too light", {0xff, 0xd6, 0x96, 255}, std::nullopt},
    {"pure orange", {0xff, 0x80, 0x00, 255}, 191},
    {"lightness exactly 0.2", {102, 51, 0, 255}, 114},
    {"lightness just below 0.2", {101, 50, 0, 255}, std::nullopt},
    {"hue exactly 45", {204, 153, 0, 255}, std::nullopt},
    {"hue exactly 15", {204, 51, 0, 255}, 165},
    {"hull khaki", {0x8c, 0x86, 0x54, 255}, std::nullopt},
    {"red hue wraps below 0", {255, 0, 40, 255}, std::nullopt},
    {"green", {40, 200, 40, 255}, std::nullopt},
    {"blue", {40, 40, 200, 255}, std::nullopt},
    {"grey", {128, 128, 128, 255}, std::nullopt},
    {"black", {0, 0, 0, 255}, std::nullopt},
    {"white", {255, 255, 255, 255}, std::nullopt},
};

TEST(AccentLayer, EdgeTable) {
    for (const AccentCase& c : kAccents) {
        const Rgba got = accent_layer(one_pixel(c.pixel)).at(0, 0);
        const Rgba want = c.grey ? Rgba{*c.grey, *c.grey, *c.grey, 255} : Rgba{0, 0, 0, 0};
        EXPECT_EQ(got, want) << c.what;
    }
}

// The cut lies between 127 and 128, and a pixel that passes carries its own alpha on instead of
// becoming opaque.
TEST(AccentLayer, AlphaGateKeepsTheAlpha) {
    EXPECT_EQ(accent_layer(one_pixel({0xff, 0x80, 0x00, 127})).at(0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(accent_layer(one_pixel({0xff, 0x80, 0x00, 128})).at(0, 0), (Rgba{191, 191, 191, 128}));
    // Greys stay out whatever their alpha.
    for (const std::uint8_t a : {0, 128, 255}) {
        EXPECT_TRUE(accent_layer(one_pixel({200, 200, 200, a})).is_blank());
    }
}

TEST(AccentLayer, KeepsTheSizeWrapOff) {
    Image body = Image::blank(3, 2);
    body.wrap = true;
    // The last pixel of an image that is not square, so swapped coordinates or a lost row would
    // show.
    body.set(2, 1, {0xe4, 0x86, 0x24, 255});
    const Image a = accent_layer(body);
    EXPECT_EQ(a.width, 3u);
    EXPECT_EQ(a.height, 2u);
    EXPECT_FALSE(a.wrap);
    EXPECT_EQ(a.at(2, 1), (Rgba{195, 195, 195, 255}));
    EXPECT_EQ(a.at(0, 0), (Rgba{0, 0, 0, 0}));
}

TEST(Silhouette, AlphaThreshold) {
    struct Case {
        std::uint8_t alpha;
        Rgba want;
    };
    // From alpha 32 up the result is opaque white: neither the source colour nor its partial alpha
    // survives.
    const Case cases[] = {{0, {0, 0, 0, 0}}, {31, {0, 0, 0, 0}}, {32, {255, 255, 255, 255}}, {255, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        EXPECT_EQ(silhouette_image(one_pixel({10, 20, 30, c.alpha})).at(0, 0), c.want) << int(c.alpha);
    }
    Image body = Image::blank(4, 5);
    body.wrap = true;
    const Image s = silhouette_image(body);
    EXPECT_EQ(s.width, 4u);
    EXPECT_EQ(s.height, 5u);
    EXPECT_FALSE(s.wrap);
}

// Sixteen by eight pixels of some pattern in the given form.
std::vector<std::uint8_t> fixture(int colour_type, int bit_depth) {
    const std::uint32_t w = 16, h = 8;
    const std::uint32_t channels = colour_type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    // Bits are divided into bytes last: 8-bit RGBA takes 16 x 8 x 4 = 512 bytes, 16-bit RGBA 1024.
    std::vector<std::uint8_t> rows(std::size_t{w} * h * channels * static_cast<std::uint32_t>(bit_depth) / 8);
    // Without the shifted term the bytes would repeat every 256; with it, byte 256 is 8 where byte
    // 0 is 0.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 37 + (i >> 5));
    return png_write::encode(png_write::Raw{w, h, colour_type, bit_depth, rows});
}

TEST(StoredPicture, DecodesRgba8AndSkipsAncillaryChunks) {
    Image want = Image::blank(5, 3);
    want.set(4, 2, {1, 2, 3, 4});
    want.set(0, 1, {250, 128, 0, 255});
    for (const bool ancillary : {false, true}) {
        EXPECT_EQ(robot::decode_stored_picture(png_write::encode(want, ancillary)), want) << ancillary;
    }
}

using StoredPictureDeath = testing::Test;

TEST(StoredPictureDeath, DamagedPicturesStop) {
    const std::vector<std::uint8_t> good = fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8);
    // Guards the iterator arithmetic below, which cuts at byte 20 and at 24 bytes before the end.
    ASSERT_GT(good.size(), 60u);
    // Twenty bytes hold the 8-byte signature, the first chunk's length and type, and the width, so
    // the header breaks off before the height.
    const std::vector<std::uint8_t> header_cut(good.begin(), good.begin() + 20);
    EXPECT_DEATH(robot::decode_stored_picture(header_cut), "embedded robot sprite must be a valid PNG: .+");
    std::vector<std::uint8_t> not_png = good;
    not_png[1] = 'Q';
    EXPECT_DEATH(robot::decode_stored_picture(not_png), "embedded robot sprite must be a valid PNG");
    // The image data ends before the last row (the end chunk is 12 bytes, the data's CRC 4).
    const std::vector<std::uint8_t> data_cut(good.begin(), good.end() - 24);
    // Of the 24 bytes removed, 16 are the end chunk and the CRC, so the last 8 bytes of compressed
    // data go too. The header is whole, hence a different message from the one above.
    EXPECT_DEATH(robot::decode_stored_picture(data_cut), "embedded robot sprite must decode: .+");
    EXPECT_DEATH(robot::decode_stored_picture(fixture(PNG_COLOR_TYPE_RGB_ALPHA, 16)),
                 "robot sprites are 8-bit RGBA: found \\(RGBA, 16\\), expected \\(RGBA, 8\\)");
    EXPECT_DEATH(robot::decode_stored_picture(fixture(PNG_COLOR_TYPE_RGB, 8)),
                 "robot sprites are 8-bit RGBA: found \\(RGB, 8\\), expected \\(RGBA, 8\\)");
}

TEST(StoredPicture, FrameBytesAreChecked) {
    EXPECT_EQ(robot::frame_bytes(256, 256, 4, 8), 262144u);
    EXPECT_EQ(robot::frame_bytes(3, 2, 1, 1), 2u);   // rows round up to whole bytes
    // A row is 5 x 3 x 16 = 240 bits, or 30 bytes, and there are two rows.
    EXPECT_EQ(robot::frame_bytes(5, 2, 3, 16), 60u);
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // Row size times height past the address range.
    EXPECT_EQ(robot::frame_bytes(most, most, 4, 16), std::nullopt);
    // The largest square at one byte a pixel still fits a 64-bit size_t, so it must not be
    // refused; value_or(0) turns a refusal into a plain mismatch.
    EXPECT_EQ(robot::frame_bytes(most, most, 1, 8).value_or(0), std::size_t{most} * most);
}

}  // namespace
