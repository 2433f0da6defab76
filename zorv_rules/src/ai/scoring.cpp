// Valuing a previewed attack: the real attack kind runs on a copy of the match with the robot
// set on the tile, and the event is scored with small fixed weights.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/check.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace zorv_rules::ai::fallback {

using rules::Ability;
using rules::AttackEvent;
using rules::Bot;
using rules::Direction;
using rules::Effect;
using rules::Kind;
using rules::Match;
using rules::Pattern;
using rules::Piece;
using rules::Pos;
using rules::Tile;
using rules::Unit;

namespace {

// Worths of the pieces an attack may strike.
constexpr std::int32_t kOwnPiece = -10;
// Worths feed the multipliers below: a robot worth 10 counts 20 when pushed off, 12 when driven
// into a wall and 2 when merely swapped without damage.
constexpr std::int32_t kEnemyRobot = 10;
constexpr std::int32_t kEnemyCarrier = 20;
constexpr std::int32_t kCreature = 3;
constexpr std::int32_t kEnemyTower = 10;

// Fixed weights.
constexpr std::int32_t kStranded = 4;         // a robot newly kept idle
// Added whichever squad caused the loss, since creatures belong to no side here.
constexpr std::int32_t kCreatureLost = 3;     // a creature lost on a bad tile or in smoke
constexpr std::int32_t kRobotBurns = 6;       // a robot that newly burns
constexpr std::int32_t kCreatureBurns = 3;
constexpr std::int32_t kSmoked = 4;           // a robot kept idle on a smoked tile
constexpr std::int32_t kAllyShielded = 4;
constexpr std::int32_t kRecoilPoint = 4;      // charged per point of recoil
constexpr std::int32_t kWallRaised = 3;       // a barricade boulder between the squads
constexpr std::int32_t kPackageHeals = 8;
constexpr std::int32_t kPackageLands = 4;
constexpr std::int32_t kPackageShields = 4;   // per robot shielded

// Kinds whose hits hold or turn their target even without damage.
constexpr Kind kDisablers[] = {Kind::Smack, Kind::Freeze, Kind::Storm, Kind::Taser,
                               Kind::IceBomb, Kind::FrostCannon, Kind::Shockwave};

// A quarter of a worth in signed 8-bit arithmetic, rounding toward zero.
std::int32_t quarter(std::int32_t w) { return static_cast<std::int8_t>(w) / 4; }

// Tells whether a struck piece survived, normally asked of the copy after the attack. Terrain
// gives false, the same answer as a dead unit, so callers test is_unit first or a struck tower
// would pass for destroyed.
bool unit_living(const Match& m, const Piece& p) {
    if (p.variant == Piece::Robot) return p.index < m.robots.size() && m.robots[p.index].living();
    if (p.variant == Piece::Creature)
        return p.index < m.creatures.size() && m.creatures[p.index].hp > 0 && m.creatures[p.index].position;
    return false;
}

bool is_unit(const std::optional<Piece>& p) { return p && p->variant != Piece::Terrain; }

// Skips dead creatures, whose entries stay in the list and could still hold a position. An empty
// position never equals p.
std::optional<std::size_t> first_creature_on(const Match& m, Pos p) {
    for (std::size_t j = 0; j < m.creatures.size(); ++j)
        if (m.creatures[j].hp > 0 && m.creatures[j].position == p) return j;
    return std::nullopt;
}

// The copy the previews run on: only the robot's position changes. Assigning into a reused
// copy keeps its lists' storage, which saves most of the cost of a preview.
Match& placed(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Match& scratch) {
    // If both were one object, the attack would change the match itself, and every comparison of
    // before and after would find no difference.
    engine::ensure(&scratch != &m, "a preview's working copy is not the match itself");
    // The full assignment also wipes whatever the last preview did, which is what lets one working
    // copy serve many previews in a row.
    scratch = m;
    scratch.robot(i).position = Pos{x, y};
    return scratch;
}

std::int32_t recoil(const AttackEvent& e) { return kRecoilPoint * e.recoil; }

// An empty result is worth 0 in piece_worth, so callers add it without testing for a pierce.
std::optional<Piece> pierced_piece(const AttackEvent& e) {
    if (e.pierced) return e.pierced->piece;
    return std::nullopt;
}

// 3 when a barricade's boulder stands between a robot of each side on one row or column.
std::int32_t wall_bonus(const Match& m, std::size_t i, const AttackEvent& e) {
    if (!e.boulder) return 0;
    const Pos b = *e.boulder;
    const rules::Team mine = m.robots[i].team;
    for (const Bot& a : m.robots) {
        if (!a.living() || a.team != mine) continue;
        for (const Bot& o : m.robots) {
            if (!o.living() || o.team == mine) continue;
            const Pos pa = *a.position, po = *o.position;
            // Both comparisons are strict and both orders are tried: a boulder at x 4 counts
            // between robots at x 2 and x 7 of the same row, whichever of them is ours. Distance
            // and other pieces in between do not matter.
            const bool row = pa.y == b.y && po.y == b.y &&
                             ((pa.x < b.x && b.x < po.x) || (po.x < b.x && b.x < pa.x));
            const bool column = pa.x == b.x && po.x == b.x &&
                                ((pa.y < b.y && b.y < po.y) || (po.y < b.y && b.y < pa.y));
            // Leaves at the first pair found, so a boulder earns 3 however many pairs it
            // separates.
            if (row || column) return kWallRaised;
        }
    }
    return 0;
}

// Has three outcomes: 4 for a package landing on a tile with no robot to receive it, 8 for a hurt
// receiver, and otherwise a real call on the copy to count new shields. The first two are settled
// from the match alone and leave scratch untouched.
std::int32_t care_package_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Pos t,
                                Match& scratch) {
    std::optional<std::size_t> k;
    // The match still has robot i on its old tile, so asking it who stands on x, y would miss the
    // caller; this case has to be settled before occupied is used.
    if (t == Pos{x, y}) {
        k = i;
    } else {
        k = m.occupied(t.x, t.y);
        // The robot still stands on its old tile; a package there helps nobody.
        if (k == i) k.reset();
    }
    if (!k) return m.package_lands(t.x, t.y) ? kPackageLands : 0;
    const Bot& target = m.robots[*k];
    if (target.hp < target.max_health()) return kPackageHeals;
    Match& copy = placed(m, i, x, y, scratch);
    copy.call(i, t.x, t.y);
    const std::size_t n = std::min(m.robots.size(), copy.robots.size());
    std::int32_t shields = 0;
    // A robot that loses Angry makes the whole call worth 0, even after shields were counted. A
    // shield counts just for a robot that had no buff at all before; two such robots give 8.
    for (std::size_t j = 0; j < n; ++j) {
        const auto before = m.robots[j].buff, after = copy.robots[j].buff;
        if (before == rules::Buff::Angry && after != rules::Buff::Angry) return 0;
        if (!before && after == rules::Buff::Shield) ++shields;
    }
    return kPackageShields * shields;
}

