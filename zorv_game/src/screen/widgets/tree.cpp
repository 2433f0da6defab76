/*
 * Builds a robot kind's upgrade tree as data and draws it as rows of squares joined by connector
 * strips. of_match fills the nodes from a robot's live state, and of_catalogue from the rules
 * alone; both leave the same structure for spawn, which writes the header and hands over to graph.
 * There rows lays nodes out by tier, with pass places carrying long edges through the tiers
 * between, and connectors draws the lines between neighbouring rows. A freshly bought square
 * carries a flash component, which pulse_purchase animates.
 */
#include "zorv_game/screen/widgets/tree.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <numbers>

#include "engine/check.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"

namespace zorv_game::screen::tree {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

// The sizes one drawing uses, by scale.
struct Scale {
    // Lengths are in pixels; magnification multiplies the symbol's own width and height.
    float header_gap, header_size, slot_padding, pass_width, line, strip, square, square_border, ring, magnification;
    bool tag, arrowhead;
};

// The scale is the index, from roomiest to tightest. The first two rows keep full squares and
// differ in padding and strip height; the last two shrink the squares and drop the price tags, and
// the last also drops the arrowheads.
constexpr std::array<Scale, 4> kScales{{
    {5, 11, 7, 3, 3, 16, 55, 2, 2, 3, true, true},
    {5, 11, 5, 3, 3, 14, 55, 2, 2, 3, true, true},
    {3, 9, 2, 2, 2, 10, 19, 1, 1, 1, false, true},
    {3, 9, 1, 1, 1, 7, 17, 1, 1, 1, false, false},
}};

// Scales above 3 use the tightest row.
const Scale& sizes(std::uint8_t scale) { return kScales[std::min<std::size_t>(scale, 3)]; }

constexpr Color GREY{0.5f, 0.5f, 0.5f, 0.6f};

struct Look {
    Color fill, border, symbol, tag, tag_text;
};

// An available node gets the bright ready border when it can be clicked to buy, and a muted one
// when the tree is just for reading.
Look look(NodeState state, bool action) {
    switch (state) {
        case NodeState::Owned: return {GOLD_INK.with_alpha(0.22f), GOLD_INK, ui::kWhite, GOLD_INK, GOLD_INK};
        case NodeState::Available:
            return action ? Look{MOSS_GREEN, READY_GREEN, ui::kWhite, READY_GREEN, CREAM_INK}
                          : Look{MOSS_GREEN, CREAM_INK.with_alpha(0.25f), ui::kWhite, CREAM_INK, CREAM_INK};
        case NodeState::Unaffordable:
            return {DARK_INK.with_alpha(0.45f), SALMON.with_alpha(0.45f), ui::kWhite, SALMON, SALMON};
        case NodeState::Locked:
            return {DARK_INK.with_alpha(0.7f), SAGE_INK.with_alpha(0.18f), GREY, SAGE_INK, SAGE_INK.with_alpha(0.6f)};
        case NodeState::Excluded: return {DARK_INK.with_alpha(0.7f), SALMON.with_alpha(0.3f), GREY, SALMON, SALMON};
    }
    return {};
}

constexpr Color LIT = GOLD_INK;
constexpr Color UNLIT{SAGE_INK.r, SAGE_INK.g, SAGE_INK.b, 0.35f};

float row_weight(std::span<const Place> row) {
    float w = 0.0f;
    for (const Place& p : row) w += p.weight();
    return w;
}

// An absolutely placed run of a connector strip; the offsets not named stay automatic.
ui::Node run_node(engine::layout::Val left, float margin, float top, engine::layout::Val width, float height) {
    ui::Node n;
    n.position = engine::layout::PositionType::Absolute;
    n.inset.left = left;
    n.inset.top = px(top);
    n.width = width;
    // A stem can come out negative in a short strip: at scale 1 an arrow's stem is 14 - 5.5 - 9 =
    // -0.5, which becomes 0 here.
    n.height = px(std::max(height, 0.0f));
    // Callers pass minus half a vertical run's thickness, which centres it on the percentage given
    // as left.
    n.margin.left = px(margin);
    return n;
}


}  // namespace

// ---- Model --------------------------------------------------------------------------------

