/*
 * Carries out attacks and their after-effects on the match. attack dashes, finds its target, lands
 * the blow and lets reward heal or shield the attacker. strike_for works through one blow in a
 * fixed order, wounding the struck piece, then shoving or colliding it, then cracking ice, and
 * writes the results into the AttackEvent. wound, shove and crack change robots, creatures,
 * terrain, items and tiles in place, and terrain can be erased, so an index or state read earlier
 * must be read again. The remaining methods mend or hold units and list a robot's possible aims.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <engine/check.hpp>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

using E = Effect::Variant;

namespace {

bool creature_pushes(CreatureKind k) { return k == CreatureKind::Yeti || k == CreatureKind::CinderCrab; }

bool is_frozen(const Match& m, const std::optional<Piece>& p) {
    if (!p) return false;
    const auto u = board::unit_of(*p);
    if (!u) return false;
    return u->is_robot() ? m.robot(u->index).debuff == Debuff::Frozen
                         : m.creature(u->index).debuff == Debuff::Frozen;
}

bool robot_braces(const Match& m, const Piece& p) {
    return p.variant == Piece::Robot && m.robot(p.index).owns_effect(E::Brace);
}

// The unit still has an action waiting in this round's queue.
bool still_to_act(const Match& m, Unit u) {
    // resolution already points past the entry being carried out, so the current action does not
    // count.
    for (std::size_t i = m.resolution; i < m.actions.size(); ++i)
        if (m.actions[i].actor == u) return true;
    return false;
}

bool is_lob(const Bot& bot) { return bot.pattern().variant == Pattern::Lob; }

}  // namespace

// The damage passed in is the base value; bonuses are added here. An event returned early has had
// no wound and no push.
AttackEvent Match::strike_for(Unit attacker, Pos origin, Pos target, Direction direction,
                              std::optional<Piece> struck, std::uint8_t damage) {
    AttackEvent ev;
    ev.attacker = attacker;
    if (attacker.is_robot()) {
        const Bot& bot = robot(attacker.index);
        ev.attacker_kind = {false, static_cast<std::uint8_t>(bot.kind)};
        ev.attacker_team = bot.team;
    } else {
        ev.attacker_kind = {true, static_cast<std::uint8_t>(creature(attacker.index).kind)};
    }
    ev.origin = origin;
    ev.target = target;
    ev.direction = direction;
    ev.struck = struck;

    if (!struck) {
        if (!attacker.is_robot()) return ev;
        const Bot& bot = robot(attacker.index);
        const Pattern p = bot.pattern();
        // A flying shot (a lane without range) never cracks the ice it passes over.
        const bool cracks = p.variant == Pattern::Lob || p.variant == Pattern::Call || p.variant == Pattern::Sweep ||
                            p.variant == Pattern::Chain || (p.variant == Pattern::Lane && p.range.has_value());
        if (target != origin && damage > 0 && bot.kind != Kind::IceBomb && cracks) ev.cracked = crack(target.x, target.y);
        return ev;
    }

    if (attacker.is_robot() && struck->variant == Piece::Robot) {
        const Bot& bot = robot(attacker.index);
        // A squadmate hit by these kinds gets a shield instead of the blow, and the early return
        // keeps it from being wounded or pushed. The 0 rounds keep count_down away, so the shield
        // lasts until a hit uses it up or something replaces it.
        if ((bot.kind == Kind::Shield || bot.kind == Kind::ShieldMortar) && robot(struck->index).team == bot.team) {
            Bot& ally = robot(struck->index);
            ally.buff = Buff::Shield;
            ally.buff_rounds = 0;
            ev.shielded_ally = true;
            if (bot.owns_effect(E::Bulwark)) {
                Bot& self = robot(attacker.index);
                self.buff = Buff::Shield;
                self.buff_rounds = 0;
                ev.shielded_self = true;
            }
            return ev;
        }
    }

    const auto struck_unit = board::unit_of(*struck);
    std::uint8_t total = damage;
    if (attacker.is_robot()) {
        const Bot& bot = robot(attacker.index);
        // The bonuses add up: base damage 1, Demolisher 1 and Ambush 2 deal 4 to a creature that
        // has yet to act. Towers are left out of Demolisher.
        const bool soft = struck->variant == Piece::Creature ||
                          (struck->variant == Piece::Terrain && struck->terrain.variant != TerrainKind::Tower);
        if (soft) total = static_cast<std::uint8_t>(total + bot.sum(E::Demolisher));
        if (struck_unit && still_to_act(*this, *struck_unit)) total = static_cast<std::uint8_t>(total + bot.sum(E::Ambush));
    }
    ev.damage = total;

    // Read before wound, which breaks the ice; the comparison at the end needs the earlier state.
    const bool was_frozen = is_frozen(*this, struck);
    ev.shielded = wound(*struck, total);

    if (total > 0 && struck->variant == Piece::Creature && !ev.shielded) {
        const Creature& c = creature(struck->index);
        // The creature must have survived the hit on the board, and the attacker must still be
        // living, for the recoil of 1 to apply.
        if (c.hp > 0 && c.position && c.kind == CreatureKind::Shardback && board::unit_living(*this, attacker)) {
            ev.recoil = 1;
            ev.recoil_shielded = wound(board::piece_of(attacker), 1);
        }
    }

    const bool pushes = attacker.is_robot() ? robot(attacker.index).pushes()
                                            : creature_pushes(creature(attacker.index).kind);
    // Asked after the wound, because a destroyed unit cannot be pushed and destroyed terrain may
    // already be gone from the target tile. Terrain must also be of the struck kind.
    bool movable = false;
    if (struck_unit) {
        movable = board::unit_living(*this, *struck_unit);
    } else if (const auto t = terrain_at(target.x, target.y)) {
        movable = board::is_loose(terrain[*t].kind) && terrain[*t].kind == struck->terrain;
    }

    if (!pushes || !movable) {
        if (total > 0) ev.cracked = crack(target.x, target.y);
    } else {
        const Pos beyond = board::next(target, direction);
        // Pushed into another piece: both collide, the struck one first, and neither moves. Both
        // tiles can crack even when the blow itself did no damage.
        if (const auto other = piece_at(beyond.x, beyond.y); other && board::on_board(*this, beyond)) {
            const Collision first = collide(*struck);
            ev.shielded = ev.shielded || first.absorbed;
            ev.braced = first.braced;
            const bool other_was_frozen = is_frozen(*this, other);
            const Collision second = collide(*other);
            ev.collided_shielded = second.absorbed;
            ev.collided_braced = second.braced;
            ev.cracked = crack(target.x, target.y);
            ev.cracked_beyond = crack(beyond.x, beyond.y);
            ev.collided = other;
            // Absorbed alone could mean a shield, so the ice counts as broken only if the piece
            // was frozen before and is not now.
            ev.collided_ice_broken = other_was_frozen && second.absorbed && !is_frozen(*this, other);
        } else if (board::on_board(*this, beyond) || board::is_drop(*this, beyond)) {
            // Decided before shove, which erases the block and turns the water to ice.
            ev.ice_into_water = struck->variant == Piece::Terrain && struck->terrain.variant == TerrainKind::IceBlock &&
                                board::on_board(*this, beyond) && board::kind_at(*this, beyond) == Tile::Water;
            const Landing landing = shove(*struck, beyond.x, beyond.y);
            ev.pushed = true;
            ev.pushed_off = !board::on_board(*this, beyond);
            ev.picked = landing.picked;
            ev.captured = landing.captured;
            // Cracking after the shove spares the pushed piece, since crack destroys creatures and
            // terrain on the tile.
            if (total > 0) ev.cracked = crack(target.x, target.y);
        } else {
            // Neither a board tile nor a drop lies beyond, so the piece hits a wall and stays put.
            const Collision wall = collide(*struck);
            ev.shielded = ev.shielded || wall.absorbed;
            ev.braced = wall.braced;
            ev.wall_hit = true;
            ev.cracked = crack(target.x, target.y);
        }
    }

    ev.ice_broken = was_frozen && ev.shielded && !is_frozen(*this, struck);
    return ev;
}

// Returns true only if ice or a shield absorbed the hit. Destruction is not reported, so callers
// check whether the unit is still living.
bool Match::wound(const Piece& piece, std::uint8_t damage) {
    if (piece.variant == Piece::Terrain) {
        if (const auto t = terrain_at(piece.pos.x, piece.pos.y)) {
            if (damage >= terrain[*t].hp) {
                terrain.erase(terrain.begin() + static_cast<std::ptrdiff_t>(*t));
            } else {
                terrain[*t].hp = static_cast<std::uint8_t>(terrain[*t].hp - damage);
            }
        }
        return false;
    }
    const auto absorb = [&](auto& u) {
        if (damage == 0) return false;
        // Ice is tried before the shield, so a frozen unit with a shield loses the ice now and
        // keeps the shield for the next hit.
        if (u.debuff == Debuff::Frozen) {
            // The ice breaks instead of the unit.
            u.debuff.reset();
            u.burn_team.reset();
            u.debuff_rounds = 0;
            return true;
        }
        if (u.buff == Buff::Shield) {
            u.buff.reset();
            u.buff_rounds = 0;
            return true;
        }
        return false;
    };
    if (piece.variant == Piece::Creature) {
        Creature& c = creature(piece.index);
        if (absorb(c)) return true;
        if (damage == 0 || c.hp == 0) return false;
        // Comparing first keeps the unsigned subtraction from wrapping: 3 damage against 2 health
        // destroys instead of leaving 255.
        if (damage >= c.hp) {
            c.hp = 0;
            c.position.reset();
        } else {
            c.hp = static_cast<std::uint8_t>(c.hp - damage);
        }
        return false;
    }
    Bot& bot = robot(piece.index);
    if (absorb(bot)) return true;
    if (damage == 0 || bot.hp == 0) return false;
    // Must be worked out before the position is cleared. fall gets the tile if it is standable or
    // off the board, and nullopt otherwise.
    const bool solid = bot.position && (!board::on_board(*this, *bot.position) ||
                                        board::standable_for_fire(board::kind_at(*this, *bot.position)));
    if (damage >= bot.hp) {
        bot.hp = 0;
        const auto at = bot.position;
        bot.position.reset();
        fall(piece.index, solid ? at : std::nullopt);
        return false;
    }
    bot.hp = static_cast<std::uint8_t>(bot.hp - damage);
    // Reached only by a robot that lost health and survived. A count of 2 carries the buff through
    // one round end and is cleared at the second; when owns(9) holds, it is the fourth.
    if (bot.kind == Kind::Berserker) {
        bot.buff = Buff::Angry;
        bot.buff_rounds = bot.owns(9) ? 4 : 2;
    }
    return false;
}

// A bracing robot takes nothing and keeps its ice or shield; other pieces take 1 through wound.
Collision Match::collide(const Piece& piece) {
    if (robot_braces(*this, piece)) return {false, true};
    return {wound(piece, 1), false};
}

// The robot dashes first, and both the target search and the blow start from the tile it ends on.
// An empty position fails the check, so resolution passes over robots off the board beforehand.
AttackEvent Match::attack(std::size_t index, Direction direction, std::uint8_t distance) {
    const auto start = robot(index).position;
    engine::ensure(start.has_value(), "living attacker has a position");
    const Pos s = *start;
    const Pos e = dash_end(index, s.x, s.y, direction);
    if (e != s) {
        Bot& bot = robot(index);
        const auto v = board::kind_at(*this, e);
        // Ending on lava or in the abyss destroys the robot unless it hovers. The blow still goes
        // out from that tile, but reward gives nothing to a robot that is no longer living.
        if ((v == Tile::Lava || v == Tile::Abyss) && !bot.owns_effect(E::Hover)) {
            bot.position.reset();
            bot.hp = 0;
            fall(index, std::nullopt);
        } else {
            bot.position = e;
            settle(Unit::robot(index));
            (void)arrive(index);
        }
    }

    Pos target = e;
    // A lob without a valid target keeps the tile the robot ended on as its target.
    if (!is_lob(robot(index))) {
        target = attack_path(index, e.x, e.y, direction).tile;
    } else if (const auto t = lob_target(e.x, e.y, direction, distance)) {
        target = *t;
    }

    AttackEvent ev = land_unrewarded(index, e, target, direction);
    AttackEvent* const events[] = {&ev};
    ev.healed = reward(index, events);
    if (e != s) ev.moved_from = s;
    return ev;
}

RepairEvent Match::repair(std::size_t index) {
    Bot& bot = robot(index);
    const bool first = !bot.repair_healed;
    bot.repair_healed = true;
    // The first repair heals 1 and later ones heal 0 while repair_healed stays set, but mend
    // clears debuffs either way.
    return mend(index, first ? 1 : 0, false);
}

RepairEvent Match::mend(std::size_t index, std::uint8_t heal, bool shield) {
    Bot& bot = robot(index);
    engine::ensure(bot.position.has_value(), "a living robot has a position");
    const std::uint8_t most = bot.max_health();
    RepairEvent ev;
    ev.robot = index;
    ev.tile = *bot.position;
    ev.team = bot.team;
    ev.healed = bot.hp < most;
    const unsigned raised = std::min(255u, unsigned{bot.hp} + heal);
    bot.hp = static_cast<std::uint8_t>(std::min<unsigned>(most, raised));

    const auto removed = bot.debuff;
    bot.debuff.reset();
    bot.debuff_rounds = 0;
    bot.burn_team.reset();
    if (removed == Debuff::Frozen || removed == Debuff::Paralyzed) ev.debuff_cleared = removed;
    ev.burn_cleared = removed == Debuff::Burn;

    // A repair that heals 0 earns no FieldRepair shield.
    if (shield || (heal > 0 && bot.owns_effect(E::FieldRepair))) {
        bot.buff = Buff::Shield;
        bot.buff_rounds = 0;
        ev.shielded = true;
    }
    return ev;
}

bool Match::hold(Unit unit, Debuff debuff) {
    if (!board::unit_living(*this, unit)) return false;
    if (board::kind_at(*this, *board::unit_position(*this, unit)) == Tile::Water) return false;
    const auto apply = [&](auto& u) {
        // The new debuff replaces a burn, hence the reset of burn_team. round_end counts the 3
        // rounds down, so the hold clears at the third round end.
        u.debuff = debuff;
        u.burn_team.reset();
        u.debuff_rounds = 3;
    };
    if (unit.is_robot()) {
        apply(robot(unit.index));
    } else {
        apply(creature(unit.index));
    }
    return true;
}

bool Match::spares(std::size_t index, const Piece& piece) const {
    const Bot& bot = robot(index);
    if (!bot.owns_effect(E::Insulated)) return false;
    if (piece.variant == Piece::Robot) return piece.index != index && robot(piece.index).team == bot.team;
    return piece.variant == Piece::Terrain && piece.terrain == TerrainKind::tower(bot.team);
}

std::uint8_t Match::max_health(Unit unit) const {
    return unit.is_robot() ? robot(unit.index).max_health() : creature_health(creature(unit.index).kind);
}

bool Match::blocked(std::int8_t x, std::int8_t y) const { return board::taken(*this, Pos{x, y}); }

std::vector<Ability> Match::attacks(std::size_t index, std::int8_t x, std::int8_t y) const {
    const Bot& bot = robot(index);
    std::vector<Ability> aims;
    if (idle_at(Unit::robot(index), x, y)) return aims;
    if (bot.debuff == Debuff::Frozen || bot.debuff == Debuff::Paralyzed) return aims;
    if (mode == Mode::Payload) {
        if (bot.payload) return aims;
        // Standing on the payload tile rules out attacking just like carrying it, as in
        // payload_holds.
        const auto payload = std::ranges::find_if(items, [](const Item& i) { return i.kind.variant == ItemKind::Payload; });
        if (payload != items.end() && payload->pos == Pos{x, y}) return aims;
    }
    const Pattern pattern = bot.pattern();
    switch (pattern.variant) {
        case Pattern::Burst: aims.push_back(Ability::burst()); break;
        case Pattern::Lob:
            // Distances grow from 1 until lob_target finds none, so a gap ends the list for that
            // direction. The limit of 255 keeps the cast in range.
            for (const Direction d : kDirections)
                for (unsigned n = 1; n <= 255 && lob_target(x, y, d, static_cast<std::uint8_t>(n)); ++n)
                    aims.push_back(Ability::lob(d, static_cast<std::uint8_t>(n)));
            break;
        case Pattern::Call:
            for (std::int8_t ty = 0; ty < size.height; ++ty)
                for (std::int8_t tx = 0; tx < size.width; ++tx)
                    if (const auto a = Ability::call({tx, ty}); can_aim(index, x, y, a)) aims.push_back(a);
            break;
        case Pattern::Diagonal:
            for (std::uint8_t d = 0; d < 4; ++d) aims.push_back(Ability::diagonal_shot(static_cast<rules::Diagonal>(d)));
            if (pattern.lanes)
                for (const Direction d : kDirections) aims.push_back(Ability::lane(d));
            break;
        case Pattern::Volley:
            aims.push_back(Ability::lane(Direction::North));
            aims.push_back(Ability::lane(Direction::East));
            break;
        case Pattern::Gust:
            for (const Direction d : kDirections) {
                // North and south gusts choose a column, east and west a row: 8 wide by 6 high
                // gives 8 + 8 + 6 + 6 = 28 aims.
                const bool column = d == Direction::North || d == Direction::South;
                const int lines = column ? size.width : size.height;
                for (int l = 0; l < lines; ++l) aims.push_back(Ability::gust(d, static_cast<std::uint8_t>(l)));
            }
            break;
        default:
            for (const Direction d : kDirections)
                if (const auto a = Ability::lane(d); can_aim(index, x, y, a)) aims.push_back(a);
            break;
    }
    return aims;
}

// Units go through move_unit. Terrain moves if the new tile can be stood on and is otherwise lost.
Landing Match::shove(const Piece& piece, std::int8_t x, std::int8_t y) {
    if (const auto unit = board::unit_of(piece)) return move_unit(*unit, x, y);
    const auto found = terrain_at(piece.pos.x, piece.pos.y);
    if (!found) return {};
    const Pos to{x, y};
    if (board::on_board(*this, to) && board::standable_for_fire(board::kind_at(*this, to))) {
        terrain[*found].pos = to;
        return {};
    }
    const bool ice_block = terrain[*found].kind.variant == TerrainKind::IceBlock;
    terrain.erase(terrain.begin() + static_cast<std::ptrdiff_t>(*found));
    // An ice block sinking into water freezes it over.
    if (ice_block && board::on_board(*this, to) && board::kind_at(*this, to) == Tile::Water) {
        const auto i = static_cast<std::size_t>(to.x) + static_cast<std::size_t>(size.width) * static_cast<std::size_t>(to.y);
        if (i < tiles.size()) tiles[i] = Tile{Tile::Ice, 0};
    }
    return {};
}

// Turns ice to water and settles what was on it: fire goes out, a robot stays but loses its
// debuff, a creature or terrain is lost, a flag returns home and the payload is dropped elsewhere
// if a tile is found. Returns false without changes if the tile is not ice.
bool Match::crack(std::int8_t x, std::int8_t y) {
    const Pos at{x, y};
    if (!board::on_board(*this, at) || board::kind_at(*this, at) != Tile::Ice) return false;
    const auto i = static_cast<std::size_t>(x) + static_cast<std::size_t>(size.width) * static_cast<std::size_t>(y);
    // The tile must be water before drop_payload runs, or the payload could be put back on it.
    if (i < tiles.size()) tiles[i] = Tile{Tile::Water, 0};
    std::erase_if(effects, [&](const TileEffect& e) { return e.pos == at && e.kind == EffectKind::Fire; });
    if (const auto r = occupied(x, y)) {
        robots[*r].debuff.reset();
        robots[*r].debuff_rounds = 0;
        robots[*r].burn_team.reset();
    }
    if (const auto c = board::living_creature_at(*this, at)) {
        creatures[*c].position.reset();
        creatures[*c].hp = 0;
    }
    if (const auto t = terrain_at(x, y)) terrain.erase(terrain.begin() + static_cast<std::ptrdiff_t>(*t));
    if (const auto found = item_at(x, y)) {
        const Item item = items[*found];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(*found));
        if (item.kind.variant == ItemKind::Flag) {
            return_flag(item.kind.team);
        } else if (item.kind.variant == ItemKind::Payload) {
            drop_payload(std::nullopt);
        }
    }
    return true;
}

// Finds the first event that did damage to a unit other than the attacker and pays out once,
// however many events did. Returns whether health was restored, not whether a shield was given.
bool Match::reward(std::size_t index, std::span<AttackEvent* const> events) {
    const Piece self = Piece::robot(index);
    const auto hurt = [&](const AttackEvent& ev, const std::optional<Piece>& p) {
        if (!p || p->variant == Piece::Terrain || *p == self) return false;
        const auto hit = ev.hit_on(*p);
        return hit && hit->damage > 0;
    };
    AttackEvent* counting = nullptr;
    for (AttackEvent* ev : events) {
        bool counts = hurt(*ev, ev->struck) || hurt(*ev, ev->collided);
        if (ev->pierced) counts = counts || hurt(*ev, ev->pierced->piece);
        for (const auto& arc : ev->arcs)
            if (arc) counts = counts || hurt(*ev, arc->piece);
        if (counts) {
            counting = ev;
            break;
        }
    }
    if (!counting) return false;
    Bot& bot = robot(index);
    if (!bot.living()) return false;
    bool healed = false;
    if (bot.kind == Kind::Siphon || bot.owns_effect(E::Siphon)) {
        const std::uint8_t most = bot.max_health();
        if (bot.hp < most) {
            ++bot.hp;
            healed = true;
        }
    }
    if (bot.owns_effect(E::Deflector)) {
        bot.buff = Buff::Shield;
        bot.buff_rounds = 0;
        counting->shielded_self = true;
    }
    return healed;
}

}  // namespace zorv_rules::rules
