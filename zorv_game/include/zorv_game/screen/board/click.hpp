#pragma once
// A click on a board cell builds the local player's order step by step, and the hover preview
// forecasts what a click on the hovered cell would do, by the same rules.

#include <cstdint>
#include <optional>

#include "zorv_game/screen/board/reach.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// The effect of a click on cell (x, y); the caller marks the State changed.
void click_board(State& state, std::int8_t x, std::int8_t y);

// What a click on the cell would aim, or nothing.
std::optional<rules::Pos> clicked_gust(const State& state, std::int8_t x, std::int8_t y);
std::optional<rules::Pos> clicked_call(const State& state, std::int8_t x, std::int8_t y);
// The diagonal a click would aim, kNoDiagonal for none.
std::uint8_t clicked_diagonal(const State& state, std::int8_t x, std::int8_t y);

struct ClickedAim {
    rules::Direction direction = rules::Direction::North;
    std::optional<std::uint8_t> distance{};  // a lob's
    friend bool operator==(const ClickedAim&, const ClickedAim&) = default;
};
std::optional<ClickedAim> clicked_aim(const State& state, std::int8_t x, std::int8_t y);

// The forecast for the hovered cell; empty without one.
HoverPreview hover_preview(const State& state, std::optional<rules::Pos> hovered);

}  // namespace zorv_game::screen
