// Orders from the match screen: what each action does, refusals that leave the State as it was,
// undo, and the commands an online match queues instead of changing its match.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "match_fixture.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "zorv_game/screen/match/orders.hpp"

namespace zorv_game::screen {
namespace {

using rules::Ability;
using rules::Direction;
using rules::Kind;
using rules::Phase;
using rules::Pos;
using testing::deployed;
using testing::first_free;
using testing::showing;

// Guards the other tests' starting point: they give orders at once, and the undo test relies on
// slot 0 having nothing before it.
TEST(Orders, DeployedFixtureIsInCommand) {
    const rules::Match m = deployed();
    ASSERT_EQ(m.phase, Phase::Command);
    ASSERT_EQ(m.slot, 0u);
}

TEST(Orders, DirectionPressedTwiceAimsThenClears) {
    State s = showing(deployed());
    const std::size_t r = first_free(s.match);
    // The kind is fixed so the result does not depend on which robot the fixture happens to offer
    // first.
    s.match.robots[r].kind = Kind::Cannon;
    apply_action(s, Action::Bot(r));
    ASSERT_EQ(s.selected, r);
    apply_action(s, Action::SetMode(OrderMode::Attack));
    ASSERT_TRUE(s.attack_mode);
    apply_action(s, Action::Direction(Direction::North));
    EXPECT_EQ(s.aim_direction, Direction::North);
    // Pressing the direction already aimed at takes the aim back, while attack mode is left for
    // the player to aim again.
    apply_action(s, Action::Direction(Direction::North));
    EXPECT_FALSE(s.aim_direction);
}

// Refused orders come first and must leave both the match and the undo history untouched. An
// accepted order then stores exactly one copy.
TEST(Orders, LocalOrderKeepsAnUndoCopyAndUndoRestoresIt) {
    State s = showing(deployed());
    const rules::Match before = s.match;
    apply_action(s, Action::Undo());  // slot 0: nothing to take back
    EXPECT_EQ(s.match, before);

    const std::size_t r = first_free(s.match);
    apply_action(s, Action::Bot(r));
    apply_action(s, Action::MoveOnly());  // no move chosen: refused
    EXPECT_EQ(s.match, before);
    s.destination = Pos{99, 99};  // a cell the rules refuse
    apply_action(s, Action::MoveOnly());
    EXPECT_EQ(s.match, before);
    EXPECT_TRUE(s.undo_history.empty());

    // Staying on its own cell is a destination the rules accept, so this order goes through
    // without an ability or a follow-up.
    s.destination = s.match.robots[r].position;
    ASSERT_TRUE(commit_order(s, std::nullopt, std::nullopt));
    EXPECT_NE(s.match, before);
    ASSERT_EQ(s.undo_history.size(), 1u);
    EXPECT_FALSE(s.selected);
    // Undo is tried only when the next slot has the same entry in the order as slot 0, that is,
    // when the turn has not passed to another side.
    if (s.match.slot < s.match.order.size() && s.match.order[s.match.slot] == s.match.order[0]) {
        apply_action(s, Action::Undo());
        EXPECT_EQ(s.match, before);
        EXPECT_EQ(s.selected, r);  // the robot whose order was taken back
    }
}

TEST(Orders, ARobotThatActsTwiceKeepsItsFirstAbility) {
    State s = showing(deployed());
    const std::size_t r = first_free(s.match);
    s.match.robots[r].kind = Kind::Swap;
    s.match.robots[r].upgrades = 1u << 11;  // double action
    ASSERT_TRUE(s.match.robots[r].acts_twice());
    apply_action(s, Action::Bot(r));
    apply_action(s, Action::SetMode(OrderMode::Attack));
    Direction d = Direction::North;
    // Looks for a lane the rules allow from the chosen cell. The last one that fits wins, and
    // North remains if none does.
    for (const Direction c : rules::kDirections)
        if (s.match.can_aim(r, s.destination->x, s.destination->y, Ability::lane(c))) d = c;
    apply_action(s, Action::Direction(d));
    // Queue stores the first ability without giving the order. The robot stays selected in attack
    // mode and the aim is cleared, ready for the second ability.
    apply_action(s, Action::Queue());
    EXPECT_EQ(s.first_ability, Ability::lane(d));
    EXPECT_EQ(s.selected, r);
    EXPECT_TRUE(s.attack_mode);
    EXPECT_FALSE(s.aim_direction);
    const rules::Match before = s.match;
    // Gives the order with the stored ability alone, so the command has an action and an empty
    // follow-up. Until this point the match had not changed.
    apply_action(s, Action::GiveFirst());
    EXPECT_NE(s.match, before);
    EXPECT_FALSE(s.selected);
    ASSERT_TRUE(s.match.commands.at(0));
    EXPECT_EQ(s.match.commands[0]->action, Ability::lane(d));
    EXPECT_FALSE(s.match.commands[0]->follow_up);
    EXPECT_TRUE(s.order_timer);
}

TEST(Orders, AttackModeRefusedWhereTheRobotWouldCarryThePayload) {
    State s = showing(deployed());
    const std::size_t r = first_free(s.match);
    apply_action(s, Action::Bot(r));
    s.match.mode = rules::Mode::Payload;
    // Selecting the robot has already set its destination, so the payload lies on the very cell
    // where it would stand.
    s.match.items.push_back({rules::ItemKind{rules::ItemKind::Payload}, *s.destination});
    apply_action(s, Action::SetMode(OrderMode::Attack));
    EXPECT_FALSE(s.attack_mode);
    // The mode is still Payload after this, so it is the item on the cell, not the mode, that
    // caused the refusal.
    s.match.items.clear();
    apply_action(s, Action::SetMode(OrderMode::Attack));
    EXPECT_TRUE(s.attack_mode);
}

// Replay needs a round after the first and slot 0. The two refusals each break one of these
// conditions before the accepted call meets both.
TEST(Orders, ReplayOnlyAtTheStartOfALaterRound) {
    State s = showing(deployed());
    s.round_start = s.match;
    const State before = s;
    apply_action(s, Action::Replay());  // round 1
    EXPECT_EQ(s, before);
    s.match.round = 2;
    s.match.slot = 1;  // after the round's first order
    apply_action(s, Action::Replay());
    EXPECT_FALSE(s.restore);
    s.match.slot = 0;
    // A phase different from the live match's makes it visible that replay sets Resolving itself
    // and does not keep the phase of the stored round.
    s.round_start->phase = Phase::AwaitAct;
    const rules::Match live = s.match;
    apply_action(s, Action::Replay());
    // The live match is set aside in restore while the stored round plays from its first
    // resolution step, with half a second on the step timer.
    EXPECT_EQ(s.restore, live);
    EXPECT_EQ(s.match.phase, Phase::Resolving);
    EXPECT_EQ(s.match.resolution, 0u);
    EXPECT_EQ(s.step_timer, engine::Timer::from_seconds(0.5f, engine::TimerMode::Once));
}

TEST(Orders, OnlineOrdersAreQueuedAndTheMatchWaitsForTheServer) {
    State s = showing(deployed());
    s.online = online::OnlineMatch{};
    s.online->version = 7;
    const rules::Match before = s.match;
    const std::size_t r = first_free(s.match);
    s.select(r);
    const Pos at = *s.destination;
    const auto first = std::optional{Ability::repair()};
    // Whether this robot can repair from its cell depends on the fixture, so the test asks the
    // rules and expects commit_order to give the same answer.
    const bool accepted = s.match.can_aim(r, at.x, at.y, *first);
    EXPECT_EQ(commit_order(s, first, std::nullopt), accepted);
    if (accepted) {
        ASSERT_EQ(s.online->pending.size(), 1u);
        EXPECT_EQ(s.online->pending[0], online::MatchJob::order(r, at.x, at.y, first, std::nullopt));
    }
    // The queued order would block the next one, so it is removed and the robot selected afresh
    // before the order without an ability.
    s.online->pending.clear();
    s.select(r);
    ASSERT_TRUE(commit_order(s, std::nullopt, std::nullopt));
    EXPECT_EQ(s.online->pending.back(), online::MatchJob::order(r, at.x, at.y, std::nullopt, std::nullopt));
    // Online, the order exists only as a queued job. The match stays as it was until the server
    // answers, and so there is no local copy to undo.
    EXPECT_EQ(s.match, before);
    EXPECT_TRUE(s.undo_history.empty());
    EXPECT_FALSE(s.player_turn());  // an order waits for the server's answer

    // Ready: once, with the version only for the act.
    s.online->pending.clear();
    s.match.phase = Phase::AwaitAct;
    s.ready();
    // The second call finds the same job waiting in pending and adds nothing. The version queued
    // is 7, the one set on the online match above.
    s.ready();
    ASSERT_EQ(s.online->pending.size(), 1u);
    EXPECT_EQ(s.online->pending[0], online::MatchJob::ready(7));
    s.online->pending.clear();
    // Two more reasons to queue nothing follow: a ready already sent and unanswered, and then the
    // player's own id in the ready list.
    s.online->sent = online::MatchJob::ready(7);
    s.ready();
    EXPECT_TRUE(s.online->pending.empty());
    s.online->sent.reset();
    s.online->me = "me";
    s.online->ready = {"me"};
    s.ready();
    EXPECT_TRUE(s.online->pending.empty());
    s.online->ready.clear();
    // In the upgrade phase the job carries no version, unlike the 7 sent while awaiting the act.
    s.match.phase = Phase::Upgrade;
    s.ready();
    EXPECT_EQ(s.online->pending, (std::vector{online::MatchJob::ready(std::nullopt)}));
}

TEST(Orders, OnlinePurchasesAreQueuedWithTheNodeId) {
    State s = showing(deployed());
    s.match.phase = Phase::Upgrade;
    s.match.energy = {50, 50};
    s.online = online::OnlineMatch{};
    // The flags go by squad: squad 1 is remote, so its purchases belong to another player, while
    // squad 0 may buy here.
    s.online->remote = {false, true, false, false, false, false};
    // Finds the first node that robot 0 can buy with the 50 energy given above. The job names that
    // node by its id, not by this index.
    std::size_t node = 0;
    while (!s.match.can_upgrade(0, node)) ++node;
    const rules::Match before = s.match;
    apply_action(s, Action::BuyUpgrade(0, node));
    ASSERT_EQ(s.online->pending.size(), 1u);
    EXPECT_EQ(s.online->pending[0],
              online::MatchJob::upgrade_node(0, std::string(rules::node(s.match.robots[0].kind, node).id)));
    EXPECT_EQ(s.match, before);
    apply_action(s, Action::BuyUpgrade(0, node));  // a purchase waits for the server's answer
    EXPECT_EQ(s.online->pending.size(), 1u);
    apply_action(s, Action::BuyUpgrade(3, 0));  // squad 1 is played elsewhere
    EXPECT_EQ(s.online->pending.size(), 1u);

    // Taking a purchase back: the server is asked for the squad's.
    s.online->pending.clear();
    // Applies the purchase to the match directly, as if the server had confirmed it, so there is
    // something to take back.
    ASSERT_TRUE(s.match.upgrade(0, node));
    s.confirmed_purchase = ConfirmedPurchase{0, node, 1.0f};
    // The job names the squad and not the node. The confirmed purchase is cleared at once and
    // robot 0 is the one shown for upgrades.
    apply_action(s, Action::UndoUpgrade());
    EXPECT_EQ(s.online->pending, (std::vector{online::MatchJob::undo_team(0)}));
    EXPECT_FALSE(s.confirmed_purchase);
    EXPECT_EQ(s.upgrade_bot, 0u);
}

TEST(Orders, MenuActionsAndHigherDiscriminantsAreIgnored) {
    State s = showing(deployed());
    // A full copy of the State is compared, so a change to any field that takes part in its
    // equality would fail the test, not just one to the match.
    const State before = s;
    for (const Action a : {Action::Quit(), Action::ExitToMenu(), Action::ConfirmSurrender(), Action::SetMusic(3),
                           Action::NudgeSlider(ActionVariant::SetRows, 1), Action::Hangar()})
        apply_action(s, a);
    EXPECT_EQ(s, before);
    apply_action(s, Action::ToggleMenu());
    EXPECT_TRUE(s.menu_open);
    // The match has no online record, which makes it local, so the question about surrendering is
    // not raised.
    apply_action(s, Action::Surrender());  // a local match cannot be surrendered
    EXPECT_FALSE(s.surrender_asked);
}

// Each refusal text on one small board.
TEST(Orders, PlacementRefusals) {
    State s;
    // Flag bases split the board into territories.
    s.match = rules::Match::with_mode(rules::Match::make(), rules::Mode::CaptureTheFlag);
    // Picks a kind to place. Without one the refusal about choosing a bot would hide the others,
    // as the last check shows: {0, 0} is lava, yet that text comes first.
    s.default_kind();
    ASSERT_TRUE(s.deploy_kind);
    const auto at = [&](Pos p) { return placement_refusal(s, p.x, p.y); };
    // The first indexes run along the top row, so tiles 0, 1 and 2 are the cells {0, 0}, {1, 0}
    // and {2, 0} checked below.
    s.match.tiles[0] = rules::Tile{rules::Tile::Lava};
    s.match.tiles[1] = rules::Tile{rules::Tile::Water};
    s.match.tiles[2] = rules::Tile::flag_base(0);
    s.match.items.push_back({rules::ItemKind{rules::ItemKind::Boots}, {3, 0}});
    EXPECT_EQ(at({0, 0}), "No robot deploys in lava. Pick a lit tile.");
    EXPECT_EQ(at({1, 0}), "No robot deploys in water. Pick a lit tile.");
    EXPECT_EQ(at({3, 0}), "No robot deploys onto an item. Pick a lit tile.");
    EXPECT_EQ(at({1, 1}), "Terrain blocks that tile. Pick a lit tile.");  // a corner boulder
    EXPECT_EQ(at({2, 0}), "No robot deploys on a flag base. Pick a lit tile.");
    // The value -1 means not found. The scan keeps the last bare ground cell on each side of the
    // territory border, skipping terrain and items so that their refusals cannot answer first.
    Pos inside{-1, -1}, outside{-1, -1};
    for (std::int8_t y = 0; y < 8; ++y)
        for (std::int8_t x = 0; x < 8; ++x) {
            if (s.match.tile(x, y).variant != rules::Tile::Ground || s.match.terrain_at(x, y) || s.match.item_at(x, y))
                continue;
            (s.match.in_territory(s.match.active_team(), x, y) ? inside : outside) = Pos{x, y};
        }
    ASSERT_NE(inside.x, -1);
    ASSERT_NE(outside.x, -1);
    // This cell has none of the causes above, and its text is the one about distance to an enemy
    // robot. The function words a refusal; it is given the cell, not asked whether the cell is
    // legal.
    EXPECT_EQ(at(inside), "Too close to an enemy robot. Keep a tile between them.");
    EXPECT_EQ(at(outside), "Deploy nearer your own flag base than any other. Pick a lit tile.");
    s.deploy_kind.reset();
    EXPECT_EQ(at({0, 0}), "Choose a bot to place from your squad first.");
}

TEST(Orders, RedeployNoticeWhenAnotherRobotIsClicked) {
    State s = showing(deployed());
    const rules::Team squad = s.match.active_team();
    std::optional<std::size_t> fallen, standing;
    // The squad's first robot becomes the fallen one. Each later robot overwrites standing, so the
    // last of the squad is the one clicked.
    for (std::size_t i = 0; i < s.match.robots.size(); ++i)
        if (s.match.robots[i].team == squad) (fallen ? standing : fallen) = i;
    rules::Bot& bot = s.match.robots[*fallen];
    // No hit points, no position and a return due this round together make must_redeploy true, and
    // until that robot is placed no other can be selected.
    bot.hp = 0;
    bot.position.reset();
    bot.respawn_round = s.match.round;
    ASSERT_TRUE(s.match.must_redeploy());
    apply_action(s, Action::Bot(*standing));
    EXPECT_EQ(s.notice, REDEPLOY_FIRST);
    EXPECT_FALSE(s.selected);
}

TEST(Names, NumberedWithinASquadAndFallenLabels) {
    rules::Match m = rules::Match::with_terrain(rules::Map::EvergreenForest, 8, 8, {}, 2);
    m.robots[0].kind = m.robots[2].kind = m.robots[3].kind = Kind::Laser;
    m.robots[1].kind = Kind::Punch;
    // A number appears only where a squad has several robots of one kind, counted within the
    // squad: lasers 0 and 2 become 1 and 2, and the single punch robot has none.
    EXPECT_EQ(robot_name(m, 0), "LASER BOT 1");
    EXPECT_EQ(robot_name(m, 2), "LASER BOT 2");
    EXPECT_EQ(robot_name(m, 1), "PUNCH BOT");
    EXPECT_EQ(robot_name(m, 3), "LASER BOT");  // alone in its squad
    // Creatures follow the same rule: two lurkers are numbered past the yeti between them, and the
    // yeti stands without a number.
    m.creatures = {{.kind = rules::CreatureKind::Lurker}, {.kind = rules::CreatureKind::Yeti}, {.kind = rules::CreatureKind::Lurker}};
    EXPECT_EQ(creature_name(m, 2), "RIFT LURKER 2");
    EXPECT_EQ(creature_name(m, 1), "YETI");
    const rules::Piece pieces[] = {rules::Piece::robot(1), rules::Piece::creature(0),
                                   rules::Piece::terrain_piece(rules::TerrainKind::tower(1), {0, 0})};
    EXPECT_EQ(piece_names(pieces, m), (std::vector<std::string>{"PUNCH BOT", "RIFT LURKER 1", "TOWER"}));

    m.robots[0].hp = 0;
    m.robots[0].respawn_round = m.round + 2;
    EXPECT_EQ(fallen_status(m, 0).first, fmt::format("BACK IN {}", *m.respawn_in(0)));
    // The return round is still set, but a finished match has no later round to come back in, so
    // the label changes.
    m.phase = Phase::Finished;
    EXPECT_EQ(fallen_status(m, 0).first, "DESTROYED");
}

}  // namespace
}  // namespace zorv_game::screen
