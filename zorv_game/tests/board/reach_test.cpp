// Kind groups and the direction helpers of the reach tests.

#include <gtest/gtest.h>

#include <algorithm>

#include "board/open_board.hpp"
#include "zorv_game/screen/board/reach.hpp"

namespace zorv_game::screen {
namespace {

using rules::Direction;
using rules::Kind;

// Spot checks of the group table: at least one kind for each of the seven groups named here, then
// a count over the whole table.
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
    // The comparison adds 1 or 0 per entry. Adding a kind to the one-direction group, or moving
    // one out of it, changes the 25 expected below.
    for (const KindGroup g : kKindGroups) one_direction += g == KindGroup::OneDirection;
    EXPECT_EQ(one_direction, 25u);
}

// The longer axis decides and a tie goes to the horizontal one: (-3, 3) is west, while (1, 2) is
// south because y grows downwards. (0, 0) has no direction of its own and falls to east.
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

using testing::open_board;

// `reach` holds two flags, covered and then struck. An empty `{}` in a row means the cell is
// neither.
struct Row { Pos cell; Reach reach; };

// Checks robot 0's attack from `origin` against each row. The origin is passed apart from the
// match, so callers must give the cell the robot stands on.
void expect_rows(const rules::Match& m, Pos origin, Direction d, std::initializer_list<Row> rows, const char* what) {
    for (const Row& r : rows)
        EXPECT_EQ(attack_reaches(m, 0, origin, d, r.cell), r.reach) << what << " at " << r.cell.name();
}

TEST(Reach, LanesStopAtTheFirstUnitAndLeaveTheOriginOut) {
    const rules::Match m = open_board(Kind::Cannon, {1, 4}, Pos{1, 1});
    // The foe at {1, 1} ends the lane: the two cells before it are covered but not struck, {1, 0}
    // behind it is out, and so is {2, 3}, one column over.
    expect_rows(m, {1, 4}, Direction::North,
                {{{1, 4}, {}}, {{1, 3}, {true, false}}, {{1, 2}, {true, false}}, {{1, 1}, {true, true}}, {{1, 0}, {}}, {{2, 3}, {}}},
                "cannon");
}

TEST(Reach, FrontsCoverThreeCellsAndABarricadeStrikesOnlyUnits) {
    const rules::Match scythe = open_board(Kind::Scythe, {2, 3}, Pos{2, 2});
    // Both matches use the same origin and direction, so these three cells serve the barricade
    // loop as well.
    const auto front = scythe.front_tiles(2, 3, Direction::North);
    // The scythe strikes each of its three cells, although just {2, 2} holds a foe.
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
    // East takes the row of the target, here -2, which is clamped to 0.
    EXPECT_EQ(gust_line(Direction::East, {3, -2}), 0);
}

TEST(Reach, TheGridFollowsTheSelection) {
    const rules::Match m = open_board(Kind::Punch, {2, 2}, std::nullopt);
    // Without a selected robot the grid keeps its full 36 entries, so it can still be indexed by
    // cell.
    EXPECT_EQ(reachable_cells(m, std::nullopt), std::vector<bool>(36, false));
    const auto grid = reachable_cells(m, 0);
    const auto listed = m.reachable(0);
    // Equal counts, together with the loop below finding each listed cell set, leave no room for
    // an extra cell in the grid.
    EXPECT_EQ(static_cast<std::size_t>(std::count(grid.begin(), grid.end(), true)), listed.size());
    // The grid is row by row, y * 6 + x: cell {2, 1} is entry 8.
    for (const Pos p : listed) EXPECT_TRUE(grid[static_cast<std::size_t>(p.y * 6 + p.x)]) << p.name();
}

}  // namespace
}  // namespace zorv_game::screen

