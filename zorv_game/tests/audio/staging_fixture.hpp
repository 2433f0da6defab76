#pragma once
// A small hand-made board and volleys for the combat cue tests: every tile ground unless a
// test says otherwise, robots and creatures placed where the test puts them.

#include <initializer_list>
#include <vector>

#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_game/screen/core/volley.hpp"

namespace zorv_game::screen::audio::testing {

using rules::AttackEvent;
using rules::Piece;
using rules::Pos;

inline rules::Match board() {
    rules::Match m;
    m.size = {6, 6};
    m.tiles.assign(36, rules::Tile{});
    m.turns = {0, 1};
    m.scores = {0, 0};
    for (std::int8_t i = 0; i < 4; ++i) {
        rules::Bot bot;
        bot.hp = 3;
        bot.team = static_cast<rules::Team>(i / 2);
        bot.position = Pos{i, 0};
        m.robots.push_back(bot);
    }
    return m;
}

inline void set_tile(rules::Match& m, Pos at, rules::Tile::Variant variant) {
    m.tiles[static_cast<std::size_t>(at.x + m.size.width * at.y)] = rules::Tile{variant};
}

inline std::size_t add_creature(rules::Match& m, rules::CreatureKind kind, std::optional<Pos> at, std::uint8_t hp = 2) {
    rules::Creature c;
    c.kind = kind;
    c.hp = hp;
    c.position = at;
    m.creatures.push_back(c);
    return m.creatures.size() - 1;
}

// A strike by robot 0 from (0, 0) towards south to `to`.
inline AttackEvent strike_at(Pos to, std::optional<Piece> struck = std::nullopt, std::uint8_t damage = 0) {
    AttackEvent s;
    s.attacker = rules::Unit::robot(0);
    s.origin = Pos{0, 0};
    s.target = to;
    s.direction = rules::Direction::South;
    s.struck = struck;
    s.damage = damage;
    return s;
}

// A plain directed attack of one kind: the first hit is examined.
inline combat::Volley lane(rules::UnitKind kind, std::vector<std::optional<AttackEvent>> strikes) {
    combat::Volley v;
    v.attacker = strikes.front() ? strikes.front()->attacker : rules::Unit::robot(0);
    v.kind = kind;
    v.direction = rules::Direction::South;
    v.strikes = std::move(strikes);
    return v;
}

inline State staging(rules::Match m, combat::Volley v) {
    State s;
    s.match = std::move(m);
    s.volley = std::move(v);
    return s;
}

}  // namespace zorv_game::screen::audio::testing
