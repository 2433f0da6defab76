// The tutorial coach over the real script: the cards and hints step by step, the gate on the
// State's moves, and the Coach resource's change marks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/app.hpp"
#include "match_fixture.hpp"
#include "zorv_game/screen/board/click.hpp"
#include "zorv_game/screen/match/orders.hpp"
#include "zorv_game/screen/tutorial/coach.hpp"
#include "zorv_game/screen/tutorial/gate.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/tutorial.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::tutorial {
namespace {

namespace script = zorv_rules::tutorial;
namespace ai = zorv_rules::ai;
using rules::Pos;

// The tutorial's opening match as the player sees it, with the tutorial flag on. Tests that need a
// later step apply the script's steps straight to the match inside, which bypasses the gate and
// the hints.
State tutorial_state() {
    State s = testing::showing(script::start());
    s.tutorial = true;
    s.default_kind();
    return s;
}

std::size_t position(const State& s) {
    // While a round resolves, the live match is partway through its events, so progress is
    // measured on the copy kept from the round's start. A match that is not on the script reads as
    // 99.
    const rules::Match& m = s.match.phase == rules::Phase::Resolving && s.round_start ? *s.round_start : s.match;
    return script::progress(m).value_or(99);
}

// The trainer's step as the server would send it.
zorv_server_api::MatchCommand command_of(const script::Step& step) {
    zorv_server_api::MatchCommand c;
    // The step's action is a variant, and each branch fills only the fields its command kind uses.
    // The final branch turns everything else into an act, which is also how play_through finishes
    // a resolution.
    if (const auto* place = std::get_if<ai::Place>(&step.action)) {
        c.kind = "place";
        c.robot = static_cast<std::int32_t>(place->robot);
        c.position = zorv_server_api::Position{place->x, place->y};
    } else if (const auto* order = std::get_if<ai::Order>(&step.action)) {
        c.kind = "order";
        c.robot = static_cast<std::int32_t>(order->robot);
        c.position = zorv_server_api::Position{order->x, order->y};
        // The attack is optional: a plain move leaves direction, distance, target and repair
        // unset. The first action is spread over the command's own fields, while a follow-up
        // travels as one nested value.
        if (order->action) {
            const auto keys = zorv_rules::wire::action(*order->action);
            c.direction = keys.direction, c.distance = keys.distance, c.target = keys.target, c.repair = keys.repair;
        }
        if (order->follow_up) c.followUp = zorv_rules::wire::action(*order->follow_up);
    } else if (std::holds_alternative<ai::Pass>(step.action)) {
        c.kind = "pass";
    } else {
        c.kind = "act";
    }
    return c;
}

// Turns the control a hint points at into the action that using it would send. The first payload
// is a kind or a robot, depending on the variant, and the second is the node of a purchase.
Action action_of(const Control& c) {
    switch (c.variant) {
        case Control::Kind: return Action::Kind(static_cast<rules::Kind>(c.first));
        case Control::Skip: return Action::Skip();
        case Control::Ready: return Action::Ready();
        case Control::ToggleUpgrades: return Action::ToggleUpgrades();
        case Control::UpgradeBot: return Action::UpgradeBot(c.first);
        case Control::BuyUpgrade: return Action::BuyUpgrade(c.first, c.second);
    }
    // Reached only when the variant holds none of the listed values, since each case returns.
    return Action::Cancel();
}

// One card seen on the way: the position it was seen at and what it said.
struct Seen {
    std::size_t position = 0;
    std::string title, line;
    // Empty when the card has no hint, in which case the line is empty too.
    std::optional<Target> target;
};

// Plays the whole script: the trainer's steps through the server's commands, the player's by
// doing what each hint says, through the State. Every card on the way is kept.
std::vector<Seen> play_through(State& s) {
    std::vector<Seen> seen;
    // One cache serves the whole walk, so every card is worked out with what the earlier calls
    // left in it.
    Measured cache;
    // Records what the coach shows now and returns the card. Having no card is recorded too, with
    // an empty title, and the final row of the expected table relies on that.
    const auto look = [&] {
        const auto card = coach_card(s, cache);
        Seen c{position(s), card ? std::string(card->title) : std::string{}, {}, {}};
        if (card && card->hint) c.line = card->hint->line, c.target = card->hint->target;
        seen.push_back(c);
        return card;
    };
    // The cap of 200 rounds ends the walk if a hint is followed but the script doesn't move on.
    // Several rounds can pass at one position, because one step may need several clicks.
    for (int guard = 0; guard < 200 && position(s) < script::kSteps; ++guard) {
        const auto card = look();
        if (s.match.phase == rules::Phase::Resolving) {
            // The resolution the player started, finished as the server's act would.
            s.match = *s.round_start;
            s.round_start.reset();
            s.clear_staged();
            EXPECT_TRUE(zorv_rules::replay::apply_command(s.match, command_of(script::Step{script::Act{}})));
            continue;
        }
        // No hint means that the trainer is to move. The player is team 0, so finding that team
        // active here means that the coach left the player without guidance.
        if (!card || !card->hint) {
            const auto step = script::next(s.match);
            EXPECT_TRUE(step);
            EXPECT_NE(s.match.active_team(), 0) << "a player's step without a hint at " << position(s);
            EXPECT_TRUE(zorv_rules::replay::apply_command(s.match, command_of(*step))) << position(s);
            continue;
        }
        // A target is either a control or a tile. Both go through the screen's own input
        // functions, so the gate and the staging of moves are exercised as well.
        if (const auto* control = std::get_if<Control>(&card->hint->target))
            apply_action(s, action_of(*control));
        else
            click_board(s, static_cast<std::int8_t>(std::get<Tile>(card->hint->target).x),
                        static_cast<std::int8_t>(std::get<Tile>(card->hint->target).y));
    }
    // The loop ends before looking at the finished script, so this last look records that no card
    // is left there.
    look();
    return seen;
}

// All four fields must agree in one and the same card. The order in which the cards came is not
// checked.
bool saw(const std::vector<Seen>& seen, std::size_t at, std::string_view title, std::string_view line,
         std::optional<Target> target) {
    for (const Seen& c : seen)
        if (c.position == at && c.title == title && c.line == line && c.target == target) return true;
    return false;
}

// The walk itself proves that following the hints finishes the script; the table then checks the
// wording at chosen positions.
TEST(Coach, ThePlayerFollowsTheHintsThroughTheWholeScript) {
    State s = tutorial_state();
    const auto seen = play_through(s);
    EXPECT_EQ(position(s), script::kSteps);
    struct Row {
        std::size_t at;
        std::string_view title, line;
        std::optional<Target> target;
    };
    // The position stays the same until a move is complete, so one step can have several rows. At
    // step 1 the first click on (5, 5) picks the tile and the second places the robot. At step 3
    // the robot's card comes before the tile.
    const Row kRows[] = {
        {0, "WELCOME, COMMANDER", "", std::nullopt},
        {2, "THE TRAINER PLACES A ROBOT", "", std::nullopt},
        {4, "THE TRAINER PLACES A ROBOT", "", std::nullopt},
        {1, "PLACE YOUR PUNCH BOT", "Click the lit tile.", Tile{5, 5}},
        {1, "PLACE YOUR PUNCH BOT", "Click it again to place it.", Tile{5, 5}},
        {3, "PLACE YOUR NEXT ROBOT", "Click its card.", Control::kind(rules::Kind::Cannon)},
        {3, "PLACE YOUR NEXT ROBOT", "Click the lit tile.", Tile{0, 1}},
        {7, "MOVE, THEN ATTACK", "Click your Cannon Bot.", Tile{0, 1}},
        {7, "MOVE, THEN ATTACK", "Click the lit tile to move there.", Tile{0, 0}},
        {12, "READY TO ACT", "Click Ready.", Control::ready()},
        {12, "THE ACTIONS PLAY", "", std::nullopt},
        {13, "UPGRADE", "Click Upgrade.", Control::toggle_upgrades()},
        {13, "UPGRADE", "Click the Cannon Bot tab.", Control::upgrade_bot(1)},
        {13, "UPGRADE", "Click +1 DAMAGE to buy it.", Control::buy_upgrade(1, 0)},
        {14, "ON TO ROUND 2", "Click Ready.", Control::ready()},
        {15, "SAVE THE CANNON BOT", "Click Pass.", Control::skip()},
        {script::kSteps, "", "", std::nullopt},  // past the script: no card
    };
    for (const Row& r : kRows) EXPECT_TRUE(saw(seen, r.at, r.title, r.line, r.target)) << r.at << " " << r.line;
    // The aim stage of an order: the lit aim tile, then the order itself.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& c) { return c.line == "Click the lit tile to aim there."; }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& c) { return c.line == "Click it again to give the order."; }));

    // The last resolution's words. Played locally, its first event already finishes the match,
    // so the walk above never sees that phase as Resolving.
    State last = tutorial_state();
    Measured cache;
    // Twenty steps are applied directly, then the resolving state is built by hand. The copy is
    // taken before the phase changes, because the coach measures progress on it.
    for (std::size_t i = 0; i < 20; ++i) ASSERT_TRUE(script::script()[i].apply(last.match));
    last.round_start = last.match;
    last.match.phase = rules::Phase::Resolving;
    const auto card = coach_card(last, cache);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "THE ACTIONS PLAY");
    EXPECT_EQ(card->body, "Your Cannon Bot, ordered last, fires first.");
    // Nothing can be clicked while the actions play, so the card carries words only.
    EXPECT_FALSE(card->hint);
}