// Scores one blow of a gust. Destruction is tested first, so a target that is both lost and driven
// into a wall counts double, not triple. Being moved without damage or collision earns nothing for
// the struck piece.
std::int32_t gust_tally(const Match& m, const Match& copy, std::size_t i, const AttackEvent& e) {
    std::int32_t multiplier = 0;
    if (e.pushed_off || (is_unit(e.struck) && !unit_living(copy, *e.struck)))
        multiplier = 2;
    else if (e.collided || e.wall_hit || e.damage > 0)
        multiplier = 1;
    // Worths are read from the robots before the gust, so a carrier keeps its higher worth
    // whatever the gust did to it. An enemy robot driven into an enemy tower, without recoil,
    // gives 10 + 10 = 20.
    return multiplier * piece_worth(m.robots, i, e.struck) + piece_worth(m.robots, i, e.collided) - recoil(e);
}

}  // namespace

// Signed from the side of robot i: hitting its own squad, itself included, is negative. Callers
// pass the robots as they were before the attack, so indices and carrier state refer to that
// moment.
std::int32_t piece_worth(std::span<const Bot> robots, std::size_t i, const std::optional<Piece>& piece) {
    engine::ensure(i < robots.size(), "piece worth for an existing robot");
    if (!piece) return 0;
    const rules::Team mine = robots[i].team;
    switch (piece->variant) {
        case Piece::Robot: {
            engine::ensure(piece->index < robots.size(), "struck robot exists");
            const Bot& b = robots[piece->index];
            // The side is settled before the flag or payload is looked at, so an own carrier costs
            // 10 like any other own robot.
            if (b.team == mine) return kOwnPiece;
            if (b.flag || b.payload) return kEnemyCarrier;
            return kEnemyRobot;
        }
        case Piece::Creature: return kCreature;
        case Piece::Terrain:
            // Among terrain just towers have a worth; a tower whose team is not the robot's own
            // counts as the enemy's.
            if (piece->terrain.variant != rules::TerrainKind::Tower) return 0;
            return piece->terrain.team == mine ? kOwnPiece : kEnemyTower;
    }
    return 0;
}

