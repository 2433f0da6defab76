// The attribute tree: node states and tips from a match, the row layout and its ordering, the
// connector strips, the header, the symbols and the purchase pulse.

#include "engine/assets.hpp"
#include "zorv_game/screen/widgets/tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/schedule.hpp"
#include "match_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"

namespace zorv_game::screen::tree {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using testing::UiHarness;
using rules::Kind;

// A match whose robot 0 is a living PUNCH BOT of squad 0 with the given nodes and energy.
State punch(std::uint32_t upgrades = 0, std::uint32_t energy = 10) {
    State s = testing::showing(testing::deployed());
    rules::Bot& bot = s.match.robots[0];
    bot.kind = Kind::Punch;
    // A bit set: bit n means the robot owns node n, so (1u << 0) | (1u << 12) owns nodes 0 and 12.
    bot.upgrades = upgrades;
    bot.hp = 3;
    // The fixture may leave the robot without a position. A living robot needs one here, because
    // the destroyed case below is made by clearing both health and position.
    if (!bot.position) bot.position = rules::Pos{0, 0};
    // Every squad starts at zero before the robot's own squad gets its energy, so a price can only
    // be met from that one entry. The list must be sized before it is indexed by team.
    s.match.energy.assign(s.match.turns.size(), 0);
    s.match.energy[bot.team] = energy;
    return s;
}

// Lists the states in node order, so that one comparison covers the whole tree.
std::vector<NodeState> states(const AttributeTree& t) {
    std::vector<NodeState> out;
    for (const TreeNode& n : t.nodes) out.push_back(n.state);
    return out;
}

TEST(TreeModel, StatesAndActionsFromTheMatch) {
    using enum NodeState;
    // Node 3 (BRACE, cost 1) opens with node 0; node 4 (SIPHON) costs 2.
    const AttributeTree rich = AttributeTree::of_match(punch(1u << 0, 2), 0, true);
    EXPECT_EQ(rich.nodes[0].state, Owned);
    EXPECT_EQ(rich.nodes[4].state, Available);
    EXPECT_EQ(rich.nodes[4].action, Action::BuyUpgrade(0, 4));
    EXPECT_EQ(rich.nodes[5].state, Locked);
    // The lock is an optional bool: false is a living robot's match tree, true a destroyed
    // robot's, and empty a tree that belongs to no match.
    EXPECT_EQ(rich.match_lock, false);
    // With one energy instead of two, node 4 turns Unaffordable and loses its action, while node
    // 3, which costs 1, stays Available.
    const AttributeTree poor = AttributeTree::of_match(punch(1u << 0, 1), 0, true);
    EXPECT_EQ(poor.nodes[4].state, Unaffordable);
    EXPECT_FALSE(poor.nodes[4].action);
    EXPECT_EQ(poor.nodes[3].state, Available);
    // The dock's tree never carries actions.
    for (const TreeNode& n : AttributeTree::of_match(punch(1u << 0, 10), 0, false).nodes) EXPECT_FALSE(n.action);

    // A destroyed robot: only Owned, Excluded and Locked, no actions, the destroyed tip.
    State gone = punch((1u << 0) | (1u << 12), 10);
    gone.match.robots[0].hp = 0;
    gone.match.robots[0].position.reset();
    // Actions are asked for and 10 energy is there, so the missing actions below come from the
    // destruction alone.
    const AttributeTree dead = AttributeTree::of_match(gone, 0, true);
    EXPECT_EQ(dead.match_lock, true);
    // Nodes 0 and 12 keep their ownership, and owning 12 shuts out 11. Node 4, which node 0 and
    // this much energy would open for a living robot, reads Locked.
    EXPECT_EQ(states(dead), (std::vector<NodeState>{Owned, Locked, Locked, Locked, Locked, Locked, Locked, Locked, Locked,
                                                     Locked, Locked, Excluded, Owned}));
    for (const TreeNode& n : dead.nodes) EXPECT_FALSE(n.action);
    EXPECT_TRUE(dead.tip(1).ends_with("\nLOCKED: THE ROBOT WAS DESTROYED"));

    // The purchase record flashes exactly its node.
    State bought = punch(1u << 0, 2);
    bought.confirmed_purchase = ConfirmedPurchase{.robot = 0, .node = 0, .time = 4.5f};
    const AttributeTree flashing = AttributeTree::of_match(bought, 0, true);
    // The flash holds the purchase's time, not a yes or no, so the pulse can work out its age from
    // it.
    EXPECT_EQ(flashing.nodes[0].flash, 4.5f);
    EXPECT_EQ(std::count_if(flashing.nodes.begin(), flashing.nodes.end(), [](const TreeNode& n) { return n.flash; }), 1);
}

// A tip is built from lines: the title, the description, then a status line chosen from the node's
// state and the match lock.
TEST(TreeModel, Tips) {
    const AttributeTree plain = AttributeTree::of_match(punch(0, 10), 0, true);
    const auto& catalogue = rules::nodes(Kind::Punch);
    // The head is read from the catalogue, so only the status wording is spelled out in this test.
    const std::string head6 = std::string(catalogue[6].title) + "\n" + std::string(catalogue[6].description);
    // Node 6 is locked although 10 energy would pay for it, because nothing is owned yet. Its line
    // gives both the price and the nodes that open it.
    EXPECT_EQ(plain.tip(6), head6 + "\nLOCKED: 2 ENERGY ONCE IT OWNS +1 MOVEMENT OR DEMOLISHER");
    EXPECT_EQ(plain.tip(0), "+1 HEALTH\n" + std::string(catalogue[0].description) + "\nAVAILABLE FOR 1 ENERGY");
    EXPECT_TRUE(plain.tip(12).ends_with("\nCAPSTONE: A BOT CAN ONLY EVER HAVE ONE"));
    EXPECT_TRUE(AttributeTree::of_match(punch(1u << 0, 1), 0, true)
                    .tip(4)
                    .ends_with("\nAVAILABLE FOR 2 ENERGY, MORE THAN ITS SQUAD HAS"));
    EXPECT_TRUE(AttributeTree::of_match(punch(1u << 0, 1), 0, true).tip(0).ends_with("\nOWNED"));

    // A shut-out capstone names its rival and has no status line.
    const AttributeTree shut = AttributeTree::of_match(punch(1u << 12, 10), 0, true);
    EXPECT_EQ(shut.nodes[11].state, NodeState::Excluded);
    EXPECT_EQ(shut.tip(11), "+1 DAMAGE\n" + std::string(catalogue[11].description) + "\nSHUT OUT BY +1 MOVEMENT");

    // A tree built elsewhere has no match lock: its available nodes read the price alone.
    AttributeTree hangar = plain;
    hangar.match_lock.reset();
    // The state is set by hand, since node 6 is Locked in the copied tree. The tip still names the
    // nodes it depends on, even though the state says Available.
    hangar.nodes[6].state = NodeState::Available;
    EXPECT_TRUE(hangar.tip(6).ends_with("\n2 ENERGY ONCE IT OWNS +1 MOVEMENT OR DEMOLISHER"));
    EXPECT_TRUE(hangar.tip(0).ends_with("\n1 ENERGY"));
}

TEST(TreeModelDeath, IndexesOutsideStop) {
    const State s = punch();
    // The robot count is the first index past the end, so this checks the exact edge. The next
    // line does the same with 13, one past node 12.
    EXPECT_DEATH(AttributeTree::of_match(s, s.match.robots.size(), true), "robot index");
    EXPECT_DEATH(AttributeTree::of_match(s, 0, true).tip(13), "node index 13 past the tree's 13 nodes");
    // A default Symbols has no entries, so looking up any effect stops the process.
    EXPECT_DEATH((void)Symbols{}.at(3), "no entry found for key");
}

TEST(TreeLayout, PunchBotRows) {
    const Rows rows = AttributeTree::of_match(punch(), 0, false).rows();
    // Rows and the places inside them are compared in order. Node 4 stands in the second row and
    // node 8 in the fourth, so their link crosses the third row, where Place::pass(4, 8) keeps a
    // column free for it.
    const Rows want = {
        {Place::of(0), Place::of(1), Place::of(2)},
        {Place::of(3), Place::of(4), Place::of(6), Place::of(7)},
        {Place::of(5), Place::pass(4, 8), Place::of(9), Place::of(10)},
        {Place::of(8), Place::of(12)},
        {Place::of(11)},
    };
    EXPECT_EQ(rows, want);
}

TEST(TreeLayout, SlotCentresAndWidths) {
    // A node counts 1 and a pass-through 0.3, so this row is 3.3 wide. Centres are fractions of
    // that: 0.5 / 3.3 = 0.1515 for node 0, 1.5 / 3.3 = 0.4545 for node 1, and (3 + 0.15) / 3.3 for
    // the pass-through.
    const Rows rows = {{Place::of(0), Place::of(1), Place::of(2), Place::pass(0, 5)}};
    EXPECT_NEAR(place_centre(rows, 0, Place::of(0)), 0.1515f, 1e-4f);
    EXPECT_NEAR(place_centre(rows, 0, Place::of(1)), 0.4545f, 1e-4f);
    EXPECT_NEAR(place_centre(rows, 0, Place::pass(0, 5)), 3.15f / 3.3f, 1e-6f);

    // PUNCH BOT's third row in the drawn graph: node slots 30.30 %, the pass-through 9.09 %.
    UiHarness h;
    engine::Assets<engine::Image> images;
    Sprites sprites;
    // The symbols are drawn before the graph is built, because each square looks up its symbol by
    // effect and a missing entry stops the process.
    sprites.icons.symbols = Symbols::draw(images);
    const AttributeTree tree = AttributeTree::of_match(punch(), 0, false);
    h.build([&](engine::ChildSpawner& p) { tree.graph(p, sprites, 0); });
    const auto parts = h.children(h.only());
    ASSERT_EQ(parts.size(), 9u);  // five rows and four strips between them
    // Rows and strips alternate, so row r is child 2r and parts[4] is the third row. It holds
    // three nodes and one pass-through, 3.3 in all: 1 / 3.3 gives 30.30 % and 0.3 / 3.3 gives 9.09
    // %.
    std::vector<float> widths;
    for (const engine::Entity slot : h.children(parts[4])) widths.push_back(h.get<ui::Node>(slot).width.value);
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_NEAR(widths[0], 30.30f, 0.01f);
    EXPECT_NEAR(widths[1], 9.09f, 0.01f);

    // An empty tree draws a root without rows.
    UiHarness empty;
    const AttributeTree none{};
    empty.build([&](engine::ChildSpawner& p) { none.graph(p, sprites, 0); });
    EXPECT_TRUE(empty.children(empty.only()).empty());
}

// The parts of a connector run that the test compares. Equality is exact, with no tolerance, so
// the expected numbers must be representable as floats, as 9.5 and 6.5 are.
struct RunShape {
    float top, width, height;  // px
    friend bool operator==(const RunShape&, const RunShape&) = default;
};

// Builds only the strip above row 1 at each scale, then checks its height, the order of lit and
// unlit runs, and the shapes of the first lit ones.
TEST(TreeLayout, ConnectorsByScale) {
    const AttributeTree tree = AttributeTree::of_match(punch(1u << 0), 0, false);
    const Rows rows = tree.rows();
    const auto tiers = tree.tiers();
    struct Case {
        std::uint8_t scale;
        std::vector<RunShape> node_target;  // the runs after the sources for one node target
    };
    // Row 1's first target is BRACE (3), fed from node 0 alone: its source run, then the
    // target's own part.
    const Case cases[] = {
        {0, {{0, 3, 9.5f}, {6.5f, 3, 0.5f}, {7, 15, 3}, {10, 9, 3}, {13, 3, 3}}},
        {2, {{0, 2, 6}, {4, 2, 0}, {4, 10, 2}, {6, 6, 2}, {8, 2, 2}}},
        {3, {{0, 1, 4}, {3, 1, 4}}},
    };
    for (const Case& c : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { tree.connectors(p, 1, rows[1], tiers, rows, c.scale); });
        const engine::Entity strip = h.only();
        // The last run of each expected list ends at the strip's bottom edge: 13 + 3 = 16 at scale
        // 0, 8 + 2 = 10 at scale 2 and 3 + 4 = 7 at scale 3.
        EXPECT_EQ(h.get<ui::Node>(strip).height, px(tiers.empty() ? 0 : (c.scale == 0 ? 16 : c.scale == 2 ? 10 : 7)));
        // Lit runs (from the owned node 0, into BRACE and SIPHON) come after every unlit one.
        const auto runs = h.children(strip);
        // Once one gold run has appeared, no run of another colour may follow. The flag also
        // proves that there was at least one gold run to check.
        bool seen_lit = false;
        for (const engine::Entity r : runs) {
            const bool lit = h.get<ui::BackgroundColor>(r).color == GOLD_INK;
            EXPECT_FALSE(seen_lit && !lit) << int(c.scale);
            seen_lit = seen_lit || lit;
        }
        EXPECT_TRUE(seen_lit);
        // The lit pass starts with BRACE: the source run, a horizontal run, then the rest.
        std::vector<RunShape> lit_runs;
        for (const engine::Entity r : runs) {
            if (h.get<ui::BackgroundColor>(r).color != GOLD_INK) continue;
            const auto& n = h.get<ui::Node>(r);
            // Runs whose width is not in pixels are left out, since RunShape holds pixel values
            // only. This drops the horizontal run between the source and the target.
            if (n.width.unit == engine::layout::Val::Unit::Px)
                lit_runs.push_back({n.inset.top.value, n.width.value, n.height.value});
        }
        // There must be enough runs before the list is cut, because resize would otherwise pad it
        // with zero shapes. The cut removes the runs that follow BRACE's own.
        ASSERT_GE(lit_runs.size(), c.node_target.size()) << int(c.scale);
        lit_runs.resize(c.node_target.size());
        EXPECT_EQ(lit_runs, c.node_target) << int(c.scale);
    }
}

