/*
 * Finds what lies under a point by reading the frame's stack from its end, drawn last, so results
 * run front to back and hold only visible nodes of one target.
 */
#include "engine/picking.hpp"

namespace engine::ui {

bool hit(const Placed& placed, Vec2 point) {
    if (placed.clip && !placed.clip->contains_inclusive(point)) return false;
    return contains(placed.computed, placed.global, point);
}

std::vector<std::uint32_t> nodes_under(const Frame& frame, Vec2 point, std::uint32_t target) {
    std::vector<std::uint32_t> out;
    for (auto it = frame.stack.rbegin(); it != frame.stack.rend(); ++it) {
        const Placed& p = frame.placed[*it];
        if (p.target == target && p.visible && hit(p, point)) out.push_back(*it);
    }
    return out;
}

}  // namespace engine::ui
