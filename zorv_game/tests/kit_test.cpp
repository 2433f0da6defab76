// The kit's text, image and row builders, laid out by the UI layer without a window.

#include "engine/assets.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/check.hpp"
#include "engine/fonts.hpp"
#include "bank_fixture.hpp"
#include "ui_fixture.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using testing::UiHarness;

// Builds kit widgets into a UiHarness, then reads the nodes back: their components, their text
// spans and their laid-out sizes. build has to come first, because the lookups only find what it
// spawned. A harness is built once and each table row that needs one gets a fresh one, so only()
// can stand for the single top node. The image and row tests share the sprites from bank(), whose
// ids tell which picture a widget chose without any pixels. Title casing, the fallback colours and
// the font-slot check are called directly, with no harness.
constexpr float NaN = std::nanf("");

// Both calls ask for 14 and are drawn at 15, so the extra one belongs to the builders and callers
// pass the size before it is added. The two differ only in face and ink.
TEST(KitText, SizeIsOneMoreInTheDisplayOrTheMonospaceFace) {
    UiHarness h;
    h.build([](engine::ChildSpawner& p) {
        text(p, "PUNCH BOT", 14.0f, CREAM_INK);
        number(p, "42", 14.0f, GOLD_INK);
    });
    const auto label = h.text_node("PUNCH BOT"), digits = h.text_node("42");
    EXPECT_EQ(h.span(label).size, 15.0f);
    EXPECT_EQ(h.span(label).font, DISPLAY_FONT);
    EXPECT_EQ(h.span(label).color, CREAM_INK);
    EXPECT_EQ(h.span(digits).size, 15.0f);
    EXPECT_EQ(h.span(digits).font, MONO_FONT);
    EXPECT_EQ(h.span(digits).color, GOLD_INK);
    // No layout box of their own, and the default wrapping.
    EXPECT_EQ(h.get<ui::Node>(label), ui::Node{});
    EXPECT_TRUE(h.get<ui::Text>(label).wrap);
    // The two ids name two different faces, the monospace one from the embedded bytes.
    EXPECT_NE(h.family(MONO_FONT), h.family(DISPLAY_FONT));
    EXPECT_NE(h.family(MONO_FONT).find("Departure"), std::string::npos) << h.family(MONO_FONT);
}

TEST(KitTextDeath, TheMonospaceFaceMustBeTheFirstFontAsset) {
    // Another font takes the first slot, so add_mono_font has to abort. The statement runs in a
    // child process, which keeps the abort from ending the test run, and the text is matched
    // against what that child prints to stderr.
    EXPECT_DEATH(
        {
            engine::Assets<engine::Font> fonts;
            fonts.add(engine::Font{"other", {}});
            add_mono_font(fonts);
        },
        "a UUID font id is always valid");
}

// drawn is the size after the builder's extra one, so it is one above the fitted size: a drawn 9
// means the fit stopped at its floor of 8.
struct Fit {
    const char* name;
    bool wrapped;
    std::string label;
    float size, width;
    float drawn;
};