namespace zorv_game::screen {
namespace {

using rules::Pos;

// The state's current aim, with robot 0 at {2, 4} and no foe on the board. A table row fills just
// the parts its kind uses: a direction for lanes, a distance for lobs, a step for gusts and calls.
State aiming(Kind kind, std::optional<Direction> aimed, std::optional<std::uint8_t> distance = {},
             std::optional<Pos> step = {}) {
    State s;
    s.match = open_board(kind, {2, 4}, std::nullopt);
    s.selected = 0;
    s.aim_direction = aimed;
    s.lob_distance = distance;
    s.target_step = step;
    return s;
}

// The hovered counterpart of `aiming`: `distance` is compared with the state's `lob_distance`, and
// `target` with its `target_step`.
HoverPreview toward(Direction d, std::optional<std::uint8_t> distance = {}, std::optional<Pos> target = {}) {
    HoverPreview p;
    p.direction = static_cast<std::uint8_t>(d);
    p.distance = distance;
    p.target = target;
    return p;
}

// `reaims` is true when taking the hovered preview would change the present aim. An all-four
// attack is the same whichever way it points, and a both-ways one when turned round. A lob also
// compares distances, and a missing one counts as different. A gust compares lines, not cells: {3,
// 1} and {3, 5} share column 3, and rows -2 and 0 both clamp to 0.
TEST(Reaims, ByKindGroup) {
    struct Case { const char* what; State state; HoverPreview preview; bool reaims; };
    const Case kCases[] = {
        {"lane, same way", aiming(Kind::Cannon, Direction::North), toward(Direction::North), false},
        {"lane, other way", aiming(Kind::Cannon, Direction::North), toward(Direction::South), true},
        {"lane, nothing aimed", aiming(Kind::Cannon, std::nullopt), toward(Direction::North), true},
        {"all four", aiming(Kind::Push, Direction::North), toward(Direction::West), false},
        {"both ways, opposite", aiming(Kind::DualCannon, Direction::East), toward(Direction::West), false},
        {"both ways, across", aiming(Kind::DualCannon, Direction::East), toward(Direction::North), true},
        {"lob, equal distance", aiming(Kind::Artillery, Direction::East, 2), toward(Direction::East, 2), false},
        {"lob, other distance", aiming(Kind::Artillery, Direction::East, 2), toward(Direction::East, 3), true},
        {"lob, one distance missing", aiming(Kind::Artillery, Direction::East), toward(Direction::East, 3), true},
        {"gust, same line", aiming(Kind::WindTunnel, Direction::North, {}, Pos{3, 1}), toward(Direction::North, {}, Pos{3, 5}), false},
        {"gust, other line", aiming(Kind::WindTunnel, Direction::North, {}, Pos{3, 1}), toward(Direction::North, {}, Pos{2, 1}), true},
        {"gust, negative lines meet at 0", aiming(Kind::WindTunnel, Direction::East, {}, Pos{0, -2}), toward(Direction::East, {}, Pos{4, 0}), false},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.preview.reaims(c.state), c.reaims) << c.what;
    // A call has no direction, so the target cell alone decides: {1, 1} again changes nothing, {2,
    // 1} does.
    State call = aiming(Kind::Storm, std::nullopt, {}, Pos{1, 1});
    HoverPreview at;
    at.target = Pos{1, 1};
    EXPECT_FALSE(at.reaims(call));
    at.target = Pos{2, 1};
    EXPECT_TRUE(at.reaims(call));
    // This preview carries a diagonal and no target, so it is compared with `aimed_diagonal`,
    // although the state still holds the Storm robot. Byte 1 matches SouthEast; byte 2 is another
    // diagonal.
    HoverPreview diagonal;
    diagonal.diagonal = 1;
    call.aimed_diagonal = rules::Diagonal::SouthEast;
    EXPECT_FALSE(diagonal.reaims(call));
    diagonal.diagonal = 2;
    EXPECT_TRUE(diagonal.reaims(call));
}

TEST(HoverCovers, ByKindGroup) {
    const Pos origin{2, 4};
    // Each call builds its own board with robot 0 at {2, 4} and no foe, so coverage depends on the
    // kind and the preview alone.
    const auto covers = [&](Kind kind, const HoverPreview& p, Pos cell) {
        return hover_covers(open_board(kind, origin, std::nullopt), 0, origin, p, cell);
    };
    EXPECT_TRUE(covers(Kind::Cannon, toward(Direction::North), {2, 1}));
    // {2, 5} lies behind a cannon aimed north. The same cell is covered for the dual cannon below,
    // whose hover also takes in the opposite lane.
    EXPECT_FALSE(covers(Kind::Cannon, toward(Direction::North), {2, 5}));
    EXPECT_TRUE(covers(Kind::DualCannon, toward(Direction::North), {2, 5}));
    // Aimed north, a shockwave must still cover a cell beside the robot; either side satisfies the
    // check.
    EXPECT_TRUE(covers(Kind::Shockwave, toward(Direction::North), {3, 4}) || covers(Kind::Shockwave, toward(Direction::North), {1, 4}));
    // An empty preview covers nothing, even on the lane the robot could fire along.
    EXPECT_FALSE(covers(Kind::Cannon, HoverPreview{}, {2, 1}));
    HoverPreview call;
    call.target = Pos{5, 0};
    EXPECT_TRUE(covers(Kind::Storm, call, {5, 0}));
    EXPECT_FALSE(covers(Kind::Storm, call, {4, 0}));
    // A lob without a distance has no landing cell. With distance 2 east of {2, 4} it lands on {4,
    // 4}.
    EXPECT_FALSE(covers(Kind::Artillery, toward(Direction::East), {4, 4}));
    EXPECT_TRUE(covers(Kind::Artillery, toward(Direction::East, 2), {4, 4}));
    // The gust takes its line from the target: {0, 2} blown east is row 2, which includes {5, 2}.
    // Without a target there is no line to cover.
    EXPECT_TRUE(covers(Kind::WindTunnel, toward(Direction::East, {}, Pos{0, 2}), {5, 2}));
    EXPECT_FALSE(covers(Kind::WindTunnel, toward(Direction::East), {5, 2}));
}

TEST(Reach, DiagonalsStepFromTheOriginToTheEnd) {
    const rules::Match m = open_board(Kind::Sniper, {1, 4}, Pos{3, 2});
    // North-east steps x up and y down: {1, 4}, {2, 3}, {3, 2}. The foe on {3, 2} ends the path
    // there.
    const Pos end = m.diagonal_path(0, 1, 4, rules::Diagonal::NorthEast).tile;
    EXPECT_EQ(diagonal_reaches(m, 0, {1, 4}, rules::Diagonal::NorthEast, {1, 4}), Reach{});
    // The expectations below are written for this end cell, so the test stops if the path ends
    // elsewhere.
    ASSERT_EQ(end, (Pos{3, 2}));
    EXPECT_EQ(diagonal_reaches(m, 0, {1, 4}, rules::Diagonal::NorthEast, {2, 3}), (Reach{true, false}));
    EXPECT_EQ(diagonal_reaches(m, 0, {1, 4}, rules::Diagonal::NorthEast, {3, 2}), (Reach{true, true}));
    // {4, 1} continues the diagonal but lies behind the foe; {2, 4} below isn't on the diagonal at
    // all.
    EXPECT_EQ(diagonal_reaches(m, 0, {1, 4}, rules::Diagonal::NorthEast, {4, 1}), Reach{});
    EXPECT_EQ(diagonal_reaches(m, 0, {1, 4}, rules::Diagonal::NorthEast, {2, 4}), Reach{});
}

}  // namespace
}  // namespace zorv_game::screen

