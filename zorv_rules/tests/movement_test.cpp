/*
 * Checks which tiles a robot can reach, where steps, dashes and moves end, and how accepted
 * commands enter the action queue. Boards are built from rows of characters, pieces are placed
 * with helpers that return an index, and that index is passed to the Match call under test.
 * Expected tiles are written as a row letter and a column number, so at(1, 2), which is x 1 and y
 * 2, reads C2. Tile lists are compared as one string, so the order of discovery matters as much as
 * the set of tiles.
 */
#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;
using E = Effect::Variant;

// The boulder robot walks 2 tiles, the artillery 3, the punch 4.
TEST(Reach, DiscoveryOrderOnSmallBoards) {
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> rows;
        Kind kind;
        std::uint32_t upgrades;
        Pos from;
        const char* expected;
    };
    // In the second case B2 is lava: it is missing from the result, yet B3 and B1 come before C4
    // because they are found through it, ahead of C3's neighbours. A2 is the abyss and never
    // appears. In the last case the robot starts on its own base, so even its starting tile A1 is
    // left out.
    const Case cases[] = {
        {"open board, by steps then north east south west", {"...", "...", "..."}, Kind::Boulder, 0, at(1, 1),
         "B2 A2 B3 C2 B1 A3 A1 C3 C1"},
        {"lava is walked over but never a destination, the abyss stops the walk, water is fine",
         {".A..", ".L~.", "...."}, Kind::Boulder, 0, at(1, 2), "C2 C3 C1 B3 B1 C4"},
        {"hover crosses and stops on lava and the abyss", {".A..", ".L~.", "...."}, Kind::Artillery,
         node_with(Kind::Artillery, E::Hover), at(1, 2), "C2 B2 C3 C1 A2 B3 B1 C4 A3 A1 B4"},
        {"own flag base is no destination without a flag, another squad's is", {"0.1"}, Kind::Boulder, 0, at(0, 0),
         "A2 A3"},
    };
    for (const auto& c : cases) {
        Match m = board(c.rows);
        const auto r = add_bot(m, c.kind, 0, c.from, c.upgrades);
        EXPECT_EQ(names(m.reachable(r)), c.expected) << c.what;
    }
}

TEST(Reach, StepCountsFollowTheWalk) {
    Match m = board({"...", "...", "..."});
    const auto r = add_bot(m, Kind::Boulder, 0, at(0, 0));
    // Each tile is listed once, with its smallest step count. The tile (1, 1) can be entered from
    // (1, 0) or (0, 1), but it keeps the place given by (1, 0), which is expanded first. The start
    // counts as zero steps.
    const std::vector<ReachStep> expected = {{at(0, 0), 0}, {at(1, 0), 1}, {at(0, 1), 1},
                                             {at(2, 0), 2}, {at(1, 1), 2}, {at(0, 2), 2}};
    EXPECT_EQ(m.reachable_steps(r), expected);
}

TEST(Reach, RobotsCreaturesAndTerrainInTheWay) {
    const std::uint32_t slip = node_with(Kind::Punch, E::Slipstream);
    const std::uint32_t nimble = node_with(Kind::Punch, E::Nimble);
    enum class Blocker { Robot, Creature, Rock };
    struct Case {
        const char* what;
        Blocker blocker;
        std::uint32_t upgrades;
        const char* expected;
    };
    // The blocker always stands on A3, the third tile of a single row, so there is no way round
    // it. Passing it still costs a step: A4 is three steps away and A5 four, which uses up the
    // punch's whole walk. A3 itself is never a destination, even when it can be crossed.
    const Case cases[] = {
        {"robot stops the walk", Blocker::Robot, 0, "A1 A2"},
        {"slipstream passes a robot but cannot stop on it", Blocker::Robot, slip, "A1 A2 A4 A5"},
        {"slipstream does not pass a creature", Blocker::Creature, slip, "A1 A2"},
        {"nimble passes a creature", Blocker::Creature, nimble, "A1 A2 A4 A5"},
        {"nimble passes terrain", Blocker::Rock, nimble, "A1 A2 A4 A5"},
        {"nimble does not pass a robot", Blocker::Robot, nimble, "A1 A2"},
        {"terrain stops the walk", Blocker::Rock, slip, "A1 A2"},
    };
    for (const auto& c : cases) {
        Match m = board({"....."});
        const auto r = add_bot(m, Kind::Punch, 0, at(0, 0), c.upgrades);
        switch (c.blocker) {
            case Blocker::Robot: add_bot(m, Kind::Punch, 1, at(2, 0)); break;
            case Blocker::Creature: add_creature(m, CreatureKind::Slime, at(2, 0)); break;
            case Blocker::Rock: add_rock(m, TerrainKind::Boulder, at(2, 0)); break;
        }
        EXPECT_EQ(names(m.reachable(r)), c.expected) << c.what;
    }
}