TEST(TreeDrawing, HeaderCountsOwnedNodesOfMatchTreesOnly) {
    engine::Assets<engine::Image> images;
    Sprites sprites;
    sprites.icons.symbols = Symbols::draw(images);
    // One header to check: the owned nodes, whether the tree is stripped of its match lock, the
    // words expected and the ink of the count.
    struct Case {
        std::uint32_t upgrades;
        bool hangar;
        std::vector<std::string> header;
        Color count;
    };
    const Case cases[] = {
        {0, false, {"ATTRIBUTE TREE", "0/12", "OWNED"}, SAGE_INK},
        {1, false, {"ATTRIBUTE TREE", "1/12", "OWNED"}, GOLD_INK},
        {1, true, {"ATTRIBUTE TREE"}, SAGE_INK},
    };
    for (const Case& c : cases) {
        State s = punch(c.upgrades);
        // The kind changes after punch has set the upgrades, so bit 0 now means the Cannon's node
        // 0 and the total becomes 12.
        s.match.robots[0].kind = Kind::Cannon;  // 12 nodes
        AttributeTree tree = AttributeTree::of_match(s, 0, true);
        // Without a match lock the header drops its count, even though a node is owned.
        if (c.hangar) tree.match_lock.reset();
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { tree.spawn(p, sprites, 0); });
        // The header is the first child of the tree's root, and its own children are the words in
        // reading order.
        const engine::Entity header = h.children(h.only()).front();
        std::vector<std::string> words;
        for (const engine::Entity w : h.children(header)) words.push_back(h.span(w).text);
        EXPECT_EQ(words, c.header);
        // The count is the second word and exists only in match trees, so the colour given for the
        // hangar row is never compared. The ink is gold once a node is owned and sage at 0.
        if (words.size() > 1) {
            EXPECT_EQ(h.span(h.children(header)[1]).color, c.count);
        }
    }
}

