// The dock's unit card on small matches, laid out without a window.

#include "zorv_game/screen/dock/unit_card.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.hpp"
#include "bank_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/dock/abilities.hpp"
#include "zorv_game/screen/core/names.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace ui = engine::ui;
using rules::Kind;
using testing::UiHarness;

using testing::numbered_sprites;

// Texts and icons of a subtree in drawing order ("#22" for image 22).
std::vector<std::string> items(UiHarness& h, engine::Entity under) {
    std::vector<std::string> out;
    for (const engine::Entity e : h.descendants(under)) {
        if (const auto* t = h.world().get<ui::Text>(e))
            for (const auto& span : t->spans) out.push_back(span.text);
        if (const auto* image = h.world().get<ui::ImageNode>(e)) out.push_back("#" + std::to_string(image->image.id));
    }
    return out;
}

// Lays one card out in the constructor and keeps it as it was then: later changes to the State do
// not reach it, so a test that changes the State builds another Card. The accessors find the parts
// by child position: header 0 and stats 1 in the card, frame 0 and names 1 in the header, name row
// 0 in the names. A reordered layout breaks them all.
struct Card {
    UiHarness h;
    engine::Entity card;
    Card(const State& s, bool creature, std::size_t index, CardMode mode = CardMode::Regular) {
        const Sprites sprites = numbered_sprites();
        h.build([&](engine::ChildSpawner& p) { unit_card(p, s, sprites, creature, index, mode); });
        card = h.only();
    }
    engine::Entity header() { return h.children(card)[0]; }
    engine::Entity frame() { return h.children(header())[0]; }
    engine::Entity names() { return h.children(header())[1]; }
    engine::Entity name_row() { return h.children(names())[0]; }
    // Needs a name row with at least one text, because the first item is erased unchecked.
    std::vector<std::string> chips() {
        auto all = items(h, name_row());
        all.erase(all.begin());  // the name
        return all;
    }
    std::vector<std::string> stats() { return items(h, h.children(card)[1]); }
};

using testing::command_phase;

// Gives one robot every chip at once, so the expected list fixes their order as well as their
// words. The buff and debuff each put an icon before their word.
TEST(UnitCard, ChipsInOrderAfterTheStateWord) {
    State s = command_phase();
    rules::Bot& bot = s.match.robots[0];
    bot.buff = rules::Buff::Angry;
    bot.buff_rounds = 2;
    bot.debuff = rules::Debuff::Frozen;
    bot.debuff_rounds = 1;
    bot.move_bonus = 1;
    bot.repair_healed = true;
    bot.flag = 1;
    bot.payload = true;
    // Sized to the robots first, so that index 0 surely exists.
    s.match.used.assign(s.match.robots.size(), false);
    s.match.used[0] = true;
    Card c(s, false, 0);
    EXPECT_EQ(c.chips(), (std::vector<std::string>{"ACTED", "#22", "ANGRY", "#24", "FROZEN", "BOOTS +1", "HEAL USED",
                                                   "CARRYING SQUAD 2'S FLAG",
                                                   "CARRYING THE PAYLOAD: MOVES 1, CANNOT ACT"}));
    // ACTED belongs to the Command phase only.
    s.match.phase = rules::Phase::AwaitAct;
    // Nothing but the phase has changed, so the buff's icon moves up to the front.
    EXPECT_EQ(Card(s, false, 0).chips().front(), "#22");
}

TEST(UnitCard, StateWords) {
    State s = command_phase();
    // The selected robot's planned destination counts in place of its own cell.
    const rules::Pos water{0, 0};
    // Tile 0 is the cell (0, 0). The robot stands elsewhere, as the assertion below checks, so IN
    // WATER can come only from the destination, which counts because robot 0 is the selected one.
    s.match.tiles[0] = rules::Tile{rules::Tile::Water};
    s.selected = 0;
    s.destination = water;
    ASSERT_NE(s.match.robots[0].position, water);
    EXPECT_EQ(Card(s, false, 0).chips(), (std::vector<std::string>{"IN WATER"}));

    State waiting = command_phase();
    // Health stays as it was: a robot that merely has no cell reads TO DEPLOY, while the destroyed
    // one in the next test has no health either.
    waiting.match.robots[1].position.reset();
    EXPECT_EQ(Card(waiting, false, 1).chips(), (std::vector<std::string>{"TO DEPLOY"}));
}

TEST(UnitCard, ADestroyedRobotIsMuted) {
    State s = command_phase();
    // Built before the robot falls, to compare the plain look with the muted one.
    Card was(s, false, 0);
    s.match.robots[0].hp = 0;
    s.match.robots[0].position.reset();
    // With no respawn round the robot is not waiting to come back, unlike one knocked out for a
    // redeploy.
    s.match.robots[0].respawn_round.reset();
    Card gone(s, false, 0);
    EXPECT_EQ(gone.h.get<ui::BorderColor>(gone.frame()).top.a, 0.35f);
    EXPECT_EQ(gone.h.span(gone.h.descendants(gone.name_row())[1]).color, SAGE_INK);
    // The expected word is asked of fallen_status, so this checks that the card shows it and not
    // how it is worded.
    EXPECT_EQ(gone.chips().front(), fallen_status(s.match, 0).first);
    EXPECT_EQ(was.h.get<ui::BorderColor>(was.frame()).top.a, 1.0f);
    // The muted look tints the body differently.
    const auto body = [](Card& c) { return c.h.get<ui::ImageNode>(c.h.descendants(c.frame())[0]).tint; };
    EXPECT_NE(body(gone), body(was));
}

