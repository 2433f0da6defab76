// The upgrade screen on real matches in the Upgrade phase, laid out without a window.

#include "engine/assets.hpp"
#include "zorv_game/screen/hud/upgrades.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/core/names.hpp"

namespace zorv_game::screen::upgrades {
namespace {

namespace ui = engine::ui;
using rules::Kind;
using testing::UiHarness;

// The image store is local and ends with this function. The energy icon gets an id with no picture
// added for it, which is enough for a test to find its node by comparing ids.
Sprites bank() {
    Sprites s;
    engine::Assets<engine::Image> images;
    s.icons.symbols = tree::Symbols::draw(images);
    s.icons.energy = ui::ImageId{7};
    return s;
}
// Built on the first call and then shared, so the screens and the expectations compare the same
// ids.
const Sprites& sprites() {
    static const Sprites s = bank();
    return s;
}

// The practice match brought to its Upgrade phase, with this energy for every squad.
State upgrading(std::uint32_t energy) {
    State s = testing::showing(testing::deployed());
    s.match.phase = rules::Phase::Upgrade;
    // One entry for each squad in turns.
    s.match.energy.assign(s.match.turns.size(), energy);
    s.upgrades_shown = true;
    return s;
}

// The first span of each text node under the root; a text node without spans would break the
// front() call.
std::vector<std::string> texts(UiHarness& h) {
    std::vector<std::string> out;
    for (const engine::Entity e : h.with<ui::Text>(h.root)) out.push_back(h.get<ui::Text>(e).spans.front().text);
    return out;
}
// Matches a whole label, not a part of one.
bool shows(UiHarness& h, const std::string& label) {
    const auto all = texts(h);
    return std::find(all.begin(), all.end(), label) != all.end();
}

// Builds the screen once from the given state. A test that changes the state afterwards makes a
// new Screen to see the effect.
struct Screen {
    UiHarness h;
    explicit Screen(const State& s) {
        h.build([&](engine::ChildSpawner& p) { upgrade_screen(p, s, sprites()); });
    }
    // False when upgrade_screen spawned nothing under the root.
    bool built() { return !h.children(h.root).empty(); }
};
// Takes a temporary, which lives until the end of the calling expression.
bool shows(Screen&& screen, const std::string& label) { return shows(screen.h, label); }

TEST(UpgradeScreen, OnlyWhenShownInTheUpgradePhaseWithASquad) {
    // The baseline that shows; each state below differs from it in one condition that must hide
    // the screen.
    EXPECT_TRUE(Screen(upgrading(3)).built());
    State off = upgrading(3);
    off.upgrades_shown = false;
    EXPECT_FALSE(Screen(off).built());
    State command = upgrading(3);
    command.match.phase = rules::Phase::Command;
    EXPECT_FALSE(Screen(command).built());
    State replaying = upgrading(3);
    replaying.restore = replaying.match;
    EXPECT_FALSE(Screen(replaying).built());
    State watching = upgrading(3);
    // With autoplay on for every squad, none is left to choose upgrades for.
    watching.autoplay.flags.fill(true);
    EXPECT_FALSE(Screen(watching).built());
}

TEST(UpgradeScreen, EnergyStatusLines) {
    struct Case {
        std::uint32_t energy;
        std::size_t buyable;
        const char* line;
        Color colour;
    };
    // No energy comes first, even with 5 upgrades counted as buyable. After that the count picks
    // between none, the singular and the plural line.
    const Case cases[] = {
        {0, 5, "ALL SPENT: +1 AFTER THE NEXT ROUND", SAGE_INK},
        {2, 0, "NOTHING TO BUY YET: SAVE IT", SAGE_INK},
        {2, 1, "1 UPGRADE TO BUY NOW", READY_GREEN},
        {2, 3, "PICK FROM 3 UPGRADES", READY_GREEN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(energy_status(c.energy, c.buyable), (std::pair<std::string, Color>{c.line, c.colour}));

    // On a real match: no energy reads spent even though roots cost 1.
    Screen spent(upgrading(0));
    EXPECT_TRUE(shows(spent.h, "ALL SPENT: +1 AFTER THE NEXT ROUND"));
    // The energy read-out: a 42 px icon and a 41 px number.
    Screen rich(upgrading(4));
    bool icon42 = false;
    // Other nodes may use the same icon at another size, so one match 42 px wide is enough.
    for (const engine::Entity e : rich.h.with<ui::ImageNode>(rich.h.root))
        if (rich.h.get<ui::ImageNode>(e).image == sprites().icons.energy) icon42 = icon42 || rich.h.size(e).x == 42.0f;
    EXPECT_TRUE(icon42);
    EXPECT_EQ(rich.h.span(rich.h.text_node("4")).size, 41.0f);
}

TEST(UpgradeScreen, SeatTabsChosenRobotAndUndo) {
    State two = upgrading(3);
    Screen both(two);
    const std::size_t seats = two.collect_player_seats().size();
    ASSERT_GE(seats, 2u);
    // The result is not needed: button_with itself reports a failure when no button carries the
    // action.
    for (rules::Team t = 0; t < seats; ++t) both.h.button_with(Action::UpgradeSeat(t));

    State one = upgrading(3);
    // Leaves squad 0 as the only one not on autoplay, so there is nothing to switch between and no
    // seat tab may appear.
    for (std::size_t t = 1; t < one.match.turns.size(); ++t) one.autoplay.flags[t] = true;
    Screen single(one);
    // Makes sure the loop below has buttons to look at and cannot pass on an empty screen.
    EXPECT_TRUE(single.h.with<Button>(single.h.root).size() > 0);
    for (const engine::Entity b : single.h.with<Button>(single.h.root))
        EXPECT_NE(single.h.get<Action>(b).variant, ActionVariant::UpgradeSeat);

    // A chosen robot of another squad: the first robot of the shown squad is shown selected.
    State other = upgrading(3);
    const rules::Team shown = *other.upgrade_team();
    // The robot count serves as "not found yet" for first, so only the first match is kept, while
    // foreign ends on the last robot of another squad.
    std::size_t foreign = 0, first = other.match.robots.size();
    for (std::size_t i = 0; i < other.match.robots.size(); ++i) {
        if (other.match.robots[i].team != shown) foreign = i;
        if (other.match.robots[i].team == shown && first == other.match.robots.size()) first = i;
    }
    other.upgrade_bot = foreign;
    Screen chosen(other);
    const engine::Entity tab = chosen.h.button_with(Action::UpgradeBot(first));
    EXPECT_EQ(chosen.h.get<ui::BorderColor>(tab).top.a, 1.0f);

    // UNDO only after this phase's purchase by the shown squad, and not while a command waits.
    State bought = upgrading(3);
    EXPECT_FALSE(shows(Screen(bought), "UNDO LAST UPGRADE"));
    // Buys node 0 for a robot of the shown squad.
    ASSERT_TRUE(bought.match.upgrade(first, 0));
    EXPECT_TRUE(shows(Screen(bought), "UNDO LAST UPGRADE"));
    bought.online = online::OnlineMatch{};
    // A waiting ready job leaves UNDO in place; the upgrade job added below closes purchases and
    // takes it away.
    bought.online->pending.push_back(online::MatchJob::ready(std::nullopt));
    EXPECT_TRUE(shows(Screen(bought), "UNDO LAST UPGRADE"));
    bought.online->pending.push_back(online::MatchJob::upgrade_node(first, "x"));
    EXPECT_FALSE(bought.purchase_open());
    EXPECT_FALSE(shows(Screen(bought), "UNDO LAST UPGRADE"));
}

TEST(UpgradeScreen, RobotTabStatuses) {
    State s = upgrading(3);
    rules::Bot& bot = s.match.robots[0];
    bot.kind = Kind::Punch;
    // Builds the tree anew on each call, so every check sees the changes made to s just before it.
    const auto status = [&] { return robot_status(s, 0, tree::AttributeTree::of_match(s, 0, true)); };
    EXPECT_EQ(status(), (std::pair<std::string, Color>{"CAN UPGRADE", READY_GREEN}));
    s.match.energy[bot.team] = 0;
    EXPECT_EQ(status(), (std::pair<std::string, Color>{"NEEDS ENERGY", SAGE_INK}));
    // Every node but the rival capstone owned: nothing is left to buy.
    bot.upgrades = (1u << 13) - 1 - (1u << 11);
    EXPECT_EQ(tree::AttributeTree::of_match(s, 0, true).nodes[11].state, tree::NodeState::Excluded);
    EXPECT_EQ(status(), (std::pair<std::string, Color>{"FULLY UPGRADED", GOLD_INK}));

    // A destroyed robot: fallen status, sage name, faint border.
    bot.hp = 0;
    bot.position.reset();
    EXPECT_EQ(status(), fallen_status(s.match, 0));
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) {
        robot_tab(p, s, sprites(), 0, false, tree::AttributeTree::of_match(s, 0, true));
    });
    // Faint next to the full alpha of 1 on a selected tab.
    EXPECT_EQ(h.get<ui::BorderColor>(h.only()).top.a, 0.15f);
    EXPECT_EQ(h.span(h.text_node(robot_name(s.match, 0))).color, SAGE_INK);
}

}  // namespace
}  // namespace zorv_game::screen::upgrades
