/*
 * Answers what lies under a point on the screen: a button's action, a slider track, the bare board
 * backdrop, or a board cell. The stack is walked from its last node to its first, so the node
 * drawn on top decides, and a blocker there hides what is beneath. Button and slider answers go
 * through the hits cache. A separate system keeps the hover outline on the currently hovered
 * button.
 */
#include "zorv_game/screen/board/pointer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include <variant>

#include "zorv_art/board.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen {

namespace {

using engine::ui::Vec2;
using V = ActionVariant;

// Which stack nodes carry a button, blocker or track marker, by entity index: gathered from
// the few marked nodes first, so the walk over thousands of plain nodes costs one load each.
enum Mark : std::uint8_t { kButton = 1, kBlocker = 2, kTrack = 4 };

// The table grows to the highest index met, and bits are combined with OR, so one node can be both
// a button and a blocker.
template <class Q>
void mark_all(std::vector<std::uint8_t>& marks, const Q& query, std::uint8_t bit) {
    for (auto it = query.begin(); it != query.end(); ++it) {
        const std::uint32_t i = it.entity().index;
        if (i >= marks.size()) marks.resize(i + 1, 0);
        marks[i] |= bit;
    }
}

// The buffer is reused between calls on a thread to save allocations, so it must be cleared first,
// and the returned reference holds good only until the next call on that thread.
std::vector<std::uint8_t>& marked(const PointerTargets& t, bool tracks) {
    thread_local std::vector<std::uint8_t> marks;
    std::fill(marks.begin(), marks.end(), 0);
    mark_all(marks, t.buttons, kButton);
    mark_all(marks, t.blockers, kBlocker);
    if (tracks) mark_all(marks, t.tracks, kTrack);
    return marks;
}

// Indices past the end belong to nodes that were never marked, so they read as 0.
std::uint8_t mark_of(const std::vector<std::uint8_t>& marks, engine::Entity e) {
    return e.index < marks.size() ? marks[e.index] : 0;
}

// A node without a clip is not cut off anywhere.
bool clip_holds(const engine::ui::CalculatedClip* clip, Vec2 point) { return !clip || clip->clip.contains_inclusive(point); }

// A found node (laid-out rectangle, transform, visibility, clip first) is visible and holds the
// point inside its clip.
template <class Found>
bool holds(const Found& found, Vec2 point) {
    // The lookup is dereferenced unchecked, so callers must pass one that succeeded. They test the
    // mark bit first, which was set from the same query.
    const auto& node = std::get<0>(*found);
    const auto& global = std::get<1>(*found);
    return std::get<2>(*found).visible && clip_holds(std::get<3>(*found), point) &&
           engine::ui::contains(node, global.value, point);
}

// A visible blocker holds the point.
bool blocked(const PlacedWith<BlocksPointer>& blockers, engine::Entity e, Vec2 point) {
    const auto found = blockers.get(e);
    if (!found) return false;
    const auto& [node, global, visibility, clip] = *found;
    return visibility.visible && engine::ui::contains(node, global.value, point);
}

}  // namespace

// The point is taken into the node's own space, scaled to a fraction of its size, then to field
// units, so the drawn size and transform do not matter. On a node 400 wide, a local x of 100 gives
// 0.25, and 0.25 + 0.5 = 0.75 of the field's width before the board's origin is subtracted.
std::optional<rules::Pos> cell_under(Vec2 node_size, const engine::ui::Affine2& global, rules::Size board, Vec2 point) {
    if (node_size.x == 0.0f || node_size.y == 0.0f) return std::nullopt;
    const auto inverse = global.inverse();
    if (!inverse) return std::nullopt;
    const Vec2 local = inverse->apply(point);
    const float nx = local.x / node_size.x, ny = local.y / node_size.y;
    // Local coordinates run from the node's centre, hence the half on either side. The negated
    // form also rejects NaN.
    if (!(std::abs(nx) <= 0.5f && std::abs(ny) <= 0.5f)) return std::nullopt;
    const Vec2 field = field_size(board);
    const Vec2 origin = board_origin(board);
    const float x = (nx + 0.5f) * field.x - origin.x;
    const float y = (ny + 0.5f) * field.y - origin.y;
    const auto cell = zorv_art::board::Field{board.width, board.height}.tile_at(x, y);
    if (!cell) return std::nullopt;
    return rules::Pos{cell->column, cell->row};
}

