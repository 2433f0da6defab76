// The resolution loop: one queued action (or the round end) per step, with the scoring that
// follows a robot's action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <engine/check.hpp>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

namespace {

std::uint8_t tower_health(const Match& m, std::size_t team) {
    for (const Terrain& t : m.terrain)
        if (t.kind == TerrainKind::tower(static_cast<Team>(team))) return t.hp;
    return 0;
}

bool has_tower(const Match& m, Team team) {
    for (const Terrain& t : m.terrain)
        if (t.kind == TerrainKind::tower(team)) return true;
    return false;
}

// Whether the queued entry cannot happen now; such entries are passed over without an event.
bool skipped(const Match& m, const QueuedAction& a) {
    const Unit u = a.actor;
    const auto at = board::unit_position(m, u);
    // An actor destroyed or taken off the board earlier in the queue loses its entry.
    if (!at || m.hp(u) == 0) return true;
    if (m.idle_at(u, at->x, at->y)) return true;
    if (u.is_robot() && m.robot(u.index).payload) return true;
    const std::optional<Debuff> debuff = u.is_robot() ? m.robot(u.index).debuff : m.creature(u.index).debuff;
    const bool held = debuff == Debuff::Frozen || debuff == Debuff::Paralyzed;
    // Repair passes while frozen or paralyzed because it is what clears those debuffs.
    if (a.ability.variant != Ability::Repair && held) return true;
    // resolve_next turns creature entries into creature_attack, which is given just a direction,
    // so other abilities are passed over.
    return !u.is_robot() && a.ability.variant != Ability::Lane;
}

// The ability picks the attack, except that a lane depends on the robot's pattern. Each call
// changes the match and returns what happened.
Resolution act(Match& m, std::size_t r, const Ability& ability) {
    switch (ability.variant) {
        case Ability::Lob: return Boxed<AttackEvent>(m.attack(r, ability.direction, ability.distance));
        case Ability::Burst: return Boxed<BurstEvent>(m.burst(r));
        case Ability::Call: return Boxed<AttackEvent>(m.call(r, ability.target.x, ability.target.y));
        case Ability::Diagonal: return Boxed<AttackEvent>(m.shoot(r, ability.diagonal));
        case Ability::Repair: return m.repair(r);
        case Ability::Gust: return Boxed<GustEvent>(m.gust(r, ability.direction, ability.line()));
        case Ability::Lane: break;
    }
    switch (m.robot(r).pattern().variant) {
        case Pattern::Beam: return Boxed<BeamEvent>(m.beam(r, ability.direction));
        case Pattern::Sweep: return Boxed<SweepEvent>(m.sweep(r, ability.direction));
        case Pattern::Volley: return Boxed<VolleyEvent>(m.volley(r, ability.direction));
        case Pattern::Chain: return Boxed<ChainEvent>(m.chain(r, ability.direction));
        case Pattern::Yoyo: return Boxed<YoyoEvent>(m.yoyo(r, ability.direction));
        default: return Boxed<AttackEvent>(m.attack(r, ability.direction, 0));
    }
}

// Points for towers worn down and opposing robots destroyed, energy for a bounty.
void score_action(Match& m, std::size_t r, const std::vector<bool>& living_before,
                  const std::vector<std::uint8_t>& towers_before) {
    const Team t = m.robot(r).team;
    if (m.mode == Mode::TowerDefense) {
        std::uint32_t worn = 0;
        for (std::size_t s = 0; s < towers_before.size(); ++s) {
            if (s == t) continue;
            const bool standing = has_tower(m, static_cast<Team>(s));
            const std::uint8_t now = tower_health(m, s);
            // A missing tower pays all the health it had before, and a damaged one pays the drop:
            // 3 to gone pays 3, 8 to 5 also pays 3. A tower that gained health pays nothing.
            if (!standing) {
                worn += towers_before[s];
            } else if (now < towers_before[s]) {
                worn += towers_before[s] - now;
            }
        }
        if (t < m.scores.size()) m.scores[t] += worn;
    }
    std::uint32_t kills = 0;
    for (std::size_t i = 0; i < m.robots.size() && i < living_before.size(); ++i)
        if (living_before[i] && !m.robots[i].living() && m.robots[i].team != t) ++kills;
    if (kills == 0) return;
    // Kills score here in Elimination alone, while the bounty pays energy in whichever mode is
    // played.
    if (m.mode == Mode::Elimination && t < m.scores.size()) m.scores[t] += kills;
    if (m.robot(r).owns_effect(Effect::Bounty) && t < m.energy.size()) m.energy[t] += kills;
}

// With towers eliminating, a squad whose tower fell leaves the match for good.
void remove_towerless(Match& m) {
    if (m.mode != Mode::TowerDefense || !m.settings.tower_eliminates) return;
    for (Bot& b : m.robots) {
        if (has_tower(m, b.team) || (!b.position && !b.respawn_round)) continue;
        b.position.reset();
        b.hp = 0;
        // Without this the squad would still count as waiting to respawn in has_robot_left.
        b.respawn_round.reset();
        b.burn_team.reset();
        b.buff.reset();
        b.debuff.reset();
        b.buff_rounds = 0;
        b.debuff_rounds = 0;
    }
}

}  // namespace

// Passes over entries that cannot happen and returns the event of the first that can; when the
// queue is used up it runs round_end. nullopt can therefore mean a quiet round end or a phase
// other than Resolving.
std::optional<Resolution> Match::resolve_next() {
    if (phase != Phase::Resolving) return std::nullopt;
    while (resolution < actions.size()) {
        const QueuedAction entry = actions[resolution];
        // Stepping on before the action keeps still_to_act from seeing this entry as waiting.
        ++resolution;
        if (skipped(*this, entry)) continue;

        if (!entry.actor.is_robot()) {
            Resolution ev = Boxed<AttackEvent>(creature_attack(entry.actor.index, entry.ability.direction));
            remove_towerless(*this);
            check_victory();
            return ev;
        }

        const std::size_t r = entry.actor.index;
        std::vector<bool> living_before(robots.size());
        // Both snapshots must be taken before act, since score_action finds kills and tower wear
        // by comparing them with the match afterwards.
        for (std::size_t i = 0; i < robots.size(); ++i) living_before[i] = robots[i].living();
        std::vector<std::uint8_t> towers_before;
        if (mode == Mode::TowerDefense)
            for (std::size_t s = 0; s < turns.size(); ++s) towers_before.push_back(tower_health(*this, s));

        Resolution ev = act(*this, r, entry.ability);
        // Scoring comes before remove_towerless; otherwise the robots that step clears would look
        // like kills by this action. check_victory comes last so that it sees both the new scores
        // and the removals.
        score_action(*this, r, living_before, towers_before);
        remove_towerless(*this);
        check_victory();
        return ev;
    }
    if (const auto end = round_end()) return Resolution{*end};
    return std::nullopt;
}

// Loops on the phase rather than on the result, because a round end with nothing to show returns
// nullopt but still moves the phase out of Resolving.
std::vector<Resolution> Match::resolve_all() {
    std::vector<Resolution> events;
    while (phase == Phase::Resolving)
        if (auto ev = resolve_next()) events.push_back(std::move(*ev));
    return events;
}

}  // namespace zorv_rules::rules
