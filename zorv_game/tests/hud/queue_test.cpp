// The order strip: card geometry, slot and action cards, the slide and the next-round group.

#include "zorv_game/screen/hud/queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../match_fixture.hpp"
#include "../ui_fixture.hpp"
#include "hud_fixture.hpp"
#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/hud/squads.hpp"
#include "zorv_game/screen/core/names.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using rules::Phase;
using testing::UiHarness;

// Makes a match with exactly the given numbers of slots and actions by overwriting what deployed()
// set up. The slots all belong to team 0 and hold no command; the actions go round robots 0, 1 and
// 2, so action 3 is robot 0 again.
rules::Match queued(std::size_t slots, std::size_t actions) {
    rules::Match m = testing::deployed();
    m.order.assign(slots, 0);
    // Order and commands are both indexed by slot, so they must keep the same length.
    m.commands.assign(slots, std::nullopt);
    m.actions.clear();
    for (std::size_t i = 0; i < actions; ++i)
        m.actions.push_back(rules::QueuedAction{rules::Unit::robot(i % 3), rules::Ability::lane(rules::Direction::North), i});
    return m;
}

TEST(QueueGeometry, ByStripWidthAndTheNextOrder) {
    const rules::Match four = queued(4, 4);
    // The width is what remains after 110 px beside the cards and three gaps of 6, shared by four:
    // (900 - 110 - 18) / 4 = 193.
    EXPECT_EQ(queue_geometry(four, 900.0f, std::nullopt), (CardGeometry{193.0f, 6.0f, 100.0f, 0}));
    // A strip width of 0, as before the first measurement, falls back to the geometry of 900 px
    // instead of giving cards without width.
    EXPECT_EQ(queue_geometry(four, 0.0f, std::nullopt), queue_geometry(four, 900.0f, std::nullopt));
    const CardGeometry narrow = queue_geometry(four, 150.0f, std::nullopt);
    EXPECT_EQ(narrow.gap, 3.0f);
    EXPECT_EQ(narrow.title, 64.0f);
    EXPECT_EQ(narrow.layout, 2);
    // Taking off just the 64 px title and three gaps of 3 would leave 77 px, about 19 a card. The
    // lower limit of 26 applies instead, so the cards may be wider in sum than the strip.
    EXPECT_EQ(narrow.width, 26.0f);
    // With the next order: n = 4 + 2, a = 180, b = 117.
    const std::vector<rules::Team> next{0, 1};
    // The two next-round cards count as cards too: five gaps of 6 make 30, and (1200 - 180 - 30) /
    // 6 = 165.
    EXPECT_FLOAT_EQ(queue_geometry(four, 1200.0f, next).width, (1200.0f - 180.0f - 30.0f) / 6.0f);
    // Here the gaps are 3 px, 15 in sum, and (400 - 117 - 15) / 6 is about 44.7, so the limit of
    // 26 does not come into play.
    EXPECT_FLOAT_EQ(queue_geometry(four, 400.0f, next).width, std::max((400.0f - 117.0f - 15.0f) / 6.0f, 26.0f));
    // Medium between 140 and 150.
    EXPECT_EQ(queue_geometry(queued(1, 0), 110.0f + 145.0f, std::nullopt).layout, 1);
}

struct Strip {
    UiHarness h{{1540, 400}};
    // Must stay declared after h, since members are initialised in order and this one is made from
    // h.
    Sprites sprites = h.placeholder_bank();
    // The lane's cards after building one row.
    std::vector<engine::Entity> cards(const State& s, Section section, float width = 900.0f,
                                      std::optional<std::vector<rules::Team>> next = std::nullopt) {
        h.build([&](engine::ChildSpawner& p) { queue_row(p, s, sprites, section, width, next); });
        // The row just built is the root's last child. It is kept so that a test can look at the
        // title and the groups beside the lane.
        row = h.children(h.root).back();
        // Child 0 of a row is its title and child 1 the lane holding the cards.
        return h.children(h.children(row)[1]);
    }
    std::vector<std::string> texts(engine::Entity under) { return h.texts(under); }
    // Set by cards(), so it means nothing before the first call.
    engine::Entity row{};
};

TEST(QueueCards, NumbersPassedNowAndLater) {
    State s = testing::showing(queued(12, 0));
    // With slot 1 current, slot 0 lies behind without a command and reads PASS, slot 1 reads NOW,
    // and slot 2 is still to come and has no word.
    s.match.slot = 1;
    s.match.commands[3] = rules::CommandSlot{.robot = 1, .action = rules::Ability::lane(rules::Direction::East)};
    Strip f;
    // The wide strip gives twelve cards about 235 px each: (3000 - 110 - 66) / 12.
    const auto cards = f.cards(s, Section::Commands, 3000.0f);
    ASSERT_EQ(cards.size(), 12u);
    EXPECT_EQ(f.texts(cards[0]), (std::vector<std::string>{"1", "SQUAD 1", "PASS"}));
    EXPECT_EQ(f.texts(cards[1]), (std::vector<std::string>{"2", "SQUAD 1", "NOW"}));
    EXPECT_EQ(f.texts(cards[2]), (std::vector<std::string>{"3", "SQUAD 1"}));
    // A card with a command pads its number to two digits, while the empty slot before it shows a
    // plain "3".
    EXPECT_EQ(f.texts(cards[3]).at(0), "04");
    EXPECT_EQ(f.texts(cards[11]), (std::vector<std::string>{"12", "SQUAD 1"}));
    // The commanded card leads to its robot, number 1, not to its slot, number 3. A slot without a
    // command has no robot to show and is no button.
    EXPECT_EQ(f.h.get<Action>(cards[3]), Action::Bot(1));
    EXPECT_FALSE(f.h.world().has<Button>(cards[0]));
    // The current slot's card is highlighted.
    EXPECT_EQ(f.h.get<ui::BorderColor>(cards[1]).top, GOLD_INK);
    EXPECT_EQ(f.h.get<ui::BackgroundColor>(cards[1]).color, MOSS_GREEN);
}