// The order hints at step 7 (robot 1 from (0, 1) to (0, 0), then its attack) by selection.
TEST(Coach, OrderHintsFollowTheSelection) {
    State base = tutorial_state();
    for (std::size_t i = 0; i < 7; ++i) ASSERT_TRUE(script::script()[i].apply(base.match));
    const script::Step& step = script::script()[7];
    const auto& order = std::get<ai::Order>(step.action);
    // The aim tile is worked out from the destination (0, 0), not from (0, 1) where the robot
    // still stands, because the attack follows the move.
    const Pos at = base.match.attack_path(1, 0, 0, order.action->direction).tile;
    const Tile aim{static_cast<std::uint8_t>(at.x), static_cast<std::uint8_t>(at.y)};
    // A change to make on the state before step 7, and the hint that must result; no hint is a
    // valid result.
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        std::optional<Hint> hint;
    };
    // The cases run in the order of the player's clicks: select, move, aim, confirm. The
    // destination and the aim tile each keep their target while the words change, so both parts of
    // the hint are compared.
    const Case kCases[] = {
        {"nothing selected", [](State&) {}, Hint{Tile{0, 1}, "Click your Cannon Bot."}},
        {"another robot selected", [](State& s) { s.select(2); }, Hint{Tile{0, 1}, "Click your Cannon Bot."}},
        {"selected where it stands", [](State& s) { s.select(1); }, Hint{Tile{0, 0}, "Click the lit tile to move there."}},
        {"at the destination, not aiming",
         [](State& s) {
             s.select(1);
             s.destination = Pos{0, 0};
         },
         Hint{Tile{0, 0}, "Click it again to aim."}},
        {"aiming elsewhere",
         [](State& s) {
             s.select(1);
             s.destination = Pos{0, 0};
             s.attack_mode = true;
         },
         Hint{aim, "Click the lit tile to aim there."}},
        {"aimed as the script",
         [&](State& s) {
             s.select(1);
             s.destination = Pos{0, 0};
             s.attack_mode = true;
             s.aim(order.action->direction);
         },
         Hint{aim, "Click it again to give the order."}},
        {"the robot off the board", [](State& s) { s.match.robots[1].position.reset(); }, std::nullopt},
        {"the seat may not act now", [](State& s) { s.autoplay.flags[0] = true; }, std::nullopt},
    };
    for (const Case& c : kCases) {
        // Each case works on a fresh copy, so a selection or destination can't leak into the next
        // one.
        State s = base;
        c.set(s);
        EXPECT_EQ(next_use(s, step), c.hint) << c.name;
    }
}

