/*
 * Real embedded fonts are loaded here and checked through layout, measuring and rasterizing, along
 * with UTF-8 decoding and encoding. Most cases build a one-span text, lay it out with or without a
 * wrap width, and compare the result with multiples of a glyph's advance or of the font size. The
 * last test feeds a measured width back in as the wrap width, as a layout pass does.
 */
#include "engine/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/fonts.hpp"

using namespace engine;

namespace {

constexpr ui::FontId kDisplay{0}, kMono{1};

struct Loaded {
    text::Fonts fonts;
    Loaded() {
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor doesn't allow; after a failed install the test body still runs.
        EXPECT_TRUE(fonts.install(kDisplay, engine::fonts::pixelify_sans()).has_value());
        EXPECT_TRUE(fonts.install(kMono, engine::fonts::departure_mono()).has_value());
    }
};

ui::Text one(std::string s, ui::FontId font = kMono, float size = 11) {
    ui::Text t;
    t.spans.push_back({std::move(s), font, size, ui::kWhite});
    return t;
}

}  // namespace

TEST(Text, BothEmbeddedFacesLoadAndTheOutlineKindsDiffer) {
    Loaded l;
    EXPECT_EQ(l.fonts.family(kDisplay), "Pixelify Sans");
    EXPECT_EQ(l.fonts.family(kMono), "Departure Mono");
    EXPECT_FALSE(l.fonts.is_cff(kDisplay));
    EXPECT_TRUE(l.fonts.is_cff(kMono));
    // Four bytes that form no font must give an error value from install, under an id neither face
    // uses.
    const unsigned char junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(l.fonts.install(ui::FontId{5}, junk).has_value());
}

TEST(Text, GlyphsAreOneBit) {
    Loaded l;
    for (auto font : {kDisplay, kMono}) {
        const auto laid = l.fonts.lay_out(one("A", font, 15), std::nullopt);
        ASSERT_EQ(laid.glyphs.size(), 1u);
        const auto bm = l.fonts.rasterize(font, 15, laid.glyphs[0].index);
        // An empty bitmap would pass the all_of check below, so a real area and at least one set
        // pixel are required as well.
        ASSERT_GT(bm.width * bm.height, 0);
        EXPECT_TRUE(std::all_of(bm.alpha.begin(), bm.alpha.end(), [](auto a) { return a == 0 || a == 255; }));
        EXPECT_TRUE(std::any_of(bm.alpha.begin(), bm.alpha.end(), [](auto a) { return a == 255; }));
    }
}

TEST(Text, WrapsAtWordsAndMeasuresBothContentSizes) {
    Loaded l;
    // Departure Mono advances every glyph by the same width, which keeps the rows exact.
    const float w = l.fonts.lay_out(one("M"), std::nullopt).width;
    // The expected widths are multiples of w, so a zero advance would let the rows pass without
    // proving anything.
    ASSERT_GT(w, 0);
    const auto text = one("AB CDE F");
    struct Row {
        std::optional<float> wrap;
        float width;
        int lines;
    };
    // At 4.5 w, "AB CDE" needs 6 w and "CDE F" needs 5 w, so both break and the widest line is
    // "CDE" at 3 w. At 6 w, "AB CDE" fits exactly, and the space at the break adds no width.
    const Row rows[] = {
        {std::nullopt, 8 * w, 1},
        {6 * w, 6 * w, 2},     // "AB CDE" / "F"
        {4.5f * w, 3 * w, 3},  // "AB" / "CDE" / "F"
        {1 * w, 3 * w, 3},     // a word wider than the box keeps its line
    };
    for (const auto& r : rows) {
        const auto laid = l.fonts.lay_out(text, r.wrap);
        EXPECT_FLOAT_EQ(laid.width, r.width) << r.lines;
        // A line is 1.2 times the font size high, so three lines at 11 px make 39.6.
        EXPECT_FLOAT_EQ(laid.height, static_cast<float>(r.lines) * 11 * 1.2f) << r.lines;
    }
    using S = layout::Space;
    // Min-content is the longest word, "CDE", and max-content the whole unbroken line; measure
    // rounds both up to whole pixels, while lay_out keeps the fraction.
    EXPECT_FLOAT_EQ(l.fonts.measure(text, std::nullopt, S::min_content()).width, std::ceil(3 * w));
    EXPECT_FLOAT_EQ(l.fonts.measure(text, std::nullopt, S::max_content()).width, std::ceil(8 * w));
    auto unwrapped = text;
    unwrapped.wrap = false;
    EXPECT_FLOAT_EQ(l.fonts.lay_out(unwrapped, 2 * w).width, 8 * w);
}

