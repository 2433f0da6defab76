#pragma once
// The isometric board geometry every board builder shares. Lengths are logical pixels; cell
// sums and differences are taken in signed 8-bit arithmetic before they become floats, so
// every builder and the pointer mapping land on the same pixel.

#include <cstdint>

#include "engine/ui.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

namespace rules = zorv_rules::rules;

inline constexpr float kTileWidth = 88.0f;
inline constexpr float kTileHeight = 44.0f;
inline constexpr float kStepX = 42.0f;  // the diamond's half-width, so neighbours abut
inline constexpr float kStepY = 22.0f;
inline constexpr float kOriginTop = 97.4f;

// (a - b) and (a + b) in the rules' signed 8-bit cell arithmetic.
constexpr std::int8_t cell_diff(std::int8_t a, std::int8_t b) { return static_cast<std::int8_t>(a - b); }
constexpr std::int8_t cell_sum(std::int8_t a, std::int8_t b) { return static_cast<std::int8_t>(a + b); }

// Centre of cell (x, y) from the board origin.
constexpr engine::ui::Vec2 cell_centre(std::int8_t x, std::int8_t y) {
    return {static_cast<float>(cell_diff(x, y)) * kStepX, static_cast<float>(cell_sum(x, y)) * kStepY};
}

// Screen offset of a cell difference (dx, dy).
constexpr engine::ui::Vec2 cell_offset(std::int8_t dx, std::int8_t dy) { return cell_centre(dx, dy); }

// The 88 x 44 tile box of cell (x, y) from the board origin.
constexpr engine::ui::Rect tile_box(std::int8_t x, std::int8_t y) {
    const engine::ui::Vec2 c = cell_centre(x, y);
    const float left = c.x - 44.0f, top = c.y - 22.0f;
    return {left, top, left + kTileWidth, top + kTileHeight};
}

// An absolutely placed node of that pixel box.
inline engine::ui::Node absolute_box(float left, float top, float width, float height) {
    engine::ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    node.inset.left = engine::layout::px(left);
    node.inset.top = engine::layout::px(top);
    node.width = engine::layout::px(width);
    node.height = engine::layout::px(height);
    return node;
}

// The board origin inside the field node.
constexpr engine::ui::Vec2 board_origin(rules::Size size) {
    return {static_cast<float>(size.height) * kStepX + 44.0f, kOriginTop};
}

// The field node's size (the plateau image's size): the height sums run in this order so the
// fit and the pointer mapping agree to the last bit.
constexpr engine::ui::Vec2 field_size(rules::Size size) {
    const float n = static_cast<float>(cell_sum(size.width, size.height));
    return {n * kStepX + 88.0f, kStepY * n + 75.4f + 58.0f + 34.0f};
}

// An absolutely placed node of that pixel rectangle, as every board builder places its nodes.
inline engine::ui::Node placed_node(float left, float top, float width, float height) {
    engine::ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    node.inset.left = engine::layout::px(left);
    node.inset.top = engine::layout::px(top);
    node.width = engine::layout::px(width);
    node.height = engine::layout::px(height);
    return node;
}

// Which of a map's eight ground images cell (x, y) shows; every builder of plain ground uses it.
constexpr std::uint16_t terrain_variant(std::int8_t x, std::int8_t y) {
    const auto v = static_cast<std::uint16_t>(11 * x + 7 * y);
    return static_cast<std::uint16_t>(v % 8);
}

}  // namespace zorv_game::screen
