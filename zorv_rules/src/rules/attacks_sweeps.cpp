// The attack kinds that strike several tiles around or beyond the attacker: sweeps, bursts,
// yo-yos and chain lightning.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <engine/check.hpp>

#include "attack_common.hpp"
#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

using E = Effect::Variant;

namespace {

Pos attacker_tile(const Match& m, std::size_t robot) {
    const Bot& bot = m.robot(robot);
    // Stops here rather than reading an empty optional: the attacks in this file all measure from
    // this tile.
    engine::ensure(bot.position.has_value(), "living attacker has a position");
    return *bot.position;
}

bool is_unit(const std::optional<Piece>& p) { return p && p->variant != Piece::Terrain; }

// Removes the unit's actions still to resolve this round; true when any went.
bool cancel_actions(Match& m, Unit unit) {
    const auto before = m.actions.size();
    // Compacts the list in place from m.resolution on, leaving earlier entries and the order of
    // the rest alone. With resolution 2 and six actions, of which the unit owns 3 and 5, keep ends
    // at 4 and two are cut. m.resolution must not exceed the list's size, or the resize would grow
    // it.
    std::size_t keep = m.resolution;
    for (std::size_t i = m.resolution; i < m.actions.size(); ++i)
        if (m.actions[i].actor != unit) m.actions[keep++] = m.actions[i];
    m.actions.resize(keep);
    return m.actions.size() != before;
}

// The piece is where it was when the chain was traced.
bool still_there(const Match& m, const Piece& piece, Pos tile) {
    // A unit passes as long as it lives; its tile isn't compared. Terrain must still stand on the
    // tile and be of the same kind.
    if (const auto unit = board::unit_of(piece)) return board::unit_living(m, *unit);
    const auto t = m.terrain_at(tile.x, tile.y);
    return t && m.terrain[*t].kind == piece.terrain;
}

// The axis that dominates the offset; ties face east or west.
Direction facing(Pos from, Pos to) {
    // An offset of (2, -3) faces north because 3 beats 2; (-2, 2) is a tie and faces west, and no
    // offset at all faces east.
    const int ox = int{to.x} - from.x;
    const int oy = int{to.y} - from.y;
    if (std::abs(ox) < std::abs(oy)) return oy < 0 ? Direction::North : Direction::South;
    return ox < 0 ? Direction::West : Direction::East;
}

// The pointers lead into the caller's own slots, so those must stay in place until reward has used
// them. Empty slots are skipped.
std::vector<AttackEvent*> present(auto& strikes) {
    std::vector<AttackEvent*> events;
    for (auto& s : strikes)
        if (s) events.push_back(&*s);
    return events;
}

}  // namespace

// Each front tile is read only when its turn comes, so it shows what the strikes before it
// changed. Slot i of ev.strikes belongs to tile i and stays empty for a tile off the board. All
// kinds but the barricade strike bare tiles too, with no piece.
SweepEvent Match::sweep(std::size_t index, Direction direction) {
    const Pos origin = attacker_tile(*this, index);
    const Unit self = Unit::robot(index);
    const bool raises = robot(index).kind == Kind::Barricade;
    const std::uint8_t damage = robot(index).damage();
    SweepEvent ev;
    const auto tiles = front_tiles(origin.x, origin.y, direction);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Pos tile = tiles[i];
        if (!board::on_board(*this, tile)) continue;
        const auto piece = piece_at(tile.x, tile.y);
        if (!raises) {
            ev.strikes[i] = strike_for(self, origin, tile, direction, piece, damage);
            continue;
        }
        if (is_unit(piece)) {
            ev.strikes[i] = strike_for(self, origin, tile, direction, piece, damage);
            continue;
        }
        // A barricade leaves terrain alone and raises a boulder on open ground.
        ev.strikes[i] = strike_for(self, origin, tile, direction, std::nullopt, 0);
        if (!piece && boulder_rests(tile.x, tile.y)) {
            // Fire is cleared before the boulder goes up, so the two never share the tile. The
            // boulder starts with the same 2 as the obstacles placed by with_terrain.
            std::erase_if(effects, [&](const TileEffect& e) { return e.pos == tile && e.kind == EffectKind::Fire; });
            terrain.push_back(Terrain{2, TerrainKind{TerrainKind::Boulder, 0}, tile});
            ev.strikes[i]->boulder = tile;
        }
    }
    ev.healed = reward(index, present(ev.strikes));
    const Bot& bot = robot(index);
    sign_event(ev, bot, index, origin, direction);
    return ev;
}

