// The dock's order controls and the placement, redeploy, ready and upgrade blocks.

#include "zorv_game/screen/hud/phase_controls.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "../board/open_board.hpp"
#include "../match_fixture.hpp"
#include "../ui_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/dock/attack_text.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "zorv_game/screen/hud/upgrades.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using rules::Direction;
using rules::Kind;
using rules::Phase;
using rules::Pos;
using testing::UiHarness;

// Robot 0 of the kind selected on an open 6 x 6 board in the Command phase, robot 3 a foe.
State ordering(Kind kind, Pos at = {2, 2}, std::optional<Pos> foe = std::nullopt) {
    // Tiles are shown as a row letter taken from y and a column number of x + 1, so the default
    // (2, 2) reads C3 and (3, 1) reads B4. The expected labels below follow from this.
    State s = testing::showing(testing::open_board(kind, at, foe));
    s.match.phase = Phase::Command;
    s.select(0);
    return s;
}

// Builds the order controls once and keeps the harness alive, so that a test can go on querying
// the entities. `h` has to stay the first member, because `sprites` is initialised from it and
// `parts` holds entities of its world.
struct Built {
    UiHarness h;
    Sprites sprites = h.placeholder_bank();
    engine::Entity block{};
    std::vector<engine::Entity> parts;  // prompt column, controls row, action column

    Built(const State& s, Fit fit = {false, DockRoom::Regular}) {
        block = h.build([&](engine::ChildSpawner& p) { return order_controls(p, s, sprites, s.match.robot(0), fit); });
        parts = h.children(block);
        // The count is checked with EXPECT because gtest's ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_EQ(parts.size(), 3u);
    }
    std::vector<std::string> texts(engine::Entity under) { return h.texts(under); }
    // Returns the actions in the order in which the harness finds the buttons, so comparing the
    // whole list also checks their order.
    std::vector<Action> actions(engine::Entity under) {
        std::vector<Action> out;
        for (const auto e : h.with<Button>(under)) out.push_back(h.get<Action>(e));
        return out;
    }
    bool has(engine::Entity under, const Action& a) { return std::ranges::count(actions(under), a) > 0; }
};

