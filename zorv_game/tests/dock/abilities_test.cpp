// The dock's ability and status rows on small matches, laid out without a window.

#include "zorv_game/screen/dock/abilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.hpp"
#include "bank_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/dock/attack_text.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace ui = engine::ui;
using rules::Unit;
using testing::UiHarness;

using testing::numbered_sprites;

// Checks the sentences, colours and icons that abilities() lays out for a robot or a creature. The
// tests start from command_phase(), edit the state and read the result back through rows_of(),
// which builds the rows in a fresh harness on each call, so a test can change the state and ask
// again. The order they pin down puts the order, move and redeploy rows above the attack row, and
// the status rows below it. Row keeps what was read from one laid-out row.
struct Row {
    std::string text;
    Color colour;
    std::optional<ui::ImageId> image;  // none: an attack marker
};

// Walks the children of the harness root, each of which must be a row of two cells: the icon cell
// first, then the text cell. The glyph and the words are the first child of their cell. The cell
// sizes are checked here as well, so each test that reads rows also covers their layout.
std::vector<Row> rows_of(const State& state, bool creature, std::size_t index) {
    UiHarness h;
    const Sprites sprites = numbered_sprites();
    h.build([&](engine::ChildSpawner& p) { abilities(p, state, sprites, creature, index); });
    std::vector<Row> out;
    for (const engine::Entity row : h.children(h.root)) {
        const auto cells = h.children(row);
        EXPECT_EQ(cells.size(), 2u);
        // The EXPECT above records a failure but doesn't stop, so this keeps a malformed row from
        // being indexed below.
        if (cells.size() != 2) continue;
        const engine::Entity glyph = h.children(cells[0]).front();
        const engine::Entity words = h.children(cells[1]).front();
        const auto& span = h.span(words);
        // Null when the glyph carries no image, which is how an attack marker is told from a
        // sprite icon.
        const ui::ImageNode* image = h.world().get<ui::ImageNode>(glyph);
        out.push_back({span.text, span.color, image ? std::optional(image->image) : std::nullopt});
        // The icon cell keeps 14 px; the text cell takes what is left and may shrink to nothing.
        EXPECT_EQ(h.size(cells[0]).x, 14.0f);
        EXPECT_EQ(h.get<ui::Node>(cells[1]).min_width, engine::layout::px(0));
        EXPECT_EQ(span.size, 12.0f);
    }
    return out;
}

// Drops colours and images so that a whole list of sentences can be compared in one check.
std::vector<std::string> texts(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows) out.push_back(r.text);
    return out;
}

using testing::command_phase;

TEST(Abilities, OrderRowThenMoveRowThenAttack) {
    State s = command_phase();
    const std::size_t r = testing::first_free(s.match);
    const rules::Bot& bot = s.match.robot(r);
    // Holds both an action and a follow-up, which the order row joins with "then".
    s.match.commands.push_back(rules::CommandSlot{
        .robot = r, .action = rules::Ability::lane(rules::Direction::North), .follow_up = rules::Ability::burst()});
    // The move row is about the selected robot, so both the selection and the destination are set.
    s.selected = r;
    // One tile further in y, so a robot at (2, 3) would be sent to (2, 4). The sum is an int, and
    // the braces refuse to narrow it without the cast. The robot must stand on the board, as its
    // position is dereferenced.
    const rules::Pos there{static_cast<std::int8_t>(bot.position->x), static_cast<std::int8_t>(bot.position->y + 1)};
    s.destination = there;
    const auto rows = rows_of(s, false, r);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Ordered: ATTACK NORTH, then BURST.");
    EXPECT_EQ(rows[0].colour, GOLD_INK);
    // Compared with a second call to numbered_sprites(), so the ids must come out the same on each
    // call.
    EXPECT_EQ(rows[0].image, numbered_sprites().icons.attack);
    EXPECT_EQ(rows[1].text, "Moves to " + there.name() + ".");
    EXPECT_EQ(rows[1].image, numbered_sprites().icons.move);
    EXPECT_EQ(rows[2].text, attack_description(bot));
    EXPECT_EQ(rows[2].colour, CREAM_INK);
    EXPECT_FALSE(rows[2].image) << "the attack row carries the kind's marker";

    // A move-only order and a redeploy read their own sentences; no move row without a move.
    s.destination = bot.position;
    // Replaces the slot pushed above, so the robot still has a single order. This one names no
    // action.
    s.match.commands.back() = rules::CommandSlot{.robot = r};
    EXPECT_EQ(texts(rows_of(s, false, r)), (std::vector<std::string>{"Ordered to move only.", attack_description(bot)}));
    s.match.commands.back() = rules::CommandSlot{.robot = r, .redeploy = true};
    const auto redeployed = rows_of(s, false, r);
    EXPECT_EQ(redeployed.front().text, "Redeployed this round. It moves and acts from the next.");
    EXPECT_EQ(redeployed.front().image, numbered_sprites().icons.sparkle);
}