// Each check breaks one condition for a card and leaves the others as they were.
TEST(Coach, NoCardBehindTheMenuOffTheScriptOrWithoutAKeptCopy) {
    Measured cache;
    State s = tutorial_state();
    ASSERT_TRUE(coach_card(s, cache));
    s.menu_open = true;
    EXPECT_FALSE(coach_card(s, cache));
    // The menu is closed again, so the next missing card is due to the phase alone.
    s.menu_open = false;
    s.match.phase = rules::Phase::Resolving;  // resolving with no copy kept
    EXPECT_FALSE(coach_card(s, cache));
    State off = tutorial_state();
    // One changed health value is enough: progress is found by matching the whole state of the
    // match against the script.
    off.match.robots[0].hp = 1;  // a match the script never reaches
    EXPECT_FALSE(coach_card(off, cache));
    State plain = tutorial_state();
    plain.tutorial = false;
    EXPECT_FALSE(coach_card(plain, cache));
}

TEST(Coach, AnEqualCardLeavesTheResourceUnmarked) {
    engine::App app;
    app.insert_resource(tutorial_state());
    app.init_resource<Coach>();
    app.add_systems(engine::Update, engine::chain(coach));
    app.update();
    const auto& w = app.world();
    ASSERT_TRUE(w.resource<Coach>().card);
    // Reads the tick anew on each call. It moves when the resource is written, so it shows a
    // rewrite that comparing cards would miss.
    const auto changed = [&] { return app.world().required_resource<Coach>().ticks.changed; };
    const auto first = changed();
    // Writing the notice marks the State as changed without altering the card. The system may run,
    // but it must leave the Coach unmarked.
    app.world().resource_mut<State>().write().notice = "changed, but not for the coach";
    app.update();
    EXPECT_EQ(changed(), first);
    // Opening the menu takes the card away, which is a real change, so the tick must move this
    // time.
    app.world().resource_mut<State>().write().menu_open = true;
    app.update();
    EXPECT_NE(changed(), first);
    EXPECT_FALSE(w.resource<Coach>().card);
}

