/*
 * Turns small character drawings into images: a drawing is a list of text rows with one character
 * per pixel, and a palette gives a character its colour. icon_image does all the painting, and the
 * functions near the end hand it a row table with the matching ink table. The chevron and the lock
 * first assemble their rows from shared pieces, and the star recolours a copy of its rows by
 * level. The tables are constants and nothing is cached, so a call paints a new image and leaves
 * no state behind.
 */
#include "zorv_art/icons.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace zorv_art {

// The image is as wide as the longest row and as tall as the number of rows, so a shorter row
// leaves its right end as Image::blank made it. With no rows the size asked for is 0 by 0.
Image icon_image(std::span<const std::string_view> rows, std::span<const Ink> palette) {
    std::size_t width = 0;
    for (std::string_view row : rows) width = std::max(width, row.size());
    Image image = Image::blank(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const char key = rows[y][x];
            // Dots are skipped before the palette is searched, so an ink keyed '.' would have no
            // effect.
            if (key == '.') continue;
            // The search stops at the first match, so of two inks with the same key the later one
            // is ignored.
            const auto entry = std::ranges::find(palette, key, &Ink::key);
            // A character without an ink leaves its pixel untouched instead of stopping the
            // drawing, so a mistyped key shows up as a hole in the icon.
            if (entry == palette.end()) continue;
            image.set(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), entry->colour);
        }
    }
    return image;
}

