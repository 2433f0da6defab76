/*
 * Draws the full-page upgrade screen for one squad, and the button that toggles it. upgrade_screen
 * builds a tree for each of the squad's robots once, counts the nodes that can be bought, and
 * shares those results with the heading, the robot tabs and the detail pane, so all three describe
 * the same snapshot. The state is only read: clicks are expressed as Action values attached to
 * buttons, and changes show when the screen is built again.
 */
#include "zorv_game/screen/hud/upgrades.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "zorv_game/screen/dock/abilities.hpp"
#include "zorv_game/screen/dock/attack_text.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/hud/squads.hpp"
#include "zorv_game/screen/core/names.hpp"

namespace zorv_game::screen::upgrades {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using tree::NodeState;

// Starts from the player seats and drops those that are not part of this match, so no tab is
// offered for an empty seat.
std::vector<rules::Team> seats_in_match(const State& state) {
    std::vector<rules::Team> seats = state.collect_player_seats();
    std::erase_if(seats, [&](rules::Team t) { return !state.match.in_match(t); });
    return seats;
}

// A squad beyond the end of the energy list has 0 to spend.
std::uint32_t energy_of(const rules::Match& m, rules::Team squad) { return squad < m.energy.size() ? m.energy[squad] : 0; }

// Health alone is not enough: a robot that has no position on the board is treated like a fallen
// one here.
bool alive(const rules::Bot& bot) { return bot.hp > 0 && bot.position.has_value(); }

}  // namespace

// Each tree is paired with its robot's index in match.robots, because robots of other squads are
// skipped and a place in this list says nothing about that index.
std::vector<std::pair<std::size_t, tree::AttributeTree>> upgrade_trees(const State& state, rules::Team squad) {
    std::vector<std::pair<std::size_t, tree::AttributeTree>> out;
    for (std::size_t i = 0; i < state.match.robots.size(); ++i)
        if (state.match.robots[i].team == squad) out.emplace_back(i, tree::AttributeTree::of_match(state, i, true));
    return out;
}

// Picks the line under ENERGY TO SPEND. Empty energy is tested first, so buyable is ignored in
// that case. With 4 energy, a buyable count of 0 advises saving, 1 uses the singular wording, and
// 3 gives "PICK FROM 3 UPGRADES".
std::pair<std::string, Color> energy_status(std::uint32_t energy, std::size_t buyable) {
    if (energy == 0) return {"ALL SPENT: +1 AFTER THE NEXT ROUND", SAGE_INK};
    if (buyable == 0) return {"NOTHING TO BUY YET: SAVE IT", SAGE_INK};
    if (buyable == 1) return {"1 UPGRADE TO BUY NOW", READY_GREEN};
    return {fmt::format("PICK FROM {} UPGRADES", buyable), READY_GREEN};
}

// The checks run from most to least final: fallen, complete, able to buy, short of energy. The
// last answer is what remains when nodes are still open but none offers an action.
std::pair<std::string, Color> robot_status(const State& state, std::size_t robot, const tree::AttributeTree& tree) {
    if (!alive(state.match.robot(robot))) return fallen_status(state.match, robot);
    // Every kind has two rival capstones, so one is always shut out once the other is owned:
    // nothing is left to buy when every node is owned or excluded.
    const bool complete = std::all_of(tree.nodes.begin(), tree.nodes.end(), [](const tree::TreeNode& n) {
        // all_of is true for an empty list, so a tree without nodes would also be reported as
        // complete.
        return n.state == NodeState::Owned || n.state == NodeState::Excluded;
    });
    if (complete) return {"FULLY UPGRADED", GOLD_INK};
    // The presence of an action is what marks a node as buyable, the same test upgrade_screen uses
    // for its count.
    if (std::any_of(tree.nodes.begin(), tree.nodes.end(), [](const tree::TreeNode& n) { return n.action.has_value(); }))
        return {"CAN UPGRADE", READY_GREEN};
    return {"NEEDS ENERGY", SAGE_INK};
}