TEST(OrderControls, LabelsAndBlocks) {
    const Action cancel = Action::Cancel(), pass = Action::Skip(), pass_action = Action::MoveOnly();
    struct Case {
        const char* name;
        // Each state is made inside the loop, so no case can leave changes behind for the next.
        std::function<State()> make;
        std::string label, sentence;
        std::function<void(Built&)> check;
    };
    // For robots that cannot act: the middle row has neither the switch nor a pad.
    const auto empty_controls = [](Built& b) { EXPECT_TRUE(b.h.children(b.parts[1]).empty()); };
    const Case cases[] = {
        {"frozen",
         [] {
             State s = ordering(Kind::Punch);
             // No destination is chosen here, so the action column offers Skip and not MoveOnly.
             s.match.robots[0].debuff = rules::Debuff::Frozen;
             return s;
         },
         "FROZEN", "",
         [&](Built& b) {
             EXPECT_TRUE(b.h.children(b.parts[1]).empty());
             EXPECT_TRUE(b.has(b.parts[2], pass));
             EXPECT_FALSE(b.has(b.parts[2], pass_action));
         }},
        {"paralyzed, moved",
         [] {
             State s = ordering(Kind::Punch);
             s.match.robots[0].debuff = rules::Debuff::Paralyzed;
             // With a destination chosen the offer turns round: MoveOnly is there to carry out the
             // move, and Skip is gone.
             s.destination = Pos{3, 2};
             return s;
         },
         "PARALYZED", "",
         [&](Built& b) {
             EXPECT_TRUE(b.h.children(b.parts[1]).empty());
             EXPECT_TRUE(b.has(b.parts[2], pass_action));
             EXPECT_FALSE(b.has(b.parts[2], pass));
         }},
        {"in smoke, attacking",
         [] {
             State s = ordering(Kind::Punch);
             s.attack_mode = true;
             // The smoke lies on (2, 2), the robot's own tile. Attack mode is on, yet the controls
             // row stays empty.
             s.match.effects.push_back(rules::TileEffect{2, rules::EffectKind::Smoke, Pos{2, 2}, 0});
             return s;
         },
         "IN SMOKE", "", empty_controls},
        {"carrying the payload",
         [] {
             State s = ordering(Kind::Punch);
             // The match mode and the robot's flag are set together, so that the payload is
             // carried in a match that has one.
             s.match.mode = rules::Mode::Payload;
             s.match.robots[0].payload = true;
             return s;
         },
         "CARRYING THE PAYLOAD", "It moves 1 tile and cannot act.", empty_controls},
        {"second action after a repair",
         [] {
             State s = ordering(Kind::Punch);
             s.first_ability = rules::Ability::repair();
             return s;
         },
         "SECOND ACTION, AFTER REPAIR", "",
         [&](Built& b) {
             // The full list is compared, so an extra button or a swapped order fails here and not
             // just a missing one.
             EXPECT_EQ(b.actions(b.parts[2]), (std::vector<Action>{Action::GiveFirst(), cancel}));
         }},
        {"second action", [] {
             State s = ordering(Kind::Punch);
             // A first ability turns the prompt to the second action and is named in the label by
             // its direction.
             s.first_ability = rules::Ability::lane(Direction::North);
             return s;
         },
         "SECOND ACTION, AFTER ATTACK NORTH", "",
         [&](Built& b) { EXPECT_TRUE(b.has(b.parts[2], Action::GiveFirst())); }},
        {"move mode", [] { return ordering(Kind::Cannon); }, "MOVE", "",
         [&](Built& b) {
             ASSERT_EQ(b.h.children(b.parts[1]).size(), 1u);  // the switch alone
         }},
        {"push bot", [] {
             State s = ordering(Kind::Push);
             s.attack_mode = true;
             return s;
         },
         "BURST", "",
         [&](Built& b) {
             ASSERT_EQ(b.h.children(b.parts[1]).size(), 2u);  // switch and QUEUE BURST, no pad
             EXPECT_EQ(b.h.get<Action>(b.h.children(b.parts[1])[1]), Action::Queue());
             EXPECT_NO_FATAL_FAILURE(b.h.text_node("QUEUE BURST"));
         }},
        {"storm bot, no tile", [] {
             State s = ordering(Kind::Storm);
             // Attack mode without a target tile leaves the switch alone in the row. The storm
             // test further down sets a tile and gets a second child, the queue button.
             s.attack_mode = true;
             return s;
         },
         "PICK A TILE", "", [&](Built& b) { EXPECT_EQ(b.h.children(b.parts[1]).size(), 1u); }},
        {"dual cannon, no axis", [] {
             State s = ordering(Kind::DualCannon);
             s.attack_mode = true;
             return s;
         },
         "AIM AN AXIS", "", [](Built&) {}},
        {"dual cannon aimed west", [] {
             State s = ordering(Kind::DualCannon);
             s.attack_mode = true;
             // Aiming one way is enough: the label names both ends of the axis.
             s.aim(Direction::West);
             return s;
         },
         "FIRE WEST AND EAST", "",
         [&](Built& b) {
             // One button serves a whole axis and carries East or North as its action. The west
             // aim is therefore looked up through East.
             const auto ew = b.h.button_with(Action::Direction(Direction::East));
             const auto ns = b.h.button_with(Action::Direction(Direction::North));
             // The thicker border marks the aimed axis, 2 px against 1 px for the other.
             EXPECT_EQ(b.h.get<ui::Node>(ew).border.left, px(2));
             EXPECT_EQ(b.h.get<ui::Node>(ns).border.left, px(1));
             EXPECT_EQ(b.h.size(ew), (ui::Vec2{95, 22}));
             EXPECT_NO_FATAL_FAILURE(b.h.text_node("E\u2013W"));
         }},
        {"wind tunnel, no line", [] {
             State s = ordering(Kind::WindTunnel);
             s.attack_mode = true;
             return s;
         },
         "PICK A ROW OR COLUMN", "Click any tile for its line, then pick the way the wind blows.", [](Built&) {}},
        {"boulder on empty ice", [] {
             State s = ordering(Kind::Boulder, {0, 2});
             s.attack_mode = true;
             s.aim(Direction::East);
             s.lob_distance = 2;
             // The landing tile is x = 0 + 2 in row 2, so its index is 2 + 6 * 2 = 14 on the board
             // 6 tiles wide, and its label is C3.
             s.match.tiles[2 + 6 * 2] = rules::Tile{rules::Tile::Ice};
             return s;
         },
         "THROW EAST ONTO C3", "It cracks the ice and sinks.", [](Built&) {}},
        {"boulder on a robot on ice", [] {
             State s = ordering(Kind::Boulder, {0, 2}, Pos{2, 2});
             s.attack_mode = true;
             s.aim(Direction::East);
             s.lob_distance = 2;
             // The same ice as in the case before, but with the foe standing on it. The robot
             // decides the sentence, so nothing is said about cracking the ice.
             s.match.tiles[2 + 6 * 2] = rules::Tile{rules::Tile::Ice};
             return s;
         },
         "THROW EAST ONTO C3", "It hits what stands there.", [](Built&) {}},
        {"lob without a landing tile", [] {
             // Column 5 is the east edge of the board 6 tiles wide, so a lob to the east has
             // nowhere to land. The label then ends after ONTO with its space.
             State s = ordering(Kind::Artillery, {5, 2});
             s.attack_mode = true;
             s.aim(Direction::East);
             return s;
         },
         "LOB EAST ONTO ", "",
         [&](Built& b) {
             // Both the short and the long wordings are ruled out, so no distance buttons may
             // appear in either form.
             for (const char* step : {"FAR", "NEAR", "FARTHER", "NEARER"})
                 for (const auto& t : b.texts(b.parts[1])) EXPECT_NE(t, step);
         }},
    };
    for (const Case& c : cases) {
        const State s = c.make();
        // The `controls` field is taken from the result itself, so the comparison covers only the
        // label and the sentence. The controls are checked through the built block instead.
        EXPECT_EQ(order_prompt(s, s.match.robot(0)), (OrderPrompt{c.label, c.sentence, order_prompt(s, s.match.robot(0)).controls}))
            << c.name;
        Built b(s);
        EXPECT_EQ(b.texts(b.parts[0]).at(0), c.label) << c.name;
        c.check(b);
        // Cancel has to be offered in all of these cases, including those where the robot cannot
        // act.
        EXPECT_TRUE(b.has(b.parts[2], Action::Cancel())) << c.name;
    }
}