// Compares the whole board before and after, so callers add it once per working copy, not once per
// strike; adding it per strike would count the same robot several times.
std::int32_t strandings(const Match& m, const Match& copy, std::size_t i) {
    engine::ensure(i < m.robots.size(), "strandings for an existing robot");
    const rules::Team mine = m.robots[i].team;
    std::int32_t value = 0;
    const std::size_t robots = std::min(m.robots.size(), copy.robots.size());
    for (std::size_t j = 0; j < robots; ++j) {
        const Bot& before = m.robots[j];
        const Bot& after = copy.robots[j];
        // Destroyed robots are left to hit_value and gust_tally; the positions read below need
        // both states living.
        if (!before.living() || !after.living()) continue;
        // Idle after first: few are, so the look before is mostly skipped.
        if (!copy.idle_at(Unit::robot(j), after.position->x, after.position->y)) continue;
        // For robot i the look before is at the tile it leaves and the look after at where the
        // copy has it, so moving from a tile where it is not idle to one where it is costs 4.
        if (m.idle_at(Unit::robot(j), before.position->x, before.position->y)) continue;
        value += after.team != mine ? kStranded : -kStranded;
    }
    const std::size_t creatures = std::min(m.creatures.size(), copy.creatures.size());
    for (std::size_t j = 0; j < creatures; ++j) {
        const auto& before = m.creatures[j];
        const auto& after = copy.creatures[j];
        // Passes on just the creatures that were living before and are not now.
        if (!(before.hp > 0 && before.position) || (after.hp > 0 && after.position)) continue;
        // The tile from before is used because a lost creature may have no position left in the
        // copy.
        const Pos p = *before.position;
        const auto tile = copy.tile(p.x, p.y).variant;
        bool lost = false;
        if (copy.size.contains(p.x, p.y) && (tile == Tile::Water || tile == Tile::Lava || tile == Tile::Abyss)) {
            lost = true;
        } else {
            for (const auto& fx : copy.effects)
                if (fx.pos == p) {
                    // The first effect listed on the tile decides, and the search stops there even
                    // when it is not smoke.
                    lost = fx.kind == rules::EffectKind::Smoke;
                    break;
                }
        }
        if (lost) value += kCreatureLost;
    }
    return value;
}

// Values what one strike does to its struck piece. The robots are from before the attack, the copy
// from after it. Pierced pieces, recoil and strandings are left to the caller. The tests run from
// strongest to weakest outcome, so their order matters.
std::int32_t hit_value(std::span<const Bot> robots, const Match& copy, std::size_t i, const AttackEvent& e) {
    engine::ensure(i < robots.size(), "hit value for an existing robot");
    if (e.shielded_ally) {
        // Shielding an ally must leave before piece_worth is asked, which would charge 10 for
        // striking an own robot. An ally that already had a buff gains nothing.
        const bool bare = e.struck && e.struck->variant == Piece::Robot && e.struck->index < robots.size() &&
                          !robots[e.struck->index].buff;
        return bare ? kAllyShielded : 0;
    }
    const Bot& attacker = robots[i];
    const bool pushes = attacker.pushes();
    bool disables = attacker.owns_effect(Effect::Disarm);
    for (const Kind k : kDisablers) disables = disables || attacker.kind == k;
    const bool moved = e.pulled || e.swapped || e.thrown_to.has_value();
    // A strike that neither harms, pushes, disables nor moves its target is worth 0, whatever it
    // hit.
    if (e.damage == 0 && !pushes && !disables && !moved) return 0;

    const std::int32_t w = piece_worth(robots, i, e.struck);
    // Doubles for a unit that was pulled, swapped or thrown and did not survive. A unit killed by
    // damage where it stood falls through to the plain worth below. With an own robot this gives
    // -20.
    if (is_unit(e.struck) && moved && !unit_living(copy, *e.struck)) return 2 * w;
    if (e.pushed_off) return 2 * w;
    // A carrier gives 20 + 5 = 25, an own robot -10 - 2 = -12, and a creature stays at 3 because
    // its quarter rounds to 0.
    if (e.wall_hit) return w + quarter(w);
    if (e.damage > 0) return w;
    if (pushes || disables || e.pulled) return w;
    // Left over here are swaps and throws without damage by a robot that neither pushes nor
    // disables.
    return quarter(w);
}

