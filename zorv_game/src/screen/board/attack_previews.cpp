/*
 * Works out which attack previews each board cell shows. PreviewPass first plans the queued
 * actions and the selected robot's drafted attack, storing a grid of covered and struck cells for
 * each direction. Its append then reads those grids for one cell and adds the aiming options of
 * the selected robot. While a volley is being shown, its own strike supplies the grid where
 * possible, so the preview agrees with the staged blow and not with the rules applied to the live
 * match.
 */
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "zorv_game/screen/board/previews.hpp"
#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen {

namespace {

using rules::Ability;
using rules::Direction;
using rules::Pos;

// Values of a cover grid, where 0 means the cell is not part of the attack. Covered cells are
// passed or threatened; struck cells are where the blow takes effect.
constexpr std::uint8_t kCovered = 1;
constexpr std::uint8_t kStruck = 2;

// Empty both for an index outside the match's list and for a unit that has no position.
std::optional<Pos> unit_cell(const rules::Match& match, rules::Unit unit) {
    if (unit.is_robot()) return unit.index < match.robots.size() ? match.robots[unit.index].position : std::nullopt;
    return unit.index < match.creatures.size() ? match.creatures[unit.index].position : std::nullopt;
}

// A creature or a robot other than the attacker stands there.
bool strikes_unit(const rules::Match& match, std::size_t robot, Pos cell) {
    const auto unit = match.unit_at(cell.x, cell.y);
    return unit && !(*unit == rules::Unit::robot(robot));
}

// Reach decides first: a cell that is struck but not reached still gives 0.
std::uint8_t mark(bool reaches, bool struck) { return reaches ? (struck ? kStruck : kCovered) : 0; }

// The queued actions the board previews, with the match they come from.
struct Queue {
    const rules::Match* match = nullptr;
    // Half-open range of indices into match->actions; equal values mean nothing to preview.
    std::size_t from = 0, to = 0;
};

// Chooses the range by phase. While resolving, a volley on show belongs to the action just before
// resolution, so the range starts one earlier: with resolution at 3 it begins at 2 during the
// volley and at 3 without one. A finished match keeps just its last action, and only while that
// volley is shown.
Queue queued(const State& state) {
    const rules::Match& live = state.match;
    const std::size_t n = live.actions.size();
    // The test for zero keeps the unsigned subtraction from wrapping.
    const std::size_t shown = live.resolution > 0 ? live.resolution - 1 : 0;
    Queue q{&live, 0, 0};
    switch (live.phase) {
        case rules::Phase::Command:
        case rules::Phase::AwaitAct: q = {&live, 0, n}; break;
        case rules::Phase::Resolving: q = {&live, state.volley ? shown : live.resolution, n}; break;
        case rules::Phase::Finished:
            if (state.volley && live.resolution > 0) q = {&live, shown, live.resolution};
            break;
        default: break;
    }
    // Until the blow lands the step-start copy still holds the action being shown.
    if (state.volley && state.step_start && combat::clock(state) < state.volley->blows_land())
        q = {&*state.step_start, state.step_start->resolution, state.step_start->actions.size()};
    // The end is limited before the start, which leaves from <= to <= size whatever the counters
    // held.
    q.to = std::min(q.to, q.match->actions.size());
    q.from = std::min(q.from, q.to);
    return q;
}

}  // namespace

// Plans everything once for the whole board, so that append is only a lookup for these attacks.
// The pass keeps a pointer to the state, which must outlive it and stay unchanged while it is in
// use. A negative board size becomes 0 before the conversion to an unsigned value.
PreviewPass::PreviewPass(const State& state)
    : state_(&state),
      width_(static_cast<std::size_t>(std::max<std::int8_t>(state.match.size.width, 0))),
      height_(static_cast<std::size_t>(std::max<std::int8_t>(state.match.size.height, 0))) {
    const rules::Match& live = state.match;
    const Queue q = queued(state);
    const std::optional<rules::Unit> attacker = state.volley ? std::optional(state.volley->attacker) : std::nullopt;
    bool staged_seen = false;
    for (std::size_t i = q.from; i < q.to; ++i) {
        const rules::QueuedAction& action = q.match->actions[i];
        // Only the first queued action of the volley's attacker is the one on show. Later actions
        // by the same unit are treated as ordinary plans.
        const bool staged = attacker && action.actor == *attacker && !staged_seen;
        // The staged action is kept even if its unit will no longer act; other actions are dropped
        // in that case.
        if (!staged && !live.will_act(action.actor)) continue;
        std::optional<Pos> origin = unit_cell(live, action.actor);
        if (staged) {
            staged_seen = true;
            if (const auto strike = state.volley->lane()) {
                // A staged blow that moves its attacker is drawn from where it began, not from the
                // live position. A dash uses the cell it left and a charge uses the strike's
                // start. A swap uses the start only until the impact, after which the live
                // position counts.
                if (const auto& from = combat::strike::dashed_from(*strike)) {
                    origin = *from;
                } else if ((combat::strike::swaps(*strike) && !combat::impact_reached(state)) ||
                           combat::strike::charges(*strike)) {
                    origin = combat::strike::start(*strike);
                }
            }
        }
        if (origin) plan(action, *origin, staged);
    }
    // The selected robot's drafted attack is not in the queue yet. It is planned from the chosen
    // destination, not from the cell where the robot stands now.
    if (state.selected && state.destination && state.first_ability && *state.selected < live.robots.size())
        plan(rules::QueuedAction{rules::Unit::robot(*state.selected), *state.first_ability, std::nullopt}, *state.destination,
             false);
}

