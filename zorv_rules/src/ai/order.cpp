// The order for the active squad's slot: flags and the payload first, then the best scored
// attack, then a walk toward the objectives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "engine/check.hpp"
#include "zorv_rules/ai/evaluate.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace zorv_rules::ai::fallback {

using evaluate::manhattan;
using rules::Ability;
using rules::Direction;
using rules::Effect;
using rules::Match;
using rules::Pattern;
using rules::Pos;
using rules::Tile;
using rules::Unit;

namespace {

// Chooses one command for the active squad, or none when no robot can act. order first looks for a
// flag or payload within reach, then scores every candidate's destinations and aims as
// ability_value less the tile's penalty, and falls back to walk when no score is above zero.
// creature_threats feeds both the scoring and the walk, so both avoid the same tiles. These
// constants are summed into the penalty, so a negative one is a reward: a threatened tile inside
// the capture area costs 5 - 6 = -1 and gains a point.
constexpr std::int32_t kThreatened = 5;   // a tile a creature's lane attack will strike
constexpr std::int32_t kBurning = 6;      // fire underfoot without FIREPROOF
constexpr std::int32_t kInArea = -6;      // standing in the capture area

// The first effect listed on the tile decides, even if a later one there is fire.
bool fire_under(const Match& m, Pos at) {
    for (const auto& fx : m.effects)
        if (fx.pos == at) return fx.kind == rules::EffectKind::Fire;
    return false;
}

bool contains(std::span<const Pos> list, Pos p) { return std::find(list.begin(), list.end(), p) != list.end(); }

// A yes or no for the walk, which ranks tiles; destination_penalty weighs the same two dangers in
// points for the scoring.
bool dangerous(const Match& m, std::span<const Pos> threats, std::size_t r, Pos at) {
    return contains(threats, at) || (fire_under(m, at) && !m.robots[r].owns_effect(Effect::Fireproof));
}

// Indexes come out in ascending order, which the tie-breaking in order relies on.
std::vector<std::size_t> candidates(const Match& m) {
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < m.robots.size(); ++r)
        if (m.can_command(r)) out.push_back(r);
    return out;
}

std::vector<Pos> opponents(const Match& m) {
    const rules::Team active = m.active_team();
    std::vector<Pos> out;
    for (const auto& b : m.robots)
        if (b.living() && b.team != active) out.push_back(*b.position);
    return out;
}

bool is_ice(const Match& m, Pos p) {
    if (!m.size.contains(p.x, p.y)) return false;
    // The index is checked against the tile list too, so a list shorter than the board reads as no
    // ice.
    const auto i = static_cast<std::size_t>(p.x) + static_cast<std::size_t>(m.size.width) * static_cast<std::size_t>(p.y);
    return i < m.tiles.size() && m.tiles[i].variant == Tile::Ice;
}

// A second use of the same action, for a DOUBLE ACTION robot that stays put.
std::optional<Ability> follow_up(const Match& m, std::size_t r, Pos d, const std::optional<Ability>& action) {
    if (!action || action->variant == Ability::Repair) return std::nullopt;
    const auto& b = m.robots[r];
    // The robot must end where it already stands; any move rules out the second use.
    if (!b.owns_effect(Effect::DoubleAction) || b.position != d) return std::nullopt;
    if (b.debuff == rules::Debuff::Frozen || b.debuff == rules::Debuff::Paralyzed) return std::nullopt;
    // The second use must gain something, whereas aim_at_nearest also lets a value of 0 pass. It
    // is valued on the match as it is now, before the first use takes effect.
    if (ability_value(m, r, d.x, d.y, *action) <= 0) return std::nullopt;
    return action;
}

