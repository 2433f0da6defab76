// Squad lists and robot cards: the state word, the card's look and action, and the levels.

#include "zorv_game/screen/hud/squads.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "../match_fixture.hpp"
#include "../ui_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/core/names.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using rules::Phase;
using testing::UiHarness;

using Word = std::optional<std::pair<std::string, Color>>;

// Wraps text and colour in the optional that card_state() is compared with. An empty Word means
// that the card shows no state word.
Word word(std::string text, Color colour) { return std::pair{std::move(text), colour}; }

// Puts a robot out of play as the card code sees it: no health, no tile and a round of return.
// That round is absolute, so the current one is added: in round 4 a back_in of 2 stores 6 and the
// card reads BACK IN 2. Health alone is not enough, as the case ordered at 0 health shows.
void fell(rules::Match& m, std::size_t i, std::uint32_t back_in) {
    m.robots[i].hp = 0;
    m.robots[i].position.reset();
    m.robots[i].respawn_round = m.round + back_in;
}

TEST(SquadCards, StateWordFirstMatchWins) {
    const State base = testing::showing(testing::deployed());
    const std::size_t free = testing::first_free(base.match);
    // The search below has no end test, so the match must hold a robot of another team than this
    // one.
    const rules::Team acting = base.match.active_team();
    // A robot of the other squad.
    std::size_t other = 0;
    while (base.match.robots[other].team == acting) ++other;
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        std::size_t robot;
        Word word;
        bool muted;
    };
    // Several cases set more than one condition to pin down which word wins. The functions change
    // the state they are given, while free, acting and other are read by reference from this test.
    const Case cases[] = {
        {"ready", [](State&) {}, free, word("READY", READY_GREEN), false},
        {"fallen and inspected",
         [&](State& s) {
             // The robot is both fallen and inspected. The return round wins over VIEWING, so the
             // wait stays readable while the robot is looked at.
             fell(s.match, free, 2);
             s.focused = rules::Unit::robot(free);
         },
         free, word("BACK IN 2", SALMON), true},
        {"ordered at 0 health",
         [&](State& s) {
             // The robot keeps its tile and has no return round, so SELECTED is shown. The missing
             // health still mutes the card: word and muting are decided apart.
             s.match.robots[free].hp = 0;
             s.selected = free;
         },
         free, word("SELECTED", GOLD_INK), true},
        {"inspected, nothing ordered", [&](State& s) { s.focused = rules::Unit::robot(other); }, other,
         word("VIEWING", GOLD_INK), false},
        {"in smoke",
         [&](State& s) {
             // The smoke lies on the robot's own tile, so the robot must have a position for this
             // case.
             s.match.effects.push_back(rules::TileEffect{2, rules::EffectKind::Smoke, *s.match.robots[free].position, 0});
         },
         free, word("IN SMOKE", SAGE_INK), false},
        {"in water",
         [&](State& s) {
             const rules::Pos at = *s.match.robots[free].position;
             // Tiles are stored row by row. On a board 9 wide, x = 2 and y = 3 give 2 + 9 * 3 =
             // 29.
             s.match.tiles[static_cast<std::size_t>(at.x) + static_cast<std::size_t>(s.match.size.width) * at.y] =
                 rules::Tile{rules::Tile::Water};
         },
         free, word("IN WATER", WATER_BLUE), false},
        {"commanded",
         [&](State& s) {
             // Gives the list one flag per robot first, so that the index set next is in range.
             s.match.used.assign(s.match.robots.size(), false);
             s.match.used[free] = true;
         },
         free, std::nullopt, true},
        {"commanded, finished",
         [&](State& s) {
             s.match.used.assign(s.match.robots.size(), false);
             s.match.used[free] = true;
             // The same used flag as in the case before, but after the end of the match it no
             // longer mutes the card.
             s.match.phase = Phase::Finished;
         },
         free, std::nullopt, false},
        {"after redeploy",
         [&](State& s) {
             for (std::size_t i = 0; i < s.match.robots.size(); ++i)
                 if (i != free && s.match.robots[i].team == acting) {
                     // A wait of 0 makes a squad mate due back in this very round. The free robot
                     // then has to wait for that redeploy, and one fallen mate is enough, hence
                     // the break.
                     fell(s.match, i, 0);
                     break;
                 }
         },
         free, word("AFTER REDEPLOY", SAGE_INK), false},
        {"other squad's turn", [](State&) {}, other, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Works on a copy, so one case's changes cannot leak into the next.
        State s = base;
        c.set(s);
        const CardState card = card_state(s, c.robot);
        EXPECT_EQ(card.word, c.word) << c.name;
        EXPECT_EQ(card.muted, c.muted) << c.name;
    }
}

