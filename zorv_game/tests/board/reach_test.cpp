// Kind groups and the direction helpers of the reach tests.

#include <gtest/gtest.h>

#include <algorithm>

#include "zorv_game/screen/board/reach.hpp"

namespace zorv_game::screen {
namespace {

using rules::Direction;
using rules::Kind;

TEST(KindGroups, EachKindOnce) {
    struct Case { Kind kind; KindGroup group; };
    constexpr Case kCases[] = {
        {Kind::Punch, KindGroup::OneDirection}, {Kind::Yoyo, KindGroup::OneDirection},
        {Kind::Barricade, KindGroup::OneDirection}, {Kind::Push, KindGroup::AllFour},
        {Kind::Shockwave, KindGroup::AllFour}, {Kind::DualCannon, KindGroup::BothWays},
        {Kind::Sniper, KindGroup::Diagonal}, {Kind::ShieldMortar, KindGroup::Lob},
        {Kind::Smoke, KindGroup::Lob}, {Kind::CarePackage, KindGroup::Call},
        {Kind::WindTunnel, KindGroup::Gust},
    };
    for (const Case c : kCases) EXPECT_EQ(kind_group(c.kind), c.group) << int(c.kind);
    std::size_t one_direction = 0;
    for (const KindGroup g : kKindGroups) one_direction += g == KindGroup::OneDirection;
    EXPECT_EQ(one_direction, 25u);
}

TEST(Directions, TowardACellAndOpposites) {
    struct Case { int dx, dy; Direction d; };
    constexpr Case kCases[] = {{0, 0, Direction::East}, {3, 3, Direction::East}, {-3, 3, Direction::West},
                               {1, 2, Direction::South}, {-1, -2, Direction::North}, {-2, 0, Direction::West}};
    for (const Case c : kCases) EXPECT_EQ(direction_toward(c.dx, c.dy), c.d) << c.dx << "," << c.dy;
    EXPECT_EQ(opposite(Direction::North), Direction::South);
    EXPECT_EQ(opposite(Direction::West), Direction::East);
}

}  // namespace
}  // namespace zorv_game::screen

namespace zorv_game::screen {
namespace {

using rules::Pos;

// An open 6 x 6 board: robot 0 of the given kind at `at`, robot 3 (the other squad) at `foe`,
// every other piece off the board.
rules::Match open_board(Kind kind, Pos at, std::optional<Pos> foe) {
    rules::Match m = rules::Match::make();
    m.size = {6, 6};
    m.tiles.assign(36, rules::Tile{});
    m.terrain.clear();
    m.creatures.clear();
    m.items.clear();
    for (auto& bot : m.robots) bot.position.reset();
    m.robots.at(0).kind = kind;
    m.robots.at(0).position = at;
    if (foe) m.robots.at(3).position = *foe;
    return m;
}

struct Row { Pos cell; Reach reach; };

void expect_rows(const rules::Match& m, Pos origin, Direction d, std::initializer_list<Row> rows, const char* what) {
    for (const Row& r : rows)
        EXPECT_EQ(attack_reaches(m, 0, origin, d, r.cell), r.reach) << what << " at " << r.cell.name();
}

TEST(Reach, LanesStopAtTheFirstUnitAndLeaveTheOriginOut) {
    const rules::Match m = open_board(Kind::Cannon, {1, 4}, Pos{1, 1});
    expect_rows(m, {1, 4}, Direction::North,
                {{{1, 4}, {}}, {{1, 3}, {true, false}}, {{1, 2}, {true, false}}, {{1, 1}, {true, true}}, {{1, 0}, {}}, {{2, 3}, {}}},
                "cannon");
}

TEST(Reach, FrontsCoverThreeCellsAndABarricadeStrikesOnlyUnits) {
    const rules::Match scythe = open_board(Kind::Scythe, {2, 3}, Pos{2, 2});
    const auto front = scythe.front_tiles(2, 3, Direction::North);
    for (const Pos p : front) EXPECT_EQ(attack_reaches(scythe, 0, {2, 3}, Direction::North, p), (Reach{true, true})) << p.name();
    const rules::Match barricade = open_board(Kind::Barricade, {2, 3}, Pos{2, 2});
    for (const Pos p : front)
        EXPECT_EQ(attack_reaches(barricade, 0, {2, 3}, Direction::North, p), (Reach{true, p == Pos{2, 2}})) << p.name();
}

TEST(Reach, GustLinesAlongTheAxis) {
    const rules::Match m = open_board(Kind::WindTunnel, {0, 0}, std::nullopt);
    struct Case { Direction d; std::int8_t line; Pos cell; bool reaches; };
    constexpr Case kCases[] = {{Direction::North, 2, {2, 5}, true}, {Direction::South, 2, {3, 2}, false},
                               {Direction::East, 4, {0, 4}, true}, {Direction::West, -3, {5, 0}, true},
                               {Direction::West, -3, {0, 1}, false}, {Direction::North, 6, {6, 0}, false}};
    for (const Case c : kCases) EXPECT_EQ(gust_reaches(m, c.d, c.line, c.cell), c.reaches) << c.cell.name();
    EXPECT_EQ(gust_line(Direction::East, {3, -2}), 0);
}

TEST(Reach, TheGridFollowsTheSelection) {
    const rules::Match m = open_board(Kind::Punch, {2, 2}, std::nullopt);
    EXPECT_EQ(reachable_cells(m, std::nullopt), std::vector<bool>(36, false));
    const auto grid = reachable_cells(m, 0);
    const auto listed = m.reachable(0);
    EXPECT_EQ(static_cast<std::size_t>(std::count(grid.begin(), grid.end(), true)), listed.size());
    for (const Pos p : listed) EXPECT_TRUE(grid[static_cast<std::size_t>(p.y * 6 + p.x)]) << p.name();
}

}  // namespace
}  // namespace zorv_game::screen
