#pragma once
// What lies under a point: the UI stack walked from the top, keeping the visible nodes that
// contain the point within their clip rectangle (the clip test is inclusive on its edges).
// The game's hit tests decide which of them count.

#include <cstdint>
#include <vector>

#include "engine/ui.hpp"

namespace engine::ui {

// The placed node contains the point and its clip rectangle, if any, does too.
bool hit(const Placed& placed, Vec2 point);

// Visible nodes under a point (target px), topmost first.
std::vector<std::uint32_t> nodes_under(const Frame& frame, Vec2 point, std::uint32_t target = 0);

}  // namespace engine::ui