namespace {

// What a tree node copies of its catalogue entry.
void fill_from_catalogue(TreeNode& node, const rules::Node& c) {
    node.title = std::string(c.title);
    node.description = std::string(c.description);
    node.prerequisites.assign(c.prerequisites.begin(), c.prerequisites.end());
    node.cost = c.cost;
    node.effect = static_cast<std::uint8_t>(c.effect.variant);
    node.value = c.effect.amount;
    // A node that excludes others is what the tree treats as a capstone.
    node.capstone = !c.exclusions.empty();
}

}  // namespace

// Requires a valid robot index; ensure checks it before the robot is read. A robot whose team has
// no energy entry is treated as having none. The interactive flag decides whether available nodes
// receive a buy action, which frame later turns into a button.
AttributeTree AttributeTree::of_match(const State& state, std::size_t robot, bool interactive) {
    const rules::Match& m = state.match;
    engine::ensure(robot < m.robots.size(),
                   fmt::format("robot index {} past the match's {} robots", robot, m.robots.size()));
    const rules::Bot& bot = m.robots[robot];
    const std::uint32_t energy = bot.team < m.energy.size() ? m.energy[bot.team] : 0;
    const bool alive = bot.hp > 0 && bot.position.has_value();
    AttributeTree tree;
    tree.kind = bot.kind;
    // Being set at all marks this as a match tree, and the value tells whether the robot is dead.
    // of_catalogue does not assign it, and tip and spawn rely on the difference.
    tree.match_lock = !alive;
    const auto catalogue = rules::nodes(bot.kind);
    for (std::size_t n = 0; n < catalogue.size(); ++n) {
        const rules::Node& c = catalogue[n];
        TreeNode node;
        // Code 1 means the rules would allow the node, so life and energy still have to be
        // weighed. A destroyed robot sees it locked; otherwise a cost equal to the squad's energy
        // is affordable, so 3 energy buys a node costing 3 but not one costing 4. Unlisted codes
        // count as locked.
        switch (bot.node_state(n)) {
            case 0: node.state = NodeState::Owned; break;
            case 3: node.state = NodeState::Excluded; break;
            case 1:
                node.state = !alive ? NodeState::Locked
                                    : energy < c.cost ? NodeState::Unaffordable : NodeState::Available;
                break;
            default: node.state = NodeState::Locked; break;
        }
        // The flash keeps the purchase's time, from which pulse_purchase works out how far the
        // pulse has run. It marks just the node bought by this robot.
        if (const auto& p = state.confirmed_purchase; p && p->robot == robot && p->node == n) node.flash = p->time;
        if (interactive && node.state == NodeState::Available) node.action = Action::BuyUpgrade(robot, n);
        // The first owned rival names the reason shown in the tip. Indices of 32 and up are never
        // passed to owns.
        for (const std::uint8_t rival : c.exclusions)
            if (rival < 32 && bot.owns(rival)) {
                node.shut_out_by = std::string(catalogue[rival].title);
                break;
            }
        fill_from_catalogue(node, c);
        tree.nodes.push_back(std::move(node));
    }
    return tree;
}

// With no robot to consult, a node without prerequisites counts as available and the others as
// locked. No actions are attached, so look picks the muted border.
AttributeTree AttributeTree::of_catalogue(rules::Kind kind) {
    AttributeTree tree;
    tree.kind = kind;
    for (const rules::Node& c : rules::nodes(kind)) {
        TreeNode node;
        node.state = c.prerequisites.empty() ? NodeState::Available : NodeState::Locked;
        fill_from_catalogue(node, c);
        tree.nodes.push_back(std::move(node));
    }
    return tree;
}

const TreeNode& AttributeTree::node(std::size_t n) const {
    engine::ensure(n < nodes.size(), fmt::format("node index {} past the tree's {} nodes", n, nodes.size()));
    return nodes[n];
}

std::vector<std::uint8_t> AttributeTree::tiers() const {
    std::vector<std::uint8_t> t;
    for (std::size_t i = 0; i < nodes.size(); ++i) t.push_back(rules::tier(kind, i));
    return t;
}

