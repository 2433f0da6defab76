/*
 * Works out where a robot can move or dash and carries out a unit's arrival on a tile. A
 * breadth-first search finds the tiles within the robot's speed, a separate test decides which of
 * them it may stop on, and the destination lists are built from what remains. The dash uses the
 * same stopping test. Only the final move changes the match, and it does not check range or
 * stopping rules itself, so its caller must pass a tile already chosen.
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

// The start is passed separately because dash_end measures from a tile the robot may not be
// standing on yet.
Mover mover_of(const Bot& bot, std::optional<Pos> start) {
    return Mover{start,
                 bot.owns_effect(E::Hover),
                 bot.owns_effect(E::Slipstream),
                 bot.owns_effect(E::Nimble),
                 bot.flag.has_value(),
                 bot.team,
                 bot.speed()};
}

}  // namespace

std::vector<ReachStep> Match::reachable_steps(std::size_t index) const {
    const Bot& bot = robot(index);
    if (!bot.position) return {};
    const Mover mover = mover_of(bot, bot.position);
    const auto width = static_cast<std::size_t>(std::max<int>(size.width, 0));
    const auto height = static_cast<std::size_t>(std::max<int>(size.height, 0));
    std::vector<std::uint8_t> visited(width * height, 0);
    const auto cell = [&](Pos p) {
        return static_cast<std::size_t>(p.x) + width * static_cast<std::size_t>(p.y);
    };

    std::vector<ReachStep> queue;
    queue.reserve(width * height + 1);
    if (board::on_board(*this, *bot.position)) visited[cell(*bot.position)] = 1;
    queue.push_back({*bot.position, 0});
    // Every queued entry is also the raw result, in discovery order.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const ReachStep at = queue[head];
        // Steps grow by one from zero, so equality is enough to stop at the limit. Speed 0 leaves
        // just the start tile.
        if (at.steps == mover.speed) continue;
        for (const Direction d : kDirections) {
            const Pos n = board::next(at.pos, d);
            if (!board::on_board(*this, n) || visited[cell(n)]) continue;
            // Without Hover, Abyss cannot even be crossed. Lava passes here and is refused only as
            // a stopping place, by ends_move.
            if (board::kind_at(*this, n) == Tile::Abyss && !mover.hover) continue;
            // Slipstream lets a robot pass other robots, and Nimble lets it pass creatures and
            // terrain. Neither one allows it to stop there.
            if (occupied(n.x, n.y)) {
                if (!mover.slipstream) continue;
            } else if (board::living_creature_at(*this, n) || board::has_terrain(*this, n)) {
                if (!mover.nimble) continue;
            }
            // Marked when queued, not when taken out, so a tile enters once and with its smallest
            // step count.
            visited[cell(n)] = 1;
            queue.push_back({n, static_cast<std::uint8_t>(at.steps + 1)});
        }
    }

    std::vector<ReachStep> result;
    // Filtering waits until the search is over, because tiles the robot may not stop on can still
    // lead to ones where it may.
    for (const ReachStep& s : queue)
        if (ends_move(mover, s.pos.x, s.pos.y)) result.push_back(s);
    return result;
}

std::vector<Pos> Match::reachable(std::size_t index) const {
    std::vector<Pos> result;
    for (const ReachStep& s : reachable_steps(index)) result.push_back(s.pos);
    return result;
}

std::vector<Pos> Match::dry_destinations(std::size_t index) const {
    auto all = reachable(index);
    std::vector<Pos> dry;
    for (const Pos p : all)
        if (!idle_at(Unit::robot(index), p.x, p.y)) dry.push_back(p);
    // If the robot would idle on every reachable tile, the full list is returned, so a robot that
    // can move is never left without a choice.
    return dry.empty() ? all : dry;
}

bool Match::ends_move(const Mover& mover, std::int8_t x, std::int8_t y) const {
    const Pos at{x, y};
    const Tile t = board::tile_at(*this, at);
    // The mover itself stands on its start tile.
    if (mover.start != at && board::taken(*this, at)) return false;
    switch (t.variant) {
        case Tile::Lava:
        case Tile::Abyss: return mover.hover;
        // A robot may stop on its own team's base only while carrying a flag; another team's base
        // is open to it.
        case Tile::FlagBase: return t.team == mover.team ? mover.carries_flag : true;
        case Tile::Ground:
        case Tile::Water:
        case Tile::Ice: return true;
    }
    return true;
}

std::optional<Pos> Match::step(std::int8_t x, std::int8_t y, Direction direction) const {
    const Pos n = board::next(Pos{x, y}, direction);
    if (!board::on_board(*this, n)) return std::nullopt;
    return n;
}

bool Match::can_follow_up(std::size_t index, std::int8_t x, std::int8_t y) const {
    const Bot& bot = robot(index);
    return bot.owns_effect(E::DoubleAction) && bot.position == Pos{x, y} &&
           bot.debuff != Debuff::Frozen && bot.debuff != Debuff::Paralyzed;
}

// A Ram advances up to two tiles. An unusable or idling first tile cancels the dash, and such a
// second tile ends it on the first.
Pos Match::dash_end(std::size_t index, std::int8_t x, std::int8_t y, Direction direction) const {
    const Bot& bot = robot(index);
    const Pos from{x, y};
    if (bot.kind != Kind::Ram) return from;
    const Mover mover = mover_of(bot, from);
    const auto open = [&](Pos p) {
        return board::on_board(*this, p) && !board::taken(*this, p) && ends_move(mover, p.x, p.y);
    };
    const Pos t1 = board::next(from, direction);
    if (!open(t1) || idle_at(Unit::robot(index), t1.x, t1.y)) return from;
    const Pos t2 = board::next(t1, direction);
    if (!open(t2)) return t1;
    return idle_at(Unit::robot(index), t2.x, t2.y) ? t1 : t2;
}

Landing Match::move_unit(Unit unit, std::int8_t x, std::int8_t y) {
    // Asked before anything is written, so the answer reflects the match as it was before the
    // move.
    const bool lethal = lethal_for(unit, x, y);
    if (!unit.is_robot()) {
        Creature& c = creature(unit.index);
        if (lethal) {
            c.position.reset();
            c.hp = 0;
        } else {
            c.position = Pos{x, y};
            settle(unit);
        }
        return {};
    }
    Bot& bot = robot(unit.index);
    if (lethal) {
        // Position and hp are cleared before fall is called, so it already sees the robot off the
        // board.
        bot.position.reset();
        bot.hp = 0;
        fall(unit.index, std::nullopt);
        return {};
    }
    bot.position = Pos{x, y};
    settle(unit);
    return arrive(unit.index);
}

}  // namespace zorv_rules::rules