TEST(OrderControls, StormCallsDownOnTheTile) {
    State s = ordering(Kind::Storm);
    s.attack_mode = true;
    s.target_step = Pos{3, 1};
    // Stops the test early if the tile is out of reach, since the label and the queue button below
    // depend on a valid attack.
    ASSERT_TRUE(s.aimed_attack()) << "the storm reaches B4";
    EXPECT_EQ(order_prompt(s, s.match.robot(0)).label, "CALL DOWN ON B4");
    Built b(s);
    EXPECT_EQ(b.h.children(b.parts[1]).size(), 2u);  // switch and QUEUE ATTACK: never a pad
}

TEST(OrderControls, WindTunnelLineAndSteps) {
    State s = ordering(Kind::WindTunnel);
    s.attack_mode = true;
    s.aim(Direction::North);
    // With a north aim only the tile's x chooses the line: x = 2 is COLUMN 3, and y = 4 does not
    // show in the label.
    s.target_step = Pos{2, 4};
    const OrderPrompt p = order_prompt(s, s.match.robot(0));
    EXPECT_EQ(p.label, "BLOW NORTH DOWN COLUMN 3");
    EXPECT_EQ(p.sentence, "Click another tile to move the line, or the line again to queue.");
    // The narrow dock shortens the buttons that shift the line, from COLUMN WEST to COL W.
    Built narrow(s, {false, DockRoom::Narrow});
    EXPECT_NO_FATAL_FAILURE(narrow.h.text_node("COL W"));
    EXPECT_NO_FATAL_FAILURE(narrow.h.text_node("COL E"));
    Built roomy(s);
    EXPECT_NO_FATAL_FAILURE(roomy.h.text_node("COLUMN WEST"));
}