// Lists the places in the row above that feed this one. A prerequisite exactly one tier up is its
// own node; one further up is reached through the pass place for that same edge. For node 5 in row
// 3 needing node 1 in tier 0, rows 1 and 2 hold pass(1, 5): the node is fed by the pass in row 2,
// that one by the pass in row 1, and that one by node 1 itself.
std::vector<Place> AttributeTree::sources(const Place& place, std::size_t row, std::span<const std::uint8_t> tiers) const {
    const auto from = [&](std::uint8_t c, std::uint8_t k) {
        return static_cast<std::size_t>(tiers[c]) + 1 == row ? Place::of(c) : Place::pass(c, k);
    };
    if (place.variant == Place::Pass) return {from(place.prerequisite, place.node)};
    std::vector<Place> out;
    for (const std::uint8_t c : node(place.node).prerequisites) out.push_back(from(c, place.node));
    return out;
}

// Gives each tier a row, adds a pass place in the tiers an edge skips, then orders the rows to
// reduce crossing lines. An empty tree has no rows; returning early also keeps max_element from
// being dereferenced at the end.
Rows AttributeTree::rows() const {
    const std::vector<std::uint8_t> t = tiers();
    if (t.empty()) return {};
    Rows rows(static_cast<std::size_t>(*std::max_element(t.begin(), t.end())) + 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) rows[t[i]].push_back(Place::of(static_cast<std::uint8_t>(i)));
    for (std::size_t k = 0; k < nodes.size(); ++k)
        for (const std::uint8_t c : nodes[k].prerequisites)
            for (std::size_t j = static_cast<std::size_t>(t[c]) + 1; j < t[k]; ++j)
                rows[j].push_back(Place::pass(c, static_cast<std::uint8_t>(k)));
    // Runs from the top down because each row is sorted by positions in the row above, which must
    // already be final. Row 0 keeps catalogue order.
    for (std::size_t j = 1; j < rows.size(); ++j) {
        const std::vector<Place>& above = rows[j - 1];
        std::vector<std::pair<float, Place>> keyed;
        for (const Place& p : rows[j]) {
            const std::vector<Place> feeds = sources(p, j, t);
            // From -0.0, so a place without sources sorts before one fed from position 0.
            float sum = -0.0f;
            for (const Place& s : feeds)
                if (const auto at = std::find(above.begin(), above.end(), s); at != above.end())
                    sum += static_cast<float>(at - above.begin());
            // The key is the mean position of the sources: feeds at positions 0 and 3 give 1.5.
            // The floor of 1 avoids dividing by zero for a place without sources.
            keyed.emplace_back(sum / static_cast<float>(std::max<std::size_t>(feeds.size(), 1)), p);
        }
        // strong_order tells -0.0 from 0.0, which a plain less-than would treat as equal. Places
        // with equal keys stay in insertion order, nodes before passes.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return std::strong_order(a.first, b.first) == std::strong_ordering::less;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) rows[j][i] = keyed[i].second;
    }
    return rows;
}

// Returns the place's centre as a fraction of the row's width. The offsets 0.5 and 0.15 hit the
// middle as long as a node weighs 1 and a pass 0.3; with those weights, the last place of node,
// pass, node lies at (1.3 + 0.5) / 2.3, about 0.78. The place must be in the row, or the result
// falls past the right edge.
float place_centre(const Rows& rows, std::size_t row, const Place& place) {
    float before = 0.0f;
    for (const Place& p : rows[row]) {
        if (p == place) break;
        before += p.weight();
    }
    return (before + (place.variant == Place::Node ? 0.5f : 0.15f)) / row_weight(rows[row]);
}

// Joins the titles with OR, and gives an empty string for a node without prerequisites.
std::string AttributeTree::openers(std::size_t n) const {
    std::string out;
    for (const std::uint8_t c : node(n).prerequisites) {
        if (!out.empty()) out += " OR ";
        out += node(c).title;
    }
    return out;
}

