/*
 * Holds small pictures as text and turns a Motif into an Image. Each picture is an array of rows
 * with one letter per pixel, beside a palette that gives each letter its colour; kMaps pairs the
 * two, and motif_image hands the pair to icon_image. Motifs past the end of the table are drawn by
 * functions instead, among them chain and broken_sword. upgrade_icon then stacks the results as
 * layers or badges, so the sizes and open margins chosen here matter to the coordinates used
 * there.
 */
#include <array>
#include <span>
#include <string_view>

#include <engine/check.hpp>

#include "zorv_art/icons.hpp"
#include "zorv_art/upgrades.hpp"

namespace zorv_art::upgrades {

namespace {

constexpr std::string_view kRangeRows[] = {
    "..........o...",
    "..........oo..",
    "ooo.ooo.ooohso.",
    "oyo.oyo.oyohsso",
    "ooo.ooo.ooohso.",
    "..........oo..",
    "..........o...",
};
// A palette serves one picture, and the same letter can differ between pictures: 'w' is pure white
// in the burst but 232, 92, 84 in the yo-yo. Each letter in the rows has an entry in the palette
// that follows them, while '.' has no ink in any palette and marks the pixels left open.
constexpr Ink kRangeInks[] = {
    ink('o', 62, 40, 14),
    ink('h', 255, 228, 150),
    ink('y', 241, 190, 95),
    ink('s', 214, 220, 228),
};

constexpr std::string_view kDoubleActionRows[] = {
    "oo...oo....",
    "oho..oho...",
    ".oho..oho..",
    "..oyo..oyo.",
    "...oyo..oyo",
    "..oyo..oyo.",
    ".odo..odo..",
    "odo..odo...",
    "oo...oo....",
};
constexpr Ink kDoubleActionInks[] = {
    ink('o', 62, 40, 14),
    ink('h', 255, 228, 150),
    ink('y', 241, 190, 95),
    ink('d', 180, 120, 40),
};

// The odd size of 9 by 9 gives a true centre pixel, the single 'w', around which the rows mirror
// both ways.
constexpr std::string_view kBurstRows[] = {
    "o...o...o",
    ".o..o..o.",
    "..oyyyo..",
    "..yhhhy..",
    "ooyhwhyoo",
    "..yhhhy..",
    "..oyyyo..",
    ".o..o..o.",
    "o...o...o",
};
constexpr Ink kBurstInks[] = {
    ink('o', 120, 56, 10),
    ink('y', 255, 196, 60),
    ink('h', 255, 236, 160),
    ink('w', 255, 255, 255),
};

// At 7 by 6 pixels on the smallest badge canvas of 13 by 13, badged places it at column 13 - 7 = 6
// and row 13 - 6 = 7.
constexpr std::string_view kHeartBadgeRows[] = {
    ".oo.oo.",
    "ohrorro",
    "orrrrro",
    ".orrro.",
    "..oro..",
    "...o...",
};
constexpr Ink kHeartBadgeInks[] = {ink('o', 70, 16, 24), ink('r', 226, 72, 82), ink('h', 255, 168, 172)};

// Six symbols carry this badge, on bases of different shapes, so a change of size or outline here
// shows in all of them.
constexpr std::string_view kShieldBadgeRows[] = {
    "ooooooo",
    "owbbbso",
    "owbbdso",
    "osbbdso",
    ".osddo.",
    "..oso..",
    "...o...",
};
constexpr Ink kShieldBadgeInks[] = {
    ink('o', 14, 30, 52),
    ink('s', 196, 206, 220),
    ink('w', 214, 240, 255),
    ink('b', 52, 132, 226),
    ink('d', 22, 74, 156),
};

constexpr std::string_view kRockBadgeRows[] = {
    "..ooo..",
    ".ohlmo.",
    "ohllmdo",
    "olmmmdo",
    "ommddo.",
    ".oooo..",
};
// These five inks equal those of kRockInks, which keeps the badge and the full-size rock the same
// stone; change both together.
constexpr Ink kRockBadgeInks[] = {
    ink('o', 32, 36, 32),
    ink('h', 214, 214, 200),
    ink('l', 168, 170, 158),
    ink('m', 124, 126, 118),
    ink('d', 84, 86, 80),
};

constexpr std::string_view kHoverRows[] = {
    ".....oo.....",
    "....ohwo....",
    "...ohwwwo...",
    "..ohwoowwo..",
    ".ohwo..owwo.",
    ".ooo....ooo.",
    "............",
    ".oo..oo..oo.",
    "obboobboobbo",
    "o..oo..oo..o",
};
constexpr Ink kHoverInks[] = {
    ink('o', 24, 40, 52),
    ink('w', 255, 243, 203),
    ink('h', 255, 255, 240),
    ink('b', 76, 176, 196),
};

// The slipstream symbol lays the pass arrow over this head from row 5 down. The eyes are in row 4,
// counted from 0, so they stay just clear of the arrow; moving them down a row would put them in
// its path.
constexpr std::string_view kRobotHeadRows[] = {
    "....b....",
    "ooooooooo",
    "occcccsso",
    "ovvvvvvso",
    "ovevvevso",
    "ovvvvvvso",
    "occcccsso",
    "ooooooooo",
};
constexpr Ink kRobotHeadInks[] = {
    ink('o', 44, 48, 30),
    ink('c', 240, 226, 190),
    ink('s', 190, 170, 130),
    ink('v', 36, 40, 44),
    ink('e', 255, 214, 110),
    ink('b', 241, 190, 95),
};

// Laid at row 5 over both the robot head and the rock. The open corners above and below the shaft
// leave parts of the picture beneath visible.
constexpr std::string_view kPassArrowRows[] = {
    "..........o..",
    "oooooooooohwo.",
    "owwwwwwwwwwwwo",
    "oooooooooowwo.",
    "..........o..",
};
constexpr Ink kPassArrowInks[] = {ink('o', 22, 60, 34), ink('w', 158, 242, 140), ink('h', 222, 255, 214)};

// Used at three offsets in symbols with the pass arrow, the arrow and the beam. Its 10 by 8 size
// decides how much shows around them, so check those three after any change of size.
constexpr std::string_view kRockRows[] = {
    "...oooo...",
    "..ohhllo..",
    ".ohhllmmo.",
    "ohllllmmdo",
    "olllmmmddo",
    "olmmmmdddo",
    ".ommddddo.",
    "..oooooo..",
};
constexpr Ink kRockInks[] = {
    ink('o', 32, 36, 32),
    ink('h', 214, 214, 200),
    ink('l', 168, 170, 158),
    ink('m', 124, 126, 118),
    ink('d', 84, 86, 80),
};

// At 9 rows this is the tallest of the badge pictures drawn here. On a canvas 13 rows high it
// starts at row 4 and so hides more of its base than the 7-row badges, which start at row 6.
constexpr std::string_view kFlagBadgeRows[] = {
    ".o.....",
    "oho....",
    "osoooo.",
    "osyhhyo",
    "osyyyo.",
    "osyddyo",
    "osoooo.",
    "os.....",
    "oo.....",
};
constexpr Ink kFlagBadgeInks[] = {
    ink('o', 40, 28, 14),
    ink('s', 196, 204, 206),
    ink('h', 255, 228, 150),
    ink('y', 241, 190, 95),
    ink('d', 180, 120, 40),
};

// With 12 rows, the extra pixel that badged adds gives exactly its minimum height of 13. One more
// row here would make the finished symbol taller than 13.
constexpr std::string_view kSpringRows[] = {
    "ooooooooo",
    "ohyyyyydo",
    "ooooooooo",
    ".ohsssdo.",
    "..ooooo..",
    ".ohsssdo.",
    "..ooooo..",
    ".ohsssdo.",
    "..ooooo..",
    "ooooooooo",
    "ohyyyyydo",
    "ooooooooo",
};
constexpr Ink kSpringInks[] = {
    ink('o', 20, 24, 30),
    ink('h', 236, 242, 250),
    ink('s', 150, 160, 176),
    ink('d', 96, 104, 120),
    ink('y', 241, 190, 95),
};

constexpr std::string_view kSparkBadgeRows[] = {
    "o..o..o",
    ".oyyyo.",
    ".yhwhy.",
    "oywwwyo",
    ".yhwhy.",
    ".oyyyo.",
    "o..o..o",
};
constexpr Ink kSparkBadgeInks[] = {
    ink('o', 120, 56, 10),
    ink('y', 255, 196, 60),
    ink('h', 255, 236, 160),
    ink('w', 255, 255, 255),
};

constexpr std::string_view kSkullBadgeRows[] = {
    ".ooooo.",
    "owwwwwo",
    "oowowoo",
    "owwwwwo",
    ".owwwo.",
    ".owowo.",
    "..ooo..",
};
constexpr Ink kSkullBadgeInks[] = {ink('o', 40, 30, 22), ink('w', 236, 226, 200)};

constexpr std::string_view kPierceRows[] = {
    "...ooo..ooo...",
    "...oyo..oyo...",
    "...oyo..oyo...",
    "oooooooooooo..",
    "ohhhhhhhhhhhoo",
    "ossssssssssssso",
    "oooooooooooooo",
    "...oyo..oyo...",
    "...odo..odo...",
    "...ooo..ooo...",
};
constexpr Ink kPierceInks[] = {
    ink('o', 20, 24, 30),
    ink('h', 236, 242, 250),
    ink('s', 150, 160, 176),
    ink('y', 241, 190, 95),
    ink('d', 180, 120, 40),
};

constexpr std::string_view kCloudRows[] = {
    ".....ooo.....",
    "....ohllo....",
    "..ooohlldooo.",
    ".ohlohllldlho",
    "ohllllllllldo",
    "olllllllllldo",
    ".oddlllllddo.",
    "..oooddddooo.",
    ".....oooo....",
};
constexpr Ink kCloudInks[] = {
    ink('o', 30, 34, 44),
    ink('h', 196, 202, 212),
    ink('l', 140, 148, 160),
    ink('d', 92, 98, 112),
};

// The wildfire symbol places this twice, at columns 0 and 9. With a width of 5 the copies fill
// columns 0 to 4 and 9 to 13, and the burn icon is then painted between them from column 3, over
// the left flame's inner edge.
constexpr std::string_view kFlameRows[] = {
    "..o..",
    ".oro.",
    ".oyro",
    "oryro",
    "oyhyo",
    ".ooo.",
};
constexpr Ink kFlameInks[] = {
    ink('o', 60, 14, 10),
    ink('r', 220, 72, 36),
    ink('y', 255, 170, 60),
    ink('h', 255, 240, 170),
};

constexpr std::string_view kHourglassRows[] = {
    "ooooooooo",
    "ohhyyyydo",
    "ooooooooo",
    ".oggggdo.",
    ".oyyyydo.",
    "..oyydo..",
    "...oyo...",
    "..ogydo..",
    ".oggyydo.",
    ".oyyyydo.",
    "ooooooooo",
    "ohhyyyydo",
    "ooooooooo",
};
constexpr Ink kHourglassInks[] = {
    ink('o', 62, 40, 14),
    ink('h', 255, 228, 150),
    ink('y', 241, 190, 95),
    ink('d', 180, 120, 40),
    ink('g', 196, 228, 236),
};

// Runs from corner to corner of a 12 by 12 square and is painted last over the burn icon. The open
// triangles on both sides are what let the icon show.
constexpr std::string_view kSlashRows[] = {
    "oo..........",
    "ocoo........",
    ".occo.......",
    "..occo......",
    "...occo.....",
    "....occo....",
    ".....occo...",
    "......occo..",
    ".......occo.",
    "........occo",
    ".........oco",
    "..........oo",
};
constexpr Ink kSlashInks[] = {ink('o', 60, 14, 18), ink('c', 255, 125, 117)};

// The gas mask symbol puts these 6 rows at row 0 and the cloud at row 4, so only the last two rows
// of the eye lie over the cloud.
constexpr std::string_view kEyeRows[] = {
    "...ooooo...",
    ".oowwwwwoo.",
    "owwwobbowwo",
    "owwobbbbowwo",
    ".oowobbowoo.",
    "...ooooo...",
};
constexpr Ink kEyeInks[] = {ink('o', 24, 30, 40), ink('w', 255, 250, 236), ink('b', 52, 132, 226)};

constexpr std::string_view kExclamationBadgeRows[] = {
    "ooo",
    "oho",
    "oyo",
    "oyo",
    "ooo",
    "odo",
    "ooo",
};
constexpr Ink kExclamationBadgeInks[] = {
    ink('o', 62, 40, 14),
    ink('h', 255, 228, 150),
    ink('y', 241, 190, 95),
    ink('d', 180, 120, 40),
};

// Doubled in the hurricane symbol at rows 0 and 6. Since the picture has 7 rows, the last row of
// the first copy and the first row of the second share row 6.
constexpr std::string_view kArrowRows[] = {
    "oooo..",
    "owwo..",
    ".oooooo",
    "..owwwo",
    ".oooooo",
    "owwo..",
    "oooo..",
};
constexpr Ink kArrowInks[] = {ink('o', 44, 48, 30), ink('w', 255, 243, 203)};

// No '.' appears here, so the beam hides whatever lies under it. Over the rock it covers rows 2 to
// 6, leaving the rock's rows 0, 1 and 7 in sight.
constexpr std::string_view kBeamRows[] = {
    "oooooooooooooo",
    "rrrrrrrrrrrrrr",
    "wwwwwwwwwwwwww",
    "rrrrrrrrrrrrrr",
    "oooooooooooooo",
};
constexpr Ink kBeamInks[] = {ink('o', 96, 12, 28), ink('r', 220, 40, 60), ink('w', 255, 236, 236)};

constexpr std::string_view kForkLeftRows[] = {
    "obbo",
    "..ob",
    "...o",
};
constexpr Ink kForkLeftInks[] = {ink('o', 20, 28, 70), ink('b', 112, 160, 255)};

// The exact left-to-right mirror of kForkLeftRows, with the same inks. chain sets the two on
// opposite sides, so edit them as a pair.
constexpr std::string_view kForkRightRows[] = {
    "obbo",
    "bo..",
    "o...",
};
constexpr Ink kForkRightInks[] = {ink('o', 20, 28, 70), ink('b', 112, 160, 255)};

constexpr std::string_view kSparkRows[] = {
    ".o.",
    "owo",
    ".o.",
};
constexpr Ink kSparkInks[] = {ink('o', 20, 28, 70), ink('w', 255, 255, 255)};

constexpr std::string_view kAngryBadgeRows[] = {
    "oo...oo",
    "oro.oro",
    ".or.ro.",
    ".......",
    ".or.ro.",
    "oro.oro",
    "oo...oo",
};
constexpr Ink kAngryBadgeInks[] = {ink('o', 70, 14, 18), ink('r', 236, 60, 44)};

// A reduced hourglass for use as a badge: 7 by 7 instead of 9 by 13, with three inks instead of
// five and a slightly brighter yellow.
constexpr std::string_view kHourglassBadgeRows[] = {
    "ooooooo",
    ".ogggo.",
    ".oyyyo.",
    "..oyo..",
    ".ogygo.",
    ".oyyyo.",
    "ooooooo",
};
constexpr Ink kHourglassBadgeInks[] = {ink('o', 62, 40, 14), ink('g', 196, 228, 236), ink('y', 246, 196, 72)};

// The white cross ends at column 7 in rows 4 and 5 and at column 5 in the rows below. Both badges
// used on the box start at column 6 and no higher than row 6, so they cover its lower right corner
// and leave the cross whole.
constexpr std::string_view kSupplyBoxRows[] = {
    "oooooooooo",
    "ohhhhhhhdo",
    "ohbbwwbbdo",
    "ohbbwwbbdo",
    "ohwwwwwwdo",
    "ohwwwwwwdo",
    "ohbbwwbbdo",
    "ohbbwwbbdo",
    "oddddddddo",
    "oooooooooo",
};
constexpr Ink kSupplyBoxInks[] = {
    ink('o', 52, 30, 16),
    ink('h', 214, 160, 102),
    ink('b', 176, 118, 62),
    ink('d', 120, 72, 40),
    ink('w', 250, 244, 226),
};

// Each row reads the same in both directions and the rows mirror around the middle one, so a
// changed pixel has up to three partners to change with it.
constexpr std::string_view kSnowflakeRows[] = {
    "....ooo....",
    ".oo.owo.oo.",
    ".owoowoowo.",
    "..owwhwwo..",
    "oooowhwoooo",
    "owwhhwhhwwo",
    "oooowhwoooo",
    "..owwhwwo..",
    ".owoowoowo.",
    ".oo.owo.oo.",
    "....ooo....",
};
constexpr Ink kSnowflakeInks[] = {ink('o', 26, 36, 66), ink('w', 176, 220, 244), ink('h', 255, 255, 255)};

// Symmetric except for one pixel: the upper arm has 'h' near its tip where the lower arm has the
// darker 'd', as if lit from above.
constexpr std::string_view kCrossfireRows[] = {
    "oo...o...oo",
    "oyo.oho.oyo",
    ".oyo.y.oyo.",
    "..oyoyoyo..",
    ".ooohhhooo.",
    "ohyyhwhyyho",
    ".ooohhhooo.",
    "..oyoyoyo..",
    ".oyo.y.oyo.",
    "oyo.odo.oyo",
    "oo...o...oo",
};
constexpr Ink kCrossfireInks[] = {
    ink('o', 62, 40, 14),
    ink('w', 255, 255, 255),
    ink('h', 255, 228, 150),
    ink('y', 241, 190, 95),
    ink('d', 180, 120, 40),
};

constexpr std::string_view kSwapRows[] = {
    "......o.....",
    "......oo....",
    "ooooooowo...",
    "owwwwwwhwo..",
    "ooooooowo...",
    "...o..oo....",
    "..oo..o.....",
    ".owooooooooo",
    "owhwwwwwwwwo",
    ".owooooooooo",
    "..oo........",
    "...o........",
};
constexpr Ink kSwapInks[] = {ink('o', 44, 20, 72), ink('w', 190, 140, 255), ink('h', 240, 224, 255)};

constexpr std::string_view kThrowArcRows[] = {
    "....oooooo....",
    "..oohyyyyhoo..",
    ".ohyoo..ooyho.",
    ".oyo......oyo.",
    "ooyo.....ooyoo",
    "oho......ohyyo",
    "oyo.......oyo.",
    "ooo........o..",
    "oyo...........",
    "ooo...o.o.o...",
};
constexpr Ink kThrowArcInks[] = {
    ink('o', 62, 40, 14),
    ink('h', 255, 228, 150),
    ink('y', 241, 190, 95),
    ink('d', 180, 120, 40),
};

// In the tug symbol this 6 by 6 disc starts at column 10 and is painted after the string, which
// reaches column 11, so the disc hides the string's last two columns and the join.
constexpr std::string_view kYoYoRows[] = {
    ".oooo.",
    "ohwwdo",
    "owoodo",
    "owoodo",
    "odddmo",
    ".oooo.",
};
constexpr Ink kYoYoInks[] = {
    ink('o', 40, 20, 26),
    ink('h', 255, 214, 206),
    ink('w', 232, 92, 84),
    ink('d', 168, 44, 48),
    ink('m', 112, 28, 36),
};

// Filled from edge to edge without '.', so the line has no end cap of its own; the yo-yo laid over
// its right end closes it there.
constexpr std::string_view kStringRows[] = {
    "ooooooo",
    "wwwwwww",
    "ooooooo",
};
constexpr Ink kStringInks[] = {ink('o', 44, 48, 30), ink('w', 255, 243, 203)};

constexpr std::string_view kTugArrowRows[] = {
    "..o...",
    ".owo..",
    "owwwwo",
    ".owo..",
    "..o...",
};
constexpr Ink kTugArrowInks[] = {ink('o', 22, 60, 34), ink('w', 158, 242, 140), ink('h', 222, 255, 214)};

// Gives pictures of different sizes one common type, so that they fit in a single table. The spans
// own nothing and refer to the constant arrays above, which live as long as the program.
struct CharacterMap {
    std::span<const std::string_view> rows;
    std::span<const Ink> palette;
};

// In the order of Motif, up to TugArrow.
constexpr CharacterMap kMaps[] = {
    {kRangeRows, kRangeInks},
    {kDoubleActionRows, kDoubleActionInks},
    {kBurstRows, kBurstInks},
    {kHeartBadgeRows, kHeartBadgeInks},
    {kShieldBadgeRows, kShieldBadgeInks},
    {kRockBadgeRows, kRockBadgeInks},
    {kHoverRows, kHoverInks},
    {kRobotHeadRows, kRobotHeadInks},
    {kPassArrowRows, kPassArrowInks},
    {kRockRows, kRockInks},
    {kFlagBadgeRows, kFlagBadgeInks},
    {kSpringRows, kSpringInks},
    {kSparkBadgeRows, kSparkBadgeInks},
    {kSkullBadgeRows, kSkullBadgeInks},
    {kPierceRows, kPierceInks},
    {kCloudRows, kCloudInks},
    {kFlameRows, kFlameInks},
    {kHourglassRows, kHourglassInks},
    {kSlashRows, kSlashInks},
    {kEyeRows, kEyeInks},
    {kExclamationBadgeRows, kExclamationBadgeInks},
    {kArrowRows, kArrowInks},
    {kBeamRows, kBeamInks},
    {kForkLeftRows, kForkLeftInks},
    {kForkRightRows, kForkRightInks},
    {kSparkRows, kSparkInks},
    {kAngryBadgeRows, kAngryBadgeInks},
    {kHourglassBadgeRows, kHourglassBadgeInks},
    {kSupplyBoxRows, kSupplyBoxInks},
    {kSnowflakeRows, kSnowflakeInks},
    {kCrossfireRows, kCrossfireInks},
    {kSwapRows, kSwapInks},
    {kThrowArcRows, kThrowArcInks},
    {kYoYoRows, kYoYoInks},
    {kStringRows, kStringInks},
    {kTugArrowRows, kTugArrowInks},
};
// Catches a missing or extra entry, but not two entries in the wrong order: those would still
// compile and swap their pictures. With 36 entries, TugArrow must have the value 35. A motif added
// after TugArrow needs both a table row and a new last name here.
static_assert(std::size(kMaps) == static_cast<std::size_t>(Motif::TugArrow) + 1);

}  // namespace

Image motif_image(Motif motif) {
    const auto index = static_cast<std::size_t>(motif);
    // The enum value is used directly as the table index. The bound check comes first, so larger
    // values go on to the switch and never read past the table.
    if (index < std::size(kMaps)) return icon_image(kMaps[index].rows, kMaps[index].palette);
    switch (motif) {
        case Motif::Attack: return attack_icon();
        case Motif::Move: return move_icon();
        case Motif::Push: return push_icon();
        case Motif::Shield: return shield_icon();
        case Motif::Health: return health_icon();
        case Motif::Energy: return energy_icon();
        case Motif::Repair: return repair_icon();
        case Motif::Burn: return hazards::burn_icon();
        case Motif::Angry: return statuses::angry_icon();
        case Motif::Paralyzed: return statuses::paralyzed_icon();
        // chain calls motif_image again for its forks and sparks. The recursion ends there,
        // because those motifs are table entries; a motif drawn by a function must not ask for
        // itself, directly or through another.
        case Motif::Chain: return chain();
        case Motif::BrokenSword: return broken_sword();
        default: break;
    }
    // Reached by a value that is neither in the table nor in the switch. No return follows, so the
    // function relies on fail not coming back.
    engine::fail("an upgrade motif is one of the known pictures");
}

}  // namespace zorv_art::upgrades
