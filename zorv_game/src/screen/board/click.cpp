/*
 * Turns a clicked board cell into a change of the screen state, and works out what to highlight
 * under the pointer. A click is sorted by phase, then tried as a placement, an aim, a toggle of
 * attack mode, a focus and a move; the first step that takes it ends it. Placing and attacking
 * both need two clicks: one marks the choice in the state, the next on the same choice carries it
 * out. Click and hover ask the same target tests in the same order, so what is highlighted matches
 * what a click would aim at.
 */
#include "zorv_game/screen/board/click.hpp"

#include <algorithm>
#include <cstdlib>

#include "zorv_game/screen/board/previews.hpp"
#include "zorv_game/screen/match/orders.hpp"

namespace zorv_game::screen {

namespace {

using rules::Ability;
using rules::Direction;
using rules::Phase;
using rules::Pos;

// The selected robot while it aims in the Command phase, with its origin.
struct Aiming {
    std::size_t robot = 0;
    // Points into the match's robot list without owning it, so an Aiming must not be kept across a
    // change to that list; each target test builds its own.
    const rules::Bot* bot = nullptr;
    Pos origin{};
};

// The shared precondition of the target tests. The range check must precede the indexing below,
// and a selected robot without an origin cannot aim.
std::optional<Aiming> aiming(const State& s) {
    if (!s.selected || !s.attack_mode || s.match.phase != Phase::Command || *s.selected >= s.match.robots.size())
        return std::nullopt;
    const auto origin = origin_of(s);
    if (!origin) return std::nullopt;
    return Aiming{*s.selected, &s.match.robots[*s.selected], *origin};
}

// The direction a first gust takes toward the line cell: from the destination, else from the
// zero vector, which gives east.
Direction gust_way(const State& s, Pos g) {
    // With a destination of (2, 3) and a click on (2, 1), the vector handed on is (0, -2).
    const Pos from = s.destination.value_or(Pos{g.x, g.y});
    return direction_toward(g.x - from.x, g.y - from.y);
}

bool selected_may_redeploy(const State& s) {
    return s.selected && *s.selected < s.match.robots.size() && s.match.can_redeploy(*s.selected);
}

// The first click marks the cell and a second on it confirms; another legal cell just moves the
// mark. An unset mark equals no cell, so a first click cannot confirm.
void placement_step(State& s, Pos cell) {
    s.notice.reset();
    s.focused.reset();
    if (s.placement_tile == cell)
        s.confirm_placement();
    else
        s.placement_tile = cell;
}

// Dropping the mark makes the next legal click a first click again, so it cannot confirm an older
// choice.
void refuse_placement(State& s, std::int8_t x, std::int8_t y) {
    s.placement_tile.reset();
    s.notice = placement_refusal(s, x, y);
}

// Step 4.2: aims at the cell; false when nothing there can be aimed at.
bool aim_at(State& s, std::int8_t x, std::int8_t y) {
    if (const auto g = clicked_gust(s, x, y)) {
        if (s.aim_direction && s.target_step) {
            const Direction d = *s.aim_direction;
            // Cells on one gust line are the same aim, so the second click may land on a different
            // cell of that line and still commit.
            if (gust_line(d, *g) == gust_line(d, *s.target_step))
                commit(s, s.aimed_attack());
            else
                s.target_step = *g;
        } else {
            s.aim_direction = gust_way(s, *g);
            s.target_step = *g;
        }
        return true;
    }
    if (const auto c = clicked_call(s, x, y)) {
        if (s.target_step && *s.target_step == *c)
            commit(s, s.aimed_attack());
        else
            s.target_step = *c;
        return true;
    }
    if (const std::uint8_t d = clicked_diagonal(s, x, y); d != kNoDiagonal) {
        const auto diagonal = static_cast<rules::Diagonal>(d);
        if (s.aimed_diagonal && *s.aimed_diagonal == diagonal)
            commit(s, s.aimed_attack());
        else
            s.aim_diagonal(diagonal);
        return true;
    }
    if (const auto aim = clicked_aim(s, x, y)) {
        if (s.aimed(aim->direction)) {
            // A lob repeats only at the same distance, a lane only when neither side has one.
            // Aimed north at distance 3, a click two cells north aims anew instead of committing.
            const bool same = s.lob_distance ? aim->distance && *aim->distance == *s.lob_distance : !aim->distance;
            if (same) {
                commit(s, s.aimed_attack());
                return true;
            }
        }
        s.aim(aim->direction);
        // Set after aim() and empty for a lane, so no distance from an earlier lob remains.
        s.lob_distance = aim->distance;
        return true;
    }
    return false;
}

}  // namespace

std::optional<Pos> clicked_gust(const State& s, std::int8_t x, std::int8_t y) {
    const auto a = aiming(s);
    if (!a || a->bot->kind != rules::Kind::WindTunnel || !s.match.size.contains(x, y)) return std::nullopt;
    const Pos cell{x, y};
    // Once a direction is aimed it stays fixed, and the clicked cell just picks the line within
    // it.
    const Direction d = s.aim_direction.value_or(gust_way(s, cell));
    const Ability gust = Ability::gust(d, static_cast<std::uint8_t>(gust_line(d, cell)));
    if (!s.match.can_aim(a->robot, a->origin.x, a->origin.y, gust)) return std::nullopt;
    return cell;
}

std::optional<Pos> clicked_call(const State& s, std::int8_t x, std::int8_t y) {
    const auto a = aiming(s);
    if (!a || kind_group(a->bot->kind) != KindGroup::Call) return std::nullopt;
    if (!s.match.can_aim(a->robot, a->origin.x, a->origin.y, Ability::call({x, y}))) return std::nullopt;
    return Pos{x, y};
}

std::uint8_t clicked_diagonal(const State& s, std::int8_t x, std::int8_t y) {
    const auto a = aiming(s);
    if (!a || a->bot->pattern().variant != rules::Pattern::Diagonal) return kNoDiagonal;
    // When several diagonals reach the cell, the lowest number wins.
    for (std::uint8_t d = 0; d < 4; ++d)
        if (diagonal_reaches(s.match, a->robot, a->origin, static_cast<rules::Diagonal>(d), {x, y}).reaches) return d;
    return kNoDiagonal;
}

std::optional<ClickedAim> clicked_aim(const State& s, std::int8_t x, std::int8_t y) {
    const auto a = aiming(s);
    if (!a) return std::nullopt;
    const Pos cell{x, y};
    const auto first_lane = [&]() -> std::optional<ClickedAim> {
        for (const Direction d : rules::kDirections)
            if (attack_reaches(s.match, a->robot, a->origin, d, cell).reaches) return ClickedAim{d, std::nullopt};
        return std::nullopt;
    };
    switch (kind_group(a->bot->kind)) {
        case KindGroup::OneDirection:
        case KindGroup::AllFour:
        case KindGroup::BothWays: return first_lane();
        case KindGroup::Diagonal:
            // Some diagonal patterns also accept a straight lane; the others stop here.
            if (!Ability::lane(Direction::North).fits(a->bot->pattern())) return std::nullopt;
            return first_lane();
        case KindGroup::Lob: {
            const int dx = x - a->origin.x, dy = y - a->origin.y;
            // Exactly one axis may differ. From (2, 2), a click on (2, 5) gives distance 3, while
            // (3, 5) and the origin itself are refused.
            if (!s.match.size.contains(x, y) || (dx != 0) == (dy != 0)) return std::nullopt;
            return ClickedAim{direction_toward(dx, dy), static_cast<std::uint8_t>(std::abs(dx) + std::abs(dy))};
        }
        case KindGroup::Call:
        case KindGroup::Gust: return std::nullopt;
    }
    return std::nullopt;
}

void click_board(State& s, std::int8_t x, std::int8_t y) {
    const Pos cell{x, y};
    const std::optional<rules::Unit> unit = s.match.unit_at(x, y);
    const auto focus_or_clear = [&] {
        if (unit)
            s.focus(*unit);
        else
            s.focused.reset();
    };
    // The comparison relies on the order of the Phase values: from AwaitAct on, as on another
    // side's turn, a click can just move the focus.
    if (!s.player_turn() || s.match.phase >= Phase::AwaitAct) {
        focus_or_clear();
        return;
    }
    if (s.match.phase == Phase::Deploy) {
        if (s.deploy_kind && s.match.undeployed(*s.deploy_kind) && s.match.can_place(x, y)) {
            placement_step(s, cell);
        } else if (!unit) {
            refuse_placement(s, x, y);
        } else {
            s.notice.reset();
            s.focus(*unit);
        }
        return;
    }
    if (s.match.phase != Phase::Command) return;

    // A robot waiting to return is placed; a click on a unit goes on to focus it.
    if (selected_may_redeploy(s)) {
        if (s.match.can_place(x, y)) {
            placement_step(s, cell);
            return;
        }
        if (!unit) {
            refuse_placement(s, x, y);
            return;
        }
    }
    // A cell that cannot be aimed at falls through, so it can still toggle, focus or move.
    if (s.attack_mode && aim_at(s, x, y)) return;

    if (s.selected && s.destination == cell && !s.match.idle_at(rules::Unit::robot(*s.selected), x, y) && !s.held() &&
        !s.carries_payload()) {
        s.attack_mode = !s.attack_mode;
        s.aim(std::nullopt);
        return;
    }
    // From here the click is no aim, so each part of the old aim goes before a unit is focused or
    // a new destination is set.
    s.attack_mode = false;
    s.aim_direction.reset();
    s.aimed_diagonal.reset();
    s.lob_distance.reset();
    s.target_step.reset();
    if (unit) {
        s.focus(*unit);
        return;
    }
    if (s.selected) {
        const auto reach = s.match.reachable(*s.selected);
        if (std::find(reach.begin(), reach.end(), cell) != reach.end()) {
            s.destination = cell;
            s.aim(std::nullopt);
            s.first_ability.reset();
            // Attack mode opens by itself after a real move, but not for an idle robot or one
            // carrying a payload.
            if (s.has_pending_move() && !s.idle() && !s.carries_payload()) s.attack_mode = true;
            return;
        }
    }
    s.focused.reset();
}

// Changes nothing in the state; it fills in the fields of the preview that fit the cell and leaves
// the rest at their defaults.
HoverPreview hover_preview(const State& s, std::optional<Pos> hovered) {
    HoverPreview p;
    if (!hovered) return p;
    const Pos h = *hovered;
    const rules::Match& m = s.match;
    if (m.phase == Phase::Deploy) {
        if (s.deploy_kind && m.undeployed(*s.deploy_kind) && m.can_place(h.x, h.y)) p.cell = h;
        return p;
    }
    if (m.phase != Phase::Command) return p;
    if (selected_may_redeploy(s) && m.can_place(h.x, h.y)) {
        p.cell = h;
        return p;
    }
    const auto standing = m.occupied(h.x, h.y);
    if (standing && m.can_command(*standing) && standing != s.selected) {
        p.robot = *standing;
        return p;
    }
    if (!s.selected) return p;
    if (s.attack_mode) {
        if (const auto g = clicked_gust(s, h.x, h.y)) {
            p.target = *g;
            // Before a direction is aimed, this shows the one a first click would take.
            p.direction = static_cast<std::uint8_t>(s.aim_direction.value_or(gust_way(s, *g)));
        } else if (const auto c = clicked_call(s, h.x, h.y)) {
            p.target = *c;
        } else if (const std::uint8_t d = clicked_diagonal(s, h.x, h.y); d != kNoDiagonal) {
            p.diagonal = d;
        } else if (const auto aim = clicked_aim(s, h.x, h.y)) {
            p.direction = static_cast<std::uint8_t>(aim->direction);
            p.distance = aim->distance;
        }
        return p;
    }
    // Occupied cells are left out, because a click there focuses the unit instead of moving to it.
    if (!standing && *s.selected < m.robots.size()) {
        const auto reach = m.reachable(*s.selected);
        if (std::find(reach.begin(), reach.end(), h) != reach.end()) p.cell = h;
    }
    return p;
}

}  // namespace zorv_game::screen