// The title goes on the first line because the tooltip panel styles everything up to the first
// newline as its heading. Status and capstone notes follow as further lines.
std::string AttributeTree::tip(std::size_t n) const {
    const TreeNode& t = node(n);
    std::string out = fmt::format("{}\n{}", t.title, t.description);
    std::optional<std::string> status;
    switch (t.state) {
        case NodeState::Owned: status = "OWNED"; break;
        case NodeState::Available:
            // In a match tree, available already implies that the prerequisites are met, so the
            // price is enough. A catalogue tree has to name what opens the node.
            if (match_lock)
                status = fmt::format("AVAILABLE FOR {} ENERGY", t.cost);
            else if (!t.prerequisites.empty())
                status = fmt::format("{} ENERGY ONCE IT OWNS {}", t.cost, openers(n));
            else
                status = fmt::format("{} ENERGY", t.cost);
            break;
        case NodeState::Unaffordable: status = fmt::format("AVAILABLE FOR {} ENERGY, MORE THAN ITS SQUAD HAS", t.cost); break;
        case NodeState::Locked:
            // The comparison with true matters: for a living robot match_lock is set but false,
            // and the prerequisites are the reason to give.
            status = match_lock == true ? std::string("LOCKED: THE ROBOT WAS DESTROYED")
                                        : fmt::format("LOCKED: {} ENERGY ONCE IT OWNS {}", t.cost, openers(n));
            break;
        case NodeState::Excluded: break;
    }
    if (status) out += "\n" + *status;
    // A rival already owned replaces the general capstone note, since it says why this node is
    // closed.
    if (t.shut_out_by)
        out += "\nSHUT OUT BY " + *t.shut_out_by;
    else if (t.capstone)
        out += "\nCAPSTONE: A BOT CAN ONLY EVER HAVE ONE";
    return out;
}

// ---- Drawing ------------------------------------------------------------------------------

void TreeNode::frame(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t scale) const {
    const Scale& z = sizes(scale);
    const Look l = look(state, action.has_value());
    ui::Node square;
    square.width = px(z.square);
    square.height = px(z.square);
    square.border = Sides::all(px(z.square_border));
    square.justify = engine::layout::Justify::Center;
    square.align_items = engine::layout::Align::Center;
    auto made = parent.spawn(square, ui::BackgroundColor{l.fill}, ui::BorderColor::all(l.border),
                             ui::BorderRadius::all(3.0f));
    if (action) made.insert(Button{}, *action);
    // The transform is added together with the flash because pulse_purchase queries for both,
    // along with the border colour the square already has.
    if (flash) made.insert(PurchaseFlash{*flash}, ui::UiTransform{});
    const Symbol& symbol = sprites.icons.symbols.at(effect);
    made.with_children([&](engine::ChildSpawner& inside) {
        ui::Node image;
        image.width = px(symbol.width * z.magnification);
        image.height = px(symbol.height * z.magnification);
        image.shrink = 0.0f;
        inside.spawn(image, ui::ImageNode{.image = symbol.image, .tint = l.symbol});
    });
}

void TreeNode::tag(engine::ChildSpawner& parent, const Sprites& sprites) const {
    const Look l = look(state, action.has_value());
    ui::Node chip;
    chip.height = px(18);
    chip.padding = Sides::axes(px(4), px(0));
    chip.border = Sides::all(px(1));
    chip.column_gap = px(3);
    chip.align_items = engine::layout::Align::Center;
    parent
        .spawn(chip, ui::BackgroundColor{l.tag.with_alpha(0.12f)}, ui::BorderColor::all(l.tag.with_alpha(0.7f)),
               ui::BorderRadius::all(2.0f))
        .with_children([&](engine::ChildSpawner& inside) {
            // Shared by the available, unaffordable and locked tags, which differ in colour and in
            // the lock icon.
            const auto price = [&] {
                icon(inside, sprites.icons.energy, 11.0f);
                number(inside, fmt::format("{}", cost), 11.0f, l.tag_text);
            };
            switch (state) {
                case NodeState::Owned: {
                    ui::Node dot;
                    dot.width = px(11.0f * 0.6f);
                    dot.height = px(11.0f * 0.6f);
                    inside.spawn(dot, ui::BackgroundColor{GOLD_INK});
                    break;
                }
                case NodeState::Available:
                case NodeState::Unaffordable: price(); break;
                case NodeState::Locked:
                    icon(inside, sprites.icons.locks[0], 10.0f);
                    price();
                    break;
                case NodeState::Excluded: text(inside, "X", 11.0f, SALMON); break;
            }
        });
}