// Draws one tree at three scales. The buttons, the flash and the tips must be the same in number
// each time; only the sizes change.
TEST(TreeDrawing, SquaresCarryTheirActionFlashAndTip) {
    engine::Assets<engine::Image> images;
    Sprites sprites;
    sprites.icons.symbols = Symbols::draw(images);
    State s = punch(1u << 0, 5);
    // The purchase names node 0, which is owned, so the flashing square is not one of the four
    // buttons.
    s.confirmed_purchase = ConfirmedPurchase{.robot = 0, .node = 0, .time = 1.0f};
    const AttributeTree tree = AttributeTree::of_match(s, 0, true);
    for (const std::uint8_t scale : {0, 2, 3}) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { tree.spawn(p, sprites, scale); });
        // Buttons are the available squares (1, 2, 3 and 4 with node 0 owned and 5 energy).
        std::vector<Action> actions;
        // Reading the Action from each button also checks that no button was spawned without one.
        for (const engine::Entity b : h.with<Button>(h.root)) actions.push_back(h.get<Action>(b));
        EXPECT_EQ(actions.size(), 4u);
        const auto flashes = h.with<PurchaseFlash>(h.root);
        ASSERT_EQ(flashes.size(), 1u);
        const float side = scale == 0 ? 55.0f : scale == 2 ? 19.0f : 17.0f;
        // The flash sits on the square itself, so its size is the square's side: 55, 19 or 17 px.
        EXPECT_EQ(h.size(flashes[0]).x, side);
        // Tips ride on the node columns; tags only at scale 0.
        EXPECT_EQ(h.with<tooltip::Tooltip>(h.root).size(), 13u);
        // The symbol is the square's first child. It is drawn three times its width at scale 0 and
        // at its plain width at the others.
        const auto symbol = h.children(flashes[0]).front();
        const Symbol& drawn = sprites.icons.symbols.at(tree.nodes[0].effect);
        EXPECT_EQ(h.size(symbol).x, drawn.width * (scale == 0 ? 3.0f : 1.0f));
    }
}