// Builds single cards in one harness. The sprites are made from h and so must be declared after
// it.
struct CardFixture {
    UiHarness h;
    Sprites sprites = h.placeholder_bank();
    engine::Entity card(const State& s, std::size_t robot, std::uint8_t level) {
        h.build([&](engine::ChildSpawner& p) { squad_card(p, s, sprites, robot, level); });
        // The last child is the card just built, which lets a test call this twice and still get
        // the newer card.
        return h.children(h.root).back();
    }
    std::vector<std::string> texts(engine::Entity under) { return h.texts(under); }
};

TEST(SquadCards, SelectedLookAndActions) {
    State s = testing::showing(testing::deployed());
    const std::size_t free = testing::first_free(s.match);
    s.focused = rules::Unit::robot(free);
    CardFixture f;
    const engine::Entity viewing = f.card(s, free, 0);
    // With no robot ordered, the inspected one gets the full selected look, although its word
    // would be VIEWING rather than SELECTED if it belonged to the other squad.
    EXPECT_EQ(f.h.get<ui::BackgroundColor>(viewing).color, MOSS_GREEN);
    EXPECT_EQ(f.h.get<ui::BorderColor>(viewing), ui::BorderColor::all(GOLD_INK));
    EXPECT_EQ(f.h.get<Action>(viewing), Action::Bot(free));

    // While another robot is ordered the inspected one is viewed on a dark card.
    s.selected = free == 0 ? 1 : 0;
    // The other index is 1 if free is 0 and 0 otherwise, so it cannot be the inspected robot. The
    // order now belongs to that one, and this card loses the moss fill.
    const engine::Entity dark = f.card(s, free, 0);
    EXPECT_EQ(f.h.get<ui::BackgroundColor>(dark).color, DARK_INK.with_alpha(0.55f));
    EXPECT_EQ(card_state(s, free).word, word("VIEWING", GOLD_INK));
}

TEST(SquadCards, DeployWordOnlyForTheLocalPlayersTurn) {
    State s = testing::showing(rules::Match::make());
    ASSERT_EQ(s.match.phase, Phase::Deploy);
    // No kind is chosen yet, so the words below are those of robots still waiting to be placed.
    s.deploy_kind.reset();
    const rules::Team acting = s.match.active_team();
    for (std::size_t i = 0; i < s.match.robots.size(); ++i) {
        const bool mine = s.match.robots[i].team == acting;
        // Word{} is the empty optional: robots of the other squad show nothing during this turn.
        // It also gives both branches one type.
        EXPECT_EQ(card_state(s, i).word, mine ? word("TO DEPLOY", READY_GREEN) : Word{}) << i;
        CardFixture f;
        const engine::Entity card = f.card(s, i, 1);
        // During deployment a card of the acting squad picks the kind to place, while a card of
        // the other squad leads to the robot itself.
        EXPECT_EQ(f.h.get<Action>(card), mine ? Action::Kind(s.match.robots[i].kind) : Action::Bot(i)) << i;
    }
    // The phase and the turn are unchanged. The flag alone takes away TO DEPLOY, since the person
    // at the screen has nothing to place for this squad.
    s.autoplay.flags[acting] = true;  // the computer places for this squad
    for (std::size_t i = 0; i < s.match.robots.size(); ++i) EXPECT_FALSE(card_state(s, i).word) << i;
}