TEST(Reach, DestroyedUnitsAndOwnTile) {
    Match m = board({"...."});
    const auto r = add_bot(m, Kind::Boulder, 0, at(0, 0));
    const auto dead = add_bot(m, Kind::Punch, 1, at(1, 0));
    m.robots[dead].hp = 0;  // a stale position never blocks
    EXPECT_EQ(names(m.reachable(r)), "A1 A2 A3");

    // A frozen robot still gets its own tile, so staying put remains possible. Only a robot
    // without a position gets an empty list.
    m.robots[r].debuff = Debuff::Frozen;
    EXPECT_EQ(names(m.reachable(r)), "A1");
    m.robots[r].position.reset();
    EXPECT_TRUE(m.reachable(r).empty());
}

TEST(Reach, FlagCarrierMayEndOnItsOwnBase) {
    Match m = board({"0.."});
    const auto r = add_bot(m, Kind::Boulder, 0, at(2, 0));
    EXPECT_EQ(names(m.reachable(r)), "A3 A2");
    // The flag carried is squad 1's, while the base on A1 belongs to the robot's own squad 0.
    // Carrying it is what turns A1 into a destination.
    m.robots[r].flag = 1;
    EXPECT_EQ(names(m.reachable(r)), "A3 A2 A1");
}

TEST(Reach, DryDestinationsDropWaterUnlessNothingElseIsLeft) {
    Match m = board({".~.", "~~~"});
    const auto r = add_bot(m, Kind::Boulder, 0, at(0, 0));
    // The walk itself still goes through water: A3 lies behind A2 and survives the filter, while
    // A2, B1 and B2 are dropped.
    EXPECT_EQ(names(m.reachable(r)), "A1 A2 B1 A3 B2");
    EXPECT_EQ(names(m.dry_destinations(r)), "A1 A3");

    // Here the filter would leave nothing, so the full list comes back instead of an empty one.
    Match wet = board({"~~"});
    const auto w = add_bot(wet, Kind::Boulder, 0, at(0, 0));
    EXPECT_EQ(names(wet.dry_destinations(w)), "A1 A2");
}

TEST(Movement, StepAndFollowUp) {
    Match m = board({"...", "..."});
    EXPECT_EQ(m.step(0, 0, Direction::East), at(1, 0));
    EXPECT_EQ(m.step(0, 0, Direction::North), std::nullopt);
    EXPECT_EQ(m.step(2, 1, Direction::South), std::nullopt);

    // The tile passed in is the intended destination. A follow-up needs the upgrade, a destination
    // equal to the robot's current tile, and no paralysis; the checks below break one of these at
    // a time.
    const auto r = add_bot(m, Kind::Cannon, 0, at(1, 1), node_with(Kind::Cannon, E::DoubleAction));
    EXPECT_TRUE(m.can_follow_up(r, 1, 1));
    EXPECT_FALSE(m.can_follow_up(r, 0, 1)) << "moving robots act once";
    m.robots[r].debuff = Debuff::Paralyzed;
    EXPECT_FALSE(m.can_follow_up(r, 1, 1));
    const auto plain = add_bot(m, Kind::Cannon, 0, at(0, 0));
    EXPECT_FALSE(m.can_follow_up(plain, 0, 0));
}

TEST(Movement, RamDash) {
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> rows;
        bool blocker_two_ahead;
        Pos expected;
    };
    const Case cases[] = {
        {"two open tiles", {"....."}, false, at(3, 0)},
        {"something two ahead stops it after one", {"....."}, true, at(2, 0)},
        {"lava ahead keeps it in place", {"..L.."}, false, at(1, 0)},
        {"water two ahead strands it, so it stops after one", {"...~."}, false, at(2, 0)},
        {"the board edge ends the dash", {"..."}, false, at(2, 0)},
    };
    for (const auto& c : cases) {
        Match m = board(c.rows);
        const auto r = add_bot(m, Kind::Ram, 0, at(0, 0));
        if (c.blocker_two_ahead) add_creature(m, CreatureKind::Slime, at(3, 0));
        // The dash starts from the tile passed in, (1, 0), not from the stored position (0, 0),
        // and covers at most two more tiles. An open row therefore ends at (3, 0), and a slime on
        // (3, 0) ends it at (2, 0).
        EXPECT_EQ(m.dash_end(r, 1, 0, Direction::East), c.expected) << c.what;
    }
    Match m = board({"....."});
    const auto punch = add_bot(m, Kind::Punch, 0, at(0, 0));
    EXPECT_EQ(m.dash_end(punch, 1, 0, Direction::East), at(1, 0)) << "only the ram dashes";
}

