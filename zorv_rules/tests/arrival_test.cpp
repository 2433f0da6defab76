/*
 * Checks what happens to a unit when it reaches a tile or is pushed past the edge, on small boards
 * drawn as rows of characters. Queries such as lethal_for tell whether a position kills, settle
 * applies what lies on a tile, arrive handles items, flags and captures, and fall puts down what a
 * lost robot carried. Units, items and effects go straight into a Match, a rule is called on it,
 * and the fields it should have changed are compared. Positions are x then y from the top left, so
 * y grows southward.
 */
#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;
using E = Effect::Variant;

// Each direction at each edge of a 3 x 3 board: north and west are cliff walls, east and
// south drops, and on the void stage every edge drops.
TEST(Edges, EachSideOfTheBoard) {
    struct Case {
        Map map;
        Pos from;
        Direction d;
        // True when leaving by this side kills the unit, false when a wall stops it there and
        // hurts it instead.
        bool drop;
    };
    const Case cases[] = {
        {Map::EvergreenForest, at(1, 0), Direction::North, false},
        {Map::EvergreenForest, at(2, 1), Direction::East, true},
        {Map::EvergreenForest, at(1, 2), Direction::South, true},
        {Map::EvergreenForest, at(0, 1), Direction::West, false},
        {Map::WildTundra, at(0, 0), Direction::North, false},
        {Map::VolcanicEdge, at(2, 2), Direction::East, true},
        {Map::VoidStage, at(1, 0), Direction::North, true},
        {Map::VoidStage, at(2, 1), Direction::East, true},
        {Map::VoidStage, at(1, 2), Direction::South, true},
        {Map::VoidStage, at(0, 1), Direction::West, true},
    };
    for (const auto& c : cases) {
        Match m = board({"...", "...", "..."}, c.map);
        const auto r = add_bot(m, Kind::Punch, 0, c.from);
        // The slime stays in the middle for all cases: lethal_for takes the unit and the position
        // separately, so the creature need not stand at the edge.
        const auto slime = add_creature(m, CreatureKind::Slime, at(1, 1));
        // One step past the edge, for example (1, 0) facing north gives (1, -1). The sum is an
        // int, and brace initialisation rejects narrowing it back to int8_t, hence the casts.
        const Pos beyond{static_cast<std::int8_t>(c.from.x + dx(c.d)), static_cast<std::int8_t>(c.from.y + dy(c.d))};
        const auto where = ::testing::Message() << debug_name(c.map) << " " << c.from.name() << " " << debug_name(c.d);
        // step gives nothing for a wall and for a drop alike, so the two can be told apart only by
        // asking lethal_for about the tile beyond.
        EXPECT_EQ(m.step(c.from.x, c.from.y, c.d), std::nullopt) << where;
        EXPECT_EQ(m.lethal_for(Unit::robot(r), beyond.x, beyond.y), c.drop) << where;
        EXPECT_EQ(m.lethal_for(Unit::creature(slime), beyond.x, beyond.y), c.drop) << where;

        // A punch from the inside pushes the robot over the edge, or into the wall.
        const auto puncher = add_bot(m, Kind::Punch, 1, Pos{static_cast<std::int8_t>(c.from.x - dx(c.d)),
                                                               static_cast<std::int8_t>(c.from.y - dy(c.d))});
        // Both positions are passed in explicitly. For the cases in the middle of a side the
        // puncher shares (1, 1) with the slime, which does not affect the strike.
        const AttackEvent ev = m.strike_for(Unit::robot(puncher), m.robots[puncher].position.value(), c.from, c.d,
                                            Piece::robot(r), 1);
        EXPECT_EQ(ev.pushed_off, c.drop) << where;
        EXPECT_EQ(ev.wall_hit, !c.drop) << where;
        // Robots start with 3 hp. Against a wall that leaves 3 - 1 for the punch - 1 for the wall
        // = 1, while a drop takes hp straight to 0.
        EXPECT_EQ(m.robots[r].hp, c.drop ? 0 : 1) << where;
    }
}

// Stacks three units on a one-tile board, because the answer depends on the unit as much as on the
// tile: water kills the creature but neither robot, and Hover spares a robot from both lava and
// the abyss.
TEST(Arrival, LethalTiles) {
    struct Case {
        char tile;
        bool robot_dies, hover_robot_dies, creature_dies;
    };
    const Case cases[] = {
        {'.', false, false, false}, {'~', false, false, true}, {'L', true, false, true},
        {'I', false, false, false}, {'A', true, false, true},  {'0', false, false, false},
    };
    for (const auto& c : cases) {
        const std::string row(1, c.tile);
        Match m = board({row});
        const auto plain = add_bot(m, Kind::Cannon, 0, at(0, 0));
        const auto hover = add_bot(m, Kind::Cannon, 0, at(0, 0), node_with(Kind::Cannon, E::Hover));
        const auto slime = add_creature(m, CreatureKind::Slime, at(0, 0));
        EXPECT_EQ(m.lethal_for(Unit::robot(plain), 0, 0), c.robot_dies) << c.tile;
        EXPECT_EQ(m.lethal_for(Unit::robot(hover), 0, 0), c.hover_robot_dies) << c.tile;
        EXPECT_EQ(m.lethal_for(Unit::creature(slime), 0, 0), c.creature_dies) << c.tile;
    }
}