TEST(SquadCards, LevelZeroStatusRow) {
    struct Case {
        const char* name;
        std::function<void(rules::Bot&)> set;
        std::vector<std::string> chips;  // texts of the status row
        std::size_t pips;                // round pips in the chips
    };
    // The pips count the rounds left: 3 for the frozen robot, 1 for the angry one. The burning one
    // gets no rounds here and so a chip without pips. A shield is a buff as well, but adds no chip
    // at all.
    const Case cases[] = {
        {"frozen 3 rounds",
         [](rules::Bot& b) {
             b.debuff = rules::Debuff::Frozen;
             b.debuff_rounds = 3;
         },
         {"READY", "FROZEN"}, 3},
        {"burning", [](rules::Bot& b) { b.debuff = rules::Debuff::Burn; }, {"READY", "BURNING"}, 0},
        {"angry", [](rules::Bot& b) { b.buff = rules::Buff::Angry; b.buff_rounds = 1; }, {"READY", "ANGRY"}, 1},
        {"shield has no chip", [](rules::Bot& b) { b.buff = rules::Buff::Shield; }, {"READY"}, 0},
    };
    for (const Case& c : cases) {
        State s = testing::showing(testing::deployed());
        const std::size_t free = testing::first_free(s.match);
        // Changed before the card is built, because the chips are made from the robot's state at
        // that moment.
        c.set(s.match.robots[free]);
        CardFixture f;
        const engine::Entity card = f.card(s, free, 0);
        const auto columns = f.h.children(card);
        ASSERT_EQ(columns.size(), 2u);
        const auto lines = f.h.children(columns[1]);
        // At level 0 the second column has three lines: name, stats and status. The status row is
        // the last.
        ASSERT_EQ(lines.size(), 3u);
        const auto items = f.h.children(lines[2]);
        // The holder of the upgrade pips is there even when empty, so the row has one item more
        // than it has texts.
        ASSERT_EQ(items.size(), c.chips.size() + 1) << c.name;  // and the upgrade pips
        EXPECT_EQ(f.texts(lines[2]), c.chips) << c.name;
        EXPECT_TRUE(f.h.children(items.back()).empty()) << "no upgrades, no pips";
        if (c.pips > 0) {
            // Item 0 is the state word, so the effect's chip is item 1. Its own first child is the
            // label, which is why the pips start at index 1 below.
            const auto pips = f.h.children(items[1]);
            ASSERT_EQ(pips.size(), 1 + c.pips);
            EXPECT_EQ(f.h.size(pips[1]), (ui::Vec2{4, 4}));
        }
    }
    // A destroyed robot has its fallen word and no status chips.
    State s = testing::showing(testing::deployed());
    const std::size_t free = testing::first_free(s.match);
    fell(s.match, free, 3);
    // Set on top of the fall to show that the chip is left out for a destroyed robot, even though
    // the effect is still stored.
    s.match.robots[free].debuff = rules::Debuff::Burn;
    CardFixture f;
    const auto lines = f.h.children(f.h.children(f.card(s, free, 0))[1]);
    EXPECT_EQ(f.texts(lines[2]), (std::vector<std::string>{"BACK IN 3"}));
}

TEST(SquadCards, UpgradePipsAndNames) {
    State s = testing::showing(testing::deployed());
    const std::size_t free = testing::first_free(s.match);
    s.match.robots[free].kind = rules::Kind::Punch;
    // Bits 0 and 2 are set, so the first and third upgrade are taken and the second is not.
    s.match.robots[free].upgrades = 0b101;
    CardFixture f;
    const auto lines = f.h.children(f.h.children(f.card(s, free, 0))[1]);
    const auto pips = f.h.children(f.h.children(lines[2]).back());
    // The expected number is read from the robot: a taken upgrade counts when its node state is 0.
    // Two such states give two pips, one gives one.
    EXPECT_EQ(pips.size(), static_cast<std::size_t>(s.match.robots[free].node_state(0) == 0) +
                               static_cast<std::size_t>(s.match.robots[free].node_state(2) == 0));
    EXPECT_EQ(f.h.span(f.h.with<ui::Text>(lines[0])[0]).text, robot_name(s.match, free));

    EXPECT_EQ(short_name("PUNCH BOT"), "PUNCH");
    // The word is cut out of the middle, so the number that tells two robots of a kind apart
    // survives.
    EXPECT_EQ(short_name("PUNCH BOT 2"), "PUNCH 2");
    EXPECT_EQ(short_name("SLIME"), "SLIME");
}