void seat_tabs(engine::ChildSpawner& parent, const State& state, rules::Team squad) {
    const std::vector<rules::Team> seats = seats_in_match(state);
    // With a single seat there is nothing to switch between, so the heading shows no tabs.
    if (seats.size() < 2) return;
    ui::Node line;
    line.column_gap = px(4);
    line.shrink = 0.0f;
    parent.spawn(line).with_children([&](engine::ChildSpawner& tabs) {
        for (const rules::Team seat : seats) {
            const bool selected = seat == squad;
            const Color colour = dock::squad_colour(state, seat);
            ui::Node tab;
            tab.height = px(28);
            tab.padding = Sides::axes(px(8), px(0));
            tab.align_items = engine::layout::Align::Center;
            // The chosen tab differs in three ways that all hang on the same flag: a thicker
            // border, a stronger fill and a fully opaque edge.
            tab.border = Sides::all(px(selected ? 2.0f : 1.0f));
            tabs.spawn(tab, ui::BackgroundColor{colour.with_alpha(selected ? 0.25f : 0.08f)},
                       ui::BorderColor::all(colour.with_alpha(selected ? 1.0f : 0.5f)), ui::BorderRadius::all(3.0f),
                       Button{}, Action::UpgradeSeat(seat))
                .with_children([&](engine::ChildSpawner& label) { text(label, state.player(seat), 11.0f, CREAM_INK); });
        }
    });
}

// The top line of the screen, from left to right: title, seat tabs, energy box, then the buttons.
// buyable is passed in because counting it needs the trees, which the caller already holds.
void heading(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, rules::Team squad,
             std::size_t buyable) {
    const std::uint32_t energy = energy_of(state.match, squad);
    ui::Node line;
    line.width = percent(100);
    line.column_gap = px(18);
    // The line keeps its height when the page is short; the detail pane below is the part that
    // gives way.
    line.shrink = 0.0f;
    line.align_items = engine::layout::Align::Center;
    parent.spawn(line).with_children([&](engine::ChildSpawner& row) {
        ui::Node title;
        title.direction = engine::layout::FlexDirection::Column;
        title.row_gap = px(2);
        title.shrink = 0.0f;
        row.spawn(title).with_children([&](engine::ChildSpawner& words) {
            text(words, fmt::format("UPGRADES / ROUND {}", state.match.round), 11.0f, SAGE_INK);
            text(words, state.player(squad), 24.0f, dock::squad_colour(state, squad));
        });
        seat_tabs(row, state, squad);

        ui::Node box;
        box.padding = Sides::axes(px(14), px(6));
        box.border = Sides::all(px(2));
        box.column_gap = px(12);
        box.shrink = 0.0f;
        box.align_items = engine::layout::Align::Center;
        row.spawn(box, ui::BackgroundColor{DARK_INK.with_alpha(0.55f)}, ui::BorderColor::all(GOLD_INK.with_alpha(0.6f)),
                  ui::BorderRadius::all(3.0f))
            .with_children([&](engine::ChildSpawner& inside) {
                ui::Node amount;
                amount.column_gap = px(12);
                amount.align_items = engine::layout::Align::Center;
                inside.spawn(amount).with_children([&](engine::ChildSpawner& a) {
                    hud::energy_amount(a, sprites, 40.0f, energy);
                    ui::Node words;
                    words.direction = engine::layout::FlexDirection::Column;
                    words.row_gap = px(3);
                    a.spawn(words).with_children([&](engine::ChildSpawner& w) {
                        text(w, "ENERGY TO SPEND", 12.0f, GOLD_INK);
                        const auto [status, colour] = energy_status(energy, buyable);
                        text(w, status, 10.0f, colour);
                    });
                });
            });

        ui::Node spacer;
        // Takes up the spare width so that the buttons sit at the far end.
        spacer.grow = 1.0f;
        row.spawn(spacer);
        // The order matters: upgrade_team is checked before it is dereferenced for last_purchase.
        // The button appears when purchases are open, no restore is under way and that team has a
        // purchase to take back.
        const bool undo = state.match.phase == rules::Phase::Upgrade && !state.restore && state.upgrade_team() &&
                          state.purchase_open() && state.match.last_purchase(*state.upgrade_team());
        if (undo)
            hud::spawn_button(row, "UNDO LAST UPGRADE", std::nullopt, Action::UndoUpgrade(), hud::ButtonTone::Secondary,
                              std::nullopt, 34.0f);
        hud::ready_button(row, state);
        hud::spawn_button(row, "BOARD", std::nullopt, Action::ToggleUpgrades(), hud::ButtonTone::Secondary, "ESC", 34.0f);
    });
}

