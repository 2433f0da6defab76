// Spending energy on upgrade nodes between rounds, and taking purchases back.

#include <algorithm>

#include "zorv_rules/rules/model.hpp"

namespace zorv_rules::rules {

// The robot index is tested before robots is indexed, and the node is priced only once node_state
// has answered 1. Energy equal to the cost is enough: a team with 3 can buy a node costing 3.
bool Match::can_upgrade(std::size_t robot_index, std::size_t node_index) const {
    if (robot_index >= robots.size() || phase != Phase::Upgrade) return false;
    const Bot& bot = robots[robot_index];
    if (!bot.living()) return false;
    if (bot.node_state(node_index) != 1) return false;
    return bot.team < energy.size() && energy[bot.team] >= node(bot.kind, node_index).cost;
}

// A refused purchase changes nothing, because every test runs in can_upgrade before the first
// write.
bool Match::upgrade(std::size_t robot_index, std::size_t node_index) {
    if (!can_upgrade(robot_index, node_index)) return false;
    Bot& bot = robots[robot_index];
    const Node& bought = node(bot.kind, node_index);
    energy[bot.team] -= bought.cost;
    // Each node owns one bit of upgrades, so node 3 sets the value 8. The bit is set before
    // max_health is called below, so that call sees the new node.
    bot.upgrades |= 1u << node_index;
    if (bought.effect.variant == Effect::Health)
        bot.hp = std::min(bot.max_health(), static_cast<std::uint8_t>(bot.hp + bought.effect.amount));
    // Appending keeps purchases in buying order, which undo_upgrade and last_purchase rely on when
    // they search from the back.
    purchases.emplace_back(robot_index, node_index);
    return true;
}

// Takes back only the team's newest purchase, so repeated calls unwind its purchases in reverse
// order while other teams' entries stay put.
bool Match::undo_upgrade(Team team) {
    if (phase != Phase::Upgrade) return false;
    const auto newest = std::find_if(purchases.rbegin(), purchases.rend(), [&](const Purchase& p) {
        return p.first < robots.size() && robots[p.first].team == team;
    });
    if (newest == purchases.rend()) return false;
    // The pair is copied out because the erase below removes the element that newest refers to.
    const auto [robot_index, node_index] = *newest;
    Bot& bot = robots[robot_index];
    // Purchases can arrive from the server: one naming no node of the kind is refused.
    if (node_index >= nodes(bot.kind).size() || team >= energy.size()) return false;
    const Node& sold = node(bot.kind, node_index);
    // A reverse iterator's base is one place past its element, so the step forward makes base land
    // on the element itself. With newest at index 1, newest.base() is index 2 and
    // std::next(newest).base() is index 1.
    purchases.erase(std::next(newest).base());
    energy[team] += sold.cost;
    bot.upgrades &= ~(1u << node_index);
    // The comparison keeps health from wrapping below zero: 2 less 3 gives 0, not 255.
    if (sold.effect.variant == Effect::Health)
        bot.hp = bot.hp > sold.effect.amount ? static_cast<std::uint8_t>(bot.hp - sold.effect.amount) : 0;
    return true;
}

// Uses the same search as undo_upgrade but changes nothing. It doesn't check the node index, so
// undo_upgrade can still refuse the purchase returned here.
std::optional<Purchase> Match::last_purchase(Team team) const {
    if (phase != Phase::Upgrade) return std::nullopt;
    const auto newest = std::find_if(purchases.rbegin(), purchases.rend(), [&](const Purchase& p) {
        return p.first < robots.size() && robots[p.first].team == team;
    });
    if (newest == purchases.rend()) return std::nullopt;
    return *newest;
}

}  // namespace zorv_rules::rules