TEST(SquadCards, StatLineRaisedValuesInGold) {
    CardFixture f;
    rules::Bot bot;
    bot.kind = rules::Kind::Punch;
    // Filled after the kind is set, since the maximum is asked of the finished robot. Full health
    // is not a raised value and stays sage.
    bot.hp = bot.max_health();
    bot.move_bonus = 1;
    bot.buff = rules::Buff::Angry;  // raises the damage
    f.h.build([&](engine::ChildSpawner& p) { stat_line(p, f.sprites, bot, true, true, 11.0f, SAGE_INK); });
    const auto texts = f.h.with<ui::Text>(f.h.root);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(f.h.span(texts[0]).color, bot.speed() > rules::base_speed(bot.kind) ? GOLD_INK : SAGE_INK);
    // Makes sure that the bonus really raises the speed, so that the colour check above takes its
    // gold branch.
    EXPECT_GT(bot.speed(), rules::base_speed(bot.kind));
    EXPECT_EQ(f.h.span(texts[1]).text, fmt::format("{}/{}", bot.hp, bot.max_health()));
    EXPECT_EQ(f.h.span(texts[1]).color, SAGE_INK);
    EXPECT_EQ(f.h.span(texts[2]).color, bot.damage() > rules::base_damage(bot.kind) ? GOLD_INK : SAGE_INK);
    EXPECT_EQ(f.h.span(texts[0]).size, 12.0f);  // drawn one px larger
}

TEST(SquadList, LevelsTwoAndZero) {
    State s = testing::showing(testing::deployed());
    // Two different values, so that showing the other squad's energy would be noticed.
    s.match.energy = {4, 9};
    const rules::Team squad = s.match.active_team();
    const std::string name = s.player(squad), energy = squad == 0 ? "4" : "9";
    // The summary is handed over at both levels, but only the level 0 header further down prints
    // it.
    SquadListArgs args{panel_rows(s.match, squad), 2, squad_colour(s, squad), false, squad, 13.0f, "3 OF 3 READY", 15.0f};
    CardFixture f;
    f.h.build([&](engine::ChildSpawner& p) { squad_list(p, args, s, f.sprites); });
    auto parts = f.h.children(f.h.root);
    // Level 2 puts the three cards in one row of their own, so the root has two children. At level
    // 0 they follow the header directly, which makes four.
    ASSERT_EQ(parts.size(), 2u);  // header, the row of cards
    EXPECT_EQ(f.h.children(parts[1]).size(), 3u);
    auto texts = f.texts(parts[0]);
    EXPECT_EQ(texts, (std::vector<std::string>{name, energy, "0"}));  // name, energy, score: no summary
    const auto header = f.h.children(parts[0]);
    ASSERT_EQ(header.size(), 4u);  // names, spacer, energy, score
    // The state word is plain text at 8, drawn at 9, under the stats; no names.
    const auto card = f.h.children(parts[1])[0];
    const auto lines = f.h.children(f.h.children(card)[1]);
    // Without the name line the stats come first and the state word is at index 1.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(f.h.span(lines[1]).text, "READY");
    EXPECT_EQ(f.h.span(lines[1]).size, 9.0f);

    // A new fixture keeps the first list out of the root, so the children counted below belong to
    // the second one.
    CardFixture g;
    args.level = 0;
    args.title_size = 18.0f;
    // The online part is optional and must exist before its flag can be set. The flag adds the AI
    // tag between name and summary.
    s.online.emplace();
    s.online->ai[squad] = true;
    g.h.build([&](engine::ChildSpawner& p) { squad_list(p, args, s, g.sprites); });
    parts = g.h.children(g.h.root);
    ASSERT_EQ(parts.size(), 4u);  // header and three cards
    texts = g.texts(parts[0]);
    EXPECT_EQ(texts, (std::vector<std::string>{name, "AI", "3 OF 3 READY", energy, "0"}));
}

}  // namespace
}  // namespace zorv_game::screen::hud