TEST(KitText, FittedSizes) {
    const std::string ten(10, 'A');
    // The fit divides the width by a count of characters, not bytes. Ten letters in 60 px, one
    // four-byte emoji in 6 px and three characters in 18 px all leave 6 px each, and all draw at
    // 10. Wrapped text counts its longest word only: 12 letters in 120 px and 6 letters in 60 px
    // both leave 10 px each and draw at 16. With no characters to count, or a NaN width, the
    // requested size stands.
    const Fit cases[] = {
        {"ten characters in 60 px", false, ten, 20, 60, 10},
        {"never above the request", false, "BACK", 14, 1000, 15},
        {"never below 8", false, std::string(100, 'A'), 20, 50, 9},
        {"empty keeps the size", false, "", 14, 10, 15},
        {"NaN size takes the fit", false, ten, NaN, 60, 10},
        {"NaN fit keeps the size", false, ten, 14, NaN, 15},
        {"one emoji is one character", false, "\xF0\x9F\x98\x80", 20, 6, 10},
        {"malformed bytes count one each", false, "A\xFF\xFF", 20, 18, 10},
        {"the longest word, not the text", true, "SMALL BOTS ABCDEFGHIJKL", 20, 120, 16},
        {"white space only keeps the size", true, " \t\n\xE3\x80\x80 ", 14, 10, 15},
        {"an accented capital counts once", true, "\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89", 20, 60, 20},
        {"no-break space separates words", true, "ABCDEF\xC2\xA0" "ABCDEF", 20, 60, 16},
    };
    for (const Fit& c : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) {
            if (c.wrapped) wrapped_text(p, c.label, c.size, c.width, SAGE_INK);
            else line_text(p, c.label, c.size, c.width, SAGE_INK);
        });
        const auto node = h.only();
        const auto& t = h.get<ui::Text>(node);
        ASSERT_EQ(t.spans.size(), 1u) << c.name;
        EXPECT_EQ(t.spans[0].size, c.drawn) << c.name;
        EXPECT_EQ(t.spans[0].text, c.label) << c.name;
        EXPECT_EQ(t.spans[0].font, DISPLAY_FONT) << c.name;
        EXPECT_EQ(t.wrap, c.wrapped) << c.name;
        EXPECT_EQ(h.get<ui::Node>(node), ui::Node{}) << c.name;  // the width only enters the fit
    }
}

TEST(KitText, TitleCase) {
    // The first character of a word is kept as it is, never raised, so "pUNCH" gives "punch"; the
    // rest is lowered. An invalid byte comes out as U+FFFD. Literals are split after some hex
    // escapes because an escape swallows every hex digit that follows, and a B or b would become
    // part of it.
    const std::pair<std::string, std::string> cases[] = {
        {"SAVED MATCHES", "Saved Matches"},
        {"ESC", "Esc"},
        {"TWO  SPACES", "Two  Spaces"},
        {"", ""},
        {" LEADING", " Leading"},
        {"pUNCH BOT", "punch Bot"},
        {"A\xC4\xB0" "B", "Ai\xCC\x87" "b"},                                 // full lower-casing
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\x9F\xCE\xB4\xCE\xBF\xCF\x82"},  // final sigma
        {"\xFF", "\xEF\xBF\xBD"},
        {"TAB\tKEY", "Tab\tkey"},                                             // only U+0020 splits
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(title_case(in), out) << in;
}

TEST(KitImages, IconsKeepTheirSizeInATightRow) {
    UiHarness h;
    engine::Assets<engine::Image> images;
    const auto image = images.add(engine::Image::filled(4, 4, 255, 0, 0, 255));
    h.build([&](engine::ChildSpawner& p) {
        ui::Node tight;
        // Two 12 px icons need 24 px and the row has 16. If they could shrink, each would give up
        // 4 px and measure 8.
        tight.width = engine::layout::px(16);
        p.spawn(tight).with_children([&](engine::ChildSpawner& row) {
            icon(row, image, 12.0f);
            icon(row, image, 12.0f);
        });
    });
    for (const auto e : h.children(h.only())) {
        EXPECT_EQ(h.size(e), (ui::Vec2{12, 12}));
        EXPECT_EQ(h.get<ui::ImageNode>(e), (ui::ImageNode{image}));  // untinted, stretched
    }
}

Sprites bank() { return testing::numbered_sprites(); }

TEST(KitImages, SpriteShowsTheBodyWithTheAccentOverIt) {
    UiHarness h;
    const Sprites sprites = bank();
    // The second scheme, not the first, whose primary shares its red with FALLBACK_PRIMARY and
    // could be mistaken for the fallback.
    const ColorScheme scheme = default_schemes(2)[1];
    h.build([&](engine::ChildSpawner& p) { sprite(p, sprites, zorv_rules::rules::Kind{16}, scheme, 40.0f); });
    const auto node = h.only();
    EXPECT_EQ(h.size(node), (ui::Vec2{40, 40}));
    EXPECT_EQ(h.get<ui::Node>(node).shrink, 0.0f);
    const auto& body = h.get<ui::ImageNode>(node);
    EXPECT_EQ(body.image, ui::ImageId{116});
    EXPECT_EQ(body.tint, (Color{scheme.primary.rgb[0], scheme.primary.rgb[1], scheme.primary.rgb[2], 1.0f}));
    // The body is the sprite node itself and the accent its only child. Kind 16 maps to body 116
    // and accent 216 in the numbered bank, and equal 40 px sizes make the two layers cover each
    // other.
    const auto layers = h.children(node);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(h.get<ui::ImageNode>(layers[0]).image, ui::ImageId{216});
    EXPECT_EQ(h.get<ui::ImageNode>(layers[0]).tint,
              (Color{scheme.secondary.rgb[0], scheme.secondary.rgb[1], scheme.secondary.rgb[2], 1.0f}));
    EXPECT_EQ(h.size(layers[0]), (ui::Vec2{40, 40}));
}

TEST(KitRows, StarsByRating) {
    const Sprites sprites = bank();
    const ui::ImageId E = sprites.icons.stars[0], H = sprites.icons.stars[1], F = sprites.icons.stars[2];
    // Ratings round down to the half star: 1.99 shows one full and one half, 0.49 shows nothing,
    // 0.5 is the first to show a half. The icon array runs empty, half, full.
    const std::pair<double, std::array<ui::ImageId, 5>> cases[] = {
        {2.5, {F, F, H, E, E}},
        {1.5, {F, H, E, E, E}},
        {0.49, {E, E, E, E, E}},
        {0.5, {H, E, E, E, E}},
        {5.0, {F, F, F, F, F}},
        {1.99, {F, H, E, E, E}},
    };
    for (const auto& [rating, shown] : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { spawn_star_row(p, sprites, rating, 11.0f); });
        const auto stars = h.children(h.only());
        ASSERT_EQ(stars.size(), 5u) << rating;
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(h.get<ui::ImageNode>(stars[i]).image, shown[i]) << rating << " star " << i;
            EXPECT_EQ(h.size(stars[i]), (ui::Vec2{11, 11}));
            if (i > 0) {
                EXPECT_EQ(h.left(stars[i]) - h.right(stars[i - 1]), 1.0f);
            }
        }
    }
}