// Draws the strip between this row and the one above, so row must be at least 1. A source's line
// drops from the strip's top to the lower edge of a horizontal bar, the bar runs across to the
// target, and a stem goes on down from there. At scale 0 the strip is 16 high and lines are 3
// thick, so the bar's top m is 6.5 and the drop is 9.5 long.
void AttributeTree::connectors(engine::ChildSpawner& parent, std::size_t row, std::span<const Place> places,
                               std::span<const std::uint8_t> tiers, const Rows& rows, std::uint8_t scale) const {
    const Scale& z = sizes(scale);
    const float b = z.line, c = z.strip, m = (c - b) / 2.0f;
    ui::Node strip;
    strip.width = percent(100);
    strip.height = px(c);
    strip.shrink = 0.0f;
    const auto owned = [&](const Place& p) {
        return node(p.variant == Place::Node ? p.node : p.prerequisite).state == NodeState::Owned;
    };
    parent.spawn(strip).with_children([&](engine::ChildSpawner& lines) {
        const auto draw = [&](ui::Node n, Color colour) { lines.spawn(n, ui::BackgroundColor{colour}); };
        // Unlit runs are drawn first, so that lit ones lie on top where edges share a bar.
        for (const bool lit_pass : {false, true}) {
            const Color colour = lit_pass ? LIT : UNLIT;
            for (const Place& t : places) {
                const float xt = place_centre(rows, row, t);
                bool any_lit = false;
                for (const Place& s : sources(t, row, tiers)) {
                    const bool lit = owned(s);
                    // This has to be updated before the pass check skips a source. The target's
                    // own stem is lit if at least one source is owned, and it is drawn once, in
                    // the matching pass.
                    any_lit = any_lit || lit;
                    if (lit != lit_pass) continue;
                    const float xs = place_centre(rows, row - 1, s);
                    draw(run_node(percent(xs * 100.0f), -b / 2.0f, 0.0f, px(b), (c + b) / 2.0f), colour);
                    draw(run_node(percent(std::min(xs, xt) * 100.0f), -b / 2.0f, m,
                                  percent((std::max(xs, xt) - std::min(xs, xt)) * 100.0f), b),
                         colour);
                }
                if (any_lit != lit_pass) continue;
                const auto left = percent(xt * 100.0f);
                if (t.variant == Place::Pass || !z.arrowhead) {
                    draw(run_node(left, -b / 2.0f, m, px(b), c - m), colour);
                    continue;
                }
                // A zero or negative stem draws nothing; the three bars always show.
                draw(run_node(left, -b / 2.0f, m, px(b), c - m - 3.0f * b), colour);
                for (int i = 0; i < 3; ++i) {
                    const float width = b * static_cast<float>(5 - 2 * i);
                    draw(run_node(left, -width / 2.0f, c - static_cast<float>(3 - i) * b, px(width), b), colour);
                }
            }
        }
    });
}

void AttributeTree::graph(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t scale) const {
    const Scale& z = sizes(scale);
    const std::vector<std::uint8_t> t = tiers();
    const Rows all = rows();
    ui::Node root;
    root.width = percent(100);
    root.direction = engine::layout::FlexDirection::Column;
    root.shrink = 0.0f;
    parent.spawn(root).with_children([&](engine::ChildSpawner& graph_root) {
        for (std::size_t j = 0; j < all.size(); ++j) {
            // The first row has nothing above it to connect to.
            if (j >= 1) connectors(graph_root, j, all[j], t, all, scale);
            ui::Node line;
            line.width = percent(100);
            line.direction = engine::layout::FlexDirection::Row;
            const float w = row_weight(all[j]);
            graph_root.spawn(line).with_children([&](engine::ChildSpawner& slots) {
                for (const Place& p : all[j]) {
                    ui::Node slot;
                    // Slot widths use the same weights as place_centre, which is why the connector
                    // ends line up with the slots' middles.
                    slot.width = percent(p.weight() / w * 100.0f);
                    if (p.variant == Place::Pass) {
                        slot.justify = engine::layout::Justify::Center;
                        slots.spawn(slot).with_children([&](engine::ChildSpawner& inside) {
                            ui::Node bar;
                            bar.width = px(z.pass_width);
                            inside.spawn(bar, ui::BackgroundColor{node(p.prerequisite).state == NodeState::Owned ? LIT : UNLIT});
                        });
                        continue;
                    }
                    slot.padding = Sides::axes(px(z.slot_padding), px(0));
                    slot.direction = engine::layout::FlexDirection::Column;
                    slot.align_items = engine::layout::Align::Center;
                    slots.spawn(slot).with_children([&](engine::ChildSpawner& inside) {
                        ui::Node column;
                        column.direction = engine::layout::FlexDirection::Column;
                        column.align_items = engine::layout::Align::Center;
                        column.row_gap = px(4);
                        const TreeNode& n = node(p.node);
                        // The tooltip sits on the column, so it covers the square and its price
                        // tag alike.
                        inside.spawn(column, tooltip::Tooltip::text(tip(p.node)))
                            .with_children([&](engine::ChildSpawner& cell) {
                                if (n.capstone) {
                                    ui::Node ring;
                                    ring.padding = Sides::all(px(z.ring));
                                    ring.border = Sides::all(px(z.ring));
                                    const bool bright = n.state == NodeState::Owned || n.state == NodeState::Available ||
                                                        n.state == NodeState::Unaffordable;
                                    cell.spawn(ring, ui::BorderColor::all(GOLD_INK.with_alpha(bright ? 1.0f : 0.35f)),
                                               ui::BorderRadius::all(4.0f))
                                        .with_children([&](engine::ChildSpawner& in_ring) { n.frame(in_ring, sprites, scale); });
                                } else {
                                    n.frame(cell, sprites, scale);
                                }
                                if (z.tag) n.tag(cell, sprites);
                            });
                    });
                }
            });
        }
    });
}

