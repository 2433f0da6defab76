// The attack kinds that strike along lines or at one tile: diagonal shots, calls, volleys,
// beams and gusts.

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

namespace {

Pos attacker_tile(const Match& m, std::size_t robot) {
    const Bot& bot = m.robot(robot);
    engine::ensure(bot.position.has_value(), "living attacker has a position");
    return *bot.position;
}

// The first living robot, else the first living creature, else the first terrain piece.
std::optional<Piece> piece_on(const Match& m, Pos p) { return m.piece_at(p.x, p.y); }

}  // namespace

AttackEvent Match::shoot(std::size_t index, rules::Diagonal diagonal) {
    const Pos origin = attacker_tile(*this, index);
    const PathHit hit = diagonal_path(index, origin.x, origin.y, diagonal);
    // Each diagonal shares its number with the direction it is reported as.
    const auto direction = static_cast<Direction>(static_cast<std::uint8_t>(diagonal) & 3);
    AttackEvent ev = land_unrewarded(index, origin, hit.tile, direction);
    AttackEvent* const events[] = {&ev};
    ev.healed = reward(index, events);
    return ev;
}

AttackEvent Match::call(std::size_t index, std::int8_t x, std::int8_t y) {
    const Pos origin = attacker_tile(*this, index);
    const Pos asked{x, y};
    const Pos landing = board::on_board(*this, asked) ? asked : origin;
    // The facing comes from the tile asked for, even when the call lands at home.
    const int ox = int{x} - origin.x;
    const int oy = int{y} - origin.y;
    Direction direction = Direction::East;
    if (std::abs(ox) < std::abs(oy)) {
        direction = oy < 0 ? Direction::North : Direction::South;
    } else {
        direction = ox < 0 ? Direction::West : Direction::East;
    }
    AttackEvent ev = land_unrewarded(index, origin, landing, direction);
    AttackEvent* const events[] = {&ev};
    ev.healed = reward(index, events);
    return ev;
}

VolleyEvent Match::volley(std::size_t index, Direction direction) {
    const Pos origin = attacker_tile(*this, index);
    const Direction back = opposite(direction);
    // Both shots are aimed before either lands.
    const PathHit ahead = attack_path(index, origin.x, origin.y, direction);
    const PathHit behind = attack_path(index, origin.x, origin.y, back);
    VolleyEvent ev;
    ev.strikes[0] = land_unrewarded(index, origin, ahead.tile, direction);
    ev.strikes[1] = land_unrewarded(index, origin, behind.tile, back);
    AttackEvent* const events[] = {&ev.strikes[0], &ev.strikes[1]};
    ev.healed = reward(index, events);
    const Bot& bot = robot(index);
    sign_event(ev, bot, index, origin, direction);
    return ev;
}

BeamEvent Match::beam(std::size_t index, Direction direction) {
    const Pos origin = attacker_tile(*this, index);
    const std::vector<Pos> tiles = beam_lane(index, origin.x, origin.y, direction);
    const bool flames = robot(index).kind == Kind::Flamethrower;

    struct Entry {
        Pos tile;
        std::size_t at = 0;  // index in the lane
        std::optional<Piece> piece;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const auto piece = piece_on(*this, tiles[i]);
        // A laser only reports what it burned; a flamethrower reports every tile it scorched.
        if (piece || flames) entries.push_back({tiles[i], i, piece});
    }

    const std::uint8_t damage = robot(index).damage();
    BeamEvent ev;
    ev.hits.reserve(entries.size());
    for (const Entry& e : entries) {
        std::uint8_t carried = 0;
        if (e.piece) carried = e.at == 0 ? damage : static_cast<std::uint8_t>(damage > 0 ? damage - 1 : 0);
        ev.hits.push_back(strike_for(Unit::robot(index), origin, e.tile, direction, e.piece, carried));
    }
    if (flames)
        for (AttackEvent& hit : ev.hits) hit.laid = lay_from(index, EffectKind::Fire, hit.target.x, hit.target.y, direction);

    std::vector<AttackEvent*> events;
    events.reserve(ev.hits.size());
    for (AttackEvent& hit : ev.hits) events.push_back(&hit);
    ev.healed = reward(index, events);

    const Bot& bot = robot(index);
    sign_event(ev, bot, index, origin, direction);
    ev.end = tiles.empty() ? origin : tiles.back();
    return ev;
}

GustEvent Match::gust(std::size_t index, Direction direction, std::uint8_t line) {
    const Pos origin = attacker_tile(*this, index);
    GustEvent ev;
    ev.path = gust_line(direction, line);
    const std::uint8_t damage = robot(index).damage();
    const std::uint8_t blows = robot(index).gusts();
    const Unit self = Unit::robot(index);

    for (std::uint8_t blow = 0; blow < blows; ++blow) {
        // Downwind first, so a unit is pushed out of the way before the one behind it moves.
        std::vector<Unit> listed;
        for (auto it = ev.path.rbegin(); it != ev.path.rend(); ++it)
            if (const auto unit = unit_at(it->x, it->y); unit && *unit != self) listed.push_back(*unit);
        std::vector<AttackEvent> strikes;
        for (const Unit unit : listed) {
            if (!board::unit_living(*this, unit)) continue;
            const Pos at = *board::unit_position(*this, unit);
            strikes.push_back(strike_for(self, origin, at, direction, board::piece_of(unit), damage));
        }
        ev.blows.push_back(std::move(strikes));
    }

    std::vector<AttackEvent*> events;
    for (auto& strikes : ev.blows)
        for (AttackEvent& strike : strikes) events.push_back(&strike);
    ev.healed = reward(index, events);

    const Bot& bot = robot(index);
    sign_event(ev, bot, index, origin, direction);
    ev.line = line;
    return ev;
}

}  // namespace zorv_rules::rules
