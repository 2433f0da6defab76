/*
 * Answers, one cell at a time, whether an attack from a given origin reaches a cell and whether it
 * strikes there, and tells whether a hovered aim differs from the one already set. attack_reaches
 * chooses the geometry from the robot's pattern, with straight shots as the fallback, while
 * hover_covers chooses the test from the kind group and reuses the others. Paths, landings and
 * terrain come from the match, which is only read.
 */
#include "zorv_game/screen/board/reach.hpp"

#include <algorithm>
#include <iterator>

namespace zorv_game::screen {

namespace {

using rules::Pos;

// The bounds may come in either order, since a shot can run toward smaller coordinates as well as
// larger ones.
bool between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// On the straight run from a to b (a column or a row), both ends included.
bool on_segment(Pos a, Pos b, Pos p) {
    // When a equals b only that cell matches. Two cells that share neither column nor row match
    // nothing.
    if (a.x == b.x && p.x == a.x) return between(p.y, a.y, b.y);
    if (a.y == b.y && p.y == a.y) return between(p.x, a.x, b.x);
    return false;
}

// A piece stands on the cell and it is not the attacker.
bool strikes_other(const rules::Match& match, std::size_t robot, Pos cell) {
    const auto piece = match.piece_at(cell.x, cell.y);
    return piece && !(piece->variant == rules::Piece::Robot && piece->index == robot);
}

bool contains(const std::vector<Pos>& cells, Pos cell) { return std::find(cells.begin(), cells.end(), cell) != cells.end(); }

}  // namespace

std::int8_t gust_line(rules::Direction direction, Pos cell) {
    const bool column = direction == rules::Direction::North || direction == rules::Direction::South;
    // Raising a negative coordinate to 0 keeps aimed_preview's cast to an unsigned byte from
    // wrapping, where -1 would turn into 255.
    return std::max<std::int8_t>(column ? cell.x : cell.y, 0);
}

bool gust_reaches(const rules::Match& match, rules::Direction direction, std::int8_t line, Pos cell) {
    return match.size.contains(cell.x, cell.y) && gust_line(direction, cell) == std::max<std::int8_t>(line, 0);
}

Reach attack_reaches(const rules::Match& match, std::size_t robot, Pos origin, rules::Direction direction, Pos cell) {
    const rules::Bot& bot = match.robots.at(robot);
    const rules::Pattern pattern = bot.pattern();
    // Patterns with a case of their own return from it; the rest leave the switch for the toss and
    // straight-shot code below.
    switch (pattern.variant) {
        case rules::Pattern::Beam: {
            const bool on = contains(match.beam_lane(robot, origin.x, origin.y, direction), cell);
            return {on, on && strikes_other(match, robot, cell)};
        }
        case rules::Pattern::Sweep: {
            const auto front = match.front_tiles(origin.x, origin.y, direction);
            const bool on = match.size.contains(cell.x, cell.y) && std::find(front.begin(), front.end(), cell) != front.end();
            // A sweep counts its front tiles as struck even when they are empty. A Barricade
            // strikes only where a unit other than itself stands.
            if (bot.kind != rules::Kind::Barricade) return {on, on};
            const auto unit = match.unit_at(cell.x, cell.y);
            return {on, on && unit && !(*unit == rules::Unit::robot(robot))};
        }
        case rules::Pattern::Chain: {
            const rules::PathHit hit = match.attack_path(robot, origin.x, origin.y, direction);
            bool on = false;
            // The lane starts one step out, so the origin is not part of it. Each hop from the
            // tile where the shot stops then adds its own landing cell.
            if (const auto next = match.step(origin.x, origin.y, direction)) on = on_segment(*next, hit.tile, cell);
            for (const auto& hop : match.chain_hops(robot, hit.tile.x, hit.tile.y)) on = on || hop.to == cell;
            const auto piece = match.piece_at(cell.x, cell.y);
            // strikes_other must be tested before spares: it is false on an empty cell, which
            // keeps the empty piece from being dereferenced.
            const bool struck = on && strikes_other(match, robot, cell) && !match.spares(robot, *piece);
            return {on, struck};
        }
        case rules::Pattern::Yoyo: {
            const auto first = match.step(origin.x, origin.y, direction);
            std::optional<Pos> second;
            // The second cell counts only if the first exists and holds no terrain. From (2, 2)
            // toward growing x, terrain on (3, 2) keeps (4, 2) out of reach.
            if (first && !match.terrain_at(first->x, first->y)) second = match.step(first->x, first->y, direction);
            const bool on = (first && *first == cell) || (second && *second == cell);
            return {on, on && strikes_other(match, robot, cell)};
        }
        default: break;
    }
    if (bot.kind == rules::Kind::Toss) {
        if (!match.toss_lands(robot, origin.x, origin.y, direction)) return {};
        // The landing cell is reached but not struck. Other cells go on to the straight-shot test.
        if (match.toss_landing(robot, origin.x, origin.y, direction) == cell) return {true, false};
    }
    // The shot is traced from where the dash ends, but the segment below starts at the origin, so
    // cells crossed by the dash count as reached too.
    const Pos dash = match.dash_end(robot, origin.x, origin.y, direction);
    const Pos end = match.attack_path(robot, dash.x, dash.y, direction).tile;
    Reach r;
    if (cell != origin && on_segment(origin, end, cell)) {
        r.reaches = true;
        // An end equal to the dash's end means the shot itself covered no ground, so nothing is
        // struck there.
        r.struck = cell == end && end != dash;
    }
    // The origin stays out of the pierce segment, as it does everywhere else.
    if (const auto pierce = match.pierce_path(robot, origin.x, origin.y, direction); pierce && cell != origin) {
        if (on_segment(origin, *pierce, cell)) r.reaches = true;
        if (cell == *pierce) r.struck = true;
    }
    // A shot that never leaves the origin has no spread. Unlike the tests above, this one does not
    // exclude the origin, so a spread that covers it marks it as struck.
    if (end != origin && contains(bot.effect_spread(direction, end.x, end.y), cell)) r = {true, true};
    return r;
}

Reach diagonal_reaches(const rules::Match& match, std::size_t robot, Pos origin, rules::Diagonal diagonal, Pos cell) {
    const Pos end = match.diagonal_path(robot, origin.x, origin.y, diagonal).tile;
    if (cell == origin) return {};
    const int dx = end.x - origin.x, dy = end.y - origin.y;
    bool on = false;
    if (dx != 0 && (dx == dy || dx == -dy)) {
        const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
        // j counts steps along the diagonal. From (2, 5) to (5, 2) the signs are 1 and -1, so (4,
        // 3) gives j = 2 and a y difference of -2, which matches; (4, 4) has a y difference of -1
        // and does not.
        const int j = (cell.x - origin.x) * sx;
        on = j >= 1 && j <= (dx > 0 ? dx : -dx) && cell.y - origin.y == j * sy;
    } else if (dx == 0 || dy == 0) {
        on = on_segment(origin, end, cell);
    }
    return {on, on && cell == end};
}

bool lob_reaches(const rules::Match& match, std::size_t robot, Pos origin, rules::Direction direction, std::uint8_t distance,
                 Pos cell) {
    const auto target = match.lob_target(origin.x, origin.y, direction, distance);
    if (!target) return false;
    // Cells between the origin and the landing are not reached, only the landing cell and the
    // spread around it.
    return *target == cell || contains(match.robots.at(robot).effect_spread(direction, target->x, target->y), cell);
}

// Tells whether the hovered aim would change the aim in state. Hover marks are drawn only in that
// case, so the aim already set is not drawn twice.
bool HoverPreview::reaims(const State& state) const {
    if (direction == kNoDirection) {
        if (target) return !(state.target_step && *state.target_step == *target);
        if (diagonal == kNoDiagonal) return false;
        return !state.aimed_diagonal || static_cast<std::uint8_t>(*state.aimed_diagonal) != diagonal;
    }
    const auto d = static_cast<rules::Direction>(direction);
    if (target) {
        const bool same = state.aim_direction && state.target_step && *state.aim_direction == d &&
                          gust_line(d, *target) == gust_line(d, *state.target_step);
        return !same;
    }
    if (!state.aim_direction || !state.selected) return true;
    const rules::Direction aimed = *state.aim_direction;
    bool same = aimed == d;
    // A kind that fires all four ways has the same aim in any direction, and one that fires both
    // ways treats the opposite direction as equal. The earlier check of state.selected is what
    // allows selected_bot() to be dereferenced here.
    switch (kind_group(state.selected_bot()->kind)) {
        case KindGroup::AllFour: same = true; break;
        case KindGroup::BothWays: same = same || aimed == opposite(d); break;
        default: break;
    }
    if (!same) return true;
    if (distance && state.lob_distance) return *distance != *state.lob_distance;
    // With a distance on one side only the aims differ; with none on either side they are the
    // same.
    return distance.has_value() != state.lob_distance.has_value();
}

bool hover_covers(const rules::Match& match, std::size_t robot, Pos origin, const HoverPreview& preview, Pos cell) {
    const KindGroup group = kind_group(match.robots.at(robot).kind);
    // The order of the tests matters: a call is settled by its target and a diagonal by its own
    // path, and both may come without a direction, which the remaining groups need.
    if (group == KindGroup::Call) return preview.target && *preview.target == cell;
    if (preview.diagonal != kNoDiagonal)
        return diagonal_reaches(match, robot, origin, static_cast<rules::Diagonal>(preview.diagonal), cell).reaches;
    if (preview.direction == kNoDirection) return false;
    const auto d = static_cast<rules::Direction>(preview.direction);
    const auto lane = [&](rules::Direction way) { return attack_reaches(match, robot, origin, way, cell).reaches; };
    switch (group) {
        case KindGroup::AllFour: return std::any_of(std::begin(rules::kDirections), std::end(rules::kDirections), lane);
        case KindGroup::BothWays: return lane(d) || lane(opposite(d));
        case KindGroup::Lob: return preview.distance && lob_reaches(match, robot, origin, d, *preview.distance, cell);
        case KindGroup::Gust: return preview.target && gust_reaches(match, d, gust_line(d, *preview.target), cell);
        default: return lane(d);
    }
}

// Returns one flag per cell, row by row. With no valid selection the grid still has full size and
// is all false, so it can be indexed the same way.
std::vector<bool> reachable_cells(const rules::Match& match, std::optional<std::size_t> selected) {
    const auto w = static_cast<std::size_t>(std::max<std::int8_t>(match.size.width, 0));
    const auto h = static_cast<std::size_t>(std::max<std::int8_t>(match.size.height, 0));
    std::vector<bool> grid(w * h, false);
    if (!selected || *selected >= match.robots.size()) return grid;
    // Cells off the board are dropped before the index is built. On a board 8 wide, (3, 2) lands
    // at 2 * 8 + 3 = 19.
    for (const Pos p : match.reachable(*selected))
        if (match.size.contains(p.x, p.y)) grid[static_cast<std::size_t>(p.y) * w + static_cast<std::size_t>(p.x)] = true;
    return grid;
}

}  // namespace zorv_game::screen
