/*
 * Resolves one robot's hit on a tile and records the outcome in an AttackEvent.
 * Match::land_unrewarded fixes the order: strike for damage, strike a second tile if the hit
 * pierces, apply debuffs and changes to queued actions, move units or terrain, then mark the tile
 * and mend. The helpers share one Blow, which refers to the match, to a copy of the struck piece
 * taken before the damage, and to the event they fill in. Because each step changes the match,
 * later ones check again that the target or the attacker still lives before moving them.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

using E = Effect::Variant;

namespace {

// The debuff a kind's hit puts on the unit it strikes.
std::optional<Debuff> debuff_of(Kind k) {
    switch (k) {
        case Kind::Freeze:
        case Kind::IceBomb:
        case Kind::FrostCannon: return Debuff::Frozen;
        case Kind::Storm:
        case Kind::Taser:
        case Kind::Shockwave: return Debuff::Paralyzed;
        default: return std::nullopt;
    }
}

Direction turned(Direction d) { return opposite(d); }

// Adding 2 modulo 4 gives the opposite corner, so value 3 becomes 5 & 3 = 1. This relies on
// Diagonal listing opposite corners two apart.
Diagonal turned(Diagonal d) { return static_cast<Diagonal>((static_cast<std::uint8_t>(d) + 2) & 3); }

// Called with the same piece before and after the strike, so that only a change to Angry counts as
// enraging. An empty target or terrain gives false.
bool is_angry(const Match& m, const std::optional<Piece>& p) {
    if (!p) return false;
    if (p->variant == Piece::Robot) return m.robot(p->index).buff == Buff::Angry;
    if (p->variant == Piece::Creature) return m.creature(p->index).buff == Buff::Angry;
    return false;
}

// The first living robot on the tile, else the first living creature; a side holding the
// attacker itself gives nothing.
std::optional<Unit> side_unit(const Match& m, std::size_t attacker, Pos p) {
    if (const auto r = m.occupied(p.x, p.y)) {
        // Returning here ends the search, so a creature sharing the attacker's tile is not looked
        // up either.
        if (*r == attacker) return std::nullopt;
        return Unit::robot(*r);
    }
    if (const auto c = board::living_creature_at(m, p)) return Unit::creature(*c);
    return std::nullopt;
}

// Compares the terrain on the tile now with the kind saved before the strike, so a piece that has
// gone or turned into another kind no longer counts.
bool loose_still_on(const Match& m, const Piece& p, Pos at) {
    if (p.variant != Piece::Terrain || !board::is_loose(p.terrain)) return false;
    const auto t = m.terrain_at(at.x, at.y);
    return t && m.terrain[*t].kind == p.terrain;
}

void remove_fire(Match& m, Pos at) {
    std::erase_if(m.effects, [&](const TileEffect& e) { return e.pos == at && e.kind == EffectKind::Fire; });
}

void set_tile(Match& m, Pos at, Tile::Variant v) {
    // Tiles are stored row by row: with a width of 8, position (3, 2) is index 3 + 8 * 2 = 19. A
    // negative coordinate wraps to a meaningless index here, so the board test below must come
    // before the index is used.
    const auto i = static_cast<std::size_t>(at.x) + static_cast<std::size_t>(m.size.width) * static_cast<std::size_t>(at.y);
    if (board::on_board(m, at) && i < m.tiles.size()) m.tiles[i] = Tile{v, 0};
}

// A robot's hit as it lands: who struck from where, facing which way, what it struck and the
// event it makes.
struct Blow {
    // The helpers unpack these fields by structured binding, so their order must match the names
    // listed there. The references point at locals of land_unrewarded, so a Blow must not outlive
    // that call.
    Match& m;
    std::size_t r;
    Pos o, t;
    Direction d;
    Kind k;
    const std::optional<Piece>& struck;
    const std::optional<Unit>& struck_unit;
    AttackEvent& ev;
};

// Whether what the blow struck is still where it was struck.
bool still_there(const Match& m, const std::optional<Piece>& struck, const std::optional<Unit>& struck_unit, Pos t) {
    if (!struck) return false;
    // A unit counts for as long as it lives; its position is not compared with t, which matters
    // only for terrain.
    if (struck_unit) return board::unit_living(m, *struck_unit);
    return loose_still_on(m, *struck, t);
}

// What the hit does to a struck unit beyond its damage: the kind's debuff, its queued actions
// cancelled or turned, and the arcs of chain lightning.
void unit_struck(Blow& b) {
    // The caller must have checked that struck_unit holds a value, since it is dereferenced here
    // without a test.
    auto& [m, r, o, t, d, k, struck, struck_unit, ev] = b;
    const Unit self = Unit::robot(r);
    if (const auto debuff = debuff_of(k); debuff && m.hold(*struck_unit, *debuff)) ev.debuff_applied = debuff;

    const auto later = [&](const QueuedAction& a) { return a.actor == *struck_unit; };
    if (m.robot(r).owns_effect(E::Disarm)) {
        // Actions before m.resolution are left alone. The clamp keeps the iterator within the
        // queue when resolution exceeds its size. With resolution 2 and five actions, only indices
        // 2 to 4 can be erased.
        const auto from = m.actions.begin() + static_cast<std::ptrdiff_t>(std::min(m.resolution, m.actions.size()));
        const auto before = m.actions.size();
        m.actions.erase(std::remove_if(from, m.actions.end(), later), m.actions.end());
        ev.actions_cancelled = m.actions.size() != before;
    } else if (k == Kind::Smack) {
        // Reached only when the attacker lacks Disarm, so a Smack with that effect cancels the
        // actions instead of turning them.
        for (std::size_t i = m.resolution; i < m.actions.size(); ++i) {
            if (!later(m.actions[i])) continue;
            Ability& a = m.actions[i].ability;
            switch (a.variant) {
                case Ability::Lane:
                case Ability::Lob:
                case Ability::Gust:
                    a.direction = turned(a.direction);
                    ev.actions_turned = true;
                    break;
                case Ability::Diagonal:
                    a.diagonal = turned(a.diagonal);
                    ev.actions_turned = true;
                    break;
                // These abilities are left as they are and do not set actions_turned.
                case Ability::Burst:
                case Ability::Call:
                case Ability::Repair: break;
            }
        }
    }

    if (m.robot(r).owns_effect(E::ChainLightning)) {
        // Arcs spread from the target tile even if the struck unit has just died. Each deals 1
        // damage, and its slot in ev.arcs follows the order of kDirections.
        for (std::size_t side = 0; side < 4; ++side) {
            const Direction sd = kDirections[side];
            const Pos n = board::next(t, sd);
            const auto unit = side_unit(m, r, n);
            if (!unit) continue;
            const AttackEvent arc = m.strike_for(self, o, n, sd, board::piece_of(*unit), 1);
            ev.arcs[side] = Arc{board::piece_of(*unit), Hit{arc.shielded, arc.cracked, arc.damage}};
        }
    }
}

// A swap: the struck piece goes to the attacker's tile and the attacker to the target.
void swap_places(Blow& b) {
    auto& [m, r, o, t, d, k, struck, struck_unit, ev] = b;
    const Unit self = Unit::robot(r);
    const auto v = board::kind_at(m, t);
    // Without Hover, an attacker that would end on lava or an abyss does not swap at all, and the
    // struck piece stays put too.
    if ((v != Tile::Lava && v != Tile::Abyss) || m.robot(r).owns_effect(E::Hover)) {
        // Tested before the shove, while the tile kind at o is still the one the ice is about to
        // meet.
        ev.ice_into_water = struck->variant == Piece::Terrain && struck->terrain.variant == TerrainKind::IceBlock &&
                            board::kind_at(m, o) == Tile::Water;
        const Landing landing = m.shove(*struck, o.x, o.y);
        ev.picked = landing.picked;
        ev.captured = landing.captured;
        m.robot(r).position = t;
        m.settle(self);
        (void)m.arrive(r);
        ev.swapped = true;
        // Life is checked again after settling and arriving, so a robot that did not survive the
        // move gets no shield.
        if (m.robot(r).owns_effect(E::Afterimage) && m.robot(r).living()) {
            m.robot(r).buff = Buff::Shield;
            m.robot(r).buff_rounds = 0;
            ev.shielded_self = true;
        }
    }
}

// A grapple pulls what it hooked beside the attacker, or pulls the attacker to a fixed piece or
// the cliff wall.
void grapple(Blow& b) {
    auto& [m, r, o, t, d, k, struck, struck_unit, ev] = b;
    const Unit self = Unit::robot(r);
    const Pos beside = board::next(o, d);
    // The saved kind is compared with the terrain there now, so a boulder or tower destroyed by
    // this hit gives nothing to pull towards.
    const bool fixed = struck && struck->variant == Piece::Terrain &&
                       (struck->terrain.variant == TerrainKind::Boulder || struck->terrain.variant == TerrainKind::Tower) &&
                       [&] {
                           const auto at = m.terrain_at(t.x, t.y);
                           return at && m.terrain[*at].kind == struck->terrain;
                       }();
    // A piece already next to the attacker is not pulled. With the target three tiles away, it is
    // brought to the first tile in front of the attacker.
    if (struck && still_there(m, struck, struck_unit, t) && t != beside) {
        ev.ice_into_water = struck->variant == Piece::Terrain && struck->terrain.variant == TerrainKind::IceBlock &&
                            board::kind_at(m, beside) == Tile::Water;
        const Landing landing = m.shove(*struck, beside.x, beside.y);
        ev.picked = landing.picked;
        ev.captured = landing.captured;
        ev.pulled = true;
    } else if (fixed) {
        // The attacker stops one tile short of the fixed piece: with the piece three tiles away it
        // moves two. If the piece is adjacent, this tile is o and nothing moves.
        const Pos before = board::back(t, d);
        if (before != o && m.robot(r).living()) {
            (void)m.move_unit(self, before.x, before.y);
            ev.dashed = true;
        }
    } else if (!struck && t != o && board::is_wall(m, board::next(t, d))) {
        // Hooking the cliff wall pulls the grapple onto the last tile of its lane.
        const auto v = board::kind_at(m, t);
        Bot& bot = m.robot(r);
        // Without Hover the robot falls: its position is cleared and its hp set to 0 before m.fall
        // runs. The event still reports a dash.
        if ((v == Tile::Lava || v == Tile::Abyss) && !bot.owns_effect(E::Hover)) {
            bot.position.reset();
            bot.hp = 0;
            m.fall(r, std::nullopt);
        } else {
            bot.position = t;
            m.settle(self);
            (void)m.arrive(r);
        }
        ev.dashed = true;
    }
}

// What the hit leaves on the target tile: smoke, fire, a boulder, lava, ice or a care package.
void mark_target(Blow& b) {
    auto& [m, r, o, t, d, k, struck, struck_unit, ev] = b;
    const auto lay = [&](EffectKind e) { ev.laid = m.lay_from(r, e, t.x, t.y, d); };
    const auto place_boulder = [&](Pos at) {
        // A refused boulder leaves the tile, its fire and the event untouched.
        if (!m.boulder_rests(at.x, at.y)) return;
        remove_fire(m, at);
        m.terrain.push_back(Terrain{2, TerrainKind{TerrainKind::Boulder, 0}, at});
        ev.boulder = at;
    };
    // The split follows what was struck at the moment of the hit, so a tile whose piece was just
    // destroyed still takes the second branch.
    if (!struck) {
        switch (k) {
            case Kind::Smoke: lay(EffectKind::Smoke); break;
            case Kind::Torch:
            case Kind::Flamethrower: lay(EffectKind::Fire); break;
            case Kind::Boulder:
            case Kind::Barricade: place_boulder(t); break;
            case Kind::LavaBomb:
                // Lava forms only on bare ground without an item, while an ice bomb below also
                // freezes water and ignores items.
                if (board::kind_at(m, t) == Tile::Ground && !m.item_at(t.x, t.y)) {
                    set_tile(m, t, Tile::Lava);
                    remove_fire(m, t);
                    ev.tile_changed = Tile::Lava;
                }
                break;
            case Kind::IceBomb: {
                const auto v = board::kind_at(m, t);
                if (v == Tile::Ground || v == Tile::Water) {
                    set_tile(m, t, Tile::Ice);
                    remove_fire(m, t);
                    ev.tile_changed = Tile::Ice;
                }
                break;
            }
            case Kind::CarePackage:
                if (m.package_lands(t.x, t.y)) {
                    const Bot& bot = m.robot(r);
                    m.items.push_back(Item{ItemKind::care_package(bot.owns_effect(E::ArmoredPackage), bot.owns(10) ? 3 : 2), t,
                                           std::nullopt});
                    ev.package = t;
                }
                break;
            default: break;
        }
    } else {
        // On a struck target, a lava bomb leaves fire rather than changing the tile, an ice bomb
        // leaves nothing on it, and a boulder appears only with Landslide, one tile beyond the
        // target.
        switch (k) {
            case Kind::Smoke: lay(EffectKind::Smoke); break;
            case Kind::Torch:
            case Kind::Fireball:
            case Kind::LavaBomb:
            case Kind::Flamethrower: lay(EffectKind::Fire); break;
            case Kind::Boulder:
            case Kind::Barricade:
                if (m.robot(r).owns_effect(E::Landslide)) place_boulder(board::next(t, d));
                break;
            default: break;
        }
    }
}

}  // namespace

AttackEvent Match::land_unrewarded(std::size_t r, Pos o, Pos t, Direction d) {
    const Kind k = robot(r).kind;
    const Unit self = Unit::robot(r);

    // A toss with nowhere to land becomes a strike on nothing for 0 damage, and all later steps
    // are skipped.
    if (k == Kind::Toss && !toss_lands(r, o.x, o.y, d)) return strike_for(self, o, t, d, std::nullopt, 0);

    std::optional<Piece> struck;
    std::optional<std::size_t> package_target;
    if (k == Kind::CarePackage) {
        // A care package strikes nothing; a robot under it is mended instead.
        package_target = occupied(t.x, t.y);
    } else if (t != o) {
        // When the target is the attacker's own tile, struck stays empty, so the robot does not
        // hit itself.
        struck = piece_at(t.x, t.y);
    }

    // Worked out before the first strike, so damage that strike does cannot alter the path. The
    // piece on the second tile is looked up only afterwards.
    const auto second = pierce_path(r, o.x, o.y, d);
    const bool was_angry = is_angry(*this, struck);

    AttackEvent ev = strike_for(self, o, t, d, struck, robot(r).damage());
    ev.enraged = !was_angry && is_angry(*this, struck);

    if (second) {
        if (const auto piece = piece_at(second->x, second->y)) {
            const AttackEvent sub = strike_for(self, o, *second, d, piece, robot(r).damage());
            ev.pierced = Pierced{*piece, *second, Hit{sub.shielded, sub.cracked, sub.damage}};
            // Must run before the recoils are added: if the first strike had 0 and the second 1,
            // the sum would hide that the shield result belongs to the second.
            if (ev.recoil == 0) ev.recoil_shielded = sub.recoil_shielded;
            ev.recoil = static_cast<std::uint8_t>(ev.recoil + sub.recoil);
        }
    }

    const auto struck_unit = struck ? board::unit_of(*struck) : std::nullopt;
    Blow b{*this, r, o, t, d, k, struck, struck_unit, ev};
    if (struck_unit) unit_struck(b);

    // Applies even when nothing was struck. A side is recorded only if the debuff takes hold.
    if (t != o && robot(r).owns_effect(E::Blizzard)) {
        for (std::size_t side = 0; side < 4; ++side) {
            const Pos n = board::next(t, kDirections[side]);
            const auto unit = side_unit(*this, r, n);
            if (unit && hold(*unit, Debuff::Frozen)) ev.frozen_around[side] = n;
        }
    }

    if (k == Kind::Swap && struck && still_there(*this, struck, struck_unit, t) && t != o && robot(r).living()) swap_places(b);

    if (k == Kind::Grapple) grapple(b);

    if (k == Kind::Toss && struck_unit && board::unit_living(*this, *struck_unit) && t != o && robot(r).living()) {
        const Pos land = toss_landing(r, o.x, o.y, d);
        const Landing landing = move_unit(*struck_unit, land.x, land.y);
        ev.picked = landing.picked;
        ev.captured = landing.captured;
        ev.thrown_to = land;
        ev.pushed_off = !board::on_board(*this, land);
    }

    // Runs after the swap, grapple and toss, so its placement tests see pieces where those moves
    // left them.
    if (t != o) mark_target(b);

    // The robot was noted before the strike. If it is the attacker on its own tile, it is mended
    // but no package is laid, because mark_target was skipped.
    if (package_target) {
        const Bot& bot = robot(r);
        const std::uint8_t heal = bot.owns(10) ? 3 : 2;
        const bool armored = bot.owns_effect(E::ArmoredPackage);
        const RepairEvent mended = mend(*package_target, heal, armored);
        ev.mended = mended;
        // The attacker gains a shield only when the mend shielded a robot of its own team, which
        // may be itself.
        if (robot(r).owns_effect(E::Bulwark) && mended.shielded && robot(*package_target).team == robot(r).team) {
            robot(r).buff = Buff::Shield;
            robot(r).buff_rounds = 0;
            ev.shielded_self = true;
        }
    }
    return ev;
}

// Accepts ground or ice that holds no piece or item and lies outside the match's area, if it has
// one. The board test comes first so that later lookups get valid coordinates.
bool Match::boulder_rests(std::int8_t x, std::int8_t y) const {
    const Pos at{x, y};
    if (!board::on_board(*this, at)) return false;
    const auto v = board::kind_at(*this, at);
    if (v != Tile::Ground && v != Tile::Ice) return false;
    if (board::taken(*this, at) || item_at(x, y)) return false;
    if (area) {
        const int ax = area->corner.x, ay = area->corner.y, s = area->size;
        // The far edges are exclusive: a corner at 2 with size 3 blocks 2, 3 and 4 but not 5.
        if (x >= ax && x < ax + s && y >= ay && y < ay + s) return false;
    }
    return true;
}

}  // namespace zorv_rules::rules