// Strikes the four neighbouring tiles in kDirections order. Unlike a sweep, it leaves the slot
// empty when a tile holds nothing it can strike.
BurstEvent Match::burst(std::size_t index) {
    const Pos origin = attacker_tile(*this, index);
    const Unit self = Unit::robot(index);
    // Kind, damage and effects are read once here, so nothing the strikes do to the robot alters
    // the rest of the burst.
    const Bot& attacker = robot(index);
    const Kind kind = attacker.kind;
    const std::uint8_t damage = attacker.damage();
    // Loose terrain is a target only for a burst that can push or hurt it; other terrain is passed
    // over whatever the burst.
    const bool moves_terrain = kind == Kind::Push || attacker.owns_effect(E::Knockback) || damage != 0;
    const bool disarms = attacker.owns_effect(E::Disarm);

    BurstEvent ev;
    for (std::size_t i = 0; i < 4; ++i) {
        const Direction d = kDirections[i];
        const Pos t = board::next(origin, d);
        if (!board::on_board(*this, t)) continue;
        std::optional<Piece> piece;
        if (const auto r = occupied(t.x, t.y)) {
            piece = Piece::robot(*r);
        } else if (const auto c = board::living_creature_at(*this, t)) {
            piece = Piece::creature(*c);
        } else if (const auto rock = terrain_at(t.x, t.y); rock && moves_terrain && board::is_loose(terrain[*rock].kind)) {
            piece = Piece::terrain_piece(terrain[*rock].kind, t);
        }
        if (!piece) continue;
        AttackEvent strike = strike_for(self, origin, t, d, piece, damage);
        // Holding and disarming follow the strike and apply to units only. Cancelling reaches just
        // those actions that haven't resolved yet.
        if (const auto unit = board::unit_of(*piece)) {
            if (kind == Kind::Shockwave && hold(*unit, Debuff::Paralyzed)) strike.debuff_applied = Debuff::Paralyzed;
            if (disarms) strike.actions_cancelled = cancel_actions(*this, *unit);
        }
        ev.strikes[i] = std::move(strike);
    }

    bool healed = false;
    // Terrain doesn't count towards the two: two robots and a rock heal the attacker by 1, one
    // robot and a rock don't. The attacker must also be alive and below full health.
    const auto units_struck = std::ranges::count_if(ev.strikes, [](const auto& s) { return s && is_unit(s->struck); });
    Bot& bot = robot(index);
    if (bot.owns_effect(E::BurstHeal) && units_struck >= 2 && bot.living() && bot.hp < bot.max_health()) {
        ++bot.hp;
        healed = true;
    }
    // Kept as a statement of its own, because inside the || below a burst heal would short-circuit
    // and skip the reward.
    const bool rewarded = reward(index, present(ev.strikes));
    ev.healed = healed || rewarded;
    ev.robot = index;
    ev.origin = origin;
    ev.kind = robot(index).kind;
    ev.team = robot(index).team;
    return ev;
}

// Slot 0 is the near tile on the way out, slot 1 the far tile, slot 2 the near tile on the way
// back. A robot at (3,3) that tugs a unit from (5,3) to an empty (4,3) going east hits it in slot
// 1 and again in slot 2, while the apex stays (5,3).
YoyoEvent Match::yoyo(std::size_t index, Direction direction) {
    const Pos origin = attacker_tile(*this, index);
    const Unit self = Unit::robot(index);
    const std::uint8_t damage = robot(index).damage();
    YoyoEvent ev;
    ev.apex = origin;

    const Pos t1 = board::next(origin, direction);
    if (board::on_board(*this, t1)) {
        ev.apex = t1;
        const auto first = piece_at(t1.x, t1.y);
        if (first) ev.strikes[0] = strike_for(self, origin, t1, direction, first, damage);
        // Judged by what stood there before the strike, so terrain stops the throw even when that
        // strike destroys it.
        if (first && first->variant == Piece::Terrain) {
            ev.blocked = true;
        } else {
            const Pos t2 = board::next(t1, direction);
            if (board::on_board(*this, t2)) {
                ev.apex = t2;
                if (const auto far = piece_at(t2.x, t2.y)) {
                    AttackEvent apex = strike_for(self, origin, t2, direction, far, damage);
                    const auto unit = board::unit_of(*far);
                    // The pull needs a unit that survived the far strike and a near tile free by
                    // now, which may be so only because the first strike emptied it.
                    if (robot(index).tugs() && unit && board::unit_living(*this, *unit) && !piece_at(t1.x, t1.y)) {
                        const Landing landing = shove(*far, t1.x, t1.y);
                        apex.pulled = true;
                        apex.picked = landing.picked;
                        apex.captured = landing.captured;
                    }
                    ev.strikes[1] = std::move(apex);
                }
            }
            // On the way back it hits whatever unit now stands beside the robot.
            std::optional<Piece> back;
            // Read afresh, since the strikes and the pull may have changed who stands here. The
            // attacker itself and terrain are never hit on the return, which runs even if the far
            // tile is off the board.
            const auto r = occupied(t1.x, t1.y);
            if (r && *r != index) {
                back = Piece::robot(*r);
            } else if (const auto c = board::living_creature_at(*this, t1)) {
                back = Piece::creature(*c);
            }
            if (back) ev.strikes[2] = strike_for(self, origin, t1, direction, back, damage);
        }
    }

    ev.healed = reward(index, present(ev.strikes));
    const Bot& bot = robot(index);
    sign_event(ev, bot, index, origin, direction);
    return ev;
}

