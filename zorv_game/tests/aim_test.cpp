// Aiming: what each attack style aims and which abilities the rules are asked to judge.

#include <gtest/gtest.h>

#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {
namespace {

using rules::Ability;
using rules::Direction;
using rules::Kind;
using rules::Pos;

// Robot 0 of the given kind stands selected on `at`, in attack mode, on an empty 8 x 8 board.
State aiming(Kind kind, Pos at) {
    State s;
    s.match = rules::Match::with_terrain(rules::Map::EvergreenForest, 8, 8, {}, 2);
    s.match.phase = rules::Phase::Command;
    // The reference edits the match inside s, and the position is set before select runs: the
    // tests count on the selection's destination being the robot's own tile. The gust test takes
    // its first target step {2, 4} from there.
    rules::Bot& bot = s.match.robots[0];
    bot.kind = kind;
    bot.hp = rules::base_health(kind);
    bot.position = at;
    s.select(0);
    s.attack_mode = true;
    return s;
}

TEST(Aim, StylesByKind) {
    EXPECT_EQ(attack_style(Kind::Push), AttackStyle::Burst);
    EXPECT_EQ(attack_style(Kind::Shockwave), AttackStyle::Burst);
    EXPECT_EQ(attack_style(Kind::ShieldMortar), AttackStyle::Lob);
    EXPECT_EQ(attack_style(Kind::CarePackage), AttackStyle::CallIn);
    EXPECT_EQ(attack_style(Kind::Sniper), AttackStyle::Marksman);
    EXPECT_EQ(attack_style(Kind::WindTunnel), AttackStyle::Gust);
    EXPECT_EQ(attack_style(Kind::Toss), AttackStyle::Lane);
    EXPECT_EQ(attack_style(Kind::Yoyo), AttackStyle::Lane);
}

TEST(Aim, BurstAtOnceAndEveryDirectionShown) {
    State s = aiming(Kind::Push, {3, 3});
    // A burst needs no direction, so the attack is ready as soon as attack mode is on.
    EXPECT_EQ(s.aimed_attack(), Ability::burst());
    s.attack_mode = false;
    EXPECT_FALSE(s.aimed_attack());
    s.aim(Direction::South);
    // Only South was given and attack mode is off, yet each direction still shows as aimed.
    for (const Direction d : rules::kDirections) EXPECT_TRUE(s.aimed(d));
}

TEST(Aim, DirectionsShownAsAimed) {
    State s = aiming(Kind::DualCannon, {3, 3});
    EXPECT_FALSE(s.aimed(Direction::East));  // nothing aimed yet
    s.aim(Direction::East);
    EXPECT_TRUE(s.aimed(Direction::East));
    // This kind shows the opposite side too, while the ability below carries only the direction
    // that was chosen.
    EXPECT_TRUE(s.aimed(Direction::West));
    EXPECT_FALSE(s.aimed(Direction::North));
    EXPECT_EQ(s.aimed_attack(), Ability::lane(Direction::East));

    State cannon = aiming(Kind::Cannon, {3, 3});
    cannon.aim(Direction::East);
    EXPECT_FALSE(cannon.aimed(Direction::West));
    // An empty direction clears the aim, so neither a shown direction nor an attack is left.
    cannon.aim(std::nullopt);
    EXPECT_FALSE(cannon.aimed(Direction::East));
    EXPECT_FALSE(cannon.aimed_attack());
}

TEST(Aim, LobDistanceFromThePath) {
    // Off the board at once: the path is empty, so the distance stays unset and steps change nothing.
    State edge = aiming(Kind::Artillery, {0, 0});
    edge.aim(Direction::North);
    EXPECT_TRUE(lob_path(edge, {0, 0}, Direction::North).empty());
    EXPECT_FALSE(edge.lob_distance);
    edge.step_lob(1);
    EXPECT_FALSE(edge.lob_distance);
    EXPECT_FALSE(edge.aimed_attack());

    // The first unit on the path decides the distance; steps stay within the path.
    State s = aiming(Kind::Artillery, {0, 3});
    const auto path = lob_path(s, {0, 3}, Direction::East);
    // Stops the test here if the path is too short, because path[2] is read next.
    ASSERT_GE(path.size(), 3u);
    // Distances count from 1, so a unit on the third tile, index 2, gives distance 3.
    s.match.robots[3].position = path[2];
    s.match.robots[3].hp = 3;
    s.aim(Direction::East);
    EXPECT_EQ(s.lob_distance, 3);
    // 3 - 5 would be -2; the distance is held at 1, the first tile of the path.
    s.step_lob(-5);
    EXPECT_EQ(s.lob_distance, 1);
    s.step_lob(100);
    EXPECT_EQ(s.lob_distance, path.size());
    const Ability lob = Ability::lob(Direction::East, static_cast<std::uint8_t>(path.size()));
    // The rules have the last word: an aim they refuse gives no attack. Comparing with can_aim
    // keeps the check valid whichever way they decide.
    EXPECT_EQ(s.aimed_attack(), s.match.can_aim(0, 0, 3, lob) ? std::optional{lob} : std::nullopt);

    // No unit on the path: distance 1.
    State empty = aiming(Kind::Smoke, {0, 3});
    empty.aim(Direction::East);
    EXPECT_EQ(empty.lob_distance, 1);
}

TEST(Aim, GustTargetStepStaysOnTheBoard) {
    State s = aiming(Kind::WindTunnel, {2, 4});
    s.aim(Direction::North);
    EXPECT_EQ(s.target_step, (Pos{2, 4}));  // starts from the destination
    // North runs along the first coordinate: 2 - 5 would be -3, so it is held at 0 while the
    // second coordinate stays 4.
    s.step_lob(-5);
    EXPECT_EQ(s.target_step, (Pos{0, 4}));
    s.target_step = Pos{7, 4};
    // A step to 8 would leave the 8 x 8 board, so the target stays at 7.
    s.step_lob(1);
    EXPECT_EQ(s.target_step, (Pos{7, 4}));
    // The gust carries the target's coordinate along its line, here the first one, 7.
    EXPECT_EQ(s.aimed_gust(), (std::pair{Direction::North, std::uint8_t{7}}));
    s.aim(Direction::West);  // keeps the target step; the line is now its row
    EXPECT_EQ(s.target_step, (Pos{7, 4}));
    // Along West the second coordinate moves: 4 + 10 is held at 7, and the first keeps its 7.
    s.step_lob(10);
    EXPECT_EQ(s.target_step, (Pos{7, 7}));
    EXPECT_EQ(s.aimed_gust(), (std::pair{Direction::West, std::uint8_t{7}}));
    const Ability gust = Ability::gust(Direction::West, 7);
    // The rules are asked from the robot's destination {2, 4}, not from the target step.
    EXPECT_EQ(s.aimed_attack(), s.match.can_aim(0, 2, 4, gust) ? std::optional{gust} : std::nullopt);
    // Dropping the direction drops the target step with it.
    s.aim(std::nullopt);
    EXPECT_FALSE(s.target_step);
}

TEST(Aim, TossLaneJudgedByTheRulesOnceADestinationIsChosen) {
    State s = aiming(Kind::Toss, {0, 3});
    int refused = 0;
    for (const Direction d : rules::kDirections) {
        const bool rules_say = s.match.can_aim(0, 0, 3, Ability::lane(d));
        // Counts the refusals so that the check after the loop can prove the refusing branch was
        // really taken; with no refusal the loop would show little.
        refused += !rules_say;
        EXPECT_EQ(s.can_aim_lane(d), rules_say);
        // Even a refused direction can be aimed; it is aimed_attack that then returns nothing.
        s.aim(d);
        EXPECT_EQ(s.aimed_attack(), rules_say ? std::optional{Ability::lane(d)} : std::nullopt);
    }
    EXPECT_GT(refused, 0);
    // Without a destination there is no tile to judge from, so every lane is offered, including
    // those refused above.
    s.destination.reset();
    for (const Direction d : rules::kDirections) EXPECT_TRUE(s.can_aim_lane(d));
}

TEST(Aim, DiagonalReplacesTheDirection) {
    State s = aiming(Kind::Crossbow, {3, 3});
    s.aim(Direction::North);
    // Direction and diagonal exclude each other: setting one clears the other, in both orders.
    s.aim_diagonal(rules::Diagonal::SouthWest);
    EXPECT_FALSE(s.aim_direction);
    EXPECT_EQ(s.aimed_attack(), Ability::diagonal_shot(rules::Diagonal::SouthWest));
    s.aim(Direction::North);
    EXPECT_FALSE(s.aimed_diagonal);
}

TEST(Aim, CallInOnTheTargetStep) {
    State s = aiming(Kind::Storm, {3, 3});
    EXPECT_FALSE(s.aimed_attack());
    // A call-in needs only a target tile, with no direction, so the step is set directly.
    s.target_step = Pos{5, 5};
    const Ability call = Ability::call({5, 5});
    EXPECT_EQ(s.aimed_attack(), s.match.can_aim(0, 3, 3, call) ? std::optional{call} : std::nullopt);
}

TEST(Aim, RepairNotTwice) {
    State s = aiming(Kind::Punch, {3, 3});
    const bool rules_say = s.match.can_aim(0, 3, 3, Ability::repair());
    EXPECT_EQ(s.can_repair(), rules_say);
    // With a repair as the first ability the second is refused, whatever the rules say about the
    // tile.
    s.first_ability = Ability::repair();
    EXPECT_FALSE(s.can_repair());
}

}  // namespace
}  // namespace zorv_game::screen
