/*
 * Checks icon pictures by size and by single pixels. It starts with icon_image, which turns rows
 * of characters and a palette into a picture, then compares the icons, motifs and upgrade symbols
 * with tables of sizes. The later tests hold related pictures against each other: star levels,
 * chevron directions, lock states, and composed symbols against the pictures they are built from.
 * Each test makes its own pictures, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "colours.hpp"
#include "zorv_art/icons.hpp"
#include "zorv_art/upgrades.hpp"

using namespace zorv_art;

namespace {

TEST(IconImage, LongestRowSetsTheWidthAndEverythingUnpaintedStaysClear) {
    // The second row is the longest, so the picture is 5 wide; its height is 4 because the empty
    // row counts too. Neither `.` nor `?` has a palette entry, and both stay clear.
    constexpr std::string_view rows[] = {"ab", "a.b?a", "", "b"};
    constexpr Ink palette[] = {ink('a', 1, 2, 3), ink('b', 4, 5, 6), ink('a', 9, 9, 9)};
    const Image image = icon_image(rows, palette);
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 4u);
    EXPECT_FALSE(image.wrap);
    const char* expected[] = {"ab...", "a.b.a", ".....", "b...."};
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) {
            const char e = expected[y][x];
            // The first entry for `a` wins over the later one.
            const Rgba want = e == 'a' ? Rgba{1, 2, 3, 255} : e == 'b' ? Rgba{4, 5, 6, 255} : kClear;
            EXPECT_EQ(image.at(x, y), want) << x << "," << y;
        }
    // No rows at all is valid input and gives a 0 x 0 picture without pixel data.
    const Image empty = icon_image({}, palette);
    EXPECT_EQ(empty.width, 0u);
    EXPECT_EQ(empty.height, 0u);
    EXPECT_TRUE(empty.pixels.empty());
}

struct Sized {
    std::string name;
    std::function<Image()> make;
    std::uint32_t width, height;
};

TEST(Icons, EveryPictureHasItsSize) {
    using upgrades::Motif;
    // Binds a motif for a later call. The inner lambda copies m, because the parameter is gone by
    // the time make() runs in the loop below.
    const auto motif = [](Motif m) { return [m] { return upgrades::motif_image(m); }; };
    const Sized cases[] = {
        {"attack", attack_icon, 12, 12},           {"energy", energy_icon, 10, 13},
        {"health", health_icon, 9, 8},             {"repair", repair_icon, 7, 7},
        {"shield", shield_icon, 9, 9},             {"sparkle", sparkle_icon, 7, 7},
        {"coin", coin_icon, 10, 10},               {"move", move_icon, 9, 9},
        {"push", push_icon, 11, 11},               {"burn", hazards::burn_icon, 9, 10},
        {"angry", statuses::angry_icon, 9, 9},     {"frozen", statuses::frozen_icon, 9, 9},
        {"paralyzed", statuses::paralyzed_icon, 7, 9},
        {"chevron down", [] { return chevron_icon(false); }, 9, 9},
        {"chevron up", [] { return chevron_icon(true); }, 9, 9},
        {"lock closed", [] { return lock_icon(false); }, 11, 11},
        {"lock open", [] { return lock_icon(true); }, 11, 11},
        {"star 0", [] { return star_icon(0); }, 11, 11},
        {"star 1", [] { return star_icon(1); }, 11, 11},
        {"star 2", [] { return star_icon(2); }, 11, 11},
        {"range", motif(Motif::Range), 15, 7},
        {"double action", motif(Motif::DoubleAction), 11, 9},
        {"burst", motif(Motif::Burst), 9, 9},
        {"heart badge", motif(Motif::HeartBadge), 7, 6},
        {"shield badge", motif(Motif::ShieldBadge), 7, 7},
        {"rock badge", motif(Motif::RockBadge), 7, 6},
        {"hover", motif(Motif::Hover), 12, 10},
        {"robot head", motif(Motif::RobotHead), 9, 8},
        {"pass arrow", motif(Motif::PassArrow), 14, 5},
        {"rock", motif(Motif::Rock), 10, 8},
        {"flag badge", motif(Motif::FlagBadge), 7, 9},
        {"spring", motif(Motif::Spring), 9, 12},
        {"spark badge", motif(Motif::SparkBadge), 7, 7},
        {"skull badge", motif(Motif::SkullBadge), 7, 7},
        {"pierce", motif(Motif::Pierce), 15, 10},
        {"cloud", motif(Motif::Cloud), 13, 9},
        {"flame", motif(Motif::Flame), 5, 6},
        {"hourglass", motif(Motif::Hourglass), 9, 13},
        {"slash", motif(Motif::Slash), 12, 12},
        {"eye", motif(Motif::Eye), 12, 6},
        {"exclamation badge", motif(Motif::ExclamationBadge), 3, 7},
        {"arrow", motif(Motif::Arrow), 7, 7},
        {"beam", motif(Motif::Beam), 14, 5},
        {"fork left", motif(Motif::ForkLeft), 4, 3},
        {"fork right", motif(Motif::ForkRight), 4, 3},
        {"spark", motif(Motif::Spark), 3, 3},
        {"angry badge", motif(Motif::AngryBadge), 7, 7},
        {"hourglass badge", motif(Motif::HourglassBadge), 7, 7},
        {"supply box", motif(Motif::SupplyBox), 10, 10},
        {"snowflake", motif(Motif::Snowflake), 11, 11},
        {"crossfire", motif(Motif::Crossfire), 11, 11},
        {"swap", motif(Motif::Swap), 12, 12},
        {"throw arc", motif(Motif::ThrowArc), 14, 10},
        {"yo-yo", motif(Motif::YoYo), 6, 6},
        {"string", motif(Motif::String), 7, 3},
        {"tug arrow", motif(Motif::TugArrow), 6, 5},
        {"chain", upgrades::chain, 13, 13},
        {"broken sword", upgrades::broken_sword, 14, 14},
    };
    for (const auto& c : cases) {
        const Image image = c.make();
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_FALSE(image.wrap) << c.name;
        EXPECT_FALSE(image.is_blank()) << c.name;
    }
}

TEST(UpgradeIcon, EveryEffectKindHasItsSize) {
    struct Case { std::uint8_t effect; std::uint32_t width, height; };
    // Each row is effect, width, height. A badge can make a symbol larger than its base: 18 has a
    // 10 x 13 base, but its 7 x 7 badge at (6, 7) stretches it to 13 x 14.
    constexpr Case kCases[] = {
        {0, 12, 12},  {1, 9, 9},    {2, 15, 7},   {3, 11, 9},   {4, 13, 13},  {5, 11, 11},
        {6, 13, 13},  {7, 9, 8},    {8, 13, 13},  {9, 12, 10},  {10, 13, 13}, {11, 14, 10},
        {12, 14, 10}, {13, 13, 13}, {14, 13, 13}, {15, 13, 13}, {16, 13, 13}, {17, 13, 13},
        {18, 13, 14}, {19, 15, 10}, {20, 13, 9},  {21, 14, 10}, {22, 9, 13},  {23, 12, 12},
        {24, 13, 13}, {25, 14, 14}, {26, 13, 13}, {27, 14, 9},  {28, 14, 8},  {29, 13, 13},
        {30, 13, 13}, {31, 13, 13}, {32, 13, 13}, {33, 13, 13}, {34, 11, 11}, {35, 11, 11},
        {36, 11, 13}, {37, 13, 13}, {38, 14, 10}, {39, 14, 14}, {40, 16, 11},
    };
    // One row for each kind from 0 to 40; adding or dropping a row stops the build until this
    // count is changed too.
    static_assert(std::size(kCases) == 41);
    for (const auto& c : kCases) {
        const Image image = upgrades::upgrade_icon(c.effect);
        // The cast makes a failure print a number, since a std::uint8_t streams as a character.
        EXPECT_EQ(image.width, c.width) << int(c.effect);
        EXPECT_EQ(image.height, c.height) << int(c.effect);
    }
}

TEST(UpgradeIcon, AKindOutsideTheCatalogueStops) {
    // 41 is the first value past the table above and 255 the largest a byte holds. EXPECT_DEATH
    // runs the call in a child process and matches the text against its error output, so the test
    // program itself goes on.
    EXPECT_DEATH(upgrades::upgrade_icon(41), "0 to 40, not 41");
    EXPECT_DEATH(upgrades::upgrade_icon(255), "not 255");
}

bool holds(const Image& image, std::uint32_t x, std::uint32_t y, const Rgb& rgb) {
    // The colours are given without alpha, so 255 is filled in: a faint pixel of the same colour
    // does not match.
    return image.at(x, y) == Rgba{rgb[0], rgb[1], rgb[2], 255};
}

TEST(StarIcon, LevelsDullTheLitColoursFromTheKeepCount) {
    constexpr Rgb lit[] = {{255, 240, 170}, {246, 196, 72}, {196, 132, 34}};
    struct Case { std::uint8_t level; std::uint32_t keep; };
    // keep is the number of columns, from the left, in which lit colours may stay: none at level
    // 0, columns 0 to 5 at level 1, all 11 at level 2.
    constexpr Case kCases[] = {{0, 0}, {1, 6}, {2, 11}};
    for (const auto& c : kCases) {
        const Image star = star_icon(c.level);
        bool any_lit = false;
        for (std::uint32_t y = 0; y < 11; ++y)
            for (std::uint32_t x = 0; x < 11; ++x)
                for (const Rgb& l : lit) {
                    if (!holds(star, x, y, l)) continue;
                    any_lit = true;
                    EXPECT_LT(x, c.keep) << int(c.level) << " at " << x << "," << y;
                }
        // The column check passes by itself on a star without lit pixels, so levels 1 and 2 must
        // show at least one, and level 0 none.
        EXPECT_EQ(any_lit, c.keep > 0) << int(c.level);
    }
    // The dull colour replaces a lit one: the tip is `h`, dull at level 0.
    EXPECT_TRUE(holds(star_icon(0), 5, 1, {78, 118, 100}));
    // At level 1 column 5 is the last one kept and column 6 the first one dulled, so this check
    // and the next sit on either side of the cut.
    EXPECT_TRUE(holds(star_icon(1), 5, 1, {255, 240, 170}));
    EXPECT_TRUE(holds(star_icon(1), 6, 4, {78, 118, 100}));
    // Levels above 2 are drawn as level 2, here tried at 5 and at the largest byte.
    EXPECT_EQ(star_icon(5), star_icon(2));
    EXPECT_EQ(star_icon(255), star_icon(2));
}

TEST(ChevronIcon, UpIsDownMirroredTopToBottom) {
    const Image down = chevron_icon(false), up = chevron_icon(true);
    for (std::uint32_t y = 0; y < 9; ++y)
        for (std::uint32_t x = 0; x < 9; ++x) EXPECT_EQ(up.at(x, y), down.at(x, 8 - y)) << x << "," << y;
    // A picture that is symmetric top to bottom would pass the mirror check even if the flag did
    // nothing.
    EXPECT_NE(up, down);
    EXPECT_TRUE(holds(down, 0, 2, {255, 243, 203}));  // row B, the open end at the top
    EXPECT_EQ(down.at(0, 0), kClear);
}

TEST(LockIcon, OnlyTheShackleMoves) {
    const Image closed = lock_icon(false), open = lock_icon(true);
    // Rows 5 to 10 must match pixel for pixel; only rows 0 to 4, with the shackle, may differ.
    for (std::uint32_t y = 5; y < 11; ++y)
        for (std::uint32_t x = 0; x < 11; ++x) EXPECT_EQ(open.at(x, y), closed.at(x, y)) << x << "," << y;
    EXPECT_EQ(closed.at(4, 0), kClear);
    EXPECT_TRUE(holds(open, 4, 0, {40, 28, 14}));
    // The open shackle's right leg stops short of the body.
    EXPECT_TRUE(holds(closed, 7, 4, {196, 204, 206}));
    EXPECT_EQ(open.at(7, 4), kClear);
}

// Compares a region of `image` at (x, y) against `over` laid on `under`.
void expect_badge_at(const Image& image, const Image& under, const Image& over, std::uint32_t x, std::uint32_t y) {
    for (std::uint32_t r = 0; r < image.height; ++r)
        for (std::uint32_t c = 0; c < image.width; ++c) {
            // c >= x and r >= y come first, so the unsigned differences are never taken below
            // zero.
            const bool on_badge = c >= x && r >= y && c - x < over.width && r - y < over.height;
            const Rgba top = on_badge ? over.at(c - x, r - y) : kClear;
            // The base lies at (0, 0) and the canvas is clear past its edge: with a 10 x 13 base,
            // (12, 13) can only show the badge.
            const Rgba below = c < under.width && r < under.height ? under.at(c, r) : kClear;
            EXPECT_EQ(image.at(c, r), top[3] != 0 ? top : below) << c << "," << r;
        }
}

TEST(Badges, SitInTheLowerRightCornerOverTheBase) {
    using upgrades::Motif;
    struct Case { std::uint8_t effect; Motif base, badge; std::uint32_t width, height, x, y; };
    // In these rows each canvas side is the larger of 13 and the base side plus 1, and the badge
    // ends flush with the lower right corner. For 18 the height is 13 + 1 = 14, so y = 14 - 7 = 7;
    // the width stays 13, so x = 13 - 7 = 6.
    constexpr Case kCases[] = {
        {6, Motif::Shield, Motif::ShieldBadge, 13, 13, 6, 6},   // 9 x 9 under 7 x 7
        {13, Motif::Attack, Motif::HeartBadge, 13, 13, 6, 7},   // 12 x 12 under 7 x 6
        {18, Motif::Energy, Motif::SkullBadge, 13, 14, 6, 7},   // 10 x 13: one row taller than the base
        {39, Motif::Chain, Motif::ShieldBadge, 14, 14, 7, 7},   // 13 x 13: one pixel wider and taller
    };
    for (const auto& c : kCases) {
        const Image base = upgrades::motif_image(c.base), badge = upgrades::motif_image(c.badge);
        const Image symbol = upgrades::badged(base, badge);
        EXPECT_EQ(symbol.width, c.width) << int(c.effect);
        EXPECT_EQ(symbol.height, c.height) << int(c.effect);
        expect_badge_at(symbol, base, badge, c.x, c.y);
        // The symbol looked up by number has to equal the one composed here, which ties each
        // effect to its base and badge.
        EXPECT_EQ(upgrades::upgrade_icon(c.effect), symbol) << int(c.effect);
    }
    // The heart badge's clear top-left corner shows the sword beneath: attack (6, 7) is `o`.
    const Image attack = attack_icon();
    EXPECT_EQ(upgrades::motif_image(Motif::HeartBadge).at(0, 0), kClear);
    EXPECT_NE(attack.at(6, 7), kClear);
    EXPECT_EQ(upgrades::upgrade_icon(13).at(6, 7), attack.at(6, 7));
}

TEST(Layered, LaterLayersReplaceWithoutBlendingAndClearPixelsKeepTheCanvas) {
    Image a = Image::blank(2, 2), b = Image::blank(2, 1);
    a.set(0, 0, {10, 10, 10, 255});
    a.set(1, 1, {20, 20, 20, 255});
    b.set(0, 0, {30, 30, 30, 7});  // a faint pixel replaces, it does not mix
    // The canvas reaches to the farthest right and bottom edges of its layers: the larger of 0 +
    // 2, 1 + 2 and 3 + 1 is 4 wide, and the larger of 0 + 2, 1 + 1 and 0 + 1 is 2 high. The blank
    // third layer draws nothing, yet it still widens the canvas.
    const upgrades::Layer layers[] = {{a, 0, 0}, {b, 1, 1}, {Image::blank(1, 1), 3, 0}};
    const Image canvas = upgrades::layered(layers);
    EXPECT_EQ(canvas.width, 4u);
    EXPECT_EQ(canvas.height, 2u);
    EXPECT_EQ(canvas.at(0, 0), (Rgba{10, 10, 10, 255}));
    EXPECT_EQ(canvas.at(1, 1), (Rgba{30, 30, 30, 7}));
    EXPECT_EQ(canvas.at(2, 1), kClear);
    EXPECT_EQ(canvas.at(3, 0), kClear);
}

TEST(BrokenSword, TheHalvesSplitAlongTheDiagonal) {
    const Image sword = attack_icon(), broken = upgrades::broken_sword();
    for (std::uint32_t r = 0; r < 12; ++r)
        for (std::uint32_t c = 0; c < 12; ++c) {
            const Rgba p = sword.at(c, r);
            if (p[3] == 0) continue;
            // The upper-right half moved right by 2, the lower-left half down by 2.
            if (c > r + 2) {
                // For example (5, 2) has 5 > 4 and goes to (7, 2), while (4, 2) goes to (4, 4).
                // Moved upper pixels have column minus row of 5 or more, lower ones 0 or less, so
                // the halves cannot cover each other and each drawn pixel can be checked exactly.
                EXPECT_EQ(broken.at(c + 2, r), p) << c << "," << r;
            } else {
                EXPECT_EQ(broken.at(c, r + 2), p) << c << "," << r;
            }
        }
}

}  // namespace