namespace zorv_game::screen {
namespace {

using rules::Pos;

TEST(Reach, BeamsYoyosAndLobs) {
    // A beam covers its lane; it strikes the unit on it, never the attacker's own cell.
    const rules::Match laser = open_board(Kind::Laser, {0, 2}, Pos{3, 2});
    // The cells come from the rules' own beam lane, so the reach is compared with that lane and
    // not with a list kept here.
    for (const Pos p : laser.beam_lane(0, 0, 2, Direction::East))
        EXPECT_EQ(attack_reaches(laser, 0, {0, 2}, Direction::East, p), (Reach{true, p == Pos{3, 2}})) << p.name();
    EXPECT_EQ(attack_reaches(laser, 0, {0, 2}, Direction::East, {3, 3}), Reach{});

    // A yo-yo's second step is taken only when no terrain stands on the first.
    rules::Match yoyo = open_board(Kind::Yoyo, {2, 4}, std::nullopt);
    // With the first step {2, 3} free, the yo-yo goes on to {2, 2}; no unit stands there, so it is
    // covered without being struck.
    EXPECT_EQ(attack_reaches(yoyo, 0, {2, 4}, Direction::North, {2, 2}), (Reach{true, false}));
    yoyo.terrain.push_back(rules::Terrain{2, rules::TerrainKind{}, Pos{2, 3}});
    // The terrain now on the first step is struck itself, and the second step drops out of the
    // reach.
    EXPECT_EQ(attack_reaches(yoyo, 0, {2, 4}, Direction::North, {2, 3}), (Reach{true, true}));
    EXPECT_EQ(attack_reaches(yoyo, 0, {2, 4}, Direction::North, {2, 2}), Reach{});

    // A lob reaches its target and the spread around it; nothing off the board.
    const rules::Match mortar = open_board(Kind::Artillery, {2, 4}, std::nullopt);
    const auto target = mortar.lob_target(2, 4, Direction::North, 3);
    // `lob_target` can come back empty, and the value is dereferenced below.
    ASSERT_TRUE(target);
    EXPECT_TRUE(lob_reaches(mortar, 0, {2, 4}, Direction::North, 3, *target));
    for (const Pos p : mortar.robots[0].effect_spread(Direction::North, target->x, target->y))
        EXPECT_TRUE(lob_reaches(mortar, 0, {2, 4}, Direction::North, 3, p)) << p.name();
    // The thrower's own cell is outside the reach, three cells away from the target.
    EXPECT_FALSE(lob_reaches(mortar, 0, {2, 4}, Direction::North, 3, {2, 4}));
    // Nine cells north of y = 4 would be y = -5, so there is no target and not even a cell
    // straight ahead is reached.
    EXPECT_FALSE(lob_reaches(mortar, 0, {2, 4}, Direction::North, 9, {2, 0}));
}

}  // namespace
}  // namespace zorv_game::screen