std::optional<std::pair<engine::Entity, Action>> PointerTargets::button_at(Vec2 point) const {
    const auto& nodes = ui_stack->nodes;
    // The write counts of both queries go into the recall key with the point and the stack, since
    // a change to either can alter the answer.
    const std::uint64_t writes = buttons.writes() + blockers.writes();
    return hits->button.recall(writes, point, nodes, [&]() -> std::optional<std::pair<engine::Entity, Action>> {
        const auto& marks = marked(*this, false);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            const std::uint8_t mark = mark_of(marks, *it);
            if (mark == 0) continue;
            // The button is tried before the blocker on the same node, so a node that is both
            // still answers as a button.
            if (mark & kButton) {
                const auto button = buttons.get(*it);
                if (holds(button, point)) return std::pair{*it, std::get<4>(*button)};
            }
            if ((mark & kBlocker) && blocked(blockers, *it, point)) return std::nullopt;
        }
        return std::nullopt;
    });
}

std::optional<engine::Entity> PointerTargets::slider_at(Vec2 point) const {
    const auto& nodes = ui_stack->nodes;
    const std::uint64_t writes = tracks.writes() + buttons.writes() + blockers.writes();
    return hits->slider.recall(writes, point, nodes, [&]() -> std::optional<engine::Entity> {
        const auto& marks = marked(*this, true);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            const std::uint8_t mark = mark_of(marks, *it);
            if (mark == 0) continue;
            if ((mark & kTrack) && holds(tracks.get(*it), point)) return *it;
            // A button above a track takes the point, so the slider beneath is not reported.
            if ((mark & kButton) && holds(buttons.get(*it), point)) return std::nullopt;
            if ((mark & kBlocker) && blocked(blockers, *it, point)) return std::nullopt;
        }
        return std::nullopt;
    });
}

// Whichever comes first from the top decides: a blocker or a visible overlay gives false, the
// viewport gives true. Buttons are not consulted, so one without a blocker does not stop the walk.
bool PointerTargets::on_board_backdrop(Vec2 point) const {
    const auto& nodes = ui_stack->nodes;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (blocked(blockers, *it, point)) return false;
        if (const auto found = overlays.get(*it)) {
            const auto& [node, global, visibility, clip] = *found;
            if (visibility.visible && engine::ui::contains(node, global.value, point)) return false;
        }
        if (const auto found = viewport.get(*it)) {
            const auto& [node, global, visibility, clip] = *found;
            if (visibility.visible && engine::ui::contains(node, global.value, point)) return true;
        }
    }
    return false;
}

std::optional<rules::Pos> PointerTargets::cell_at(Vec2 point, rules::Size board) const {
    const auto field = battlefield.single();
    if (!field) return std::nullopt;
    const auto& [node, global] = *field;
    return cell_under(node.size, global.value, board, point);
}

bool PointerTargets::in_sort_menu(Vec2 point) const {
    for (const auto& [node, global] : sort_menu)
        if (engine::ui::contains(node, global.value, point)) return true;
    return false;
}

void outline_hovered_button(engine::Res<HoveredButton> hovered, engine::Commands commands, engine::Query<engine::Entity> alive,
                            engine::Local<std::optional<engine::Entity>> outlined) {
    if (hovered->entity == *outlined) return;
    // The remembered button may have been despawned since the last run, so it is checked before a
    // command is queued for it. The old outline goes before the new one is added, which leaves one
    // outlined button at a time.
    if (*outlined && alive.contains(**outlined)) commands.entity(**outlined).remove<engine::ui::Outline>();
    if (hovered->entity && alive.contains(*hovered->entity)) commands.entity(*hovered->entity).insert(kHoverOutline);
    *outlined = hovered->entity;
}

}  // namespace zorv_game::screen