TEST(QueueCards, FullNamesOnlyInTheWideDeployOrder) {
    State s = testing::showing(rules::Match::make());
    // The kind decides the name. This one has " BOT" in it, which the full form keeps and the
    // short form drops, so the two halves of the test can tell them apart.
    s.match.robots[0].kind = rules::Kind::Punch;
    s.match.order = {0, 1};
    s.match.deployment = {0, std::nullopt};
    Strip deploy;
    const auto cards = deploy.cards(s, Section::Deploy);
    EXPECT_EQ(deploy.texts(cards[0]).back(), robot_name(s.match, 0));
    // Guards the test itself: without " BOT" in the name, full and short form would be equal and
    // the check above would prove nothing.
    EXPECT_NE(robot_name(s.match, 0).find(" BOT"), std::string::npos);

    State c = testing::showing(queued(2, 0));
    c.match.robots[0].kind = rules::Kind::Punch;
    c.match.commands[0] = rules::CommandSlot{.robot = 0, .action = rules::Ability::burst()};
    Strip command;
    EXPECT_EQ(command.texts(command.cards(c, Section::Commands)[0]).back(), short_name(robot_name(c.match, 0)));
}

TEST(QueueCards, MarkersSparkleAndCallDirection) {
    State s = testing::showing(queued(3, 0));
    // The call's target is worked out from this tile, so robot 0 must stand on the board.
    const rules::Pos at = *s.match.robots[0].position;
    s.match.commands[0] = rules::CommandSlot{.robot = 0, .redeploy = true};
    // The target is one tile left and three up. As 1 is less than 3 the vertical axis wins, and
    // the smaller y makes it north. The casts are needed because the subtraction yields an int,
    // which braces will not narrow.
    s.match.commands[1] = rules::CommandSlot{.robot = 0, .action = rules::Ability::call(rules::Pos{static_cast<std::int8_t>(at.x - 1),
                                                                                                   static_cast<std::int8_t>(at.y - 3)})};
    s.match.commands[2] = rules::CommandSlot{.robot = 0, .action = rules::Ability::lane(rules::Direction::South),
                                             .follow_up = rules::Ability::repair()};
    Strip f;
    const auto cards = f.cards(s, Section::Commands);
    // Portrait, lines, then the sparkle alone.
    auto parts = f.h.children(cards[0]);
    ASSERT_EQ(parts.size(), 3u);
    // A redeploy without an ability adds neither a marker nor an ability icon, so the sparkle
    // directly follows the lines.
    EXPECT_EQ(f.h.get<ui::ImageNode>(parts[2]).image, f.sprites.icons.sparkle);
    // The call above-left with |dx| < |dy| points north.
    parts = f.h.children(cards[1]);
    ASSERT_EQ(parts.size(), 3u);
    const auto marker = f.h.children(parts[2]).at(0);
    EXPECT_FLOAT_EQ(f.h.get<ui::UiTransform>(marker).rotation, radians(marker_angle(false, 0)));
    // A lane and a repair: a marker, then the repair icon.
    parts = f.h.children(cards[2]);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(f.h.get<ui::ImageNode>(parts[3]).image, f.sprites.icons.repair);
}

TEST(QueueCards, ActionsHighlightAndSlide) {
    State s = testing::showing(queued(4, 4));
    s.match.phase = Phase::Resolving;
    // The resolution counts actions already begun, so 3 means the card at index 2 is the one to
    // highlight.
    s.match.resolution = 3;
    s.round_end = rules::RoundEndEvent{};  // something staged
    Strip f;
    auto cards = f.cards(s, Section::Actions);
    ASSERT_EQ(cards.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Comparing the two truths also checks that the other three cards are not gold.
        EXPECT_EQ(f.h.get<ui::BorderColor>(cards[i]).top == GOLD_INK, i == 2) << i;
        EXPECT_TRUE(f.h.world().has<ActionCard>(cards[i]));
        // No order timer is set yet, so the cards rest in place.
        EXPECT_EQ(f.h.get<ui::Node>(cards[i]).inset.left, px(0));
    }
    const CardGeometry g = queue_geometry(s.match, 900.0f, std::nullopt);
    ASSERT_EQ(g.width, 193.0f);
    s.order_timer = engine::Timer::from_seconds(0.28f, engine::TimerMode::Once);
    // At the start the lane is shifted left by one card and its gap: 193 + 6 = 199.
    EXPECT_FLOAT_EQ(slide_offset(s, g), -199.0f);
    s.order_timer->tick(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<float>(0.14f)));
    // Half the time has passed, yet only a quarter of the way is left: 199 / 4 = 49.75. A slide at
    // constant speed would still be at 99.5. The tolerance covers the rounding of 0.14 s to engine
    // ticks.
    EXPECT_NEAR(slide_offset(s, g), -49.75f, 1e-3f);
    // The first strip was built before the timer existed, so a new one is built to see the offset
    // put on a card.
    Strip sliding;
    cards = sliding.cards(s, Section::Actions);
    EXPECT_EQ(sliding.h.get<ui::Node>(cards[0]).inset.left, px(slide_offset(s, g)));
}