void AttributeTree::spawn(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t scale) const {
    const Scale& z = sizes(scale);
    ui::Node root;
    root.width = percent(100);
    root.direction = engine::layout::FlexDirection::Column;
    root.row_gap = px(z.header_gap);
    root.shrink = 0.0f;
    parent.spawn(root).with_children([&](engine::ChildSpawner& inside) {
        ui::Node header;
        header.width = percent(100);
        header.direction = engine::layout::FlexDirection::Row;
        header.column_gap = px(6);
        header.align_items = engine::layout::Align::Center;
        inside.spawn(header).with_children([&](engine::ChildSpawner& words) {
            text(words, "ATTRIBUTE TREE", z.header_size, SAGE_INK);
            // Leaves just the header's builder for catalogue trees, where nothing can be owned;
            // the graph is still drawn.
            if (!match_lock) return;
            const auto owned = std::count_if(nodes.begin(), nodes.end(),
                                             [](const TreeNode& n) { return n.state == NodeState::Owned; });
            number(words, fmt::format("{}/{}", owned, nodes.size()), z.header_size, owned > 0 ? GOLD_INK : SAGE_INK);
            text(words, "OWNED", z.header_size, SAGE_INK);
        });
        graph(inside, sprites, scale);
    });
}

// ---- Purchase pulse -----------------------------------------------------------------------

Pulse pulse_at(float since_start) {
    // The pulse lasts 0.6 seconds and fades as it goes. At 0.3 seconds d is 0.5, the sine is 1 and
    // the damping 0.75, so the scale is 1.06 and the border three quarters of the way from gold to
    // white. The clamp keeps times outside the span at rest, with scale 1 and a gold border.
    const float d = std::clamp(since_start / 0.6f, 0.0f, 1.0f);
    const float pulse = std::sin(std::numbers::pi_v<float> * d) * (1.0f - d / 2.0f);
    const auto mix = [&](float from, float to) { return from + (to - from) * pulse; };
    return {1.0f + 0.08f * pulse,
            Color{mix(GOLD_INK.r, 1.0f), mix(GOLD_INK.g, 1.0f), mix(GOLD_INK.b, 1.0f), mix(GOLD_INK.a, 1.0f)}};
}

void pulse_purchase(engine::Res<engine::Time> time,
                    engine::Query<const PurchaseFlash&, ui::UiTransform&, ui::BorderColor&> squares) {
    const float now = time->elapsed_secs();
    for (auto [flash, transform, border] : squares) {
        const Pulse p = pulse_at(now - flash.start);
        // The flash component is not removed here, so finished squares are visited again on later
        // runs; these comparisons avoid writing values that no longer change.
        if (transform->scale.x != p.scale || transform->scale.y != p.scale) transform.write().scale = {p.scale, p.scale};
        border.set_if_neq(ui::BorderColor::all(p.border));
    }
}

}  // namespace zorv_game::screen::tree