// An aim at the nearest opponent from d, kept only when it is legal and does no harm.
std::optional<Ability> aim_at_nearest(const Match& m, std::size_t r, Pos d) {
    const auto enemies = opponents(m);
    if (enemies.empty()) return std::nullopt;
    // Among equally near opponents the first in robot order stays.
    Pos e = enemies.front();
    std::uint32_t best = manhattan(d, e);
    for (const Pos p : enemies)
        if (const auto dist = manhattan(d, p); dist < best) {
            best = dist;
            e = p;
        }
    const int dx = e.x - d.x, dy = e.y - d.y;
    // The larger gap sets the direction, and equal gaps go sideways: an opponent at dx 2, dy -2
    // gives East, one at dx -1, dy 3 gives South with a distance of 3.
    const Direction direction = std::abs(dx) >= std::abs(dy) ? (dx < 0 ? Direction::West : Direction::East)
                                                             : (dy < 0 ? Direction::North : Direction::South);
    const auto distance = static_cast<std::uint8_t>(std::max(std::abs(dx), std::abs(dy)));
    const auto& b = m.robots[r];
    const Pattern pattern = b.pattern();
    Ability aim;
    if (pattern.variant == Pattern::Call) {
        aim = Ability::call(e);
    } else if (pattern.variant == Pattern::Diagonal) {
        // A diagonal pattern with lanes shoots straight when the opponent shares its row or
        // column.
        if (pattern.lanes && (e.x == d.x || e.y == d.y)) {
            aim = Ability::lane(direction);
        } else {
            // Without a true diagonal the closest quadrant is used: from (2, 2), an opponent at
            // (4, 3) gives SouthEast, and one straight up at (2, 0) gives NorthEast. can_aim then
            // settles whether the shot is legal.
            const rules::Diagonal g = e.x >= d.x ? (e.y < d.y ? rules::Diagonal::NorthEast : rules::Diagonal::SouthEast)
                                                 : (e.y >= d.y ? rules::Diagonal::SouthWest : rules::Diagonal::NorthWest);
            aim = Ability::diagonal_shot(g);
        }
    } else {
        aim = rules::attack(b.kind, d.x, d.y, direction, distance);
    }
    if (!m.can_aim(r, d.x, d.y, aim) || ability_value(m, r, d.x, d.y, aim) < 0) return std::nullopt;
    return aim;
}

std::optional<Decision> walk(const Match& m, std::size_t r) {
    auto goals = evaluate::objectives(m, r);
    // Modes or moments without goals turn the walk toward the opponents.
    if (goals.empty()) goals = opponents(m);
    const auto field = evaluate::walk_field(m, goals, r);
    const auto threats = creature_threats(m);
    const auto destinations = m.dry_destinations(r);
    if (destinations.empty()) return std::nullopt;

    using Key = std::tuple<bool, bool, bool, std::uint32_t, bool, std::uint32_t>;
    // Keys compare field by field and false sorts before true, so safety outranks everything: a
    // safe tile five steps from a goal beats a threatened one a single step away. Then come not
    // being idle, having a path, fewer steps, no ice, and the straight distance.
    const auto key = [&](Pos d) {
        const auto& cell = field.at(d);
        std::uint32_t nearest = 0;
        for (std::size_t k = 0; k < goals.size(); ++k)
            nearest = k == 0 ? manhattan(d, goals[k]) : std::min(nearest, manhattan(d, goals[k]));
        // An unreached cell has no useful distance, so 0 stands in; the field before it has
        // already ranked it behind reached cells, and the straight distance separates such cells.
        return Key{dangerous(m, threats, r, d), m.idle_at(Unit::robot(r), d.x, d.y).has_value(), !cell.reached,
                   cell.reached ? cell.distance : 0, is_ice(m, d), nearest};
    };
    Pos best = destinations.front();
    Key best_key = key(best);
    // The strict comparison keeps the earliest destination on a tie.
    for (std::size_t k = 1; k < destinations.size(); ++k)
        if (const Key c = key(destinations[k]); c < best_key) {
            best_key = c;
            best = destinations[k];
        }

    std::optional<Ability> action = aim_at_nearest(m, r, best);
    const auto& b = m.robots[r];
    // A robot whose repair_healed is set passes as healthy even below full health, but a debuff
    // still calls for repair. A legal repair replaces the attack chosen above.
    const bool whole = (b.hp >= b.max_health() || b.repair_healed) && !b.debuff;
    if (!whole && m.can_aim(r, best.x, best.y, Ability::repair())) action = Ability::repair();
    return Decision{r, best, action, follow_up(m, r, best, action)};
}

}  // namespace

std::vector<Pos> creature_threats(const Match& m) {
    std::vector<Pos> out;
    for (const auto& a : m.actions) {
        if (a.actor.is_robot() || a.ability.variant != Ability::Lane) continue;
        // The actor index is tested before it is used, as an action may name a creature outside
        // the list.
        if (a.actor.index >= m.creatures.size()) continue;
        const auto& c = m.creatures[a.actor.index];
        if (c.hp == 0 || !c.position) continue;
        // A creature that would be idle where it stands threatens no tile.
        if (m.idle_at(a.actor, c.position->x, c.position->y)) continue;
        const auto lane = m.lane(c.position->x, c.position->y, c.kind, a.ability.direction);
        out.insert(out.end(), lane.begin(), lane.end());
    }
    return out;
}

