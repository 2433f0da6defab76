#pragma once
// The attribute tree: a robot's upgrade nodes as one picture. Nodes sit in rows by tier, long
// edges are carried through the rows between by pass-through slots, each row is ordered by the
// mean position of what feeds it, and slot widths are shares of the row. A tree is a plain
// value, built for one rebuild of the screen that shows it; scales 0 (upgrade screen), 1
// (hangar), 2 and 3 (the dock's two card sizes) select the pixel sizes.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/commands.hpp"
#include "engine/handle.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/pictures/tree_symbols.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {
struct Sprites;
struct State;
}  // namespace zorv_game::screen

namespace zorv_game::screen::tree {

namespace rules = zorv_rules::rules;

// ---- Model --------------------------------------------------------------------------------

enum class NodeState : std::uint8_t { Owned, Available, Unaffordable, Locked, Excluded };

struct TreeNode {
    std::optional<float> flash{};    // start of the purchase pulse, frame-clock seconds
    std::optional<Action> action{};  // BuyUpgrade(robot, node), or none
    std::string title;
    std::string description;
    std::vector<std::uint8_t> prerequisites;
    std::optional<std::string> shut_out_by{};  // the owned rival's title
    std::uint32_t cost = 0;
    std::uint8_t effect = 0;
    std::uint8_t value = 0;
    bool capstone = false;
    NodeState state = NodeState::Locked;
    friend bool operator==(const TreeNode&, const TreeNode&) = default;

    // The square with its symbol.
    void frame(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t scale) const;
    // The chip under the square (scales 0 and 1).
    void tag(engine::ChildSpawner& parent, const Sprites& sprites) const;
};

// One slot of a row: a node, or the edge from a prerequisite to a node passing through.
struct Place {
    enum class Variant : std::uint8_t { Node, Pass };
    using enum Variant;
    Variant variant = Node;
    std::uint8_t prerequisite = 0;  // Pass only
    std::uint8_t node = 0;

    static constexpr Place of(std::uint8_t node) { return {Node, 0, node}; }
    static constexpr Place pass(std::uint8_t prerequisite, std::uint8_t node) { return {Pass, prerequisite, node}; }
    constexpr float weight() const { return variant == Node ? 1.0f : 0.3f; }
    friend constexpr bool operator==(const Place& a, const Place& b) {
        return a.variant == b.variant && a.node == b.node && (a.variant == Node || a.prerequisite == b.prerequisite);
    }
};

using Rows = std::vector<std::vector<Place>>;

// The centre of the place's slot as a fraction of its row's width.
float place_centre(const Rows& rows, std::size_t row, const Place& place);

struct AttributeTree {
    std::vector<TreeNode> nodes;
    std::optional<bool> match_lock{};  // present for a match tree: the robot is destroyed
    rules::Kind kind = rules::Kind::Punch;
    friend bool operator==(const AttributeTree&, const AttributeTree&) = default;

    // Robot i of the live match; only an interactive tree's available nodes carry BuyUpgrade.
    static AttributeTree of_match(const State& state, std::size_t robot, bool interactive);
    // The kind's catalogue with nothing bought and no match (the hangar's tree): the roots
    // available, the rest locked, no actions.
    static AttributeTree of_catalogue(rules::Kind kind);

    const TreeNode& node(std::size_t n) const;
    std::vector<std::uint8_t> tiers() const;
    // The rows, ordered.
    Rows rows() const;
    // The places of row j - 1 that feed a place of row j.
    std::vector<Place> sources(const Place& place, std::size_t row, std::span<const std::uint8_t> tiers) const;
    // The prerequisites' titles joined with " OR ".
    std::string openers(std::size_t n) const;
    // The node's hover text.
    std::string tip(std::size_t n) const;

    // The root: header, then graph.
    void spawn(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t scale) const;
    void graph(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t scale) const;
    // The strip of lines between rows j - 1 and j (j >= 1).
    void connectors(engine::ChildSpawner& parent, std::size_t row, std::span<const Place> places,
                    std::span<const std::uint8_t> tiers, const Rows& rows, std::uint8_t scale) const;
};

// ---- Purchase pulse -----------------------------------------------------------------------

struct PurchaseFlash {
    float start = 0.0f;
    friend bool operator==(PurchaseFlash, PurchaseFlash) = default;
};

// The square's scale and border colour d = (now - start) / 0.6 into the pulse.
struct Pulse {
    float scale;
    engine::ui::Color border;
};
Pulse pulse_at(float since_start);

// Per frame in the match group; writes a square's scale and border only when they differ.
void pulse_purchase(engine::Res<engine::Time> time,
                    engine::Query<const PurchaseFlash&, engine::ui::UiTransform&, engine::ui::BorderColor&> squares);

}  // namespace zorv_game::screen::tree
