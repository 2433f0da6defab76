// What each cell is warned of: queued actions by phase and clock, the order under
// construction and the selected robot's aim options.

#include <gtest/gtest.h>

#include <algorithm>

#include "board/open_board.hpp"
#include "zorv_game/screen/board/previews.hpp"
#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen {
namespace {

using rules::Ability;
using rules::Direction;
using rules::Kind;
using rules::Pos;
using rules::Unit;

// Robot 0 of `kind` at (1, 4), the foe robot 3 at (1, 1), the queue given, in `phase`.
State queued(Kind kind, std::vector<rules::QueuedAction> actions, rules::Phase phase = rules::Phase::AwaitAct) {
    State s;
    // Both robots stand in column 1, so the foe is three cells north of robot 0 and a north lane
    // runs (1, 3), (1, 2), (1, 1). Tests that need other positions overwrite them afterwards.
    s.match = testing::open_board(kind, {1, 4}, Pos{1, 1});
    s.match.phase = phase;
    s.match.actions = std::move(actions);
    s.match.resolution = 0;
    return s;
}

rules::QueuedAction order(std::size_t robot, Ability ability) { return {Unit::robot(robot), ability, std::nullopt}; }

// The cells where a preview of the unit shows, each with its direction.
std::vector<std::pair<Pos, std::uint8_t>> cells_of(const State& s, Unit unit) {
    std::vector<std::pair<Pos, std::uint8_t>> out;
    // The pass is built once from the state and then asked about each cell in turn.
    const PreviewPass pass(s);
    std::vector<AttackPreview> list;
    // Rows are the outer loop, so the result comes out ordered by y and then x. Tests that compare
    // whole lists of cells depend on that order.
    for (std::int8_t y = 0; y < s.match.size.height; ++y)
        for (std::int8_t x = 0; x < s.match.size.width; ++x) {
            // append adds to the list it is given, so without this clear the previews of earlier
            // cells would be counted again at later ones.
            list.clear();
            pass.append({x, y}, list);
            for (const AttackPreview& p : list)
                if (p.unit == unit) out.emplace_back(Pos{x, y}, p.direction);
        }
    return out;
}

// Gathers the distinct directions over all cells the unit covers, since a long lane repeats its
// direction on each cell. The result is sorted by numeric value, so expected lists must be written
// in ascending order too.
std::vector<std::uint8_t> directions_of(const State& s, Unit unit) {
    std::vector<std::uint8_t> ways;
    for (const auto& [cell, d] : cells_of(s, unit))
        if (std::find(ways.begin(), ways.end(), d) == ways.end()) ways.push_back(d);
    std::sort(ways.begin(), ways.end());
    return ways;
}

TEST(AttackPreviews, AQueuedBlowStaysUntilItLands) {
    // Robot 0 fires north at the foe; robot 3 then fires east along row 1.
    State s = queued(Kind::Cannon, {order(0, Ability::lane(Direction::North)), order(3, Ability::lane(Direction::East))});
    // Robot 3 needs a lane weapon of its own for its queued east shot, because the fixture is only
    // told the kind of robot 0.
    s.match.robots[3].kind = Kind::Cannon;
    s.match.phase = rules::Phase::Resolving;
    s.resolve_next();
    // The volley is dereferenced below for its impact time, so the test stops here if resolving
    // staged nothing.
    ASSERT_TRUE(s.volley);
    ASSERT_TRUE(s.step_start);
    const float impact = s.volley->blows_land();

    // The clock is set directly instead of waited for, which lets the test look at 0.01 seconds
    // before the impact, then at the impact, and later step back again.
    s.step_timer.set_elapsed(engine::from_seconds(impact - 0.01f));
    const auto before = attack_previews(s, 1, 1);
    ASSERT_FALSE(before.empty());
    // The cell (1, 1) holds the foe, so the preview there is marked as struck. It is also marked
    // as chosen, because it comes from a queued order and not from an open aim option.
    EXPECT_EQ(before.front().unit, Unit::robot(0));
    EXPECT_TRUE(before.front().struck);
    EXPECT_TRUE(before.front().chosen);

    // The blow being shown keeps its preview while it is staged, read from its strike.
    s.step_timer.set_elapsed(engine::from_seconds(impact));
    EXPECT_EQ(attack_previews(s, 1, 1).front().unit, Unit::robot(0));
    EXPECT_TRUE(attack_previews(s, 1, 4).empty());  // the origin is never covered

    // An action the blow took out of the live queue shows until the blow lands.
    s.match.actions.pop_back();
    // The live queue has just lost robot 3's order, so a preview found at this time cannot come
    // from there. The clock alone decides the change: shown just before the impact, gone at it.
    s.step_timer.set_elapsed(engine::from_seconds(impact - 0.01f));
    EXPECT_FALSE(cells_of(s, Unit::robot(3)).empty());
    s.step_timer.set_elapsed(engine::from_seconds(impact));
    EXPECT_TRUE(cells_of(s, Unit::robot(3)).empty());

    // Once nothing is staged the resolved action is gone.
    s.clear_staged();
    EXPECT_TRUE(cells_of(s, Unit::robot(0)).empty());
}

TEST(AttackPreviews, DeployAndUpgradeShowNoQueueButTheAimStill) {
    for (const rules::Phase phase : {rules::Phase::Deploy, rules::Phase::Upgrade}) {
        State s = queued(Kind::Cannon, {order(0, Ability::lane(Direction::North))}, phase);
        // The queue holds a north lane through this very cell, so an empty answer shows that the
        // phase hides queued orders.
        EXPECT_TRUE(attack_previews(s, 1, 1).empty());
        s.selected = 0;
        s.attack_mode = true;
        const auto options = attack_previews(s, 1, 1);
        // Exactly one entry is expected: from (1, 4) only the north option crosses (1, 1), and the
        // hidden queued order must not add a second.
        ASSERT_EQ(options.size(), 1u);
        EXPECT_EQ(options[0].direction, static_cast<std::uint8_t>(Direction::North));
        // No direction has been aimed yet, so the option is on offer but not chosen. It still
        // counts as struck because the foe stands in the cell.
        EXPECT_FALSE(options[0].chosen);
        EXPECT_TRUE(options[0].struck);
        // The robot stays selected here, so leaving attack mode is by itself enough to remove its
        // options.
        s.attack_mode = false;
        EXPECT_TRUE(attack_previews(s, 1, 1).empty());
    }
}

TEST(AttackPreviews, DirectionsOfEachAbility) {
    const auto N = static_cast<std::uint8_t>(Direction::North), E = static_cast<std::uint8_t>(Direction::East),
               S = static_cast<std::uint8_t>(Direction::South), W = static_cast<std::uint8_t>(Direction::West);
    struct Case { const char* what; Kind kind; Ability ability; std::vector<std::uint8_t> ways; };
    // Robot 0 fires from (1, 4), which has a neighbour on each side: (1, 3), (2, 4), (1, 5) and
    // (0, 4). No direction is therefore missing merely because the board ends. A repair covers no
    // cell and so yields no direction.
    const Case kCases[] = {
        {"both lanes of a dual cannon", Kind::DualCannon, Ability::lane(Direction::North), {N, S}},
        {"all four of a burst", Kind::Shockwave, Ability::burst(), {N, E, S, W}},
        {"a plain lane", Kind::Cannon, Ability::lane(Direction::East), {E}},
        {"a repair", Kind::Cannon, Ability::repair(), {}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(directions_of(queued(c.kind, {order(0, c.ability)}), Unit::robot(0)), c.ways) << c.what;
}

TEST(AttackPreviews, CallsAndLobsCoverOnlyWhereTheyLand) {
    const State call = queued(Kind::Storm, {order(0, Ability::call({4, 2}))});
    const auto called = cells_of(call, Unit::robot(0));
    // A call names its cell outright, so nothing between robot 0 at (1, 4) and the target (4, 2)
    // may show a preview.
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0].first, (Pos{4, 2}));

    State lob = queued(Kind::Smoke, {order(0, Ability::lob(Direction::North, 2))});
    testing::grant(lob.match, 0, rules::Effect::Smokescreen);
    // Two cells north of (1, 4) is (1, 4 - 2) = (1, 2), the landing cell. The cell flown over, (1,
    // 3), must not appear unless the spread includes it.
    std::vector<Pos> expected{Pos{1, 2}};
    // The spread is taken around the landing cell and may name cells off the board, which the scan
    // in cells_of never visits, so those are dropped here.
    for (const Pos p : lob.match.robots[0].effect_spread(Direction::North, 1, 2))
        if (lob.match.size.contains(p.x, p.y)) expected.push_back(p);
    std::vector<Pos> got;
    for (const auto& [cell, d] : cells_of(lob, Unit::robot(0))) got.push_back(cell);
    // Sorting by row and then column matches the scan order of cells_of. Comparing the whole
    // vectors then also catches a cell that is previewed twice.
    std::sort(expected.begin(), expected.end(), [](Pos a, Pos b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    EXPECT_EQ(got, expected);
}

TEST(AttackPreviews, OnlyTheAimedDirectionIsChosen) {
    struct Case { const char* what; Kind kind; Direction aimed; std::vector<Direction> chosen; };
    const Case kCases[] = {
        {"one direction", Kind::Cannon, Direction::North, {Direction::North}},
        {"all four", Kind::Shockwave, Direction::North, {Direction::North, Direction::East, Direction::South, Direction::West}},
        {"both ways", Kind::DualCannon, Direction::East, {Direction::East, Direction::West}},
    };
    // Cells one step away in each direction from (2, 2).
    const std::pair<Direction, Pos> kNeighbours[] = {
        {Direction::North, {2, 1}}, {Direction::East, {3, 2}}, {Direction::South, {2, 3}}, {Direction::West, {1, 2}}};
    for (const Case& c : kCases) {
        State s;
        // No foe is placed, so the chosen flag is tested apart from anything being struck.
        s.match = testing::open_board(c.kind, {2, 2}, std::nullopt);
        s.match.phase = rules::Phase::Command;
        s.selected = 0;
        s.attack_mode = true;
        s.aim_direction = c.aimed;
        for (const auto& [d, cell] : kNeighbours) {
            const auto list = attack_previews(s, cell.x, cell.y);
            const bool expected = std::find(c.chosen.begin(), c.chosen.end(), d) != c.chosen.end();
            // Directions that are not aimed may still be listed as options, so the test looks for
            // a chosen entry and not for an empty list.
            const bool chosen = std::any_of(list.begin(), list.end(), [](const AttackPreview& p) { return p.chosen; });
            EXPECT_EQ(chosen, expected) << c.what << " at " << cell.name();
        }
    }
}

TEST(AttackPreviews, TheOrderUnderConstructionFollowsTheQueue) {
    // A stored first ability previews from the destination, after the queued orders.
    State s = queued(Kind::Cannon, {order(3, Ability::lane(Direction::South))}, rules::Phase::Command);
    s.match.robots[3].kind = Kind::Cannon;
    s.selected = 0;
    // The destination is two columns away from where robot 0 stands. A north lane from (3, 4)
    // crosses (3, 2), while one from its present cell (1, 4) would stay in column 1.
    s.destination = Pos{3, 4};
    s.first_ability = Ability::lane(Direction::North);
    const auto at = attack_previews(s, 3, 2);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].unit, Unit::robot(0));
    // This cell would also lie on a north lane from robot 0's present cell, so a single entry
    // shows that the lane really starts at the destination.
    const auto shared = attack_previews(s, 1, 2);  // on robot 3's lane only
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].unit, Unit::robot(3));
}