TEST(Abilities, RedeployWaits) {
    struct Case {
        std::uint32_t wait;
        const char* text;
        Color colour;
    };
    // The waits count from round 3, set below: a wait of 1 ends in round 4 and a wait of 3 in
    // round 6. With 0 the respawn round is the current one, and the row turns green.
    const Case cases[] = {
        {0, "Its wait is over: it can redeploy in place of an order this round.", READY_GREEN},
        {1, "Can redeploy next round, round 4.", CREAM_INK},
        {3, "Can redeploy in 3 rounds, from round 6.", CREAM_INK},
    };
    for (const Case& c : cases) {
        State s = command_phase();
        s.match.round = 3;
        // A fallen robot has no hit points, no position and a round in which it may return. All
        // three are set so that the state holds together.
        rules::Bot& fallen = s.match.robots[1];
        fallen.hp = 0;
        fallen.position.reset();
        fallen.respawn_round = 3 + c.wait;
        const auto rows = rows_of(s, false, 1);
        // The wait comes first and the attack row, shown for a fallen robot too, comes second.
        ASSERT_EQ(rows.size(), 2u) << c.wait;
        EXPECT_EQ(rows[0].text, c.text);
        EXPECT_EQ(rows[0].colour, c.colour);
        // The robot being ordered never shows its wait.
        s.selected = 1;
        EXPECT_EQ(rows_of(s, false, 1).size(), 1u) << c.wait;
    }
}

TEST(Abilities, StatusRowsBuffAboveHold) {
    // rows and colours run in parallel, so colours[i] belongs to rows[i] and both lists need the
    // same length.
    struct Case {
        std::optional<rules::Buff> buff;
        std::uint8_t buff_rounds;
        std::optional<rules::Debuff> debuff;
        std::uint8_t debuff_rounds;
        std::vector<std::string> rows;  // after the attack row
        std::vector<Color> colours;
    };
    // A count of 1 reads "for this round", and 3 reads "for 3 rounds, counting this one". The
    // Shield and Burn sentences name no count of rounds, so the numbers given with them don't
    // show.
    const Case cases[] = {
        {rules::Buff::Angry, 1, {}, 0, {"Angry for this round: its attack deals double damage."}, {ANGRY_RED}},
        {rules::Buff::Angry, 3, {}, 0, {"Angry for 3 rounds, counting this one: its attack deals double damage."}, {ANGRY_RED}},
        {rules::Buff::Shield,
         0,
         rules::Debuff::Frozen,
         2,
         {"SHIELD: blocks the next damage it would take.",
          "Frozen for 2 rounds, counting this one: it can't move or act but to repair, which breaks it free. Its ice "
          "blocks the next damage it would take, then shatters."},
         {SHIELD_BLUE, FROST_BLUE}},
        {{}, 0, rules::Debuff::Burn, 3,
         {"Burning: it takes 1 damage as each round's actions end, until it repairs or ends up in water."}, {BURN_ORANGE}},
        {{}, 0, rules::Debuff::Paralyzed, 1,
         {"Paralyzed for this round: it can't move or act but to repair, which breaks it free."}, {SHOCK_YELLOW}},
    };
    for (const Case& c : cases) {
        State s = command_phase();
        rules::Bot& bot = s.match.robots[0];
        bot.buff = c.buff;
        bot.buff_rounds = c.buff_rounds;
        bot.debuff = c.debuff;
        bot.debuff_rounds = c.debuff_rounds;
        const auto rows = rows_of(s, false, 0);
        // One attack row plus the expected status rows. The Shield and Frozen case gives 3 in all,
        // with the buff above the debuff.
        ASSERT_EQ(rows.size(), 1 + c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(rows[1 + i].text, c.rows[i]);
            EXPECT_EQ(rows[1 + i].colour, c.colours[i]) << c.rows[i];
        }
    }
}

