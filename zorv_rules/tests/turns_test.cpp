// Deployment, redeployment, the command phase and upgrades between rounds.

#include <gtest/gtest.h>

#include "zorv_rules/rules.hpp"
#include "zorv_rules/rules/random.hpp"

namespace zorv_rules::rules {
namespace {

// An open 8 x 8 ground board with two squads of Punch, Cannon and Air, ready to deploy.
Match fresh(std::size_t squads = 2, Mode mode = Mode::Elimination) {
    // The match is filled field by field without going through any rule, so the steps must follow
    // their inputs: turns and robots come first, then the balance and the order drawn from them,
    // then the per-robot and per-squad lists sized to match.
    Match m;
    m.size = {8, 8};
    m.tiles.assign(64, Tile{});
    for (std::size_t s = 0; s < squads; ++s) m.turns.push_back(static_cast<Team>(s));
    // Robots are stored squad by squad, three each, so index r belongs to squad r / 3 and its kind
    // follows r % 3. Robot 4 is squad 1's Cannon. The literal robot numbers in the tests below
    // rest on this layout.
    for (std::size_t i = 0; i < 3 * squads; ++i) {
        Bot b;
        b.team = static_cast<Team>(i / 3);
        b.kind = std::array{Kind::Punch, Kind::Cannon, Kind::Air}[i % 3];
        b.hp = base_health(b.kind);
        m.robots.push_back(b);
    }
    m.mode = mode;
    m.settings = Settings::defaults(mode, squads);
    // The creature tests put their own creatures into the match by hand.
    m.settings.creatures = 0;
    m.order_balance = command_order::OrderBalance::make(squads);
    m.order = m.order_balance.deployment(m.turns, mode);
    m.used.assign(m.robots.size(), false);
    m.deployment.assign(m.robots.size(), std::nullopt);
    m.energy.assign(squads, 0);
    m.scores.assign(squads, 0);
    return m;
}

// The next robot of the active squad still off the board.
std::size_t next_robot(const Match& m) {
    // The scan runs in index order, so a squad places its Punch, then its Cannon, then its Air. If
    // none is left the test is marked failed, and 0 is returned so that the caller still holds a
    // valid index.
    for (std::size_t i = 0; i < m.robots.size(); ++i)
        if (m.robots[i].team == m.active_team() && !m.robots[i].position) return i;
    ADD_FAILURE() << "no robot left to place";
    return 0;
}

// Deploys everything: squad s along row 7 * s, two tiles apart.
Match deployed(std::size_t squads = 2, Mode mode = Mode::Elimination) {
    Match m = fresh(squads, mode);
    // Each accepted placement hands the slot on, so next_robot looks at a different squad on the
    // next pass. The last placement moves the phase out of Deploy and ends the loop.
    while (m.phase == Phase::Deploy) {
        const std::size_t r = next_robot(m);
        // The columns are 1, 3 and 5. Squad 0 stands on row 7 and squad 1 on row 0, so robot 4
        // gets x = 2 * 1 + 1 = 3 and y = 0. Later tests count on these starting tiles.
        const auto x = static_cast<std::int8_t>(2 * (r % 3) + 1);
        const auto y = static_cast<std::int8_t>(m.robots[r].team == 0 ? 7 : 0);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros work only in functions
        // that return void.
        EXPECT_TRUE(m.place(r, x, y)) << r;
    }
    return m;
}

TEST(Deployment, SixPlacementsStartRoundOne) {
    Match m = fresh();
    EXPECT_EQ(m.order, (std::vector<Team>{1, 0, 1, 0, 1, 0}));
    for (int placed = 0; placed < 6; ++placed) {
        EXPECT_EQ(m.phase, Phase::Deploy);
        const std::size_t r = next_robot(m);
        ASSERT_TRUE(m.place(r, static_cast<std::int8_t>(2 * (r % 3) + 1), m.robots[r].team == 0 ? 7 : 0));
        // The list records robots in the order they were placed, not by index. With squad 1 going
        // first it becomes 3, 0, 4, 1, 5, 2.
        EXPECT_EQ(m.deployment[static_cast<std::size_t>(placed)], r);
    }
    EXPECT_EQ(m.phase, Phase::Command);
    EXPECT_EQ(m.round, 1u);
    // Each squad has three slots, one per robot. Compared with the deployment order, the last pair
    // is swapped, so squad 0 commands twice in a row at slots 3 and 4.
    EXPECT_EQ(m.order, (std::vector<Team>{1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(m.order_balance.pairs, (std::vector<std::int32_t>{-1}));
    EXPECT_EQ(m.slot, 0u);
    EXPECT_EQ(m.commands.size(), 6u);
    // Being deployed does not use a robot up: all six can still take a command in round 1.
    EXPECT_EQ(m.used, std::vector<bool>(6, false));
    EXPECT_EQ(m.active_team(), 1);
}

TEST(Deployment, PlacementTiers) {
    Match m = fresh();
    // Squad 1 places first; put its robot, then let squad 0 face it.
    ASSERT_TRUE(m.place(3, 3, 3));
    EXPECT_FALSE(m.can_place(4, 4));  // diagonally beside the enemy while other tiles are free
    EXPECT_FALSE(m.can_place(3, 3));  // taken
    EXPECT_TRUE(m.can_place(6, 6));

    // Fill the board so that every open tile lies beside an enemy: tier 2 then accepts.
    Match crowded = fresh();
    // Water does not count as open, which leaves (0, 0) and (1, 0) as the sole candidates. The
    // enemy at (1, 1) touches both, one diagonally and one directly, so no better tile exists and
    // the refusal seen above is lifted.
    crowded.tiles.assign(64, Tile{Tile::Water});
    crowded.tiles[0] = crowded.tiles[1] = Tile{};
    // The position is written directly, so the slot does not advance by itself and has to be set
    // below.
    crowded.robots[3].position = Pos{1, 1};
    crowded.slot = 1;  // squad 0 to place
    EXPECT_TRUE(crowded.can_place(1, 0));
    EXPECT_TRUE(crowded.can_place(0, 0));

    // Near the payload: (4, 4) is 2 away from (3, 3), (5, 4) is 3 away.
    Match payload = fresh(2, Mode::Payload);
    // Distance is counted in steps along rows and columns: (4, 4) is 1 + 1 = 2 away and refused,
    // while (5, 4) is 2 + 1 = 3 away and accepted.
    payload.items.push_back({ItemKind{ItemKind::Payload}, {3, 3}, std::nullopt});
    EXPECT_FALSE(payload.can_place(4, 4));
    EXPECT_TRUE(payload.can_place(5, 4));
    EXPECT_FALSE(payload.can_place(3, 3));  // the item itself

    // A flag base is never open.
    Match flags = fresh(2, Mode::CaptureTheFlag);
    flags.tiles[0] = Tile::flag_base(1);
    // Coordinates run from 0 to 7 here. An x of -1 or a y of 8 gives a plain refusal, so callers
    // need not check the bounds first.
    EXPECT_FALSE(flags.open_to_place(0, 0));
    EXPECT_FALSE(flags.open_to_place(-1, 0));
    EXPECT_FALSE(flags.open_to_place(0, 8));
}

TEST(Deployment, Territory) {
    Match m = fresh(2, Mode::CaptureTheFlag);
    m.tiles[0] = Tile::flag_base(0);       // (0, 0)
    // Tiles are stored row by row, at index x + width * y, so (7, 7) is entry 63.
    m.tiles[7 + 8 * 7] = Tile::flag_base(1);  // (7, 7)
    // (1, 1) is 2 steps from squad 0's base and 12 from squad 1's. A tile as far from both, such
    // as (7, 0) with 7 steps each way, belongs to both territories.
    EXPECT_TRUE(m.in_territory(0, 1, 1));
    EXPECT_FALSE(m.in_territory(1, 1, 1));
    EXPECT_TRUE(m.in_territory(0, 7, 0));  // as far from both bases
    EXPECT_TRUE(m.in_territory(1, 7, 0));
    EXPECT_TRUE(m.in_territory(2, 5, 5));  // a squad without a base
    // Tiles nearer the other squad's base are refused while the squad's own are free.
    const bool first = m.active_team() == 0;
    // The two tiles mirror each other: (1, 2) is 3 steps from the base at (0, 0) and 11 from the
    // one at (7, 7), and (6, 5) is the reverse. Picking them by the active squad keeps the test
    // independent of who deploys first.
    const Pos mine = first ? Pos{1, 2} : Pos{6, 5};
    const Pos theirs = first ? Pos{6, 5} : Pos{1, 2};
    EXPECT_TRUE(m.can_place(mine.x, mine.y));
    EXPECT_FALSE(m.can_place(theirs.x, theirs.y));
    // In elimination no base counts.
    Match plain = fresh();
    plain.tiles[0] = Tile::flag_base(0);
    plain.tiles[63] = Tile::flag_base(1);
    // Squad 1 places first in elimination, and (1, 2) is nearer squad 0's base, so this tile would
    // be refused if territory counted in this mode.
    EXPECT_TRUE(plain.can_place(1, 2));
}

TEST(Deployment, Undeployed) {
    Match m = fresh();
    // The answer is a robot index and concerns the active squad alone: squad 1 is to place, so its
    // Cannon, robot 4, is found and not robot 1.
    EXPECT_EQ(m.undeployed(Kind::Cannon), 4u);
    EXPECT_EQ(m.undeployed(Kind::Yoyo), std::nullopt);
    ASSERT_TRUE(m.place(4, 1, 0));
    ASSERT_TRUE(m.place(1, 1, 7));
    // Two placements bring the turn back to squad 1, whose Cannon is now on the board.
    EXPECT_EQ(m.undeployed(Kind::Cannon), std::nullopt);
}

// A command phase where squad 1's Punch (robot 3) is destroyed and due back in round `due`.
Match waiting(std::uint32_t due) {
    // Deployment ends at the start of round 1, so a `due` of 1 means the robot may return now and
    // 2 means one round from now.
    Match m = deployed();
    m.robots[3].hp = 0;
    m.robots[3].position.reset();
    m.robots[3].respawn_round = due;
    // The burn and the squad behind it are left on the robot so that a test can see redeployment
    // clear them.
    m.robots[3].debuff = Debuff::Burn;
    m.robots[3].burn_team = 0;
    m.slot = 0;
    m.phase = Phase::Command;
    return m;
}

TEST(Redeployment, WhenDue) {
    Match m = waiting(1);
    ASSERT_EQ(m.active_team(), 1);
    EXPECT_TRUE(m.can_redeploy(3));
    EXPECT_TRUE(m.must_redeploy());
    // The wait is the due round less the current one: 1 - 1 = 0 here, and 2 - 1 = 1 for the early
    // match below. A robot on the board has no wait at all, which is distinct from 0.
    EXPECT_EQ(m.respawn_in(3), 0u);
    // A due robot goes first: until it is placed, its squad mates cannot be commanded, though
    // robot 4 is on the board and unused.
    EXPECT_FALSE(m.can_command(4));
    EXPECT_TRUE(m.can_take_slot(3));
    EXPECT_EQ(m.undeployed(Kind::Punch), 3u);

    // In the command phase place acts as a redeployment. It restores the robot and also counts as
    // its command for the round: the robot is marked used, the slot's command is recorded as a
    // redeploy, and the slot moves on.
    ASSERT_TRUE(m.place(3, 4, 0));
    const Bot& back = m.robots[3];
    EXPECT_EQ(back.position, (Pos{4, 0}));
    EXPECT_EQ(back.hp, back.max_health());
    EXPECT_EQ(back.debuff, std::nullopt);
    EXPECT_EQ(back.burn_team, std::nullopt);
    EXPECT_EQ(back.respawn_round, std::nullopt);
    EXPECT_TRUE(m.used[3]);
    ASSERT_TRUE(m.commands[0]);
    EXPECT_TRUE(m.commands[0]->redeploy);
    EXPECT_EQ(m.commands[0]->robot, 3u);
    EXPECT_EQ(m.slot, 1u);

    Match early = waiting(2);
    EXPECT_FALSE(early.can_redeploy(3));
    EXPECT_EQ(early.respawn_in(3), 1u);
    EXPECT_EQ(early.respawn_in(4), std::nullopt);  // on the board
}

TEST(Redeployment, NeedsAnOpenTileOutsideTheArea) {
    Match m = waiting(1);
    m.mode = Mode::AreaCapture;
    // An area of 8 with its corner at (0, 0) covers the whole board, leaving nowhere to return to.
    // The one of 7 at (1, 1) further down covers x and y from 1 to 7, so row 0 and column 0 stay
    // outside it.
    m.area = Area{8, {0, 0}};
    EXPECT_FALSE(m.can_redeploy(3));
    m.area = Area{7, {1, 1}};
    EXPECT_TRUE(m.can_redeploy(3));
    EXPECT_FALSE(m.can_place(3, 3));
    EXPECT_TRUE(m.can_place(2, 0));

    // Every open tile in the area or beside the payload: every tile is refused, so the robot
    // cannot redeploy yet and the squad may pass rather than wait on a redeploy it cannot make.
    Match payload = waiting(1);
    payload.mode = Mode::Payload;
    payload.tiles.assign(64, Tile{Tile::Water});
    for (const Pos p : {Pos{0, 3}, Pos{1, 3}, Pos{2, 3}}) payload.tiles[static_cast<std::size_t>(p.x + 8 * p.y)] = Tile{};
    payload.items.push_back({ItemKind{ItemKind::Payload}, {1, 3}, std::nullopt});
    EXPECT_FALSE(payload.can_place(0, 3));
    EXPECT_FALSE(payload.can_place(2, 3));
    EXPECT_FALSE(payload.can_redeploy(3));
    // A redeployment is compulsory only while some tile would accept the robot. Without this link
    // between the two checks the squad could neither place nor pass, and the phase would be stuck.
    EXPECT_FALSE(payload.must_redeploy());
    EXPECT_TRUE(payload.pass());
    // One open tile three away from the payload is enough.
    Match room = waiting(1);
    room.mode = Mode::Payload;
    room.tiles = payload.tiles;
    room.tiles[4 + 8 * 3] = Tile{};
    room.items = payload.items;
    EXPECT_TRUE(room.can_redeploy(3));
    EXPECT_TRUE(room.place(3, 4, 3));
}

TEST(CommandPhase, PassesRunTheSlotsOut) {
    Match m = deployed();
    for (std::size_t s = 0; s < 6; ++s) {
        ASSERT_EQ(m.phase, Phase::Command);
        // A pass gives up one slot, not the rest of the round, so six slots take six passes. The
        // last one moves the phase to AwaitAct, where a further pass is refused.
        ASSERT_TRUE(m.pass());
    }
    EXPECT_EQ(m.phase, Phase::AwaitAct);
    EXPECT_EQ(m.slot, 6u);
    EXPECT_FALSE(m.pass());
}

TEST(CommandPhase, SquadWithoutRobotsLosesItsSlots) {
    Match m = deployed();
    for (std::size_t i = 3; i < 6; ++i) {
        m.robots[i].hp = 0;
        m.robots[i].position.reset();
    }
    m.robots[3].respawn_round = 9;  // still in the match, not due yet
    m.used.assign(6, false);
    m.slot = 0;
    // Slots of a squad with nobody able to act are skipped, here and after each pass. From the
    // order 1, 0, 1, 0, 0, 1 only slots 1, 3 and 4 remain, so three passes by squad 0 finish the
    // phase.
    m.advance_unavailable();
    EXPECT_EQ(m.active_team(), 0);
    ASSERT_TRUE(m.pass());
    ASSERT_TRUE(m.pass());
    ASSERT_TRUE(m.pass());
    EXPECT_EQ(m.phase, Phase::AwaitAct);

    // A finished match is never put back into the act.
    Match done = deployed();
    // A slot past the end of the order is what otherwise leads to AwaitAct, so this state shows
    // that the Finished phase takes precedence.
    done.slot = done.order.size();
    done.phase = Phase::Finished;
    done.ending = Ending::Points;
    done.advance_unavailable();
    EXPECT_EQ(done.phase, Phase::Finished);
}

TEST(CommandPhase, Orders) {
    Match m = deployed();
    ASSERT_EQ(m.active_team(), 1);
    const auto before_actions = m.actions.size();
    // Robot 3 steps from (1, 0) to (1, 1) at once, while its ability joins the queue of actions.
    // The order also marks the robot used and hands the slot to squad 0.
    ASSERT_TRUE(m.give_order(3, 1, 1, Ability::lane(Direction::South), std::nullopt));
    EXPECT_EQ(m.robots[3].position, (Pos{1, 1}));
    EXPECT_TRUE(m.used[3]);
    EXPECT_EQ(m.slot, 1u);
    EXPECT_EQ(m.actions.size(), before_actions + 1);
    EXPECT_EQ(m.active_team(), 0);
    EXPECT_FALSE(m.can_command(3));
    EXPECT_TRUE(m.will_act(Unit::robot(3)));
}

TEST(CommandPhase, NextOrderOnlyBetweenRounds) {
    Match m = deployed();
    EXPECT_EQ(m.next_order(), std::nullopt);
    m.phase = Phase::Upgrade;
    m.slot = m.order.size();
    // The preview is taken before next_round changes the round, and must then equal the order that
    // round really gets. Asking for it must therefore not alter the match.
    const auto preview = m.next_order();
    ASSERT_TRUE(preview);
    EXPECT_EQ(*preview, m.command_order(2));
    EXPECT_EQ(preview->size(), 6u);
    m.next_round();
    EXPECT_EQ(m.round, 2u);
    EXPECT_EQ(m.phase, Phase::Command);
    EXPECT_EQ(m.order, *preview);
}

TEST(CommandPhase, TheAreaMovesEverySoManyRounds) {
    Match m = deployed(2, Mode::AreaCapture);
    m.settings.area_move_rounds = 2;
    m.area = m.draw_area(1);
    ASSERT_EQ(m.round, 1u);
    std::vector<std::uint32_t> moved;
    for (int r = 0; r < 6; ++r) {
        const auto before = m.area;
        // next_round does nothing during the command phase, so the phase is forced to Upgrade
        // before each call.
        m.phase = Phase::Upgrade;
        m.next_round();
        if (m.area != before) moved.push_back(m.round);
        EXPECT_EQ(m.area->size, 3);
    }
    // Starting from round 1 with a move every 2 rounds, the area changes whenever round - 1 is a
    // multiple of 2. A move is noticed by comparing areas, so each new draw must also differ from
    // the area it replaces.
    EXPECT_EQ(moved, (std::vector<std::uint32_t>{3, 5, 7}));
}

TEST(CaptureArea, Draws) {
    Match m = fresh(2, Mode::AreaCapture);
    m.seed = 99;
    // A draw depends on the match and the number passed in, and drawing uses nothing up: the same
    // number gives the same area again.
    EXPECT_EQ(m.draw_area(4), m.draw_area(4));
    // Lava everywhere but the south-east corner: the area settles on good footing.
    m.tiles.assign(64, Tile{Tile::Lava});
    for (int y = 5; y < 8; ++y)
        for (int x = 5; x < 8; ++x) m.tiles[static_cast<std::size_t>(x + 8 * y)] = Tile{};
    for (std::uint32_t d = 1; d < 20; ++d) {
        const Area a = m.draw_area(d);
        // The good footing covers x and y from 5 to 7. An area of size 3 with its corner at 4
        // still has two of its three columns on it, so 4 is the lowest corner accepted.
        EXPECT_GE(a.corner.x, 4) << d;
        EXPECT_GE(a.corner.y, 4) << d;
    }
    // Clamped to the board; a board the area's size leaves it where it is.
    Match small = fresh();
    small.size = {5, 5};
    small.tiles.assign(25, Tile{});
    small.settings.area_size = 6;
    // A size of 6 is cut down to the board's 5, which leaves (0, 0) as the one possible corner.
    // Drawing again with that area in place has to return it unchanged, and a size of 0 is raised
    // to 1.
    EXPECT_EQ(small.draw_area(1), (Area{5, {0, 0}}));
    small.area = Area{5, {0, 0}};
    EXPECT_EQ(small.draw_area(2), (Area{5, {0, 0}}));
    small.settings.area_size = 0;
    EXPECT_EQ(small.draw_area(1).size, 1);
}

// Every refused command leaves the match exactly as it was.
TEST(Refusals, LeaveTheMatchUnchanged) {
    // Each case holds a whole match and a command to run on a copy of it. The command is a plain
    // function pointer, so the lambdas cannot capture anything and must spell out their arguments.
    struct Case {
        const char* what;
        Match state;
        bool (*command)(Match&);
    };
    Match upgrade_phase = deployed();
    upgrade_phase.phase = Phase::Upgrade;
    upgrade_phase.slot = upgrade_phase.order.size();
    upgrade_phase.energy = {1, 1};
    Match await = deployed();
    // Passing until refused uses up every slot and stops at AwaitAct.
    while (await.pass()) {
    }
    Match commanding = deployed();
    // Ample energy makes the phase the reason for the refusal, not the price.
    commanding.energy = {9, 9};
    Match terrain = fresh();
    // Three blocked tiles, one for each case: terrain at (2, 2), an item at (3, 3) and lava at (4,
    // 0), which is tile index 4.
    terrain.terrain.push_back({2, TerrainKind{TerrainKind::Boulder}, {2, 2}});
    terrain.items.push_back({ItemKind{ItemKind::Boots}, {3, 3}, std::nullopt});
    terrain.tiles[4] = Tile{Tile::Lava};

    // Cases are built so that one rule is broken at a time. For example, (3, 0) in the occupied
    // case is where robot 4 stands. The last case returns false itself because next_round has no
    // result to check, so there the comparison of matches is the real test.
    const Case cases[] = {
        {"place a robot of the other squad", fresh(), [](Match& m) { return m.place(0, 1, 7); }},
        {"place off the board", fresh(), [](Match& m) { return m.place(3, 8, 0); }},
        {"place past the robots", fresh(), [](Match& m) { return m.place(6, 1, 0); }},
        {"place on terrain", terrain, [](Match& m) { return m.place(3, 2, 2); }},
        {"place on an item", terrain, [](Match& m) { return m.place(3, 3, 3); }},
        {"place on lava", terrain, [](Match& m) { return m.place(3, 4, 0); }},
        {"place a robot already placed", deployed(), [](Match& m) { return m.place(3, 5, 5); }},
        {"place while awaiting the act", await, [](Match& m) { return m.place(3, 5, 5); }},
        {"redeploy before due", waiting(2), [](Match& m) { return m.place(3, 4, 0); }},
        {"redeploy onto an occupied tile", waiting(1), [](Match& m) { return m.place(3, 3, 0); }},
        {"pass during deployment", fresh(), [](Match& m) { return m.pass(); }},
        {"pass while a redeploy is pending", waiting(1), [](Match& m) { return m.pass(); }},
        {"command while a redeploy is pending", waiting(1),
         [](Match& m) { return m.give_order(4, 3, 1, Ability::lane(Direction::South), std::nullopt); }},
        {"order the other squad's robot", deployed(),
         [](Match& m) { return m.give_order(0, 1, 6, Ability::lane(Direction::North), std::nullopt); }},
        {"order out of reach", deployed(),
         [](Match& m) { return m.give_order(3, 1, 7, Ability::lane(Direction::North), std::nullopt); }},
        {"order while awaiting the act", await,
         [](Match& m) { return m.give_order(3, 1, 1, Ability::lane(Direction::North), std::nullopt); }},
        {"upgrade during the command phase", commanding, [](Match& m) { return m.upgrade(0, 0); }},
        {"undo without purchases", upgrade_phase, [](Match& m) { return m.undo_upgrade(0); }},
        {"next round during the command phase", commanding, [](Match& m) { m.next_round(); return false; }},
    };
    for (const auto& c : cases) {
        Match m = c.state;
        EXPECT_FALSE(c.command(m)) << c.what;
        EXPECT_EQ(m, c.state) << c.what;
    }
}

TEST(Upgrades, Purchases) {
    struct Case {
        const char* what;
        Kind kind;
        // One bit per owned node: 1u << 2 means node 2 is owned.
        std::uint32_t owned;
        std::uint32_t energy;
        std::size_t node;
        bool bought;
    };
    // Node 4 costs 2 and needs an earlier node, so it is tried with just enough energy, with one
    // too little, and with plenty but no prerequisite. Node 12 can be bought with node 9 alone but
    // not once node 11 is owned. The refusals that are not about price carry 9 energy so that cost
    // cannot explain them.
    const Case cases[] = {
        {"affordable", Kind::Punch, 0, 1, 0, true},
        {"exactly affordable, cost 2", Kind::Punch, 1u << 0, 2, 4, true},
        {"one energy short", Kind::Punch, 1u << 0, 1, 4, false},
        {"missing prerequisite", Kind::Punch, 0, 9, 4, false},
        {"either prerequisite", Kind::Punch, 1u << 2, 9, 6, true},
        {"excluded by its twin", Kind::Punch, (1u << 8) | (1u << 11), 9, 12, false},
        {"twin unlocked and free", Kind::Punch, (1u << 9), 9, 12, true},
        {"already owned", Kind::Punch, 1u << 0, 9, 0, false},
        {"past the tree", Kind::Air, 0, 9, 11, false},
    };
    for (const auto& c : cases) {
        Match m = deployed();
        m.phase = Phase::Upgrade;
        // The kind is swapped on robot 0 so that one squad can try different trees; node 11 exists
        // for Punch but not for Air.
        m.robots[0].kind = c.kind;
        m.robots[0].upgrades = c.owned;
        m.energy = {c.energy, 5};
        // The copy is taken after the setup, so a refused purchase can be compared with the exact
        // state it started from.
        const Match before = m;
        EXPECT_EQ(m.upgrade(0, c.node), c.bought) << c.what;
        if (c.bought) {
            EXPECT_EQ(m.energy[0], c.energy - node(c.kind, c.node).cost) << c.what;
            EXPECT_TRUE(m.robots[0].owns(c.node)) << c.what;
            EXPECT_EQ(m.last_purchase(0), (Purchase{0, c.node})) << c.what;
        } else {
            EXPECT_EQ(m, before) << c.what;
        }
    }
}

TEST(Upgrades, HealthNodesAndUndo) {
    Match m = deployed();
    m.phase = Phase::Upgrade;
    m.energy = {5, 5};
    // Full health: maximum and health rise together, and fall together on undo.
    ASSERT_TRUE(m.upgrade(0, 0));
    // Node 0 lifts a Punch from 3 to 4 maximum health. Undoing it takes the point back, clears the
    // node and refunds the energy in full.
    EXPECT_EQ(m.robots[0].hp, 4);
    EXPECT_EQ(m.robots[0].max_health(), 4);
    ASSERT_TRUE(m.undo_upgrade(0));
    EXPECT_EQ(m.robots[0].hp, 3);
    EXPECT_EQ(m.robots[0].upgrades, 0u);
    EXPECT_EQ(m.energy[0], 5u);
    // Damaged: the value is added, capped by the new maximum.
    m.robots[0].hp = 1;
    ASSERT_TRUE(m.upgrade(0, 0));
    // Health goes from 1 to 1 + 1 = 2, below the new maximum of 4: the node adds its value and
    // does not heal the robot fully.
    EXPECT_EQ(m.robots[0].hp, 2);
    // A waiting robot cannot be upgraded.
    m.robots[1].position.reset();
    EXPECT_FALSE(m.can_upgrade(1, 0));
    // An index past the robots is answered with a refusal, so callers may ask without checking it.
    EXPECT_FALSE(m.can_upgrade(99, 0));
}

TEST(Upgrades, EachSquadUndoesItsOwnNewest) {
    Match m = deployed();
    m.phase = Phase::Upgrade;
    m.energy = {9, 9};
    ASSERT_TRUE(m.upgrade(0, 1));
    ASSERT_TRUE(m.upgrade(3, 1));
    ASSERT_TRUE(m.upgrade(0, 2));
    ASSERT_TRUE(m.upgrade(4, 0));
    EXPECT_EQ(m.last_purchase(0), (Purchase{0, 2}));
    ASSERT_TRUE(m.undo_upgrade(0));
    // Purchases of both squads share one list in the order they were made. The undo searches it
    // for the squad's own newest entry, here the third of four, and removes it from the middle
    // while the rest keep their order.
    EXPECT_EQ(m.purchases, (std::vector<Purchase>{{0, 1}, {3, 1}, {4, 0}}));
    ASSERT_TRUE(m.undo_upgrade(0));
    EXPECT_EQ(m.purchases, (std::vector<Purchase>{{3, 1}, {4, 0}}));
    EXPECT_FALSE(m.undo_upgrade(0));
    EXPECT_EQ(m.energy[0], 9u);
    EXPECT_EQ(m.last_purchase(1), (Purchase{4, 0}));
    m.phase = Phase::Command;
    // Purchases can be seen and undone during the upgrade phase alone; once the phase changes,
    // even an entry still in the list is no longer offered.
    EXPECT_EQ(m.last_purchase(1), std::nullopt);
    EXPECT_FALSE(m.undo_upgrade(1));
}

TEST(CreaturePlans, OneStreamPerRound) {
    Match m = deployed();
    // Slimes in the open: four equal directions, so the draw alone decides.
    Creature slime{.hp = 2, .kind = CreatureKind::Slime, .position = Pos{3, 3}};
    Creature frozen = slime;
    frozen.position = Pos{5, 3};
    frozen.debuff = Debuff::Frozen;
    Creature other = slime;
    other.position = Pos{3, 5};
    Creature shardback{.hp = 3, .kind = CreatureKind::Shardback, .position = Pos{6, 5}};
    Creature gone{.hp = 0, .kind = CreatureKind::Slime, .position = Pos{6, 3}};
    // With every robot off the board nothing draws the slimes in any direction. A respawn in round
    // 9 keeps the robots in the match without making a redeployment due.
    for (Bot& b : m.robots) b.position.reset(), b.hp = 0, b.respawn_round = 9;
    // The order matters: the two slimes able to act sit at indices 0 and 4, with the frozen,
    // destroyed and Shardback creatures between them.
    m.creatures = {slime, frozen, gone, shardback, other};
    m.phase = Phase::Upgrade;
    m.next_round();

    // The stream is rebuilt from the seed and the round, so it must be made after next_round has
    // raised the round to 2.
    SplitMix64 draws = creature_plan_stream(m.seed, m.round);
    const auto first = kDirections[draws.below(4)];
    // Creatures draw in list order, and those that plan nothing consume no draw. Creature 4
    // therefore gets the second value; if the skipped ones drew too, it would get a later one.
    const auto second = kDirections[draws.below(4)];
    ASSERT_EQ(m.actions.size(), 2u);
    EXPECT_EQ(m.actions[0], (QueuedAction{Unit::creature(0), Ability::lane(first), std::nullopt}));
    EXPECT_EQ(m.actions[1], (QueuedAction{Unit::creature(4), Ability::lane(second), std::nullopt}));
}

TEST(CreaturePlans, Ranks) {
    struct Case {
        const char* what;
        Creature creature;
        void (*setup)(Match&);
        Direction expected;
    };
    // In the first case the boulder is 2 tiles east and the robot 3 tiles south, so a robot
    // outranks nearer terrain. In the third the robot at (7, 7) is equally far along both axes,
    // which leaves the water to the east to decide. On the 1 x 1 board every direction leaves the
    // board and the result is north.
    const Case cases[] = {
        {"robots first", {.hp = 3, .kind = CreatureKind::RockGolem, .position = Pos{3, 3}},
         [](Match& m) { m.robots[0].position = Pos{3, 6}; m.terrain.push_back({2, {TerrainKind::Boulder}, {5, 3}}); },
         Direction::South},
        {"nearest robot breaks ties", {.hp = 3, .kind = CreatureKind::RockGolem, .position = Pos{3, 3}},
         [](Match& m) { m.robots[0].position = Pos{7, 3}; },
         Direction::East},
        {"slime shuns water", {.hp = 2, .kind = CreatureKind::Slime, .position = Pos{0, 0}},
         [](Match& m) { m.tiles[1] = Tile{Tile::Water}; m.robots[0].position = Pos{7, 7}; }, Direction::South},
        {"no lanes aim north", {.hp = 2, .kind = CreatureKind::Slime, .position = Pos{0, 0}},
         [](Match& m) { m.size = {1, 1}; m.tiles = {Tile{}}; }, Direction::North},
        {"cinder crab pushes into lava", {.hp = 3, .kind = CreatureKind::CinderCrab, .position = Pos{3, 3}},
         [](Match& m) {
             m.robots[0].position = Pos{3, 2};  // north; clockwise beside it is (4, 2)
             m.robots[1].position = Pos{4, 3};  // east, nearer nothing special
             // This is tile (4, 2). Both robots stand one tile from the crab, so distance cannot
             // settle the choice between north and east, and the lava beside the northern robot
             // does.
             m.tiles[4 + 8 * 2] = Tile{Tile::Lava};
         },
         Direction::North},
    };
    for (const auto& c : cases) {
        Match m = deployed();
        // The robots are cleared before the setup runs, since doing it afterwards would wipe the
        // positions the setup gives. Robots 0 and 1 get their health back so that a setup need
        // only place them.
        for (Bot& b : m.robots) b.position.reset(), b.hp = 0, b.respawn_round = 9;
        m.robots[0].hp = 3;
        m.robots[1].hp = 3;
        c.setup(m);
        m.creatures = {c.creature};
        m.phase = Phase::Upgrade;
        m.next_round();
        ASSERT_EQ(m.actions.size(), 1u) << c.what;
        EXPECT_EQ(m.actions[0].ability, Ability::lane(c.expected)) << c.what;
    }
}

}  // namespace
}  // namespace zorv_rules::rules
