/*
 * Turns a text drawing into a Match that is already in its resolving phase, then lets a test
 * append units, terrain and items to it. board() comes first because the add functions push onto
 * the vectors of the match it returns. add_bot() and add_creature() hand back the index of the new
 * entry, which is how a test refers to that unit later, and node_with() supplies the upgrade bits
 * add_bot() takes.
 */
#pragma once
// Small hand-made boards for the movement, aiming, arrival and strike tests: tiles drawn as
// text, then robots, creatures, terrain and items placed one by one.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules::testing {

// One character per tile: . ground, ~ water, L lava, I ice, A abyss, 0-5 flag base of that squad.
inline Match board(std::initializer_list<std::string_view> rows, Map map = Map::EvergreenForest) {
    Match m;
    m.map = map;
    m.phase = Phase::Resolving;
    m.round = 1;
    // The first row sets the width for the whole board, so there must be at least one row and the
    // others must match its length.
    m.size = {static_cast<std::int8_t>(rows.begin()->size()), static_cast<std::int8_t>(rows.size())};
    for (const std::string_view row : rows) {
        EXPECT_EQ(row.size(), rows.begin()->size()) << "ragged board";
        for (const char c : row) {
            switch (c) {
                case '~': m.tiles.push_back({Tile::Water, 0}); break;
                case 'L': m.tiles.push_back({Tile::Lava, 0}); break;
                case 'I': m.tiles.push_back({Tile::Ice, 0}); break;
                case 'A': m.tiles.push_back({Tile::Abyss, 0}); break;
                default:
                    // A digit becomes a squad number, so '3' is the base of squad 3; characters
                    // not listed here count as ground.
                    if (c >= '0' && c <= '5') {
                        m.tiles.push_back(Tile::flag_base(static_cast<Team>(c - '0')));
                    } else {
                        m.tiles.push_back({Tile::Ground, 0});
                    }
            }
        }
    }
    m.turns = {0, 1};
    m.scores = {0, 0};
    m.energy = {0, 0};
    m.settings.respawns = false;
    return m;
}

// The first node of the kind whose effect is this variant.
inline std::uint32_t node_with(Kind kind, Effect::Variant effect) {
    // Returns a bit mask, not an index: a match at node 3 gives 8. With no match the test fails
    // and 0 adds nothing to a combined mask.
    const auto tree = nodes(kind);
    for (std::size_t n = 0; n < tree.size(); ++n)
        if (tree[n].effect.variant == effect) return 1u << n;
    ADD_FAILURE() << "no node with that effect";
    return 0;
}

inline std::uint32_t nodes_with(Kind kind, std::initializer_list<Effect::Variant> effects) {
    std::uint32_t bits = 0;
    for (const auto e : effects) bits |= node_with(kind, e);
    return bits;
}

inline std::size_t add_bot(Match& m, Kind kind, Team team, Pos at, std::uint32_t upgrades = 0) {
    Bot b;
    b.kind = kind;
    b.team = team;
    b.upgrades = upgrades;
    // Must follow kind and upgrades, since max_health() depends on both.
    b.hp = b.max_health();
    b.position = at;
    m.robots.push_back(b);
    // Keeps used the same length as robots.
    m.used.push_back(false);
    return m.robots.size() - 1;
}

inline std::size_t add_creature(Match& m, CreatureKind kind, Pos at) {
    Creature c;
    c.kind = kind;
    c.hp = creature_health(kind);
    c.position = at;
    m.creatures.push_back(c);
    return m.creatures.size() - 1;
}

inline void add_rock(Match& m, TerrainKind::Variant kind, Pos at, std::uint8_t hp = 2) {
    m.terrain.push_back(Terrain{hp, TerrainKind{kind, 0}, at});
}

inline void add_item(Match& m, ItemKind kind, Pos at) { m.items.push_back(Item{kind, at, std::nullopt}); }

inline std::string names(const std::vector<Pos>& tiles) {
    std::string out;
    for (const Pos p : tiles) out += (out.empty() ? "" : " ") + p.name();
    return out;
}

inline Pos at(int x, int y) { return Pos{static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)}; }

}  // namespace zorv_rules::rules::testing