TEST(Abilities, RowsFollowTheStagedStatuses) {
    // A burn blocked by a shield at the round's end: the shield shows until the burn lands,
    // though the live match has already spent it.
    State s = command_phase();
    // The live robot has no buff, so a SHIELD row can only come from the round-end event set next.
    s.match.robots[0].buff.reset();
    s.round_end = rules::RoundEndEvent{{{Unit::robot(0), *s.match.robots[0].position, true, false, 1}}, {}};
    // The staged time decides what shows: at 0.1 s the shield is still up, and at 0.31 s its row
    // is gone. The state is otherwise the same for both calls.
    s.step_timer.set_elapsed(engine::from_seconds(0.1));
    EXPECT_EQ(texts(rows_of(s, false, 0)).back(), "SHIELD: blocks the next damage it would take.");
    s.step_timer.set_elapsed(engine::from_seconds(0.31));
    EXPECT_EQ(rows_of(s, false, 0).size(), 1u);
}

TEST(Abilities, CreatureRows) {
    State s = command_phase();
    // A creature's place in this list is its index, so Unit::creature(2) below is the Slime.
    s.match.creatures = {rules::Creature{.hp = 3, .kind = rules::CreatureKind::Shardback, .position = rules::Pos{0, 0}},
                         rules::Creature{.hp = 2, .kind = rules::CreatureKind::Puffcap, .position = rules::Pos{1, 0}},
                         rules::Creature{.hp = 2, .kind = rules::CreatureKind::Slime, .position = rules::Pos{2, 0}}};
    // Only the Slime has a queued action, so it alone gets a second row, telling where it acts
    // this round.
    s.match.actions.push_back(
        rules::QueuedAction{.actor = Unit::creature(2), .ability = rules::Ability::lane(rules::Direction::North)});
    EXPECT_EQ(texts(rows_of(s, true, 0)),
              (std::vector<std::string>{"Never acts, but strikes back for 1 damage at any attack that hurts it."}));
    EXPECT_EQ(texts(rows_of(s, true, 1)),
              (std::vector<std::string>{"Stays put and puffs smoke onto the 4 tiles beside it. Units in smoke cannot act."}));
    const auto slime = rows_of(s, true, 2);
    EXPECT_EQ(texts(slime), (std::vector<std::string>{
                                "Oozes 1 tile down the lane it picks, or strikes what stands there for 1 damage.",
                                "This round it acts north."}));
    EXPECT_EQ(slime[1].colour, GOLD_INK);
}

TEST(AbilitiesDeath, AnIndexOutsideTheMatchStops) {
    const State s = command_phase();
    // The size is the first index past the end: with 4 robots, index 4 names none. GoogleTest runs
    // the call in a child process, which must die with this message on its error output.
    EXPECT_DEATH(rows_of(s, false, s.match.robots.size()), "robot index names no robot");
}

}  // namespace
}  // namespace zorv_game::screen::dock