TEST(Text, SpansKeepTheirOwnFontSizeAndLinesBreakAtNewlines) {
    Loaded l;
    ui::Text t;
    t.spans.push_back({"HEAD\n", kDisplay, 13, ui::kWhite});
    t.spans.push_back({"body", kDisplay, 12, ui::kWhite});
    const auto laid = l.fonts.lay_out(t, std::nullopt);
    // "HEAD" and "body" give four glyphs each; the newline produces none, so index 4 is the "b"
    // that starts the second line.
    ASSERT_EQ(laid.glyphs.size(), 8u);
    EXPECT_EQ(laid.glyphs[0].span, 0u);
    EXPECT_EQ(laid.glyphs[4].span, 1u);
    EXPECT_FLOAT_EQ(laid.glyphs[4].x, 0);
    EXPECT_GT(laid.glyphs[4].y, laid.glyphs[0].y);
    // Each line takes its height from its own span: 15.6 for 13 px plus 14.4 for 12 px gives 30.
    EXPECT_FLOAT_EQ(laid.height, 13 * 1.2f + 12 * 1.2f);
}

TEST(Text, Utf8DecodesAndReplacesBrokenBytes) {
    EXPECT_EQ(text::decode_utf8("A\xc3\x89"), (std::vector<char32_t>{U'A', U'\u00c9'}));
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(text::decode_utf8("\xff" "B"), (std::vector<char32_t>{0xfffd, U'B'}));
    EXPECT_EQ(text::decode_utf8("\xe2\x82"), (std::vector<char32_t>{0xfffd, 0xfffd}));
    // An overlong NUL, a surrogate and a value past U+10FFFF: one U+FFFD per byte.
    EXPECT_EQ(text::decode_utf8("\xc0\x80"), (std::vector<char32_t>(2, 0xfffd)));
    EXPECT_EQ(text::decode_utf8("\xed\xa0\x80"), (std::vector<char32_t>(3, 0xfffd)));
    EXPECT_EQ(text::decode_utf8("\xf4\x90\x80\x80"), (std::vector<char32_t>(4, 0xfffd)));
    EXPECT_EQ(text::decode_utf8("\xf0\x90\x90\x80"), (std::vector<char32_t>{0x10400}));
    const std::vector<char32_t> points{U'A', 0xe9, 0x20ac, 0x10400, 0xd800};
    // The lone surrogate 0xd800 has no UTF-8 form, so it comes out as the three bytes of U+FFFD.
    EXPECT_EQ(text::encode_utf8(points), "A\xc3\xa9\xe2\x82\xac\xf0\x90\x90\x80\xef\xbf\xbd");
}

TEST(Text, AtAFractionalScaleATextFitsTheWidthItWasMeasuredAt) {
    Loaded l;
    // The layout hands a text back the width it measured (whole physical pixels over the
    // scale), less a box's padding and border added before; the line must not break again
    // because that width times the scale rounds down.
    using S = layout::Space;
    int checked = 0;
    for (const float scale : {1.0f, 1.25f, 1.5f, 1.8f, 2.25f})
        for (const char* words : {"SIGN IN", "CREATE ACCOUNT", "EXIT TO MAIN MENU", "AB CDE F", "4 COINS LEFT"})
            for (const float size : {11.0f, 13.0f, 15.0f, 18.0f})
                for (const auto font : {kDisplay, kMono}) {
                    const auto text = one(words, font, size);
                    const auto free = l.fonts.measure(text, std::nullopt, S::max_content(), scale);
                    // The padding and border are added and taken off in separate float steps, so
                    // the result can differ from free.width in its last bits.
                    const float inner = (free.width + 8.0f + 8.0f + 2.0f + 2.0f) - 8.0f - 2.0f - 8.0f - 2.0f;
                    const auto fitted = l.fonts.measure(text, inner, S::max_content(), scale);
                    // One extra line break would raise the height, so equal heights show that the
                    // lines stayed as measured.
                    EXPECT_EQ(fitted.height, free.height) << words << " at " << size << " px, scale " << scale;
                    ++checked;
                }
    // Five scales, five texts, four sizes and two fonts make 200 combinations.
    EXPECT_EQ(checked, 200);
}