TEST(OrderControls, PadsByPattern) {
    using Row = std::vector<std::optional<Heading>>;
    // A heading is a flag and a number: false means that the number is a Direction, true that it
    // is a Diagonal. The two helpers keep that pairing in one place.
    const auto d = [](Direction x) { return std::optional<Heading>{Heading{false, static_cast<std::uint8_t>(x)}}; };
    const auto g = [](rules::Diagonal x) { return std::optional<Heading>{Heading{true, static_cast<std::uint8_t>(x)}}; };
    using D = rules::Diagonal;
    // Lanes fill a 2 x 2 pad: west and north above, south and east below.
    EXPECT_EQ(aim_rows(rules::Pattern::lane(std::nullopt)),
              (std::vector<Row>{{d(Direction::West), d(Direction::North)}, {d(Direction::South), d(Direction::East)}}));
    // Diagonals alone use a 3 x 3 pad turned by an eighth, so north-west sits at the top middle.
    // The corners and the centre have no heading.
    EXPECT_EQ(aim_rows(rules::Pattern::diagonal(std::nullopt, false)),
              (std::vector<Row>{{std::nullopt, g(D::NorthWest), std::nullopt},
                                {g(D::SouthWest), std::nullopt, g(D::NorthEast)},
                                {std::nullopt, g(D::SouthEast), std::nullopt}}));
    // When lanes are allowed too, the corners are used for them, and the top left one becomes
    // west.
    EXPECT_EQ(aim_rows(rules::Pattern::diagonal(3, true))[0][0], d(Direction::West));

    // A diagonal-only robot's pad: empty corners are plain 46 x 22 cells.
    State s = ordering(Kind::Crossbow);
    s.attack_mode = true;
    s.match.robots[0].kind = Kind::Crossbow;
    // Checks the premise of the test: if this robot's pattern also took lanes, the corners would
    // hold buttons and there would be no empty cell to look at.
    if (rules::Ability::lane(Direction::North).fits(s.match.robot(0).pattern())) GTEST_SKIP() << "the crossbow also takes lanes";
    Built b(s);
    // Child 0 of the controls row is the switch, and the pad follows it.
    const auto pad = b.h.children(b.parts[1]).at(1);
    const auto rows = b.h.children(pad);
    ASSERT_EQ(rows.size(), 3u);
    const auto corner = b.h.children(rows[0])[0];
    // The empty corner keeps the size of a full cell, which keeps the rows lined up, but it is no
    // button and cannot be pressed.
    EXPECT_EQ(b.h.size(corner), (ui::Vec2{46, 22}));
    EXPECT_FALSE(b.h.world().has<Button>(corner));
}

TEST(OrderControls, TheTossersRefusedCellsAreDimYetCarryTheirAction) {
    // The robot stands in the corner with its only foe directly east, so the four lanes do not all
    // have the same answer.
    State s = ordering(Kind::Toss, {0, 0}, Pos{1, 0});
    s.attack_mode = true;
    std::vector<Direction> refused;
    // The refused lanes are asked from the state and not written out, so the test compares the pad
    // with the same rule that decides the aim.
    for (const Direction d : {Direction::North, Direction::East, Direction::South, Direction::West})
        if (!s.can_aim_lane(d)) refused.push_back(d);
    // At least one refused and one allowed lane are needed, or the loop below would check only one
    // of the two looks.
    ASSERT_FALSE(refused.empty());
    ASSERT_LT(refused.size(), 4u);
    Built b(s);
    for (const Direction d : {Direction::North, Direction::East, Direction::South, Direction::West}) {
        const bool off = std::ranges::find(refused, d) != refused.end();
        // The cell is found through its action, which shows that a refused lane still carries it
        // although it is dimmed.
        const auto cell = b.h.button_with(Action::Direction(d));
        EXPECT_FLOAT_EQ(b.h.get<ui::BackgroundColor>(cell).color.a, off ? 0.3f : 1.0f);
        const auto parts = b.h.children(cell);
        const auto bars = b.h.children(b.h.children(parts[0])[0]);
        // The marker's last bar is filled at 0.85 of its opacity.
        EXPECT_FLOAT_EQ(b.h.get<ui::BackgroundColor>(bars.back()).color.a, 0.85f * (off ? 0.21f : 0.7f));
        EXPECT_FLOAT_EQ(b.h.span(parts[1]).color.a, off ? 0.3f : 1.0f);
    }
}

