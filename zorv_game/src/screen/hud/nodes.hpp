#pragma once
// The few layout nodes every HUD builder starts from.

#include "engine/ui.hpp"

namespace zorv_game::screen::hud::nodes {

// Children in a column, gap px apart.
inline engine::ui::Node column(float gap) {
    engine::ui::Node n;
    n.direction = engine::layout::FlexDirection::Column;
    n.row_gap = engine::layout::px(gap);
    return n;
}

// Children in a row, gap px apart, centred across.
inline engine::ui::Node row(float gap) {
    engine::ui::Node n;
    n.column_gap = engine::layout::px(gap);
    n.align_items = engine::layout::Align::Center;
    return n;
}

// A node that takes the free room of its line.
inline engine::ui::Node grow() {
    engine::ui::Node n;
    n.grow = 1.0f;
    return n;
}

// A side by side node that keeps its size.
inline engine::ui::Node square(float side) {
    engine::ui::Node n;
    n.width = engine::layout::px(side);
    n.height = engine::layout::px(side);
    n.shrink = 0.0f;
    return n;
}

inline void clip(engine::ui::Node& n) {
    n.overflow_x = engine::layout::Overflow::Clip;
    n.overflow_y = engine::layout::Overflow::Clip;
}

}  // namespace zorv_game::screen::hud::nodes