TEST(TreeSymbols, OnePerEffectKindOfTheCatalogue) {
    engine::Assets<engine::Image> images;
    const Symbols symbols = Symbols::draw(images);
    // Symbols are keyed by effect, not by node, so the 467 nodes of all kinds share 41 pictures.
    // Adding a node or an effect to the catalogue changes these counts.
    EXPECT_EQ(symbols.by_effect.size(), 41u);
    std::size_t walked = 0;
    for (std::size_t k = 0; k < rules::kKinds; ++k) walked += rules::nodes(static_cast<Kind>(k)).size();
    EXPECT_EQ(walked, 467u);
    for (const auto& [effect, symbol] : symbols.by_effect) {
        // Each entry must be usable: a width above zero and a handle that finds its image in the
        // same asset store it was drawn into.
        EXPECT_GT(symbol.width, 0.0f) << int(effect);
        EXPECT_NE(images.get(symbol.image), nullptr) << int(effect);
    }
}

TEST(PurchasePulse, FramesOfTheFixedStep) {
    // At its peak the pulse enlarges the square by 6 % and moves the border three quarters of the
    // way from gold to white, worked out per colour channel.
    const Pulse mid = pulse_at(0.3f);
    EXPECT_NEAR(mid.scale, 1.06f, 1e-6f);
    EXPECT_NEAR(mid.border.r, GOLD_INK.r + 0.75f * (1.0f - GOLD_INK.r), 1e-6f);
    EXPECT_NEAR(mid.border.b, GOLD_INK.b + 0.75f * (1.0f - GOLD_INK.b), 1e-6f);

    // 0.1 s frames from a pulse started at 0: at 0.3 s the peak, from 0.6 s plain, then no writes.
    engine::App app;
    // The step is given in nanoseconds and is fixed, so the frames below don't depend on the real
    // clock.
    app.insert_resource(engine::TimeStep{engine::Duration{100'000'000}});
    app.add_systems(engine::Update, pulse_purchase);
    const engine::Entity square =
        app.world().spawn(PurchaseFlash{0.0f}, ui::UiTransform{}, ui::BorderColor::all(GOLD_INK));
    // The clock moves on before the system reads it: three updates from 0 reach 0.3 s, the peak.
    // Three more reach 0.6 s, where the plain look returns.
    for (int frame = 0; frame < 3; ++frame) app.update();
    EXPECT_NEAR(app.world().get<ui::UiTransform>(square)->scale.x, 1.06f, 1e-5f);
    for (int frame = 0; frame < 3; ++frame) app.update();
    EXPECT_NEAR(app.world().get<ui::UiTransform>(square)->scale.x, 1.0f, 1e-6f);
    EXPECT_NEAR(app.world().get<ui::BorderColor>(square)->top.r, GOLD_INK.r, 1e-6f);
    // One update past the end comes before the ticks are noted, so the write that restored the
    // plain look is already behind.
    app.update();
    const auto transform_tick = app.world().storage<ui::UiTransform>().ticks(square)->changed;
    const auto border_tick = app.world().storage<ui::BorderColor>().ticks(square)->changed;
    for (int frame = 0; frame < 3; ++frame) app.update();
    // Ticks are compared because values can't tell: writing the plain look again in every frame
    // would leave the same values but mark the components as changed.
    EXPECT_EQ(app.world().storage<ui::UiTransform>().ticks(square)->changed, transform_tick);
    EXPECT_EQ(app.world().storage<ui::BorderColor>().ticks(square)->changed, border_tick);
}

}  // namespace
}  // namespace zorv_game::screen::tree
