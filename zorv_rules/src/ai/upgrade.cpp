// Which node a computer squad buys: each node valued by its effect, a bonus for closing off
// another, and half the best node it leads to; nine kinds keep to one branch of their tree.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/check.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace zorv_rules::ai::fallback {

using rules::Effect;
using rules::Kind;
using rules::Match;

namespace {

// Worth of each effect in effect order. Damage, Move, Slipstream and Courier are changed by
// the robot's damage and the mode below.
constexpr std::array<std::uint32_t, rules::kEffects> kBaseValue = {
    8,  // Damage
    4,  // Move
    6,  // Range
    8,  // DoubleAction
    4,  // BurstHeal
    6,  // Knockback
    6,  // Bulwark
    8,  // Health
    6,  // Deflector
    4,  // Hover
    2,  // Demolisher
    4,  // Slipstream
    4,  // Nimble
    6,  // Siphon
    2,  // Courier
    4,  // Tailwind
    4,  // Brace
    6,  // FieldRepair
    6,  // Bounty
    8,  // Piercing
    8,  // Smokescreen
    8,  // Wildfire
    6,  // Lingering
    6,  // Fireproof
    6,  // GasMask
    8,  // Disarm
    6,  // Ambush
    8,  // Landslide
    8,  // PhaseBeam
    8,  // ChainLightning
    4,  // Frenzy
    4,  // Fury
    6,  // FirstAid
    8,  // ArmoredPackage
    8,  // Blizzard
    8,  // Crossfire
    8,  // Hurricane
    6,  // Afterimage
    6,  // LongThrow
    10, // Insulated
    8,  // Tug
};
constexpr std::uint32_t kFirstDamage = 10;      // Damage for a robot that deals none yet
constexpr std::uint32_t kFlagRunning = 6;       // Move, Slipstream and Courier in capture the flag
constexpr std::uint32_t kClosesOff = 2;         // a node with exclusions

// Kinds that keep to the first branch, then those that keep to the second.
constexpr Kind kFirstBranch[] = {Kind::Push, Kind::Smack, Kind::Siphon, Kind::Scythe, Kind::Barricade};
constexpr Kind kSecondBranch[] = {Kind::Artillery, Kind::Nail, Kind::Dagger, Kind::Shockwave};

template <std::size_t N>
bool listed(const Kind (&kinds)[N], Kind k) {
    return std::find(std::begin(kinds), std::end(kinds), k) != std::end(kinds);
}

std::vector<std::size_t> closure(Kind kind, std::size_t start) {
    std::vector<std::size_t> out{start};
    for (std::size_t k = 0; k < out.size(); ++k)
        for (const std::uint8_t p : rules::node(kind, out[k]).prerequisites)
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

bool excluded(const rules::Bot& b, const rules::Node& n) {
    return std::any_of(n.exclusions.begin(), n.exclusions.end(), [&](std::uint8_t e) { return b.owns(e); });
}

}  // namespace

std::uint32_t base_value(const Match& m, const rules::Bot& b, Effect effect) {
    const bool flags = m.mode == rules::Mode::CaptureTheFlag;
    switch (effect.variant) {
        case Effect::Damage: return b.damage() == 0 ? kFirstDamage : kBaseValue[0];
        case Effect::Move:
        case Effect::Slipstream:
        case Effect::Courier:
            if (flags) return kFlagRunning;
            break;
        default: break;
    }
    return kBaseValue[static_cast<std::size_t>(effect.variant)];
}

std::pair<std::vector<std::size_t>, std::vector<std::size_t>> branches(Kind kind, bool second) {
    std::vector<std::size_t> exclusive;
    const auto tree = rules::nodes(kind);
    for (std::size_t n = 0; n < tree.size(); ++n)
        if (!tree[n].exclusions.empty()) exclusive.push_back(n);
    if (exclusive.size() != 2) return {};
    auto first = closure(kind, exclusive[0]);
    auto other = closure(kind, exclusive[1]);
    if (second) return {std::move(other), std::move(first)};
    return {std::move(first), std::move(other)};
}

bool off_branch(Kind kind, std::size_t node, bool second) {
    const auto [preferred, other] = branches(kind, second);
    const auto in = [&](const std::vector<std::size_t>& list) {
        return std::find(list.begin(), list.end(), node) != list.end();
    };
    return in(other) && !in(preferred);
}

std::vector<std::uint32_t> node_values(const Match& m, std::size_t r, const NodeFilter& filter) {
    engine::ensure(r < m.robots.size(), "node values for an existing robot");
    const rules::Bot& b = m.robots[r];
    const auto tree = rules::nodes(b.kind);
    std::vector<std::size_t> visit(tree.size());
    for (std::size_t n = 0; n < tree.size(); ++n) visit[n] = n;
    // Children lie deeper, so the deepest tier is valued first.
    std::stable_sort(visit.begin(), visit.end(),
                     [&](std::size_t a, std::size_t c) { return rules::tier(b.kind, a) > rules::tier(b.kind, c); });
    std::vector<std::uint32_t> value(tree.size(), 0);
    for (const std::size_t k : visit) {
        std::uint32_t v = base_value(m, b, tree[k].effect);
        if (!tree[k].exclusions.empty()) v += kClosesOff;
        std::uint32_t child = 0;
        for (std::size_t c = 0; c < tree.size(); ++c) {
            const auto& pre = tree[c].prerequisites;
            if (std::find(pre.begin(), pre.end(), k) == pre.end()) continue;
            if (b.owns(c) || excluded(b, tree[c]) || (filter && filter(r, c))) continue;
            child = std::max(child, value[c]);
        }
        value[k] = v + child / 2;
    }
    return value;
}

std::optional<Upgrade> upgrade_except(const Match& m, rules::Team squad, const NodeFilter& filter) {
    std::optional<Upgrade> best;
    std::uint32_t best_value = 0, best_cost = 0;
    for (std::size_t r = 0; r < m.robots.size(); ++r) {
        const rules::Bot& b = m.robots[r];
        if (b.team != squad || !b.living()) continue;
        const auto value = node_values(m, r, filter);
        const auto tree = rules::nodes(b.kind);
        for (std::size_t n = 0; n < tree.size(); ++n) {
            if (b.node_state(n) != 1 || (filter && filter(r, n))) continue;
            const std::uint32_t cost = tree[n].cost;
            const bool better = !best || value[n] > best_value ||
                                (value[n] == best_value &&
                                 (cost < best_cost || (cost == best_cost && b.hp > m.robots[best->first].hp)));
            if (better) {
                best = Upgrade{r, n};
                best_value = value[n];
                best_cost = cost;
            }
        }
    }
    // Only the best node is offered; a cheaper one is not tried instead.
    if (best && m.can_upgrade(best->first, best->second)) return best;
    return std::nullopt;
}

std::optional<Upgrade> upgrade(const Match& m, rules::Team squad) {
    return upgrade_except(m, squad, [&m](std::size_t r, std::size_t n) {
        const Kind k = m.robots[r].kind;
        if (listed(kFirstBranch, k)) return off_branch(k, n, false);
        if (listed(kSecondBranch, k)) return off_branch(k, n, true);
        return false;
    });
}

}  // namespace zorv_rules::ai::fallback