TEST(OrderControls, NotRoomy) {
    State s = ordering(Kind::Artillery, {0, 2});
    s.attack_mode = true;
    s.aim(Direction::East);
    // The queue button and the distance steps looked up below need a valid attack, so this is
    // settled first.
    ASSERT_TRUE(s.aimed_attack());
    // Either reason is enough to shorten the controls: a narrow dock at normal size, or the
    // compact fit in a regular dock.
    for (const Fit fit : {Fit{false, DockRoom::Narrow}, Fit{true, DockRoom::Regular}}) {
        Built b(s, fit);
        const auto toggle = b.h.children(b.parts[1])[0];
        // Icons and the movement number only.
        EXPECT_EQ(b.texts(toggle), (std::vector<std::string>{std::to_string(s.match.robot(0).speed())}));
        EXPECT_NO_FATAL_FAILURE(b.h.text_node("FAR"));
        EXPECT_NO_FATAL_FAILURE(b.h.text_node("NEAR"));
        const auto queue = b.h.button_with(Action::Queue());
        EXPECT_EQ(b.h.children(queue).size(), 1u) << "no key cap";
    }
    Built roomy(s);
    EXPECT_NO_FATAL_FAILURE(roomy.h.text_node("MOVE"));
    EXPECT_NO_FATAL_FAILURE(roomy.h.text_node("SPACE"));
    EXPECT_NO_FATAL_FAILURE(roomy.h.text_node("FARTHER"));
    // With room to spare the queue button gets a second child, its key cap, which is where SPACE
    // comes from.
    EXPECT_EQ(roomy.h.children(roomy.h.button_with(Action::Queue())).size(), 2u);
}

// ---- Placement, redeploy, ready, upgrade ------------------------------------------------

struct Block {
    // Unlike Built, this leaves the building to the test, because the blocks below take different
    // arguments. `sprites` is initialised from `h`, so their order matters.
    UiHarness h;
    Sprites sprites = h.placeholder_bank();
    std::vector<std::string> texts() { return h.texts(h.root); }
};