// Breadth-first search over occupied tiles that touch side by side. Each tile is entered once,
// from the first neighbour to find it. Started at (4,3) with (5,3) and (6,3) also taken, it gives
// (4,3) to (5,3) at depth 1, then (5,3) to (6,3) at depth 2. The start is not a hop itself.
std::vector<ChainHop> Match::chain_hops(std::size_t index, std::int8_t x, std::int8_t y) const {
    std::vector<ChainHop> hops;
    const Pos start{x, y};
    const std::optional<Pos> own = robot(index).position;
    if (!board::taken(*this, start) || own == start) return hops;

    std::vector<Pos> visited{start};
    std::vector<Pos> frontier{start};
    std::uint8_t depth = 0;
    while (!frontier.empty()) {
        // Stops at 255, since a byte would otherwise wrap to 0 and deep hops would look like near
        // ones.
        if (depth < 255) ++depth;
        std::vector<Pos> next;
        for (const Pos s : frontier)
            for (const Direction d : kDirections) {
                const Pos n = board::next(s, d);
                // The attacker's tile is never entered, so the chain can't strike its owner or
                // pass through it.
                if (own == n || std::ranges::find(visited, n) != visited.end()) continue;
                if (!board::taken(*this, n)) continue;
                visited.push_back(n);
                next.push_back(n);
                hops.push_back(ChainHop{s, depth, n});
            }
        frontier = std::move(next);
    }
    return hops;
}

// Equal from and to mean the arc never left the attacker's tile: no piece, no damage. A spared
// piece is also struck for nothing, but is still named in the event.
AttackEvent Match::chain_strike(std::size_t index, Pos from, Pos to, Direction direction,
                                std::optional<Piece> piece, bool spared) {
    const Unit self = Unit::robot(index);
    if (!spared && from != to) return strike_for(self, from, to, direction, piece, robot(index).damage());
    // The arc touches a spared piece without effect.
    AttackEvent ev = strike_for(self, from, to, direction, std::nullopt, 0);
    if (from != to) ev.struck = piece;
    return ev;
}

ChainEvent Match::chain(std::size_t index, Direction direction) {
    const Pos origin = attacker_tile(*this, index);
    const PathHit hit = attack_path(index, origin.x, origin.y, direction);
    std::optional<Piece> first;
    if (hit.tile != origin) first = piece_at(hit.tile.x, hit.tile.y);

    // The whole chain is traced before the first strike lands.
    struct Link {
        ChainHop hop;
        Piece piece;
    };
    // Pieces are stored with their hops, so the chain runs on even when an early strike destroys a
    // link it passed through.
    std::vector<Link> links;
    for (const ChainHop& hop : chain_hops(index, hit.tile.x, hit.tile.y))
        if (const auto piece = piece_at(hop.to.x, hop.to.y)) links.push_back({hop, *piece});

    ChainEvent ev;
    ev.spared = first && spares(index, *first);
    ev.first = chain_strike(index, origin, hit.tile, direction, first, ev.spared);
    ev.hops.reserve(links.size());
    for (const Link& link : links) {
        const bool spared = spares(index, link.piece);
        // A piece that is gone by now still yields a hop in the event, only with no piece to hurt.
        const std::optional<Piece> piece =
            still_there(*this, link.piece, link.hop.to) ? std::optional<Piece>{link.piece} : std::nullopt;
        const Direction d = facing(link.hop.from, link.hop.to);
        ev.hops.push_back(ChainStrike{chain_strike(index, link.hop.from, link.hop.to, d, piece, spared),
                                      link.hop.from, spared, link.hop.depth});
    }

    // Pointers are gathered once ev.hops is complete, as growing a vector may move its elements.
    // The reward then sees the whole chain at once.
    std::vector<AttackEvent*> events{&ev.first};
    for (ChainStrike& hop : ev.hops) events.push_back(&hop.event);
    ev.healed = reward(index, events);

    const Bot& bot = robot(index);
    sign_event(ev, bot, index, origin, direction);
    return ev;
}

}  // namespace zorv_rules::rules