namespace {

// The first string is the top row, y = 0. Dots pad the rows to one length, here 12, so that the
// columns line up; a character dropped from the middle of a row shifts the rest of that row left.
constexpr std::string_view kAttackIconRows[] = {
    ".........ooo",
    ".......oooso",
    "......oohsoo",
    ".....oohsoo.",
    ".ooooohsoo..",
    ".ogoohsoo...",
    ".ooghsoo....",
    "..oogoo.....",
    ".oobogoo....",
    "oobooogo....",
    "ogoo.ooo....",
    "ooo.........",
};
constexpr Ink kAttackIconInks[] = {
    ink('o', 20, 24, 30),
    ink('s', 150, 160, 176),
    ink('h', 236, 242, 250),
    ink('g', 232, 160, 58),
    ink('b', 120, 72, 40),
};

constexpr std::string_view kEnergyIconRows[] = {
    "....oooooo",
    "...ohyyyyo",
    "...ohyyyo.",
    "..ohyyyo..",
    "..ohyyyooo",
    ".ohyyyyyyo",
    ".oooohyyo.",
    "....ohyo..",
    "...ohyo...",
    "...ohyo...",
    "..ohyo....",
    "..oyo.....",
    "..oo......",
};
constexpr Ink kEnergyIconInks[] = {ink('o', 72, 44, 10), ink('y', 255, 206, 58), ink('h', 255, 246, 178)};

constexpr std::string_view kHealthIconRows[] = {
    ".oo...oo.",
    "ohho.ohro",
    "ohrrorrro",
    "orrrrrrro",
    ".orrrrro.",
    "..orrro..",
    "...oro...",
    "....o....",
};
constexpr Ink kHealthIconInks[] = {ink('o', 70, 16, 24), ink('r', 226, 72, 82), ink('h', 255, 168, 172)};

constexpr std::string_view kRepairIconRows[] = {
    "..ooo..",
    "..ogo..",
    "oooggoo",
    "oggggho",
    "ooogooo",
    "..ogo..",
    "..ooo..",
};
constexpr Ink kRepairIconInks[] = {ink('o', 18, 60, 28), ink('g', 104, 222, 118), ink('h', 196, 255, 200)};

constexpr std::string_view kShieldIconRows[] = {
    "ooooooooo",
    "oswbbbbso",
    "oswbbbdso",
    "osbbbbdso",
    "osbbbddso",
    ".osbbdso.",
    "..osdso..",
    "...oso...",
    "....o....",
};
constexpr Ink kShieldIconInks[] = {
    ink('o', 14, 30, 52),
    ink('s', 196, 206, 220),
    ink('w', 214, 240, 255),
    ink('b', 52, 132, 226),
    ink('d', 22, 74, 156),
};

constexpr std::string_view kSparkleIconRows[] = {
    "...w...",
    "...y...",
    "..yhy..",
    "wyhwhyw",
    "..yhy..",
    "...y...",
    "...w...",
};
constexpr Ink kSparkleIconInks[] = {ink('w', 255, 255, 240), ink('h', 255, 240, 170), ink('y', 246, 196, 72)};

constexpr std::string_view kCoinIconRows[] = {
    "...oooo...",
    "..ohhggo..",
    ".ohggggdo.",
    "ohgdddgddo",
    "ohgdggddso",
    "ogddggddso",
    "ogddddddso",
    ".ogddddso.",
    "..osssso..",
    "...oooo...",
};
constexpr Ink kCoinIconInks[] = {
    ink('o', 92, 52, 12),
    ink('h', 255, 240, 170),
    ink('g', 246, 196, 72),
    ink('d', 214, 150, 40),
    ink('s', 160, 100, 24),
};

constexpr std::string_view kMoveIconRows[] = {
    ".oooo....",
    ".obbo....",
    ".obbo....",
    ".obbo....",
    ".obbboo..",
    ".obbbbbo.",
    "obbhhhbbo",
    "ossssssso",
    ".ooooooo.",
};
constexpr Ink kMoveIconInks[] = {
    ink('o', 52, 30, 16),
    ink('b', 176, 118, 62),
    ink('h', 214, 160, 102),
    ink('s', 88, 56, 32),
};

constexpr std::string_view kPushIconRows[] = {
    ".....o.....",
    "....owo....",
    "....owwo...",
    ".oooowwwo..",
    "ohhhhhwwwo.",
    "owwwwwwwwwo",
    "owwwwwwwwo.",
    ".oooowwwo..",
    "....owwo...",
    "....owo....",
    ".....o.....",
};
constexpr Ink kPushIconInks[] = {ink('o', 24, 52, 70), ink('w', 150, 214, 238), ink('h', 230, 248, 255)};

constexpr std::string_view kBurnIconRows[] = {
    "....o....",
    "...oro...",
    "..orro...",
    "..oryro..",
    ".oryyro..",
    ".oryhyro.",
    "oryhhyro.",
    "orryhyrro",
    ".orryyro.",
    "..ooooo..",
};
constexpr Ink kBurnIconInks[] = {
    ink('o', 60, 14, 10),
    ink('r', 220, 72, 36),
    ink('y', 255, 170, 60),
    ink('h', 255, 240, 170),
};

// The middle row is all dots, yet it counts: it keeps the two halves apart and the icon nine rows
// tall.
constexpr std::string_view kAngryIconRows[] = {
    ".oo...oo.",
    "orro.orro",
    "or.o.o.ro",
    ".o.....o.",
    ".........",
    ".o.....o.",
    "or.o.o.ro",
    "orro.orro",
    ".oo...oo.",
};
constexpr Ink kAngryIconInks[] = {ink('o', 70, 14, 18), ink('r', 236, 60, 44)};

constexpr std::string_view kFrozenIconRows[] = {
    "...ooo...",
    ".oowwwoo.",
    "owwwhwwwo",
    "olwwwwwdo",
    "ollldddo.",
    "olhlddddo",
    "ollldddo.",
    ".oolddoo.",
    "...ooo...",
};
constexpr Ink kFrozenIconInks[] = {
    ink('o', 26, 36, 66),
    ink('h', 255, 255, 255),
    ink('w', 222, 244, 252),
    ink('l', 176, 220, 244),
    ink('d', 120, 176, 220),
};

constexpr std::string_view kParalyzedIconRows[] = {
    "....ooo",
    "...obbo",
    "..obwo.",
    ".obwwoo",
    "obwwwbo",
    "oobwbo.",
    "..obo..",
    ".obo...",
    ".oo....",
};
constexpr Ink kParalyzedIconInks[] = {ink('o', 20, 28, 70), ink('b', 112, 160, 255), ink('w', 255, 255, 255)};

constexpr Ink kChevronInks[] = {ink('w', 255, 243, 203)};

// Both shackle tables must have five rows. lock_icon picks one with a conditional expression,
// which yields an array only when both have the same type, and it places the body right after row
// 4.
constexpr std::string_view kLockShackleClosed[] = {
    "...........",
    "...ooooo...",
    "..oosssoo..",
    "..os...so..",
    "..os...so..",
};
// The shackle raised, its right leg free.
constexpr std::string_view kLockShackleOpen[] = {
    "...ooooo...",
    "..oosssoo..",
    "..os...so..",
    "..os...oo..",
    "..os.......",
};
// Six rows, which with the five of the shackle fill the eleven of lock_icon.
constexpr std::string_view kLockBody[] = {
    ".ooooooooo.",
    ".ohhhhhhdo.",
    ".ogggkggdo.",
    ".ogggkggdo.",
    ".odddddddo.",
    ".ooooooooo.",
};
// 'k' has the same colour as 'o' but its own key, so the keyhole can be recoloured without
// touching the outline.
constexpr Ink kLockInks[] = {
    ink('o', 40, 28, 14),
    ink('s', 196, 204, 206),
    ink('h', 255, 228, 150),
    ink('g', 241, 190, 95),
    ink('d', 180, 120, 40),
    ink('k', 40, 28, 14),
};

constexpr std::string_view kStarRows[] = {
    ".....o.....",
    "....oho....",
    "....oyo....",
    "oooohyyoooo",
    "ohyyyyyyydo",
    ".ohyyyyydo.",
    "..oyyyyyo..",
    "..oyyyyyo..",
    ".oyyo.oydo.",
    ".oyo...odo.",
    ".oo.....oo.",
};
// 'e' occurs nowhere in kStarRows; star_icon writes it over the lit keys, and without this ink the
// dulled part would stay blank.
constexpr Ink kStarInks[] = {
    ink('o', 62, 40, 14),
    ink('h', 255, 240, 170),
    ink('y', 246, 196, 72),
    ink('d', 196, 132, 34),
    ink('e', 78, 118, 100),
};

}  // namespace