std::int32_t destination_penalty(const Match& m, std::span<const Pos> threats, std::size_t r, Pos at) {
    std::int32_t penalty = 0;
    if (contains(threats, at)) penalty += kThreatened;
    // The dangers add up: fire on a threatened tile costs 5 + 6 = 11.
    if (fire_under(m, at) && !m.robots[r].owns_effect(Effect::Fireproof)) penalty += kBurning;
    if (m.mode == rules::Mode::AreaCapture && m.area) {
        const auto& a = *m.area;
        // The end is exclusive, so a corner at 3 with size 2 covers 3 and 4.
        const auto end_x = static_cast<std::int8_t>(a.corner.x + a.size);
        const auto end_y = static_cast<std::int8_t>(a.corner.y + a.size);
        if (a.corner.x <= at.x && at.x < end_x && a.corner.y <= at.y && at.y < end_y) penalty += kInArea;
    }
    return penalty;
}

std::optional<Decision> take_flag(const Match& m, std::size_t r) {
    engine::ensure(r < m.robots.size(), "take flag for an existing robot");
    const auto& b = m.robots[r];
    std::vector<Pos> targets;
    if (b.flag) {
        if (const auto base = m.flag_base(b.team)) targets.push_back(*base);
    } else {
        for (const auto& it : m.items)
            if (it.kind.variant == rules::ItemKind::Flag && it.kind.team != b.team) targets.push_back(it.pos);
        // The squad's own dropped flag goes last, so a reachable opposing flag is preferred.
        if (m.settings.step_resets_flag)
            if (const auto dropped = m.dropped_flag(b.team)) targets.push_back(*dropped);
    }
    const auto reach = m.reachable_steps(r);
    std::optional<Pos> target;
    // The first target in list order that can be reached is taken, not the nearest.
    for (const Pos t : targets) {
        if (std::any_of(reach.begin(), reach.end(), [&](const rules::ReachStep& s) { return s.pos == t; })) {
            target = t;
            break;
        }
    }
    if (!target) return std::nullopt;
    std::optional<Ability> action;
    std::int32_t best = 0;
    for (const Ability& a : evaluate::aims(m, r, target->x, target->y)) {
        const std::int32_t v = ability_value(m, r, target->x, target->y, a);
        // The later aim wins a tie.
        if (v > 0 && (!action || v >= best)) {
            action = a;
            best = v;
        }
    }
    return Decision{r, *target, action, std::nullopt};
}

std::optional<Decision> order(const Match& m) {
    auto cands = candidates(m);
    if (cands.empty()) return std::nullopt;

    if (m.mode == rules::Mode::CaptureTheFlag) {
        // Carriers get the first chance to bring a flag home; the stable split keeps index order
        // within both groups.
        std::stable_partition(cands.begin(), cands.end(), [&](std::size_t r) { return m.robots[r].flag.has_value(); });
        for (const std::size_t r : cands)
            if (auto d = take_flag(m, r)) return d;
        // Candidates 0, 1, 2 with carrier 2 were tried as 2, 0, 1. Sorting them back makes scoring
        // ties, and the final walk, go to the lowest index again.
        std::sort(cands.begin(), cands.end());
    } else if (m.mode == rules::Mode::Payload) {
        const auto item = std::find_if(m.items.begin(), m.items.end(),
                                       [](const rules::Item& it) { return it.kind.variant == rules::ItemKind::Payload; });
        if (item != m.items.end()) {
            // The lowest-indexed robot that can reach the payload takes it, without an action.
            for (const std::size_t r : cands) {
                const auto reach = m.reachable_steps(r);
                if (std::any_of(reach.begin(), reach.end(), [&](const rules::ReachStep& s) { return s.pos == item->pos; }))
                    return Decision{r, item->pos, std::nullopt, std::nullopt};
            }
        }
    }

    // Flags and the payload failing, the scored choice. Ties keep the earliest robot, then
    // destination, then aim.
    const auto threats = creature_threats(m);
    struct Best {
        std::size_t robot;
        Pos at;
        Ability aim;
        std::int32_t value;
    };
    std::optional<Best> best;
    Match scratch;
    for (const std::size_t r : cands) {
        // One finder serves all of a robot's destinations, so its caches are built once; another
        // robot needs its own.
        evaluate::AimFinder aims(m, r);
        for (const Pos d : m.dry_destinations(r)) {
            const std::int32_t penalty = destination_penalty(m, threats, r, d);
            for (const Ability& a : aims.from(d.x, d.y)) {
                // A value of 3 on a threatened tile scores -2, while a value of 0 inside the
                // capture area scores 6 and can be chosen for the position alone.
                const std::int32_t v = ability_value(m, r, d.x, d.y, a, scratch) - penalty;
                if (!best || v > best->value) best = Best{r, d, a, v};
            }
        }
    }
    // A best score of 0 or less is dropped in favour of the walk.
    if (best && best->value > 0)
        return Decision{best->robot, best->at, best->aim, follow_up(m, best->robot, best->at, best->aim)};

    // Nothing worth doing: the first robot walks toward its objectives.
    return walk(m, cands.front());
}

}  // namespace zorv_rules::ai::fallback