// Adds up a single event: effects laid on tiles first, then, if something was struck, the pierced
// piece, the hit, strandings and recoil. Occupants are looked up in the copy, so fire laid under
// robot i at its new tile is charged to it.
std::int32_t event_value(const Match& m, const Match& copy, std::size_t i, const AttackEvent& e) {
    engine::ensure(i < m.robots.size(), "event value for an existing robot");
    const rules::Team mine = m.robots[i].team;
    std::int32_t laid = 0;
    if (e.laid) {
        for (const auto& slot : e.laid->tiles) {
            if (!slot) continue;
            const Pos p = *slot;
            const auto robot = copy.occupied(p.x, p.y);
            if (e.laid->kind == rules::EffectKind::Fire) {
                if (robot) {
                    const bool was = *robot < m.robots.size() && m.robots[*robot].debuff == rules::Debuff::Burn;
                    // Burning must be new and must really have taken hold in the copy; a robot
                    // that burned before, or did not catch fire, adds nothing.
                    if (!was && copy.robots[*robot].debuff == rules::Debuff::Burn)
                        laid += copy.robots[*robot].team != mine ? kRobotBurns : -kRobotBurns;
                } else if (const auto c = first_creature_on(copy, p)) {
                    const bool was = *c < m.creatures.size() && m.creatures[*c].debuff == rules::Debuff::Burn;
                    if (!was && copy.creatures[*c].debuff == rules::Debuff::Burn) laid += kCreatureBurns;
                }
            } else if (robot && copy.idle_at(Unit::robot(*robot), p.x, p.y)) {
                // Unlike fire, this does not compare with the match before: a robot that was
                // already idle counts too.
                laid += copy.robots[*robot].team != mine ? kSmoked : -kSmoked;
            }
        }
    }
    // With nothing struck, laid effects still count, but neither strandings nor recoil do.
    if (!e.struck) return laid;
    // Damaging an enemy robot, piercing another, stranding one enemy and taking one point of
    // recoil gives 10 + 10 + 4 - 4 = 20.
    return laid + piece_worth(m.robots, i, pierced_piece(e)) + hit_value(m.robots, copy, i, e) +
           strandings(m, copy, i) - recoil(e);
}

std::int32_t attack_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d) {
    Match scratch;
    return attack_value(m, i, x, y, d, scratch);
}

std::int32_t attack_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d, Match& scratch) {
    Match& copy = placed(m, i, x, y, scratch);
    const AttackEvent e = copy.attack(i, d, 0);
    return event_value(m, copy, i, e);
}

std::int32_t volley_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d) {
    Match scratch;
    return volley_value(m, i, x, y, d, scratch);
}

std::int32_t volley_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d, Match& scratch) {
    Match& copy = placed(m, i, x, y, scratch);
    const rules::VolleyEvent ev = copy.volley(i, d);
    std::int32_t value = 0;
    // Both strikes are judged against the copy as the whole volley left it, not as it was between
    // them.
    for (const AttackEvent& e : ev.strikes)
        if (e.struck) value += piece_worth(m.robots, i, pierced_piece(e)) + hit_value(m.robots, copy, i, e);
    // Recoil is charged for both strikes even when one hit nothing, unlike in event_value.
    return value + strandings(m, copy, i) - recoil(ev.strikes[0]) - recoil(ev.strikes[1]);
}

std::int32_t chain_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d) {
    Match scratch;
    return chain_value(m, i, x, y, d, scratch);
}

std::int32_t chain_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d, Match& scratch) {
    // The path is traced on the match itself, so a chain that goes nowhere or meets no piece is
    // dismissed before the cost of a copy.
    const rules::PathHit h = m.attack_path(i, x, y, d);
    if (h.tile == Pos{x, y}) return 0;
    if (!m.piece_at(h.tile.x, h.tile.y)) return 0;
    Match& copy = placed(m, i, x, y, scratch);
    const rules::ChainEvent ev = copy.chain(i, d);
    std::int32_t value = hit_value(m.robots, copy, i, ev.first) - recoil(ev.first);
    // Hops are valued like the first hit, each paying its own recoil, so a long chain through own
    // robots can turn the total negative.
    for (const auto& hop : ev.hops) value += hit_value(m.robots, copy, i, hop.event) - recoil(hop.event);
    return value + strandings(m, copy, i);
}

std::int32_t yoyo_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d) {
    Match scratch;
    return yoyo_value(m, i, x, y, d, scratch);
}

std::int32_t yoyo_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, Direction d, Match& scratch) {
    Match& copy = placed(m, i, x, y, scratch);
    const rules::YoyoEvent ev = copy.yoyo(i, d);
    std::int32_t value = 0;
    // Strikes are optional and scored separately, so a piece struck twice counts twice.
    for (const auto& e : ev.strikes)
        if (e) value += hit_value(m.robots, copy, i, *e) - recoil(*e);
    return value + strandings(m, copy, i);
}