// The pass skips cells a lane cannot reach; what it keeps agrees with the reach test everywhere.
TEST(AttackPreviews, AQueuedLaneCoversExactlyWhatItReaches) {
    struct Case { Kind kind; std::optional<rules::Effect::Variant> upgrade; };
    const Case kCases[] = {{Kind::Cannon, {}}, {Kind::Fireball, rules::Effect::Wildfire}, {Kind::Toss, {}}, {Kind::Ram, {}},
                           {Kind::Scythe, {}}, {Kind::Laser, {}}, {Kind::Yoyo, {}}, {Kind::Nail, rules::Effect::Piercing},
                           {Kind::Shockwave, {}}, {Kind::ChainLightning, {}}};
    for (const Case& c : kCases) {
        State s = queued(c.kind, {order(0, c.kind == Kind::Shockwave ? Ability::burst() : Ability::lane(Direction::North))});
        // The target stands two cells north of robot 0 and another robot stands beside it at (3,
        // 1), which gives attacks that spread or jump something to act on off the lane.
        s.match.robots[0].position = Pos{2, 3};
        s.match.robots[3].position = Pos{2, 1};
        s.match.robots[4].position = Pos{3, 1};
        if (c.upgrade) testing::grant(s.match, 0, *c.upgrade);
        // The pass is made only after the positions and the upgrade are set, so that it describes
        // the same board as the reach test below.
        const PreviewPass pass(s);
        for (std::int8_t y = 0; y < 6; ++y)
            for (std::int8_t x = 0; x < 6; ++x) {
                std::vector<AttackPreview> list;
                pass.append({x, y}, list);
                bool reaches = false, struck = false;
                // A burst is checked in all four directions and a lane only to the north. A cell
                // counts as reached or struck if one of the directions tried says so.
                const auto ways = c.kind == Kind::Shockwave ? std::vector<Direction>(std::begin(rules::kDirections), std::end(rules::kDirections))
                                                           : std::vector<Direction>{Direction::North};
                for (const Direction d : ways) {
                    const Reach r = attack_reaches(s.match, 0, {2, 3}, d, {x, y});
                    reaches = reaches || r.reaches;
                    struck = struck || r.struck;
                }
                // The list needs no filter by unit, because robot 0 has the only queued order.
                EXPECT_EQ(!list.empty(), reaches) << int(c.kind) << " at " << Pos{x, y}.name();
                EXPECT_EQ(std::any_of(list.begin(), list.end(), [](const AttackPreview& p) { return p.struck; }), struck)
                    << int(c.kind) << " at " << Pos{x, y}.name();
            }
    }
}

}  // namespace
}  // namespace zorv_game::screen
