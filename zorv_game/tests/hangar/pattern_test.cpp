/*
 * Checks the plain functions behind the hangar's attack pattern display, with no UI: which cells
 * of a 7 by 7 grid a pattern reaches, which of them carry a marker, how strongly they are lit and
 * what the words say. Coordinates run from -3 to 3 with the robot at (0, 0), and the row in front
 * of it is y = -1. Most tests walk a table of cases built with two small helpers and print the
 * failing pattern or case name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "zorv_game/screen/hangar/pattern.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace api = zorv_server_api;

// Range and lanes stay empty unless given, and empty differs from a value: no range means the full
// reach.
api::AttackPattern of(std::string type, std::optional<std::int32_t> max_range = {}, std::optional<bool> lanes = {}) {
    api::AttackPattern p;
    p.type = std::move(type);
    p.maxRange = max_range;
    p.lanes = lanes;
    return p;
}

// The equality operator lets a shape function compare a cell with the centre.
struct Cell {
    std::int32_t x, y;
    friend bool operator==(Cell, Cell) = default;
};

// Asks about all 49 cells, the centre included, so a pattern that wrongly lit the robot's own cell
// would be counted.
std::vector<Cell> reached(const api::AttackPattern& p, std::int32_t extra) {
    std::vector<Cell> out;
    for (std::int32_t y = -3; y <= 3; ++y)
        for (std::int32_t x = -3; x <= 3; ++x)
            if (reaches(p, extra, x, y)) out.push_back({x, y});
    return out;
}

TEST(PatternReach, CellCountsAndShapesByType) {
    struct Case {
        api::AttackPattern pattern;
        std::int32_t extra;
        std::size_t cells;
        // Works together with the count: the shape rejects cells in the wrong place, and the count
        // shows that none are missing.
        bool (*shape)(Cell);
    };
    // A directional range of 1 with 2 extra reaches 3 cells in each of 4 lanes, so 12. A diagonal
    // range of 2 gives 2 * 4 = 8 cells, and 16 when lanes adds the straight ones. Unknown and
    // empty types reach nothing.
    const Case cases[] = {
        {of("anywhere"), 0, 48, [](Cell c) { return c != Cell{0, 0}; }},
        {of("front"), 0, 3, [](Cell c) { return c.y == -1; }},
        {of("line"), 0, 7, [](Cell c) { return c.y == -2; }},
        {of("axis"), 0, 6, [](Cell c) { return c.x == 0; }},
        {of("directional", 1), 0, 4, [](Cell c) { return std::abs(c.x) + std::abs(c.y) == 1; }},
        {of("directional", 1), 2, 12, [](Cell c) { return (c.x == 0) != (c.y == 0); }},
        {of("multidirectional"), 0, 12, [](Cell c) { return (c.x == 0) != (c.y == 0); }},
        {of("beam", 2), 0, 8, [](Cell c) { return std::abs(c.x) + std::abs(c.y) <= 2; }},
        {of("diagonal", 2), 0, 8, [](Cell c) { return std::abs(c.x) == std::abs(c.y) && std::abs(c.x) <= 2; }},
        {of("diagonal", 2, true), 0, 16, [](Cell c) { return std::max(std::abs(c.x), std::abs(c.y)) <= 2; }},
        // lanes counts only when present and true
        {of("diagonal", {}, false), 0, 12, [](Cell c) { return std::abs(c.x) == std::abs(c.y); }},
        {of("diagonal"), 0, 12, [](Cell c) { return std::abs(c.x) == std::abs(c.y); }},
        {of("teleport"), 0, 0, [](Cell) { return false; }},
        {of(""), 0, 0, [](Cell) { return false; }},
    };
    for (const Case& c : cases) {
        const auto cells = reached(c.pattern, c.extra);
        EXPECT_EQ(cells.size(), c.cells) << c.pattern.type << " extra " << c.extra;
        for (const Cell cell : cells) EXPECT_TRUE(c.shape(cell)) << c.pattern.type << " at " << cell.x << "," << cell.y;
    }
}

TEST(PatternReach, RamReachesTwoFurtherAndMarksTheFarCells) {
    EXPECT_EQ(extra_reach("ram"), 2);
    EXPECT_EQ(extra_reach("cannon"), 0);
    // An id that names no robot adds nothing and does not fail.
    EXPECT_EQ(extra_reach("no_such_bot"), 0);
    const auto ram = of("directional", 1);
    for (std::int32_t y = -3; y <= 3; ++y)
        for (std::int32_t x = -3; x <= 3; ++x) {
            // The range of 1 and the extra 2 make a reach of 3, so only the four lane ends are
            // marked.
            const bool far = (x == 0) != (y == 0) && std::abs(x) + std::abs(y) == 3;
            EXPECT_EQ(marks(ram, 2, x, y), far) << x << "," << y;
        }
}

TEST(PatternReach, MarkersSitOnEveryCellForAreasElseAtTheShownReach) {
    // Area patterns: every reached cell, never the centre.
    EXPECT_TRUE(marks(of("anywhere"), 0, 1, 1));
    // Area patterns ignore distance: this cell is marked just like the near one above.
    EXPECT_TRUE(marks(of("anywhere"), 0, -3, 2));
    EXPECT_FALSE(marks(of("anywhere"), 0, 0, 0));
    EXPECT_TRUE(marks(of("lobbed", 2), 0, 0, -1));
    EXPECT_TRUE(marks(of("front"), 0, -1, -1));
    // Without a range the shown reach is 3; lanes measure |x| + |y|, diagonals the larger one.
    EXPECT_TRUE(marks(of("beam"), 0, 0, 3));
    // The cell is reached, but it lies short of the shown reach of 3, so it has no marker.
    EXPECT_FALSE(marks(of("beam"), 0, 0, 2));
    EXPECT_TRUE(marks(of("diagonal", 2, true), 0, 2, 2));
    // On a straight lane the larger coordinate is 2, equal to the range, so this cell is an end.
    EXPECT_TRUE(marks(of("diagonal", 2, true), 0, -2, 0));
    // The larger coordinate is 1, short of the range of 2. Measured as |x| + |y| it would be 2 and
    // wrongly count as an end.
    EXPECT_FALSE(marks(of("diagonal", 2, true), 0, 1, 1));
    // A range past the grid is shown at 3.
    EXPECT_TRUE(marks(of("directional", 5), 0, 3, 0));
    // Unreached cells carry nothing.
    EXPECT_FALSE(marks(of("line"), 0, 0, 0));
    // For a known lane type without a range this cell would be marked; an unknown type reaches
    // nothing, so there is nothing to mark.
    EXPECT_FALSE(marks(of("teleport"), 0, 0, 3));
}

TEST(PatternReach, CellAlphaByTypeAndDistance) {
    // Multidirectional keeps one alpha at every distance tested, as there is no aim to hint at.
    // The directional checks below drop from 0.7 next to the robot to 0.4 beyond.
    EXPECT_FLOAT_EQ(reached_alpha("multidirectional", 1), 0.85f);
    EXPECT_FLOAT_EQ(reached_alpha("multidirectional", 3), 0.85f);
    EXPECT_FLOAT_EQ(reached_alpha("directional", 1), 0.7f);
    EXPECT_FLOAT_EQ(reached_alpha("directional", 2), 0.4f);
    EXPECT_FLOAT_EQ(reached_alpha("anywhere", 6), 0.4f);
}

TEST(PlanGrid, AlphaFadesWithNoiseFromTheCentre) {
    // The long factor is the noise at the centre. It weighs 0.4 against a fixed 0.6, and 0.06 is
    // added at the end: 0.3 * 0.995386 + 0.06 = 0.358616.
    EXPECT_NEAR(plan_alpha(0, 0), 0.3f * (0.98846436f * 0.4f + 0.6f) + 0.06f, 1e-6f);
    // Pins the same value as a plain number, so an error in the formula above would show.
    EXPECT_NEAR(plan_alpha(0, 0), 0.35862f, 1e-5f);
    EXPECT_NEAR(plan_alpha(1, 0), 0.24100f, 1e-5f);
    // Negative coordinates wrap; the corners fall off to the floor exactly.
    for (const auto& [x, y] : {std::pair{-3, -3}, {3, -3}, {-3, 3}, {3, 3}}) EXPECT_EQ(plan_alpha(x, y), 0.06f);
    for (std::int32_t y = -3; y <= 3; ++y)
        for (std::int32_t x = -3; x <= 3; ++x) {
            EXPECT_GE(plan_alpha(x, y), 0.06f);
            // The upper bound follows from the formula: noise of 1 gives 0.3 * (0.4 + 0.6) + 0.06
            // = 0.36.
            EXPECT_LE(plan_alpha(x, y), 0.36f);
        }
}

TEST(PatternWords, TitlesAndReachPhrases) {
    struct Case {
        api::AttackPattern pattern;
        std::string_view title;
        std::string description;
    };
    // The reach phrase depends on the range: a directional 1 is "the next tile", 2 is "up to 2
    // tiles", and none is "the whole lane". The title of a diagonal changes to 8-WAY only when
    // lanes is true; false reads the same as absent.
    const Case cases[] = {
        {of("directional", 1), "DIRECTIONAL", "Aim down one lane. Reaches the next tile."},
        {of("directional", 2), "DIRECTIONAL", "Aim down one lane. Reaches up to 2 tiles."},
        {of("directional"), "DIRECTIONAL", "Aim down one lane. Reaches the whole lane."},
        {of("multidirectional"), "MULTIDIRECTIONAL", "Needs no aim. Reaches the whole lane in all four directions at once."},
        {of("yoyo", 2), "YO-YO",
         "Aim down one lane. Flies out up to 2 tiles and back, striking the next tile on the way out and again on the "
         "way back."},
        {of("diagonal", 1), "DIAGONAL",
         "Aim down one of the four diagonals, straight over the corners between tiles. Reaches up to 1 tiles to the "
         "first unit or terrain."},
        {of("diagonal"), "DIAGONAL",
         "Aim down one of the four diagonals, straight over the corners between tiles. Reaches to the board's edge to "
         "the first unit or terrain."},
        {of("diagonal", 2, true), "8-WAY",
         "Aim down one of the four lanes or the four diagonals. Reaches up to 2 tiles to the first unit or terrain."},
        {of("diagonal", 2, false), "DIAGONAL",
         "Aim down one of the four diagonals, straight over the corners between tiles. Reaches up to 2 tiles to the "
         "first unit or terrain."},
        {of("line"), "ANY LINE",
         "Pick any row or column of the board and the way the wind blows down it, wherever the bot stands. Pushes "
         "every unit in that line 1 tile, as lit here for one row."},
        {of("teleport", 2), "UNKNOWN", "This build does not know this pattern yet."},
    };
    for (const Case& c : cases) {
        const PatternWords words = pattern_words(c.pattern);
        EXPECT_EQ(words.title, c.title) << c.pattern.type;
        EXPECT_EQ(words.description, c.description) << c.pattern.type;
    }
    // Checks only that these types are recognised; their wording is not pinned here.
    for (const char* type : {"axis", "front", "anywhere", "beam", "lobbed", "chain"})
        EXPECT_NE(pattern_words(of(type)).title, "UNKNOWN") << type;
}

// Applies the given functions from left to right to one default attack. With none given it returns
// the plain attack.
api::BotAttack attack(auto&&... set) {
    api::BotAttack a;
    (set(a), ...);
    return a;
}

TEST(EffectWords, PrecedenceAndJoinedSentences) {
    // Kept as a name because two cases use it: once joined with the ice sentence and once on its
    // own.
    const std::string freeze =
        "The unit it strikes freezes for 3 rounds: it can't move or act but to repair, and its ice blocks the next "
        "damage.";
    const std::string ice = "On open ground or water, the tile freezes into ice.";
    const std::string front_boulders =
        "A boulder rises on each open tile of ground or ice across its front, on any map, outside flag bases and the "
        "capture area. A tile with anything on it stays as it is.";
    const std::string other_boulders =
        "On an open tile, the boulder stays as a boulder, on any map. It sinks in water, lava, or the abyss.";
    struct Case {
        const char* what;
        api::BotAttack attack;
        std::optional<std::string> sentence;
    };
    // Boulders and enraging each end the search with their own sentence. After them, a debuff,
    // fire that needs a hit and a formed tile are collected and joined with a space. Only if
    // nothing was collected do the later effects count: fire without a hit gives its sentence
    // alone, but nothing beside a freeze.
    const Case cases[] = {
        {"boulders on front", attack([](auto& a) { a.boulders = true; a.pattern.type = "front"; }), front_boulders},
        {"boulders lobbed", attack([](auto& a) { a.boulders = true; a.pattern.type = "lobbed"; }), other_boulders},
        {"boulders before packages",
         attack([](auto& a) { a.boulders = true; a.packages = true; a.debuff = "frozen"; }), other_boulders},
        {"enrages before the collected ones", attack([](auto& a) { a.enrages = true; a.debuff = "frozen"; }),
         "Whenever the bot takes damage, it turns Angry for 2 rounds, counting that one, and its attack deals double "
         "damage."},
        {"freeze and ice", attack([](auto& a) { a.debuff = "frozen"; a.forms = "ice"; }), freeze + " " + ice},
        {"paralysis", attack([](auto& a) { a.debuff = "paralyzed"; }),
         "The unit it strikes is paralyzed for 3 rounds: it can't move or act but to repair."},
        {"fire on hit and lava",
         attack([](auto& a) { a.tileEffect = "fire"; a.tileEffectNeedsHit = true; a.forms = "lava"; }),
         "Fire catches on the tile where it strikes a unit or terrain, for 3 rounds, and a unit on fire catches Burn. "
         "On open ground, the ground melts into lava."},
        {"fire without a hit", attack([](auto& a) { a.tileEffect = "fire"; a.tileEffectNeedsHit = false; }),
         "Fire catches on the tile it strikes for 3 rounds, even an empty one, and a unit on fire catches Burn."},
        {"fire without a hit after a collected freeze",
         attack([](auto& a) { a.tileEffect = "fire"; a.debuff = "frozen"; }), freeze},
        {"smoke", attack([](auto& a) { a.tileEffect = "smoke"; }),
         "Smoke covers the tile it lands on for 3 rounds, even an empty one, and a unit in smoke cannot act."},
        {"flips before pulls", attack([](auto& a) { a.flips = true; a.pulls = true; }),
         "The unit it hits turns around: its actions still to resolve this round aim the other way."},
        {"swaps false falls through to tosses", attack([](auto& a) { a.swaps = false; a.tosses = true; }),
         "It throws the unit it grabs over itself onto the tile behind it, which must stand open or drop off the "
         "board. Lava, water, items, and flags count where it lands."},
        {"unknown debuff, effect and form",
         attack([](auto& a) { a.debuff = "sleepy"; a.tileEffect = "glue"; a.forms = "sand"; }), std::nullopt},
        {"plain strike", attack(), std::nullopt},
    };
    // An empty optional means there is no effect sentence, which is also the result for names the
    // function does not know.
    for (const Case& c : cases) EXPECT_EQ(effect_words(c.attack), c.sentence) << c.what;
}

}  // namespace
}  // namespace zorv_game::screen::hangar