namespace zorv_game::screen {
namespace {

using rules::Effect;
using rules::Pos;
using testing::grant;

// One board per pattern; each row is (cell, reaches, struck) for robot 0 aiming from `origin`.
struct Fixture {
    // Printed with the cell when a row fails; it is what tells one fixture's failure from
    // another's.
    const char* what;
    rules::Match match;
    // Must be the cell robot 0 stands on in `match`, since the attack is evaluated from this
    // value.
    Pos origin;
    Direction direction;
    std::vector<Row> rows;
};

// This helper and the next two take the match by value and return it, so they nest around
// `open_board` inside the table. `at` throws on a robot index the match doesn't have.
rules::Match with_robot(rules::Match m, std::size_t robot, Pos at) {
    m.robots.at(robot).position = at;
    return m;
}

// The effect goes to robot 0, the attacker in each fixture.
rules::Match granted(rules::Match m, Effect::Variant effect) {
    grant(m, 0, effect);
    return m;
}

rules::Match with_rock(rules::Match m, Pos at) {
    m.terrain.push_back(rules::Terrain{2, rules::TerrainKind{}, at});
    return m;
}

TEST(Reach, PatternsByFixture) {
    // Two traces. The chain hits the foe on {3, 2}, arcs to the squad-mate on {3, 3} and on to
    // robot 4 on {4, 3}; {4, 2} touches the chain but is empty, so it stays out. Wildfire spreads
    // from whatever stops the shot: the foe on {2, 1} gives {1, 1} and {3, 1}, while a rock on {2,
    // 3} gives {1, 3} and leaves the foe unreached. The dual cannon is evaluated for the given
    // direction only, so {0, 2} is out.
    const Fixture kFixtures[] = {
        // Chains start at the neighbour in front and arc through every touching piece; robot 1
        // is the attacker's squad-mate, which insulated arcs pass through unharmed.
        {"chain sparing a squad-mate",
         with_robot(with_robot(granted(open_board(Kind::ChainLightning, {2, 2}, Pos{3, 2}), Effect::Insulated), 1, {3, 3}), 4, {4, 3}),
         {2, 2}, Direction::East,
         {{{2, 2}, {}}, {{3, 2}, {true, true}}, {{3, 3}, {true, false}}, {{4, 3}, {true, true}}, {{4, 2}, {}}}},
        {"chain striking a squad-mate", with_robot(open_board(Kind::ChainLightning, {2, 2}, Pos{3, 2}), 1, {3, 3}),
         {2, 2}, Direction::East, {{{3, 2}, {true, true}}, {{3, 3}, {true, true}}}},
        {"chain with nothing in front", open_board(Kind::ChainLightning, {2, 2}, Pos{4, 2}), {2, 2}, Direction::East,
         {{{3, 2}, {true, false}}, {{4, 2}, {}}}},
        // A toss throws the foe in front over the thrower onto the cell behind it.
        {"toss landing", open_board(Kind::Toss, {2, 2}, Pos{3, 2}), {2, 2}, Direction::East,
         {{{1, 2}, {true, false}}, {{3, 2}, {true, true}}, {{2, 2}, {}}, {{4, 2}, {}}}},
        {"toss refused by a rock behind", with_rock(open_board(Kind::Toss, {2, 2}, Pos{3, 2}), {1, 2}), {2, 2}, Direction::East,
         {{{1, 2}, {}}, {{3, 2}, {}}}},
        // A ram dashes two free cells and strikes from there; the dash run is covered.
        {"dash", open_board(Kind::Ram, {0, 2}, Pos{3, 2}), {0, 2}, Direction::East,
         {{{0, 2}, {}}, {{1, 2}, {true, false}}, {{2, 2}, {true, false}}, {{3, 2}, {true, true}}, {{4, 2}, {}}}},
        // A piercing nail strikes the first unit and the next piece behind it.
        {"pierce", with_robot(granted(open_board(Kind::Nail, {0, 2}, Pos{2, 2}), Effect::Piercing), 4, {4, 2}), {0, 2}, Direction::East,
         {{{0, 2}, {}}, {{1, 2}, {true, false}}, {{2, 2}, {true, true}}, {{3, 2}, {true, false}}, {{4, 2}, {true, true}}, {{5, 2}, {}}}},
        // Wildfire catches the cells on either side of the struck one.
        {"spread", granted(open_board(Kind::Fireball, {2, 4}, Pos{2, 1}), Effect::Wildfire), {2, 4}, Direction::North,
         {{{2, 1}, {true, true}}, {{1, 1}, {true, true}}, {{3, 1}, {true, true}}, {{1, 2}, {}}, {{2, 2}, {true, false}}}},
        {"no spread around a blocked shot", with_rock(granted(open_board(Kind::Fireball, {2, 4}, Pos{2, 1}), Effect::Wildfire), {2, 3}),
         {2, 4}, Direction::North, {{{2, 3}, {true, true}}, {{1, 3}, {true, true}}, {{2, 1}, {}}}},
        {"every direction", open_board(Kind::Punch, {2, 2}, Pos{1, 2}), {2, 2}, Direction::West, {{{1, 2}, {true, true}}, {{3, 2}, {}}}},
        {"both ways: one lane at a time", open_board(Kind::DualCannon, {2, 2}, Pos{4, 2}), {2, 2}, Direction::East,
         {{{4, 2}, {true, true}}, {{3, 2}, {true, false}}, {{0, 2}, {}}}},
    };
    for (const Fixture& f : kFixtures)
        for (const Row& r : f.rows)
            EXPECT_EQ(attack_reaches(f.match, 0, f.origin, f.direction, r.cell), r.reach) << f.what << " at " << r.cell.name();
}

// With no unit in the way each lane runs to the edge of the 6 x 6 board. The missed cell sits
// beside the lane's end, which catches a lane that widens or mixes up x and y.
TEST(Reach, AllFourDirectionsOfALane) {
    const rules::Match m = open_board(Kind::Cannon, {2, 2}, std::nullopt);
    struct Case { Direction d; Pos covered, missed; };
    constexpr Case kCases[] = {{Direction::North, {2, 0}, {3, 0}}, {Direction::East, {5, 2}, {5, 3}},
                               {Direction::South, {2, 5}, {1, 5}}, {Direction::West, {0, 2}, {0, 1}}};
    for (const Case c : kCases) {
        // Just the coverage flag is checked, as there is no foe on this board to strike.
        EXPECT_TRUE(attack_reaches(m, 0, {2, 2}, c.d, c.covered).reaches) << c.covered.name();
        EXPECT_FALSE(attack_reaches(m, 0, {2, 2}, c.d, c.missed).reaches) << c.missed.name();
    }
}

TEST(Reach, AStraightDiagonalStaysOnItsLine) {
    // From a corner the north-west path cannot leave the origin: nothing is reached.
    const rules::Match m = open_board(Kind::Sniper, {0, 0}, std::nullopt);
    // A path ending on its own origin is how the rules report that no step was possible. The
    // checks below depend on that case.
    ASSERT_EQ(m.diagonal_path(0, 0, 0, rules::Diagonal::NorthWest).tile, (Pos{0, 0}));
    // {1, 1} is on the same diagonal line but in the opposite direction, so it must stay out too.
    for (const Pos p : {Pos{0, 0}, Pos{1, 0}, Pos{0, 1}, Pos{1, 1}})
        EXPECT_EQ(diagonal_reaches(m, 0, {0, 0}, rules::Diagonal::NorthWest, p), Reach{}) << p.name();
}

}  // namespace
}  // namespace zorv_game::screen