TEST(PlacementControls, PromptByPendingTileAndNotice) {
    State base = testing::showing(rules::Match::make());
    // The names are emptied before `who` is read, so the expected prompts use the same fallback
    // name as the block.
    base.names = {"", "", ""};
    const std::string who = base.player(base.match.active_team());
    struct Case {
        const char* name;
        std::optional<Kind> kind;
        std::optional<Pos> tile;
        bool notice;
        Fit fit;
        std::vector<std::string> texts;
    };
    const std::string_view water = "No robot deploys in water. Pick a lit tile.";
    // The notice shows only while no tile is pending and the fit is not compact. A pending tile
    // brings the confirm and clear buttons in its place, and the narrow dock leaves out the RETURN
    // key cap. Tile (1, 2) reads C2. A tile may be pending before a kind is chosen, and then the
    // prompt asks for the kind.
    const Case cases[] = {
        {"kind and notice", Kind::Push, std::nullopt, true, {false, DockRoom::Regular},
         {who + ": PLACE PUSH BOT", std::string(water)}},
        {"notice hidden when compact", Kind::Push, std::nullopt, true, {true, DockRoom::Regular}, {who + ": PLACE PUSH BOT"}},
        {"pending tile", Kind::Push, Pos{1, 2}, true, {false, DockRoom::Regular},
         {who + ": PLACE PUSH BOT AT C2", "CONFIRM PLACEMENT", "RETURN", "CLEAR"}},
        {"pending tile, narrow", Kind::Push, Pos{1, 2}, false, {false, DockRoom::Narrow},
         {who + ": PLACE PUSH BOT AT C2", "CONFIRM PLACEMENT", "CLEAR"}},
        {"no kind", std::nullopt, Pos{1, 2}, false, {false, DockRoom::Regular},
         {who + ": CHOOSE A BOT TO PLACE AT C2", "CONFIRM PLACEMENT", "RETURN", "CLEAR"}},
    };
    for (const Case& c : cases) {
        State s = base;
        s.deploy_kind = c.kind;
        s.placement_tile = c.tile;
        if (c.notice) s.notice = water;
        Block b;
        b.h.build([&](engine::ChildSpawner& p) { deploy_controls(p, s, c.fit); });
        EXPECT_EQ(b.texts(), c.texts) << c.name;
    }
    // An unnamed third squad.
    State third = base;
    // The turn order holds only squad 2 and the slot points at it, so the active squad is the
    // third one, shown as SQUAD 3 because its name is empty.
    third.match.order = {2};
    third.match.turns = {0, 1, 2};
    third.match.slot = 0;
    // With neither a kind nor a tile, the prompt has no "AT" part.
    third.deploy_kind.reset();
    Block b;
    b.h.build([&](engine::ChildSpawner& p) { deploy_controls(p, third, {}); });
    EXPECT_EQ(b.texts().at(0), "SQUAD 3: CHOOSE A BOT TO PLACE");
}

TEST(PlacementControls, RedeployOffersNextBotForTwoWaiting) {
    State s = testing::showing(testing::deployed());
    const rules::Team acting = s.match.active_team();
    // Collects the acting squad's robots by index, so the test does not depend on how the fixture
    // orders them.
    std::vector<std::size_t> mine;
    for (std::size_t i = 0; i < s.match.robots.size(); ++i)
        if (s.match.robots[i].team == acting) mine.push_back(i);
    // One fallen robot leaves nobody to switch to; two make NEXT BOT useful. The same checks run
    // for both.
    for (const std::size_t fallen : {1u, 2u}) {
        State t = s;
        for (std::size_t k = 0; k < fallen; ++k) {
            auto& bot = t.match.robots[mine[k]];
            // A robot waiting to return has no health and no position, and its respawn round has
            // come. The three are set together so that can_redeploy() accepts it.
            bot.hp = 0;
            bot.position.reset();
            bot.respawn_round = t.match.round;
        }
        ASSERT_TRUE(t.match.can_redeploy(mine[0]));
        t.placement_tile = Pos{0, 0};
        Block b;
        b.h.build([&](engine::ChildSpawner& p) { redeploy_controls(p, t, mine[0], {}); });
        const auto texts = b.texts();
        EXPECT_EQ(texts.at(0), "REDEPLOY " + robot_name(t.match, mine[0]) + " AT A1");
        // NEXT BOT appears once for two waiting robots and not at all for one.
        EXPECT_EQ(std::ranges::count(texts, "NEXT BOT"), fallen == 2 ? 1 : 0);
        EXPECT_EQ(std::ranges::count(texts, "CONFIRM REDEPLOY"), 1);
    }
}

TEST(ReadyControls, ReadyAsSoonAsTheCommandIsQueued) {
    struct Case {
        const char* name;
        std::function<void(State&)> set;
        const char* label;
    };
    // Being online does not change the label by itself. It turns to READY once a ready job is
    // pending, without waiting for that job to be finished.
    const Case cases[] = {
        {"local", [](State&) {}, "EVERY SLOT IS SET"},
        {"online, not ready", [](State& s) { s.online.emplace(); }, "EVERY SLOT IS SET"},
        {"online, ready queued", [](State& s) { s.online.emplace(); s.online->pending = {online::MatchJob::ready(2)}; }, "READY"},
    };
    for (const Case& c : cases) {
        State s = testing::showing(testing::deployed());
        s.match.phase = Phase::AwaitAct;
        c.set(s);
        Block b;
        b.h.build([&](engine::ChildSpawner& p) { ready_controls(p, s, {}); });
        EXPECT_EQ(b.texts().at(0), c.label) << c.name;
    }
}