// On the match screen with its strip measured: a command of two abilities narrows its card's
// name line by 44 px, so a long name is drawn smaller than on a card without abilities.
TEST(QueueCards, TwoAbilitiesNarrowTheNameLineOnTheMatchScreen) {
    rules::Match m = testing::deployed();
    ASSERT_GE(m.order.size(), 3u);
    // Both robots get the same long-named kind, so the difference in size comes from the abilities
    // rather than from the kind.
    m.robots[0].kind = m.robots[1].kind = rules::Kind::ChainLightning;
    m.commands[0] = rules::CommandSlot{.robot = 0, .action = rules::Ability::lane(rules::Direction::North),
                                       .follow_up = rules::Ability::repair()};
    m.commands[1] = rules::CommandSlot{.robot = 1};
    // The current slot is moved past both compared cards, so that neither is drawn as the current
    // one. This is why three slots are required above.
    m.slot = 2;
    testing::HudScreen h(testing::showing(m), {2600, 980});
    h.app.add_systems(engine::Update, measure_strip);
    h.app.update();  // the measured width rebuilds the strips
    h.app.update();
    // Looked up after the updates, since handles taken before the rebuild could belong to cards
    // that are gone.
    const engine::Entity commands_row = h.children(h.panel<OrderPanel>()).at(0);
    const auto cards = h.children(h.children(commands_row).at(1));
    ASSERT_GE(cards.size(), 2u);
    // The drawn size of the card's name line, and the size its width allows.
    const auto name_line = [&](std::size_t slot, float parts) {
        const std::string name = short_name(robot_name(m, m.commands[slot]->robot));
        // Stays 0 if no text equals the name. The allowed size is at least 9, so a missing name
        // line fails the comparison below.
        float drawn = 0.0f;
        for (const engine::Entity e : h.with<ui::Text>(cards[slot]))
            if (h.span(e).text == name) drawn = h.span(e).size;
        const float line = h.size(cards[slot]).x - 32.0f - 25.0f - 22.0f * parts;
        // A letter is taken as 0.6 of the font size wide. For 15 letters on 95 px this gives 95 /
        // 9 - 1, rounded down to 9 and drawn at 10; with 44 px more it gives 14, which is limited
        // to 12 and drawn at 13.
        const float fit = std::floor(line / (0.6f * static_cast<float>(name.size())) - 1.0f);
        return std::pair{drawn, std::clamp(fit, 8.0f, 12.0f) + 1.0f};
    };
    const auto [two, two_fit] = name_line(0, 2.0f);
    const auto [none, none_fit] = name_line(1, 0.0f);
    EXPECT_EQ(two, two_fit);
    EXPECT_EQ(none, none_fit);
    // Without this check both sizes could sit at the same limit and the two equalities above would
    // still hold.
    EXPECT_LT(two, none) << "the 44 px are felt";
    // Equal card widths show that the smaller text is due to the abilities and not to a narrower
    // card.
    EXPECT_EQ(h.size(cards[0]).x, h.size(cards[1]).x);
}

TEST(QueueRow, EmptyLanesAndTheNextRoundGroup) {
    State s = testing::showing(queued(0, 0));
    Strip f;
    // An empty lane still has one child, the line of text that stands in for the cards.
    EXPECT_TRUE(f.cards(s, Section::Actions).size() == 1);
    EXPECT_EQ(f.texts(f.row), (std::vector<std::string>{"ACTIONS", "NO ACTIONS QUEUED"}));

    State upgrade = testing::showing(queued(2, 0));
    const std::vector<rules::Team> next{1, 0};
    Strip commands;
    commands.cards(upgrade, Section::Commands, 900.0f, next);
    EXPECT_EQ(commands.h.children(commands.row).size(), 4u);  // title, lane, group, its cards
    EXPECT_NO_FATAL_FAILURE(commands.h.text_node("ROUND"));
    Strip actions;
    actions.cards(upgrade, Section::Actions, 900.0f, next);
    // The next order is passed here too, but the actions row stays at title and lane: the group
    // belongs to the commands row.
    EXPECT_EQ(actions.h.children(actions.row).size(), 2u);
}

}  // namespace
}  // namespace zorv_game::screen::hud