TEST(Gate, OnlyTheScriptedMoveGoesThrough) {
    // At step 15 (a pass) an order is refused and the pass goes through.
    State pass = tutorial_state();
    // Applying steps 0 to 14 leaves step 15 as the next one. The other cases here use the same
    // count: n steps applied makes step n current.
    for (std::size_t i = 0; i < 15; ++i) ASSERT_TRUE(script::script()[i].apply(pass.match));
    EXPECT_FALSE(scripted(pass, {.variant = Move::Order, .robot = 1, .cell = {1, 0}, .first = rules::Ability::lane(rules::Direction::East)}));
    // An order to the robot's own tile would change little on the board, yet it is still an order
    // and not the scripted pass.
    EXPECT_FALSE(scripted(pass, {.variant = Move::Order, .robot = 0, .cell = *pass.match.robots[0].position}));
    EXPECT_TRUE(scripted(pass, {.variant = Move::Pass}));

    // Step 7 orders robot 1 to (0, 0) with one attack: another direction is refused.
    State order = tutorial_state();
    for (std::size_t i = 0; i < 7; ++i) ASSERT_TRUE(script::script()[i].apply(order.match));
    const auto& step = std::get<ai::Order>(script::script()[7].action);
    ASSERT_TRUE(step.action);
    // The scripted attack with only its direction turned. Adding 1 modulo 4 always gives a
    // different direction and wraps 3 to 0, so the value stays valid.
    rules::Ability other = *step.action;
    other.direction = rules::Direction(static_cast<std::uint8_t>((static_cast<std::uint8_t>(other.direction) + 1) % 4));
    const Move scripted_order{.variant = Move::Order, .robot = 1, .cell = {0, 0}, .first = step.action};
    EXPECT_TRUE(scripted(order, scripted_order));
    Move turned = scripted_order;
    turned.first = other;
    EXPECT_FALSE(scripted(order, turned));
    // The right robot and tile are not enough: leaving out the attack is refused as well.
    Move bare = scripted_order;
    bare.first.reset();
    EXPECT_FALSE(scripted(order, bare));
    // Same robot and same cell, but another sort of move, so the kind of move is compared too.
    EXPECT_FALSE(scripted(order, {.variant = Move::Place, .robot = 1, .cell = {0, 0}}));
    EXPECT_FALSE(scripted(order, {.variant = Move::Act}));

    // Step 13 buys node 0 for robot 1: another node or robot is refused, as is the next round.
    State buy = tutorial_state();
    for (std::size_t i = 0; i < 13; ++i) ASSERT_TRUE(script::script()[i].apply(buy.match));
    EXPECT_TRUE(scripted(buy, {.variant = Move::Upgrade, .robot = 1, .node = 0}));
    EXPECT_FALSE(scripted(buy, {.variant = Move::Upgrade, .robot = 1, .node = 1}));
    EXPECT_FALSE(scripted(buy, {.variant = Move::Upgrade, .robot = 0, .node = 0}));
    EXPECT_FALSE(scripted(buy, {.variant = Move::NextRound}));

    // Outside the tutorial, off the script and past it, anything goes.
    State outside = pass;
    outside.tutorial = false;
    State off = pass;
    off.match.robots[0].hp = 1;
    State past = tutorial_state();
    // Applying the whole script leaves no next step to compare a move with.
    for (const auto& st : script::script()) ASSERT_TRUE(st.apply(past.match));
    for (const State* s : {&outside, &off, &past})
        EXPECT_TRUE(scripted(*s, {.variant = Move::Order, .robot = 1, .cell = {1, 0}}));
}