TEST(UpgradeControls, ThreeCasesAndTheButton) {
    State s = testing::showing(testing::deployed());
    s.match.phase = Phase::Upgrade;
    // Energy is held per squad. The button is expected to show 6, the first squad's amount, and
    // not the 2 of the other.
    s.match.energy = {6, 2};
    {
        Block b;
        b.h.build([&](engine::ChildSpawner& p) { upgrade_controls(p, s, b.sprites, {}); });
        EXPECT_EQ(b.texts().at(0), "BUY UPGRADES");
        const auto button = b.h.button_with(Action::ToggleUpgrades());
        const auto parts = b.h.children(button);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(b.h.span(parts[0]).size, 14.0f);
        // The energy part is a pair, a 15 x 15 icon followed by the number, and the number has the
        // same font size as the button's label.
        const auto energy = b.h.children(parts[1]);
        EXPECT_EQ(b.h.size(energy[0]), (ui::Vec2{15, 15}));
        EXPECT_EQ(b.h.span(energy[1]).size, 14.0f);
        EXPECT_EQ(b.h.span(energy[1]).text, "6");
        EXPECT_EQ(b.h.size(button).y, 34.0f);
    }
    {
        State out = s;
        out.online.emplace();
        // Only the second squad is remote, so the first is the one played here and the one that
        // has to be out.
        out.online->remote = {false, true};
        for (auto& bot : out.match.robots)
            if (bot.team == 0) {
                bot.hp = 0;
                bot.position.reset();
                // Clearing the respawn round is what makes the loss final. In the redeploy test
                // above, robots with no health but a respawn round can still return.
                bot.respawn_round.reset();
            }
        ASSERT_TRUE(out.out_of_match());
        Block b;
        b.h.build([&](engine::ChildSpawner& p) { upgrade_controls(p, out, b.sprites, {}); });
        EXPECT_EQ(b.texts().at(0), "OUT OF THE MATCH");
    }
    {
        State waiting = s;
        // Both squads play by themselves, so nobody is asked to buy and the heading loses its BUY.
        waiting.autoplay.flags = {true, true};
        Block b;
        b.h.build([&](engine::ChildSpawner& p) { upgrade_controls(p, waiting, b.sprites, {}); });
        EXPECT_EQ(b.texts().at(0), "UPGRADES");
    }
}

}  // namespace
}  // namespace zorv_game::screen::dock

namespace zorv_game::screen::dock {
namespace {

TEST(ActionNames, ByAction) {
    using A = rules::Ability;
    struct Case {
        std::optional<A> action;
        const char* name;
    };
    // A gust's number is read by its direction: 2 is ROW C when blowing east and COLUMN 3 when
    // blowing north. With no action at all the name is NONE, so callers get a word to show and not
    // an empty text.
    const Case cases[] = {
        {A::lane(Direction::North), "ATTACK NORTH"},      {A::lob(Direction::East, 2), "LOB EAST 2"},
        {A::burst(), "BURST"},                            {A::call(Pos{3, 1}), "CALL ON B4"},
        {A::diagonal_shot(rules::Diagonal::SouthWest), "SHOOT SOUTH-WEST"},
        {A::repair(), "REPAIR"},                          {A::gust(Direction::East, 2), "BLOW EAST ALONG ROW C"},
        {A::gust(Direction::North, 2), "BLOW NORTH DOWN COLUMN 3"}, {std::nullopt, "NONE"},
    };
    for (const Case& c : cases) EXPECT_EQ(action_name(c.action), c.name);
}

}  // namespace
}  // namespace zorv_game::screen::dock