// Walks one robot over fire, water and a doubly covered tile in that order. The order matters,
// since each check starts from the debuff the previous step left behind.
TEST(Arrival, SettlingOnWaterAndFire) {
    Match m = board({".~.."});
    m.effects.push_back({2, EffectKind::Fire, at(0, 0), 1});
    m.effects.push_back({2, EffectKind::Smoke, at(2, 0), 1});
    // Pushed after the smoke on the same tile, so it comes second in the effects list and must be
    // ignored.
    m.effects.push_back({2, EffectKind::Fire, at(2, 0), 1});
    // Fire that belongs to no squad, for the check that a burn can have no owner.
    m.effects.push_back({2, EffectKind::Fire, at(3, 0), std::nullopt});
    const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
    const auto proof = add_bot(m, Kind::Torch, 0, at(0, 0), node_with(Kind::Torch, E::Fireproof));
    const auto slime = add_creature(m, CreatureKind::Slime, at(3, 0));

    m.settle(Unit::robot(r));
    EXPECT_EQ(m.robots[r].debuff, Debuff::Burn);
    EXPECT_EQ(m.robots[r].burn_team, Team{1}) << "the fire's squad";
    m.settle(Unit::robot(proof));
    EXPECT_EQ(m.robots[proof].debuff, std::nullopt);

    // The position is set by hand because settle works on the tile the unit already stands on; it
    // does not move the unit.
    m.robots[r].position = at(1, 0);
    m.settle(Unit::robot(r));
    EXPECT_EQ(m.robots[r].debuff, std::nullopt) << "water puts it out";
    EXPECT_EQ(m.robots[r].burn_team, std::nullopt);

    // The water has just cleared the burn, so a debuff seen here could come only from the fire
    // hidden behind the smoke.
    m.robots[r].position = at(2, 0);
    m.settle(Unit::robot(r));
    EXPECT_EQ(m.robots[r].debuff, std::nullopt) << "only the first effect of a tile counts";

    m.settle(Unit::creature(slime));
    EXPECT_EQ(m.creatures[slime].debuff, Debuff::Burn);
    EXPECT_EQ(m.creatures[slime].burn_team, std::nullopt);
}

TEST(Arrival, PickingUpEachItem) {
    struct Case {
        ItemKind item;
        const char* what;
    };
    const Case cases[] = {
        {{ItemKind::Boots}, "boots"},
        {{ItemKind::Shield}, "shield"},
        {ItemKind::flag(1), "enemy flag"},
        {ItemKind::care_package(true, 2), "care package"},
        {{ItemKind::Payload}, "payload"},
    };
    for (const auto& c : cases) {
        Match m = board({"...", "..."});
        const auto r = add_bot(m, Kind::Cannon, 0, at(1, 0));
        // Low hp and a burn are set up front so that a repairing item shows itself, and so that
        // the other items can be seen to leave both alone.
        m.robots[r].hp = 1;
        m.robots[r].debuff = Debuff::Burn;
        add_item(m, c.item, at(1, 0));
        const Landing landing = m.arrive(r);
        const Bot& b = m.robots[r];
        ASSERT_TRUE(landing.picked.has_value()) << c.what;
        EXPECT_EQ(landing.picked->kind, c.item) << c.what;
        EXPECT_TRUE(m.items.empty()) << c.what;
        EXPECT_EQ(b.move_bonus, c.item.variant == ItemKind::Boots ? 1 : 0) << c.what;
        // Two items give a shield: the shield itself and the care package built here, which also
        // raises hp from 1 to 3 and clears the burn.
        const bool shielded = c.item.variant == ItemKind::Shield || c.item.variant == ItemKind::CarePackage;
        EXPECT_EQ(b.buff == Buff::Shield, shielded) << c.what;
        EXPECT_EQ(b.flag, c.item.variant == ItemKind::Flag ? std::optional<Team>{1} : std::nullopt) << c.what;
        EXPECT_EQ(b.payload, c.item.variant == ItemKind::Payload) << c.what;
        const bool mended = c.item.variant == ItemKind::CarePackage;
        EXPECT_EQ(b.hp, mended ? 3 : 1) << c.what;
        EXPECT_EQ(b.debuff.has_value(), !mended) << c.what;
    }
}