std::int32_t ability_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, const Ability& a) {
    Match scratch;
    return ability_value(m, i, x, y, a, scratch);
}

// Chooses the preview that matches the ability. The scratch needs no preparation, as placed
// overwrites it, but it must not be the match, and its contents afterwards mean nothing to the
// caller.
std::int32_t ability_value(const Match& m, std::size_t i, std::int8_t x, std::int8_t y, const Ability& a,
                           Match& scratch) {
    engine::ensure(i < m.robots.size(), "ability value for an existing robot");
    switch (a.variant) {
        case Ability::Lane: {
            const Direction d = a.direction;
            switch (m.robots[i].pattern().variant) {
                case Pattern::Beam: {
                    bool target = false;
                    for (const Pos p : m.beam_lane(i, x, y, d)) target = target || m.piece_at(p.x, p.y);
                    // Nothing on the lane: no copy needed.
                    if (!target) return 0;
                    Match& copy = placed(m, i, x, y, scratch);
                    const rules::BeamEvent ev = copy.beam(i, d);
                    std::int32_t value = 0;
                    for (const AttackEvent& e : ev.hits) value += hit_value(m.robots, copy, i, e) - recoil(e);
                    return value + strandings(m, copy, i);
                }
                case Pattern::Sweep: {
                    Match& copy = placed(m, i, x, y, scratch);
                    const rules::SweepEvent ev = copy.sweep(i, d);
                    std::int32_t value = 0;
                    // The boulder bonus is added here and nowhere else, beside the hit value, so a
                    // strike can earn it without hurting anything.
                    for (const auto& e : ev.strikes)
                        if (e) value += wall_bonus(m, i, *e) + hit_value(m.robots, copy, i, *e) - recoil(*e);
                    return value + strandings(m, copy, i);
                }
                case Pattern::Volley: return volley_value(m, i, x, y, d, scratch);
                case Pattern::Chain: return chain_value(m, i, x, y, d, scratch);
                case Pattern::Yoyo: return yoyo_value(m, i, x, y, d, scratch);
                default: return attack_value(m, i, x, y, d, scratch);
            }
        }
        case Ability::Lob: {
            Match& copy = placed(m, i, x, y, scratch);
            const AttackEvent e = copy.attack(i, a.direction, a.distance);
            return event_value(m, copy, i, e);
        }
        case Ability::Burst: {
            // Valued as four single strikes, each on its own copy.
            std::int32_t value = 0;
            for (const Direction d : rules::kDirections) {
                // Resetting the copy for each direction keeps the strikes independent: a target
                // moved or destroyed by one is back in place for the next. Strandings are
                // therefore counted per direction too.
                Match& copy = placed(m, i, x, y, scratch);
                const AttackEvent e = copy.attack(i, d, 0);
                value += event_value(m, copy, i, e);
            }
            return value;
        }
        case Ability::Call: {
            // Handled apart because a package is worth what it gives its receiver, which hit_value
            // does not measure.
            if (m.robots[i].kind == Kind::CarePackage) return care_package_value(m, i, x, y, a.target, scratch);
            Match& copy = placed(m, i, x, y, scratch);
            const AttackEvent e = copy.call(i, a.target.x, a.target.y);
            // A call that strikes nothing costs nothing either: recoil and strandings are skipped.
            if (!e.struck) return 0;
            std::int32_t value = 0;
            for (const auto& arc : e.arcs) {
                if (!arc) continue;
                // Arcs reaching own robots subtract 10 each; arcs reaching terrain are ignored.
                if (arc->piece.variant == Piece::Robot) value += piece_worth(m.robots, i, arc->piece);
                else if (arc->piece.variant == Piece::Creature) value += kCreature;
            }
            return value + hit_value(m.robots, copy, i, e) + strandings(m, copy, i) - recoil(e);
        }
        case Ability::Diagonal: {
            Match& copy = placed(m, i, x, y, scratch);
            const AttackEvent e = copy.shoot(i, a.diagonal);
            return event_value(m, copy, i, e);
        }
        case Ability::Repair: return 0;
        case Ability::Gust: {
            Match& copy = placed(m, i, x, y, scratch);
            const rules::GustEvent ev = copy.gust(i, a.direction, a.line());
            std::int32_t value = 0;
            // Blows are tallied by gust_tally instead of hit_value, because a gust also scores the
            // piece its target collides with.
            for (const auto& blow : ev.blows)
                for (const AttackEvent& e : blow) value += gust_tally(m, copy, i, e);
            return value + strandings(m, copy, i);
        }
    }
    return 0;
}

}  // namespace zorv_rules::ai::fallback