TEST(KitRows, StatCellsOnlyForValuesAboveZero) {
    const Sprites sprites = bank();
    UiHarness h;
    // The numbers go in as health, move, attack. Attack is 0 here, so two cells remain, in that
    // order.
    h.build([&](engine::ChildSpawner& p) { spawn_icon_number(p, sprites, 3, 4, 0); });
    const auto cells = h.children(h.only());
    ASSERT_EQ(cells.size(), 2u);
    const std::pair<ui::ImageId, const char*> shown[] = {{sprites.icons.health, "3"}, {sprites.icons.move, "4"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto parts = h.children(cells[i]);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(h.get<ui::ImageNode>(parts[0]).image, shown[i].first);
        EXPECT_EQ(h.size(parts[0]), (ui::Vec2{13, 13}));
        EXPECT_EQ(h.span(parts[1]).text, shown[i].second);
        EXPECT_EQ(h.span(parts[1]).font, MONO_FONT);
        EXPECT_EQ(h.span(parts[1]).size, 14.0f);
        EXPECT_EQ(h.span(parts[1]).color, CREAM_INK);
        EXPECT_EQ(h.left(parts[1]) - h.right(parts[0]), 4.0f);
    }
    EXPECT_EQ(h.left(cells[1]) - h.right(cells[0]), 10.0f);

    UiHarness none;
    // Zero and negative values both drop their cell. The one left must show the attack icon, which
    // proves that a skipped cell doesn't shift the icons of those after it.
    none.build([&](engine::ChildSpawner& p) { spawn_icon_number(p, sprites, 0, -1, 2); });
    const auto left = none.children(none.only());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(none.get<ui::ImageNode>(none.children(left[0])[0]).image, sprites.icons.attack);
}

TEST(KitColours, FallbackSchemeIsThePalettesFirstEntries) {
    EXPECT_EQ(FALLBACK_PRIMARY, (Color{1.0f, 0.49f, 0.46f, 1.0f}));
    EXPECT_EQ(FALLBACK_SECONDARY, (Color{0.62f, 0.95f, 0.55f, 1.0f}));
    EXPECT_EQ(default_schemes(1)[0].primary.rgb[0], FALLBACK_PRIMARY.r);
}

}  // namespace
}  // namespace zorv_game::screen