TEST(Arrival, FlagsAndCaptures) {
    // Squad 0's base is A1, squad 1's is A3.
    const auto match = [] {
        Match m = board({"0.1", "..."});
        m.mode = Mode::CaptureTheFlag;
        return m;
    };

    Match own = match();
    const auto r = add_bot(own, Kind::Cannon, 0, at(1, 1));
    add_item(own, ItemKind::flag(0), at(1, 1));
    EXPECT_EQ(own.arrive(r), Landing{}) << "its own dropped flag is not picked up";
    ASSERT_EQ(own.items.size(), 1u);
    EXPECT_EQ(own.items[0].pos, at(0, 0)) << "it is sent home";
    own.settings.step_resets_flag = false;
    // The first arrival sent the flag to (0, 0), so it is put back under the robot to show that,
    // with step_resets_flag off, stepping on it does nothing.
    own.items[0].pos = at(1, 1);
    own.arrive(r);
    EXPECT_EQ(own.items[0].pos, at(1, 1));

    Match busy = match();
    const auto carrier = add_bot(busy, Kind::Cannon, 0, at(1, 1));
    // The robot already carries a flag of squad 1 while another lies on its tile, a state made
    // only to exercise the limit.
    busy.robots[carrier].flag = 1;
    add_item(busy, ItemKind::flag(1), at(1, 1));
    EXPECT_EQ(busy.arrive(carrier), Landing{}) << "one flag at a time";
    EXPECT_EQ(busy.items.size(), 1u);

    Match home = match();
    const auto scorer = add_bot(home, Kind::Cannon, 0, at(0, 0));
    home.robots[scorer].flag = 1;
    // With its own flag lying at the base the capture counts whichever way flag_home_to_score is
    // set.
    add_item(home, ItemKind::flag(0), at(0, 0));
    const Landing scored = home.arrive(scorer);
    EXPECT_EQ(scored.captured, std::optional<Team>{1});
    EXPECT_EQ(home.scores, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(home.robots[scorer].flag, std::nullopt);
    // The captured flag is added behind squad 0's own flag in the list, hence back(). It lands on
    // squad 1's base at (2, 0), ready to be taken again.
    EXPECT_EQ(home.items.back(), (Item{ItemKind::flag(1), at(2, 0), std::nullopt})) << "the enemy flag goes home";

    Match away = match();
    // No flag of squad 0 is on this board, so the condition fails: the robot keeps what it carries
    // and no score changes.
    away.settings.flag_home_to_score = true;
    const auto waiting = add_bot(away, Kind::Cannon, 0, at(0, 0));
    away.robots[waiting].flag = 1;
    EXPECT_EQ(away.arrive(waiting), Landing{}) << "its own flag is away";
    EXPECT_EQ(away.robots[waiting].flag, std::optional<Team>{1});
    EXPECT_EQ(away.scores, (std::vector<std::uint32_t>{0, 0}));
}

// Checks where a carried flag ends up when its carrier is lost, and that the burn and its squad go
// with the robot. A flag stays on the drop tile if it can lie there; otherwise it returns to its
// base at (2, 0).
TEST(Arrival, FallingLeavesFlagsAndPayloadBehind) {
    struct Case {
        const char* what;
        char tile;
        bool with_drop;
        bool dropped_there;
    };
    const Case cases[] = {
        {"destroyed on ice", 'I', true, true},
        {"destroyed on water", '~', true, false},
        {"fell into the abyss", 'A', false, false},
    };
    for (const auto& c : cases) {
        Match m = board({std::string(1, c.tile) + ".1"});
        m.round = 4;
        const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
        m.robots[r].flag = 1;
        m.robots[r].debuff = Debuff::Burn;
        m.robots[r].burn_team = 1;
        // The robot is already off the board when fall is called, so the tile for its load has to
        // come in as the second argument, or as nothing when there is none.
        m.robots[r].position.reset();
        m.fall(r, c.with_drop ? std::optional<Pos>{at(0, 0)} : std::nullopt);
        ASSERT_EQ(m.items.size(), 1u) << c.what;
        // A flag left lying gets 7 in its last field, three more than the current round of 4. A
        // flag that went home has none.
        const Item expected = c.dropped_there ? Item{ItemKind::flag(1), at(0, 0), 7u} : Item{ItemKind::flag(1), at(2, 0), std::nullopt};
        EXPECT_EQ(m.items[0], expected) << c.what;
        EXPECT_EQ(m.robots[r].flag, std::nullopt) << c.what;
        EXPECT_EQ(m.robots[r].debuff, std::nullopt) << c.what;
        EXPECT_EQ(m.robots[r].burn_team, std::nullopt) << c.what;
        EXPECT_EQ(m.robots[r].respawn_round, std::nullopt) << c.what;
    }

    Match m = board({"...", "...", "..."});
    m.round = 4;
    m.settings.respawns = true;
    m.settings.respawn_rounds = 2;
    m.mode = Mode::Payload;
    const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
    m.robots[r].payload = true;
    m.robots[r].position.reset();
    m.fall(r, at(0, 0));
    // Respawning is switched on here: round 4 plus respawn_rounds of 2 gives 6. In the cases above
    // it was not, and respawn_round stayed empty.
    EXPECT_EQ(m.robots[r].respawn_round, 6u);
    EXPECT_FALSE(m.robots[r].payload);
    ASSERT_EQ(m.items.size(), 1u);
    // Unlike the dropped flag, a dropped payload carries no round number.
    EXPECT_EQ(m.items[0], (Item{{ItemKind::Payload}, at(0, 0), std::nullopt}));
}

}  // namespace
}  // namespace zorv_rules::rules