// One tab per robot, fallen ones included, so the row keeps its shape through the match. The tree
// is taken by reference from the caller's list and is used just for the status chip.
void robot_tab(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, std::size_t robot,
               bool selected, const tree::AttributeTree& tree) {
    const rules::Bot& bot = state.match.robot(robot);
    const bool living = alive(bot);
    const Color colour = dock::squad_colour(state, bot.team);
    ui::Node tab;
    tab.min_width = px(0);
    // Zero basis and equal growth give the tabs equal widths regardless of name length.
    tab.basis = px(0);
    tab.grow = 1.0f;
    tab.padding = Sides::all(px(10));
    tab.border = Sides::all(px(2));
    tab.column_gap = px(12);
    tab.align_items = engine::layout::Align::Center;
    const Color fill = selected ? colour.with_alpha(0.18f) : DARK_INK.with_alpha(0.45f);
    // Selection is tested first, so a fallen robot that is selected still gets a full-strength
    // border. Otherwise the edge is 0.35 opaque for a living robot and 0.15 for a fallen one.
    const Color border = colour.with_alpha(selected ? 1.0f : living ? 0.35f : 0.15f);
    parent
        .spawn(tab, ui::BackgroundColor{fill}, ui::BorderColor::all(border), ui::BorderRadius::all(3.0f), Button{},
               Action::UpgradeBot(robot))
        .with_children([&](engine::ChildSpawner& inside) {
            ui::Node frame;
            frame.padding = Sides::all(px(3));
            frame.shrink = 0.0f;
            inside.spawn(frame, ui::BackgroundColor{DARK_INK.with_alpha(0.55f)}, ui::BorderRadius::all(3.0f))
                .with_children([&](engine::ChildSpawner& f) {
                    sprite(f, sprites, bot.kind, dock::squad_scheme(state, bot.team), 52.0f,
                           living ? Highlight::None : Highlight::Faded);
                });
            ui::Node column;
            column.min_width = px(0);
            column.row_gap = px(5);
            column.grow = 1.0f;
            column.direction = engine::layout::FlexDirection::Column;
            column.align_items = engine::layout::Align::Start;
            inside.spawn(column).with_children([&](engine::ChildSpawner& c) {
                text(c, robot_name(state.match, robot), 17.0f, living ? colour : SAGE_INK);
                // Movement and damage are both switched on here, unlike on the squad cards, so the
                // effect of an upgrade on either figure is visible.
                hud::stat_line(c, sprites, bot, true, true, 13.0f, CREAM_INK);
                const auto [status, status_colour] = robot_status(state, robot, tree);
                hud::chip(c, status, status_colour);
            });
        });
}