TEST(Gate, TheStateMethodsAskFirst) {
    State s = tutorial_state();
    ASSERT_TRUE(script::script()[0].apply(s.match));  // now the player places robot 0 on (5, 5)
    // The copy shows that a refused placement leaves no trace in the match, beyond returning
    // false.
    const auto before = s.match;
    EXPECT_FALSE(s.place(0, 4, 5));
    EXPECT_EQ(s.match, before);
    EXPECT_TRUE(s.place(0, 5, 5));
}

// Checks that a control recognises its own action, payload included, so that a hint marks one
// button and not its neighbours.
TEST(ControlTable, MatchesItsOwnActionsOnly) {
    struct Case { Control control; Action action; bool is; };
    // The false rows differ in one thing each: the kind, the robot, the node or the variant. The
    // last pair shares robot 1 but is a purchase against a tab.
    const Case kCases[] = {
        {Control::kind(rules::Kind::Cannon), Action::Kind(rules::Kind::Cannon), true},
        {Control::kind(rules::Kind::Cannon), Action::Kind(rules::Kind::Punch), false},
        {Control::skip(), Action::Skip(), true},
        {Control::ready(), Action::Ready(), true},
        {Control::ready(), Action::Skip(), false},
        {Control::toggle_upgrades(), Action::ToggleUpgrades(), true},
        {Control::upgrade_bot(1), Action::UpgradeBot(1), true},
        {Control::upgrade_bot(1), Action::UpgradeBot(2), false},
        {Control::buy_upgrade(1, 0), Action::BuyUpgrade(1, 0), true},
        {Control::buy_upgrade(1, 0), Action::BuyUpgrade(1, 1), false},
        {Control::buy_upgrade(1, 0), Action::UpgradeBot(1), false},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.control.is(c.action), c.is) << int(c.control.variant) << " " << c.action.first;
    // Payloads count only where a variant has one.
    EXPECT_EQ((Control{Control::Ready, 3, 4}), Control::ready());
    // The same variant with another robot is a different control, because this payload does count.
    EXPECT_NE(Control::upgrade_bot(1), Control::upgrade_bot(2));
    // A tile and a control are different alternatives of the variant, so they are unequal whatever
    // they hold.
    EXPECT_NE((Target{Tile{1, 1}}), (Target{Control::skip()}));
}

}  // namespace
}  // namespace zorv_game::screen::tutorial