TEST(UnitCard, TheFlagChipStaysUntilTheImpact) {
    State s = command_phase();
    // Only the copy from before the step carries the flag; the match itself already holds the
    // result of the blow. The card has to read the copy until the blows land, or it would give the
    // outcome away early.
    rules::Match before = s.match;
    before.robots[0].flag = 1;
    s.step_start = before;
    s.volley = combat::Volley{.attacker = rules::Unit::robot(0), .kind = rules::UnitKind::of(Kind::Punch)};
    s.step_timer.set_elapsed(engine::from_seconds(0.0));
    const auto chips = Card(s, false, 0).chips();
    EXPECT_NE(std::find(chips.begin(), chips.end(), "CARRYING SQUAD 2'S FLAG"), chips.end());
    // A hundredth of a second past the landing keeps the check off the exact boundary, where
    // rounding could decide it.
    s.step_timer.set_elapsed(engine::from_seconds(s.volley->blows_land() + 0.01f));
    const auto later = Card(s, false, 0).chips();
    EXPECT_EQ(std::find(later.begin(), later.end(), "CARRYING SQUAD 2'S FLAG"), later.end());
}

TEST(UnitCard, CreatureCards) {
    State s = command_phase();
    s.match.creatures = {rules::Creature{.hp = 3, .kind = rules::CreatureKind::Shardback, .position = rules::Pos{0, 0}},
                         rules::Creature{.hp = 2, .kind = rules::CreatureKind::Puffcap, .position = rules::Pos{1, 0}},
                         rules::Creature{.hp = 2, .kind = rules::CreatureKind::Yeti, .position = rules::Pos{2, 0}}};
    struct Case {
        std::size_t index;
        std::vector<std::string> stats;
    };
    // Full health is asked of the rules, so only the current health and the other cells are fixed
    // here.
    const auto max = [&](std::size_t i) {
        return std::to_string(s.match.max_health(rules::Unit::creature(i)));
    };
    const Case cases[] = {
        {0, {"#1", "3/" + max(0), "#3", "1"}},
        {1, {"#1", "2/" + max(1), "REACH 1"}},
        {2, {"#1", "2/" + max(2), "#3", "1", "#4", "1", "REACH 2"}},
    };
    for (const Case& c : cases) {
        // With true for the creature flag, the index counts in the match's creatures and not in
        // its robots.
        Card card(s, true, c.index);
        EXPECT_EQ(card.stats(), c.stats) << c.index;
        // A robot's card has the owner line as the second child of the names; here the name row
        // stands alone.
        EXPECT_EQ(card.h.children(card.names()).size(), 1u) << "no owner line";
    }
}

TEST(UnitCard, PatternCells) {
    struct Case {
        Kind kind;
        std::uint32_t upgrades;
        const char* text;
        bool gold;
    };
    // Bit n of a robot's upgrades stands for node n of its kind's tree, so a match at node 2 gives
    // 1 << 2 = 4. A tree without the effect gives 0, and the cases that rely on it then fail on
    // their text.
    const auto with = [](Kind k, rules::Effect::Variant e) {
        const auto tree = rules::nodes(k);
        for (std::size_t n = 0; n < tree.size(); ++n)
            if (tree[n].effect.variant == e) return 1u << n;
        return 0u;
    };
    // Gold marks a pattern changed by an upgrade. Node 0 alone takes the Crossbow from DIAGONAL 3
    // to DIAGONAL 4; Crossfire on top keeps the 4 and changes the directions to 8-WAY.
    const Case cases[] = {
        {Kind::Crossbow, 1u | with(Kind::Crossbow, rules::Effect::Crossfire), "8-WAY 4", true},
        {Kind::Crossbow, 0, "DIAGONAL 3", false},
        {Kind::Crossbow, 1u, "DIAGONAL 4", true},
        {Kind::Punch, with(Kind::Punch, rules::Effect::Range), "RANGE 2", true},
        {Kind::Punch, 0, "RANGE 1", false},
        {Kind::Ram, 0, "DASH 2, RANGE 1", false},
        {Kind::Nail, 0, "RANGE 4", false},
        {Kind::Sniper, 0, "8-WAY", false},
        {Kind::Yoyo, 0, "RANGE 2, BACK", false},
    };
    for (const Case& c : cases) {
        rules::Bot b;
        b.kind = c.kind;
        b.upgrades = c.upgrades;
        EXPECT_EQ(pattern_cell(b), (std::pair<std::string, bool>{c.text, c.gold})) << rules::name(c.kind);
    }
}

TEST(UnitCard, OwnerLineAndDeploySentence) {
    State s = command_phase();
    s.online = online::OnlineMatch{};
    // The mark is set per team, so it must be that of the robot shown.
    s.online->ai[s.match.robots[0].team] = true;
    Card c(s, false, 0, CardMode::Deploy);
    const auto owner = items(c.h, c.h.children(c.names())[1]);
    EXPECT_EQ(owner, (std::vector<std::string>{s.player(s.match.robots[0].team), "AI"}));
    // The deploy mode adds the attack sentence under the stats.
    ASSERT_EQ(c.h.children(c.card).size(), 3u);
    // The same online State in the regular mode: header and stats only, so the third child comes
    // from the mode.
    Card regular(s, false, 0);
    EXPECT_EQ(regular.h.children(regular.card).size(), 2u);
}

}  // namespace
}  // namespace zorv_game::screen::dock