// Spawns nothing unless the screen is switched on, the match is in its Upgrade phase, no restore
// is under way and there is a team to upgrade. The later code relies on these checks when it
// dereferences squad.
void upgrade_screen(engine::ChildSpawner& parent, const State& state, const Sprites& sprites) {
    if (!state.upgrades_shown || state.match.phase != rules::Phase::Upgrade || state.restore) return;
    const auto squad = state.upgrade_team();
    if (!squad) return;
    const auto trees = upgrade_trees(state, *squad);
    std::size_t buyable = 0;
    // Adds up the nodes that carry an action over all the squad's trees: robots with 2, 0 and 1
    // such nodes give 3.
    for (const auto& [robot, t] : trees)
        buyable += static_cast<std::size_t>(
            std::count_if(t.nodes.begin(), t.nodes.end(), [](const tree::TreeNode& n) { return n.action.has_value(); }));

    ui::Node layout;
    layout.width = percent(100);
    layout.height = percent(100);
    layout.padding = Sides::all(px(16));
    layout.direction = engine::layout::FlexDirection::Column;
    layout.row_gap = px(14);
    const hud::Panel panel = hud::panel_with(layout, ui::BorderColor::all(GOLD_INK));
    // May be empty. Then no tab is highlighted and the detail pane is left out, while the heading
    // and tabs still appear.
    const std::optional<std::size_t> chosen = state.upgrade_robot(*squad);
    parent.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
        .with_children([&](engine::ChildSpawner& inside) {
            heading(inside, state, sprites, *squad, buyable);
            ui::Node robots;
            robots.width = percent(100);
            robots.column_gap = px(12);
            robots.shrink = 0.0f;
            inside.spawn(robots).with_children([&](engine::ChildSpawner& tabs) {
                for (const auto& [robot, t] : trees) robot_tab(tabs, state, sprites, robot, robot == chosen, t);
            });
            // Searches by robot index, since a tree's place in the list differs from it. A chosen
            // robot outside this squad finds no entry, and the test below then skips the pane.
            const auto entry = std::find_if(trees.begin(), trees.end(), [&](const auto& e) { return e.first == chosen; });
            if (chosen && entry != trees.end()) {
                ui::Node pane;
                pane.width = percent(100);
                // Together with growth and clipping, a zero minimum lets the pane fill the
                // remaining height and cut off a tall tree instead of pushing the note below it
                // off the page.
                pane.min_height = px(0);
                pane.padding = Sides::all(px(14));
                pane.border.top = px(4);
                pane.row_gap = px(10);
                pane.grow = 1.0f;
                pane.overflow_x = engine::layout::Overflow::Clip;
                pane.overflow_y = engine::layout::Overflow::Clip;
                pane.direction = engine::layout::FlexDirection::Column;
                inside
                    .spawn(pane, ui::BackgroundColor{DARK_INK.with_alpha(0.45f)},
                           ui::BorderColor::all(dock::squad_colour(state, *squad)), ui::BorderRadius::all(3.0f))
                    .with_children([&](engine::ChildSpawner& detail) {
                        text(detail, dock::attack_description(state.match.robot(*chosen)), 12.0f, SAGE_INK);
                        // Reuses the tree built above, so the nodes drawn here agree with the
                        // count in the heading and the chip on the tab.
                        entry->second.spawn(detail, sprites, 0);
                    });
            }
            text(inside,
                 "Each upgrade lasts the rest of the match. Spend energy on any robot, or save it for a later round.",
                 11.0f, SAGE_INK);
        });
}

// Sends the same toggle as the BOARD button on the screen itself. The caller supplies the energy
// figure, so this function needs no match state.
void upgrade_button(engine::ChildSpawner& parent, const Sprites& sprites, std::uint32_t energy, float height) {
    ui::Node n;
    n.height = px(height);
    n.padding = engine::layout::Sides::axes(px(12), px(0));
    n.border = engine::layout::Sides::all(px(2));
    n.column_gap = px(8);
    n.shrink = 0.0f;
    n.align_items = engine::layout::Align::Center;
    // The dark edge is used on two sides and gold on the other two, which gives the button a
    // raised look.
    constexpr Color DARK_GOLD = Color::srgb(0.22f, 0.16f, 0.05f);
    parent
        .spawn(n, ui::BackgroundColor{Color::srgb(0.38f, 0.3f, 0.1f)}, ui::BorderColor{GOLD_INK, DARK_GOLD, DARK_GOLD, GOLD_INK},
               ui::BorderRadius::all(3.0f), Button{}, Action::ToggleUpgrades())
        .with_children([&](engine::ChildSpawner& inside) {
            inside.spawn(ui::Node{}, ui::Text::plain("UPGRADE", 14.0f, CREAM_INK, DISPLAY_FONT));
            ui::Node amount;
            amount.column_gap = px(3.9f);
            amount.shrink = 0.0f;
            amount.align_items = engine::layout::Align::Center;
            inside.spawn(amount).with_children([&](engine::ChildSpawner& a) { hud::energy_amount(a, sprites, 13.0f, energy); });
            hud::keycap(inside, "U");
        });
}

}  // namespace zorv_game::screen::upgrades