// Rows and inks have to be paired by hand. The tables reuse letters such as 'o' and 'h' for
// different colours, so a wrong pairing still compiles and paints wrong colours or holes.
Image attack_icon() { return icon_image(kAttackIconRows, kAttackIconInks); }
Image energy_icon() { return icon_image(kEnergyIconRows, kEnergyIconInks); }
Image health_icon() { return icon_image(kHealthIconRows, kHealthIconInks); }
Image repair_icon() { return icon_image(kRepairIconRows, kRepairIconInks); }
Image shield_icon() { return icon_image(kShieldIconRows, kShieldIconInks); }
Image sparkle_icon() { return icon_image(kSparkleIconRows, kSparkleIconInks); }
Image coin_icon() { return icon_image(kCoinIconRows, kCoinIconInks); }
Image move_icon() { return icon_image(kMoveIconRows, kMoveIconInks); }
Image push_icon() { return icon_image(kPushIconRows, kPushIconInks); }

// Five strings hold the whole shape. Read from b to f the arms close to a point at the bottom, and
// read backwards they point up.
Image chevron_icon(bool up) {
    constexpr std::string_view a = ".........", b = "ww.....ww", c = "www...www", d = ".www.www.",
                               e = "..wwwww..", f = "...www...";
    // Two empty rows above and below keep the icon 9 by 9 in both directions.
    const std::array<std::string_view, 9> down_rows = {a, a, b, c, d, e, f, a, a};
    const std::array<std::string_view, 9> up_rows = {a, a, f, e, d, c, b, a, a};
    return icon_image(up ? up_rows : down_rows, kChevronInks);
}

// Stacks the chosen shackle on the common body. The open shackle starts one row higher within its
// own five rows, so both states give an 11 by 11 image with the body in the same place.
Image lock_icon(bool open) {
    std::array<std::string_view, 11> rows{};
    std::ranges::copy(open ? kLockShackleOpen : kLockShackleClosed, rows.begin());
    // The offset is the number of shackle rows: 5 + 6 fills all eleven entries, and a longer table
    // on either side would overwrite rows or run past the array.
    std::ranges::copy(kLockBody, rows.begin() + 5);
    return icon_image(rows, kLockInks);
}

// Level 0 lights nothing, level 1 the columns 0 to 5 including the centre one, and any level from
// 2 up the whole star. At level 1 the row "ohyyyyyyydo" becomes "ohyyyyeeeeo".
Image star_icon(std::uint8_t level) {
    // The lit colours are kept left of the keep count and dulled from it on.
    const std::size_t keep = level == 0 ? 0 : level == 1 ? 6 : 11;
    // The strings own the altered text and the views only point into them, so both arrays have to
    // live until icon_image returns.
    std::array<std::string, 11> rows;
    std::array<std::string_view, 11> views;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = kStarRows[y];
        for (std::size_t x = keep; x < rows[y].size(); ++x) {
            char& key = rows[y][x];
            // The outline key 'o' is left alone, so the star keeps its shape at every level.
            if (key == 'd' || key == 'y' || key == 'h') key = 'e';
        }
        // The view is taken after the string has been assigned, since the assignment may move its
        // characters.
        views[y] = rows[y];
    }
    return icon_image(views, kStarInks);
}

namespace hazards {
Image burn_icon() { return icon_image(kBurnIconRows, kBurnIconInks); }
}  // namespace hazards

namespace statuses {
Image angry_icon() { return icon_image(kAngryIconRows, kAngryIconInks); }
Image frozen_icon() { return icon_image(kFrozenIconRows, kFrozenIconInks); }
Image paralyzed_icon() { return icon_image(kParalyzedIconRows, kParalyzedIconInks); }
}  // namespace statuses

}  // namespace zorv_art