// Adds one grid for each direction the ability takes, all sharing the same base preview. Repairs
// and units outside the match's lists add nothing.
void PreviewPass::plan(const rules::QueuedAction& action, Pos origin, bool staged) {
    const rules::Match& m = state_->match;
    const Ability& ability = action.ability;
    if (ability.variant == Ability::Repair) return;
    const bool robot = action.actor.is_robot();
    const std::size_t index = action.actor.index;
    if (robot ? index >= m.robots.size() : index >= m.creatures.size()) return;

    AttackPreview base;
    base.unit = action.actor;
    base.robot = robot;
    // Whatever is planned here is already decided; previews that are merely possible come from
    // options.
    base.chosen = true;
    if (robot) {
        base.kind = static_cast<std::uint8_t>(m.robots[index].kind);
        base.team = static_cast<std::uint8_t>(m.robots[index].team);
    } else {
        base.kind = static_cast<std::uint8_t>(m.creatures[index].kind);
    }

    // The directions of the ability, and a diagonal for a diagonal shot.
    std::uint8_t ways[4] = {};
    std::size_t count = 0;
    switch (ability.variant) {
        case Ability::Lane:
            ways[count++] = static_cast<std::uint8_t>(ability.direction);
            // A dual cannon's lane goes both ways, so it produces two grids.
            if (robot && m.robots[index].kind == rules::Kind::DualCannon)
                ways[count++] = static_cast<std::uint8_t>(opposite(ability.direction));
            break;
        case Ability::Lob:
        case Ability::Gust: ways[count++] = static_cast<std::uint8_t>(ability.direction); break;
        case Ability::Burst:
            for (const Direction d : rules::kDirections) ways[count++] = static_cast<std::uint8_t>(d);
            break;
        case Ability::Call:
            // A call has no direction of its own, so its preview faces from the origin toward the
            // target.
            ways[count++] = static_cast<std::uint8_t>(direction_toward(ability.target.x - origin.x, ability.target.y - origin.y));
            break;
        case Ability::Diagonal:
            ways[count++] = static_cast<std::uint8_t>(ability.diagonal);
            // From here on the stored number is a diagonal, and this flag tells readers not to
            // take it for a straight direction.
            base.diagonal = true;
            break;
        case Ability::Repair: break;
    }

    const std::optional<rules::AttackEvent> lane = staged ? state_->volley->lane() : std::nullopt;
    // Attacks that show only where they land, without the cells between, when the grid is read
    // from a staged strike.
    const bool struck_only = ability.variant == Ability::Lob || ability.variant == Ability::Call ||
                             (!robot && (m.creatures[index].kind == rules::CreatureKind::MagmaToad ||
                                         m.creatures[index].kind == rules::CreatureKind::SnowHare));

    for (std::size_t w = 0; w < count; ++w) {
        Planned p;
        p.preview = base;
        p.preview.direction = ways[w];
        // The grid is stored row by row: on a board 8 wide, cell (3, 2) is entry 2 * 8 + 3 = 19.
        p.cover.assign(width_ * height_, 0);
        // Fills the grid by asking the given function about each cell. The origin is left out and
        // so stays 0.
        const auto each = [&](auto&& at) {
            for (std::size_t y = 0; y < height_; ++y)
                for (std::size_t x = 0; x < width_; ++x) {
                    const Pos cell{static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
                    if (cell != origin) p.cover[y * width_ + x] = at(cell);
                }
        };
        const auto d = static_cast<Direction>(ways[w] & 3);
        // Only the direction the volley was fired in can be read from the strike. Another
        // direction of the same ability, such as a dual cannon's second lane, falls through to the
        // rules below.
        if (lane && !base.diagonal && state_->volley->direction && *state_->volley->direction == d) {
            // The blow being shown, read from its strike.
            const rules::AttackEvent& s = *lane;
            const Pos end = combat::strike::end(s);
            each([&](Pos cell) -> std::uint8_t {
                // Struck cells are the end of the blow, a pierced tile and any tiles it laid
                // something on. Of the rest, those in line between origin and end are covered,
                // unless the blow never left its start.
                bool hit = cell == end;
                if (const auto& pierced = combat::strike::pierced(s)) hit = hit || pierced->tile == cell;
                if (const auto& laid = combat::strike::laid(s))
                    hit = hit || std::find(laid->tiles.begin(), laid->tiles.end(), cell) != laid->tiles.end();
                if (hit) return kStruck;
                if (struck_only || combat::strike::start(s) == end) return 0;
                return in_line(origin.x, origin.y, end.x, end.y, cell.x, cell.y) ? kCovered : 0;
            });
        } else if (robot) {
            switch (ability.variant) {
                case Ability::Lane:
                case Ability::Burst: {
                    // Apart from a chain's hops, a lane reaches only cells of the origin's row or
                    // column and their direct neighbours (spreads, fronts, toss landings).
                    const bool anywhere = m.robots[index].pattern().variant == rules::Pattern::Chain;
                    each([&](Pos cell) -> std::uint8_t {
                        // Skips the reach test for cells more than one away in both axes: an
                        // offset of (2, 3) is dropped, while (1, 5) is still tested.
                        if (!anywhere && std::abs(cell.x - origin.x) > 1 && std::abs(cell.y - origin.y) > 1) return 0;
                        const Reach r = attack_reaches(m, index, origin, d, cell);
                        return mark(r.reaches, r.struck);
                    });
                    break;
                }
                case Ability::Lob:
                    each([&](Pos cell) { return mark(lob_reaches(m, index, origin, d, ability.distance, cell), true); });
                    break;
                case Ability::Call: each([&](Pos cell) { return mark(cell == ability.target, true); }); break;
                case Ability::Diagonal:
                    each([&](Pos cell) {
                        const Reach r = diagonal_reaches(m, index, origin, ability.diagonal, cell);
                        return mark(r.reaches, r.struck);
                    });
                    break;
                case Ability::Gust:
                    each([&](Pos cell) {
                        // The whole gust line is covered, but only cells holding another unit are
                        // struck.
                        return mark(gust_reaches(m, d, static_cast<std::int8_t>(ability.line()), cell),
                                    strikes_unit(m, index, cell));
                    });
                    break;
                case Ability::Repair: break;
            }
        } else if (ability.variant == Ability::Lob) {
            // An empty target, when the lob has nowhere to land, leaves the whole grid at 0.
            const auto target = m.lob_target(origin.x, origin.y, d, ability.distance);
            each([&](Pos cell) { return mark(target && *target == cell, true); });
        } else if (ability.variant == Ability::Call) {
            each([&](Pos cell) { return mark(cell == ability.target, true); });
        } else {
            const rules::CreatureKind kind = m.creatures[index].kind;
            const bool puffcap = kind == rules::CreatureKind::Puffcap;
            const auto tiles = m.lane(origin.x, origin.y, kind, d);
            // The tiles are taken in lane order and the last one is struck: three tiles give
            // covered, covered, struck. A puffcap strikes all of its tiles. Tiles off the board
            // are skipped, since they have no entry in the grid.
            for (std::size_t t = 0; t < tiles.size(); ++t) {
                const Pos cell = tiles[t];
                if (!m.size.contains(cell.x, cell.y) || cell == origin) continue;
                p.cover[static_cast<std::size_t>(cell.y) * width_ + static_cast<std::size_t>(cell.x)] =
                    mark(true, puffcap || t + 1 == tiles.size());
            }
        }
        planned_.push_back(std::move(p));
    }
}

// Adds to out without clearing it, planned attacks first and the selected robot's options after
// them. A cell off the board has no grid entry, so the planned part is skipped there, but options
// still runs.
void PreviewPass::append(Pos cell, std::vector<AttackPreview>& out) const {
    if (state_->match.size.contains(cell.x, cell.y)) {
        const std::size_t i = static_cast<std::size_t>(cell.y) * width_ + static_cast<std::size_t>(cell.x);
        for (const Planned& p : planned_) {
            if (p.cover[i] == 0) continue;
            AttackPreview preview = p.preview;
            preview.struck = p.cover[i] == kStruck;
            // A puffcap's preview on a direct neighbour points to that neighbour's side.
            if (!preview.robot && preview.kind == static_cast<std::uint8_t>(rules::CreatureKind::Puffcap)) {
                // The side is measured from the unit's live position. A diagonal neighbour has a
                // distance sum of 2 and keeps the planned direction.
                if (const auto at = unit_cell(state_->match, preview.unit);
                    at && std::abs(cell.x - at->x) + std::abs(cell.y - at->y) == 1)
                    preview.direction = static_cast<std::uint8_t>(direction_toward(cell.x - at->x, cell.y - at->y));
            }
            out.push_back(preview);
        }
    }
    options(cell, out);
}

// Lists what the selected robot could do to this cell from its origin while attack mode is on.
// Possible attacks are added too, and chosen marks those that match the present aim. Without a
// selected robot, attack mode or an origin it adds nothing.
void PreviewPass::options(Pos cell, std::vector<AttackPreview>& out) const {
    const State& s = *state_;
    const rules::Match& m = s.match;
    if (!s.selected || !s.attack_mode || *s.selected >= m.robots.size()) return;
    const auto origin = origin_of(s);
    if (!origin) return;
    const std::size_t robot = *s.selected;
    const rules::Bot& bot = m.robots[robot];
    AttackPreview base;
    base.unit = rules::Unit::robot(robot);
    base.kind = static_cast<std::uint8_t>(bot.kind);
    base.robot = true;
    base.team = static_cast<std::uint8_t>(bot.team);
    const auto option = [&](std::uint8_t direction, bool diagonal, bool chosen, bool struck) {
        AttackPreview p = base;
        p.direction = direction;
        p.diagonal = diagonal;
        p.chosen = chosen;
        p.struck = struck;
        out.push_back(p);
    };
    const int dx = cell.x - origin->x, dy = cell.y - origin->y;
    const bool on_board = m.size.contains(cell.x, cell.y);
    switch (kind_group(bot.kind)) {
        case KindGroup::Call:
            // Each cell that can be called gets an option, but only the aimed one counts as chosen
            // and struck.
            if (m.can_aim(robot, origin->x, origin->y, Ability::call(cell))) {
                const bool aimed = s.target_step && *s.target_step == cell;
                option(static_cast<std::uint8_t>(direction_toward(dx, dy)), false, aimed, aimed);
            }
            return;
        case KindGroup::Gust:
            // Gusts are shown only once both a direction and a target step are set. The cell must
            // then share the target step's line in that direction.
            if (s.aim_direction && s.target_step && on_board &&
                gust_line(*s.aim_direction, cell) == gust_line(*s.aim_direction, *s.target_step))
                option(static_cast<std::uint8_t>(*s.aim_direction), false, true, strikes_unit(m, robot, cell));
            return;
        case KindGroup::Lob: {
            bool chosen = false;
            // True for cells straight along the row or column from the origin; the origin itself
            // and cells off both axes fail. At offset (0, -2) the option is chosen if that
            // direction is aimed and the lob distance is 2.
            if (on_board && (dx == 0) != (dy == 0)) {
                const Direction d = direction_toward(dx, dy);
                chosen = s.aimed(d) && s.lob_distance && *s.lob_distance == std::abs(dx) + std::abs(dy);
                option(static_cast<std::uint8_t>(d), false, chosen, chosen);
            }
            // An aimed lob may also reach cells besides its target. The chosen test stops the
            // target cell from getting the same preview twice; a different cell on an axis can get
            // both its own option and this one.
            if (!chosen && s.aim_direction && s.lob_distance &&
                lob_reaches(m, robot, *origin, *s.aim_direction, *s.lob_distance, cell))
                option(static_cast<std::uint8_t>(*s.aim_direction), false, true, true);
            return;
        }
        default: break;
    }
    const rules::Pattern pattern = bot.pattern();
    const bool marksman = pattern.variant == rules::Pattern::Diagonal;
    // A diagonal pattern offers straight directions only if it also has lanes, and then both loops
    // run. A cell reached by several directions gets one preview for each.
    if (!marksman || pattern.lanes)
        for (const Direction d : rules::kDirections) {
            const Reach r = attack_reaches(m, robot, *origin, d, cell);
            if (r.reaches) option(static_cast<std::uint8_t>(d), false, s.aimed(d), r.struck);
        }
    if (marksman)
        for (std::uint8_t i = 0; i < 4; ++i) {
            // The loop number serves both as the diagonal tested and as the stored direction, with
            // the diagonal flag set so that it is read correctly.
            const auto diagonal = static_cast<rules::Diagonal>(i);
            const Reach r = diagonal_reaches(m, robot, *origin, diagonal, cell);
            if (r.reaches) option(i, true, s.aimed_diagonal && *s.aimed_diagonal == diagonal, r.struck);
        }
}

// Builds a complete pass for a single cell. To query many cells of the same state, make one
// PreviewPass and call append for each, which avoids planning the whole board every time.
std::vector<AttackPreview> attack_previews(const State& state, std::int8_t x, std::int8_t y) {
    std::vector<AttackPreview> out;
    PreviewPass(state).append(Pos{x, y}, out);
    return out;
}

}  // namespace zorv_game::screen
