#pragma once
// Small board readings shared by the movement, aiming, arrival and strike code.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules::board {

inline Pos offset(Pos p, int dx, int dy) {
    // Board coordinates are signed bytes; a step past the limits wraps and lands off the board.
    return Pos{static_cast<std::int8_t>(static_cast<std::uint8_t>(p.x + dx)),
               static_cast<std::int8_t>(static_cast<std::uint8_t>(p.y + dy))};
}

inline Pos next(Pos p, Direction d) { return offset(p, dx(d), dy(d)); }
inline Pos back(Pos p, Direction d) { return offset(p, -dx(d), -dy(d)); }

inline bool on_board(const Match& m, Pos p) { return m.size.contains(p.x, p.y); }

// The tile's kind; off the board, or past the stored tiles, it reads as ground.
inline Tile tile_at(const Match& m, Pos p) { return m.tile(p.x, p.y); }

inline Tile::Variant kind_at(const Match& m, Pos p) { return tile_at(m, p).variant; }

inline std::optional<std::size_t> living_creature_at(const Match& m, Pos p) {
    for (std::size_t i = 0; i < m.creatures.size(); ++i)
        if (m.creatures[i].hp > 0 && m.creatures[i].position == p) return i;
    return std::nullopt;
}

inline bool has_terrain(const Match& m, Pos p) { return m.terrain_at(p.x, p.y).has_value(); }

// A living robot, a living creature or a terrain piece stands there.
inline bool taken(const Match& m, Pos p) {
    return m.occupied(p.x, p.y) || living_creature_at(m, p) || has_terrain(m, p);
}

// Beyond the east and south edges lies a drop; beyond the north and west edges a cliff wall,
// except on the void stage, where every edge drops.
inline bool is_drop(const Match& m, Pos p) {
    return !on_board(m, p) && ((p.x >= 0 && p.y >= 0) || m.map == Map::VoidStage);
}
inline bool is_wall(const Match& m, Pos p) { return !on_board(m, p) && !is_drop(m, p); }

inline bool is_loose(TerrainKind k) {
    return k.variant == TerrainKind::VolcanicRock || k.variant == TerrainKind::IceBlock ||
           k.variant == TerrainKind::VoidCrystal;
}

inline bool standable_for_fire(Tile::Variant v) {
    return v == Tile::Ground || v == Tile::Ice || v == Tile::FlagBase;
}

inline Piece piece_of(Unit u) {
    return u.is_robot() ? Piece::robot(u.index) : Piece::creature(u.index);
}

inline std::optional<Unit> unit_of(const Piece& p) {
    if (p.variant == Piece::Robot) return Unit::robot(p.index);
    if (p.variant == Piece::Creature) return Unit::creature(p.index);
    return std::nullopt;
}

inline bool unit_living(const Match& m, Unit u) {
    if (u.is_robot()) return m.robot(u.index).living();
    const Creature& c = m.creature(u.index);
    return c.hp > 0 && c.position.has_value();
}

inline std::optional<Pos> unit_position(const Match& m, Unit u) {
    return u.is_robot() ? m.robot(u.index).position : m.creature(u.index).position;
}

}  // namespace zorv_rules::rules::board
