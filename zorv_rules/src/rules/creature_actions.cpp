// What each kind of neutral creature does when its queued action comes up.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <engine/check.hpp>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

namespace {

// Damage every strike of the kind carries, in CreatureKind order.
constexpr std::array<std::uint8_t, kCreatureKinds> kCreatureDamage = {1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1};

// Relies on the four Direction values running clockwise from 0 to 3; the mask wraps the last one
// round, so 3 becomes 4 & 3 = 0.
Direction clockwise(Direction d) { return static_cast<Direction>((static_cast<std::uint8_t>(d) + 1) & 3); }

// Judges the tile kind alone and ignores whoever stands there, so callers deal with occupants
// themselves.
bool safe_for_creature(const Match& m, Pos p) {
    if (!board::on_board(m, p)) return false;
    const auto v = board::kind_at(m, p);
    return v == Tile::Ground || v == Tile::Ice || v == Tile::FlagBase;
}

void set_tile(Match& m, Pos p, Tile t) {
    // Tiles are stored row by row. The size check doesn't catch a negative x: on a board 8 wide,
    // (-1, 1) gives index 7, so the caller must have tested on_board first.
    const auto i = static_cast<std::size_t>(p.x) + static_cast<std::size_t>(m.size.width) * static_cast<std::size_t>(p.y);
    if (i < m.tiles.size()) m.tiles[i] = t;
}

// A living unit, or loose terrain still standing on its tile, can be displaced.
bool displaceable(const Match& m, const Piece& piece, Pos tile) {
    if (const auto unit = board::unit_of(piece)) return board::unit_living(m, *unit);
    const auto t = m.terrain_at(tile.x, tile.y);
    return board::is_loose(piece.terrain) && t && m.terrain[*t].kind == piece.terrain;
}

// Places the creature on the tile when it can stand there; otherwise it is lost.
void leap(Match& m, std::size_t index, Pos to) {
    Creature& c = m.creature(index);
    if (safe_for_creature(m, to)) {
        c.position = to;
        m.settle(Unit::creature(index));
    } else {
        c.position.reset();
        c.hp = 0;
    }
}

}  // namespace

// Requires a creature that still has a position. Puffcap, FrostWisp and PhaseShade return from
// their own branches; the other kinds share the tail, where the last lane tile is the target.
AttackEvent Match::creature_attack(std::size_t index, Direction d) {
    const Creature& me = creature(index);
    engine::ensure(me.position.has_value(), "living creature has a position");
    const Pos c = *me.position;
    const CreatureKind kind = me.kind;
    const Unit self = Unit::creature(index);
    const std::uint8_t damage = kCreatureDamage[static_cast<std::size_t>(kind)];

    if (kind == CreatureKind::Puffcap) {
        AttackEvent ev = strike_for(self, c, c, d, std::nullopt, damage);
        LaidEffect laid{EffectKind::Smoke, {}};
        for (std::size_t i = 0; i < 4; ++i) {
            const Pos n = board::next(c, kDirections[i]);
            if (!board::on_board(*this, n)) continue;
            // Clearing the tile first means the smoke replaces whatever effect lay there instead
            // of stacking on it. A side that is off the board leaves its slot in laid.tiles empty.
            std::erase_if(effects, [&](const TileEffect& e) { return e.pos == n; });
            effects.push_back(TileEffect{2, EffectKind::Smoke, n, std::nullopt});
            laid.tiles[i] = n;
        }
        ev.laid = laid;
        return ev;
    }

    const std::vector<Pos> lane_tiles = lane(c.x, c.y, kind, d);

    if (kind == CreatureKind::FrostWisp) {
        std::array<std::optional<Pos>, 3> iced{};
        std::size_t count = 0;
        for (const Pos p : lane_tiles) {
            // Water freezes from the near end of the lane until three tiles are recorded, so a
            // lane of five water tiles keeps its last two as water.
            if (count < iced.size() && board::on_board(*this, p) && board::kind_at(*this, p) == Tile::Water) {
                set_tile(*this, p, Tile{Tile::Ice, 0});
                iced[count++] = p;
            }
        }
        const Pos t = lane_tiles.empty() ? c : lane_tiles.back();
        const std::optional<Piece> struck = lane_tiles.empty() ? std::nullopt : piece_at(t.x, t.y);
        AttackEvent ev = strike_for(self, c, t, d, struck, damage);
        ev.iced = iced;
        if (struck) {
            if (const auto unit = board::unit_of(*struck)) {
                const auto before = actions.size();
                std::size_t keep = resolution;
                // Closes the gaps in place, starting at resolution so that earlier entries keep
                // their indices. With resolution 2, six actions and the struck unit owning 3 and
                // 5, action 4 moves to slot 3 and the queue shrinks to four.
                for (std::size_t i = resolution; i < actions.size(); ++i)
                    if (actions[i].actor != *unit) actions[keep++] = actions[i];
                actions.resize(keep);
                ev.actions_cancelled = actions.size() != before;
            }
        }
        return ev;
    }

    if (kind == CreatureKind::PhaseShade) {
        const Pos t = lane_tiles.empty() ? c : lane_tiles.back();
        const std::optional<Piece> struck = t != c ? piece_at(t.x, t.y) : std::nullopt;
        AttackEvent ev = strike_for(self, c, t, d, struck, damage);
        // Tested after the strike, so a piece that the blow destroyed or pushed off its tile is
        // not swapped.
        if (struck && displaceable(*this, *struck, t) && safe_for_creature(*this, t)) {
            const Landing landing = shove(*struck, c.x, c.y);
            creature(index).position = t;
            settle(self);
            ev.picked = landing.picked;
            ev.captured = landing.captured;
            ev.swapped = true;
        }
        return ev;
    }

    if (lane_tiles.empty()) return strike_for(self, c, c, d, std::nullopt, damage);

    const Pos t = lane_tiles.back();
    const std::optional<Piece> target = piece_at(t.x, t.y);
    const bool charges = kind == CreatureKind::Slime || kind == CreatureKind::Yeti || kind == CreatureKind::SnowHare;
    const bool long_lane = lane_tiles.size() >= 2;
    // The tile just short of the target, or the creature's own tile when the target is adjacent.
    const Pos before_target = long_lane ? lane_tiles[lane_tiles.size() - 2] : c;

    bool dashed = false;
    // With a distant target the charge comes before the blow; on an empty lane the strike is made
    // first and the creature then runs to the last tile. dashed is set even if leap loses the
    // creature.
    if (charges && target && long_lane) {
        leap(*this, index, before_target);
        dashed = true;
    }
    // A cinder crab strikes from the side, so its push goes clockwise of its facing.
    const Direction strike_dir = kind == CreatureKind::CinderCrab ? clockwise(d) : d;
    AttackEvent ev = strike_for(self, c, t, strike_dir, target, damage);
    if (charges && !target) {
        leap(*this, index, t);
        dashed = true;
    }
    ev.dashed = dashed;

    // An adjacent target is not pulled, because the tile before it is the lurker's own.
    if (kind == CreatureKind::Lurker && long_lane && target && displaceable(*this, *target, t)) {
        ev.ice_into_water = target->variant == Piece::Terrain && target->terrain.variant == TerrainKind::IceBlock &&
                            board::on_board(*this, before_target) && board::kind_at(*this, before_target) == Tile::Water;
        const Landing landing = shove(*target, before_target.x, before_target.y);
        ev.picked = landing.picked;
        ev.captured = landing.captured;
        ev.pulled = true;
    }
    return ev;
}

}  // namespace zorv_rules::rules