TEST(Movement, MoveUnitMeetsTheTile) {
    Match m = board({".~LA"});
    const auto r = add_bot(m, Kind::Punch, 0, at(0, 0));
    // The slime shares the robot's starting tile; the two are moved separately, and the robot has
    // left the board before the slime enters the water.
    const auto c = add_creature(m, CreatureKind::Slime, at(0, 0));
    m.robots[r].debuff = Debuff::Burn;

    m.move_unit(Unit::robot(r), 1, 0);
    EXPECT_EQ(m.robots[r].position, at(1, 0));
    EXPECT_EQ(m.robots[r].debuff, std::nullopt) << "water puts out the burn";
    // A destroyed unit stays in its list with zero hp and no position, so the index r remains
    // usable.
    m.move_unit(Unit::robot(r), 2, 0);
    EXPECT_EQ(m.robots[r].hp, 0);
    EXPECT_EQ(m.robots[r].position, std::nullopt);

    m.move_unit(Unit::creature(c), 1, 0);
    EXPECT_EQ(m.creatures[c].hp, 0) << "creatures drown";
    EXPECT_EQ(m.creatures[c].position, std::nullopt);
}

}  // namespace
}  // namespace zorv_rules::rules

namespace zorv_rules::rules {
namespace {

using namespace testing;
using E = Effect::Variant;

TEST(Orders, MoveAtOnceAndQueueLastOrderFirst) {
    Match m = board({"....", "....", "...."});
    m.phase = Phase::Command;
    // Slots 0 and 2 belong to squad 0 and slot 1 to squad 1. The second order below can therefore
    // be accepted only after the first has advanced the slot.
    m.order = {0, 1, 0};
    m.commands.assign(3, std::nullopt);
    const auto twice = add_bot(m, Kind::Cannon, 0, at(0, 0), node_with(Kind::Cannon, E::DoubleAction));
    const auto other = add_bot(m, Kind::Punch, 1, at(3, 2));
    const auto slime = add_creature(m, CreatureKind::Slime, at(3, 0));
    const QueuedAction creature_turn{Unit::creature(slime), Ability::lane(Direction::West), std::nullopt};
    m.actions = {creature_turn};

    // The whole match is compared after the refused orders, so a refusal must leave no partial
    // move, used mark or queue entry behind.
    const Match before = m;
    const auto lane = Ability::lane(Direction::East);
    EXPECT_FALSE(m.order_reachable(twice, 1, 0, std::nullopt, lane)) << "a follow-up needs an action";
    EXPECT_FALSE(m.order_reachable(twice, 1, 0, lane, lane)) << "two actions only when staying put";
    EXPECT_FALSE(m.order_reachable(twice, 0, 0, Ability::repair(), Ability::repair()));
    EXPECT_FALSE(m.order_reachable(twice, 0, 0, Ability::lob(Direction::East, 1), std::nullopt)) << "a cannon cannot lob";
    EXPECT_FALSE(m.order_reachable(other, 2, 2, lane, std::nullopt)) << "not its squad's slot";
    EXPECT_EQ(m, before);

    ASSERT_TRUE(m.order_reachable(twice, 0, 0, lane, Ability::repair()));
    EXPECT_EQ(m.slot, 1u);
    EXPECT_TRUE(m.used[twice]);
    EXPECT_EQ(m.commands[0], (CommandSlot{twice, lane, Ability::repair(), false}));

    ASSERT_TRUE(m.order_reachable(other, 2, 2, Ability::lane(Direction::North), std::nullopt));
    EXPECT_EQ(m.robots[other].position, at(2, 2)) << "the move happens at once";
    // Robot orders go in behind the creature's turn but ahead of robot orders given earlier, so
    // slot 1 acts before slot 0. Within one order the sequence is kept: the lane attack comes
    // before the repair. Inserting the two actions one by one at the same place would reverse
    // them.
    const std::vector<QueuedAction> expected = {
        creature_turn,
        {Unit::robot(other), Ability::lane(Direction::North), 1},
        {Unit::robot(twice), lane, 0},
        {Unit::robot(twice), Ability::repair(), 0},
    };
    EXPECT_EQ(m.actions, expected);
}

}  // namespace
}  // namespace zorv_rules::rules
